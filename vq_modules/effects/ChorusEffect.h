#pragma once

#include "vq_modules/effects/AttributeMasterEffect.h"

#include <atomic>

namespace ovra
{

/** A stereo chorus: each channel runs through a short delay line with feedback, read at a
    position that a parabolic low-frequency oscillator sweeps, and the delayed signal is taken
    from the dry one at a fixed ratio (0.53 dry, 0.47 wet).

    Threads: parameters on the message thread. The audio thread turns them into its coefficients
    at the start of the first block after a change (and resets the oscillator's phase there when
    the change asks for it), so it never sees half an update. The sweep also restarts when the
    host's transport starts, so a song sounds the same each time it is played from its start. */
class ChorusEffect : public AttributeMasterEffect
{
public:
    enum Parameters
    {
        Rate = 0,
        Width,
        Feedback,
        Delay,
        numParameters
    };

    static constexpr int ringSize = 2048;

    ChorusEffect (MainController* mc, const juce::String& id);
    ~ChorusEffect() override;

    static juce::Identifier getClassType() { return "Chorus"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Chorus"; }
    juce::String getDescription() const override { return "A simple chorus effect."; }

    /** The text that describes a parameter (empty outside them). */
    static juce::String getParameterDescription (int index);

    float getAttribute (int index) const override;
    float getDefaultValue (int) const override { return 1.0f; }
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;


    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void resetState() override;
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;


private:
    /** Audio thread: the coefficients from the parameters, when they changed. */
    void updateCoefficients() noexcept;

    // Parameters (message thread writes).
    std::atomic<float> rate { 0.3f }, width { 0.43f }, feedback { 0.3f }, delay { 1.0f };
    std::atomic<int> parameterVersion { 1 };
    std::atomic<bool> phaseResetPending { false };
    std::atomic<double> coefficientSampleRate { 44100.0 };

    // Coefficients and state (audio thread, and preparation).
    int coefficientVersion = 0;
    float rateIncrement = 0.0f, depth = 0.0f, minimumDelay = 0.0f, feedbackCoefficient = 0.0f;
    static constexpr float wetAmount = 0.47f;
    float wet = wetAmount, dry = 1.0f - wetAmount;
    float phase = 0.0f;
    juce::uint32 transportStartsSeen = 0;
    float leftState = 0.0f, rightState = 0.0f;
    juce::HeapBlock<float> leftRing, rightRing;
    int writePosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChorusEffect)
};

} // namespace ovra
