#pragma once

#include "nodegraph/containers/CrossfadeScratch.h"
#include "nodegraph/core/NodeBase.h"
#include "nodegraph/core/NodeFactory.h"
#include "nodegraph/parameters/NodeParameter.h"
#include "vq_core/notification/valuetree/RecursivePropertyListener.h"
#include "vq_core/processor/ScriptParameterHandler.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <type_traits>

namespace vennet
{
/** One node network: the run-time object behind one "Network" tree. It builds a node for every
    "Node" tree through its factories ("container" first, then the node library's in the order
    they were registered, then the shared "meta" factory when there is one), keeps every node it
    made, finds nodes by ID, prepares and renders its root node, and shows the root's parameters
    as its owner's parameters. Scripts hold it as an object ("processBlock", "prepareToPlay",
    "create", "get", "setForwardControlsToParameters").

    Threads: built, edited and prepared on the message or script thread, under the network lock
    (blocking) wherever the rendering thread must not see an edit half done. Every audio-thread
    entry (process, renderVoice, handleVoiceEvent, resetVoice) takes the lock by try-lock only:
    while an edit holds it the block is left as it is (an effect stays dry, a synthesiser silent),
    and events and resets that arrive meanwhile are queued and handed on, in order, by the next
    entry that gets the lock. Those entries are called by one rendering thread at a time. */
class DspNetwork : public ovra::ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DspNetwork>;

    class Holder;
    class NetworkParameterHandler;
    class ScopedVoiceSetter;
    class SelectionListener;
    class SelectionUpdater;

    /** The nodes the editor selected; weak, so a node that goes reads null in it. Every change
        sends one asynchronous change message and counts itself. Message thread. */
    class Selection : public juce::SelectedItemSet<juce::WeakReference<NodeBase>>
    {
    public:
        juce::uint64 getNumChanges() const noexcept { return numChanges; }

    private:
        void itemSelected (juce::WeakReference<NodeBase>) override { ++numChanges; }
        void itemDeselected (juce::WeakReference<NodeBase>) override { ++numChanges; }

        juce::uint64 numChanges = 0;
    };

    static constexpr int maxChannels = 16;
    /** Nesting of node trees below the root that is built; deeper subtrees stay in the tree without objects. */
    static constexpr int maxNodeDepth = 128;
    static constexpr int maxPendingEvents = 1024;
    static constexpr int maxBlockSize = 65536;

    /** The root's parameters as the owner's parameters: stored for the voice being rendered.
        A value is stored under the network lock, so that an edit never frees a parameter while
        it is written (storeRootParameterValue). */
    class NetworkParameterHandler : public ovra::ScriptParameterHandler
    {
    public:
        juce::Identifier getParameterId (int index) const override;
        int getNumParameters() const override;
        void setParameter (int index, float newValue) override;
        float getParameter (int index) const override;

        juce::WeakReference<NodeBase> root;
        DspNetwork* network = nullptr;
    };

    /** While it lives, the network's voice index is the given voice; its end restores the previous
        index, also when the call in between throws. */
    class ScopedVoiceSetter
    {
    public:
        ScopedVoiceSetter (DspNetwork& n, int voiceIndex) noexcept : network (n), previous (n.getVoiceIndex())
        {
            network.setVoiceIndex (voiceIndex);
        }

        ~ScopedVoiceSetter() { network.setVoiceIndex (previous); }

