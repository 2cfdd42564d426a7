#pragma once

#include "ui/analyser/AnalyserRingBuffer.h"
#include "vq_modules/effects/AttributeMasterEffect.h"

#include <atomic>

namespace ovra
{

/** A master effect that leaves the audio as it is and copies it into its ring buffer, which the
    "AudioAnalyser" panel's goniometer, oscilloscope or spectrum display reads.

    Threads: attributes and state on the message thread (the ring's resize allocates there);
    applyEffect on the audio thread (a push: block copies, no allocation, no lock). */
class AnalyserEffect : public AttributeMasterEffect
{
public:
    enum Parameters
    {
        PreviewType = 0,
        BufferSize,
        numParameters
    };

    static constexpr int defaultBufferSize = 8192;

    AnalyserEffect (MainController* mc, const juce::String& id);
    ~AnalyserEffect() override;

    static juce::Identifier getClassType() { return "Analyser"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Analyser"; }
    juce::String getDescription() const override { return "A audio analysis module"; }

    static juce::String getParameterDescription (int index);

    float getAttribute (int index) const override;
    float getDefaultValue (int) const override { return 1.0f; }
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;

    bool hasTail() const override { return false; }
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    AnalyserRingBuffer& getAnalyserBuffer() noexcept { return analyserBuffer; }
    const AnalyserRingBuffer& getAnalyserBuffer() const noexcept { return analyserBuffer; }

private:
    AnalyserRingBuffer analyserBuffer;
    std::atomic<int> previewType { 1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyserEffect)
};

} // namespace ovra
