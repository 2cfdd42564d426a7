#pragma once

#include "ui/waveform/WaveformComponent.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthSound.h"
#include "vq_core/synth/ModulatorSynthVoice.h"
#include "vq_modules/synthesisers/wavetable/WavetableBank.h"
#include "vq_modules/synthesisers/wavetable/WavetableData.h"
#include "vq_modules/synthesisers/wavetable/WavetableGainCache.h"
#include "vq_modules/synthesisers/wavetable/WavetablePlayback.h"

#include <atomic>
#include <memory>

namespace ovra
{

class SliderPackData;

/** One sound of a wavetable bank: the tables of one MIDI note. Immutable once built. */
class WavetableSound : public ModulatorSynthSound
{
public:
    explicit WavetableSound (std::unique_ptr<WavetableData> tables) : data (std::move (tables)) {}

    /** Only its own note (never a negative one). */
    bool appliesToNote (int midiNoteNumber) override
    {
        return data->getNoteNumber() >= 0 && midiNoteNumber == data->getNoteNumber();
    }

    bool appliesToChannel (int) override { return true; }

    const WavetableData& getData() const noexcept { return *data; }

private:
    std::unique_ptr<WavetableData> data;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavetableSound)
};

/** A voice that loops one cycle of its sound's tables at the note's pitch, moving through the
    stack of tables with the "Table Index" chain. Audio thread, except construction. */
class WavetableSynthVoice : public ModulatorSynthVoice
{
public:
    explicit WavetableSynthVoice (ModulatorSynth* owner) : ModulatorSynthVoice (owner) {}

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override;
    void calculateBlock (int startSample, int numSamples) override;
    void resetVoice() override;

    /** The sound of the current note, or null (read by the display under the synthesiser's lock). */
    const WavetableSound* getCurrentWavetableSound() const noexcept { return currentSound.load(); }
    int getDisplayTableIndex() const noexcept { return playback.getDisplayTableIndex(); }
    const WavetablePlayback& getPlayback() const noexcept { return playback; }

    void setHqMode (bool on) noexcept { hqMode.store (on); }
    bool isHqMode() const noexcept { return hqMode.load(); }

private:
    WavetablePlayback playback;
    std::atomic<const WavetableSound*> currentSound { nullptr };
    std::atomic<bool> hqMode { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavetableSynthVoice)
};

/** A two-dimensional wavetable synthesiser: each sound is a stack of single-cycle tables for one
    MIDI note, loaded from a bank file ("*.kjt") of the audio-files folder; the "Table Index" chain
    moves through the stack (0 the first table, 1 the last), crossfading neighbours, and a
    128-slider gain table scales the level along the position. Shows the table the most recently
    started voice plays.

    Selecting a bank ("LoadedBankIndex") reads the file on the calling thread: the message thread
    or a loading thread, never the audio thread. Sounds a bank cannot play safely are skipped and
    the reason is written to the console. */
class WavetableSynth : public ModulatorSynth,
                       public SliderPackProcessor,
                       public WaveformComponent::Broadcaster
{
public:
    enum SpecialParameters
    {
        HqMode = ModulatorSynth::numModulatorSynthParameters,
        LoadedBankIndex,
        numWavetableSynthParameters
    };

    enum ChainIndexes
    {
        TableIndexModulation = ModulatorSynth::numInternalChains,
        numWavetableSynthChains
    };

    static constexpr juce::uint32 tableIndexChainColour = 0xff4d54b3;

    WavetableSynth (MainController* mc, const juce::String& id, int numVoices);
    ~WavetableSynth() override;

    static juce::Identifier getClassType() { return "WavetableSynth"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Wavetable Synthesiser"; }
    juce::String getDescription() const override { return "A two-dimensional wavetable synthesiser."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float newValue) override;

    const Processor* getChildProcessor (int index) const override;
    Processor* getChildProcessor (int index) override;
    int getNumChildProcessors() const override { return numWavetableSynthChains; }
    int getNumInternalChains() const override { return numWavetableSynthChains; }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    SliderPackData* getSliderPackData (int) override { return gainTable.get(); }
    const SliderPackData* getSliderPackData (int) const override { return gainTable.get(); }

    void getWaveformValues (int displayIndex, const float** tableValues, int& numValues,
                            float& normalisationValue) override;

    /** Selects the bank at a 1-based position of the sorted bank files (0: none) and loads it,
        replacing every sound. Message or loading thread. */
    void loadBank (int index);

    /** Replaces every sound with those of a bank tree; returns the reasons for skipped sounds
        (also written to the console). */
    juce::StringArray loadBankFromTree (const juce::ValueTree& bank, const juce::String& sourceName);

    /** The folder banks are searched in: the plug-in's audio-files folder unless set otherwise. */
    void setBankFolder (const juce::File& folder) { bankFolder = folder; }
    juce::File getBankFolder() const;

    ModulatorChain::BufferedChain& getTableIndexChain() noexcept { return modChains[2]; }

    // Read by the voices on the audio thread.
    const float* getVoicePitchValues (int startSample) noexcept;
    WavetableGainCache& getGainCache() noexcept { return gainCache; }

    /** The display follows the voice that started last (audio thread writes, message thread reads). */
    void setLastStartedWavetableVoice (WavetableSynthVoice* v) noexcept { displayVoice.store (v); }

private:
    void installSounds (WavetableBank::LoadResult& result);

    std::unique_ptr<SliderPackData> gainTable;
    WavetableGainCache gainCache;
    std::atomic<int> loadedBankIndex { 0 };
    std::atomic<bool> hqMode { false };
    juce::File bankFolder;
    std::atomic<WavetableSynthVoice*> displayVoice { nullptr };

    /** Keeps the sound whose table the display was handed out alive until the next request. */
    juce::SynthesiserSound::Ptr displayedSound;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WavetableSynth)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavetableSynth)
};

} // namespace ovra
