#pragma once

#include "nodegraph/core/NodeBase.h"
#include "scripting/engine/AssignableObject.h"
#include "vq_core/notification/valuetree/ChildListener.h"
#include "vq_core/notification/valuetree/RecursivePropertyListener.h"

namespace vennet
{
struct CppExportContext;

/** What every container node carries beside its NodeBase: the ordered list of its children, kept
    in step with its "Nodes" tree; a node parameter for every "Parameter" under its "Parameters";
    a new prepare whenever a channel count of the container or of a direct child changes; the
    preparation of its children with the specs the concrete container chooses; and script access
    to the children by subscript (container[index]).

    The network owns the nodes: the list holds weak references, and taking a child out of it never
    deletes the node. Threads: the tree is edited on the message or script thread, whose listeners
    change the list under the network lock, the lock the rendering thread holds while it walks
    the list. Once the container is prepared, an edit of the list keeps the renderer out only for
    the exchange of a list built beforehand (DspNetwork::runBetweenBlocks), and prepares only what
    it adds, before it is listed: a network of thousands of nodes renders on through an edit.
    Prepares run under the network lock otherwise, never on the audio thread. */
class NodeContainer : public ovra::AssignableObject
{
public:
    using ChildList = juce::Array<juce::WeakReference<NodeBase>>;

    /** A parameter of the container that drives other nodes (nodegraph/parameters/MacroParameter.h). */
    class MacroParameter;

    NodeContainer();
    ~NodeContainer() override;

    virtual NodeBase& asNode() = 0;
    const NodeBase& asNode() const { return const_cast<NodeContainer*> (this)->asNode(); }

    /** The "Nodes" child of the container's tree (made, through the undo manager, when missing). */
    juce::ValueTree getNodesTree();

    /** Lists the node with the network and moves its tree to the end of "Nodes". Message or
        script thread. */
    void addNode (NodeBase::Ptr node);

    /** The children in processing order. Read by the rendering thread under the network lock. */
    const ChildList& getChildNodes() const noexcept { return childNodes; }
    int getNumChildNodes() const noexcept { return childNodes.size(); }
    NodeBase* getChildNode (int index) const noexcept { return childNodes[index].get(); }

    /** Calls f with every listed child that still exists, in order, holding a counted reference to
        its weak-reference record for the length of the call. No allocation. */
    template <typename F>
    void forEachChild (F&& f) const
    {
        // Read through the stored reference: a copy would count its holder up and down (two
        // locked instructions) for every child in every block and frame the container renders.
        for (const auto& w : childNodes)
            if (auto* n = w.get())
                f (*n);
    }

    // ------------------------------------------------------------------------------ preparing

    /** Stores the specs, then prepares and resets every child with the specs the container
        chooses (getPreparedSampleRate, getPreparedBlockSize), pointing their parameters at the
        specs' voice index. */
    void prepareNodes (PrepareSpecs specs);

    /** Stores the specs' sample rate, block size and voice index (under the network lock), then
        rewrites the specs' rate and size for the children. */
    void initPrepareSpecs (PrepareSpecs& specs);

    void resetNodes();

    bool isPrepared() const noexcept { return storedSampleRate > 0.0; }
    double getStoredSampleRate() const noexcept { return storedSampleRate; }
    int getStoredBlockSize() const noexcept { return storedBlockSize; }

    /** The block size and sample rate the children are prepared with: the stored ones here. */
    virtual int getPreparedBlockSize() const { return storedBlockSize; }
    virtual double getPreparedSampleRate() const { return storedSampleRate; }

    /** The specs the container hands that child at its last prepare: its own channel count, voice
        index, prepared block size and rate here (containers that share their channels out say
        otherwise). The one statement of them, for a whole prepare and for a child that comes later. */
    virtual PrepareSpecs getChildSpecs (const NodeBase& child) const;

    /** Whether adding, removing or moving a child changes what the other children are prepared
        with (a container that shares its channels out): the whole container is then prepared
        again under the lock; otherwise only an added child is, before it is listed. */
    virtual bool childSpecsFollowTheList() const { return false; }

    /** Called when the container's own channel count (null) or a direct child's changed, before
        the container is prepared again. */
    virtual void channelLayoutChanged (NodeBase* changedChild) { juce::ignoreUnused (changedChild); }

    // ------------------------------------------------------------------------------ polyphony

    /** Polyphonic by position: the enclosing container's answer, the network's for the top one.
        (NodeBase::isPolyphonic of a container is false.) */
    bool isPolyphonicContainer() const;

