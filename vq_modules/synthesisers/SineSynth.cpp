/*
 * Renders one table-read sine per voice and keeps the tuning and saturation attributes in atomics.
 * A tuning change computes one ratio and pushes it to the voices, which use it at their next note
 * start; the saturation is fetched from the synthesiser for each rendered block. A block passes
 * through sine, shaper, copy to the right channel, gain and voice effects, in that order. Saving
 * and restoring go through the attribute indices, so the id array, the defaults and the enum have
 * to agree.
 */
#include "vq_modules/synthesisers/SineSynth.h"

#include "dsp/blocks/SharedSineTable.h"
#include "vq_core/chains/EffectProcessorChain.h"

#include <cmath>

namespace ovra
{

namespace
{
// Entry i belongs to attribute numModulatorSynthParameters + i. The parameter names, the saved
// properties and the documentation all rely on this order.
const juce::Identifier sineIds[] = { "OctaveTranspose", "SemiTones",     "UseFreqRatio",
                                     "CoarseFreqRatio", "FineFreqRatio", "SaturationAmount" };

constexpr float sineDefaults[] = { 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };

// Counted from the defaults but also used to walk sineIds and the documentation's names and texts,
// so a default added without its counterparts there would make those loops read past the end.
constexpr int numSineIds = (int) (sizeof (sineDefaults) / sizeof (sineDefaults[0]));
} // namespace

// ----------------------------------------------------------------------------------------- voice

SineSynthVoice::SineSynthVoice (ModulatorSynth* owner) : ModulatorSynthVoice (owner), sineTable (SharedSineTable::acquire())
{
}

SineSynthVoice::~SineSynthVoice()
{
    // Balances the acquire in the constructor, one for each voice. The voice holds only a raw
    // pointer to the table, so nothing may render with it after this call.
    SharedSineTable::release();
}

void SineSynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, sound, pitchWheel);

    voiceUptime = SineVoiceCore::getStartPhase (getCurrentEvent().getStartOffset());
    // This getFrequencyRatio is the voice's own atomic copy, not the synthesiser's method. It is
    // folded into the increment here, so a sounding note keeps its tuning when the attributes
    // change.
    uptimeDelta = SineVoiceCore::computePhaseIncrement ((double) (midiNoteNumber + getTransposeAmount()), getSampleRate(),
                                                        getFrequencyRatio(), getGlobalPitchFactor());
}

void SineSynthVoice::calculateBlock (int startSample, int numSamples)
{
    auto* synth = static_cast<SineSynth*> (getOwnerSynth());
    auto* left = voiceBuffer.getWritePointer (0, startSample);

    SineVoiceCore::render (sineTable, voiceUptime, uptimeDelta, synth->getVoicePitchValues (startSample), left,
                           numSamples);
    // Shaping happens before the copy, so it runs once per block instead of once per channel.
    SineShaper::process (left, numSamples, synth->getSaturationAmount());

    // The voice is mono: the gain modulation of both channels equals that of the left one copied.
    voiceBuffer.copyFrom (1, startSample, voiceBuffer, 0, startSample, numSamples);
    applyGainModulation (startSample, numSamples);

    if (! synth->isEffectChainDisabled())
        synth->getEffectChain()->renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);
}

// ----------------------------------------------------------------------------------- synthesiser

SineSynth::SineSynth (MainController* mc, const juce::String& id, int numVoices) : ModulatorSynth (mc, id, numVoices)
{
    for (const auto& pid : sineIds)
        parameterNames.add (pid);

    for (int i = 0; i < numVoices; ++i)
        addVoice (new SineSynthVoice (this));

    addSound (new SineWaveSound());

    finaliseModulationChains();

    SineShaper::fillDisplayTable (displayTable.data(), displayCoefficient);
}

SineSynth::~SineSynth()
{
    // Makes outstanding weak references read as null before the members and the base class are
    // destroyed.
    masterReference.clear();
}

