#include "nodegraph/core/DspNetwork.h"

#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/containers/NodeContainerFactory.h"
#include "nodegraph/core/RenderingLockMark.h"
#include "nodegraph/parameters/ConnectionSteps.h"
#include "vq_core/data/VariantBuffer.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/util/ThreadCpuTime.h"

#include <cmath>
#include <unordered_map>
#include <thread>
#include <utility>
#include <vector>

namespace vennet
{
namespace
{
juce::String describePath (const juce::Array<int>& path)
{
    if (path.isEmpty())
        return "the root";

    juce::StringArray parts;

    for (int i : path)
        parts.add (juce::String (i));

    return "child path " + parts.joinIntoString ("/");
}

/** The trailing integer of an ID: the decimal digits at its end, negative after a "-". */
int trailingNumber (const juce::String& id)
{
    int start = id.length();

    while (start > 0 && juce::CharacterFunctions::isDigit (id[start - 1]))
        --start;

    if (start == id.length())
        return 0;

    // Digits beyond what an int holds count as no number rather than overflowing.
    const auto digits = id.substring (start);

    if (digits.length() > 9)
        return 0;

    const int n = digits.getIntValue();
    return (start > 0 && id[start - 1] == '-') ? -n : n;
}

/** An ID as the stem its unique variants are built on and the number they count up from. */
struct NumberedId
{
    juce::String base;
    int number = 0;
};

NumberedId splitTrailingNumber (const juce::String& id)
{
    NumberedId split { id, trailingNumber (id) };

    if (split.number != 0)
    {
        const int at = id.lastIndexOf (juce::String (split.number));

        if (at >= 0)
            split.base = id.substring (0, at);
    }

    return split;
}

/** An ID with its hash worked out once. In an index of thousands of nodes, a search that reads
    the text of every key it passes (to hash or to compare it) is mostly waiting for memory: the
    stored hash settles both the bucket walk and nearly every mismatch without that read. */
struct HashedId
{
    explicit HashedId (const juce::String& id) : text (id), hash (id.hash()) {}

    bool operator== (const HashedId& other) const noexcept { return hash == other.hash && text == other.text; }

    juce::String text;
    size_t hash;
};

struct HashedIdHash
{
    size_t operator() (const HashedId& id) const noexcept { return id.hash; }
};
} // namespace

/** Nothing renames or removes a node while a tree is being built, so the IDs of the nodes
    present, and of those the build adds, are known; the next free number is remembered per ID
    asked for, so a thousand nodes sharing one ID do not search the same taken numbers again
    and again. */
struct DspNetwork::BuildIndex
{
    struct NextNumber
    {
        NumberedId start;
        int last = 0;
        juce::String lastGiven;
    };

    std::unordered_map<HashedId, NodeBase*, HashedIdHash> ids;
    /** By the ID asked for: its stem, starting number and the number given last. */
    std::unordered_map<juce::String, NextNumber> nextNumbers;
    /** The node whose tree takes its unique ID now: not a node of the network yet. */
    NodeBase* beingNamed = nullptr;
    /** The children just built for the container being made, in tree order, with their trees.
        A container takes every child of its tree as it is made: found here as the next one, a
        child is known by its tree handle alone. Looking it up by ID reads the child's tree, which
        in a network of thousands has left the cache since the child was built. */
    std::vector<std::pair<juce::ValueTree, NodeBase*>> builtChildren;
    /** The entry the next look-up of a tree tries first. */
    size_t nextBuiltChild = 0;
};

struct DspNetwork::HolderLink
{
    juce::WeakReference<Holder> holder;
};

/** Begins a new undo transaction every 1.5 s while undo is on. */
struct DspNetwork::TransactionTimer : public juce::Timer
{
    explicit TransactionTimer (juce::UndoManager& um) : undoManager (um) {}

    void timerCallback() override { undoManager.beginNewTransaction(); }

    juce::UndoManager& undoManager;
};

// ---------------------------------------------------------------------------------- script methods

struct DspNetwork::Wrapper
{
    static DspNetwork& self (ApiClass* a) { return *static_cast<DspNetwork*> (a); }

    static juce::var processBlock (ApiClass* a, juce::var data)
    {
        self (a).processBlock (data);
        return {};
    }

    static juce::var prepareToPlay (ApiClass* a, juce::var sampleRate, juce::var blockSize)
    {
        self (a).prepareToPlay ((double) sampleRate, (double) blockSize);
        return {};
    }

    static juce::var create (ApiClass* a, juce::var path, juce::var id) { return self (a).create (path.toString(), id.toString()); }
    static juce::var get (ApiClass* a, juce::var id) { return self (a).get (id); }

