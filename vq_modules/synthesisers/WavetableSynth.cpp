/*
 * Plays stacks of single-cycle tables, one sound per MIDI note, and swaps whole banks while notes
 * may be sounding. At note start a voice takes the tables and phase increment from its sound; each
 * block it renders one channel, copies it to the other, then applies gain and effects. Bank
 * loading builds the new sounds first and exchanges them under the locks, so file reading never
 * happens while those are held. The waveform display reads the last started voice under the
 * synthesiser's lock and keeps the sound it shows alive.
 */
#include "vq_modules/synthesisers/WavetableSynth.h"

#include "frontend/files/FrontendHandler.h"
#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/data/SliderPackData.h"
#include "vq_core/main/MainController.h"
#include "vq_core/modulation/ModulatorChain.h"

namespace ovra
{

namespace
{
const juce::Identifier hqModeId ("HqMode");
const juce::Identifier loadedBankIndexId ("LoadedBankIndex");
const juce::Identifier sliderPackDataId ("SliderPackData");
} // namespace

// ----------------------------------------------------------------------------------------- voice

void WavetableSynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, sound, pitchWheel);

    auto* synth = static_cast<WavetableSynth*> (getOwnerSynth());
    auto* s = dynamic_cast<WavetableSound*> (sound);
    // Published for the display, which reads this pointer from another thread. It is null when the
    // sound is of another type.
    currentSound.store (s);
    synth->setLastStartedWavetableVoice (this);

    // The gain table shows the slider of position 0 at every note start; the cache then starts
    // afresh for the new note.
    auto& cache = synth->getGainCache();
    cache.reset();
    cache.getGain (0.0f);
    cache.reset();

    // Without a sound the increment is 0 and playback gets no data. Otherwise the global pitch
    // factor scales the increment once per note, so a factor of 2 doubles it.
    uptimeDelta = s != nullptr ? s->getData().computePhaseIncrement (getSampleRate()) * getGlobalPitchFactor() : 0.0;
    playback.start (s != nullptr ? &s->getData() : nullptr, uptimeDelta);
}

void WavetableSynthVoice::calculateBlock (int startSample, int numSamples)
{
    auto* synth = static_cast<WavetableSynth*> (getOwnerSynth());
    auto& tableIndex = synth->getTableIndexChain();
    auto* left = voiceBuffer.getWritePointer (0, startSample);

    // Set again before each render; the per-sample pitch values passed to the render call come on
    // top of this base increment.
    playback.setPhaseIncrement (uptimeDelta);
    playback.render (left, numSamples, synth->getVoicePitchValues (startSample), tableIndex.getVoiceValues (startSample),
                     tableIndex.getConstantValue(), synth->getGainCache());

    // The render fills the left channel only, so the copy must come before the gain and effect
    // stages, which work on both channels.
    voiceBuffer.copyFrom (1, startSample, voiceBuffer, 0, startSample, numSamples);
    applyGainModulation (startSample, numSamples);

    if (! synth->isEffectChainDisabled())
        synth->getEffectChain()->renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);

    // Limits display updates to one voice, however many are sounding.
    if (synth->isLastStartedVoice (this))
        synth->triggerWaveformUpdate();
}

void WavetableSynthVoice::resetVoice()
{
    // Cleared first, so the display no longer matches a sound to this voice once it has ended.
    currentSound.store (nullptr);
    ModulatorSynthVoice::resetVoice();
}

// ----------------------------------------------------------------------------------- synthesiser

WavetableSynth::WavetableSynth (MainController* mc, const juce::String& id, int numVoices)
    : ModulatorSynth (mc, id, numVoices),
      gainTable (std::make_unique<SliderPackData> (nullptr, mc != nullptr ? mc->getGlobalUIUpdater() : nullptr)),
      gainCache (*gainTable)
{
    // Must be the third chain, because the accessors read it as modChains[2], and must be added
    // before the chains are finalised below.
    modChains.add ({ this, "Table Index", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });

    // The names follow the order of SpecialParameters: HqMode first, then LoadedBankIndex.
    parameterNames.add (hqModeId);
    parameterNames.add (loadedBankIndexId);
    editorStateIdentifiers.add ("TableIndexChainShown");

    for (int i = 0; i < numVoices; ++i)
        addVoice (new WavetableSynthVoice (this));

    finaliseModulationChains();

    getTableIndexChain().setIncludeMonophonicValues (true);
    getTableIndexChain().setExpandToAudioRate (true);

    if (auto* c = getTableIndexChain().getChain())
        c->setColour (juce::Colour (tableIndexChainColour));

    gainTable->setNumSliders (WavetableGainCache::numSliders);
    gainTable->setRange (0.0, 1.0, 0.01);
    gainTable->setDefaultValue (1.0);

    // With every slider at 1 the table leaves the level unchanged at each position until the user
    // edits it.
    for (int i = 0; i < WavetableGainCache::numSliders; ++i)
        gainTable->setValue (i, 1.0f, juce::dontSendNotification);
}

