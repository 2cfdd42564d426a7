/*
 * Runs and draws the knob of one node parameter. Tree listeners bring range, value and connection
 * changes into the slider silently, while the user's moves go out through sliderValueChanged to
 * the parameter. updateControlledState decides from the connections whether the knob can be turned
 * and whether a timer polls the modulated value, which the look-and-feel draws as a ring around
 * the knob. MacroParameterSlider wraps such a knob and, in edit mode, turns a drag on it into a
 * connection drag that another ParameterSlider can accept as a drop.
 */
#include "nodegraph/editor/ParameterSlider.h"

#include "nodegraph/editor/CanvasScroller.h"
#include "nodegraph/editor/MacroPropertyEditor.h"
#include "nodegraph/editor/NodeGraphCanvas.h"
#include "nodegraph/parameters/ConnectionBase.h"
#include "nodegraph/parameters/MacroParameter.h"
#include "nodegraph/parameters/NodeParameter.h"
#include "nodegraph/parameters/ParameterData.h"
#include "ui/look_and_feel/BuiltInImages.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <algorithm>
#include <cmath>

namespace vennet
{
namespace
{
const juce::Colour accent (0xff90ffb1);

// Takes the node as an argument because it runs while the timer base class is being constructed,
// before the slider's own members exist.
ovra::PooledUIUpdater* updaterOf (NodeBase* n)
{
    auto* network = n != nullptr ? n->getRootNetwork() : nullptr;
    return network != nullptr ? network->getUIUpdater() : nullptr;
}

NodeBase::Parameter* parameterOf (NodeBase* n, int index)
{
    return n != nullptr ? n->getParameter (index) : nullptr;
}

/** The operation of a connection tree drives the value (as ConnectionBase reads it, anything that
    is not "Multiply" or "Add" sets the value). */
bool setsValue (const juce::ValueTree& connection)
{
    const auto op = connection.getProperty (PropertyIds::OpType).toString();
    return op != PropertyIds::Multiply.toString() && op != PropertyIds::Add.toString();
}
} // namespace

// =========================================================================== knob look-and-feel

ParameterKnobLookAndFeel::ParameterKnobLookAndFeel()
    : knobStrip (ovra::loadBuiltInImage (0)), ringStrip (ovra::loadBuiltInImage (1))
{
}

juce::Font ParameterKnobLookAndFeel::getLabelFont (juce::Label&)
{
    return ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::OxygenBold, 14.0f);
}

// Maps a value to a frame of the strip. With a range of 0 to 100 and a skew of 0.5, the value 25
// gives 0.25 to the power of 0.5, which is 0.5, so the frame halfway down the strip is shown.
int ParameterKnobLookAndFeel::getFrameIndex (double value, double start, double end, double skew)
{
    const double span = end - start;

    // Written as a negated comparison so that a span that is not a number also ends here, as does
    // an empty or reversed range. All of these show the first frame.
    if (! (span > 0.0) || ! std::isfinite (value))
        return 0;

    const double p = std::pow (juce::jlimit (0.0, 1.0, (value - start) / span), skew);
    // The cast rounds down, so the last frame stands for the very end of the range.
    return juce::jlimit (0, numFrames - 1, (int) (p * (double) (numFrames - 1)));
}

// Draws only for a ParameterSlider; with any other slider nothing is painted, since the ring needs
// the modulated value.
void ParameterKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int width, int, float, float, float, juce::Slider& s)
{
    auto* knob = dynamic_cast<ParameterSlider*> (&s);

    if (knob == nullptr)
        return;

    const double start = s.getMinimum();
    const double end = s.getMaximum();
    const double skew = s.getSkewFactor();
    // Without an active modulation display the ring shows the same value as the knob.
    const double ringValue = knob->isModulationDisplayActive() ? knob->getModulatedValue() : s.getValue();
    const int x = (width - knobSize) / 2;
    const int y = 3;

    g.setOpacity (s.isEnabled() ? 1.0f : (float) 0x7f / 255.0f);

    for (const auto& [strip, value] : { std::pair<const juce::Image*, double> { &knobStrip, s.getValue() },
                                        std::pair<const juce::Image*, double> { &ringStrip, ringValue } })
    {
        if (! strip->isValid())
            continue;

        // A strip holds its square frames one below the other, so the source row is the frame
        // index times the edge: with frames 48 pixels high, frame 3 starts at row 144.
        const int edge = strip->getHeight() / numFrames;
        const int frame = getFrameIndex (value, start, end, skew);
        g.drawImage (*strip, x, y, knobSize, knobSize, 0, frame * edge, edge, edge);
    }
}

