#pragma once

#include "vq_core/util/RampHelpers.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace juce
{
class Component;
}

namespace ovra
{

class ModulationPlotter;
class Processor;

/** The value model every modulation source shares: a mode that says how values act on a
    destination, an intensity with a short smoothing ramp and a bipolar flag. Values are computed
    at the control rate (one value per 8 audio samples).

    The intensity is set from any thread (message or script thread); the audio thread applies it.
    A new intensity is published through an atomic and taken over by the audio thread at the start
    of the next applied block, so the smoother is only ever touched by the thread that renders. */
class Modulation
{
public:
    enum class Mode : int
    {
        Gain = 0,    ///< multiplied; neutral 1
        Pitch = 1,   ///< summed in octaves, then 2^sum; neutral 1
        Additive = 2 ///< summed; neutral 0
    };

    static constexpr int controlRateDownsamplingFactor = 8;

    explicit Modulation (Mode m) noexcept;
    virtual ~Modulation();

    /** The processor that carries this modulation. */
    virtual Processor* getProcessor() = 0;

    /** Whether values may go to an attached display now. */
    virtual bool wantsPlotterValues() const noexcept { return true; }

    Mode getMode() const noexcept { return mode; }

    /** The unsmoothed intensity (any thread). */
    float getIntensity() const noexcept { return intensity.load (std::memory_order_relaxed); }

    /** Any thread; callers clamp to the mode's range. Before the first preparation the value is
        taken over at once; afterwards the audio thread ramps to it from its next block on. */
    void setIntensity (float newIntensity) noexcept;

    bool isBipolar() const noexcept { return bipolar.load (std::memory_order_relaxed); }
    void setIsBipolar (bool shouldBeBipolar) noexcept { bipolar.store (shouldBeBipolar, std::memory_order_relaxed); }

    /** 0 for Additive, 1 otherwise. */
    float getNeutralValue() const noexcept { return getNeutralValue (mode); }
    static float getNeutralValue (Mode m) noexcept { return m == Mode::Additive ? 0.0f : 1.0f; }

    /** The contribution of one value in Pitch or Additive mode: u(v) x intensity, where u(v) is
        2v - 1 for a bipolar modulation. */
    float getOffsetContribution (float value, float intensityToUse) const noexcept
    {
        return (isBipolar() ? 2.0f * value - 1.0f : value) * intensityToUse;
    }

    /** The factor of one value in Gain mode: I x v + (1 - I). */
    static float getGainFactor (float value, float intensityToUse) noexcept
    {
        return intensityToUse * value + (1.0f - intensityToUse);
    }

    /** Audio thread: the intensity smoother the block-rate application reads. */
    LinearSmoothedValue& getSmoothedIntensity() noexcept { return smoothedIntensity; }

    /** Audio thread: hands the values to the attached plotter when one is attached and
        wantsPlotterValues() agrees. Never allocates, locks or waits. */
    void pushPlotterValues (const float* values, int startIndex, int numValues) noexcept;

    /** Attaches the plotter (a component that is a ModulationPlotter; anything else, or null,
        detaches). The plotter leaves a modulation it was fed by, this modulation leaves the
        plotter it fed; the new one receives the mode and, when this is a modulator chain or a
        modulator inside one, that chain's table value text. Message thread (the plotter paints
        with what it is given here). */
    void setPlotter (juce::Component* plotterComponent);

    /** The plotter attached now (null when none). */
    ModulationPlotter* getPlotter() const noexcept { return attachedPlotter.load(); }

protected:
    /** Audio thread: takes over an intensity published since the last block. */
    void syncIntensity() noexcept;

    /** Set once the carrier was prepared; before that setIntensity writes the smoother itself. */
    std::atomic<bool> intensityPrepared { false };

    LinearSmoothedValue smoothedIntensity;

private:
    friend class ModulationPlotter;

    /** Ends the link with the attached plotter, under the link lock, once no push is inside. */
    void detachPlotterLocked();

    const Mode mode;
    std::atomic<float> intensity;
    std::atomic<bool> bipolar;

    // The audio thread counts itself in before it reads the plotter, and a detach waits for the
    // count to fall to 0 after clearing the pointer: so a plotter is never used after detaching.
    std::atomic<ModulationPlotter*> attachedPlotter { nullptr };
    std::atomic<int> plotterPushes { 0 };

    JUCE_DECLARE_NON_COPYABLE (Modulation)
};

/** Turns a block of octave values into frequency factors (2^value each) in place. Audio thread. */
void convertToPitchFactors (float* values, int numValues) noexcept;

/** The block-rate side of a modulator: while a block is computed, its internal buffer refers to
    a scratch buffer lent by the modulator chain. Audio thread, except prepareModulation (called
    from prepareToPlay under the audio lock). */
class TimeModulation : public virtual Modulation
{
public:
    explicit TimeModulation (Mode m) noexcept;
    ~TimeModulation() override;

    /** Fills channel 0 of the internal buffer from startIndex for numValues control values. */
    virtual void computeBlock (int startIndex, int numValues) = 0;

    virtual const float* getBlockValues() const noexcept { return internalBuffer.getReadPointer (0); }

    /** controlRate = sampleRate / 8, and the intensity ramps over 50 ms of control values. */
    virtual void prepareModulation (double sampleRate);

    /** Whether the carrying processor was prepared. */
    virtual bool isInitialized();

    /** Applies the values that computeBlock left in the internal buffer onto destination. */
    void applyTimeModulation (float* destination, int startIndex, int numValues) noexcept;

    /** Makes the internal buffer a one-channel view of scratch of numValues values. */
    void referToScratch (float* scratch, int numValues) noexcept;

    double getControlRate() const noexcept { return controlRate; }

    float* getBlockWritePointer() noexcept { return internalBuffer.getWritePointer (0); }

protected:
    juce::AudioSampleBuffer internalBuffer;
    double controlRate = 0.0;

private:
    JUCE_DECLARE_NON_COPYABLE (TimeModulation)
};

/** The per-voice side of a modulator. Audio thread. */
class VoiceModulation : public virtual Modulation
{
public:
    VoiceModulation (int numVoices, Mode m) noexcept;

    /** Returns the voice's first value. */
    virtual float startVoice (int voiceIndex) = 0;
    virtual void stopVoice (int voiceIndex) = 0;

    /** stopVoice for every voice. */
    virtual void allNotesOff();

    int lastStartedVoice = 0;
    int currentVoice = -1;
    const int numVoices;

private:
    JUCE_DECLARE_NON_COPYABLE (VoiceModulation)
};

} // namespace ovra