WavetableSynth::~WavetableSynth()
{
    masterReference.clear();
    // Drops the display's own reference, which could otherwise outlive the cleared sound list.
    displayedSound = nullptr;
    clearSounds();
}

float WavetableSynth::getAttribute (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getAttribute (index);

    switch (index)
    {
        case HqMode: return hqMode.load() ? 1.0f : 0.0f;
        case LoadedBankIndex: return (float) loadedBankIndex.load();
        default: return -1.0f;
    }
}

float WavetableSynth::getDefaultValue (int index) const
{
    if (index == HqMode || index == LoadedBankIndex)
        return 0.0f;

    return ModulatorSynth::getDefaultValue (index);
}

AttributeRange WavetableSynth::getAttributeRange (int index) const
{
    switch (index)
    {
        case HqMode: return AttributeRange::unit();
        case LoadedBankIndex: return { -1.0f, 65536.0f };
        default: return ModulatorSynth::getAttributeRange (index);
    }
}

void WavetableSynth::applyInternalAttribute (int index, float newValue)
{
    if (index < numModulatorSynthParameters)
    {
        ModulatorSynth::applyInternalAttribute (index, newValue);
        return;
    }

    if (index == HqMode)
    {
        // Only exactly 1 switches the mode on; 0.5, for example, counts as off.
        const auto on = newValue == 1.0f;
        hqMode.store (on);

        for (int i = 0; i < getNumVoices(); ++i)
        {
            WavetableSynthVoice* v = nullptr;

            {
                // Held just for the lookup of one voice, so the audio thread is not kept waiting
                // for the whole loop.
                const juce::ScopedLock sl (lock);
                v = dynamic_cast<WavetableSynthVoice*> (getVoice (i));
            }

            if (v != nullptr)
                v->setHqMode (on);
        }
    }
    else if (index == LoadedBankIndex)
    {
        // The cast truncates towards zero, so 2.9 selects bank 2.
        loadBank ((int) newValue);
    }
}

const Processor* WavetableSynth::getChildProcessor (int index) const
{
    if (index == TableIndexModulation)
        return modChains[2].getChain();

    return ModulatorSynth::getChildProcessor (index);
}

Processor* WavetableSynth::getChildProcessor (int index)
{
    if (index == TableIndexModulation)
        return modChains[2].getChain();

    return ModulatorSynth::getChildProcessor (index);
}

juce::File WavetableSynth::getBankFolder() const
{
    // An unset folder is an empty File, which falls back to the plug-in's audio-files folder.
    return bankFolder != juce::File() ? bankFolder : FrontendHandler::getAdditionalAudioFilesDirectory();
}

void WavetableSynth::loadBank (int index)
{
    // Stored even if no file is found, so a saved state keeps the chosen index.
    loadedBankIndex.store (index);

    // Zero and negative indexes give no file. The result then stays empty, and installing it
    // removes all sounds.
    const auto file = index > 0 ? WavetableBank::selectBankFile (getBankFolder(), index) : juce::File();
    WavetableBank::LoadResult result;

    if (file != juce::File())
        result = WavetableBank::loadFile (file);

    installSounds (result);
}

juce::StringArray WavetableSynth::loadBankFromTree (const juce::ValueTree& bank, const juce::String& sourceName)
{
    auto result = WavetableBank::loadTree (bank, sourceName);
    installSounds (result);
    // Still complete here, since installing moves only the sounds out of the result.
    return result.problems;
}

