/*
 * Renders two oscillators per voice and mixes them into a panned stereo signal. Frequency factors,
 * shapes and pulse widths are pushed from the synthesiser to the voices when an attribute changes,
 * while mix, pan, hard sync and the second oscillator's switch are fetched by the voice. Until the
 * final mix, the left and right channels of the voice buffer carry the two oscillators separately,
 * and that mix needs the scratch buffer sized in prepareToPlay. Ids and defaults run in index
 * order, the saved state in another, and indexOf joins the two.
 */
#include "vq_modules/synthesisers/WaveSynth.h"

#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "dsp/blocks/SharedWaveformTables.h"
#include "vq_modules/synthesisers/oscillators/WaveSynthWaveforms.h"
#include "vq_modules/synthesisers/oscillators/WaveVoiceCore.h"

#include <cmath>

namespace ovra
{

namespace
{
/** Attribute ids in index order from OctaveTranspose1; the last one ("HardSync") is not in the
    parameter list and has no default. */
const juce::Identifier waveIds[] = { "OctaveTranspose1", "WaveForm1", "Detune1", "Pan1",
                                     "OctaveTranspose2", "WaveForm2", "Detune2", "Pan2",
                                     "Mix", "EnableSecondOscillator", "PulseWidth1", "PulseWidth2",
                                     "HardSync" };

// Positions match waveIds: entry 8 is Mix at 0.5 and entry 9 switches the second oscillator on.
constexpr float waveDefaults[] = { 0.0f, 3.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.5f, 0.5f };
constexpr int numDefaults = (int) (sizeof (waveDefaults) / sizeof (waveDefaults[0]));

/** The stored order of the properties. */
const juce::Identifier stateOrder[] = { "OctaveTranspose1", "OctaveTranspose2", "Detune1", "Detune2", "WaveForm1",
                                        "WaveForm2", "Pan1", "Pan2", "Mix", "EnableSecondOscillator",
                                        "PulseWidth1", "PulseWidth2", "HardSync" };

// Turns an id into its attribute index through its position in waveIds. "Detune2" stands at
// position 6 there, so it gives OctaveTranspose1 + 6, although it comes fourth in stateOrder.
// Every id in stateOrder must also be in waveIds, since -1 is not an attribute of this class.
int indexOf (const juce::Identifier& id)
{
    for (int i = 0; i < (int) (sizeof (waveIds) / sizeof (waveIds[0])); ++i)
        if (waveIds[i] == id)
            return WaveSynth::OctaveTranspose1 + i;

    return -1;
}
} // namespace

// ----------------------------------------------------------------------------------------- voice

WaveSynthVoice::WaveSynthVoice (ModulatorSynth* owner)
    : ModulatorSynthVoice (owner), osc1 (44100.0, 440.0), osc2 (44100.0, 440.0)
{
    osc1.shape = PolyBlepOscillator::Sawtooth;
    osc2.shape = PolyBlepOscillator::Sawtooth;
}

void WaveSynthVoice::setFrequencyFactor (int o, double factor) noexcept
{
    // The mask keeps the write inside the two-element array whatever the argument: 2 lands on 0
    // and 3 on 1. The other two setters do the same.
    frequencyFactor[o & 1].store (factor, std::memory_order_relaxed);
}

void WaveSynthVoice::setShape (int o, int newShape) noexcept
{
    shape[o & 1].store (newShape, std::memory_order_relaxed);
}

void WaveSynthVoice::setPulseWidth (int o, double width) noexcept
{
    pulseWidth[o & 1].store (width, std::memory_order_relaxed);
}

// Copies the voice's atomics into the plain fields that the oscillators read. It runs at note
// start and ahead of each block, so a change of shape or pulse width reaches a sounding note at a
// block boundary and not in the middle of one. The frequency factors are not part of it; startNote
// reads those.
void WaveSynthVoice::applyOscillatorSettings() noexcept
{
    osc1.shape = shape[0].load (std::memory_order_relaxed);
    osc2.shape = shape[1].load (std::memory_order_relaxed);
    osc1.pulseWidth = pulseWidth[0].load (std::memory_order_relaxed);
    osc2.pulseWidth = pulseWidth[1].load (std::memory_order_relaxed);
}

void WaveSynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, sound, pitchWheel);

    auto* synth = static_cast<WaveSynth*> (getOwnerSynth());
    // Latched for the whole note: switching the second oscillator on or off takes effect at the
    // voice's next start, so an oscillator that was not started here is not mixed in halfway.
    osc2Active = synth->isSecondOscillatorEnabled();

    const auto f = WaveVoiceCore::computeNoteFrequency ((double) (midiNoteNumber + getTransposeAmount()), getGlobalPitchFactor());

    // Inside the render the voice's increment is a pure pitch factor.
    uptimeDelta = 1.0;

    const auto s = (double) getCurrentEvent().getStartOffset();

    WaveVoiceCore::startOscillator (osc1, f, frequencyFactor[0].load (std::memory_order_relaxed));
    osc1.phase = s > 0.0 ? WaveVoiceCore::fractionalPart (s / osc1.sampleRate / osc1.baseIncrement) : 0.0;

    if (osc2Active)
    {
        WaveVoiceCore::startOscillator (osc2, f, frequencyFactor[1].load (std::memory_order_relaxed));
        osc2.phase = s > 0.0 ? WaveVoiceCore::fractionalPart (s / osc2.sampleRate / osc2.baseIncrement) : 0.0;
    }

    applyOscillatorSettings();
}

