// Parameter knobs driven through JUCE's component API under Xvfb: the value flow between knob,
// parameter and tree on an STK delay inside a chain, the filmstrip frames drawn, the state that
// connections give the knob, drops of connection drags, the wheel, the value texts, and the macro
// knob's edit mode.
#include <gtest/gtest.h>

#include "tests/support/RealKeyboard.h"

#include "tests/nodegraph/editor/EditorTestRig.h"

#include "nodegraph/editor/ParameterSlider.h"
#include "ui/look_and_feel/BuiltInImages.h"

namespace ParameterSliderGuiTest
{
using namespace vennet;
using namespace vennet::test;
using ovra::test::pumpUntil;

struct DelayRig : public EditorRig
{
    DelayRig()
    {
        delay = addToChain ("stk.delay_a", "delay");

        for (int i = 0; delay != nullptr && i < delay->getNumParameters(); ++i)
            if (delay->getParameter (i)->getId() == "Delay")
                delayIndex = i;
    }

    NodeBase::Parameter& parameter() { return *delay->getParameter (delayIndex); }
    juce::ValueTree tree() { return parameter().data; }

    /** A knob on "Delay", 100 x 90, once its first range and value have arrived. */
    std::unique_ptr<ParameterSlider> makeKnob()
    {
        auto k = std::make_unique<ParameterSlider> (delay, delayIndex);
        k->setSize (100, 90);
        pumpUntil ([&] { return k->getMaximum() == (double) tree().getProperty (PropertyIds::MaxValue); });
        return k;
    }

    /** Connects the chain's macro to "Delay" and gives the connection that operation. */
    juce::ValueTree connectMacro (const juce::String& op)
    {
        auto* macro = addMacro ("Macro");
        parameter().addConnectionFrom (createConnectionDragDescription ("chain", "Macro", false));
        auto c = macro->data.getChildWithName (PropertyIds::Connections).getChild (0);
        c.setProperty (PropertyIds::OpType, op, nullptr);
        return c;
    }

    NodeBase* delay = nullptr;
    int delayIndex = -1;
};

struct ChangeCounter : public juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override { ++calls; }
    int calls = 0;
};

/** The 48 x 48 square of frame `frame` of strip `index` drawn as the knob draws it. */
juce::Image expectedKnob (int knobFrame, int ringFrame, int width, int height, float opacity = 1.0f)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setOpacity (opacity);
    const int x = (width - 48) / 2;

    for (auto [index, frame] : { std::pair<int, int> { 0, knobFrame }, std::pair<int, int> { 1, ringFrame } })
        g.drawImage (ovra::loadBuiltInImage (index), x, 3, 48, 48, 0, frame * 96, 96, 96);

    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            n += (std::abs (p.getRed() - q.getRed()) > 2 || std::abs (p.getAlpha() - q.getAlpha()) > 2) ? 1 : 0;
        }

    return n;
}

const juce::Rectangle<int> knobArea (26, 3, 48, 48);

TEST (ParameterSliderGui, TheKnobSetsTheParameterAndFollowsTheTreeWithoutNotifying)
{
    DelayRig t;
    ASSERT_NE (t.delay, nullptr);
    ASSERT_GE (t.delayIndex, 0);
    auto knob = t.makeKnob();
    EXPECT_EQ (knob->getName(), "Delay");
    EXPECT_EQ (knob->getMinimum(), 0.0);
    EXPECT_EQ (knob->getMaximum(), 10.0);

    // A turn reaches the parameter at once and the tree after the message loop.
    knob->setValue (4.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (t.parameter().getValue(), 4.0);
    EXPECT_TRUE (pumpUntil ([&] { return (double) t.tree().getProperty (PropertyIds::Value) == 4.0; }));

    // The tree moves the knob without telling its listeners.
    ChangeCounter counter;
    knob->addListener (&counter);
    t.tree().setProperty (PropertyIds::Value, 7.5, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return knob->getValue() == 7.5; }));
    EXPECT_EQ (counter.calls, 0);
    knob->removeListener (&counter);

    // Range properties of the tree change the knob's range.
    t.tree().setProperty (PropertyIds::MaxValue, 20.0, nullptr);
    t.tree().setProperty (PropertyIds::SkewFactor, 0.5, nullptr);
    t.tree().setProperty (PropertyIds::StepSize, 0.5, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return knob->getMaximum() == 20.0 && knob->getSkewFactor() == 0.5; }));
    EXPECT_EQ (knob->getInterval(), 0.5);

    // The wheel never turns the knob; the parent hears it.
    struct WheelParent : public juce::Component
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    } parent;
    parent.addAndMakeVisible (*knob);
    const double before = knob->getValue();
    juce::MouseWheelDetails wheel { 0.0f, 0.5f, false, false, false };
    knob->mouseWheelMove (mouseEvent (*knob, { 50.0f, 20.0f }, { 50.0f, 20.0f }, {}), wheel);
    EXPECT_EQ (knob->getValue(), before);
    EXPECT_EQ (parent.wheels, 1);
}

