#pragma once

#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthSound.h"
#include "vq_core/synth/ModulatorSynthVoice.h"

#include <array>

namespace ovra
{

/** The source's only sound: every note, channel and velocity. */
class MacroModulationSourceSound : public ModulatorSynthSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

/** A voice that exists so that the voice modulators of the macro chains follow the notes. It
    renders nothing and never ends by itself. Audio thread. */
class MacroModulationSourceVoice : public ModulatorSynthVoice
{
public:
    explicit MacroModulationSourceVoice (ModulatorSynth* owner) : ModulatorSynthVoice (owner) {}

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override;
    void calculateBlock (int startSample, int numSamples) override;
    void checkRelease() override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroModulationSourceVoice)
};

/** A silent sound generator with eight modulation chains ("Macro 1" to "Macro 8"), one per macro
    control of the root container. Once per sub-block each chain that holds a modulator works out
    its value; when it changed, the macro is set to value x 127, which drives every parameter
    connected to it.

    Threads: construction and chain changes on the message or a loading thread; rendering (and
    with it the macro values) on the audio thread, allocation-free. */
class MacroModulationSource : public ModulatorSynth,
                              public Chain::Handler::Listener
{
public:
    static constexpr int numMacroChains = 8;
    /** Child index of "Macro 1"; the others follow. */
    static constexpr int firstMacroChain = numInternalChains;

    MacroModulationSource (MainController* mc, const juce::String& id, int numVoices);
    ~MacroModulationSource() override;

    static juce::Identifier getClassType() { return "MacroModulationSource"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Macro Modulation Source"; }
    juce::String getDescription() const override
    {
        return "A container that processes Modulator instances that can be used as modulation sources for the macro control system";
    }

    const Processor* getChildProcessor (int processorIndex) const override;
    Processor* getChildProcessor (int processorIndex) override;
    int getNumChildProcessors() const override { return firstMacroChain + numMacroChains; }
    int getNumInternalChains() const override { return firstMacroChain + numMacroChains; }

    /** Never any sounding voice to show. */
    int getNumActiveVoices() const override { return 0; }
    void addProcessorsWhenEmpty() override {}

    /** Every voice at once, without a kill fade. */
    void killAllVoices() noexcept override;

    /** The chains' values for the sub-block, then the macros of the chains that changed. */
    void prepareSegment (int startSample, int numSamples) override;

    void processorChanged (Chain::Handler::EventType, Processor*) override {}

    ModulatorChain* getMacroChain (int macroIndex) const noexcept;
    /** The value last sent to a macro (0..1 before the x 127). */
    float getLastValue (int macroIndex) const noexcept { return lastValues[(size_t) macroIndex]; }

private:
    std::array<float, numMacroChains> lastValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroModulationSource)
};

} // namespace ovra
