#pragma once

#include "nodegraph/core/NodeGraphIds.h"
#include "nodegraph/core/ProcessData.h"
#include "scripting/engine/ScriptingObject.h"
#include "vq_core/events/OvraEvent.h"
#include "vq_core/notification/updaters/LockFreeUpdater.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>

namespace juce
{
class Component;
}

namespace vennet
{
class DspNetwork;
class HardcodedNode;
class RestorableNode;

/** The base of every node of a network: a scripting object scripts hold, a view of its own "Node"
    tree inside the network's tree, and a processing unit the network and containers prepare and
    run. Nodes are made by a node factory or the network (message or script thread), never by
    scripts directly; process, processFrame, handleEvent and reset run on the rendering thread and
    must not allocate. The tree is changed on the message or script thread only; the rendering
    thread reads the bypass state through an atomic mirror of "Bypassed". */
class NodeBase : public ovra::ConstScriptingObject,
                 private juce::ValueTree::Listener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<NodeBase>;
    using List = juce::ReferenceCountedArray<NodeBase>;

    /** One parameter of the node (nodegraph/parameters/NodeParameter.h). */
    class Parameter;

    /** The node's comment (nodegraph/core/NodeHelpManager.h). */
    class HelpManager;

    NodeBase (DspNetwork* network, const juce::ValueTree& data);
    ~NodeBase() override;

    juce::Identifier getObjectName() const override { return "Node"; }
    juce::String getDebugName() const override { return "Node"; }
    juce::String getDebugValue() const override { return readId(); }

    // ------------------------------------------------------------------------------ processing

    virtual void process (ProcessBlockData& d) = 0;
    virtual void prepare (PrepareSpecs specs) = 0;

    /** Default: the frame as a block of one sample, processed in place. */
    virtual void processFrame (float* frame, int numChannels);

    virtual void handleEvent (ovra::OvraEvent& e) { juce::ignoreUnused (e); }
    virtual void reset() = 0;

    // ------------------------------------------------------------------------------ description

    /** The class text of the source export: the factory path with "::" for "." ("_poly" appended
        for a polyphonic node). */
    virtual juce::String getCppClass (bool isOuterClass);

    /** A new editor component for this node; the caller owns it. Message thread. */
    virtual juce::Component* createEditorComponent();

    virtual juce::Rectangle<int> getCanvasBounds (juce::Point<int> topLeft) const;
    virtual HardcodedNode* asHardcodedNode() { return nullptr; }
    virtual RestorableNode* asRestorableNode() { return nullptr; }
    virtual bool isPolyphonic() const { return false; }

    /** Applies, to every voice, the values that other threads left for this node since its last
        block (a node that keeps them for its next block; nothing here). The renderer of a
        polyphonic network calls it before a voice's block, once per change, so that the whole
        update for 256 voices is not part of one voice's block. Rendering thread, under the lock. */
    virtual void takeUpValuesForEveryVoice() {}

    /** Called by the network once every node of its tree exists. */
    virtual void checkInitialise() {}

    // ------------------------------------------------------------------------------ the tree

    DspNetwork* getRootNetwork() const;
    juce::ValueTree getValueTree() const { return data; }

    /** Raises "Parent of DSP Network is deleted" when the owner of the network is gone. */
    void checkValid() const;

    juce::UndoManager* getUndoManager() const;
    juce::String readId() const { return data.getProperty (PropertyIds::ID).toString(); }
    juce::String getInitialId() const { return initialId; }

    /** The ID the network last propagated to the references of this node (the creation ID until
        the first rename); the network keeps it, so every rename rewrites the references that carry
        the ID before it. */
    juce::String getPropagatedId() const { return propagatedId; }
    void setPropagatedId (const juce::String& id) { propagatedId = id; }

    /** "NumChannels" as an int within 0 to 16 (0 when absent or not a finite number). */
    int readNumChannels() const;
    bool isNumChannelsLocked() const { return (bool) data.getProperty (PropertyIds::LockNumChannels); }

    void setPropertyIfMissing (const juce::Identifier& id, const juce::var& value);
    void setValueTreeProperty (const juce::Identifier& id, const juce::var& value);

