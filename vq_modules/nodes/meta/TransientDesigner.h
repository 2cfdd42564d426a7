#pragma once

#include "nodegraph/export/HardcodedBase.h"
#include "vq_modules/nodes/core/GainNode.h"
#include "vq_modules/nodes/core/PeakNode.h"
#include "vq_modules/nodes/dynamics/EnvelopeFollowerNode.h"
#include "vq_modules/nodes/filters/FilterNodeBase.h"
#include "vq_modules/nodes/math/OpNode.h"
#include "vq_modules/nodes/meta/CompiledWrappers.h"
#include "vq_modules/nodes/routing/MidSideNodes.h"

namespace vennet::meta::transient_designer_impl
{
/** The compiled transient designer "transient_designer", frame by frame on two channels: an
    analysis branch high-passes the signal, sums it to mono, follows it with a fast and a slow
    envelope and turns their difference (times "Transients") into a gain of -18 ... +18 dB, which
    the peak source hands to "dynamic_gain" on the untouched signal at once, every frame. Steady
    material leaves the envelopes equal and the gain at 0 dB; "Transients" above 0 lifts attacks,
    below 0 softens them. "compensate_gain" follows the parameters but is never heard.

    A frame of one channel runs on channel 0 with the second read as 0 and never written; blocks
    run the same frames on their first two channels (the analysis of a piece of frames before
    their gain, with the same samples) and leave the others as they are.

    Threads: built on the thread that builds the node; parameter callbacks run where the node hands
    values on and only set atomics and ramps of the inner objects. Nothing allocates after
    prepare. */
class instance : public hardcoded_pimpl
{
public:
    using HighPass = filters::one_pole<1>;
    using Gain = core::gain_impl<1>;
    using Mul = math::OpNode<math::Operations::mul, 1>;
    using Add = math::OpNode<math::Operations::add, 1>;
    using Pow = math::OpNode<math::Operations::pow, 1>;
    using Clip = math::OpNode<math::Operations::clip, 1>;
    using Clear = math::OpNode<math::Operations::clear, 1>;
    using Follower = dynamics::envelope_follower;
    using Peak = wrap::mod<core::peak>;

    static juce::Identifier getStaticId() { return "transient_designer"; }

    instance();

    void addParameters (ParameterDataArray& data) override;
    void initialise (NodeBase* node) override;
    void prepare (PrepareSpecs specs) override;
    void handleEvent (ovra::OvraEvent& e) override;

    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept;

    juce::String getSnippetText() const override;

    /** The inner objects (tests, benchmarks). */
    HighPass& getInputHighPass() noexcept;
    Gain& getAnalysisGain() noexcept;
    Follower& getFastFollower() noexcept;
    Follower& getSlowFollower() noexcept;
    Mul& getRatio() noexcept;
    Peak& getPeak() noexcept;
    Gain& getCompensateGain() noexcept;
    Gain& getDynamicGain() noexcept;

private:
    struct Objects;
    Objects& objects() const noexcept;

    /** Both branches on one frame of two channels. */
    void processFrame2 (float* frame) noexcept;

    /** The frames of a block of one or two channels (right is unused for one). */
    template <int NumChannels>
    void processBlock (float* left, float* right, int numSamples) noexcept;
};
} // namespace vennet::meta::transient_designer_impl
