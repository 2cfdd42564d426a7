#pragma once

#include "nodegraph/containers/SerialNode.h"
#include "vq_core/notification/valuetree/PropertyListener.h"

#include <atomic>

namespace vennet
{
/** The base of the serial containers whose "Bypassed" does not silence the children but turns
    the container's own way of running them off: bypassed, the children are prepared with the
    enclosing block size and process whole blocks with their events. Every change of "Bypassed"
    after the first prepare prepares and resets the children again, synchronously on the thread
    that changes it, under the network lock.

    The state the rendering thread acts on is taken from the tree inside that locked prepare, not
    from the node's own mirror of "Bypassed": the mirror changes before the lock is taken, and a
    block rendered in between would reach children prepared for the other block size.

    Owned by the network like every node. prepare: message or script thread; process, frames,
    events and resets: rendering thread, without allocation. */
class BypassSwitchedContainer : public ProcessorSerialNode
{
public:
    BypassSwitchedContainer (DspNetwork* network, const juce::ValueTree& data);
    ~BypassSwitchedContainer() override;

    /** Stores the specs and prepares and resets every child with the block size the container
        chooses for the bypass state the tree holds now. Takes the network lock. */
    void prepare (PrepareSpecs specs) override;

    /** The bypass state of the last prepare: what process and getPreparedBlockSize act on. */
    bool isSwitchedOff() const noexcept { return switchedOff.load (std::memory_order_relaxed); }

    /** The channel count of the last prepare (0 before the first). */
    int getLastNumChannels() const noexcept { return lastNumChannels; }

protected:
    /** The "Bypassed" callback: nothing before the first prepare; afterwards a prepare with the
        stored block size, rate and voice index and the node's "NumChannels" (the channel count of
        the last prepare when the tree has no usable one, so the children never get 0). */
    void bypassChanged();

    /** Whether a "Bypassed" change may prepare again: once prepared with a block size. */
    virtual bool canPrepareAgain() const { return getStoredBlockSize() != 0; }

private:
    ovra::valuetree::PropertyListener bypassListener;
    std::atomic<bool> switchedOff { false };
    int lastNumChannels = 0;

    JUCE_DECLARE_NON_COPYABLE (BypassSwitchedContainer)
};
} // namespace vennet
