#include "nodegraph/containers/NodeContainer.h"

#include "nodegraph/containers/DetachedPrepare.h"
#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/nodes/ModulationSourceNode.h"
#include "nodegraph/parameters/MacroParameter.h"

namespace vennet
{

NodeContainer::ScopedNetworkLock::ScopedNetworkLock (const NodeContainer& c)
    : lock (DetachedPrepare::getNetworkLock() != nullptr ? nullptr : c.getNetworkLock())
{
    if (lock != nullptr)
        lock->enter();
}

NodeContainer::ScopedNetworkLock::~ScopedNetworkLock()
{
    if (lock != nullptr)
        lock->exit();
}

NodeContainer::NodeContainer() = default;

NodeContainer::~NodeContainer() = default;

juce::CriticalSection* NodeContainer::getNetworkLock() const
{
    if (auto* n = asNode().getRootNetwork())
        return &n->getNetworkLock();

    return nullptr;
}

juce::ValueTree NodeContainer::getNodesTree()
{
    auto& node = asNode();
    return node.getValueTree().getOrCreateChildWithName (PropertyIds::Nodes, node.getUndoManager());
}

void NodeContainer::initListeners()
{
    using Mode = ovra::valuetree::AsyncMode;
    auto& node = asNode();

    nodesListener.setCallback (getNodesTree(), Mode::Synchronously,
                               [this] (juce::ValueTree child, bool wasAdded) { nodeAddedOrRemoved (child, wasAdded); });

    parametersListener.setCallback (node.getValueTree().getOrCreateChildWithName (PropertyIds::Parameters, node.getUndoManager()),
                                    Mode::Synchronously,
                                    [this] (juce::ValueTree child, bool wasAdded) { parameterAddedOrRemoved (child, wasAdded); });

    channelListener.setCallback (node.getValueTree(), { PropertyIds::NumChannels }, Mode::Synchronously,
                                 [this] (juce::ValueTree tree, const juce::Identifier& id) { numChannelsChanged (tree, id); });
}

void NodeContainer::addNode (NodeBase::Ptr node)
{
    if (node == nullptr)
        return;

    auto& self = asNode();

    if (auto* n = self.getRootNetwork())
        n->addNodeObject (node.get());

    auto tree = node->getValueTree();

    if (tree.getParent().isValid())
        tree.getParent().removeChild (tree, self.getUndoManager());

    getNodesTree().appendChild (tree, self.getUndoManager());
}

// ---------------------------------------------------------------------------------- listeners

void NodeContainer::nodeAddedOrRemoved (juce::ValueTree child, bool wasAdded)
{
    auto* network = asNode().getRootNetwork();
    auto* node = network != nullptr ? network->getNodeForValueTree (child) : nullptr;

    if (node == nullptr)
        return;

    // Unprepared (a tree being built), the list changes in place: a copy per child would make
    // building a container of n children cost n squared. A container that shares its channels out
    // changes the list, the shares and the prepare under one lock, so no block meets one without
    // the others.
    const bool inPlace = ! isPrepared() || childSpecsFollowTheList();

    if (wasAdded)
    {
        // Only a node this container adopted can be in its list: a container of thousands of
        // children would otherwise search the whole list for every child it takes.
        if (node->getAdoptingParent() == &asNode())
            for (const auto& w : childNodes)
                if (w.get() == node)
                    return;

        node->setParentNode (&asNode());

        // Children arrive in the tree's order while a tree is built: the next place in the list
        // is checked first, so taking thousands of children does not search the tree for each.
        const auto nodesTree = getNodesTree();
        const int next = childNodes.size();
        const int index = nodesTree.getChild (next) == child ? next : nodesTree.indexOf (child);

        if (inPlace)
        {
            const juce::ScopedLock sl (network->getNetworkLock());
            childNodes.insert (juce::isPositiveAndBelow (index, childNodes.size()) ? index : -1, node);
            numChannelsChanged (asNode().getValueTree(), PropertyIds::NumChannels);
            return;
        }

        // No renderer reaches the node before it is listed, so it is prepared without the lock;
        // the children listed already keep what they were prepared with.
        {
            const DetachedPrepare detached (network->getNetworkLock());
            prepareChild (*node);
        }

        auto list = childNodes;
        list.insert (juce::isPositiveAndBelow (index, list.size()) ? index : -1, node);
        replaceChildList (list);
        return;
    }

    node->setParentNode (nullptr);

    if (inPlace)
    {
        const juce::ScopedLock sl (network->getNetworkLock());

        for (int i = childNodes.size(); --i >= 0;)
            if (childNodes.getReference (i).get() == node)
                childNodes.remove (i);

        numChannelsChanged (asNode().getValueTree(), PropertyIds::NumChannels);
        return;
    }

    auto list = childNodes;

    for (int i = list.size(); --i >= 0;)
        if (list.getReference (i).get() == node)
            list.remove (i);

    // The remaining children keep what they were prepared with.
    replaceChildList (list);

    // What their prepare also did: the sources among them look their targets up again, so that
    // a connection into the node that left the signal path turns off.
    for (auto* n : collectAllNodes())
        if (auto* source = dynamic_cast<ModulationSourceNode*> (n))
            source->checkTargets();
}

void NodeContainer::replaceChildList (ChildList& next)
{
    auto* network = asNode().getRootNetwork();

    if (network == nullptr || ! isPrepared())
    {
        const ScopedNetworkLock sl (*this);
        childNodes.swapWith (next);
        return;
    }

    network->runBetweenBlocks ([this, &next]() noexcept { childNodes.swapWith (next); });
}

void NodeContainer::NodesListener::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    auto* network = owner.asNode().getRootNetwork();