void WaveSynthVoice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A rate of zero or less leaves the oscillators at their present rate, but the base class is
    // still told.
    if (sampleRate > 0.0)
    {
        WaveVoiceCore::changeSampleRate (osc1, sampleRate);
        WaveVoiceCore::changeSampleRate (osc2, sampleRate);
    }

    ModulatorSynthVoice::prepareToPlay (sampleRate, samplesPerBlock);
}

void WaveSynthVoice::calculateBlock (int startSample, int numSamples)
{
    auto* synth = static_cast<WaveSynth*> (getOwnerSynth());
    auto& osc2PitchChain = synth->getOsc2PitchChain();

    applyOscillatorSettings();

    WaveVoiceCore::Pitch pitch;
    pitch.factor = (float) uptimeDelta;
    // Null when there are no per-sample pitch values for this segment.
    pitch.values = synth->getVoicePitchValues (startSample);
    pitch.osc2Values = osc2PitchChain.getVoiceValues (startSample);
    pitch.osc2Constant = osc2PitchChain.getConstantValue();

    auto* left = voiceBuffer.getWritePointer (0, startSample);
    auto* right = voiceBuffer.getWritePointer (1, startSample);

    WaveVoiceCore::renderOscillators (osc1, osc2, osc2Active, synth->isHardSyncOn(), pitch, left, right, numSamples);

    // The effects and the gain below work on the channels while these still hold the oscillators
    // apart; panning comes later, in the mix.
    if (! synth->isEffectChainDisabled())
        synth->getEffectChain()->renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);

    applyGainModulation (startSample, numSamples);

    // With one oscillator there is nothing to mix, so the Mix and pan settings play no part in
    // such a note.
    if (! osc2Active)
        return;

    auto& scratch = synth->getScratchBuffer();

    if (scratch.getNumSamples() < startSample + numSamples)
        return; // not prepared for this block size: leave the oscillators unmixed rather than write past the end

    // The mix writes into the same left and right channels that hold its inputs, so these are
    // copied away first. The scratch buffer belongs to the synthesiser and is shared by its
    // voices, so its contents count only within this call.
    auto* s0 = scratch.getWritePointer (0, startSample);
    auto* s1 = scratch.getWritePointer (1, startSample);
    juce::FloatVectorOperations::copy (s0, left, numSamples);
    juce::FloatVectorOperations::copy (s1, right, numSamples);

    auto& mixChain = synth->getMixChain();
    auto* mixValues = mixChain.getWritableVoiceValues (startSample);
    // A mix chain in use replaces the Mix attribute with its own constant; otherwise the attribute
    // is taken, 0.5 by default.
    const auto constantMix = mixChain.shouldBeProcessed() ? mixChain.getConstantValue() : synth->getMix();

    WaveVoiceCore::mix (s0, s1, mixValues, constantMix, synth->getPan (0), synth->getPan (1), left, right, numSamples);
}

// ----------------------------------------------------------------------------------- synthesiser