TEST (ParameterSliderGui, TheFrameDrawnIsTheSkewedProportionOfTheValueAndHalfOpaqueWhenDisabled)
{
    DelayRig t;
    t.tree().setProperty (PropertyIds::SkewFactor, 0.3, nullptr);
    auto knob = t.makeKnob();
    ASSERT_TRUE (pumpUntil ([&] { return knob->getSkewFactor() == 0.3; }));

    struct Case
    {
        double value;
        int frame;
    };

    // trunc (p ^ 0.3 x 127) on 0..10.
    for (const auto& c : { Case { 0.0, 0 }, Case { 0.01, (int) (std::pow (0.001, 0.3) * 127.0) }, Case { 2.5, (int) (std::pow (0.25, 0.3) * 127.0) },
                           Case { 10.0, 127 } })
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (ParameterKnobLookAndFeel::getFrameIndex (c.value, 0.0, 10.0, 0.3), c.frame);
        knob->setValue (c.value, juce::dontSendNotification);
        const auto image = snapshotOf (*knob);
        EXPECT_EQ (differingPixels (image, expectedKnob (c.frame, c.frame, 100, 90), knobArea), 0);

        // Another frame would not pass.
        const int other = c.frame > 60 ? c.frame - 40 : c.frame + 40;
        EXPECT_GT (differingPixels (image, expectedKnob (other, other, 100, 90), knobArea), 50);
    }

    // Hostile ranges draw the first frame.
    EXPECT_EQ (ParameterKnobLookAndFeel::getFrameIndex (5.0, 3.0, 3.0, 1.0), 0);
    EXPECT_EQ (ParameterKnobLookAndFeel::getFrameIndex (std::nan (""), 0.0, 1.0, 1.0), 0);
    EXPECT_EQ (ParameterKnobLookAndFeel::getFrameIndex (1e30, 0.0, 1.0, 1.0), 127);

    // A disabled ancestor draws the knob at 0x7f.
    juce::Component parent;
    parent.addAndMakeVisible (*knob);
    parent.setEnabled (false);
    knob->setValue (10.0, juce::dontSendNotification);
    EXPECT_EQ (differingPixels (snapshotOf (*knob), expectedKnob (127, 127, 100, 90, (float) 0x7f / 255.0f), knobArea), 0);
}

TEST (ParameterSliderGui, TheRingFollowsTheModulatedValue)
{
    DelayRig t;
    auto knob = t.makeKnob();
    t.connectMacro ("Multiply");
    ASSERT_TRUE (pumpUntil ([&] { return knob->isModulationDisplayActive(); }));

    knob->setValue (8.0, juce::sendNotificationSync);
    t.parameter().setMultiplier (0.25);
    t.updater().timerCallback();
    EXPECT_DOUBLE_EQ (knob->getModulatedValue(), 2.0);

    const auto image = snapshotOf (*knob);
    const int knobFrame = ParameterKnobLookAndFeel::getFrameIndex (8.0, 0.0, 10.0, 1.0);
    const int ringFrame = ParameterKnobLookAndFeel::getFrameIndex (2.0, 0.0, 10.0, 1.0);
    EXPECT_EQ (differingPixels (image, expectedKnob (knobFrame, ringFrame, 100, 90), knobArea), 0);
    EXPECT_GT (differingPixels (image, expectedKnob (knobFrame, knobFrame, 100, 90), knobArea), 50);
}