    private:
        DspNetwork& network;
        const int previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedVoiceSetter)
    };

    /** A network for a "Network" tree (shared, not copied) owned by the holder; the owner of its
        script objects is the holder seen as a script processor. */
    DspNetwork (Holder* holder, const juce::ValueTree& data, bool polyphonic);
    ~DspNetwork() override;

    juce::Identifier getObjectName() const override { return "DspNetwork"; }
    juce::String getDebugName() const override { return "DspNetwork"; }
    juce::String getDebugValue() const override { return getId(); }

    juce::String getId() const { return data.getProperty (PropertyIds::ID).toString(); }
    juce::ValueTree getValueTree() const { return data; }
    bool isPolyphonic() const noexcept { return polyphonic; }

    /** The root node ("signal path"), null when the tree's first child could not be built. */
    NodeBase* getRootNode() const noexcept { return signalPath.get(); }

    /** Held by edits; the audio entries try-lock it. */
    juce::CriticalSection& getNetworkLock() noexcept { return lock; }

    /** Runs f under the network lock where no audio entry can find the lock taken for it: while
        another thread renders the network, that renderer runs f as its next block starts; else
        (nothing rendered since the last wait found the renderer idle, or this thread is the
        renderer) the caller does under the lock. Returns once f has run. f must neither allocate
        nor wait: a structural edit hands over a list it built beforehand. Editing threads, never
        while holding the network lock (the renderer could not take it: f would then run after a
        wait of a few blocks). */
    template <typename F>
    void runBetweenBlocks (F&& f)
    {
        using Fn = std::remove_reference_t<F>;
        runBetweenBlocks (BetweenBlocksJob { [] (void* c) noexcept { (*static_cast<Fn*> (c))(); }, &f });
    }

    /** The fade buffers the bypass crossfades of this network's nodes borrow while they fade. */
    CrossfadeScratch::Ptr getCrossfadeScratch() const noexcept { return crossfadeScratch; }

    // ------------------------------------------------------------------------------ nodes

    /** Lookup by ID: a node object comes back unchanged, the network's own ID gives the root
        node, "" and unknown IDs give undefined. Raises the holder error first. */
    juce::var get (const juce::var& id) const;
    NodeBase* findNode (const juce::String& id) const;

    /** A free-standing node of that factory path (the node of that ID when there is one); a null
        object when no factory knows the path. Raises the holder error first. */
    juce::var create (const juce::String& path, const juce::String& id);

    /** Builds the node for the tree and, first, for its children (unless forceCreate finds the
        node of that ID already made). A tree no factory knows stays without object, and the
        console names it. */
    NodeBase* createNodesFromTree (bool createPolyIfAvailable, juce::ValueTree tree, bool forceCreate);

    juce::String makeUniqueId (const juce::String& id, juce::StringArray& usedIds) const;
    NodeBase* getNodeForValueTree (const juce::ValueTree& tree) const;

    /** True for the root node and for every node whose tree lies inside the root's tree; false
        without root or for null. */
    bool isInSignalPath (const NodeBase* node) const;
    /** Weak references to the nodes of the node list, in creation order: for NodeBase every node
        the network holds; for any other node class the nodes of that class (found by a dynamic
        cast) that lie in the signal path (isInSignalPath). The references do not keep the nodes
        alive. The thread that edits the network (it reads the node list and the nodes' trees). */
    template <class NodeClass>
    juce::Array<juce::WeakReference<NodeBase>> getListOfNodesWithType() const
    {
        static_assert (std::is_base_of_v<NodeBase, NodeClass>, "lists hold nodes");
        juce::Array<juce::WeakReference<NodeBase>> list;

        for (auto* n : nodes)
        {
            if (n == nullptr)
                continue;

            if constexpr (! std::is_same_v<NodeClass, NodeBase>)
                if (dynamic_cast<NodeClass*> (n) == nullptr || ! isInSignalPath (n))
                    continue;

            list.add (n);
        }

        return list;
    }

    int getNumNodes() const noexcept { return nodes.size(); }
    NodeBase* getNode (int index) const noexcept { return nodes[index].get(); }

    /** Lists a node made outside the factories (a test node) as one of this network's nodes. */
    void addNodeObject (NodeBase* node);

    const juce::Array<juce::WeakReference<NodeFactory>>& getNodeFactories() const noexcept { return nodeFactories; }

    // ------------------------------------------------------------------------------ editing (message thread)

    /** The selection change of a click on the node with JUCE's raw modifier flags (shift 1,
        ctrl or command 2, alt 4): with any of them, nothing when an enclosing node is selected;
        then shift adds, ctrl toggles, and a plain or alt click selects only this node. */
    void updateSelection (NodeBase* node, int modifierFlags);
    bool isSelected (const NodeBase* node) const;
    void deselect (NodeBase* node);
    Selection& getSelection() noexcept { return selection; }

    /** Adds the listener once (weakly); removing removes every entry of it. */
    void addSelectionListener (SelectionListener* l);
    void removeSelectionListener (SelectionListener* l);

    /** Every "Connection" tree whose "NodeId" is oldId and every send node's "Connection"
        property whose "Value" is oldId gets newId, through the undo manager; nothing else
        (node IDs and modulation targets keep theirs). */
    static void renameNodeInTree (juce::ValueTree tree, const juce::String& oldId, const juce::String& newId, juce::UndoManager* um);

    /** A deep copy of the node tree to paste: every node whose ID is taken in the network gets a
        fresh one (never one the copy already uses), and the references inside the copy follow.
        Not inserted anywhere. */
    juce::ValueTree copyTreeWithFreshIds (const juce::ValueTree& source) const;

    /** The listed nodes whose tree has no parent (made by "create" and not placed, or taken out
        of their container), in list order; and their IDs. */
    juce::Array<juce::WeakReference<NodeBase>> getUnusedNodes() const;
    juce::StringArray getUnusedNodeIds() const;

    /** Removes the first listed node of that ID that is not in the signal path from the nodes
        list; whether one was removed. */
    bool deleteIfUnused (const juce::String& id);

    /** The ids of the factories that have node types, in factory order. */
    juce::StringArray getFactoryIds() const;
    /** Every factory's node paths, in factory order. */
    juce::StringArray getAllNodePaths();

    /** While enabled, tree edits of the network and its nodes go through its undo manager, and a
        new transaction begins every 1.5 s. Off at construction. Message thread. */
    void setUndoEnabled (bool shouldBeEnabled);
    bool isUndoEnabled() const noexcept { return undoEnabled.load(); }
    juce::UndoManager& getUndoManagerObject() noexcept { return undoManager; }

    // ------------------------------------------------------------------------------ preparing

    /** Prepares the root under the network lock (blocking); ignored for a sample rate that is not
        a positive finite number, refused (console) for a block size outside 0 to maxBlockSize.
        A network without root prepares nothing and says so. Message or script thread. */
    void prepareToPlay (double sampleRate, double blockSize);
    bool isPrepared() const noexcept { return preparedBlockSize.load() >= 0; }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize.load(); }
    double getSampleRate() const noexcept { return preparedSampleRate.load(); }

    /** Sets "NumChannels" of the root node's tree, then prepares again when prepared. */
    void setNumChannels (int newNumChannels);

    // ------------------------------------------------------------------------------ rendering

    /** The script call "processBlock": renders the root on the buffers of the array under the
        lock (blocking). Raises an error and renders nothing for buffers of different lengths
        ("Buffer mismatch"), an element that is no buffer, more than 16 buffers, a block longer
        than prepared or a network that is not prepared. */
    void processBlock (const juce::var& buffers);

    /** Audio entry of the script effects: the whole buffer (at most 16 channels) with its events.
        False, with the buffer unchanged, when the lock is busy, the network is not prepared, it
        has no root or the block is longer than prepared. */
    bool process (juce::AudioSampleBuffer& buffer, const ovra::OvraEventBuffer* events) noexcept;

    /** Audio entry of the per-voice kinds: the root renders the block for that voice (keepVoice:
        the current index), on channels cleared first when clearFirst is set. False, with the
        channels untouched, when nothing was rendered, as for process. */
    static constexpr int keepVoice = -2;
    bool renderVoice (ProcessBlockData& d, int voiceIndex = keepVoice, bool clearFirst = false) noexcept;

    /** Hands a copy of the event to the root for that voice, or queues it while the lock is busy. */
    void handleVoiceEvent (const ovra::OvraEvent& e, int voiceIndex = keepVoice) noexcept;

    /** Resets the root for that voice, or queues the reset while the lock is busy. */
    void resetVoice (int voiceIndex = keepVoice) noexcept;

    /** Events and resets the audio entries queued while the lock was busy and not yet handed on. */
    int getNumPendingEvents() const noexcept { return numPending.load(); }
    /** Events that found the queue full (never in normal use: the queue holds a thousand). */
    int getNumDroppedEvents() const noexcept { return numDropped.load(); }
    /** Audio entries that found the lock busy. */
    int getNumBusyBlocks() const noexcept { return numBusy.load(); }
    /** Blocks the audio entries rendered through the signal path (a render that never returns
        never counts). */
    juce::int64 getNumRenderedBlocks() const noexcept { return numRendered.load(); }
    /** While counting is on (setCountsLateBlocks), rendered blocks whose signal path took more of
        the rendering thread's CPU time than the block lasts at the prepared rate (time the thread
        was not running does not count). */
    juce::int64 getNumLateBlocks() const noexcept { return numLate.load(); }
    /** While counting is on: the take-ups of values for every voice (noteValuesForEveryVoice)
        that took more of the rendering thread's CPU time than the block they came before lasts.
        They are not part of that block's count: their cost belongs to the whole block of the
        host, which every voice shares. */
    juce::int64 getNumLateTakeUps() const noexcept { return numLateTakeUps.load(); }
    /** Off by default: reading the thread's CPU clock costs about a microsecond per block, so
        only a watcher (a test, a profiler) turns it on. Any thread. */
    void setCountsLateBlocks (bool shouldCount) noexcept { countsLate.store (shouldCount); }

    /** A node of a polyphonic network holds values for every voice, set outside voice rendering:
        the next audio entry applies them to every voice before it renders (takeUpValuesForEveryVoice
        on every node of the signal path), not inside the block of the voice it renders. Any thread. */
    void noteValuesForEveryVoice() noexcept
    {
        if (polyphonic && ! valuesForEveryVoice.load (std::memory_order_relaxed))
            valuesForEveryVoice.store (true, std::memory_order_release);
    }

    // ------------------------------------------------------------------------------ voices and parameters

    int getVoiceIndex() const noexcept { return voiceIndex.load (std::memory_order_relaxed); }
    void setVoiceIndex (int index) noexcept { voiceIndex.store (index, std::memory_order_relaxed); }
    const std::atomic<int>* getVoiceIndexSource() const noexcept { return &voiceIndex; }

    int getNumParameters() const noexcept;
    /** The root parameter's value (0 out of range or without root). */
    double getParameterValue (int index) const noexcept;
    /** Stores the value for the voice being rendered (every voice elsewhere); nothing out of range
        or for a value that is not finite. */
    void storeParameterValue (int index, double value) noexcept;

    /** A root parameter value from the owner (a host parameter, an attribute), from any thread.
        Stored under the network lock, for the current voice. Another thread waits for an edit
        that holds the lock; the audio thread never waits: while the lock is busy the value is
        queued with the events and stored by the next audio entry that gets the lock. */
    void storeRootParameterValue (int index, double value) noexcept;

    NetworkParameterHandler& getParameterHandler() noexcept { return parameterHandler; }
    bool isForwardingControlsToParameters() const noexcept { return forwardControls.load(); }
    bool forwardsControlsToParameters() const noexcept { return forwardControls.load(); }
    void setForwardControlsToParameters (bool shouldForward);

    // ------------------------------------------------------------------------------ owner

    /** Raises "Parent of DSP Network is deleted" when the holder is gone. */
    void checkHolderAlive() const;
    Holder* getParentHolder() const noexcept;
    juce::UndoManager* getUndoManager();
    ovra::PooledUIUpdater* getUIUpdater() const;

    /** A console message on behalf of the network (message or script thread). */
    void log (const juce::String& message) const;