WaveSynth::WaveSynth (MainController* mc, const juce::String& id, int numVoices) : ModulatorSynth (mc, id, numVoices)
{
    // The order of these two additions is fixed by getChildProcessor, which finds MixModulation in
    // slot 2 of modChains. Adding another chain ahead of them would make it return the wrong one.
    modChains.add ({ this, "Mix Modulation", ModulatorChain::BufferedChain::Spec::Normal, Modulation::Mode::Gain });
    modChains.add ({ this, "Osc2 Pitch Modulation", ModulatorChain::BufferedChain::Spec::Normal,
                     Modulation::Mode::Pitch });

    // Maps 0 .. 1 to -1 .. 1: 0.25 becomes -0.5 and 0.5 becomes 0.
    scaleFunction = [] (float v) { return 2.0f * v - 1.0f; };

    for (int i = 0; i < numDefaults; ++i)
        parameterNames.add (waveIds[i]);

    fillSharedRandomTable();
    editorStateIdentifiers.add ("MixChainShown");

    for (int i = 0; i < numVoices; ++i)
        addVoice (new WaveSynthVoice (this));

    addSound (new WaveSound());

    finaliseModulationChains();

    // The voices index the values of both chains by audio sample, starting at startSample, hence
    // the expansion to audio rate.
    getMixChain().setExpandToAudioRate (true);
    getMixChain().disableMonophonicBufferSharing();
    getOsc2PitchChain().setExpandToAudioRate (true);

    if (auto* c = getMixChain().getChain())
        c->setColour (juce::Colour (mixChainColour));
}

WaveSynth::~WaveSynth()
{
    // From here on weak references to this object read as null, ahead of the destruction of its
    // members.
    masterReference.clear();
}

// Calls f for each voice of the right type, holding the lock during the lookup but not during the
// call. The callbacks used below therefore only store into the voice's atomics. As the template is
// defined here, only code in this file can instantiate it.
template <class F>
void WaveSynth::forEachVoice (F&& f)
{
    for (int i = 0; i < getNumVoices(); ++i)
    {
        WaveSynthVoice* v = nullptr;

        {
            const juce::ScopedLock sl (lock);
            v = dynamic_cast<WaveSynthVoice*> (getVoice (i));
        }

        if (v != nullptr)
            f (*v);
    }
}

// Unlike the voice setters, this does not mask its index: o must be 0 or 1.
double WaveSynth::getFrequencyFactor (int o) const noexcept
{
    return WaveVoiceCore::computeFrequencyFactor (octaveTranspose[o].load(), detune[o].load());
}

float WaveSynth::getAttribute (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getAttribute (index);

    switch (index)
    {
        case OctaveTranspose1: return (float) octaveTranspose[0].load();
        case WaveForm1: return (float) waveForm[0].load();
        case Detune1: return detune[0].load();
        case Pan1: return pan[0].load();
        case OctaveTranspose2: return (float) octaveTranspose[1].load();
        case WaveForm2: return (float) waveForm[1].load();
        case Detune2: return detune[1].load();
        case Pan2: return pan[1].load();
        case Mix: return mix.load();
        case EnableSecondOscillator: return enableSecondOsc.load() ? 1.0f : 0.0f;
        case PulseWidth1: return (float) pulseWidth[0].load();
        case PulseWidth2: return (float) pulseWidth[1].load();
        case HardSync: return hardSync.load() ? 1.0f : 0.0f;
        default: return -1.0f;
    }
}

float WaveSynth::getDefaultValue (int index) const
{
    if (index < numModulatorSynthParameters)
        return ModulatorSynth::getDefaultValue (index);

    // HardSync lies 12 above OctaveTranspose1, which equals numDefaults, so it fails this test and
    // gets -1.
    if (index < OctaveTranspose1 + numDefaults)
        return waveDefaults[index - OctaveTranspose1];

    return -1.0f;
}

AttributeRange WaveSynth::getAttributeRange (int index) const
{
    switch (index)
    {
        case OctaveTranspose1:
        case OctaveTranspose2: return { -10.0f, 10.0f };
        case WaveForm1:
        case WaveForm2: return { 0.0f, 16.0f };
        case Pan1:
        case Pan2: return { -100.0f, 100.0f };
        case Mix:
        case EnableSecondOscillator:
        case PulseWidth1:
        case PulseWidth2:
        case HardSync: return AttributeRange::unit();
        default: return ModulatorSynth::getAttributeRange (index);
    }
}