    /** The "Value" of the "Property" child whose "ID" is id; void when there is none. */
    juce::var getNodeProperty (const juce::Identifier& id);
    /** Sets it; nothing when there is no such child. */
    void setNodeProperty (const juce::Identifier& id, const juce::var& value);
    juce::Value getNodePropertyAsValue (const juce::Identifier& id);

    // ------------------------------------------------------------------------------ bypass

    /** Hands the state to the message thread, which writes "Bypassed" at the next pooled update;
        until then isBypassed answers the old state. Any thread. */
    void setBypassed (bool shouldBeBypassed);

    /** The same hand-over without the holder check and without reading the tree: the path of
        bypass connections, which may run on the audio thread. No allocation, no lock. */
    void requestBypass (bool shouldBeBypassed) noexcept;

    /** The stored state (holder check first). Message or script thread. */
    bool isBypassed() const;

    /** "Bypassed" as the rendering thread reads it (an atomic mirror of the tree). */
    bool isBypassedForRendering() const noexcept { return bypassMirror.load (std::memory_order_relaxed); }

    // ------------------------------------------------------------------------------ parameters

    /** Appends the parameter (the array takes a reference) and calls its setter once with its
        current value. */
    void addParameter (Parameter* p);
    void removeParameter (int index);
    int getNumParameters() const noexcept { return parameters.size(); }
    Parameter* getParameter (int index) const noexcept;
    Parameter* findParameter (const juce::String& id) const;

    /** Points every parameter's per-voice store at the specs' voice index. */
    void prepareParameters (const PrepareSpecs& specs);

    /** Connects this node's bypass state to the described macro parameter: a "Connection" tree
        for "Bypassed" (range 0.5 to 1.1) under the macro's "Connections", and "DynamicBypass" set
        to the description's node and parameter ID. Nothing when the macro cannot be found. */
    void connectToBypass (const juce::var& description);

    // ------------------------------------------------------------------------------ place in the graph

    /** Moves the node into a container (a node object, a node ID, or the network for its root) at
        the index (below 0 or beyond the end appends); an empty parent takes it out of its
        container. Raises "parent node <id> not found." for an unknown parent, and refuses to move
        a node into itself or one of its own descendants. */
    void setParent (const juce::var& parent, int indexInParent);

    NodeBase* findParentNode() const;
    int getIndexInParent() const;
    void setParentNode (NodeBase* newParent) { parentNode = newParent; }
    /** The container that took this node into its child list (null while none has). */
    NodeBase* getAdoptingParent() const noexcept { return parentNode.get(); }
    bool isBeingMoved() const;
    bool isVisibleInGraph() const;
    juce::Rectangle<int> getFoldAdjustedBounds (juce::Rectangle<int> r) const;

    /** The rectangle on the canvas with the node's comment: a folded node is 128 x 24 at r's
        position; otherwise a comment widens r by its width + 30 and r is at least the comment's
        height + 20 high (halves rounded to even). */
    juce::Rectangle<int> getDisplayBounds (juce::Rectangle<int> r) const;
    static juce::Rectangle<int> addCommentArea (juce::Rectangle<int> r, float commentWidth, float commentHeight);

    HelpManager& getHelpManager() const noexcept { return *helpManager; }
    float getCommentHeight() const noexcept;
    float getCommentWidth() const noexcept;

    /** The script method: raises its errors for anything but a buffer of 65536 samples on a
        modulation node. */
    void writeModulationSignal (const juce::var& buffer);

protected:
    juce::ValueTree data;

private:
    struct Wrapper;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override;
    void writePendingBypass();
    juce::ValueTree findPropertyTree (const juce::Identifier& id);

    juce::WeakReference<DspNetwork> parentNetwork;
    bool moveInProgress = false;
    const juce::String initialId;
    juce::String propagatedId;
    std::unique_ptr<HelpManager> helpManager;
    juce::CachedValue<bool> bypassed;
    std::atomic<bool> pendingBypass { false };
    std::atomic<bool> bypassMirror { false };
    ovra::PooledCallback bypassUpdater;
    juce::ReferenceCountedArray<Parameter> parameters;
    juce::WeakReference<NodeBase> parentNode;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeBase)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeBase)
};
} // namespace vennet