TEST (ParameterSliderGui, ConnectionsSetTheKnobsStateAndTheLastOneGoneStopsTheTimer)
{
    struct Case
    {
        const char* source; // an op type, or "modulation"
        bool enabled;
    };

    for (const auto& c : { Case { "SetValue", false }, Case { "Multiply", true }, Case { "Add", true }, Case { "modulation", false } })
    {
        SCOPED_TRACE (c.source);
        DelayRig t;
        auto knob = t.makeKnob();
        EXPECT_FALSE (knob->isModulationDisplayActive());

        juce::ValueTree connection;
        auto* mod = t.addToChain ("test.modsource", "lfo");

        if (juce::String (c.source) == "modulation")
            t.parameter().addConnectionFrom (createConnectionDragDescription ("lfo", {}, true));
        else
            connection = t.connectMacro (c.source);

        ASSERT_TRUE (pumpUntil ([&] { return knob->isModulationDisplayActive() && knob->isEnabled() == c.enabled; }));
        EXPECT_TRUE (knob->isTimerRunning());
        EXPECT_EQ (knob->isControlledByConnection(), ! c.enabled);

        // A controlled knob refuses drops (a macro of another source as much as any).
        juce::Component other;
        const juce::DragAndDropTarget::SourceDetails details (createConnectionDragDescription ("chain", "Other", false), &other, {});
        EXPECT_EQ (knob->isInterestedInDragSource (details), c.enabled);

        if (connection.isValid())
        {
            // "Multiply" to "SetValue" and back follows the connection's operation.
            connection.setProperty (PropertyIds::OpType, c.enabled ? "SetValue" : "Add", nullptr);
            EXPECT_TRUE (pumpUntil ([&] { return knob->isEnabled() != c.enabled; }));

            connection.getParent().removeChild (connection, nullptr);
            EXPECT_TRUE (pumpUntil ([&] { return ! knob->isTimerRunning(); }));
            EXPECT_TRUE (knob->isEnabled());
            EXPECT_FALSE (knob->isModulationDisplayActive());
        }
        else
        {
            ASSERT_NE (mod, nullptr);
        }
    }
}

TEST (ParameterSliderGui, ADroppedMacroCreatesItsConnectionAndAKnobIsNoTargetOfItself)
{
    DelayRig t;
    t.addMacro ("Macro");
    DragHost host;
    host.setSize (300, 200);
    auto knob = t.makeKnob();
    MacroParameterSlider macro (&t.chainNode(), 0);
    macro.setBounds (150, 0, 100, 100);
    host.addAndMakeVisible (*knob);
    host.addAndMakeVisible (macro);
    ovra::test::ScopedWindow window (host, 300, 200);

    // Hovering outlines the knob in the accent colour.
    macro.setEditEnabled (true);
    PeerMouse mouse (host);
    mouse.press (macro, { 50, 10 });
    mouse.drag (macro, { 50, 40 });
    ASSERT_TRUE (host.isDragAndDropActive());
    const auto description = host.getCurrentDragDescription();
    const juce::DragAndDropTarget::SourceDetails details (description, &macro.getSlider(), { 10, 10 });
    EXPECT_TRUE (knob->isInterestedInDragSource (details));
    knob->itemDragEnter (details);
    EXPECT_EQ (knob->getDropHoverState(), 1);
    EXPECT_EQ (snapshotOf (*knob).getPixelAt (0, 40), juce::Colour (0xff90ffb1));
    knob->itemDragExit (details);
    EXPECT_NE (snapshotOf (*knob).getPixelAt (0, 40), juce::Colour (0xff90ffb1));

    knob->itemDragEnter (details);
    knob->itemDropped (details);
    EXPECT_EQ (knob->getDropHoverState(), -1);
    auto connections = t.chainNode().findParameter ("Macro")->data.getChildWithName (PropertyIds::Connections);
    ASSERT_EQ (connections.getNumChildren(), 1);
    EXPECT_EQ (connections.getChild (0).getType(), PropertyIds::Connection);
    EXPECT_EQ (connections.getChild (0)[PropertyIds::NodeId].toString(), "delay");
    EXPECT_EQ (connections.getChild (0)[PropertyIds::ParameterId].toString(), "Delay");

    // The macro's own knob is the drag's source: it is no target of itself.
    EXPECT_FALSE (macro.getSlider().isInterestedInDragSource (details));
    mouse.release (host, { 290, 190 });
}