ProcessorDocumentation* SineSynth::createDocumentation() const
{
    // The base documentation is needed only while the constructor below copies its fields, so it
    // is deleted on return. The new object is handed out as a raw pointer.
    std::unique_ptr<ProcessorDocumentation> base (ModulatorSynth::createDocumentation());
    return new Documentation (base.get());
}

// Negative indices give 0, indices past SaturationAmount give -1, and the base answers for its own
// range.
float SineSynth::getAttribute (int index) const
{
    if (index < 0)
        return 0.0f;

    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getAttribute (index);

    switch (index)
    {
        case OctaveTranspose: return (float) octaveTranspose.load();
        case SemiTones: return (float) semiTones.load();
        case UseFreqRatio: return useFreqRatio.load() ? 1.0f : 0.0f;
        case CoarseFreqRatio: return coarseFreqRatio.load();
        case FineFreqRatio: return fineFreqRatio.load();
        case SaturationAmount: return saturationAmount.load();
        default: return -1.0f;
    }
}

float SineSynth::getDefaultValue (int index) const
{
    if (index < 0)
        return 0.0f;

    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getDefaultValue (index);

    // CoarseFreqRatio, for example, lies 3 above numModulatorSynthParameters and so yields
    // sineDefaults[3], which is 1.
    if (index < numSineSynthParameters)
        return sineDefaults[index - numModulatorSynthParameters];

    return -1.0f;
}

AttributeRange SineSynth::getAttributeRange (int index) const
{
    switch (index)
    {
        case OctaveTranspose: return { -10.0f, 10.0f };
        case SemiTones: return { -128.0f, 128.0f };
        case UseFreqRatio: return AttributeRange::unit();
        case CoarseFreqRatio: return { -5.0f, 16.0f };
        case FineFreqRatio: return { -1.0f, 1.0f };
        default: return ModulatorSynth::getAttributeRange (index);
    }
}

void SineSynth::applyInternalAttribute (int index, float newValue)
{
    if (index < 0)
        return;

    if (index < numModulatorSynthParameters)
    {
        ModulatorSynth::applyInternalAttribute (index, newValue);
        return;
    }

    // The tuning cases break out to the ratio update at the end; the saturation and unknown
    // indices return early because they leave the ratio unchanged.
    switch (index)
    {
        // The cast truncates towards zero: 1.9 is stored as 1 and -1.9 as -1.
        case OctaveTranspose: octaveTranspose.store ((int) newValue); break;
        case SemiTones: semiTones.store ((int) newValue); break;
        case UseFreqRatio: useFreqRatio.store (newValue > 0.5f); break;
        case CoarseFreqRatio: coarseFreqRatio.store (newValue); break;
        case FineFreqRatio: fineFreqRatio.store (newValue); break;
        case SaturationAmount:
            saturationAmount.store (newValue);
            // The picture is drawn from a display amount derived from the value. The coefficient
            // must be in place before the update is triggered, since getWaveformValues builds the
            // table from it.
            displaySaturation = SineShaper::getDisplayAmount (newValue);
            displayCoefficient = SineShaper::getCoefficient (displaySaturation);
            triggerWaveformUpdate();
            return;
        default: return;
    }

    updateFrequencyRatio();
}

double SineSynth::getFrequencyRatio() const noexcept
{
    return SineVoiceCore::computeFrequencyRatio (useFreqRatio.load(), octaveTranspose.load(), semiTones.load(),
                                                 coarseFreqRatio.load(), fineFreqRatio.load());
}

void SineSynth::updateFrequencyRatio()
{
    // Computed once ahead of the loop so that the voices all receive the same ratio.
    const auto ratio = getFrequencyRatio();

    for (int i = 0; i < getNumVoices(); ++i)
    {
        SineSynthVoice* v = nullptr;

        {
            // The lock covers the lookup only; the ratio itself travels through the voice's
            // atomic. A null voice or one of another type gives a null cast and is skipped.
            const juce::ScopedLock sl (lock);
            v = dynamic_cast<SineSynthVoice*> (getVoice (i));
        }

        if (v != nullptr)
            v->setFrequencyRatio (ratio);
    }
}

