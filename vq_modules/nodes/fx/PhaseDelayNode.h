#pragma once

#include "dsp/blocks/AllpassDelay.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"

namespace vennet::fx
{
/** The DSP object of the node "phase_delay": the first two channels through one first-order
    allpass each (ovra::AllpassDelay), with the coefficient k = (1 - r) / (1 + r), r = "Frequency"
    / half the sample rate. The magnitude is unchanged; channels from the third on pass. A mono
    block uses the first stage only. NV is 1 (mono) or 256 (allpass states per voice of a
    polyphonic network).

    Owned by value by its node, whose prepare sends "Frequency" again, so the coefficient follows
    the prepared rate. Threads: the setter runs where the node delivers its parameter values,
    prepare under the network lock, block, frame and reset on the rendering thread. Nothing
    allocates. */
template <int NV>
class phase_delay_impl : public OvraDspBase
{
public:
    phase_delay_impl() = default;
    ~phase_delay_impl() override = default;

    static juce::Identifier getStaticId() { return "phase_delay"; }

    void addParameters (ParameterDataArray& data) override;
    void prepare (PrepareSpecs specs) override;
    bool isPolyphonic() const override { return NV > 1; }

    /** The setter of "Frequency" in Hz: the coefficient of both stages of the addressed voices,
        states untouched. NaN, and frequencies not above 0 (which would make an unstable
        recursion), change nothing. */
    void setFrequency (double hz) noexcept;

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept;

    /** A stage (0 left, 1 right) of a voice. */
    ovra::AllpassDelay& getStage (int channel, int voice) noexcept { return (channel == 0 ? left : right)[voice]; }

private:
    PerVoiceData<ovra::AllpassDelay, NV> left, right;
    double halfSampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (phase_delay_impl)
};

extern template class phase_delay_impl<1>;
extern template class phase_delay_impl<256>;
} // namespace vennet::fx