private:
    struct Wrapper;
    struct Pending
    {
        ovra::OvraEvent event;
        int voiceIndex = keepVoice;
        bool isReset = false;
        int parameterIndex = -1; ///< 0 or more: a root parameter value, not an event
        double parameterValue = 0.0;
    };

    juce::var lookUp (const juce::var& id) const;
    bool isIdTaken (const juce::String& id) const;
    /** The ID itself while it is free, else nextFreeId's: makeUniqueId without a list of IDs to avoid. */
    juce::String uniqueIdFor (const juce::String& id) const;
    /** The first free "stem + number" after a taken ID (none of usedIds either, when given). */
    juce::String nextFreeId (const juce::String& id, const juce::StringArray* usedIds) const;
    void onNodeIdChanged (juce::ValueTree tree, const juce::Identifier& property);
    NodeBase* createNodes (bool poly, juce::ValueTree tree, bool forceCreate, juce::Array<int>& path, int depth);
    void deliver (Pending p) noexcept;
    void apply (Pending& p) noexcept;
    void queue (const Pending& p) noexcept;
    void handOnPending() noexcept;
    bool canRender (int numSamples) const noexcept;
    bool isAudioThread() const noexcept;

    struct TransactionTimer;

    struct BetweenBlocksJob
    {
        void (*run) (void*) noexcept = nullptr;
        void* context = nullptr;
    };

    void runBetweenBlocks (BetweenBlocksJob job);
    /** Runs the posted job, when there is one. Under the lock. */
    void takePostedJob() noexcept;

    enum JobState
    {
        noJob,
        jobPosted,
        jobRunning,
        jobDone
    };

    /** One job at a time: editing threads wait here for each other. */
    std::mutex jobLock;
    BetweenBlocksJob postedJob;
    std::atomic<int> jobState { noJob };
    /** The rendered-block count when a posted job last found no renderer (under jobLock). */
    juce::int64 renderedWhenIdle = -1;
    /** The thread that rendered the last block (a thread-local address; null before any). */
    std::atomic<const void*> lastRenderer { nullptr };

    NetworkParameterHandler parameterHandler;
    std::atomic<bool> undoEnabled { false };
    std::atomic<bool> forwardControls { true };
    juce::UndoManager undoManager;
    const bool polyphonic;
    std::atomic<int> voiceIndex;
    std::unique_ptr<TransactionTimer> transactionTimer;
    Selection selection;
    std::unique_ptr<SelectionUpdater> selectionUpdater;
    juce::OwnedArray<NodeFactory> ownedFactories;
    juce::Array<juce::WeakReference<NodeFactory>> nodeFactories;
    ovra::valuetree::RecursivePropertyListener idListener;
    juce::CriticalSection lock;
    const CrossfadeScratch::Ptr crossfadeScratch { new CrossfadeScratch() };
    juce::ValueTree data;
    std::array<float*, maxChannels> channelPointers {};
    NodeBase::List nodes;
    /** The node IDs while a tree of nodes is being built (null otherwise): a restore of n nodes
        looks IDs up and makes them unique in constant time each, not by scanning every node. */
    struct BuildIndex;
    std::unique_ptr<BuildIndex> buildIndex;
    NodeBase::Ptr signalPath;
    std::atomic<int> preparedBlockSize { -1 };
    std::atomic<double> preparedSampleRate { 0.0 };

    std::array<Pending, maxPendingEvents> pending;
    std::atomic<int> numPending { 0 };
    std::atomic<int> numDropped { 0 };
    std::atomic<int> numBusy { 0 };
    std::atomic<juce::int64> numRendered { 0 };
    std::atomic<juce::int64> numLate { 0 };
    std::atomic<bool> countsLate { false };
    std::atomic<bool> valuesForEveryVoice { false };
    std::atomic<juce::int64> numLateTakeUps { 0 };
    /** Under the lock, before a block of that length: what noteValuesForEveryVoice announced. */
    void takeUpValuesForEveryVoice (int numSamples) noexcept;
    /** The thread's CPU time now while late blocks are counted, else -1. */
    juce::int64 startLateCount() const noexcept;
    /** Counts the block rendered since startedNs (thread CPU time; -1: not counted) when it ran
        over its duration; then counts it rendered. Under the lock. */
    void countRenderedBlock (juce::int64 startedNs, int numSamples) noexcept;
    /** How long a block of that length lasts at the prepared rate. */
    double blockNanoseconds (int numSamples) const noexcept;

    struct HolderLink;
    std::unique_ptr<HolderLink> holderLink;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DspNetwork)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DspNetwork)
};

