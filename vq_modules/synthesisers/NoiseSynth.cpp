/*
 * Each voice fills the left channel from the synthesiser's shared generator, copies it to the
 * right, applies the gain modulation and, unless the effect chain is disabled, runs the voice
 * effects on the result.
 */
#include "vq_modules/synthesisers/NoiseSynth.h"

#include "vq_core/chains/EffectProcessorChain.h"
#include "vq_core/modulation/ModulatorChain.h"

namespace ovra
{

void NoiseVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, sound, pitchWheel);
    voiceUptime = 0.0;
    // Noise has no pitch, so the uptime simply counts samples: a 64-sample block adds 64.
    uptimeDelta = 1.0;
}

void NoiseVoice::calculateBlock (int startSample, int numSamples)
{
    // The cast is unchecked: a voice must be constructed with a NoiseSynth as its owner.
    auto* synth = static_cast<NoiseSynth*> (getOwnerSynth());

    synth->getNoiseGenerator().fill (voiceBuffer.getWritePointer (0, startSample), numSamples);
    voiceUptime += uptimeDelta * numSamples;

    voiceBuffer.copyFrom (1, startSample, voiceBuffer, 0, startSample, numSamples);
    applyGainModulation (startSample, numSamples);

    if (! synth->isEffectChainDisabled())
        synth->getEffectChain()->renderVoice (getVoiceIndex(), voiceBuffer, startSample, numSamples);
}

NoiseSynth::NoiseSynth (MainController* mc, const juce::String& id, int numVoices) : ModulatorSynth (mc, id, numVoices)
{
    for (int i = 0; i < numVoices; ++i)
        addVoice (new NoiseVoice (this));

    addSound (new NoiseSound());

    finaliseModulationChains();

    if (auto* pitch = getPitchModulatorChain())
        pitch->setBypassed (true, juce::dontSendNotification);
}

NoiseSynth::~NoiseSynth() = default;

} // namespace ovra
