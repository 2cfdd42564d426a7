/*
 * Gives scripts access to a connection's tree and ties that tree's life to its target node. The
 * constructor registers the script functions and keeps opType in step with the tree, while
 * watchTargetRemoval must be called separately, once the tree names its target. Both listeners
 * work on the one shared tree, so script writes and edits made elsewhere take the same path.
 */
#include "nodegraph/parameters/ConnectionBase.h"

#include "nodegraph/parameters/ConnectionSteps.h"

namespace vennet
{
namespace
{
// Must equal the number of names the constructor adds.
constexpr int numConnectionConstants = 6;
} // namespace

struct ConnectionBase::Wrapper
{
    // The unchecked cast holds because the constructor registers these functions on a
    // ConnectionBase.
    static ConnectionBase& self (ApiClass* a) { return *static_cast<ConnectionBase*> (a); }

    static juce::var getLastValue (ApiClass* a) { return self (a).getLastValue(); }

    static juce::var get (ApiClass* a, juce::var id)
    {
        const auto text = id.toString();
        auto& d = self (a).data;

        // Tested before the Identifier is built, since JUCE asserts on an empty name.
        if (text.isEmpty() || ! d.isValid())
            return {};

        return d.getProperty (juce::Identifier (text));
    }

    // Writes without an undo manager, so a script's change cannot be undone, unlike the removal in
    // watchTargetRemoval.
    static juce::var set (ApiClass* a, juce::var id, juce::var value)
    {
        const auto text = id.toString();
        auto& d = self (a).data;

        // setProperty tells the listeners only when the value changed.
        if (text.isNotEmpty() && d.isValid())
            d.setProperty (juce::Identifier (text), value, nullptr);

        return {};
    }
};

ConnectionBase::ConnectionBase (ovra::ScriptObjectOwner* owner, const juce::ValueTree& d)
    : ovra::ConstScriptingObject (owner, numConnectionConstants),
      data (d)
{
    for (const auto* c : { "Enabled", "MinValue", "MaxValue", "SkewFactor", "StepSize", "Expression" })
        addConstant (c, juce::String (c));

    // An unrecognised text returns the opType passed in, so the previous operation stays.
    opTypeListener.setCallback (data, { PropertyIds::OpType }, ovra::valuetree::AsyncMode::Synchronously,
                                [this] (const juce::Identifier&, const juce::var& v) { opType = connection::selectOperation (v.toString(), opType); });

    addFunction ("getLastValue", Wrapper::getLastValue);
    addFunction1 ("get", Wrapper::get);
    addFunction2 ("set", Wrapper::set);
}

ConnectionBase::~ConnectionBase()
{
    targetParameter = nullptr;
}

void ConnectionBase::watchTargetRemoval (NodeBase* owner)
{
    auto* network = owner != nullptr ? owner->getRootNetwork() : nullptr;
    auto* target = network != nullptr ? network->findNode (data.getProperty (PropertyIds::NodeId).toString()) : nullptr;

    if (target == nullptr)
        return;

    // Held weakly because the callback may fire after the network is gone; the lookup then yields
    // null and nothing is removed.
    juce::WeakReference<DspNetwork> weakNetwork (network);
    auto connectionTree = data;
    auto* undo = network->getUndoManager();

    targetRemovalListener.setCallback (target->getValueTree(), [weakNetwork, connectionTree, undo] (juce::ValueTree removed)
    {
        // Copied first: removing the tree rebuilds the macro, which deletes this listener.
        auto tree = connectionTree;
        auto* n = weakNetwork.get();
        auto* node = n != nullptr ? n->getNodeForValueTree (removed) : nullptr;

        // A move also detaches the node's tree, and the connection must survive that.
        if (node == nullptr || node->isBeingMoved())
            return;

        if (auto p = tree.getParent(); p.isValid())
            p.removeChild (tree, undo);
    });
}
} // namespace vennet
