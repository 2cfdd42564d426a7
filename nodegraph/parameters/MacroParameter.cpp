/*
 * Turns the connection trees of a container's parameter into one function that passes each value
 * on to the connected parameters and bypass states. Listeners on the trees call updateConnections,
 * which makes one Connection per tree, removes trees that resolve to nothing, asks each kept
 * connection for its step and installs the steps as one fan-out. The trees are the lasting state:
 * a rebuild drops the connection objects and makes new ones, so a raw pointer to one must not be
 * kept across a change. Adding a connection appends a tree and leaves the rest to the listener.
 */
#include "nodegraph/parameters/MacroParameter.h"

#include "jit/compiler/NodeCallbacks.h"
#include "nodegraph/parameters/ConnectionSteps.h"
#include "nodegraph/parameters/ParameterData.h"

#include <vector>

namespace vennet
{
using MacroParameter = NodeContainer::MacroParameter;

// ---------------------------------------------------------------------------------- connection

MacroParameter::Connection::Connection (NodeBase* containerNode, MacroParameter* m, const juce::ValueTree& d)
    : ConnectionBase (containerNode != nullptr ? containerNode->getScriptProcessor() : nullptr, d),
      macro (m),
      converter (PropertyIds::Identity)
{
    watchTargetRemoval (containerNode);

    auto* network = containerNode != nullptr ? containerNode->getRootNetwork() : nullptr;
    auto* node = network != nullptr ? network->findNode (data.getProperty (PropertyIds::NodeId).toString()) : nullptr;

    // With neither a target parameter nor a bypass node the connection counts as invalid, and the
    // rebuild that made it removes its tree.
    if (node == nullptr)
        return;

    const auto parameterId = data.getProperty (PropertyIds::ParameterId).toString();

    // The bypass id is reserved: a node's parameter with the same id is not looked up here.
    if (parameterId != PropertyIds::Bypassed.toString())
    {
        for (int i = 0; i < node->getNumParameters(); ++i)
        {
            if (auto* p = node->getParameter (i); p->getId() == parameterId)
            {
                targetParameter = p;
                break;
            }
        }

        if (targetParameter != nullptr)
        {
            // A change of the operation starts the target from neutral modulation (the stored
            // operation, announced at once, is no change).
            opTypeResetListener.setCallback (data, { PropertyIds::OpType }, ovra::valuetree::AsyncMode::Synchronously,
                                             [this, announced = false] (const juce::Identifier&, const juce::var&) mutable
                                             {
                                                 if (! std::exchange (announced, true))
                                                     return;

                                                 if (targetParameter != nullptr)
                                                     targetParameter->resetModulation();
                                             });
        }
    }
    else
    {
        bypassNode = node;
        // Two levels up, past "Connections", is the macro's own parameter tree; the range read
        // further down is the connection's.
        const auto macroRangeOfTree = createRangeFromTree (data.getParent().getParent());
        // A macro range that ends at 127 gives 127, one that ends at 0.5 gives 1, and one that
        // ends at 20000 gives 9000.
        bypassScale = juce::jlimit (1.0, 9000.0, macroRangeOfTree.end);
    }

    // A tree without a converter keeps the Identity set in the initialiser list.
    if (const auto c = data.getProperty (PropertyIds::Converter).toString(); c.isNotEmpty())
        converter = juce::Identifier (c);

    range = createRangeFromTree (data);
    inverted = (bool) data.getProperty (PropertyIds::Inverted);
}

MacroParameter::Connection::~Connection() = default;

// The first match decides: a bypass node, then an expression, then the converter. An expression
// replaces the conversion whole, so range, inversion and converter have no part in it.
connection::Step MacroParameter::Connection::createCallback()
{
    if (auto* node = bypassNode.get())
        return connection::makeBypassStep (node, connection::BypassDecision::fromRanges (range, bypassScale, inverted));

    // The operation is the last step of either chain below, which hands it the finished value.
    auto op = connection::makeOperationStep (targetParameter, opType);
    expression = data.getProperty (PropertyIds::Expression).toString();

    if (expression.isNotEmpty())
    {
        tumo::JitExpression::Ptr e (new tumo::JitExpression (expression, macro));

        // An expression that does not compile passes the value on unchanged.
        return connection::makeExpressionStep (e->isValid() ? e : nullptr, op);
    }

    return connection::makeConversionSteps (converter, range, inverted, op);
}

// ---------------------------------------------------------------------------------- macro parameter

MacroParameter::MacroParameter (NodeBase* containerNode, const juce::ValueTree& parameterTree)
    : NodeBase::Parameter (containerNode, parameterTree)
{
    using Mode = ovra::valuetree::AsyncMode;
    // Created before the listeners are set, so that they have a tree to attach to even when
    // nothing is connected yet.
    auto connectionTree = getOrCreateConnectionTree();

    rangeListener.setCallback (connectionTree, getValueTransformIds(), Mode::Synchronously,
                               [this] (juce::ValueTree t, const juce::Identifier& id) { connectionPropertyChanged (t, id); });
    expressionListener.setCallback (connectionTree, { PropertyIds::Expression }, Mode::Synchronously,
                                    [this] (juce::ValueTree t, const juce::Identifier& id) { connectionPropertyChanged (t, id); });
    connectionsListener.setCallback (connectionTree, Mode::Synchronously,
                                     [this] (juce::ValueTree child, bool wasAdded) { connectionAddedOrRemoved (child, wasAdded); });

    // Child notifications that arrive before the flag is set do not rebuild; this one walk covers
    // the trees already there.
    updateConnections();
    initialised = true;
}

MacroParameter::~MacroParameter()
{
    // Connections hold a plain pointer to this macro, so its references to them go while its
    // members still exist.
    connections.clear();
}

juce::ValueTree MacroParameter::getOrCreateConnectionTree()
{
    auto* node = getContainerNode();
    return data.getOrCreateChildWithName (PropertyIds::Connections, node != nullptr ? node->getUndoManager() : nullptr);
}

MacroParameter::Connection* MacroParameter::getConnection (int index) const noexcept
{
    // An index out of range gives null.
    return connections[index].get();
}

bool MacroParameter::hasConnectionTo (const NodeBase::Parameter* target) const
{
    // Targets are compared by address. A bypass connection has no target parameter and so matches
    // no real one.
    for (auto* c : connections)
        if (c->getTargetParameter() == target)
            return true;

    return false;
}

// The old value path keeps running until replaceCallback swaps it. That call waits for running
// setter calls to return, so a rebuild must not start inside this macro's own setter.
void MacroParameter::updateConnections()
{
    macroRange = createRangeFromTree (data);
    connections.clear();

    auto connectionTree = data.getChildWithName (PropertyIds::Connections);

    // An unresolvable tree is removed (without undo) and the walk goes on with the trees after
    // it, during construction as in any later rebuild. The removal's own notification does not
    // rebuild again: this walk finishes the same list, without recursing once per removed tree.
    for (int i = 0; i < connectionTree.getNumChildren();)
    {
        auto child = connectionTree.getChild (i);
        Connection::Ptr c (new Connection (getContainerNode(), this, child));

        if (c->isValidConnection())
        {
            connections.add (c);
            // Only a kept tree advances the index. With the second of three trees removed, the
            // third moves to index 1 and is read next.
            ++i;
            continue;
        }

        // The failed connection is released before its tree leaves the list.
        c = nullptr;
        const juce::ScopedValueSetter<bool> ownRemoval (removingOwnTree, true);
        connectionTree.removeChild (child, nullptr);
    }

    if (connections.isEmpty())
    {
        // Installs a setter that does nothing; without it the macro would go on driving targets
        // whose connections are gone.
        replaceCallback ({});
        return;
    }

    std::vector<connection::Step> callbacks;
    callbacks.reserve ((size_t) connections.size());

    for (auto* c : connections)
        callbacks.push_back (c->createCallback());

    replaceCallback (connection::makeFanOut (macroRange, std::move (callbacks)));
}

void MacroParameter::connectionPropertyChanged (juce::ValueTree tree, const juce::Identifier&)
{
    auto* node = getContainerNode();
    // Must precede the rebuild, because each new Connection reads the inverted flag from its tree.
    updateInvertedFlag (tree, &rangeListener, node != nullptr ? node->getUndoManager() : nullptr);
    updateConnections();
}

void MacroParameter::connectionAddedOrRemoved (juce::ValueTree child, bool wasAdded)
{
    auto* node = getContainerNode();

    // The removed tree still carries its properties, so the node whose bypass it drove can be
    // found and its dynamic bypass mark cleared.
    if (! wasAdded && node != nullptr)
    {
        if (auto* network = node->getRootNetwork())
        {
            auto* target = network->findNode (child.getProperty (PropertyIds::NodeId).toString());

            if (target != nullptr && child.getProperty (PropertyIds::ParameterId).toString() == PropertyIds::Bypassed.toString())
                target->getValueTree().removeProperty (PropertyIds::DynamicBypass, node->getUndoManager());
        }
    }

    if (initialised && ! removingOwnTree)
        updateConnections();
}

juce::var MacroParameter::addTargetConnection (NodeBase::Parameter* target)
{
    if (target == nullptr)
        return {};

    for (auto* c : connections)
        if (c->getTargetParameter() == target)
            return juce::var (c);

    auto* targetNode = target->parent.get();

    if (targetNode == nullptr)
        return {};

    // The properties are set without undo while the tree stands alone; the append below is the one
    // undoable step.
    juce::ValueTree c (PropertyIds::Connection);
    c.setProperty (PropertyIds::NodeId, targetNode->readId(), nullptr);
    c.setProperty (PropertyIds::ParameterId, target->getId(), nullptr);
    c.setProperty (PropertyIds::Converter, PropertyIds::Identity.toString(), nullptr);
    c.setProperty (PropertyIds::OpType, PropertyIds::SetValue.toString(), nullptr);
    // The connection starts with a copy of the target's range, which can then be edited on its
    // own.
    storeRangeInTree (c, createRangeFromTree (target->data), nullptr);
    c.setProperty (PropertyIds::Expression, "", nullptr);

    auto* node = getContainerNode();
    // The child listener is synchronous, so the rebuild has run by the time this returns, and the
    // lines below read the new list.
    getOrCreateConnectionTree().appendChild (c, node != nullptr ? node->getUndoManager() : nullptr);

    if (connections.isEmpty())
        return juce::var (static_cast<juce::ReferenceCountedObject*> (nullptr));

    return juce::var (connections.getLast().get());
}
} // namespace vennet
