/*
 * Fills the strip with sliders and turns the user's clicks into changes of the container's
 * parameter tree. Adding a parameter does not touch the sliders directly: the button asks for a
 * name, a new child is appended to the tree, the tree's listener callback schedules an update, and
 * that update rebuilds the sliders from the node. Undoing the step takes the same way back through
 * the listener. The sliders are therefore only a copy of the node's parameters and are thrown away
 * at each rebuild.
 */
#include "nodegraph/editor/ContainerParameterComponent.h"

#include "ui/markdown/MarkdownUrl.h"
#include "vq_core/util/ModalDialogs.h"

namespace vennet
{
// ========================================================================================== icons

namespace
{
// A plus in a ring, drawn in a 100 x 100 box.
juce::Path addIcon()
{
    juce::Path ring;
    ring.addEllipse (6.0f, 6.0f, 88.0f, 88.0f);
    ring.addEllipse (16.0f, 16.0f, 68.0f, 68.0f);
    // Even-odd filling cuts the inner ellipse out of the outer one and leaves a ring 10 units
    // thick.
    ring.setUsingNonZeroWinding (false);

    juce::Path plus;
    plus.addRoundedRectangle (45.0f, 26.0f, 10.0f, 48.0f, 3.0f);
    plus.addRoundedRectangle (26.0f, 45.0f, 48.0f, 10.0f, 3.0f);
    ring.addPath (plus);
    return ring;
}

// A knob with an arrow leaving it to the upper right: the slider is dragged onto a target.
juce::Path dragIcon()
{
    juce::Path p;
    p.addEllipse (8.0f, 40.0f, 52.0f, 52.0f);

    juce::Path arrow;
    arrow.addArrow ({ 42.0f, 58.0f, 92.0f, 8.0f }, 10.0f, 30.0f, 26.0f);
    p.addPath (arrow);
    return p;
}
} // namespace

juce::Path ContainerComponent::ParameterComponent::Factory::createPath (const juce::String& name)
{
    const auto id = ovra::MarkdownUrl::getSanitizedUrl (name);
    registerId ("add");
    registerId ("drag");

    if (id == "add")
        return addIcon();

    if (id == "drag")
        return dragIcon();

    return {};
}

// ========================================================================================== strip

ContainerComponent::ParameterComponent::ParameterComponent (ContainerComponent& p)
    : parent (p),
      parameterTree (p.getDataReference().getChildWithName (PropertyIds::Parameters)),
      dragButton ("drag", this, factory),
      addButton ("add", this, factory)
{
    // JUCE registers a listener with this particular ValueTree object, so the tree is kept as a
    // member and the same object is used to unregister.
    parameterTree.addListener (this);
    addAndMakeVisible (dragButton);
    addAndMakeVisible (addButton);
    dragButton.setToggleModeWithColourChange();
    rebuildParameters();
}

// The listener goes first, so that no tree change can schedule another update after the pending
// one is cancelled.
ContainerComponent::ParameterComponent::~ParameterComponent()
{
    parameterTree.removeListener (this);
    cancelPendingUpdate();
    sliders.clear();
}

void ContainerComponent::ParameterComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x19));
}

// The buttons share a column a third of the height wide, and the sliders fill the rest until it
// runs out. At 500 x 76 the column is 25 wide with 19 pixel buttons, four sliders get 100 pixels,
// the fifth 75 and a sixth none.
void ContainerComponent::ParameterComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int c = juce::jmin (w, h / 3);
    const int d = juce::jmax (0, c - 6);
    const int first = juce::jmin (h, c);

    addButton.setBounds (3, 3, d, juce::jmax (0, first - 6));
    dragButton.setBounds (3, first + 3, d, juce::jmax (0, juce::jmin (h - first, c) - 6));

    int x = c;
    int remaining = juce::jmax (0, w - c);

    for (auto* s : sliders)
    {
        const int sw = juce::jmin (remaining, sliderWidth);
        s->setBounds (x, 0, sw, h);
        x += sw;
        remaining -= sw;
    }
}

