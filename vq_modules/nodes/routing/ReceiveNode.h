#pragma once

#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/NodeProperty.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_modules/nodes/routing/SendBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace vennet::routing
{
class SendNode;

/** While it lives, the links between send and receive nodes may change: it holds the network's
    lock (so that no block is being rendered through a link), then the lock of every link's
    display state (so that no display reads a link half changed). Taken where a send node changes
    its link and where either node goes; never on the audio thread, which reads the links under
    the network lock alone. */
class ScopedLinkChange
{
public:
    explicit ScopedLinkChange (DspNetwork* network);
    ~ScopedLinkChange();

    /** The lock a display holds while it reads a link (message thread). */
    static juce::CriticalSection& getDisplayLock() noexcept;

private:
    juce::CriticalSection* const networkLock;

    JUCE_DECLARE_NON_COPYABLE (ScopedLinkChange)
};

/** The DSP object of "receive": mixes what a send node last left in its exchange places into its
    own signal ("AddToSignal" true), or puts it in place of its signal (false), times "Feedback"
    (0 to 1). Blocks go through the buffer (sized by prepare to the prepared channels and block
    size, read from its start), frames through a slot of 16 values; the two paths share nothing.
    When the send node runs first in a callback the receive node hears the current block, when
    it runs later the previous one. A block is changed only while a send node is linked; a frame
    always takes the slot (zeros unless a send node wrote it). Each receive node draws an opaque
    colour of its own at construction, which its display and its send nodes' displays show.

    One object serves every voice. Threads: built, bound and destroyed where the network is
    edited; prepare under the network lock; block, frame and reset on the rendering thread;
    "Feedback" wherever the node delivers it (an atomic, so a compiled network may set it while a
    block renders). Its end empties every send node's link to it under the network lock, so no
    block reads a receive node that is going. No allocation outside prepare. */
class ReceiveNode : public OvraDspBase,
                    public SendBase
{
public:
    static constexpr int numFrameChannels = 16;

    static juce::Identifier getStaticId() { return "receive"; }

    ReceiveNode();
    ~ReceiveNode() override;

    /** "Feedback", 0 to 1 in steps of 0.01, default 0. */
    void addParameters (ParameterDataArray& data) override;
    void initialise (NodeBase* node) override;
    void prepare (PrepareSpecs specs) override;

    int getDisplayWidth() const override { return 0; }
    int getDisplayHeight() const override { return 5; }
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;

    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;

    /** Zeros the frame slot and clears the buffer. */
    void reset() noexcept;

    /** The setter of "Feedback": the gain, held within 0 and 1; a value that is not a finite
        number changes nothing. */
    void setFeedback (double value) noexcept;
    float getGain() const noexcept { return gain.load (std::memory_order_relaxed); }

    juce::Colour getColour() const override { return colour; }
    bool isConnected() const override { return connected.load (std::memory_order_relaxed); }

    /** The exchange places (tests; the send node writes them while it renders). */
    const juce::AudioBuffer<float>& getBuffer() const noexcept { return buffer; }
    const std::array<float, numFrameChannels>& getFrameSlot() const noexcept { return frameSlot; }

private:
    friend class SendNode;

    std::atomic<float> gain { 0.0f };
    std::array<float, numFrameChannels> frameSlot {};
    NodePropertyT<bool> addToSignal { PropertyIds::AddToSignal, true };
    juce::AudioBuffer<float> buffer;
    std::atomic<bool> connected { false };
    const juce::Colour colour;

    /** The network whose lock guards the links, from the node it was bound to. */
    juce::WeakReference<DspNetwork> network;

    // The plain master, not JUCE_DECLARE_WEAK_REFERENCEABLE's, which clears the pointer a second
    // time when it is destroyed, outside the network lock, while a send may be reading it.
    friend class juce::WeakReference<ReceiveNode>;
    juce::WeakReference<ReceiveNode>::Master masterReference;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReceiveNode)
};

/** The "ID"s of the receive nodes in the signal path of the node's network, in the order of the
    network's node list (an empty text for one without "ID"): the choices of a send node's
    "Connection". Empty for a node without network. Message thread. */
juce::StringArray getReceiveNodeIds (NodeBase* node);
} // namespace vennet::routing