    if (network == nullptr || parent != owner.getNodesTree())
        return;

    // A move inside "Nodes" (moveChild) reorders the list to the tree's order.
    ChildList reordered;

    for (const auto& child : parent)
        if (auto* node = network->getNodeForValueTree (child))
            for (const auto& w : owner.childNodes)
                if (w.get() == node)
                    reordered.add (w);

    if (! owner.isPrepared() || owner.childSpecsFollowTheList())
    {
        const juce::ScopedLock sl (network->getNetworkLock());
        owner.childNodes.swapWith (reordered);
        owner.numChannelsChanged (owner.asNode().getValueTree(), PropertyIds::NumChannels);
        return;
    }

    // The children keep their specs in any order.
    owner.replaceChildList (reordered);
}

NodeBase::Parameter* NodeContainer::createParameterFor (const juce::ValueTree& parameterTree)
{
    return new MacroParameter (&asNode(), parameterTree);
}

void NodeContainer::parameterAddedOrRemoved (juce::ValueTree child, bool wasAdded)
{
    auto& node = asNode();

    // The owner's parameter handler writes the root's parameters from other threads under the
    // network lock: the list changes under it too.
    const ScopedNetworkLock sl (*this);

    if (wasAdded)
    {
        node.addParameter (createParameterFor (child));
        return;
    }

    for (int i = 0; i < node.getNumParameters(); ++i)
    {
        if (node.getParameter (i)->data == child)
        {
            node.removeParameter (i);
            return;
        }
    }
}

void NodeContainer::numChannelsChanged (juce::ValueTree tree, const juce::Identifier&)
{
    if (tree == asNode().getValueTree())
    {
        // The guard also covers the container's own change: the children's counts that a
        // distribution writes are part of this change, not new ones.
        const juce::ScopedValueSetter<bool> guard (channelGuard, true);
        channelLayoutChanged (nullptr);
        prepareAgain();
        return;
    }

    if (channelGuard || tree.getParent() != getNodesTree())
        return;

    auto* network = asNode().getRootNetwork();
    auto* child = network != nullptr ? network->getNodeForValueTree (tree) : nullptr;

    const juce::ScopedValueSetter<bool> guard (channelGuard, true);
    channelLayoutChanged (child);
    prepareAgain();
}