    /** True when polyphonic and a child is polyphonic, or a child container has such nodes. */
    bool hasPolyphonicNodes() const;

    // ------------------------------------------------------------------------------ source export

    /** The sections of the generated class that a container kind may extend. */
    enum class CppSection
    {
        InnerClasses = 0,
        TemplateAliases = 1,
        NodeIdentity = 2
    };

    /** The alias name (ID + "_") or, with the flag, the whole class text of the container as a
        compiled network; an empty text when checkCppExport refuses the tree. Message thread. */
    juce::String createCppClass (bool isOuterClass);

    /** A section of the class text: the code-node classes below, the alias chain, or the macro
        lines that open the instance struct. */
    virtual juce::String emitCppClass (CppSection section);

    /** The "using ID_ = ..." lines of the nested containers, innermost first, then this one's. */
    juce::String createTemplateAlias();

    /** The class texts of the code nodes below (256 voices when polyphonic by position, else 1). */
    juce::String createInnerClasses();

    /** The child's type text inside "bypass::yes", "skip" and "fix" as its tree asks. */
    juce::String wrapChildCppClass (const juce::String& childType, const NodeBase& child) const;

    /** Every node below, depth first, each container before its children. */
    NodeBase::List collectAllNodes() const;

    /** Appends to the context's entries one entry (ID and child-index path, pathSoFar extended by
        the child indices) for every leaf node below. */
    void collectLeafNodePaths (const juce::Array<int>& pathSoFar, CppExportContext& context) const;

    /** Ok when the tree can be written as source: every node ID a C++ identifier, factory paths
        of identifiers, IDs and op types that stay inside their literals, known converters, and
        every connection and modulation expression a valid JIT expression. Otherwise the
        reason, naming the node. */
    juce::Result checkCppExport();

    // ------------------------------------------------------------------------------ subscripts

    /** container[index] = node moves the node here (an index out of range appends); any other
        value removes the child tree at the index (nothing out of range). Each list change keeps
        the renderer out only for its exchange, as every edit of the "Nodes" tree does. */
    void assign (int index, juce::var newValue) override;

    /** The child at the index as a script object; an empty object value out of range. */
    juce::var getAssignedValue (int index) const override;

    int getCachedIndex (const juce::var& indexExpression) const override { return (int) indexExpression; }

protected:
    /** emitCppClass of the containers that say in their identity lines that they are no
        modulation source (chain, split, multi, MIDI and frame chains). */
    juce::String emitCppClassOfSignalContainer (CppSection section);

    /** Binds the three listeners; the last step of each concrete container's constructor. The
        "Nodes" listener reports the children that already exist at once. */
    void initListeners();

    /** The macro parameter for a "Parameter" tree under "Parameters". */
    virtual NodeBase::Parameter* createParameterFor (const juce::ValueTree& parameterTree);

    void nodeAddedOrRemoved (juce::ValueTree child, bool wasAdded);
    void parameterAddedOrRemoved (juce::ValueTree child, bool wasAdded);
    void numChannelsChanged (juce::ValueTree tree, const juce::Identifier& id);

    juce::CriticalSection* getNetworkLock() const;

    /** Holds the network lock (waiting for it) while it lives; nothing without a network. Editing
        and preparing threads only, never the audio thread. */
    class ScopedNetworkLock
    {
    public:
        explicit ScopedNetworkLock (const NodeContainer& c);
        ~ScopedNetworkLock();

    private:
        juce::CriticalSection* lock;
        JUCE_DECLARE_NON_COPYABLE (ScopedNetworkLock)
    };

    const std::atomic<int>* storedVoiceIndex = nullptr;

private:
    struct NodesListener : public ovra::valuetree::ChildListener
    {
        explicit NodesListener (NodeContainer& c) : owner (c) {}
        void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
        NodeContainer& owner;
    };

    void prepareAgain();

    /** Prepares, points at the voice index and resets the child with getChildSpecs. */
    void prepareChild (NodeBase& child);

    /** Makes `next` the child list (and `next` the old one) under the network lock; between two
        blocks once the container is prepared. Editing threads. */
    void replaceChildList (ChildList& next);

    ChildList childNodes;
    int storedNumChannels = 0;
    double storedSampleRate = 0.0;
    int storedBlockSize = 0;
    bool channelGuard = false;

    NodesListener nodesListener { *this };
    ovra::valuetree::ChildListener parametersListener;
    ovra::valuetree::RecursivePropertyListener channelListener;

    JUCE_DECLARE_NON_COPYABLE (NodeContainer)
};

} // namespace vennet