juce::Label* ParameterKnobLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The slider that asked for the text box takes ownership of it, and asks for a new one when
    // its look-and-feel changes.
    auto* l = new SliderLabel (slider);
    l->setJustificationType (juce::Justification::centred);
    l->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    l->setColour (juce::Label::textColourId, juce::Colours::white);
    l->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    l->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    l->setColour (juce::Label::outlineWhenEditingColourId, accent);
    l->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    l->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    l->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    l->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x7f90ffb1));
    l->setColour (juce::TextEditor::focusedOutlineColourId, accent);
    return l;
}

// =================================================================================== slider label

ParameterKnobLookAndFeel::SliderLabel::SliderLabel (juce::Slider& s) : parentSlider (&s)
{
    // The slider writes its value text into a new text box after making it, so the name goes in
    // once that is done; the label may be replaced (and gone) by then.
    juce::Component::SafePointer<juce::Component> label (this);
    juce::MessageManager::callAsync ([label, text = s.getName()]
                                     {
                                         if (auto* l = dynamic_cast<SliderLabel*> (label.getComponent()))
                                             l->setText (text, juce::dontSendNotification);
                                     });
}

// Shows the value while the mouse is over the knob or dragging it, and the parameter's name
// otherwise.
void ParameterKnobLookAndFeel::SliderLabel::updateText()
{
    auto* s = parentSlider.getComponent();

    if (s == nullptr)
        return;

    const bool showValue = s->isMouseOverOrDragging (true) || isMouseOver (true);
    setText (showValue ? s->getTextFromValue (s->getValue()) : s->getName(), juce::dontSendNotification);
}

void ParameterKnobLookAndFeel::SliderLabel::mouseEnter (const juce::MouseEvent& e)
{
    NiceLabel::mouseEnter (e);
    updateText();
}

void ParameterKnobLookAndFeel::SliderLabel::mouseExit (const juce::MouseEvent& e)
{
    NiceLabel::mouseExit (e);
    updateText();
}

// Falls back to the name on a new layout, but leaves a text that is being typed alone.
void ParameterKnobLookAndFeel::SliderLabel::resized()
{
    NiceLabel::resized();

    if (! isBeingEdited() && parentSlider != nullptr)
        setText (parentSlider->getName(), juce::dontSendNotification);
}

void ParameterKnobLookAndFeel::SliderLabel::editorShown (juce::TextEditor* editor)
{
    NiceLabel::editorShown (editor);

    if (editor != nullptr && parentSlider != nullptr)
    {
        // The label may be showing the name at this point. The editor starts with the value
        // instead, because what is typed goes through getValueFromText, where a name such as
        // "Gain" has no digits and would read as 0.
        editor->setText (parentSlider->getTextFromValue (parentSlider->getValue()), false);
        editor->selectAll();
        editor->setBounds (getLocalBounds());
    }
}

// ================================================================================ parameter slider

ParameterSlider::ParameterSlider (NodeBase* n, int index)
    : juce::Slider(),
      ovra::PooledUIUpdater::SimpleTimer (updaterOf (n)),
      parameter (parameterOf (n, index)),
      parameterTree (parameter != nullptr ? parameter->data : juce::ValueTree()),
      node (n)
{
    // Has to come before the look-and-feel is set below, because the label made then takes its
    // text from this name.
    setName (parameterTree.getProperty (PropertyIds::ID).toString());

    // Listens from the root of the whole tree, since the connections that drive this parameter are
    // stored with the macro parameters of other nodes. onConnectionListChange filters out those
    // that aim elsewhere.
    connectionListener.setTypeToWatch (PropertyIds::Connections);
    connectionListener.setCallback (parameterTree.getRoot(), ovra::valuetree::AsyncMode::Asynchronously,
                                    [this] (juce::ValueTree child, bool wasAdded) { onConnectionListChange (child, wasAdded); });

    // "ModulationTarget" is watched with the range: a modulation source that takes the
    // parameter marks it there, and the knob then becomes controlled.
    rangeListener.setCallback (parameterTree,
                               { PropertyIds::MinValue, PropertyIds::MaxValue, PropertyIds::StepSize, PropertyIds::SkewFactor,
                                 PropertyIds::Converter, PropertyIds::OpType, PropertyIds::ModulationTarget },
                               ovra::valuetree::AsyncMode::Coallescated,
                               [this] (const juce::Identifier&, const juce::var&)
                               {
                                   updateRange();
                                   updateControlledState();
                               });

    valueListener.setCallback (parameterTree, { PropertyIds::Value }, ovra::valuetree::AsyncMode::Asynchronously,
                               [this] (const juce::Identifier&, const juce::var&)
                               {
                                   showTreeValue();
                                   updateLabel();
                                   repaint();
                               });

    addListener (this);
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::TextBoxBelow, false, 100, 18);
    setLookAndFeel (&knobLookAndFeel);
    // The knob leaves the wheel to its parents, so scrolling over it does not change the
    // parameter.
    setScrollWheelEnabled (false);
    updateLabel();

    // Connections that exist already are picked up here, so that a change of their operation is
    // noticed; later ones arrive through onConnectionListChange.
    if (auto* p = parameter.get())
        for (auto* macro : p->getConnectedMacroParameters())
            for (auto c : macro->data.getChildWithName (PropertyIds::Connections))
                if (ConnectionBase::matchesTarget (p, c))
                    watchOpType (c);
}

