#pragma once

#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthSound.h"
#include "vq_core/synth/ModulatorSynthVoice.h"
#include "vq_modules/synthesisers/oscillators/NoiseGenerator.h"

namespace ovra
{

/** The noise synthesiser's only sound: every note, channel and velocity. */
class NoiseSound : public ModulatorSynthSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

/** A voice of uniform white noise in -1 .. 1, the same on both channels. Audio thread. */
class NoiseVoice : public ModulatorSynthVoice
{
public:
    explicit NoiseVoice (ModulatorSynth* owner) : ModulatorSynthVoice (owner) {}

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override;
    void calculateBlock (int startSample, int numSamples) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseVoice)
};

/** A sound generator of white noise shaped by its gain chain, envelopes and voice effects. Pitch
    means nothing to noise, so its pitch chain is bypassed. No attributes beyond the base's.

    Its voices draw from one generator that the synthesiser owns: they render one after another
    on the audio thread, so two notes never play the same samples. */
class NoiseSynth : public ModulatorSynth
{
public:
    NoiseSynth (MainController* mc, const juce::String& id, int numVoices);
    ~NoiseSynth() override;

    static juce::Identifier getClassType() { return "Noise"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Noise Generator"; }
    juce::String getDescription() const override { return "A simple noise generator."; }

    /** Audio thread (the voices). */
    NoiseGenerator& getNoiseGenerator() noexcept { return noise; }

private:
    NoiseGenerator noise;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseSynth)
};

} // namespace ovra