void ContainerComponent::ParameterComponent::rebuildParameters()
{
    // This rebuild already reads the current parameters, so one still waiting would only repeat
    // the work.
    cancelPendingUpdate();
    sliders.clear();

    if (auto* n = parent.getNode())
    {
        for (int i = 0; i < n->getNumParameters(); ++i)
        {
            auto* s = sliders.add (new MacroParameterSlider (n, i));
            s->setWantsKeyboardFocus (true);
            addAndMakeVisible (s);
        }
    }

    // The strip's own size has not changed, so JUCE would not call this by itself and the new
    // sliders would stay at zero size.
    resized();
}

juce::String ContainerComponent::ParameterComponent::askForNewParameterName() const
{
    auto* n = parent.getNode();
    auto name = ovra::getCustomName ("Parameter", "Enter the parameter name");

    // Asks again until the name is unused or empty; empty ends the loop and reaches the caller as
    // a cancel.
    while (name.isNotEmpty() && n != nullptr && n->findParameter (name) != nullptr)
    {
        ovra::showMessageWindow ("Already there", "The parameter " + name + " already exists. You need to be more creative.", 0);
        name = ovra::getCustomName ("Parameter", "Enter a new parameter name");
    }

    return name;
}

// Expects a name already checked for duplicates. Does nothing without a node or a valid parameter
// tree.
void ContainerComponent::ParameterComponent::addParameter (const juce::String& name)
{
    auto* n = parent.getNode();

    if (n == nullptr || ! parameterTree.isValid())
        return;

    juce::ValueTree p (PropertyIds::Parameter);
    // The properties are set without the undo manager because the tree is not attached yet. Only
    // the append is recorded, so a single undo removes the whole parameter.
    p.setProperty (PropertyIds::ID, name, nullptr);
    p.setProperty (PropertyIds::MinValue, 0.0, nullptr);
    p.setProperty (PropertyIds::MaxValue, 1.0, nullptr);
    p.setProperty (PropertyIds::StepSize, 0.01, nullptr);
    p.setProperty (PropertyIds::SkewFactor, 1.0, nullptr);
    p.setProperty (PropertyIds::Value, 1.0, nullptr);

    // The container makes the parameter from the tree, and this strip's listener then rebuilds.
    parameterTree.appendChild (p, n->getUndoManager());
}

void ContainerComponent::ParameterComponent::buttonClicked (juce::Button* b)
{
    if (b == &addButton)
    {
        // The question may outlive this strip (a rebuild while the window is open).
        juce::Component::SafePointer<ParameterComponent> self (this);
        const auto name = askForNewParameterName();

        if (self != nullptr && name.isNotEmpty())
            addParameter (name);
    }
    else if (b == &dragButton)
    {
        for (auto* s : sliders)
        {
            s->setEditEnabled (dragButton.getToggleState());
            s->repaint();
        }
    }
}

void ContainerComponent::ParameterComponent::childrenChanged (const juce::ValueTree& parentTree)
{
    // The connections of a parameter are the slider's business, not the strip's. The container
    // makes or drops its parameter object in a listener of the same tree, which may be told after
    // this one: the sliders are rebuilt once the change is complete.
    if (! parentTree.hasType (PropertyIds::Connections))
        triggerAsyncUpdate();
}

// A ValueTree listener also hears of changes deeper down, so the parent given here can be a
// connection list inside a parameter.
void ContainerComponent::ParameterComponent::valueTreeChildAdded (juce::ValueTree& parentTree, juce::ValueTree&)
{
    childrenChanged (parentTree);
}

void ContainerComponent::ParameterComponent::valueTreeChildRemoved (juce::ValueTree& parentTree, juce::ValueTree&, int)
{
    childrenChanged (parentTree);
}

// Several changes before the message loop runs again lead to one rebuild, since triggering a
// pending update has no further effect.
void ContainerComponent::ParameterComponent::valueTreeChildOrderChanged (juce::ValueTree& parentTree, int, int)
{
    childrenChanged (parentTree);
}
} // namespace vennet
