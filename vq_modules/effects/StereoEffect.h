#pragma once

#include "vq_core/effects/VoiceEffectProcessor.h"

#include <atomic>

namespace ovra
{

/** A polyphonic panner: each voice is panned by its own value of "Pan Modulation" (scaled by
    "Pan", -100 to 100), then the summed voices are widened or narrowed by "Width" (percent).
    With no modulator in the chain the voices stay centred.

    Threads: parameters on the message thread, read once per call by the audio thread. */
class StereoEffect : public VoiceEffectProcessor
{
public:
    enum Parameters
    {
        Pan = 0,
        Width,
        numParameters
    };

    enum InternalChains
    {
        PanModulation = 0,
        numInternalChains
    };

    StereoEffect (MainController* mc, const juce::String& id, int numVoices);
    ~StereoEffect() override;

    static juce::Identifier getClassType() { return "StereoFX"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Stereo FX"; }
    juce::String getDescription() const override { return "A polyphonic stereo panner."; }

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override { return index == Pan || index == Width ? 100.0f : 1.0f; }
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override;

    const Processor* getChildProcessor (int index) const override;
    Processor* getChildProcessor (int index) override;
    int getNumChildProcessors() const override { return numInternalChains; }
    int getNumInternalChains() const override { return numInternalChains; }

    bool hasTail() const override { return false; }

    void applyEffect (int voiceIndex, juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;
    void renderSubBlock (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

private:
    std::atomic<float> width { 1.0f };
    std::atomic<float> pan { 1.0f }; // (Pan + 100) / 200

    JUCE_DECLARE_WEAK_REFERENCEABLE (StereoEffect)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoEffect)
};

} // namespace ovra
