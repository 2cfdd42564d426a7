#pragma once

#include "vq_modules/nodes/routing/ReceiveNode.h"

#include "vq_core/notification/valuetree/PropertyListener.h"

namespace vennet::routing
{
/** The DSP object of "send": copies the signal that passes through it, unchanged, into the
    exchange places of the receive node its "Connection" names by ID (blocks into the buffer from
    its first sample, the smaller of both channel counts and lengths; frames into the slot). It
    writes nothing while no live receive node is linked. The link is resolved whenever
    "Connection" changes, and again when the network has built all its nodes, for a send node
    built before its receive node; a receive node added or renamed later is found only by the
    next change.

    One object serves every voice. Threads: the link changes where "Connection" changes (the
    thread editing the tree), under the network lock, so a block renders with the old link or the
    new one; block and frame on the rendering thread, which reads the link under the network
    lock. The display reads the link under the display lock. No allocation while rendering. */
class SendNode : public OvraDspBase,
                 public SendBase
{
public:
    /** "Connection": the ID of the receive node, kept in step with its tree synchronously. */
    class ConnectionNodeProperty : public NodeProperty
    {
    public:
        explicit ConnectionNodeProperty (SendNode& owner);
        ~ConnectionNodeProperty() override;

        /** Listens to "Value" (and resolves the stored text at once). */
        void postInit (NodeBase* n) override;

        /** Links the send node to the receive node the value names, or to none. A name no
            receive node has yet is kept: in a prepared network the console says so, and every
            prepare tries the name again, so the send connects once the receive exists. */
        void updateConnection (const juce::Identifier& id, const juce::var& newValue);

        /** Resolves the stored name again (nothing without one). */
        void retry();

    private:
        SendNode& sendNode;
        ovra::valuetree::PropertyListener listener;
    };

    static juce::Identifier getStaticId() { return "send"; }

    SendNode();
    ~SendNode() override;

    void addParameters (ParameterDataArray& data) override;
    void initialise (NodeBase* node) override;

    /** Looks the receive node up again while none is linked (one added since the name was set).
        Under the network lock. */
    void prepare (PrepareSpecs specs) override;

    /** What prepare does: also called by a receive node as it is prepared, since adding one to a
        prepared network prepares that node alone. */
    void linkWhileUnlinked();

    /** True while no live receive node is linked (the network then binds it again). */
    bool needsInitialise() const override { return ! isConnected(); }

    int getDisplayWidth() const override { return 64; }
    int getDisplayHeight() const override { return 5; }
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;

    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept {}

    /** Links to the receive node that target is, or to none (null, or another object). The old
        receive node loses its connected flag, the new one gets it. */
    void connectTo (OvraDspBase* target);

    /** The linked receive node's colour; transparent black while none is linked. */
    juce::Colour getColour() const override;
    bool isConnected() const override;

    /** The linked receive node (tests; the thread that edits the network). */
    ReceiveNode* getReceiveNode() const;

private:
    DspNetwork* getNetwork() const;

    ConnectionNodeProperty connection { *this };
    juce::WeakReference<NodeBase> parentNode;
    juce::WeakReference<ReceiveNode> receive;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SendNode)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SendNode)
};
} // namespace vennet::routing