ParameterSlider::~ParameterSlider()
{
    removeListener (this);
    opTypeListeners.clear();
}

// Searches the children on each call, because the slider can replace its text box and a kept
// pointer would dangle. The result is null as long as the box is not a SliderLabel, so callers
// have to test it.
ParameterKnobLookAndFeel::SliderLabel* ParameterSlider::getLabel() const
{
    for (auto* c : getChildren())
        if (auto* l = dynamic_cast<ParameterKnobLookAndFeel::SliderLabel*> (c))
            return l;

    return nullptr;
}

void ParameterSlider::updateLabel()
{
    if (auto* l = getLabel())
        l->updateText();
}

void ParameterSlider::updateRange()
{
    if (! parameterTree.isValid())
        return;

    const auto r = createRangeFromTree (parameterTree);

    // A range with an end that is not finite is ignored and the former one stays in use.
    if (std::isfinite (r.start) && std::isfinite (r.end))
    {
        // An end below the start is raised to it: 5 and 2 become 5 to 5, an empty range for which
        // getFrameIndex returns the first frame.
        setRange (r.start, juce::jmax (r.start, r.end), r.interval);
        setSkewFactor (r.skew, false);
    }

    // A value that came before its range was held to the old one; the stored value is read again.
    showTreeValue();
    updateLabel();
    repaint();
}

void ParameterSlider::showTreeValue()
{
    if (! parameterTree.isValid())
        return;

    const auto v = parameterTree.getProperty (PropertyIds::Value);

    if (v.isVoid())
        return;

    // The slider's own update compares the new value with the old one and posts itself again
    // while they differ, which a value that is not a number always does: the message loop would
    // never rest. Such a value keeps the knob where it is.
    const double value = (double) v;

    if (! std::isfinite (value))
    {
        if (auto* network = node != nullptr ? node->getRootNetwork() : nullptr)
            network->log (getName() + ": the stored value " + v.toString() + " is not a finite number; the knob keeps "
                          + juce::String (getValue()));

        return;
    }

    // Only the display is limited: with a range of 0 to 1, a stored 1.5 puts the knob at 1 while
    // the tree keeps 1.5. Without a notification sliderValueChanged is not called, so the limited
    // value is not written back.
    setValue (juce::jlimit (getMinimum(), getMaximum(), value), juce::dontSendNotification);
}

// Makes a repeated call for the same connection harmless. Two ValueTrees are equal when they refer
// to the same node, not when their contents match, so two connections with identical properties
// are watched separately.
void ParameterSlider::watchOpType (const juce::ValueTree& connection)
{
    for (const auto& w : opTypeListeners)
        if (w->connection == connection)
            return;

    // Held by pointer so that the watch, with its listener, stays at the same address when the
    // vector grows.
    auto w = std::make_unique<OpTypeWatch>();
    w->connection = connection;
    w->listener.setCallback (connection, { PropertyIds::OpType }, ovra::valuetree::AsyncMode::Asynchronously,
                             [this] (const juce::Identifier&, const juce::var&) { updateControlledState(); });
    opTypeListeners.push_back (std::move (w));
}

void ParameterSlider::onConnectionListChange (juce::ValueTree child, bool wasAdded)
{
    auto* p = parameter.get();

    if (p == nullptr || ! ConnectionBase::matchesTarget (p, child))
        return;

    // A removed connection must lose its watch too, or the watch would keep the detached tree
    // alive and go on listening to it.
    if (wasAdded)
        watchOpType (child);
    else
        opTypeListeners.erase (std::remove_if (opTypeListeners.begin(), opTypeListeners.end(),
                                               [&] (const std::unique_ptr<OpTypeWatch>& w) { return w->connection == child; }),
                               opTypeListeners.end());

    updateControlledState();
}