const float* SineSynth::getVoicePitchValues (int startSample) noexcept
{
    if (auto* values = getPitchChain().getVoiceValues (startSample))
        return values;

    // The scratch buffer is used only when the flag says it was filled. It starts at sample 0 of
    // the block, so a segment starting at 64 must read from element 64 onwards.
    return pitchBufferWasFilled ? getPitchChain().getScratchBuffer() + startSample : nullptr;
}

juce::ValueTree SineSynth::exportAsValueTree() const
{
    auto v = ModulatorSynth::exportAsValueTree();

    for (int i = 0; i < numSineIds; ++i)
        v.setProperty (sineIds[i], (double) getAttribute (numModulatorSynthParameters + i), nullptr);

    return v;
}

void SineSynth::restoreFromValueTree (const juce::ValueTree& v)
{
    ModulatorSynth::restoreFromValueTree (v);

    // After a refused restore the sine's own attributes keep their present values.
    if (restoreWasRefused())
        return;

    // An absent property reads as false and is therefore set to 0, whatever sineDefaults holds.
    for (int i = 0; i < numSineIds; ++i)
        setInternalAttribute (numModulatorSynthParameters + i, (float) v.getProperty (sineIds[i], false));
}

void SineSynth::getWaveformValues (int, const float** tableValues, int& numValues, float& normalisationValue)
{
    // Rebuilt on each request into the member array. The caller receives a pointer into this
    // object, whose contents the next request overwrites.
    SineShaper::fillDisplayTable (displayTable.data(), displayCoefficient);
    *tableValues = displayTable.data();
    numValues = SineShaper::displaySize;
    normalisationValue = 1.0f;
}

// --------------------------------------------------------------------------------- documentation

SineSynth::Documentation::Documentation (const ProcessorDocumentation* base)
{
    // With no base, the lists start empty and end up holding just the sine's own entries.
    if (base != nullptr)
    {
        description = base->description;
        attributes = base->attributes;
        chains = base->chains;
    }

    name = "Sine Wave Generator";

    // The stream operator appends, so a description copied from the base stays in front of this
    // text.
    for (const auto* line :
         { "A simple and lightweight sine wave generator. It can be used to drive a FM Synthesiser, or stacked "
           "together for Additive Synthesis or used as simple enhancement of another sound.",
           "It has two operating modes for the pitch definition :", "", "- **Musical**: in octaves / semitones.",
           "- **Harmonics**: as harmonics compared to the root frequency.Use this mode for additive synthesis(it "
           "will allow to define the harmonic structure of the resulting sound more clearly.)",
           "", "> It also has a internal Wave - Shaper effect, that allows to quickly add some harmonics to dirten up "
               "the sound." })
        description << line << "\n";

    const char* names[] = { "Octave Transpose", "Semitones", "Use Frequency Ratio", "Coarse Ratio", "Fine Ratio",
                            "Saturation" };
    const char* texts[] = {
        "If the mode is set to Musical, this defines the coarse frequency.",
        "If the mode is set to Musical, this defines the fine frequency in semitones.",
        "Toggles between the two modes for the pitch definition.",
        "If the mode is set to Harmonics, this defines the harmonic index(1 being the root frequency).",
        "If the mode is set to Harmonics, this defines the fine frequency(as factor).",
        "The saturation amount for the internal wave shaper.Use this to quickly add some harmonics."
    };

    for (int i = 0; i < numSineIds; ++i)
    {
        Entry e;
        // Indices continue after the base's: i = 5 documents SaturationAmount.
        e.index = ModulatorSynth::numModulatorSynthParameters + i;
        e.id = sineIds[i];
        e.name = names[i];
        e.description = texts[i];
        attributes.add (e);
    }
}

} // namespace ovra