/** An editor component that follows the selection of a network. */
class DspNetwork::SelectionListener
{
public:
    virtual ~SelectionListener();

    /** The selection changed; these are its items now. Message thread. */
    virtual void selectionChanged (const juce::Array<juce::WeakReference<NodeBase>>& selection) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SelectionListener)
};

/** Forwards the changes of a network's selection to its selection listeners, in registration
    order, skipping those that are gone. It joins the selection's change listeners in a call posted
    to the message thread when it is made; changes made before that call runs reach nobody.
    Owned by its network from the end of its construction to the start of its destruction. */
class DspNetwork::SelectionUpdater : private juce::ChangeListener
{
public:
    explicit SelectionUpdater (DspNetwork& network);
    ~SelectionUpdater() override;

    void addListener (SelectionListener* l);
    void removeListener (SelectionListener* l);

private:
    /** What the posted registration reaches the updater through: cleared, under its lock, by the
        updater's end, which may come on another thread while the registration runs. */
    struct Link
    {
        std::mutex lock;
        SelectionUpdater* updater = nullptr;
    };

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void registerWithSelection();

    juce::Array<juce::WeakReference<SelectionListener>> listeners;
    DspNetwork& network;
    bool registered = false;
    juce::uint64 changesAtRegistration = 0;
    std::shared_ptr<Link> link;

