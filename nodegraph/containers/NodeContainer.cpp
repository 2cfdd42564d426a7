#include "nodegraph/containers/NodeContainer.h"

#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/parameters/MacroParameter.h"

namespace vennet
{

NodeContainer::ScopedNetworkLock::ScopedNetworkLock (const NodeContainer& c) : lock (c.getNetworkLock())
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

        const juce::ScopedLock sl (network->getNetworkLock());

        if (juce::isPositiveAndBelow (index, childNodes.size()))
            childNodes.insert (index, node);
        else
            childNodes.add (node);

        numChannelsChanged (asNode().getValueTree(), PropertyIds::NumChannels);
        return;
    }

    node->setParentNode (nullptr);

    const juce::ScopedLock sl (network->getNetworkLock());

    for (int i = childNodes.size(); --i >= 0;)
        if (childNodes.getReference (i).get() == node)
            childNodes.remove (i);

    numChannelsChanged (asNode().getValueTree(), PropertyIds::NumChannels);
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

    const juce::ScopedLock sl (network->getNetworkLock());
    owner.childNodes.swapWith (reordered);
    owner.numChannelsChanged (owner.asNode().getValueTree(), PropertyIds::NumChannels);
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

        storedSampleRate = specs.sampleRate;
        storedBlockSize = specs.blockSize;
        storedVoiceIndex = specs.voiceIndex;
    }

    specs.sampleRate = getPreparedSampleRate();
    specs.blockSize = getPreparedBlockSize();
}

void NodeContainer::prepareNodes (PrepareSpecs specs)
{
    initPrepareSpecs (specs);

    forEachChild ([&] (NodeBase& n)
                  {
                      n.prepare (specs);
                      n.prepareParameters (specs);
                      n.reset();
                  });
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
    const ScopedNetworkLock sl (*this);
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
