#pragma once

#include "nodegraph/containers/SerialNode.h"
#include "nodegraph/containers/SingleWrapper.h"
#include "vq_core/notification/valuetree/PropertyListener.h"

#include <atomic>

namespace vennet
{
/** "container.chain": its children process the block one after the other. Its bypass crossfades
    between the processed and the unprocessed signal over "BypassRampTimeMs" (written as 20 when
    the tree has none): while the fade runs the children process a copy without the block's
    events. Events reach the children whatever the bypass state.

    "Bypassed" and "BypassRampTimeMs" are delivered asynchronously on the message thread and
    reach the rendering thread through the wrapper's lock-free mailbox, applied at the next block
    in delivery order. A new chain runs its children until the first delivery. */
class ChainNode : public SerialNode
{
public:
    ChainNode (DspNetwork* network, const juce::ValueTree& data);
    ~ChainNode() override;

    static juce::Identifier getStaticId() { return "chain"; }

    void prepare (PrepareSpecs specs) override;
    void process (ProcessBlockData& d) override;
    void processFrame (float* frame, int numChannels) override;
    void handleEvent (ovra::OvraEvent& e) override;
    void reset() override;
    juce::String emitCppClass (CppSection section) override { return emitCppClassOfSignalContainer (section); }

    /** Blocks that came during a fade with more samples or channels than the last prepare gave the
        crossfade buffer: they passed unchanged. */
    int getNumOversizedBlocks() const noexcept { return numOversizedBlocks.load(); }

    /** Delivers the waiting "Bypassed" and "BypassRampTimeMs" changes now instead of at the next
        message-loop turn. Message thread. */
    void deliverPropertyChanges() { bypassListener.handleUpdateNowIfNeeded(); }

    using Wrapper = bypass::smoothed<DynamicSerialProcessor>;
    Wrapper& getWrapper() noexcept { return smoothedProcessor; }

private:
    Wrapper smoothedProcessor;
    ovra::valuetree::PropertyListener bypassListener;
    std::atomic<int> numOversizedBlocks { 0 };
};
} // namespace vennet