// Settles one of three states. A modulation source, or a connection that sets the value, disables
// the knob and shows the ring. Connections that only multiply or add show the ring but leave the
// knob usable, since its own value still counts. With neither, the timer stops and the knob is
// enabled.
void ParameterSlider::updateControlledState()
{
    auto* p = parameter.get();

    if (p == nullptr)
        return;

    const auto macros = p->getConnectedMacroParameters();
    const bool modulated = (bool) parameterTree.getProperty (PropertyIds::ModulationTarget, false);
    isControlled = modulated;

    for (auto* macro : macros)
        for (auto c : macro->data.getChildWithName (PropertyIds::Connections))
            if (ConnectionBase::matchesTarget (p, c) && setsValue (c))
                isControlled = true;

    if (modulated || ! macros.isEmpty())
    {
        modulationDisplayActive = true;
        setEnabled (! isControlled);
        start();
    }
    else
    {
        modulationDisplayActive = false;
        stop();
        setEnabled (true);
    }

    // The canvas draws the cables of the connections.
    if (auto* canvas = findParentComponentOfClass<NodeGraphCanvas>())
        canvas->asComponent().repaint();

    repaint();
}

void ParameterSlider::timerCallback()
{
    auto* p = parameter.get();

    if (p == nullptr)
        return;

    modulationDisplayActive = true;
    const double v = p->getModValue();

    // The timer keeps ticking while the value rests; comparing first saves those repaints.
    if (v != modulatedValue)
    {
        modulatedValue = v;
        repaint();
    }
}

// Called for changes made on the knob, not for those from showTreeValue, which sets the slider
// silently. That split keeps a stored value from circling between tree and slider.
void ParameterSlider::sliderValueChanged (juce::Slider*)
{
    if (auto* p = parameter.get())
        p->setValueAndStoreAsync (getValue());

    updateLabel();
}

void ParameterSlider::sliderDragStarted (juce::Slider*)
{
    if (auto* l = getLabel())
        l->setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

// Puts the name back even when the mouse is still over the knob; the value appears again with the
// next updateText.
void ParameterSlider::sliderDragEnded (juce::Slider*)
{
    if (auto* l = getLabel())
        l->setText (getName(), juce::dontSendNotification);
}

juce::String ParameterSlider::getTextFromValue (double v)
{
    auto* p = parameter.get();

    if (p == nullptr)
        return "Empty";

    if (! p->valueNames.isEmpty())
    {
        // Out of range (or not a number) has no name.
        if (! std::isfinite (v) || v < 0.0 || v >= (double) p->valueNames.size())
            return {};

        // The fraction is dropped: with the names "Off", "On" and "Auto", 1.9 gives "On", while
        // 3.0 was turned away above and gives an empty text.
        return p->valueNames[(int) v];
    }

    return juce::Slider::getTextFromValue (v);
}

double ParameterSlider::getValueFromText (const juce::String& text)
{
    auto* p = parameter.get();

    if (p == nullptr)
        return 0.0;

    // Names are tried first and must match exactly, case included: with "Off" and "On", the text
    // "On" gives 1, whereas "on" is read as a number and gives 0.
    const int index = p->valueNames.indexOf (text, false);

    if (index != -1)
        return (double) index;

    // Digits too many for a double read as infinity: such a text keeps the value the knob has.
    const double typed = juce::Slider::getValueFromText (text);
    return std::isfinite (typed) ? typed : getValue();
}

void ParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    // The connection editor opens only inside a canvas scroller, which hosts its popups; without
    // one a right click shows nothing (and never moves the knob).
    if (e.mods.isRightButtonDown())
    {
        auto* scroller = findParentComponentOfClass<DspNetworkGraph::ScrollableParent>();

        if (scroller != nullptr && node != nullptr)
        {
            auto* editor = new MacroPropertyEditor (node.get(), parameterTree, PropertyIds::Connections);
            editor->setName ("Edit Parameter");
            // The knob's bounds are converted to the scroller's coordinates, which tells the
            // scroller where the knob lies.
            scroller->setCurrentModalWindow (editor, scroller->getLocalArea (this, getLocalBounds()));
        }

        return;
    }

    juce::Slider::mouseDown (e);
}

void ParameterSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    // -1 means that no drag is over the knob; itemDragEnter sets 1.
    if (dropHoverState != -1)
    {
        g.setColour (hoverColour);
        g.drawRect (getLocalBounds(), 1);
    }
}

