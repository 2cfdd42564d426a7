#pragma once

#include "ui/waveform/WaveformComponent.h"
#include "vq_core/processor/ProcessorDocumentation.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/synth/ModulatorSynthSound.h"
#include "vq_core/synth/ModulatorSynthVoice.h"
#include "vq_modules/synthesisers/oscillators/SineVoiceCore.h"

#include <array>
#include <atomic>

namespace ovra
{

/** The sine synthesiser's only sound: every note, channel and velocity. */
class SineWaveSound : public ModulatorSynthSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

/** One sine voice: reads the process-wide 2048-entry sine table with linear interpolation at the
    note's pitch times the synthesiser's frequency ratio, shapes it and duplicates it to both
    channels. Audio thread, except construction. */
class SineSynthVoice : public ModulatorSynthVoice
{
public:
    explicit SineSynthVoice (ModulatorSynth* owner);
    ~SineSynthVoice() override;

    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheel) override;
    void calculateBlock (int startSample, int numSamples) override;

    /** Written by the synthesiser from any thread; read at the next note start. */
    void setFrequencyRatio (double r) noexcept { frequencyRatio.store (r, std::memory_order_relaxed); }
    double getFrequencyRatio() const noexcept { return frequencyRatio.load (std::memory_order_relaxed); }

private:
    std::atomic<double> frequencyRatio { 1.0 };
    const float* sineTable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SineSynthVoice)
};

/** The lightest sound generator: one sine per voice, tuned musically (octaves and semitones) or as
    a ratio to the note's frequency (for additive stacks and frequency modulation), with an optional
    wave shaper. Publishes a 128-point picture of one shaped period.

    Attributes are set on the message thread; they are plain atomics that the voices read, the
    ratio at note start and the saturation once per sub-block. */
class SineSynth : public ModulatorSynth,
                  public WaveformComponent::Broadcaster
{
public:
    enum SpecialParameters
    {
        OctaveTranspose = ModulatorSynth::numModulatorSynthParameters,
        SemiTones,
        UseFreqRatio,
        CoarseFreqRatio,
        FineFreqRatio,
        SaturationAmount,
        numSineSynthParameters
    };

    class Documentation;

    SineSynth (MainController* mc, const juce::String& id, int numVoices);
    ~SineSynth() override;

    static juce::Identifier getClassType() { return "SineSynth"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Sine Wave Generator"; }
    juce::String getDescription() const override { return "A sine wave generator"; }

    ProcessorDocumentation* createDocumentation() const override;

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float newValue) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void getWaveformValues (int displayIndex, const float** tableValues, int& numValues,
                            float& normalisationValue) override;

    /** The ratio the voices play at: see SineVoiceCore::computeFrequencyRatio. */
    double getFrequencyRatio() const noexcept;

    float getSaturationAmount() const noexcept { return saturationAmount.load (std::memory_order_relaxed); }

    /** The voice's per-sample pitch factors for the current segment, or null when the pitch is
        constant (already in the voice's increment). Audio thread. */
    const float* getVoicePitchValues (int startSample) noexcept;

private:
    void updateFrequencyRatio();

    std::atomic<int> octaveTranspose { 0 };
    std::atomic<int> semiTones { 0 };
    std::atomic<float> saturationAmount { 0.0f };
    std::atomic<float> coarseFreqRatio { 1.0f };
    std::atomic<float> fineFreqRatio { 0.0f };
    std::atomic<bool> useFreqRatio { false };

    float displaySaturation = 0.0f;
    float displayCoefficient = 0.0f;
    std::array<float, SineShaper::displaySize> displayTable {};

    JUCE_DECLARE_WEAK_REFERENCEABLE (SineSynth)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SineSynth)
};

/** The sound generator's entries, then the six of the sine synthesiser. */
class SineSynth::Documentation : public ProcessorDocumentation
{
public:
    explicit Documentation (const ProcessorDocumentation* base);
};

} // namespace ovra
