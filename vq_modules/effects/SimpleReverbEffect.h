#pragma once

#include "vq_modules/effects/AttributeMasterEffect.h"

#include <atomic>

namespace ovra
{

/** An algorithmic stereo reverb: the two routed channels go through a juce::Reverb and come out
    at half level. "DryLevel" follows "WetLevel" (dry = 1 - wet); setting it does nothing.

    Threads: parameters on the message thread; they reach the reverb on the audio thread at the
    start of the next block, never while it renders. Preparation (message thread, audio lock)
    and clearTail (audio thread) clear the reverb. */
class SimpleReverbEffect : public AttributeMasterEffect
{
public:
    enum Parameters
    {
        RoomSize = 0,
        Damping,
        WetLevel,
        DryLevel,
        Width,
        FreezeMode,
        numParameters
    };

    SimpleReverbEffect (MainController* mc, const juce::String& id);
    ~SimpleReverbEffect() override;

    static juce::Identifier getClassType() { return "SimpleReverb"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Simple Reverb"; }
    juce::String getDescription() const override { return "a algorithmic reverb based on Freeverb."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int) const override { return 1.0f; }
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;


    bool hasTail() const override { return true; }
    void clearTail() override { reverb.reset(); }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;


    /** The parameter set the reverb gets at the next block start. Any thread. */
    juce::Reverb::Parameters getParameters() const noexcept;

private:
    juce::Reverb reverb;
    std::atomic<float> values[numParameters];
    std::atomic<bool> parametersChanged { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleReverbEffect)
};

} // namespace ovra
