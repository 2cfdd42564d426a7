#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/NodeProperty.h"
#include "nodegraph/parameters/ParameterData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace vennet::core
{
/** The DSP object of the node "gain": multiplies every channel by a gain set in decibels
    ("Gain", -100 dB and below is silence), moving linearly to each new gain over "Smoothing"
    milliseconds. A reset either sets the gain at once or, with the property "UseResetValue"
    on, starts from the linear gain "ResetValue" and glides to the current gain over the
    smoothing time. NV is 1 (mono) or 256 (one ramp per voice of a polyphonic network).

    Owned by value by its node (or by a compiled network, which calls the constructor, reset,
    block and frame operations itself). Threads: the setters run where the node delivers its
    parameter values (the renderer, or the building thread before the first prepare), prepare
    under the network lock, block, frame and reset on the rendering thread. Nothing allocates
    outside prepare. */
template <int NV>
class gain_impl : public OvraDspBase
{
public:
    static constexpr int NumVoices = NV;

    gain_impl();
    ~gain_impl() override;

    static juce::Identifier getStaticId() { return "gain"; }

    void initialise (NodeBase* n) override;
    void addParameters (ParameterDataArray& data) override;
    void prepare (PrepareSpecs specs) override;
    bool isPolyphonic() const override { return NV > 1; }

    /** The setter of "Gain": decibels to a factor (0 at -100 dB and below), then a ramp to it
        from where the addressed voices are. NaN, and a value whose factor is no finite float,
        change nothing. */
    void setGain (double decibels);

    /** setGain on a copy of the ramp the caller holds (a compiled network that keeps the one
        voice's ramp in registers over a block and writes it back after): the same factor, the
        same refusals. */
    void setGainOn (juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& ramp, double decibels) noexcept
    {
        double newGain = 0.0;

        if (factorOf (decibels, newGain))
        {
            gain = newGain;
            ramp.setTargetValue ((float) newGain);
        }
    }

    /** The factor of a level as setGain finds it: 0 at -100 dB and below; false for NaN and for
        a factor the ramp cannot hold (an absurd level from a script or a connection would make
        every following sample infinite). */
    static bool factorOf (double decibels, double& factor) noexcept
    {
        if (std::isnan (decibels))
            return false;

        factor = decibels > -100.0 ? factorOfAudibleLevel (decibels) : 0.0;
        return std::isfinite ((float) factor);
    }

    /** factorOf for a level known to lie above -100 dB with a factor a float holds (a value of
        a bounded range), without its checks. */
    static double factorOfAudibleLevel (double decibels) noexcept { return std::pow (10.0, decibels * 0.05); }

    /** What setGainOn keeps of a factor that factorOf accepted, for an owner that ramps its copy
        itself (the factors of a run of frames found before their ramp steps). */
    void setFactorOn (double factor) noexcept { gain = factor; }

    /** The setter of "Smoothing": milliseconds; the new ramp length applies from the next change
        and ends a running ramp at its target. Negative times count as 0; NaN changes nothing. */
    void setSmoothing (double milliseconds);

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    /** Here, so that the compiled networks that run it frame by frame inline it. */
    void processFrame (float* frame, int numChannels) noexcept
    {
        const float v = smoothers.get().getNextValue();

        for (int c = 0; c < numChannels; ++c)
            frame[c] *= v;
    }
    void reset() noexcept;

    /** The linear factor the last "Gain" asked for. */
    double getGain() const noexcept { return gain; }

    /** The ramp of the voice being rendered (the first outside voice rendering); tests look
        into the others by index. */
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& getSmoother() noexcept { return smoothers.get(); }
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& getSmoother (int voice) noexcept { return smoothers[voice]; }

private:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    /** The ramp length of the smoothing time at the prepared rate for the addressed voices; a
        running ramp ends at its target. Nothing before the first prepare. */
    void applySmoothingTime() noexcept;

    /** Ramp length in samples of the smoothing time at the prepared rate. */
    int getRampLength() const noexcept;

    /** The reset value as a finite linear factor (a stored text that is no number reads 0). */
    float getResetValue() const noexcept;

    double gain = 1.0;
    double sampleRate = 0.0;
    double smoothingTime = 0.02;

    NodePropertyT<float> resetValue { PropertyIds::ResetValue, 0.0f };
    NodePropertyT<float> useResetValue { PropertyIds::UseResetValue, 0.0f };

    PerVoiceData<Smoother, NV> smoothers;

    /** Samples per piece of a running ramp: its gains are computed on the stack, so a gain holds
        no block buffer (networks hold thousands of gains). */
    static constexpr int rampPieceLength = 64;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (gain_impl)
};

extern template class gain_impl<1>;
extern template class gain_impl<256>;
} // namespace vennet::core
