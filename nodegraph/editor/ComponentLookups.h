#pragma once

#include "nodegraph/editor/DspNetworkGraph.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vennet
{
class NodeBase;
class NodeComponent;

/** How the editor finds its own components: the showing node view of a node, a component
    reference as a node view, and the script processors the editor can name. The walk over showing
    children is the canvas's `DspNetworkGraph::collectShowingChildren`; these build on it.
    Message thread only, except where said. */

/** The graph's first showing node view (depth first in child order) whose node is that node;
    null when none shows it: a folded-away, hidden or deleted node, or a null node. */
NodeComponent* findShowingNodeComponent (const DspNetworkGraph& graph, const NodeBase* node);

/** The referenced component as a node view; null when the reference is empty (never set, or its
    component was deleted) or the component is of another kind. */
NodeComponent* asNodeComponent (const juce::Component::SafePointer<juce::Component>& component);

/** Appends the ID of every script processor of the instrument, in the processor iterator's order
    (depth first, a parent before its children). The instrument is reached through the main
    controller of the floating tile that holds the editor component (or that the component is);
    without one nothing is appended. The walk holds the main controller's iterator lock, so a
    thread that changes the tree or walks it under that lock makes this wait. Not on the audio
    thread. */
void listScriptProcessorIds (const juce::Component& editorComponent, juce::StringArray& ids);
} // namespace vennet
