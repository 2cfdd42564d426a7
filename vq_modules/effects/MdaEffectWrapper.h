#pragma once

#include "vq_core/effects/MasterEffectProcessor.h"
#include "vq_modules/effects/MdaEffects.h"

#include <atomic>
#include <memory>

namespace ovra
{

/** Runs a small DSP object on the two routed channels: attributes go to its parameters by index
    and the state stores them under the object's own parameter names. A block longer than the
    prepared size is processed in pieces of the dry buffer's length.

    Threads: attributes and state on the message thread (the DSP object's fields are plain
    floats, as its parameters were always meant to be set); rendering on the audio thread,
    allocation-free once prepared. */
class MdaEffectWrapper : public MasterEffectProcessor
{
public:
    enum Meters
    {
        InputLeft = 0,
        OutputLeft,
        InputRight,
        OutputRight,
        numMeters
    };

    MdaEffectWrapper (MainController* mc, const juce::String& id);
    ~MdaEffectWrapper() override;

    juce::Identifier getType() const override { return juce::Identifier (effect->getEffectName()); }
    juce::String getName() const override { return effect->getEffectName(); }
    juce::String getDescription() const override { return "deprecated"; }

    float getAttribute (int index) const override { return effect->getParameter (index); }
    float getDefaultValue (int) const override { return 1.0f; }
    AttributeRange getAttributeRange (int index) const override;
    void applyInternalAttribute (int index, float value) override { effect->setParameter (index, value); }

    const Processor* getChildProcessor (int index) const override;
    Processor* getChildProcessor (int index) override;
    int getNumChildProcessors() const override { return modChains.size(); }
    int getNumInternalChains() const override { return modChains.size(); }

    bool hasTail() const override { return false; }
    void resetState() override { effect->reset(); }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    float getMeterValue (int index) const noexcept { return meters[index].load (std::memory_order_relaxed); }
    MdaEffect& getEffect() noexcept { return *effect; }

protected:
    /** One piece that fits the dry buffer, from startSample. */
    virtual void processPiece (juce::AudioSampleBuffer& buffer, int startSample, int numSamples);

    /** Copies the piece into the dry buffer (at position 0) and runs the object from it into the buffer. */
    void runEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples);

    std::unique_ptr<MdaEffect> effect;
    juce::AudioSampleBuffer dryBuffer { 2, 0 };
    std::atomic<float> meters[numMeters];

    JUCE_DECLARE_NON_COPYABLE (MdaEffectWrapper)
};

/** The degrader with a dry/wet control that "FX Modulation" scales. The state stores dry/wet
    under the degrader's "Output" key and the curve under "Non-Lin". */
class MdaDegradeEffect : public MdaEffectWrapper
{
public:
    enum Parameters
    {
        Headroom = 0,
        Quant,
        Rate,
        PostFilt,
        NonLin,
        DryWet,
        numParameters
    };

    MdaDegradeEffect (MainController* mc, const juce::String& id);

    static juce::Identifier getClassType() { return "Degrade"; }

    float getAttribute (int index) const override;
    void applyInternalAttribute (int index, float value) override;

    /** The chain, whatever the index. */
    const Processor* getChildProcessor (int) const override;
    Processor* getChildProcessor (int) override;

protected:
    void processPiece (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) override;

private:
    std::atomic<float> dryWet { 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MdaDegradeEffect)
};

/** The limiter. Attribute 2 ("Attack") sets the limiter's release parameter and attribute 3
    ("Release") its attack: states and scripts written against these indices rely on it. */
class MdaLimiterEffect : public MdaEffectWrapper
{
public:
    enum Parameters
    {
        Threshhold = 0,
        Output,
        Attack,
        Release,
        Knee,
        numParameters
    };

    MdaLimiterEffect (MainController* mc, const juce::String& id);

    static juce::Identifier getClassType() { return "Limiter"; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MdaLimiterEffect)
};

} // namespace ovra
