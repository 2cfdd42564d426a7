#pragma once

#include "dsp/blocks/DelayLine.h"
#include "dsp/blocks/Smoother.h"
#include "vq_modules/effects/AttributeMasterEffect.h"

#include <atomic>

namespace ovra
{

/** A utility effect on the two routed channels, in this order: polarity inversion, a gain that
    ramps linearly over 50 ms, a short static delay, a stereo-width change and a constant-power
    balance smoothed once per block. Gain, delay, width and balance each have a modulation chain.

    Threads: parameters on the message thread; preparation on the message thread under the audio
    lock; rendering on the audio thread, which alone hands delay times to the delay lines (at the
    start of a block). */
class GainEffect : public AttributeMasterEffect
{
public:
    enum Parameters
    {
        Gain = 0,
        Delay,
        Width,
        Balance,
        InvertPolarity,
        numParameters
    };

    enum InternalChains
    {
        GainChain = 0,
        DelayChain,
        WidthChain,
        BalanceChain,
        numInternalChains
    };

    static constexpr int lineSize = 16384;

    GainEffect (MainController* mc, const juce::String& id);
    ~GainEffect() override;

    static juce::Identifier getClassType() { return "SimpleGain"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Simple Gain"; }
    juce::String getDescription() const override
    {
        return "A utility effect that allows smooth gain changes, static delays and panning.";
    }

    float getAttribute (int index) const override;
    float getDefaultValue (int) const override { return 0.0f; }
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;


    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;


    /** The text a chain shows for its value x: what the chain makes of the effect's setting. */
    static juce::String getChainValueText (const Processor* effect, int chainIndex, float x);

private:
    float getChainValue (int chainIndex, int startSample) noexcept;
    void updateDelayLines (double seconds) noexcept;

    std::atomic<bool> invertPolarity { false };
    std::atomic<float> gain { 1.0f };
    std::atomic<float> delayMs { 0.0f };
    std::atomic<float> balance { 0.0f };
    std::atomic<float> width { 1.0f };

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> leftGain { 1.0f }, rightGain { 1.0f };
    Smoother balanceSmoother;
    DelayLine<lineSize> leftDelay, rightDelay;

    // The time the delay lines were last handed (audio thread, and preparation).
    double appliedDelaySeconds = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainEffect)
};

} // namespace ovra
