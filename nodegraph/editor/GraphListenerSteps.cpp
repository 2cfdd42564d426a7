/*
 * Connects value tree changes to the editor's repaints, rebuilds and sliders. Each install
 * function registers a callback that passes the change to one of the plain step functions above
 * it, which decides whether anything has to happen. The asynchronous callbacks may run after their
 * component is deleted, so they hold it through a SafePointer and do nothing once it is gone. The
 * rebuild trigger runs synchronously and holds a plain reference instead.
 */
#include "nodegraph/editor/GraphListenerSteps.h"

#include "nodegraph/core/NodeGraphIds.h"

#include <cmath>

namespace vennet::editor
{
void repaintForDynamicBypass (juce::Component& graph, const juce::ValueTree& changedTree)
{
    // A missing property reads as an empty string too, so nodes without a dynamic bypass cause no
    // repaint of the canvas.
    if (changedTree.getProperty (PropertyIds::DynamicBypass).toString().isNotEmpty())
        graph.repaint();
}

void triggerRebuildForChild (juce::AsyncUpdater& rebuild, const juce::ValueTree& child)
{
    // Other child types are ignored. Triggers that arrive before the update has run merge into
    // one, so adding ten nodes in a row leads to a single rebuild.
    if (child.hasType (PropertyIds::Node))
        rebuild.triggerAsyncUpdate();
}

void repaintForNodeProperty (juce::Component& nodeComponent, const juce::Identifier& id)
{
    const bool channels = id == PropertyIds::NumChannels;

    if (! channels && id != PropertyIds::ID)
        return;

    nodeComponent.repaint();

    // A changed channel count repaints the parent as well, whereas a changed ID concerns the
    // component alone.
    if (channels)
        if (auto* parent = nodeComponent.getParentComponent())
            parent->repaint();
}

void followParameterValue (juce::Slider& slider, const juce::var& value)
{
    const double v = (double) value;

    // NaN and infinity are dropped, and the slider keeps its last position.
    if (! std::isfinite (v))
        return;

    // Without notification, so that following the tree isn't reported to the slider's listeners as
    // an edit.
    slider.setValue (v, juce::dontSendNotification);
    slider.repaint();
}

void installDynamicBypassRepaint (ovra::valuetree::RecursivePropertyListener& l, juce::ValueTree networkTree, juce::Component& graph)
{
    juce::Component::SafePointer<juce::Component> g (&graph);

    l.setCallback (networkTree, { PropertyIds::Bypassed }, ovra::valuetree::AsyncMode::Asynchronously,
                   [g] (juce::ValueTree t, const juce::Identifier&)
                   {
                       if (auto* c = g.getComponent())
                           repaintForDynamicBypass (*c, t);
                   });
}

void installRebuildTrigger (ovra::valuetree::ChildListener& l, juce::ValueTree graphTree, juce::AsyncUpdater& rebuild)
{
    // The updater is captured by reference, so it must outlive the listener's callback; a listener
    // that is a member of the updater's own class meets this.
    l.setCallback (graphTree, ovra::valuetree::AsyncMode::Synchronously,
                   [&rebuild] (juce::ValueTree child, bool) { triggerRebuildForChild (rebuild, child); });
}

void installNodeRepaint (ovra::valuetree::PropertyListener& l, juce::ValueTree nodeTree, juce::Component& nodeComponent)
{
    juce::Component::SafePointer<juce::Component> c (&nodeComponent);

    l.setCallback (nodeTree, { PropertyIds::ID, PropertyIds::NumChannels }, ovra::valuetree::AsyncMode::Asynchronously,
                   [c] (const juce::Identifier& id, const juce::var&)
                   {
                       if (auto* component = c.getComponent())
                           repaintForNodeProperty (*component, id);
                   });
}

void installSliderFollow (ovra::valuetree::PropertyListener& l, juce::ValueTree parameterTree, juce::Slider& slider)
{
    juce::Component::SafePointer<juce::Slider> s (&slider);

    l.setCallback (parameterTree, { PropertyIds::Value }, ovra::valuetree::AsyncMode::Asynchronously,
                   [s] (const juce::Identifier&, const juce::var& v)
                   {
                       if (auto* component = s.getComponent())
                           followParameterValue (*component, v);
                   });
}
} // namespace vennet::editor
