#pragma once

#include "nodegraph/containers/NodeContainer.h"

namespace vennet
{
/** What the source export of one container collects, and the five writers of the statements of
    the generated createParameters: node registration, parameter defaults, node properties,
    internal modulation and the callbacks of the container parameters.

    Built for one export on the message thread (by NodeContainer::createCppClass); the
    writers read the trees and node objects and take no lock. Reading creates the missing
    "Properties", "Connections" and "ModulationTargets" children, through the undo manager. */
struct CppExportContext
{
    /** One leaf node: its ID and the child indices from the exported container down to it. */
    struct NodeEntry
    {
        /** 0: the registration line, 1: the lookup of the node by its path, 2: the quoted ID;
            empty for any other kind. */
        juce::String toCode (int kind) const;

        juce::String nodeId;
        juce::Array<int> path;
    };

    /** One connection or modulation target while a callback is written. */
    struct CallbackTarget
    {
        /** "param_target", "bypass_target" or "mod_target" and a counter. */
        juce::String variableName;
        bool inverted = false;
        /** The op text when the target is a combined parameter, else empty. */
        juce::String callName;
        /** The rewritten maths expression; empty without one. */
        juce::String expression;
    };

    /** Collects the nodes and leaf entries below the container. */
    explicit CppExportContext (NodeContainer& exported);

    /** The text of the data a node's object reads from its host processor (EmbeddedDataUser);
        empty for a node without such data. The node library installs it at start. */
    using EmbeddedDataWriter = juce::String (*) (NodeBase&);
    static void setEmbeddedDataWriter (EmbeddedDataWriter writer) noexcept;

    /** "Embedded data": one restoreEmbeddedData line per leaf whose object reads data of its
        host, before the registration (the object's parameters may depend on it); empty when no
        leaf has any. */
    juce::String createEmbeddedData() const;

    /** One registerNode line per entry, then a line feed. */
    juce::String createRegistrationLines() const;

    /** "Parameter Initalisation": one setParameterDefault line per parameter of every node. */
    juce::String createParameterInitialisation() const;

    /** "Setting node properties": one setNodeProperty line per property (a code node's "Code"
        excepted, which its class text holds). */
    juce::String createNodeProperties() const;

    /** The block that defines the macro parameter's ParameterData with its callback; inner
        parameters are named after their container and go to internalParameterList. */
    juce::String createParameterDefinition (NodeContainer::MacroParameter& parameter, bool isInner) const;

    /** The block that links a modulation source with targets to them; empty otherwise. */
    juce::String createInternalModulation (NodeBase& node) const;

    /** Every "Math." becomes "ravir::" (the compiled build's maths namespace). */
    static juce::String convertExpression (const juce::String& expression);

    NodeBase::List nodes;
    NodeContainer* container;
    juce::Array<NodeEntry> entries;
};
} // namespace vennet