    static juce::var setForwardControlsToParameters (ApiClass* a, juce::var shouldForward)
    {
        self (a).setForwardControlsToParameters ((bool) shouldForward);
        return {};
    }
};

// ---------------------------------------------------------------------------------- parameter handler

juce::Identifier DspNetwork::NetworkParameterHandler::getParameterId (int index) const
{
    if (auto* r = root.get())
        if (auto* p = r->getParameter (index))
            if (const auto id = p->getId(); id.isNotEmpty())
                return juce::Identifier (id);

    return {};
}

int DspNetwork::NetworkParameterHandler::getNumParameters() const
{
    if (auto* r = root.get())
        return r->getNumParameters();

    return 0;
}

void DspNetwork::NetworkParameterHandler::setParameter (int index, float newValue)
{
    if (network != nullptr)
        network->storeRootParameterValue (index, (double) newValue);
}

float DspNetwork::NetworkParameterHandler::getParameter (int index) const
{
    if (auto* r = root.get())
        if (auto* p = r->getParameter (index))
            return (float) p->getValue();

    return 0.0f;
}

// ---------------------------------------------------------------------------------- network

DspNetwork::DspNetwork (Holder* holder, const juce::ValueTree& networkData, bool isPoly)
    : ovra::ConstScriptingObject (dynamic_cast<ovra::ScriptObjectOwner*> (holder), 0),
      polyphonic (isPoly),
      voiceIndex (isPoly ? -1 : 0),
      transactionTimer (std::make_unique<TransactionTimer> (undoManager)),
      data (networkData),
      holderLink (std::make_unique<HolderLink>())
{
    holderLink->holder = holder;

    ownedFactories.add (new NodeContainerFactory (this));

    for (auto creator : NodeFactoryRegistry::getLibraryFactories())
        if (auto* f = creator (this))
            ownedFactories.add (f);

    for (auto* f : ownedFactories)
        nodeFactories.add (f);

    if (auto* shared = NodeFactoryRegistry::getSharedFactory (this))
        nodeFactories.add (shared);

    const auto rootTree = data.getChild (0);

    if (rootTree.isValid())
        signalPath = createNodesFromTree (true, rootTree, true);

    if (signalPath == nullptr)
        log ("DSP network " + getId() + " has no root node: it prepares and renders nothing");

    parameterHandler.root = signalPath.get();
    parameterHandler.network = this;

    addFunction1 ("processBlock", Wrapper::processBlock);
    addFunction2 ("prepareToPlay", Wrapper::prepareToPlay);
    addFunction2 ("create", Wrapper::create);
    addFunction1 ("get", Wrapper::get);
    addFunction1 ("setForwardControlsToParameters", Wrapper::setForwardControlsToParameters);

    selectionUpdater = std::make_unique<SelectionUpdater> (*this);

    idListener.setCallback (data, { PropertyIds::ID }, ovra::valuetree::AsyncMode::Synchronously,
                            [this] (juce::ValueTree tree, const juce::Identifier& id) { onNodeIdChanged (tree, id); });

    for (auto* n : nodes)
        n->checkInitialise();
}

DspNetwork::~DspNetwork()
{
    selectionUpdater = nullptr;
    transactionTimer = nullptr;

    {
        const juce::ScopedLock sl (lock);
        signalPath = nullptr;
        nodes.clear();
    }

    nodeFactories.clear();
    masterReference.clear();
}

DspNetwork::Holder* DspNetwork::getParentHolder() const noexcept
{
    return holderLink->holder.get();
}

void DspNetwork::checkHolderAlive() const
{
    if (getParentHolder() == nullptr)
        throwScriptError ("Parent of DSP Network is deleted");
}

void DspNetwork::setUndoEnabled (bool shouldBeEnabled)
{
    undoEnabled.store (shouldBeEnabled);

    if (shouldBeEnabled)
        transactionTimer->startTimer (1500);
    else
        transactionTimer->stopTimer();
}

juce::UndoManager* DspNetwork::getUndoManager()
{
    if (undoEnabled.load() && ! undoManager.isPerformingUndoRedo())
        return &undoManager;

    return nullptr;
}

ovra::PooledUIUpdater* DspNetwork::getUIUpdater() const
{
    if (auto* p = getThisAsProcessor())
        if (auto* mc = p->getMainController())
            return mc->getGlobalUIUpdater();

    return nullptr;
}

void DspNetwork::log (const juce::String& message) const
{
    if (getScriptProcessor() != nullptr)
        reportScriptError (message);
}

void DspNetwork::setForwardControlsToParameters (bool shouldForward)
{
    checkHolderAlive();
    forwardControls.store (shouldForward);
}

// ---------------------------------------------------------------------------------- nodes

juce::var DspNetwork::get (const juce::var& id) const
{
    checkHolderAlive();
    return lookUp (id);
}

juce::var DspNetwork::lookUp (const juce::var& id) const
{
    if (auto* n = dynamic_cast<NodeBase*> (id.getObject()))
        return juce::var (n);

    const auto text = id.toString();

    if (text.isEmpty())
        return {};

    if (text == getId())
    {
        // An object value even while the root is still being built, so that its ID counts as taken.
        if (signalPath == nullptr)
            return juce::var (new juce::DynamicObject());

        return juce::var (signalPath.get());
    }

    if (buildIndex != nullptr)
    {
        const auto found = buildIndex->ids.find (HashedId (text));
        return found != buildIndex->ids.end() ? juce::var (found->second) : juce::var();
    }

    for (auto* n : nodes)
        if (n->readId() == text)
            return juce::var (n);

    return {};
}

NodeBase* DspNetwork::findNode (const juce::String& id) const
{
    return dynamic_cast<NodeBase*> (lookUp (id).getObject());
}

juce::var DspNetwork::create (const juce::String& path, const juce::String& id)
{
    checkHolderAlive();

    if (auto* existing = dynamic_cast<NodeBase*> (get (id).getObject()))
        return juce::var (existing);

    juce::ValueTree tree (PropertyIds::Node);
    auto newId = id;

    if (newId.isEmpty())
    {
        const auto name = path.containsChar ('.') ? path.fromFirstOccurrenceOf (".", false, false) : path;
        newId = uniqueIdFor (name);
    }

    tree.setProperty (PropertyIds::ID, newId, nullptr);
    tree.setProperty (PropertyIds::FactoryPath, path, nullptr);

    return juce::var (createNodesFromTree (polyphonic, tree, false));
}

NodeBase* DspNetwork::createNodesFromTree (bool createPolyIfAvailable, juce::ValueTree tree, bool forceCreate)
{
    juce::Array<int> path;

    if (buildIndex != nullptr)
        return createNodes (createPolyIfAvailable, tree, forceCreate, path, 0);

    buildIndex = std::make_unique<BuildIndex>();

    // Room for every node the tree may add: growing the index on the way would move every entry
    // again at each step.
    size_t numTreeNodes = 0;

    ovra::valuetree::forEach (tree, [&numTreeNodes] (juce::ValueTree& v)
    {
        numTreeNodes += v.hasType (PropertyIds::Node) ? 1 : 0;
        return false;
    });

    buildIndex->ids.reserve ((size_t) nodes.size() + numTreeNodes);

    for (auto* n : nodes)
        buildIndex->ids.emplace (HashedId (n->readId()), n);

    NodeBase* result = nullptr;

    try
    {
        result = createNodes (createPolyIfAvailable, tree, forceCreate, path, 0);
    }
    catch (...)
    {
        buildIndex = nullptr;
        throw;
    }

    buildIndex = nullptr;
    return result;
}

NodeBase* DspNetwork::createNodes (bool createPolyIfAvailable, juce::ValueTree tree, bool forceCreate, juce::Array<int>& path, int depth)
{
    const auto id = tree.getProperty (PropertyIds::ID).toString();
    const bool poly = polyphonic && createPolyIfAvailable;

    if (! forceCreate)
        if (auto* existing = dynamic_cast<NodeBase*> (lookUp (id).getObject()))
            return existing;

    if (depth > maxNodeDepth)
    {
        log ("DSP network " + getId() + ": node " + id + " at " + describePath (path) + " lies more than "
             + juce::String (maxNodeDepth) + " containers deep; it and its children are kept in the network unbuilt");
        return nullptr;
    }

    const auto children = tree.getChildWithName (PropertyIds::Nodes);
    const auto firstBuilt = buildIndex != nullptr ? buildIndex->builtChildren.size() : 0;

    for (int i = 0; i < children.getNumChildren(); ++i)
    {
        path.add (i);
        const auto child = children.getChild (i);
        auto* built = createNodes (poly, child, forceCreate, path, depth + 1);
        path.removeLast();

        if (buildIndex != nullptr && built != nullptr && built->getValueTree() == child)
            buildIndex->builtChildren.emplace_back (child, built);
    }

    // The children's entries serve the container made next (a container built inside its
    // constructor keeps its own and gives these back).
    struct BuiltChildrenScope
    {
        BuiltChildrenScope (BuildIndex* b, size_t first) : index (b), begin (first)
        {
            if (index != nullptr)
                previousNext = std::exchange (index->nextBuiltChild, first);
        }

        ~BuiltChildrenScope()
        {
            if (index == nullptr)
                return;

            index->builtChildren.erase (index->builtChildren.begin() + (std::ptrdiff_t) begin, index->builtChildren.end());
            index->nextBuiltChild = previousNext;
        }

        BuildIndex* index;
        size_t begin, previousNext = 0;
    } builtScope (buildIndex.get(), firstBuilt);

    for (auto& f : nodeFactories)
    {
        auto* factory = f.get();

        if (factory == nullptr)
            continue;

        factory->setNetwork (this);

        if (auto* node = factory->createNode (tree, poly))
        {
            const auto newId = uniqueIdFor (id);

            if (buildIndex != nullptr)
                buildIndex->beingNamed = node;

            tree.setProperty (PropertyIds::ID, newId, getUndoManager());

            if (buildIndex != nullptr)
                buildIndex->beingNamed = nullptr;

            node->setPropagatedId (newId);
            nodes.add (node);

            if (buildIndex != nullptr)
                buildIndex->ids.emplace (HashedId (newId), node);

            return node;
        }
    }

    log ("DSP network " + getId() + ": node " + id + " at " + describePath (path) + " has the unknown type \""
         + tree.getProperty (PropertyIds::FactoryPath).toString() + "\"; it is kept in the network and saved as it is");
    return nullptr;
}

bool DspNetwork::isIdTaken (const juce::String& id) const
{
    // The index answers without making a value of the node it finds: while thousands of nodes
    // are built, touching each found node only to count its references costs more than the search.
    if (buildIndex != nullptr && id.isNotEmpty() && id != getId())
        return buildIndex->ids.count (HashedId (id)) > 0;

    return lookUp (id).isObject();
}

juce::String DspNetwork::uniqueIdFor (const juce::String& id) const
{
    return isIdTaken (id) ? nextFreeId (id, nullptr) : id;
}

juce::String DspNetwork::makeUniqueId (const juce::String& id, juce::StringArray& usedIds) const
{
    if (! isIdTaken (id))
        return id;

    const auto newId = nextFreeId (id, &usedIds);
    usedIds.add (newId);
    return newId;
}

juce::String DspNetwork::nextFreeId (const juce::String& id, const juce::StringArray* usedIds) const
{
    auto isFree = [this, usedIds] (const juce::String& candidate)
    {
        return ! isIdTaken (candidate) && (usedIds == nullptr || ! usedIds->contains (candidate));
    };

    // One allocation per candidate: the number is written straight behind a copy of the stem.
    auto numbered = [] (const juce::String& base, int n)
    {
        auto candidate = base;
        candidate += n;
        return candidate;
    };

    // Bounded: every step takes a new number, and only as many IDs as there are nodes are taken.
    if (buildIndex == nullptr)
    {
        const auto start = splitTrailingNumber (id);
        int n = start.number;
        juce::String candidate;

        do
            candidate = numbered (start.base, ++n);
        while (! isFree (candidate));

        return candidate;
    }

    // While a tree is built every number between this start and the one it gave last was taken
    // then and still is (nothing is removed meanwhile): the search goes on from there. The one
    // given last is asked first, as it is usually taken now but need not be (a script's create()
    // may name a node no factory then builds).
    auto [memo, isNew] = buildIndex->nextNumbers.try_emplace (id);
    auto& next = memo->second;

    if (isNew)
    {
        next.start = splitTrailingNumber (id);
        next.last = next.start.number;
    }

    if (isNew || ! isFree (next.lastGiven))
    {
        do
            next.lastGiven = numbered (next.start.base, ++next.last);
        while (! isFree (next.lastGiven));
    }

    return next.lastGiven;
}

NodeBase* DspNetwork::getNodeForValueTree (const juce::ValueTree& tree) const
{
    // While a tree is built every node's ID is unique: the index names the one candidate.
    if (buildIndex != nullptr)
    {
        auto& built = buildIndex->builtChildren;

        if (auto& next = buildIndex->nextBuiltChild; next < built.size() && built[next].first == tree)
            return built[next++].second;

        const auto found = buildIndex->ids.find (HashedId (tree.getProperty (PropertyIds::ID).toString()));

        if (found != buildIndex->ids.end() && found->second->getValueTree() == tree)
            return found->second;
    }

    for (auto* n : nodes)
        if (n->getValueTree() == tree)
            return n;

    return nullptr;
}

bool DspNetwork::isInSignalPath (const NodeBase* node) const
{
    auto* root = signalPath.get();

    if (root == nullptr || node == nullptr)
        return false;

    return node == root || node->getValueTree().isAChildOf (root->getValueTree());
}

void DspNetwork::addNodeObject (NodeBase* node)
{
    if (node != nullptr && ! nodes.contains (node))
    {
        nodes.add (node);

        if (buildIndex != nullptr)
            buildIndex->ids.emplace (HashedId (node->readId()), node);
    }
}

// ---------------------------------------------------------------------------------- editing

void DspNetwork::updateSelection (NodeBase* node, int modifierFlags)
{
    if (node == nullptr)
        return;

    // JUCE's raw modifier flags: shift 1, ctrl or command 2, alt 4.
    const bool shift = (modifierFlags & 1) != 0;
    const bool ctrl = (modifierFlags & 2) != 0;
    const bool alt = (modifierFlags & 4) != 0;

    // A modified click inside a selected container leaves the container's selection alone.
    if (shift || ctrl || alt)
        for (auto* p = node->findParentNode(); p != nullptr; p = p->findParentNode())
            if (isSelected (p))
                return;

    if (shift)
        selection.addToSelection (node);
    else if (ctrl)
        isSelected (node) ? deselect (node) : selection.addToSelection (node);
    else
        selection.selectOnly (node);
}

bool DspNetwork::isSelected (const NodeBase* node) const
{
    if (node == nullptr)
        return false;

    for (const auto& item : selection)
        if (item.get() == node)
            return true;

    return false;
}

void DspNetwork::deselect (NodeBase* node)
{
    if (node != nullptr)
        selection.deselect (node);
}

void DspNetwork::addSelectionListener (SelectionListener* l)
{
    if (selectionUpdater != nullptr)
        selectionUpdater->addListener (l);
}

void DspNetwork::removeSelectionListener (SelectionListener* l)
{
    if (selectionUpdater != nullptr)
        selectionUpdater->removeListener (l);
}

void DspNetwork::onNodeIdChanged (juce::ValueTree tree, const juce::Identifier&)
{
    // A node being built takes its ID before it joins the network, and nothing refers to it yet:
    // looking it up would scan every node once per node of a restore whose nodes share one ID.
    if (buildIndex != nullptr && buildIndex->beingNamed != nullptr && buildIndex->beingNamed->getValueTree() == tree)
        return;

    auto* node = getNodeForValueTree (tree);

    if (node == nullptr)
        return;

    // The ID the references carry now: the one propagated last, not the creation ID.
    const auto oldId = node->getPropagatedId();
    const auto newId = tree.getProperty (PropertyIds::ID).toString();
    node->setPropagatedId (newId);

    if (oldId != newId)
        renameNodeInTree (data, oldId, newId, getUndoManager());
}

void DspNetwork::renameNodeInTree (juce::ValueTree tree, const juce::String& oldId, const juce::String& newId, juce::UndoManager* um)
{
    ovra::valuetree::forEach (tree, [&] (juce::ValueTree& v)
    {
        connection::renameConnectionTarget (v, oldId, newId, um);
        return false;
    });

    ovra::valuetree::forEach (tree, [&] (juce::ValueTree& v)
    {
        if (v.hasType (PropertyIds::Property) && v.getProperty (PropertyIds::ID).toString() == PropertyIds::Connection.toString()
            && v.getProperty (PropertyIds::Value).toString() == oldId)
            v.setProperty (PropertyIds::Value, newId, um);

        return false;
    });
}

juce::ValueTree DspNetwork::copyTreeWithFreshIds (const juce::ValueTree& source) const
{
    auto copy = source.createCopy();
    juce::StringArray usedIds;

    for (auto* n : nodes)
        usedIds.add (n->readId());

    // Every ID of the copy counts as used, so a renamed node never takes one that another node of
    // the same copy keeps.
    ovra::valuetree::forEach (copy, [&] (juce::ValueTree& v)
    {
        if (v.hasType (PropertyIds::Node))
            usedIds.add (v.getProperty (PropertyIds::ID).toString());

        return false;
    });

    juce::Array<std::pair<juce::String, juce::String>> renameList;

    ovra::valuetree::forEach (copy, [&] (juce::ValueTree& v)
    {
        if (v.hasType (PropertyIds::Node))
        {
            const auto id = v.getProperty (PropertyIds::ID).toString();

            if (lookUp (id).isObject())
            {
                const auto newId = makeUniqueId (id, usedIds);
                renameList.add ({ id, newId });
                v.setProperty (PropertyIds::ID, newId, nullptr);
            }
        }

        return false;
    });

    for (const auto& r : renameList)
        renameNodeInTree (copy, r.first, r.second, nullptr);

    return copy;
}

juce::Array<juce::WeakReference<NodeBase>> DspNetwork::getUnusedNodes() const
{
    juce::Array<juce::WeakReference<NodeBase>> unused;

    for (auto* n : nodes)
        if (! n->getValueTree().getParent().isValid())
            unused.add (n);

    return unused;
}

juce::StringArray DspNetwork::getUnusedNodeIds() const
{
    juce::StringArray ids;

    for (const auto& n : getUnusedNodes())
        if (auto* node = n.get())
            ids.add (node->readId());

    return ids;
}

bool DspNetwork::deleteIfUnused (const juce::String& id)
{
    for (int i = 0; i < nodes.size(); ++i)
    {
        auto* n = nodes.getObjectPointerUnchecked (i);

        if (n->readId() == id && ! isInSignalPath (n))
        {
            nodes.remove (i);
            return true;
        }
    }

    return false;
}

juce::StringArray DspNetwork::getFactoryIds() const
{
    juce::StringArray ids;

    for (const auto& f : nodeFactories)
        if (auto* factory = f.get())
            if (! factory->getModuleList().isEmpty())
                ids.add (factory->getId().toString());

    return ids;
}

juce::StringArray DspNetwork::getAllNodePaths()
{
    juce::StringArray paths;

    for (const auto& f : nodeFactories)
    {
        if (auto* factory = f.get())
        {
            factory->setNetwork (this);
            paths.addArray (factory->getModuleList());
        }
    }

    return paths;
}

// ---------------------------------------------------------------------------------- selection listeners

DspNetwork::SelectionListener::~SelectionListener()
{
    masterReference.clear();
}

DspNetwork::SelectionUpdater::SelectionUpdater (DspNetwork& n) : network (n), link (std::make_shared<Link>())
{
    link->updater = this;

    juce::MessageManager::callAsync ([l = link]
    {
        const std::lock_guard<std::mutex> sl (l->lock);

        if (l->updater != nullptr)
            l->updater->registerWithSelection();
    });
}

DspNetwork::SelectionUpdater::~SelectionUpdater()
{
    {
        const std::lock_guard<std::mutex> sl (link->lock);
        link->updater = nullptr;
    }

    if (registered)
        network.selection.removeChangeListener (this);
}

void DspNetwork::SelectionUpdater::registerWithSelection()
{
    if (registered)
        return;

    registered = true;
    changesAtRegistration = network.selection.getNumChanges();
    network.selection.addChangeListener (this);
}

void DspNetwork::SelectionUpdater::addListener (SelectionListener* l)
{
    if (l == nullptr)
        return;

    for (const auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void DspNetwork::SelectionUpdater::removeListener (SelectionListener* l)
{
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
}

void DspNetwork::SelectionUpdater::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A message still on its way from before the registration carries no change for anybody.
    if (network.selection.getNumChanges() == changesAtRegistration)
        return;

    const auto items = network.selection.getItemArray();
    const auto current = listeners;

    for (const auto& l : current)
        if (auto* listener = l.get())
            listener->selectionChanged (items);
}

// ---------------------------------------------------------------------------------- preparing

void DspNetwork::prepareToPlay (double sampleRate, double blockSize)
{
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return;

    if (! std::isfinite (blockSize) || blockSize < 0.0 || blockSize > (double) maxBlockSize)
    {
        log ("DSP network " + getId() + ": prepareToPlay refused the block size " + juce::String (blockSize)
             + " (0 to " + juce::String (maxBlockSize) + ")");
        return;
    }

    if (signalPath == nullptr)
    {
        log ("DSP network " + getId() + " has no root node: it prepares and renders nothing");
        return;
    }

    const juce::ScopedLock sl (lock);

    PrepareSpecs specs;
    specs.numChannels = signalPath->readNumChannels();
    specs.blockSize = (int) blockSize;
    specs.sampleRate = sampleRate;
    specs.voiceIndex = &voiceIndex;

    signalPath->prepare (specs);
    signalPath->prepareParameters (specs);
    preparedSampleRate.store (sampleRate);
    preparedBlockSize.store (specs.blockSize);
}

void DspNetwork::setNumChannels (int newNumChannels)
{
    if (signalPath == nullptr)
        return;

    signalPath->getValueTree().setProperty (PropertyIds::NumChannels, juce::jlimit (0, maxChannels, newNumChannels), nullptr);

    if (isPrepared())
        prepareToPlay (getSampleRate(), (double) getPreparedBlockSize());
}

// ---------------------------------------------------------------------------------- rendering

void DspNetwork::processBlock (const juce::var& buffers)
{
    const juce::ScopedLock sl (lock);

    const auto* array = buffers.getArray();

    if (array == nullptr)
        return;

    if (signalPath == nullptr)
        throwScriptError ("processBlock: the network has no root node");

    if (! isPrepared())
        throwScriptError ("processBlock: the network is not prepared");

    if (array->size() > maxChannels)
        throwScriptError ("processBlock: " + juce::String (array->size()) + " buffers, at most " + juce::String (maxChannels));

    int numSamples = -1;

    for (int i = 0; i < array->size(); ++i)
    {
        auto* b = juce::VariantBuffer::getBuffer (array->getReference (i));

        if (b == nullptr)
            throwScriptError ("processBlock: element " + juce::String (i) + " is not a buffer");

        if (numSamples == -1)
            numSamples = b->getNumSamples();
        else if (b->getNumSamples() != numSamples)
            throwScriptError ("Buffer mismatch");
    }

    numSamples = juce::jmax (0, numSamples);

    if (numSamples > getPreparedBlockSize())
        throwScriptError ("processBlock: " + juce::String (numSamples) + " samples, more than the prepared block of "
               + juce::String (getPreparedBlockSize()));

    for (int i = 0; i < array->size(); ++i)
    {
        auto* b = juce::VariantBuffer::getBuffer (array->getReference (i));
        channelPointers[(size_t) i] = b->getWritePointer();
    }

    ProcessBlockData d;
    d.data = channelPointers.data();
    d.numChannels = array->size();
    d.numSamples = numSamples;
    signalPath->process (d);
}

bool DspNetwork::canRender (int numSamples) const noexcept
{
    return signalPath != nullptr && isPrepared() && numSamples <= getPreparedBlockSize();
}

void DspNetwork::queue (const Pending& p) noexcept
{
    const int n = numPending.load (std::memory_order_relaxed);

    if (n >= maxPendingEvents)
    {
        numDropped.fetch_add (1);
        return;
    }

    pending[(size_t) n] = p;
    numPending.store (n + 1, std::memory_order_release);
}

void DspNetwork::handOnPending() noexcept
{
    // A structural edit waits for this: it comes before the queued events, which may address
    // the nodes it lists.
    if (jobState.load (std::memory_order_relaxed) == jobPosted)
        takePostedJob();

    // Nearly every block finds the queue empty: one plain load, and no store of the count.
    if (numPending.load (std::memory_order_relaxed) == 0)
        return;

    const int n = numPending.load (std::memory_order_acquire);

    for (int i = 0; i < n; ++i)
        apply (pending[(size_t) i]);

    numPending.store (0, std::memory_order_release);
}

bool DspNetwork::process (juce::AudioSampleBuffer& buffer, const ovra::OvraEventBuffer* events) noexcept
{
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
    {
        numBusy.fetch_add (1);
        return false;
    }

    // Queued values and the nodes' modulation reach parameter setters under the lock: they need
    // not count themselves against a setter swap (which takes the lock).
    const RenderingLockMark mark (this);
    handOnPending();

    if (! canRender (buffer.getNumSamples()))
        return false;

    takeUpValuesForEveryVoice (buffer.getNumSamples());

    const int numChannels = juce::jmin (maxChannels, buffer.getNumChannels());

    // Filled once, the block's channels then null to the end: a zero-initialised array became a
    // string store of all sixteen on every block, before writing the channels over it.
    float* channels[maxChannels];

    for (int c = 0; c < numChannels; ++c)
        channels[c] = buffer.getWritePointer (c);

    for (int c = numChannels; c < maxChannels; ++c)
        channels[c] = nullptr;

    buffer.setNotClear();

    ProcessBlockData d;
    d.data = channels;
    d.numChannels = numChannels;
    d.numSamples = buffer.getNumSamples();
    d.eventBuffer = events;

    const auto started = startLateCount();

    try
    {
        signalPath->process (d);
    }
    catch (...)
    {
    }

    countRenderedBlock (started, d.numSamples);
    return true;
}

namespace
{
/** Its address tells the threads apart, without a call per block. */
thread_local const char renderingThreadMark = 0;
} // namespace

void DspNetwork::takePostedJob() noexcept
{
    int expected = jobPosted;

    // The poster may have given up waiting and taken the job back.
    if (! jobState.compare_exchange_strong (expected, jobRunning, std::memory_order_acquire))
        return;

    postedJob.run (postedJob.context);
    jobState.store (jobDone, std::memory_order_release);
}

void DspNetwork::runBetweenBlocks (BetweenBlocksJob job)
{
    const std::lock_guard<std::mutex> one (jobLock);
    const auto rendered = numRendered.load();
    const auto* renderer = lastRenderer.load (std::memory_order_relaxed);

    if (! isPrepared() || rendered == renderedWhenIdle || renderer == nullptr || renderer == &renderingThreadMark)
    {
        const juce::ScopedLock sl (lock);
        job.run (job.context);
        return;
    }

    postedJob = job;
    jobState.store (jobPosted, std::memory_order_release);

    // A device asks for a block at least once per block length: four of them (at least 50 ms,
    // for a loaded machine's scheduler) tell a renderer that stopped from one that is late.
    const double blockMs = 1000.0 * (double) juce::jmax (1, getPreparedBlockSize()) / juce::jmax (1.0, getSampleRate());
    const double deadline = juce::Time::getMillisecondCounterHiRes() + juce::jlimit (50.0, 500.0, 4.0 * blockMs);

    while (jobState.load (std::memory_order_acquire) == jobPosted && juce::Time::getMillisecondCounterHiRes() < deadline)
        std::this_thread::sleep_for (std::chrono::microseconds (100));

    int expected = jobPosted;

    if (jobState.compare_exchange_strong (expected, noJob))
    {
        // Nothing rendered meanwhile: edits go straight on until a block is rendered again.
        renderedWhenIdle = numRendered.load();
        const juce::ScopedLock sl (lock);
        job.run (job.context);
        return;
    }

    while (jobState.load (std::memory_order_acquire) != jobDone)
        std::this_thread::yield();

    jobState.store (noJob, std::memory_order_release);
}

namespace
{
void takeUpValuesForEveryVoiceBelow (NodeBase& node)
{
    node.takeUpValuesForEveryVoice();

    if (auto* c = dynamic_cast<NodeContainer*> (&node))
        c->forEachChild ([] (NodeBase& child) { takeUpValuesForEveryVoiceBelow (child); });
}
} // namespace

void DspNetwork::takeUpValuesForEveryVoice (int numSamples) noexcept
{
    // A plain load first: nearly every block finds nothing announced.
    if (! valuesForEveryVoice.load (std::memory_order_relaxed) || ! valuesForEveryVoice.exchange (false, std::memory_order_acquire))
        return;

    const auto started = startLateCount();

    try
    {
        takeUpValuesForEveryVoiceBelow (*signalPath);
    }
    catch (...)
    {
    }

    if (started >= 0 && (double) (ovra::threadCpuNanoseconds() - started) > blockNanoseconds (numSamples))
        numLateTakeUps.store (numLateTakeUps.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

double DspNetwork::blockNanoseconds (int numSamples) const noexcept
{
    return (double) numSamples / juce::jmax (1.0, preparedSampleRate.load (std::memory_order_relaxed)) * 1.0e9;
}

juce::int64 DspNetwork::startLateCount() const noexcept
{
    return countsLate.load (std::memory_order_relaxed) ? ovra::threadCpuNanoseconds() : -1;
}

void DspNetwork::countRenderedBlock (juce::int64 startedNs, int numSamples) noexcept
{
    // Only a renderer holding the network lock counts, so a load and a store do: an increment
    // would be a locked instruction on every block.
    if (startedNs >= 0)
    {
        if ((double) (ovra::threadCpuNanoseconds() - startedNs) > blockNanoseconds (numSamples))
            numLate.store (numLate.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    numRendered.store (numRendered.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);

    if (lastRenderer.load (std::memory_order_relaxed) != &renderingThreadMark)
        lastRenderer.store (&renderingThreadMark, std::memory_order_relaxed);
}

bool DspNetwork::renderVoice (ProcessBlockData& d, int voice, bool clearFirst) noexcept
{
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
    {
        numBusy.fetch_add (1);
        return false;
    }

    // Queued values and the nodes' modulation reach parameter setters under the lock: they need
    // not count themselves against a setter swap (which takes the lock).
    const RenderingLockMark mark (this);
    handOnPending();

    if (! canRender (d.numSamples) || d.numChannels > maxChannels)
        return false;

    takeUpValuesForEveryVoice (d.numSamples);

    if (clearFirst)
        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::clear (d.data[c], d.numSamples);

    const auto started = startLateCount();

    try
    {
        ScopedVoiceSetter sv (*this, voice == keepVoice ? getVoiceIndex() : voice);
        signalPath->process (d);
    }
    catch (...)
    {
    }

    countRenderedBlock (started, d.numSamples);
    return true;
}

void DspNetwork::handleVoiceEvent (const ovra::OvraEvent& e, int voice) noexcept
{
    deliver ({ e, voice, false });
}

void DspNetwork::resetVoice (int voice) noexcept
{
    deliver ({ {}, voice, true });
}

void DspNetwork::deliver (Pending p) noexcept
{
    // The voice is the one current now, also when the call is handed on later.
    if (p.voiceIndex == keepVoice)
        p.voiceIndex = getVoiceIndex();

    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
    {
        queue (p);
        return;
    }

    handOnPending();
    apply (p);
}

void DspNetwork::apply (Pending& p) noexcept
{
    if (signalPath == nullptr)
        return;

    try
    {
        ScopedVoiceSetter sv (*this, p.voiceIndex);

        if (p.parameterIndex >= 0)
            storeParameterValue (p.parameterIndex, p.parameterValue);
        else if (p.isReset)
            signalPath->reset();
        else
            signalPath->handleEvent (p.event);
    }
    catch (...)
    {
    }
}

// ---------------------------------------------------------------------------------- parameters

int DspNetwork::getNumParameters() const noexcept
{
    return signalPath != nullptr ? signalPath->getNumParameters() : 0;
}

double DspNetwork::getParameterValue (int index) const noexcept
{
    if (signalPath != nullptr)
        if (auto* p = signalPath->getParameter (index))
            return p->getValue();

    return 0.0;
}

void DspNetwork::storeParameterValue (int index, double value) noexcept
{
    if (signalPath != nullptr)
        if (auto* p = signalPath->getParameter (index))
            p->storeVoiceValue (value);
}

void DspNetwork::storeRootParameterValue (int index, double value) noexcept
{
    Pending p;
    p.voiceIndex = getVoiceIndex();
    p.parameterIndex = index;
    p.parameterValue = value;

    if (index < 0)
        return;

    {
        const juce::ScopedTryLock sl (lock);

        if (sl.isLocked())
        {
            // Only the audio thread hands the queue on: it is also its only writer.
            if (isAudioThread())
                handOnPending();

            apply (p);
            return;
        }
    }

    if (isAudioThread())
    {
        queue (p);
        return;
    }

    const juce::ScopedLock sl (lock);
    apply (p);
}

bool DspNetwork::isAudioThread() const noexcept
{
    if (auto* processor = getThisAsProcessor())
        if (auto* mc = processor->getMainController())
            return mc->getKillStateHandler().getCurrentThread() == ovra::MainController::KillStateHandler::AudioThread;

    return false;
}

// ---------------------------------------------------------------------------------- holder

DspNetwork::Holder::Holder() = default;

DspNetwork::Holder::~Holder()
{
    masterReference.clear();
    activeNetwork.store (nullptr);
    networks.clear();
}

DspNetwork* DspNetwork::Holder::findOrCreateNetwork (const juce::String& id)
{
    for (auto* n : networks)
        if (n->getId() == id)
            return n;

    juce::ValueTree v (PropertyIds::Network);
    v.setProperty (PropertyIds::ID, id, nullptr);

    juce::ValueTree root (PropertyIds::Node);
    root.setProperty (PropertyIds::FactoryPath, "container.chain", nullptr);
    root.setProperty (PropertyIds::ID, id, nullptr);
    v.appendChild (root, nullptr);

    auto* n = networks.add (new DspNetwork (this, v, isPolyphonic()));
    activeNetwork.store (n, std::memory_order_release);
    return n;
}

juce::StringArray DspNetwork::Holder::listNetworkIds() const
{
    juce::StringArray ids;

    for (auto* n : networks)
        ids.add (n->getId());

    return ids;
}

void DspNetwork::Holder::writeNetworks (juce::ValueTree& state) const
{
    if (networks.isEmpty())
        return;

    juce::ValueTree child (PropertyIds::Networks);

    for (auto* n : networks)
        child.appendChild (n->getValueTree().createCopy(), nullptr);

    state.appendChild (child, nullptr);
}

void DspNetwork::Holder::readNetworks (const juce::ValueTree& state)
{
    const auto stored = state.getChildWithName (PropertyIds::Networks);

    if (! stored.isValid())
        return;

    // Built before the audio lock is taken; only the exchange happens under it.
    juce::ReferenceCountedArray<DspNetwork> newNetworks;

    for (const auto& child : stored)
        newNetworks.add (new DspNetwork (this, child.createCopy(), isPolyphonic()));

    replaceNetworks (newNetworks);
}

void DspNetwork::Holder::releaseNetworks()
{
    juce::ReferenceCountedArray<DspNetwork> none;
    replaceNetworks (none);
}

void DspNetwork::Holder::replaceNetworks (juce::ReferenceCountedArray<DspNetwork>& newNetworks)
{
    // A processor that never had networks keeps the audio lock out of its restore and its end.
    if (networks.isEmpty() && newNetworks.isEmpty())
        return;

    auto* audioLock = getNetworkAudioLock();

    if (audioLock != nullptr)
        audioLock->enter();

    activeNetwork.store (newNetworks.getLast().get(), std::memory_order_release);
    networks.swapWith (newNetworks);
    newNetworks.clear(); // the old networks go while the rendering thread cannot use them

    if (audioLock != nullptr)
        audioLock->exit();
}

// ---------------------------------------------------------------------------------- text

juce::ValueTree readNetworkTree (const juce::String& text, juce::Result& result)
{
    const auto trimmed = text.trimStart();

    if (trimmed.startsWithChar ('<'))
        return ovra::BoundedTreeReader::readXml (trimmed, result);

    return ovra::BoundedTreeReader::readCompressedText (trimmed, result);
}
} // namespace vennet
