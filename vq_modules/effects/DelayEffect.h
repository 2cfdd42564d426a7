#pragma once

#include "dsp/blocks/DelayLine.h"
#include "vq_modules/effects/AttributeMasterEffect.h"
#include "vq_core/processor/TempoListener.h"

#include <atomic>

namespace ovra
{

/** A stereo feedback delay with its own time and feedback per side, a dry/wet mix and optional
    tempo sync of both times (note values of the tempo table at the host tempo). The first block
    it renders after construction passes dry. "LowPassFreq" and "HiPassFreq" are stored and saved
    only; they do not touch the sound.

    Threads: parameters and preparation on the message thread; tempoChanged on the audio thread
    (host tempo) or the calling thread (a script); rendering and clearTail on the audio thread.
    The time settings are kept consistent between those threads by a spin lock held for a few
    arithmetic steps; the delay lines guard themselves. */
class DelayEffect : public AttributeMasterEffect,
                    public TempoListener
{
public:
    enum Parameters
    {
        DelayTimeLeft = 0,
        DelayTimeRight,
        FeedbackLeft,
        FeedbackRight,
        LowPassFreq,
        HiPassFreq,
        Mix,
        TempoSync,
        numParameters
    };

    static constexpr int lineSize = 65536;

    DelayEffect (MainController* mc, const juce::String& id);
    ~DelayEffect() override;

    static juce::Identifier getClassType() { return "Delay"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Delay"; }
    juce::String getDescription() const override { return "A stereo delay effect"; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;


    bool hasTail() const override { return true; }
    void clearTail() override;

    void tempoChanged (double newTempo) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;


private:
    /** The delay times (synced ones from the tempo indices at bpm) handed to the lines. */
    void updateDelayTimes (double bpm) noexcept;
    double getHostTempo() const noexcept;

    struct Side
    {
        std::atomic<float> timeMs;
        std::atomic<int> tempoIndex;
        std::atomic<float> feedback { 0.3f };
        DelayLine<lineSize> line;
    };

    Side left, right;
    std::atomic<float> lowPassFrequency { 20000.0f }, highPassFrequency { 40.0f };
    std::atomic<float> mix { 0.5f };
    std::atomic<bool> tempoSync { true };
    std::atomic<bool> skipFirstBlock { true };

    juce::SpinLock timeLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayEffect)
};

} // namespace ovra