void NodeContainer::prepareAgain()
{
    if (! isPrepared())
        return;

    PrepareSpecs specs;
    specs.numChannels = asNode().readNumChannels();
    specs.blockSize = storedBlockSize;
    specs.sampleRate = storedSampleRate;
    specs.voiceIndex = storedVoiceIndex;
    asNode().prepare (specs);
}

// ---------------------------------------------------------------------------------- preparing

void NodeContainer::initPrepareSpecs (PrepareSpecs& specs)
{
    {
        // Prepares never run on the audio thread, so waiting for the lock is safe here.
        const ScopedNetworkLock sl (*this);

        storedNumChannels = specs.numChannels;
        storedSampleRate = specs.sampleRate;
        storedBlockSize = specs.blockSize;
        storedVoiceIndex = specs.voiceIndex;
    }

    specs.sampleRate = getPreparedSampleRate();
    specs.blockSize = getPreparedBlockSize();
}

PrepareSpecs NodeContainer::getChildSpecs (const NodeBase&) const
{
    PrepareSpecs specs;
    specs.numChannels = storedNumChannels;
    specs.blockSize = getPreparedBlockSize();
    specs.sampleRate = getPreparedSampleRate();
    specs.voiceIndex = storedVoiceIndex;
    return specs;
}

void NodeContainer::prepareChild (NodeBase& child)
{
    const auto specs = getChildSpecs (child);
    child.prepare (specs);
    child.prepareParameters (specs);
    child.reset();
}

void NodeContainer::prepareNodes (PrepareSpecs specs)
{
    initPrepareSpecs (specs);
    forEachChild ([this] (NodeBase& n) { prepareChild (n); });
}

void NodeContainer::resetNodes()
{
    forEachChild ([] (NodeBase& n) { n.reset(); });
}

// ---------------------------------------------------------------------------------- polyphony

bool NodeContainer::isPolyphonicContainer() const
{
    if (auto* parent = dynamic_cast<const NodeContainer*> (asNode().findParentNode()))
        return parent->isPolyphonicContainer();

    auto* network = asNode().getRootNetwork();
    return network != nullptr && network->isPolyphonic();
}

bool NodeContainer::hasPolyphonicNodes() const
{
    if (! isPolyphonicContainer())
        return false;

    bool found = false;

    forEachChild ([&] (NodeBase& n)
                  {
                      if (auto* c = dynamic_cast<NodeContainer*> (&n))
                          found = found || c->hasPolyphonicNodes();
                      else
                          found = found || n.isPolyphonic();
                  });

    return found;
}

// ---------------------------------------------------------------------------------- subscripts

void NodeContainer::assign (int index, juce::var newValue)
{
    auto* undo = asNode().getUndoManager();
    auto nodes = getNodesTree();

    if (auto* node = dynamic_cast<NodeBase*> (newValue.getObject()))
    {
        auto tree = node->getValueTree();

        if (tree == asNode().getValueTree() || asNode().getValueTree().isAChildOf (tree))
            throwScriptError ("can't move node " + node->readId() + " into itself");

        if (auto parent = tree.getParent(); parent.isValid())
            parent.removeChild (tree, undo);

        nodes.addChild (tree, juce::isPositiveAndBelow (index, nodes.getNumChildren()) ? index : -1, undo);
        return;
    }

    if (juce::isPositiveAndBelow (index, nodes.getNumChildren()))
        nodes.removeChild (index, undo);
}

juce::var NodeContainer::getAssignedValue (int index) const
{
    if (auto* n = getChildNode (index))
        return juce::var (n);

    return juce::var (static_cast<juce::ReferenceCountedObject*> (nullptr));
}

} // namespace vennet
