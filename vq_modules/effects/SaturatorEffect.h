#pragma once

#include "vq_modules/effects/AttributeMasterEffect.h"

#include <atomic>

namespace ovra
{

/** A stereo soft clipper f(u) = (1 + k) u / (1 + k |u|) with input and output gain and a dry/wet
    mix. The amount can be modulated by "Saturation Modulation", a chain of time-variant
    modulators; with modulation the curve changes within the block.

    Threads: parameters on the message thread (or a script thread), rendering on the audio
    thread. The curve coefficient is written by both; the last writer wins until the next
    recomputation. */
class SaturatorEffect : public AttributeMasterEffect
{
public:
    enum Parameters
    {
        Saturation = 0,
        WetAmount,
        PreGain,
        PostGain,
        numParameters
    };

    enum InternalChains
    {
        SaturationChain = 0,
        numInternalChains
    };

    SaturatorEffect (MainController* mc, const juce::String& id);
    ~SaturatorEffect() override;

    static juce::Identifier getClassType() { return "Saturator"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Saturator"; }
    juce::String getDescription() const override { return deprecatedDescription; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override { return index == WetAmount ? 1.0f : 0.0f; }
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;

    /** The chain for every index. */
    const Processor* getChildProcessor (int) const override;
    Processor* getChildProcessor (int) override;

    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;


    /** The curve coefficient 2a / (1 - a) of an amount, held to 0 ... 0.999 (so the curve never
        divides by 0, whatever the sign of the amount). */
    static float getCurveCoefficient (float amount, float* clampedAmount = nullptr) noexcept;

    float getCurrentCoefficient() const noexcept { return k.load(); }

private:
    std::atomic<float> dry { 0.0f }, wet { 1.0f }, saturation { 0.0f };
    std::atomic<float> preGain { 1.0f }, postGain { 1.0f };
    std::atomic<float> clampedSaturation { 0.0f }, k { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaturatorEffect)
};

} // namespace ovra
