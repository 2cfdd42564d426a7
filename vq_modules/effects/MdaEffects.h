#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** A small stereo DSP object with parameters from 0 to 1, addressed by index. Not thread-safe:
    its owner calls it from one thread at a time. */
class MdaEffect
{
public:
    virtual ~MdaEffect() = default;

    /** Processes two channels and adds the result to the outputs. */
    virtual void processAdding (float** inputs, float** outputs, int numSamples) = 0;

    /** Processes two channels into the outputs (which may be other buffers than the inputs). */
    virtual void processReplacing (float** inputs, float** outputs, int numSamples) = 0;

    virtual void setParameter (int index, float value) = 0;
    /** 0 for an unknown index. */
    virtual float getParameter (int index) = 0;
    virtual void getParameterLabel (int index, char* label) = 0;
    /** The shown value as a whole number. */
    virtual void getParameterDisplay (int index, char* text) = 0;
    /** The name; callers pass 64 bytes. */
    virtual void getParameterName (int index, char* name) = 0;
    virtual int getNumParameters() = 0;
    virtual juce::String getEffectName() = 0;

    /** Forgets what the signal left in the object (filter states, the limiter's gain), as if it had
        just been made; the parameters stay. Audio thread, no allocation. */
    virtual void reset() noexcept = 0;

    /** -1 until the owner prepares it. */
    double sampleRate = -1.0;
};

/** Bit and sample-rate reduction with an odd/even curve and an eight-pole output filter. */
class mdaDegrade : public MdaEffect
{
public:
    mdaDegrade();

    void processAdding (float**, float**, int) override {}
    void processReplacing (float** inputs, float** outputs, int numSamples) override;

    void setParameter (int index, float value) override;
    float getParameter (int index) override;
    void getParameterLabel (int index, char* label) override;
    void getParameterDisplay (int index, char* text) override;
    void getParameterName (int index, char* name) override;
    int getNumParameters() override { return 6; }
    juce::String getEffectName() override { return "Degrade"; }
    void reset() noexcept override;

    /** Derives the internal values from the parameters (after a rate change). */
    void update();

    /** The hold length in samples (1 holds every sample). */
    int getHoldLength() const noexcept { return tn; }

private:
    struct ChannelState
    {
        float acc = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f, held = 0.0f, s5 = 0.0f, s6 = 0.0f, s7 = 0.0f,
              s8 = 0.0f;
    };

    float filterFreq() const;

    float p[6] = { 0.8f, 0.5f, 0.5f, 0.9f, 0.58f, 0.5f };
    float fo2 = 0.0f, fi = 0.0f, clp = 0.0f, lin = 0.0f, lin2 = 0.0f, g1 = 0.0f, g2 = 0.0f, g3 = 0.0f, mode = 0.0f;
    ChannelState channels[2];
    int tn = 1;
    int tcount = 1;
};

/** A stereo limiter with a hard knee (knee up to 0.5) or a soft one. Parameter 2 is the release,
    3 the attack. */
class mdaLimiter : public MdaEffect
{
public:
    mdaLimiter();

    void processAdding (float** inputs, float** outputs, int numSamples) override;
    void processReplacing (float** inputs, float** outputs, int numSamples) override;

    void setParameter (int index, float value) override;
    float getParameter (int index) override;
    void getParameterLabel (int index, char* label) override;
    void getParameterDisplay (int index, char* text) override;
    void getParameterName (int index, char* name) override;
    int getNumParameters() override { return 5; }
    juce::String getEffectName() override { return "Limiter"; }
    void reset() noexcept override { gain = 1.0f; }

    float getAttackCoefficient() const noexcept { return att; }
    float getReleaseCoefficient() const noexcept { return rel; }
    float getGain() const noexcept { return gain; }

private:
    /** One sample's gain step; returns the gain to apply. */
    float nextGain (float l, float r) noexcept;

    float thresh = 0.6f, output = 0.6f, attack = 0.15f, release = 0.5f, knee = 0.4f;
    float threshold, gain = 1.0f, att, rel, trim;
};

} // namespace ovra
