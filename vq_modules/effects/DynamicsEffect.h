#pragma once

#include "dsp/dynamics/DynamicsKit.h"
#include "vq_modules/effects/AttributeMasterEffect.h"

#include <atomic>

namespace ovra
{

/** A stereo dynamics processor: a gate, a compressor and a limiter, each with its own switch,
    always in that order, with makeup gains for the compressor and the limiter and a meter of
    each section's gain factor. Switching the limiter crossfades between the limited and the
    unlimited signal over one block.

    Threads: parameters on the message thread (or a script thread); the sections publish their
    settings atomically and the audio thread reads them once per block. Preparation resets the
    sections (message thread, audio lock). The meters are written by the audio thread once per
    block. */
class DynamicsEffect : public AttributeMasterEffect
{
public:
    enum Parameters
    {
        GateEnabled = 0,
        GateThreshold,
        GateAttack,
        GateRelease,
        GateReduction,
        CompressorEnabled,
        CompressorThreshold,
        CompressorRatio,
        CompressorAttack,
        CompressorRelease,
        CompressorReduction,
        CompressorMakeup,
        LimiterEnabled,
        LimiterThreshold,
        LimiterAttack,
        LimiterRelease,
        LimiterReduction,
        LimiterMakeup,
        numParameters
    };

    DynamicsEffect (MainController* mc, const juce::String& id);
    ~DynamicsEffect() override;

    static juce::Identifier getClassType() { return "Dynamics"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Dynamics"; }
    juce::String getDescription() const override
    {
        return "A general purpose dynamics processor based on chunkware's SimpleCompressor";
    }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;


    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void resetState() override;
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;


    float getCompressorMakeupGain() const noexcept { return compressorMakeupGain.load(); }
    float getLimiterMakeupGain() const noexcept { return limiterMakeupGain.load(); }

private:
    void updateCompressorMakeupGain() noexcept;
    void updateLimiterMakeupGain() noexcept;

    /** The limiter and its makeup gain over a range. */
    void runLimiter (float* left, float* right, int numSamples, dynamics::GainMeter& meter) noexcept;

    dynamics::Gate gate;
    dynamics::Compressor compressor;
    dynamics::Limiter limiter;

    std::atomic<bool> gateEnabled { false }, compressorEnabled { false }, limiterEnabled { false };
    std::atomic<bool> limiterFadePending { false };
    std::atomic<bool> compressorMakeup { false }, limiterMakeup { false };
    std::atomic<float> gateReduction { 0.0f }, limiterReduction { 0.0f }, compressorReduction { 0.0f };
    std::atomic<float> compressorMakeupGain { 1.0f }, limiterMakeupGain { 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicsEffect)
};

} // namespace ovra