TEST (ParameterSliderGui, ValueNamesTextsAndAKnobWithoutParameter)
{
    DelayRig t;
    auto knob = t.makeKnob();
    t.parameter().valueNames = { "Off", "Slow", "Fast", "Faster" };

    EXPECT_EQ (knob->getTextFromValue (2.9), "Fast");
    EXPECT_EQ (knob->getTextFromValue (0.0), "Off");
    EXPECT_EQ (knob->getTextFromValue (4.0), "");
    EXPECT_EQ (knob->getTextFromValue (-1.0), "");
    EXPECT_EQ (knob->getValueFromText ("Faster"), 3.0);
    EXPECT_EQ (knob->getValueFromText ("faster"), 0.0);
    EXPECT_EQ (knob->getValueFromText ("1.5"), 1.5);

    t.parameter().valueNames.clear();
    EXPECT_EQ (knob->getTextFromValue (2.5), juce::Slider().getTextFromValue (2.5));

    // Out of range, and a node that goes: "Empty" and 0, and nothing happens on a turn.
    ParameterSlider none (t.delay, 99);
    EXPECT_EQ (none.getTextFromValue (1.0), "Empty");
    EXPECT_EQ (none.getValueFromText ("3"), 0.0);
    none.setValue (1.0, juce::sendNotificationSync);
    none.timerCallback();
    ParameterSlider noNode (nullptr, 0);
    EXPECT_EQ (noNode.getTextFromValue (1.0), "Empty");

    // The label shows the name once its deferred text has arrived, not the value.
    auto* label = knob->getLabel();
    ASSERT_NE (label, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return label->getText() == "Delay"; }));
    knob->sliderDragStarted (knob.get());
    EXPECT_EQ (label->getText(), knob->getTextFromValue (knob->getValue()));
    knob->sliderDragEnded (knob.get());
    EXPECT_EQ (label->getText(), "Delay");
}

