#pragma once

#include "dsp/blocks/Smoother.h"
#include "vq_modules/effects/AttributeMasterEffect.h"

#include <atomic>

namespace ovra
{

/** Leaves the audio untouched and follows the peak level of the left routed channel through a
    one-pole smoother; the gain-matching modulator reads the result as its value.

    "Mode", "Attack" and "Release" are stored and saved only. "Smoothing" reaches the smoother
    only when it is set (a restored state always sets it).

    Threads: parameters on the message thread (the smoother takes its own spin lock); the
    measurement and the collected value on the audio thread. */
class GainCollector : public AttributeMasterEffect
{
public:
    enum Parameters
    {
        Smoothing = 0,
        Mode,
        Attack,
        Release,
        numParameters
    };

    GainCollector (MainController* mc, const juce::String& id);

    static juce::Identifier getClassType() { return "GainCollector"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Gain Collector"; }
    juce::String getDescription() const override { return "deprecated"; }

    float getAttribute (int index) const override;
    float getDefaultValue (int) const override { return 1.0f; }
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;

    bool hasTail() const override { return false; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    /** The collected level, 0 to 1 (1 before the first block). Any thread. */
    float getCurrentGain() const noexcept { return currentGain.load (std::memory_order_relaxed); }

private:
    Smoother smoother;
    float smoothing = 200.0f;
    int mode = 0;
    float attack = 50.0f;
    float release = 50.0f;
    std::atomic<float> currentGain { 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainCollector)
};

} // namespace ovra
