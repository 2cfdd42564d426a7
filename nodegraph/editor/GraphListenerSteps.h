#pragma once

#include "vq_core/notification/valuetree/ChildListener.h"
#include "vq_core/notification/valuetree/PropertyListener.h"
#include "vq_core/notification/valuetree/RecursivePropertyListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vennet::editor
{
/** The reactions of the graph editor to changes of the network's trees. Each reaction is a step
    function over plain JUCE components, so the graph, its node components and its parameter
    sliders install the same steps through the install functions below and the steps can be
    checked on any component. All of it runs on the message thread (the asynchronous listeners
    deliver there; the rebuild trigger runs inside the tree change, which the editor makes on the
    message thread). */

/** A "Bypassed" change of a tree below the graph: the whole graph repaints only when that tree
    carries a "DynamicBypass" entry (a bypass driven by a macro connection, drawn on the graph). */
void repaintForDynamicBypass (juce::Component& graph, const juce::ValueTree& changedTree);

/** A child added to or removed from the graph's tree: a "Node" child asks for the rebuild (an
    asynchronous update, so several children before it runs give one rebuild); other types do
    nothing. */
void triggerRebuildForChild (juce::AsyncUpdater& rebuild, const juce::ValueTree& child);

/** "ID" or "NumChannels" of a node component's tree: the component repaints; "NumChannels" also
    repaints the parent (the channel count changes the cables around the node). */
void repaintForNodeProperty (juce::Component& nodeComponent, const juce::Identifier& id);

/** "Value" of a parameter tree: the slider takes the value without telling its listeners, so no
    value goes back to the parameter, and repaints. A value that is not a finite number is
    ignored. */
void followParameterValue (juce::Slider& slider, const juce::var& value);

/** Installs the dynamic-bypass repaint on "Bypassed" of every tree below networkTree
    (asynchronous). */
void installDynamicBypassRepaint (ovra::valuetree::RecursivePropertyListener& l, juce::ValueTree networkTree, juce::Component& graph);

/** Installs the rebuild trigger on the children of graphTree (synchronous; the current children
    announce themselves at once, which asks for one rebuild when there are nodes). */
void installRebuildTrigger (ovra::valuetree::ChildListener& l, juce::ValueTree graphTree, juce::AsyncUpdater& rebuild);

/** Installs the node component's repaint on "ID" and "NumChannels" of its node tree
    (asynchronous). */
void installNodeRepaint (ovra::valuetree::PropertyListener& l, juce::ValueTree nodeTree, juce::Component& nodeComponent);

/** Installs the slider follow on "Value" of its parameter tree (asynchronous). */
void installSliderFollow (ovra::valuetree::PropertyListener& l, juce::ValueTree parameterTree, juce::Slider& slider);
} // namespace vennet::editor