// Refuses a drag that started on this knob, and any drag while something already sets the value. A
// knob whose connections only multiply or add still accepts more.
bool ParameterSlider::isInterestedInDragSource (const SourceDetails& details)
{
    if (details.sourceComponent.get() == this)
        return false;

    return ! isControlled;
}

void ParameterSlider::itemDragEnter (const SourceDetails&)
{
    dropHoverState = 1;
    repaint();
}

void ParameterSlider::itemDragExit (const SourceDetails&)
{
    dropHoverState = -1;
    repaint();
}

void ParameterSlider::itemDropped (const SourceDetails& details)
{
    // Reset here as well, because a drop is not followed by itemDragExit and the frame would
    // otherwise stay.
    dropHoverState = -1;

    if (auto* p = parameter.get())
        p->addConnectionFrom (details.description);

    repaint();
}

// =========================================================================== macro parameter knob

MacroParameterSlider::MacroParameterSlider (NodeBase* containerNode, int index) : slider (containerNode, index)
{
    addAndMakeVisible (slider);
    setWantsKeyboardFocus (true);
}

MacroParameterSlider::~MacroParameterSlider()
{
    // The slider is a member and outlives this destructor body, so it must drop its pointer to
    // this listener first.
    slider.removeMouseListener (this);
}

void MacroParameterSlider::resized()
{
    // Keeps 10 pixels free below the knob: a height of 90 leaves 80 for the slider, and a height
    // under 10 leaves 0 rather than a negative size.
    slider.setBounds (0, 0, getWidth(), getHeight() - juce::jmin (getHeight(), 10));
}

void MacroParameterSlider::setEditEnabled (bool on)
{
    // A disabled slider does not turn when dragged, yet its mouse events still reach the listener
    // added below, which is what lets mouseDrag start a connection instead.
    slider.setEnabled (! on);
    editEnabled = on;

    // Removed before it may be added, so that repeated calls leave at most one registration. The
    // true below includes the slider's children, so a drag can also begin on the label.
    slider.removeMouseListener (this);

    if (on)
        slider.addMouseListener (this, true);

    repaint();
}

void MacroParameterSlider::paintOverChildren (juce::Graphics& g)
{
    if (! editEnabled)
        return;

    const auto area = getLocalBounds().reduced (2).toFloat();
    g.setColour (juce::Colour (0x3390ffb1));
    g.fillRoundedRectangle (area, 3.0f);

    // The true counts focus held by a child, such as the slider, as focus of this component.
    if (hasKeyboardFocus (true))
    {
        g.setColour (accent);
        g.drawRoundedRectangle (area, 3.0f, 1.0f);
    }
}

void MacroParameterSlider::mouseDrag (const juce::MouseEvent&)
{
    if (! editEnabled)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    auto* n = slider.getNode();

    // mouseDrag arrives for each movement; the last test keeps a running drag from being started
    // again.
    if (container == nullptr || n == nullptr || container->isDragAndDropActive())
        return;

    // The node's ID and the parameter's name identify the source; the knob that receives the drop
    // passes this description to addConnectionFrom.
    const auto description = createConnectionDragDescription (n->readId(), slider.getName(), false);
    // A one-pixel clear image: the library would otherwise drag a snapshot of the knob.
    container->startDragging (description, &slider, juce::ScaledImage (juce::Image (juce::Image::ARGB, 1, 1, true)), false);
}

bool MacroParameterSlider::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();

    // Returning false for other keys, or with a modifier held, lets the key travel on to the
    // parent components.
    if (! plain || (key.getKeyCode() != juce::KeyPress::deleteKey && key.getKeyCode() != juce::KeyPress::backspaceKey))
        return false;

    // Removing the tree deletes this component (the strip rebuilds), so it happens after the key
    // handler has returned, and only while the parameter's tree and node are still there.
    juce::WeakReference<NodeBase> weakNode (slider.getNode());
    // A ValueTree is a counted reference to shared data, so this copy stays valid after the slider
    // is gone.
    const auto tree = slider.getParameterTree();

    juce::MessageManager::callAsync ([weakNode, tree]() mutable
                                     {
                                         auto* n = weakNode.get();
                                         auto parentTree = tree.getParent();

                                         // A tree without a parent has been removed already, for
                                         // example when Delete was pressed twice before the first
                                         // call ran; the second call then does nothing.
                                         if (n != nullptr && parentTree.isValid())
                                         {
                                             auto* network = n->getRootNetwork();
                                             parentTree.removeChild (tree, network != nullptr ? network->getUndoManager() : nullptr);
                                         }
                                     });
    return true;
}
} // namespace vennet
