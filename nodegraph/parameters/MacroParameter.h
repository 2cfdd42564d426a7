#pragma once

#include "jit/scopes/DebugHandlers.h"
#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/parameters/ConnectionBase.h"
#include "nodegraph/parameters/ConnectionSteps.h"
#include "vq_core/notification/valuetree/ChildListener.h"
#include "vq_core/notification/valuetree/RecursivePropertyListener.h"

namespace tumo
{
class JitExpression;
}

namespace vennet
{
/** A parameter of a container without DSP of its own: every value it receives goes, normalised
    through the macro's own range, to its connections in tree order, each of which drives a
    parameter of a node or a node's bypass state. The container makes one per "Parameter" tree
    under its "Parameters"; the macros of a network's top container are its processor's
    parameters.

    The value path is rebuilt from the "Connection" trees under "Connections" whenever they or
    their value-transform properties change (message or script thread, synchronously), and swapped
    in whole, so a caller on any thread runs either the old or the new set of connections. It
    refers to the targets, never to connection objects. Expression messages are dropped. */
class NodeContainer::MacroParameter : public NodeBase::Parameter,
                                      public tumo::jit::DebugHandler
{
public:
    class Connection;

    MacroParameter (NodeBase* containerNode, const juce::ValueTree& parameterTree);
    ~MacroParameter() override;

    /** The "Connections" child of the parameter's tree, appended (through the undo manager) when
        missing. */
    juce::ValueTree getOrCreateConnectionTree();

    /** Connects the target (once: an existing connection to it is returned) and gives the
        connection as a script object; an empty object value when none could be built. */
    juce::var addTargetConnection (NodeBase::Parameter* target);

    /** Rebuilds every connection from the trees and swaps in the new value path. */
    void updateConnections();

    void connectionPropertyChanged (juce::ValueTree tree, const juce::Identifier& id);
    void connectionAddedOrRemoved (juce::ValueTree child, bool wasAdded);

    int getNumConnections() const noexcept { return connections.size(); }
    Connection* getConnection (int index) const noexcept;
    bool hasConnectionTo (const NodeBase::Parameter* target) const;
    const juce::NormalisableRange<double>& getMacroRange() const noexcept { return macroRange; }

    void logMessage (const juce::String&) override {}

private:
    NodeBase* getContainerNode() const { return parent.get(); }

    juce::NormalisableRange<double> macroRange;
    ovra::valuetree::ChildListener connectionsListener;
    ovra::valuetree::RecursivePropertyListener rangeListener;
    ovra::valuetree::RecursivePropertyListener expressionListener;
    juce::ReferenceCountedArray<Connection> connections;
    bool initialised = false;
    bool removingOwnTree = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroParameter)
};

/** One "Connection" tree of a macro parameter, resolved when the macro rebuilds: a target
    parameter (with its operation, range, converter or expression) or a node's bypass state. */
class NodeContainer::MacroParameter::Connection : public ConnectionBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Connection>;

    Connection (NodeBase* containerNode, MacroParameter* macro, const juce::ValueTree& data);
    ~Connection() override;

    /** The function the macro calls with each normalised value. Built on the rebuilding thread;
        calling it allocates nothing. */
    connection::Step createCallback();

    NodeBase* getBypassNode() const { return bypassNode.get(); }
    bool isValidConnection() const { return targetParameter != nullptr || bypassNode != nullptr; }
    double getBypassScale() const noexcept { return bypassScale; }
    juce::Identifier getConverter() const { return converter; }

private:
    juce::WeakReference<NodeBase> bypassNode;
    double bypassScale = 1.0;
    MacroParameter* macro;
    ovra::valuetree::PropertyListener opTypeResetListener;
    juce::String expression;
    juce::Identifier converter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Connection)
};
} // namespace vennet