    JUCE_DECLARE_NON_COPYABLE (SelectionUpdater)
};

/** The side of a script processor that owns networks. It keeps them in creation order; the active
    one is the network created or read last. Networks are found, created, written and read on the
    message or script thread; the rendering thread reads only the active network, and the networks
    leave (readNetworks, releaseNetworks) only under the owner's audio lock, so a block never
    renders a network that is being released. */
class DspNetwork::Holder
{
public:
    Holder();
    virtual ~Holder();

    /** Whether new networks are polyphonic (the per-voice script kinds answer true). */
    virtual bool isPolyphonic() const { return false; }

    /** The module id of the owner, for messages. */
    virtual juce::String getNetworkHolderId() const { return {}; }

    /** The lock the rendering thread holds while it renders (the main controller's audio lock);
        null when nothing renders the networks. */
    virtual juce::CriticalSection* getNetworkAudioLock() const { return nullptr; }

    /** The network of that ID; created with a root "container.chain" when there is none, and
        then the active network. Never null. */
    DspNetwork* findOrCreateNetwork (const juce::String& id);

    juce::StringArray listNetworkIds() const;

    /** The active network or null; any thread. */
    DspNetwork* getActiveNetwork() const noexcept { return activeNetwork.load (std::memory_order_acquire); }

    int getNumNetworks() const noexcept { return networks.size(); }
    DspNetwork* getNetwork (int index) const noexcept { return networks[index].get(); }

    /** Appends a "Networks" child with a deep copy of every network's tree (none without networks). */
    void writeNetworks (juce::ValueTree& state) const;

    /** Replaces every network with new ones built from the state's "Networks" child (nothing
        changes without one); the last one read is active. */
    void readNetworks (const juce::ValueTree& state);

    /** Releases every network under the audio lock; owners call it from their destructor, while
        their lock is still there. */
    void releaseNetworks();

private:
    void replaceNetworks (juce::ReferenceCountedArray<DspNetwork>& newNetworks);

    juce::ReferenceCountedArray<DspNetwork> networks;
    std::atomic<DspNetwork*> activeNetwork { nullptr };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Holder)
    JUCE_DECLARE_NON_COPYABLE (Holder)
};

/** A node or network tree given as text (the editor's paste, compiled snippets): XML, or JUCE's
    base64 of a zlib-compressed binary tree. Read through the bounded reader: input that is too
    deep, too large or cut short gives an invalid tree and the reason. */
juce::ValueTree readNetworkTree (const juce::String& text, juce::Result& result);
} // namespace vennet
