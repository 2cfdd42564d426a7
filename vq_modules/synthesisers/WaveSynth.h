#pragma once

#include "ui/waveform/WaveformComponent.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthSound.h"
#include "vq_core/synth/ModulatorSynthVoice.h"
#include "vq_modules/synthesisers/oscillators/PolyBlepOscillator.h"

#include <atomic>

namespace ovra
{

class WaveSynth;

/** The wave synthesiser's only sound: every note, channel and velocity. */
class WaveSound : public ModulatorSynthSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

/** One voice of the wave synthesiser: two band-limited oscillators, oscillator 2 optional per
    note, crossfaded and panned into the two channels.

    The synthesiser's setters hand shapes, pulse widths and tuning factors to the voice through
    atomics; the voice copies shapes and pulse widths into its oscillators at the start of every
    sub-block (so they reach sounding notes at once) and reads the tuning at note start. */
class WaveSynthVoice : public ModulatorSynthVoice
{
public:
    explicit WaveSynthVoice (ModulatorSynth* owner);

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override;
    void calculateBlock (int startSample, int numSamples) override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Any thread. */
    void setFrequencyFactor (int oscillator, double factor) noexcept;
    void setShape (int oscillator, int shape) noexcept;
    void setPulseWidth (int oscillator, double width) noexcept;

    const PolyBlepOscillator& getOscillator (int oscillator) const noexcept { return oscillator == 0 ? osc1 : osc2; }
    bool isSecondOscillatorActive() const noexcept { return osc2Active; }

private:
    void applyOscillatorSettings() noexcept;

    PolyBlepOscillator osc1, osc2;
    std::atomic<double> frequencyFactor[2] { { 1.0 }, { 1.0 } };
    std::atomic<int> shape[2] { { PolyBlepOscillator::Sawtooth }, { PolyBlepOscillator::Sawtooth } };
    std::atomic<double> pulseWidth[2] { { 0.5 }, { 0.5 } };
    bool osc2Active = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveSynthVoice)
};

/** A two-oscillator sound generator of the common synthesiser waveforms (sine, triangle, saw,
    pulse, noise and four pulse and trapezoid variants), band-limited. Each oscillator has its own
    waveform, octave, detune, pulse width and pan; "Mix" or the "Mix Modulation" chain crossfades
    them, oscillator 2 has its own pitch chain, and hard sync restarts oscillator 2 at each cycle of
    oscillator 1. Publishes the display table of each oscillator's waveform.

    Attributes are set on the message thread; the voices read them from atomics. */
class WaveSynth : public ModulatorSynth,
                  public WaveformComponent::Broadcaster
{
public:
    enum SpecialParameters
    {
        OctaveTranspose1 = ModulatorSynth::numModulatorSynthParameters,
        WaveForm1,
        Detune1,
        Pan1,
        OctaveTranspose2,
        WaveForm2,
        Detune2,
        Pan2,
        Mix,
        EnableSecondOscillator,
        PulseWidth1,
        PulseWidth2,
        HardSync,
        numWaveSynthParameters
    };

    enum ChainIndexes
    {
        MixModulation = ModulatorSynth::numInternalChains,
        Osc2PitchModulation,
        numWaveSynthChains
    };

    static constexpr juce::uint32 mixChainColour = 0xff4d54b3;

    WaveSynth (MainController* mc, const juce::String& id, int numVoices);
    ~WaveSynth() override;

    static juce::Identifier getClassType() { return "WaveSynth"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Waveform Generator"; }
    juce::String getDescription() const override
    {
        return "A waveform generator based on BLIP synthesis of common synthesiser waveforms.";
    }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float newValue) override;

    const Processor* getChildProcessor (int index) const override;
    Processor* getChildProcessor (int index) override;
    int getNumChildProcessors() const override { return numWaveSynthChains; }
    int getNumInternalChains() const override { return numWaveSynthChains; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void getWaveformValues (int displayIndex, const float** tableValues, int& numValues,
                            float& normalisationValue) override;
    int getNumWaveformDisplays() const override { return 2; }

    ModulatorChain::BufferedChain& getMixChain() noexcept { return modChains[2]; }
    ModulatorChain::BufferedChain& getOsc2PitchChain() noexcept { return modChains[3]; }

    // Read by the voices on the audio thread.
    const float* getVoicePitchValues (int startSample) noexcept;
    juce::AudioSampleBuffer& getScratchBuffer() noexcept { return scratchBuffer; }
    bool isHardSyncOn() const noexcept { return hardSync.load (std::memory_order_relaxed); }
    bool isSecondOscillatorEnabled() const noexcept { return enableSecondOsc.load (std::memory_order_relaxed); }
    float getMix() const noexcept { return mix.load (std::memory_order_relaxed); }
    float getPan (int oscillator) const noexcept { return pan[oscillator].load (std::memory_order_relaxed); }
    double getFrequencyFactor (int oscillator) const noexcept;

private:
    template <class F>
    void forEachVoice (F&& f);

    std::atomic<bool> enableSecondOsc { true };
    juce::AudioSampleBuffer scratchBuffer { 2, 0 };
    std::atomic<int> octaveTranspose[2] { { 0 }, { 0 } };
    std::atomic<float> mix { 0.5f };
    std::atomic<float> pan[2] { { 0.0f }, { 0.0f } };
    std::atomic<float> detune[2] { { 0.0f }, { 0.0f } };
    std::atomic<double> pulseWidth[2] { { 0.5 }, { 0.5 } };
    std::atomic<bool> hardSync { false };
    std::atomic<int> waveForm[2] { { 3 }, { 3 } };

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveSynth)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveSynth)
};

} // namespace ovra