void WavetableSynth::installSounds (WavetableBank::LoadResult& result)
{
    juce::ReferenceCountedArray<juce::SynthesiserSound> newSounds;

    // Takes ownership of the tables, leaving empty pointers in the result. All allocation happens
    // here, before any lock is taken.
    for (auto& s : result.sounds)
        newSounds.add (new WavetableSound (std::move (s)));

    {
        // The audio thread reads the sounds at every note-on while it holds the audio lock; the
        // swap itself takes no time.
        auto* mc = getMainController();
        // The audio lock is taken before the synthesiser's lock. Without a controller both lines
        // take the same lock, which works because a JUCE CriticalSection is re-entrant.
        const juce::ScopedLock audioLock (mc != nullptr ? mc->getLock() : lock);
        const juce::ScopedLock sl (lock);
        sounds.swapWith (newSounds);
    }

    // newSounds now holds the old bank, released here outside the lock (voices still playing a
    // sound of it keep that sound until they end).
    newSounds.clear();

    if (auto* mc = getMainController())
        for (const auto& p : result.problems)
            mc->writeToConsole (getId() + ": " + p);
}

const float* WavetableSynth::getVoicePitchValues (int startSample) noexcept
{
    // Values of this voice come first, then the shared pitch buffer if it was filled for this
    // block. Null means there is no pitch modulation to apply.
    if (auto* values = getPitchChain().getVoiceValues (startSample))
        return values;

    return pitchBufferWasFilled ? getPitchChain().getScratchBuffer() + startSample : nullptr;
}

juce::ValueTree WavetableSynth::exportAsValueTree() const
{
    auto v = ModulatorSynth::exportAsValueTree();
    v.setProperty (hqModeId, (double) getAttribute (HqMode), nullptr);
    v.setProperty (loadedBankIndexId, (double) getAttribute (LoadedBankIndex), nullptr);
    v.setProperty (sliderPackDataId, gainTable->toBase64(), nullptr);
    return v;
}

void WavetableSynth::restoreFromValueTree (const juce::ValueTree& v)
{
    ModulatorSynth::restoreFromValueTree (v);

    // A refused restore leaves the bank, mode and gain table as they were.
    if (restoreWasRefused())
        return;

    // A missing property reads as false, hence 0: no bank is loaded and the mode below is off.
    setInternalAttribute (LoadedBankIndex, (float) v.getProperty (loadedBankIndexId, false));
    setInternalAttribute (HqMode, (float) v.getProperty (hqModeId, false));

    const auto gains = v.getProperty (sliderPackDataId).toString();

    // A gain table that cannot be decoded is reported on the console, while the bank and mode
    // restored above stay in place.
    if (const auto r = gainTable->fromBase64 (gains); r.failed())
        getMainController()->writeToConsole ("\"" + getId() + "\" " + sliderPackDataId.toString() + ": " + r.getErrorMessage());
}

void WavetableSynth::getWaveformValues (int, const float** tableValues, int& numValues, float& normalisationValue)
{
    // Keeps installSounds from swapping the bank during the search below.
    const juce::ScopedLock sl (lock);

    // Null until the first note has started; the display then gets an empty table.
    auto* voice = displayVoice.load();
    const WavetableSound* current = voice != nullptr ? voice->getCurrentWavetableSound() : nullptr;

    if (voice == nullptr)
    {
        *tableValues = nullptr;
        numValues = 0;
        normalisationValue = 1.0f;
        return;
    }

    // Only a sound of the current bank is sure to be alive here (the lock keeps the bank).
    juce::SynthesiserSound::Ptr found;

    // Compares addresses only, because the voice's pointer may refer to a sound of a replaced bank
    // and must not be dereferenced before a match.
    for (auto* s : sounds)
        if (s == current)
            found = s;

    // Holds a reference beyond this call, as the caller receives a raw pointer into the sound's
    // tables. The next request replaces it.
    displayedSound = found;

    if (found == nullptr)
        return;

    const auto& data = current->getData();
    // The voice may move to another table meanwhile, so the index is read once and checked; with
    // 64 tables, 0 to 63 pass.
    const auto t = voice->getDisplayTableIndex();

    *tableValues = juce::isPositiveAndBelow (t, data.getNumTables()) ? data.getTable (t) : nullptr;
    numValues = data.getSamplesPerTable();
    normalisationValue = 1.0f;
}

} // namespace ovra
