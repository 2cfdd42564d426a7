#pragma once

#include "vq_modules/effects/AttributeMasterEffect.h"

#include <atomic>

namespace ovra
{

/** A stereo phaser: each channel runs through six first-order all-pass stages with feedback, and
    the all-pass output is added to the dry signal ("Mix" scales it). "Phase Modulation" places
    the stages between "Frequency1" and "Frequency2" (the pair is sorted); an empty chain gives 1,
    the upper frequency. The frequencies glide over about 50 ms of blocks.

    Threads: parameters on the message thread; the smoothers are advanced only by the audio
    thread. */
class PhaseFX : public AttributeMasterEffect
{
public:
    enum Parameters
    {
        Frequency1 = 0,
        Frequency2,
        Feedback,
        Mix,
        numParameters
    };

    enum InternalChains
    {
        PhaseModulation = 0,
        numInternalChains
    };

    /** Six all-pass stages with feedback for one channel, placed between two frequencies. */
    class PhaseModulator
    {
    public:
        void setRange (float a, float b) noexcept;
        void setSampleRate (float rate) noexcept;
        void setPosition (float v) noexcept;
        void setFeedback (float coefficient) noexcept { feedback = coefficient; }

        /** Empties the all-pass stages and the feedback path. */
        void reset() noexcept
        {
            for (auto& s : stages)
                s.state = 0.0f;

            feedbackState = 0.0f;
        }

        /** The input plus the all-pass output. */
        float process (float x) noexcept
        {
            float y = x + feedback * feedbackState;

            for (auto& s : stages)
            {
                const float out = s.state - s.a * y;
                s.state = s.a * out + y;
                y = out;
            }

            feedbackState = y;
            return x + y;
        }

    private:
        void updatePositions() noexcept;

        struct Stage
        {
            float a = 0.0f, state = 0.0f;
        };

        Stage stages[6];
        float minimum = 0.0f, maximum = 0.0f;
        float feedback = 0.7f;
        float sampleRate = -1.0f;
        float lower = 440.0f, upper = 1600.0f;
        float feedbackState = 0.0f;
    };

    PhaseFX (MainController* mc, const juce::String& id);
    ~PhaseFX() override;

    static juce::Identifier getClassType() { return "PhaseFX"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Phase FX"; }
    juce::String getDescription() const override { return "A general purpose phase effect used for phasers."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int) const override { return 1.0f; }
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;

    /** The chain, whatever the index. */
    const Processor* getChildProcessor (int) const override;
    Processor* getChildProcessor (int) override;

    bool hasTail() const override { return false; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void resetState() override { left.reset(); right.reset(); }
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    /** The ramp length of the frequency smoothers, in blocks. */
    int getRampLength() const noexcept { return rampLength; }

private:
    std::atomic<float> frequency1 { 400.0f }, frequency2 { 1600.0f };
    std::atomic<float> feedback { 0.7f }, mix { 1.0f };
    std::atomic<bool> feedbackChanged { false };
    juce::SmoothedValue<float> smoother1, smoother2;
    PhaseModulator left, right;
    double lastSampleRate = 0.0;
    int rampLength = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PhaseFX)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhaseFX)
};

} // namespace ovra