TEST (MacroParameterSliderGui, EditModeDragsTheConnectionAndBackspaceRemovesUndoably)
{
    DelayRig t;
    t.addMacro ("Macro");
    DragHost host;
    host.setSize (200, 120);
    MacroParameterSlider macro (&t.chainNode(), 0);
    macro.setBounds (0, 0, 100, 100);
    host.addAndMakeVisible (macro);
    ovra::test::ScopedWindow window (host, 200, 120);

    // Out of edit mode a drag is the knob's own.
    PeerMouse mouse (host);
    mouse.press (macro.getSlider(), { 50, 30 });
    mouse.drag (macro.getSlider(), { 50, 10 });
    EXPECT_FALSE (host.isDragAndDropActive());
    mouse.release (macro.getSlider(), { 50, 10 });
    EXPECT_TRUE (macro.getSlider().isEnabled());

    macro.setEditEnabled (true);
    EXPECT_FALSE (macro.getSlider().isEnabled());
    EXPECT_EQ (snapshotOf (macro).getPixelAt (50, 95).getAlpha(), 0x33);

    // A drag on the knob reaches the strip through its mouse listener.
    mouse.press (macro.getSlider(), { 50, 10 });
    mouse.drag (macro.getSlider(), { 50, 40 });
    ASSERT_TRUE (host.isDragAndDropActive());
    const auto d = host.getCurrentDragDescription();
    EXPECT_FALSE ((bool) d[PropertyIds::ModulationTarget]);
    EXPECT_EQ (d[PropertyIds::ID].toString(), "chain");
    EXPECT_EQ (d[PropertyIds::ParameterId].toString(), "Macro");
    mouse.release (host, { 190, 110 });

    // Other keys pass; Backspace and Delete (no modifiers) are taken. Pressed through the X server.
    ovra::test::RealKeyboard keyboard;
    auto& um = t.network().getUndoManagerObject();
    um.beginNewTransaction();
    auto parameters = t.chainNode().getValueTree().getChildWithName (PropertyIds::Parameters);
    ASSERT_EQ (parameters.getNumChildren(), 1);

    for (const auto& [key, mods] : { std::pair<const char*, int> { "a", 0 }, { "BackSpace", juce::ModifierKeys::shiftModifier },
                                     { "Delete", juce::ModifierKeys::ctrlModifier } })
    {
        const auto delivery = keyboard.press (macro, key, juce::ModifierKeys (mods));
        EXPECT_TRUE (delivery.arrived) << key;
        EXPECT_FALSE (delivery.consumed) << key << " with " << mods;
    }

    ovra::test::ScopedWindow::pump (20);
    EXPECT_EQ (parameters.getNumChildren(), 1);
    EXPECT_TRUE (keyboard.press (macro, "BackSpace").consumed);
    EXPECT_TRUE (pumpUntil ([&] { return parameters.getNumChildren() == 0; }));

    EXPECT_TRUE (um.undo());
    EXPECT_EQ (parameters.getNumChildren(), 1);
    EXPECT_EQ (parameters.getChild (0)[PropertyIds::ID].toString(), "Macro");

    macro.setEditEnabled (false);
    EXPECT_TRUE (macro.getSlider().isEnabled());
}
TEST (ParameterSliderGui, AStoredValueThatIsNotFiniteKeepsTheKnobAndTheMessageLoopRunning)
{
    DelayRig t;
    auto knob = t.makeKnob();
    juce::Component window;
    window.addAndMakeVisible (*knob);
    ovra::test::ScopedWindow shown (window, 100, 90);

    knob->setValue (4.0, juce::sendNotificationSync);
    ASSERT_TRUE (pumpUntil ([&] { return (double) t.tree().getProperty (PropertyIds::Value) == 4.0; }));

    struct Case
    {
        juce::var stored;
        double shown;
    };

    // Not finite keeps 4; finite but outside the range 0..10 is held to it.
    const double inf = std::numeric_limits<double>::infinity();

    for (const auto& c : { Case { std::nan (""), 4.0 }, Case { inf, 4.0 }, Case { -inf, 4.0 }, Case { "nan", 4.0 }, Case { 1e30, 10.0 },
                           Case { -1e30, 0.0 }, Case { 6.5, 6.5 } })
    {
        SCOPED_TRACE (c.stored.toString());
        knob->setValue (4.0, juce::dontSendNotification);
        t.tree().setProperty (PropertyIds::Value, c.stored, nullptr);

        // A message posted after the change runs: the loop is not stuck re-posting the value.
        bool posted = false;
        juce::MessageManager::callAsync ([&posted] { posted = true; });
        EXPECT_TRUE (pumpUntil ([&] { return posted; }));
        ovra::test::runMessageLoopFor (30);
        EXPECT_EQ (knob->getValue(), c.shown);
        EXPECT_TRUE (std::isfinite (knob->getValue()));
    }

    // A knob made on a tree that already holds NaN starts inside its range.
    t.tree().setProperty (PropertyIds::Value, std::nan (""), nullptr);
    auto fresh = t.makeKnob();
    ovra::test::runMessageLoopFor (30);
    EXPECT_TRUE (std::isfinite (fresh->getValue()));
    EXPECT_GE (fresh->getValue(), fresh->getMinimum());
    EXPECT_LE (fresh->getValue(), fresh->getMaximum());
}

} // namespace ParameterSliderGuiTest
