// The content component and the wrapper base against real interface scripts: one wrapper per
// component, parents, z-levels, cursors from panels, rebuilds and their curtain, a deleted
// processor, stale macro names and bursts of property changes from the scripting thread.
#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"
#include "tests/support/JobThread.h"

#include "vq_core/synth/MacroControlBroadcaster.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/synth/ModulatorSynthChain.h"

namespace ScriptContentComponentGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** The component alone on a transparent image. */
juce::Image render (juce::Component& c)
{
    // The image starts cleared, so a pixel that nothing paints keeps alpha 0. The curtain test
    // relies on that: it reads the curtain's own colour unblended, and alpha 0 where there is no
    // curtain.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

TEST (ScriptContentComponent, EveryComponentGetsOneWrapperAtItsIndexAndControlsSitInTheirParents)
{
    // Child is declared before its parent: the update loop puts it there. The panel's control is
    // of another type, so the index of the knob after it shows that the indexes stay one number.
    ShownInterface t ("const var Child = Content.addKnob(\"Child\", 5, 6);\n"
                      "const var Panel = Content.addPanel(\"Panel\", 0, 0);\n"
                      "const var Parent = Content.addKnob(\"Parent\", 100, 20);\n"
                      "Parent.set(\"width\", 150); Parent.set(\"height\", 100);\n"
                      "Child.set(\"parentComponent\", \"Parent\");\n"
                      "const var Free = Content.addKnob(\"Free\", 10, 150);\n");

    ASSERT_EQ (t.cc->getNumWrappers(), t.p->getContent()->getNumComponents());

    for (int i = 0; i < t.cc->getNumWrappers(); ++i)
    {
        // An index without a wrapper is passed over here; the count above and the asserts on the
        // sliders below cover the controls this test needs.
        if (auto* w = t.cc->getWrapper (i))
        {
            EXPECT_EQ (w->getIndex(), i);
        }
    }

    const int child = t.p->getContent()->getComponentIndex (juce::Identifier ("Child"));
    const int parent = t.p->getContent()->getComponentIndex (juce::Identifier ("Parent"));
    const int free = t.p->getContent()->getComponentIndex (juce::Identifier ("Free"));

    ASSERT_NE (t.slider (child), nullptr);
    ASSERT_NE (t.slider (parent), nullptr);
    // The panel takes an index of its own but is no slider, so asking for a slider at that index
    // gives null.
    EXPECT_EQ (t.slider (t.p->getContent()->getComponentIndex (juce::Identifier ("Panel"))), nullptr);
    EXPECT_EQ (t.slider (child)->getParentComponent(), t.slider (parent));
    // Bounds are relative to the parent component. With Parent at (100, 20), a child placed from
    // the script's (5, 6) without regard to its parent would not read (5, 6) here.
    EXPECT_EQ (t.slider (child)->getBounds().getPosition(), juce::Point<int> (5, 6));
    EXPECT_EQ (t.slider (free)->getParentComponent(), t.cc.get());
    // Child, Panel, Parent and Free take the indexes 0 to 3 in the order of declaration, so Free's
    // parameter is 3. A count of the knobs alone would give 2.
    EXPECT_EQ (t.slider (free)->getParameter(), free) << "the attribute index is the component index";

    // "parentComponent" emptied: the control goes to the top, at its script position there.
    ASSERT_TRUE (t.run ("Child.set(\"parentComponent\", \"\");").wasOk());
    t.tick();
    // The slider is fetched again by its index after the tick instead of being kept in a pointer,
    // so the test holds whether the move reuses the control or makes a new one.
    ASSERT_NE (t.slider (child), nullptr);
    EXPECT_EQ (t.slider (child)->getParentComponent(), t.cc.get());
    EXPECT_EQ (t.slider (child)->getBounds(), t.p->getContent()->getComponent (child)->getPosition());

    // A parent that names no control leaves it where it is.
    ASSERT_TRUE (t.run ("Free.set(\"parentComponent\", \"Nobody\");").wasOk());
    t.tick();
    EXPECT_EQ (t.slider (free)->getParentComponent(), t.cc.get());
}

TEST (ScriptContentComponent, ZLevelsOrderSiblingsAndArriveOnlyWhileTheControlLives)
{
    ShownInterface t ("const var A = Content.addKnob(\"A\", 0, 0);\n"
                      "const var B = Content.addKnob(\"B\", 10, 0);\n"
                      "const var C = Content.addKnob(\"C\", 20, 0);\n");

    // JUCE counts children from back to front: index 0 is painted first and lies behind its
    // siblings, a higher index lies further forward.
    auto positionOf = [&t] (int i) { return t.cc->getIndexOfChildComponent (t.slider (i)); };
    // The level reaches the control through the message loop, so each change is pumped before its
    // place is read. An ASSERT inside the lambda leaves the lambda and not the test, so a failed
    // script call still lets the checks below run.
    auto setLevel = [&t] (const char* name, const char* level) {
        ASSERT_TRUE (t.run (juce::String (name) + ".setZLevel(\"" + level + "\");").wasOk());
        ScopedWindow::pump (20);
    };

    setLevel ("A", "Front");
    EXPECT_GT (positionOf (0), positionOf (1));
    EXPECT_GT (positionOf (0), positionOf (2));

    // A went to the front before, so moving C to the back leaves C, B, A, with C at 0.
    setLevel ("C", "Back");
    EXPECT_EQ (positionOf (2), 0);

    setLevel ("B", "AlwaysOnTop");
    EXPECT_TRUE (t.slider (1)->isAlwaysOnTop());
    // The place is read and not written as a number: the check after "Default" says that the flag
    // goes while the position, wherever "AlwaysOnTop" put the control, stays.
    const int placeOnTop = positionOf (1);

    setLevel ("B", "Default");
    EXPECT_FALSE (t.slider (1)->isAlwaysOnTop());
    EXPECT_EQ (positionOf (1), placeOnTop) << "Default keeps the place";

    // The level arrives after the control went: nothing happens.
    ASSERT_TRUE (t.run ("A.setZLevel(\"Back\");").wasOk());
    // There must be no pump between the script call and this line. The level is then still on its
    // way when the wrappers go, and the pump that follows delivers it to an index with no control.
    t.cc->deleteAllScriptComponents();
    ScopedWindow::pump (20);
    EXPECT_EQ (t.cc->getNumWrappers(), 0);
}

TEST (ScriptContentComponent, ACursorPathOnTheGrandparentPanelApplies)
{
    // The indexes are Outer 0, Inner 1 and Knob 2. Inner has no cursor, so the search has to go on
    // past the direct parent to find the one on Outer.
    const juce::String panels = "const var Outer = Content.addPanel(\"Outer\", 0, 0);\n"
                                "const var Inner = Content.addPanel(\"Inner\", 0, 0);\n"
                                "Inner.set(\"parentComponent\", \"Outer\");\n"
                                "const var Knob = Content.addKnob(\"Knob\", 0, 0);\n"
                                "Knob.set(\"parentComponent\", \"Inner\");\n";
    const juce::String cursor = "const var p = Content.createPath();\n"
                                "p.startNewSubPath(0, 0); p.lineTo(1, 0); p.lineTo(1, 1); p.closeSubPath();\n"
                                "Outer.setMouseCursor(p, 0xFFFF0000, [0.5, 0.5]);\n";

    {
        ShownInterface t (panels + cursor);
        auto* knob = t.slider (2);
        ASSERT_NE (knob, nullptr);
        EXPECT_NE (knob->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

        juce::MouseCursor found;
        // The lookup is also asked directly with the script component. Its return value says
        // whether a panel up the chain has a cursor, and the cursor itself comes back in the
        // second argument.
        ASSERT_TRUE (ScriptCreatedComponentWrapper::getMouseCursorFromParentPanel (t.p->getContent()->getComponent (2), found));
    }

    {
        ShownInterface t (panels);
        ASSERT_NE (t.slider (2), nullptr);
        EXPECT_EQ (t.slider (2)->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor))
            << "no panel of the chain defines a cursor";
    }
}

TEST (ScriptContentComponent, ARebuildDeletesEveryControlAtOnceAndShowsTheCurtainUntilTheNotifierRuns)
{
    ShownInterface t ("const var A = Content.addKnob(\"A\", 0, 0);\n"
                      "const var B = Content.addKnob(\"B\", 150, 0);\n");

    // A SafePointer turns null when its component is deleted. That tells a deleted control from
    // one merely taken out of the content component, and it can be read afterwards where a raw
    // pointer would dangle.
    juce::Component::SafePointer<juce::Component> oldA (t.cc->getControl (0));
    ASSERT_NE (oldA.getComponent(), nullptr);

    // What the content says when a compile starts.
    t.cc->contentRebuildStateChanged (true);
    // Nothing is pumped between the call and these checks, so the controls have to be gone by the
    // time the call returns.
    EXPECT_EQ (t.cc->getNumWrappers(), 0);
    EXPECT_EQ (oldA.getComponent(), nullptr);
    EXPECT_TRUE (t.cc->isRebuilding());

    // The controls are gone by now and the image is transparent, so the pixel holds the curtain's
    // colour as it is: black with alpha 0xCC, which is 204 of 255 or 80 percent.
    const auto curtain = render (*t.cc);
    EXPECT_EQ (curtain.getPixelAt (5, 5).getARGB(), 0xCC000000u) << "the curtain lies over an empty area";

    // The curtain is black, so brightness above 0.9 picks out the text alone. The area has 100 x
    // 20 = 2000 pixels and more than 20 must be white, a low bar that leaves room for different
    // fonts.
    int white = 0;
    for (int x = 100; x < 200; ++x)
        for (int y = 90; y < 110; ++y)
            white += curtain.getPixelAt (x, y).getBrightness() > 0.9f ? 1 : 0;

    EXPECT_GT (white, 20) << "\"Rebuilding...\" in white in the middle";
    writePng (curtain, "ScriptContentComponent-Rebuilding");

    // The script was not compiled again, so its two components still exist and the notifier can
    // make wrappers for them. The flag is cleared first, and the checks look at the state after
    // both calls.
    t.cc->contentRebuildStateChanged (false);
    t.cc->contentWasRebuilt();
    EXPECT_EQ (t.cc->getNumWrappers(), 2) << "the notifier made the controls again";
    EXPECT_FALSE (t.cc->isRebuilding());
    // This pixel lies near the lower edge, clear of both knobs. The earlier one at (5, 5) would
    // now hit A, which sits at (0, 0).
    EXPECT_EQ (render (*t.cc).getPixelAt (5, 190).getAlpha(), 0) << "no curtain";

    // A real recompile: every old control goes, new ones come at the same indexes.
    juce::Component::SafePointer<juce::Component> beforeCompile (t.cc->getControl (1));
    t.recompile ("const var A = Content.addKnob(\"A\", 0, 0);\n"
                 "const var B = Content.addKnob(\"B\", 150, 0);\n");
    ScopedWindow::pump (50);
    EXPECT_EQ (beforeCompile.getComponent(), nullptr);
    EXPECT_EQ (t.cc->getNumWrappers(), 2);
    ASSERT_NE (t.slider (1), nullptr);
    EXPECT_EQ (t.slider (1)->getName(), "B");
    EXPECT_FALSE (t.cc->isRebuilding());
}

TEST (ScriptContentComponent, ADeletedScriptProcessorDisablesTheInterfaceAtTheNextChangeMessage)
{
    ShownInterface t ("const var A = Content.addKnob(\"A\", 0, 0);\n");

    // As the deferred removal does it: the delete message, then the processor goes.
    t.p->sendDeleteMessage();
    // Checked before the processor is removed: the delete message alone has to drop the wrappers,
    // while the processor they refer to still exists.
    EXPECT_EQ (t.cc->getNumWrappers(), 0);
    t.mc.synth->getMidiProcessorChain()->getHandler()->remove (t.p);
    // The fixture's own pointer is cleared together with the removal, so that nothing in it
    // reaches for the removed processor later on.
    t.p = nullptr;
    ScopedWindow::pump (50);

    EXPECT_EQ (t.cc->getNumWrappers(), 0);
    EXPECT_EQ (t.cc->getProcessor(), nullptr);
    // Losing the processor does not disable the component by itself. It stays enabled until a
    // change message makes it look, which the direct call below stands for; the null argument
    // shows that the callback does not need the sender.
    EXPECT_TRUE (t.cc->isEnabled());

    t.cc->changeListenerCallback (nullptr);
    EXPECT_FALSE (t.cc->isEnabled());
}

TEST (ScriptContentComponent, OfTwoMacrosHoldingAStaleNameOnlyTheFirstLosesItsParameter)
{
    // The second argument keeps the fixture from making the content component. The macros must
    // hold their stale names before it exists, because building it is what runs the check.
    ShownInterface t ("const var A = Content.addKnob(\"A\", 0, 0);\n", false);
    MacroControlBroadcaster& macros = *t.mc.getMainSynthChain();
    const juce::NormalisableRange<double> range (0.0, 1.0);

    // Both entries point to attribute 0, which is A, under a name A does not have. The index is
    // valid and only the name disagrees.
    macros.getMacroControlData (2)->addParameter (t.p, 0, "OldName", range);
    macros.getMacroControlData (5)->addParameter (t.p, 0, "OldName", range);
    // Taking the messages empties the console, so the text found after the component is built can
    // only come from building it.
    t.takeConsoleMessages();

    // No window yet: the console keeps the message until it is taken.
    t.cc = std::make_unique<ScriptContentComponent> (t.p);

    // One pass removes one entry: macro 2 comes before macro 5 and loses its parameter, while
    // macro 5 keeps the same stale name.
    EXPECT_EQ (macros.getMacroControlData (2)->getNumParameters(), 0);
    EXPECT_EQ (macros.getMacroControlData (5)->getNumParameters(), 1);
    EXPECT_TRUE (t.takeConsoleMessages().contains ("Index mismatch: Removed Macro Control for OldName"));

    // The right name is consistent: a rebuild keeps it.
    macros.getMacroControlData (5)->removeParameter (0);
    macros.getMacroControlData (5)->addParameter (t.p, 0, "A", range);
    t.cc->contentWasRebuilt();
    EXPECT_EQ (macros.getMacroControlData (5)->getNumParameters(), 1);
}

TEST (ScriptContentComponent, AThousandSetsFromTheScriptingThreadGiveOneUpdatePerChangedProperty)
{
    ShownInterface t ("const var A = Content.addKnob(\"A\", 0, 0);\n");
    auto* w = t.cc->getWrapper (0);
    ASSERT_NE (w, nullptr);
    // Building the interface may already have dispatched changes, so the test counts from here and
    // compares differences.
    const int before = w->getNumDispatchedChanges();

    JobThread scripting ("Script setter");
    // The job captures the interface by reference and the checks expect the last values, so the
    // loop has to be over when call returns.
    scripting.call ([&t] {
        for (int i = 1; i <= 1000; ++i)
            ASSERT_TRUE (t.run ("A.set(\"x\", " + juce::String (i % 100) + "); A.set(\"text\", \"T" + juce::String (i) + "\");").wasOk());
    });

    t.tick();
    // 2000 sets shrink to two updates because pending changes are kept per property and not per
    // set. The last x is 1000 % 100 = 0, the value it began with, and it still counts as changed.
    EXPECT_EQ (w->getNumDispatchedChanges() - before, 2) << "x and text, once each";
    EXPECT_EQ (t.slider (0)->getX(), 0);
    EXPECT_EQ (t.slider (0)->getName(), "T1000");

    // A second tick finds nothing pending: the first one emptied the list as it dispatched.
    t.tick();
    EXPECT_EQ (w->getNumDispatchedChanges() - before, 2);
}

TEST (ScriptContentComponent, AnUnknownPropertyChangesNothingAndTellsTheConsole)
{
    ShownInterface t ("const var A = Content.addKnob(\"A\", 0, 0);\n");
    const auto boundsBefore = t.slider (0)->getBounds();
    t.takeConsoleMessages();

    // The property is written straight into the component's tree and not through the script's set,
    // so the wrapper gets an id it has no rule for.
    t.p->getContent()->getComponent (0)->getPropertyTree().setProperty ("noSuchThing", 42, nullptr);
    t.tick();

    EXPECT_EQ (t.slider (0)->getBounds(), boundsBefore);
    EXPECT_TRUE (t.takeConsoleMessages().contains ("invalid property noSuchThing with value: '42'"));
}

TEST (ScriptContentComponent, VarToShortStringShowsFourElementsOfAnArray)
{
    // Four elements are shown in full and a fifth turns the rest into "(...)". Nested arrays are
    // formatted by the same rule, and strings appear without quotes, as in "[[a], 2.5]".
    const struct
    {
        juce::var value;
        const char* expected;
    } cases[] = {
        { juce::var (juce::Array<juce::var>()), "[]" },
        { juce::var (juce::Array<juce::var> { 1, 2 }), "[1, 2]" },
        { juce::var (juce::Array<juce::var> { 1, 2, 3, 4 }), "[1, 2, 3, 4]" },
        { juce::var (juce::Array<juce::var> { 1, 2, 3, 4, 5 }), "[1, 2, 3, 4, (...)]" },
        { juce::var (juce::Array<juce::var> { juce::var (juce::Array<juce::var> { "a" }), 2.5 }), "[[a], 2.5]" },
        { juce::var ("text"), "text" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (varToShortString (c.value), c.expected);
}
} // namespace ScriptContentComponentGuiTest
