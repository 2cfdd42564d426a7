#pragma once

#include "nodegraph/export/HardcodedBase.h"
#include "vq_modules/nodes/core/FixDelayNode.h"
#include "vq_modules/nodes/core/GainNode.h"
#include "vq_modules/nodes/core/TempoSyncNode.h"
#include "vq_modules/nodes/meta/CompiledWrappers.h"
#include "vq_modules/nodes/meta/WidthBandpass.h"
#include "vq_modules/nodes/routing/Matrix.h"
#include "vq_modules/nodes/routing/ReceiveNode.h"
#include "vq_modules/nodes/routing/SendNode.h"

namespace vennet::meta::filter_delay_impl
{
/** The compiled tempo-synced delay "filter_delay": one of three channel matrices (left only,
    stereo, right only, chosen by "Channel"), an input gain, then frame by frame a feedback loop
    (receive, the band-pass "width_bandpass", a fixed delay whose time follows the tempo, send).
    Only the delayed signal comes out.

    Threads: built on the thread that builds the node; parameter callbacks run where the node hands
    values on and only set atomics of the inner objects or their bypass flags. The tempo reaches
    the delay at the start of the next block or frame. Nothing allocates after prepare. */
class instance : public hardcoded_pimpl
{
public:
    using Switch = bypass::yes<routing::Matrix, 1>;
    using TempoSync = wrap::mod<core::tempo_sync>;

    static juce::Identifier getStaticId() { return "filter_delay"; }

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
    Switch& getLeftOnly() noexcept;
    Switch& getStereo() noexcept;
    Switch& getRightOnly() noexcept;
    TempoSync& getTempoSync() noexcept;
    core::gain_impl<1>& getGain() noexcept;
    routing::ReceiveNode& getReceive() noexcept;
    width_bandpass_impl::instance& getBandpass() noexcept;
    core::fix_delay& getDelay() noexcept;
    routing::SendNode& getSend() noexcept;

    /** The stored routing text of a matrix that sends source 0 to output left and source 1 to
        output right (-1: nowhere). */
    static juce::String createRoutingText (int left, int right);

private:
    struct Objects;
    Objects& objects() const noexcept;

    /** The channel matrices, the tempo step and the gain on the block's own channels. */
    void processSerial (ProcessBlockData& d) noexcept;

    /** The feedback loop on one frame of two channels. */
    void processLoop (float* frame2) noexcept;
};
} // namespace vennet::meta::filter_delay_impl