// Stores the value in the synthesiser, where getAttribute and the saved state find it, and then
// passes on what the voices keep copies of. Pan, mix, hard sync and the second oscillator's switch
// need no such step because the voices ask for them.
void WaveSynth::applyInternalAttribute (int index, float newValue)
{
    if (index < numModulatorSynthParameters)
    {
        ModulatorSynth::applyInternalAttribute (index, newValue);
        return;
    }

    const auto setTuning = [this] (int o)
    {
        const auto factor = getFrequencyFactor (o);
        forEachVoice ([o, factor] (WaveSynthVoice& v) { v.setFrequencyFactor (o, factor); });
    };

    const auto setWaveform = [this] (int o, int value)
    {
        waveForm[o].store (value);
        WaveSynthWaveform w;

        // An unknown waveform number stays stored, but the voices keep their former shape.
        if (WaveSynthWaveform::lookup (value, w))
            forEachVoice ([o, &w] (WaveSynthVoice& v) { v.setShape (o, w.shape); });

        triggerWaveformUpdate();
    };

    const auto setPulseWidth = [this] (int o, float value)
    {
        // Clamped before storing, so getAttribute reports the width in use: 1.2 reads back as 1.
        const auto width = (double) juce::jlimit (0.0f, 1.0f, value);
        pulseWidth[o].store (width);
        forEachVoice ([o, width] (WaveSynthVoice& v) { v.setPulseWidth (o, width); });
    };

    switch (index)
    {
        // The store has to come first, because setTuning computes the factor from the stored
        // octave and detune.
        case OctaveTranspose1: octaveTranspose[0].store ((int) newValue); setTuning (0); break;
        case Detune1: detune[0].store (newValue); setTuning (0); break;
        case OctaveTranspose2: octaveTranspose[1].store ((int) newValue); setTuning (1); break;
        case Detune2: detune[1].store (newValue); setTuning (1); break;
        case WaveForm1: setWaveform (0, (int) newValue); break;
        case WaveForm2: setWaveform (1, (int) newValue); break;
        case PulseWidth1: setPulseWidth (0, newValue); break;
        case PulseWidth2: setPulseWidth (1, newValue); break;
        case Pan1: pan[0].store (newValue); break;
        case Pan2: pan[1].store (newValue); break;
        case Mix: mix.store (newValue); break;
        case EnableSecondOscillator: enableSecondOsc.store (newValue > 0.5f); break;
        case HardSync: hardSync.store (newValue > 0.5f); break;
        default: break;
    }
}

const Processor* WaveSynth::getChildProcessor (int index) const
{
    // MixModulation maps to slot 2 and the index after it to slot 3. The non-const overload below
    // must use the same mapping.
    if (index == MixModulation || index == Osc2PitchModulation)
        return modChains[index - MixModulation + 2].getChain();

    return ModulatorSynth::getChildProcessor (index);
}

Processor* WaveSynth::getChildProcessor (int index)
{
    if (index == MixModulation || index == Osc2PitchModulation)
        return modChains[index - MixModulation + 2].getChain();

    return ModulatorSynth::getChildProcessor (index);
}

void WaveSynth::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);

    // The buffer only grows here: after 512 samples, a call with 256 keeps the larger one. It is
    // cleared because resizing does not guarantee its contents.
    if (sampleRate != -1.0 && samplesPerBlock > 0 && scratchBuffer.getNumSamples() < samplesPerBlock)
    {
        scratchBuffer.setSize (2, samplesPerBlock);
        scratchBuffer.clear();
    }
}

const float* WaveSynth::getVoicePitchValues (int startSample) noexcept
{
    if (auto* values = getPitchChain().getVoiceValues (startSample))
        return values;

    // Without values of the voice's own, the chain's scratch buffer serves if it was filled, moved
    // on so that element 0 is the segment's first sample.
    return pitchBufferWasFilled ? getPitchChain().getScratchBuffer() + startSample : nullptr;
}

juce::ValueTree WaveSynth::exportAsValueTree() const
{
    auto v = ModulatorSynth::exportAsValueTree();

    // The loop follows the stored order, so each id has to be translated to its index.
    for (const auto& id : stateOrder)
        v.setProperty (id, (double) getAttribute (indexOf (id)), nullptr);

    return v;
}

void WaveSynth::restoreFromValueTree (const juce::ValueTree& v)
{
    ModulatorSynth::restoreFromValueTree (v);

    if (restoreWasRefused())
        return;

    // An absent property reads as false and becomes 0, so a state without EnableSecondOscillator
    // turns that oscillator off although its default is on.
    for (const auto& id : stateOrder)
        setInternalAttribute (indexOf (id), (float) v.getProperty (id, false));
}

void WaveSynth::getWaveformValues (int displayIndex, const float** tableValues, int& numValues,
                                   float& normalisationValue)
{
    WaveSynthWaveform w;

    // Display index 1 selects the second oscillator; any other value shows the first.
    if (WaveSynthWaveform::lookup (waveForm[displayIndex == 1 ? 1 : 0].load(), w))
        *tableValues = w.displayTable;

    numValues = SharedWaveformTables::tableSize;
    normalisationValue = 1.0f;
}

} // namespace ovra
