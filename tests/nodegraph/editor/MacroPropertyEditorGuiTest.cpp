// The macro and connection editor under Xvfb, shown in the canvas scroller: the source list of a
// macro parameter (height rule, search, resizer, the expression that hides rows, delete with undo,
// goto), the target view of a plain parameter (its connections, the "Add connection" menu and
// its results), the right clicks of a knob and of a modulation strip, and a picture for a person
// (screenshots/macro-editor.png).
#include <gtest/gtest.h>

#include "tests/nodegraph/editor/GraphTestRig.h"

#include "nodegraph/editor/ExpressionPropertyComponent.h"

#include "nodegraph/editor/MacroPropertyEditor.h"
#include "nodegraph/editor/ModulationSourceComponents.h"
#include "nodegraph/editor/ParameterSlider.h"
#include "nodegraph/nodes/ModulationSourceNode.h"
#include "tests/support/GuiTestSupport.h"

namespace MacroPropertyEditorGuiTest
{
using namespace vennet;
using namespace vennet::test;
using ovra::test::pumpUntil;

/** The canvas rig with the chain's macro parameter "Macro" and a modulation source "lfo" at the
    end of the chain. */
struct MacroRig : public GraphRig
{
    MacroRig()
    {
        macro = addMacro ("Macro");
        lfo = addToChain ("test.modsource", "lfo");
        settle();
    }

    NodeBase::Parameter& parameter (const juce::String& nodeId, const juce::String& id)
    {
        auto* p = node (nodeId).findParameter (id);
        EXPECT_NE (p, nullptr) << nodeId << "." << id;
        return *p;
    }

    /** Connects the macro to these "node.parameter" targets. */
    void connect (std::initializer_list<const char*> targets)
    {
        for (auto t : targets)
        {
            const juce::String s (t);
            auto& p = parameter (s.upToFirstOccurrenceOf (".", false, false), s.fromFirstOccurrenceOf (".", false, false));
            EXPECT_FALSE (p.addConnectionFrom (createConnectionDragDescription ("chain", "Macro", false)).isVoid()) << t;
        }

        drain();
    }

    juce::ValueTree connectionsTree() { return macro->data.getChildWithName (PropertyIds::Connections); }

    /** The editor of the macro's connections as the scroller's window. */
    MacroPropertyEditor& showSourceList()
    {
        auto* e = new MacroPropertyEditor (&chainNode(), macro->data, PropertyIds::Connections);
        e->setName ("Edit Parameter");
        return show (e);
    }

    MacroPropertyEditor& show (MacroPropertyEditor* e)
    {
        scroller->setCurrentModalWindow (e, { 10, 10, 10, 10 });
        drain();
        return *e;
    }

    MacroPropertyEditor* shown()
    {
        auto* holder = scroller->getCurrentModalWindow();
        return holder != nullptr ? dynamic_cast<MacroPropertyEditor*> (holder->getContent()) : nullptr;
    }

    static juce::String names (MacroPropertyEditor& e)
    {
        juce::StringArray s;

        for (int i = 0; i < e.getNumEditors(); ++i)
            s.add (MacroPropertyEditor::getConnectionName (e.getEditor (i)->getConnection(), ! e.isSourceListEditor()));

        return s.joinIntoString (",");
    }

    NodeBase::Parameter* macro = nullptr;
    NodeBase* lfo = nullptr;
};

TEST (MacroPropertyEditorGui, TheSourceListFollowsTheHeightRuleSearchesAndShowsTheResizerPastTwo)
{
    struct Case
    {
        std::initializer_list<const char*> targets;
        int listHeight;
    };

    const Case cases[] = {
        { {}, 10 },
        { { "B.Gain", "D.Gain", "B.Smoothing" }, 430 },
        { { "B.Gain", "D.Gain", "B.Smoothing", "D.Smoothing", "A.Delay", "C.Delay" }, 700 }, // 760 capped
    };

    for (const auto& c : cases)
    {
        MacroRig t;
        t.connect (c.targets);
        auto& e = t.showSourceList();
        const int n = t.connectionsTree().getNumChildren();
        EXPECT_EQ (e.getConnections().size(), n);
        EXPECT_TRUE (e.isSourceListEditor());

        EXPECT_EQ (n, (int) c.targets.size());
        EXPECT_EQ (e.getHeight(), c.listHeight + e.getPropertyEditor().getHeight()) << n;
        EXPECT_EQ (e.getWidth(), PropertyEditor::editorWidth + e.getViewport().getScrollBarThickness());
        EXPECT_EQ (e.getViewport().isVisible(), n > 0);
        EXPECT_EQ (e.getResizer().isVisible(), n > 2);
        EXPECT_EQ (e.getNumEditors(), n);
        EXPECT_FALSE (e.getAddButton().isShowing());

        // The content: 84 above the stacked editors, 10 between them.
        int y = MacroPropertyEditor::contentTop;

        for (int i = 0; i < e.getNumEditors(); ++i)
        {
            EXPECT_EQ (e.getEditor (i)->getY(), y);
            EXPECT_EQ (e.getEditor (i)->getHeight(), e.getEditor (i)->getPropertyEditor().getHeight() + 24);
            y += e.getEditor (i)->getHeight() + 10;
        }

        EXPECT_EQ (e.getContent().getHeight(), y);
    }

    // Search: the names are lower-cased before the test, and so is the typed text.
    MacroRig t;
    t.connect ({ "B.Gain", "D.Gain", "B.Smoothing" });
    auto& e = t.showSourceList();
    EXPECT_EQ (MacroRig::names (e), "B.Gain,D.Gain,B.Smoothing");

    struct Search
    {
        const char* text;
        const char* found;
    };

    for (const auto& s : { Search { "b.", "B.Gain,B.Smoothing" }, Search { "GAIN", "B.Gain,D.Gain" }, Search { "d.gain", "D.Gain" },
                           Search { "nothing", "" }, Search { "", "B.Gain,D.Gain,B.Smoothing" } })
    {
        e.getContent().searchField.setText (s.text, true);
        ASSERT_TRUE (pumpUntil ([&] { return MacroRig::names (e) == s.found; })) << s.text << ": " << MacroRig::names (e);
    }
}

TEST (MacroPropertyEditorGui, AnExpressionHidesSevenRowsAndShrinksThatEditor)
{
    MacroRig t;
    t.connect ({ "B.Gain", "D.Gain" });

    // A stored connection may carry its switch; the ones made by a drag have none.
    for (auto c : t.connectionsTree())
        c.setProperty (PropertyIds::Enabled, true, nullptr);

    auto& e = t.showSourceList();
    ASSERT_EQ (e.getNumEditors(), 2);
    auto* first = e.getEditor (0);
    const int before = first->getHeight();
    const int otherBefore = e.getEditor (1)->getHeight();

    auto visibleRows = [] (MacroPropertyEditor::ConnectionEditor& c)
    {
        juce::StringArray ids;

        for (auto* row : c.getPropertyEditor().getPanel().getRows())
            if (row->isVisible())
                ids.add (row->getName());

        return ids;
    };

    const auto rowsBefore = visibleRows (*first);

    for (const auto& id : MacroPropertyEditor::ConnectionEditor::getRowsHiddenByExpression())
        EXPECT_TRUE (rowsBefore.contains (id.toString())) << id.toString();

    EXPECT_FALSE (rowsBefore.contains ("NodeId"));
    EXPECT_FALSE (rowsBefore.contains ("Inverted"));

    first->getConnection().setProperty (PropertyIds::Expression, "input * 0.5", nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return first->getHeight() < before; }));
    const auto rowsAfter = visibleRows (*first);
    EXPECT_EQ (rowsAfter.size(), rowsBefore.size() - 7);
    EXPECT_TRUE (rowsAfter.contains ("Expression"));
    EXPECT_EQ (e.getEditor (1)->getHeight(), otherBefore);
    EXPECT_EQ (e.getEditor (1)->getY(), first->getBottom() + 10); // stacked again

    // Cleared: every row is back.
    first->getConnection().setProperty (PropertyIds::Expression, "", nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return first->getHeight() == before; }));
    EXPECT_EQ (visibleRows (*first), rowsBefore);

    // A connection that has an expression when the editor opens shows it that way from the start.
    t.connectionsTree().getChild (1).setProperty (PropertyIds::Expression, "input", nullptr);
    auto& reopened = t.showSourceList();
    ASSERT_EQ (reopened.getNumEditors(), 2);
    ASSERT_TRUE (pumpUntil ([&] { return visibleRows (*reopened.getEditor (1)).size() == rowsBefore.size() - 7; }));
    EXPECT_EQ (visibleRows (*reopened.getEditor (0)), rowsBefore);
}

TEST (MacroPropertyEditorGui, DeleteRemovesAfterThePostedStepWithUndoAndGotoSelectsTheTarget)
{
    MacroRig t;
    t.connect ({ "B.Gain", "D.Gain", "B.Smoothing" });
    const juce::Colour blue (0xff4488cc);
    t.node ("D").getValueTree().setProperty (PropertyIds::NodeColour, (juce::int64) blue.getARGB(), nullptr);
    auto& e = t.showSourceList();
    ASSERT_EQ (e.getNumEditors(), 3);

    // The target's colour: two bars beside the header text (none for an uncoloured target).
    EXPECT_EQ (e.getEditor (1)->getColour(), blue);
    EXPECT_EQ (e.getEditor (0)->getColour().getAlpha(), 0);
    const auto picture = snapshotOf (*e.getEditor (1));
    EXPECT_TRUE (isNear (picture.getPixelAt (60, 12), blue));
    EXPECT_TRUE (isNear (picture.getPixelAt (picture.getWidth() - 60, 12), blue));
    EXPECT_FALSE (isNear (snapshotOf (*e.getEditor (0)).getPixelAt (60, 12), blue));

    e.getEditor (1)->getDeleteButton().triggerClick();
    EXPECT_EQ (t.connectionsTree().getNumChildren(), 3); // not inside the click
    ASSERT_TRUE (pumpUntil ([&] { return e.getNumEditors() == 2; }));
    EXPECT_EQ (t.connectionsTree().getNumChildren(), 2);
    EXPECT_EQ (MacroRig::names (e), "B.Gain,B.Smoothing");

    // Searching afterwards never brings it back.
    e.getContent().searchField.setText ("d.", true);
    ASSERT_TRUE (pumpUntil ([&] { return e.getNumEditors() == 0; }));
    e.getContent().searchField.setText ("", true);
    ASSERT_TRUE (pumpUntil ([&] { return e.getNumEditors() == 2; }));

    t.network().getUndoManager()->undo();
    EXPECT_EQ (t.connectionsTree().getNumChildren(), 3);
    EXPECT_EQ (t.connectionsTree().getChild (1).getProperty (PropertyIds::NodeId).toString(), "D");

    // Goto: the window closes and the target node is selected. (The list rebuilds its editors
    // after the undo's re-insertion first.)
    GraphRig::drain();
    t.select ({ "A" });
    e.getEditor (1)->getGotoButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return t.scroller->getCurrentModalWindow() == nullptr; }));
    EXPECT_EQ (t.selection(), "B");

    // A connection whose target is gone: no goto, no colour.
    juce::ValueTree loose (PropertyIds::Connection);
    loose.setProperty (PropertyIds::NodeId, "Nowhere", nullptr);
    loose.setProperty (PropertyIds::ParameterId, "Gain", nullptr);
    auto& e2 = t.show (new MacroPropertyEditor (&t.chainNode(), t.macro->data, PropertyIds::Connections));
    MacroPropertyEditor::ConnectionEditor orphan (&t.chainNode(), loose, false);
    EXPECT_EQ (orphan.getColour().getAlpha(), 0);
    e2.getContent().addAndMakeVisible (orphan);
    orphan.getGotoButton().triggerClick();
    GraphRig::drain();
    EXPECT_EQ (t.shown(), &e2);
    e2.getContent().removeChildComponent (&orphan);
}

TEST (MacroPropertyEditorGui, TheTargetViewListsTheContainersConnectionsAndAddsThroughTheMenu)
{
    MacroRig t;
    t.connect ({ "B.Gain" });

    // B.Gain: the chain's macro drives it; the header names the source.
    auto& e = t.show (new MacroPropertyEditor (&t.node ("B"), t.parameter ("B", "Gain").data, PropertyIds::Connections));
    EXPECT_FALSE (e.isSourceListEditor());
    EXPECT_EQ (MacroRig::names (e), "chain.Macro");
    EXPECT_TRUE (e.getAddButton().isShowing());
    EXPECT_EQ (e.getHeight(), 110 + 100 + 32 + e.getPropertyEditor().getHeight());
    EXPECT_EQ (e.getAddButton().getHeight(), 32);
    EXPECT_EQ (e.getAddButton().getBottom(), e.getHeight());

    // B.Smoothing: nothing yet. The menu: the chain's modulation source and macro, nearest
    // container first, container ID and second ID with nothing between.
    auto& s = t.show (new MacroPropertyEditor (&t.node ("B"), t.parameter ("B", "Smoothing").data, PropertyIds::Connections));
    EXPECT_EQ (s.getConnections().size(), 0);
    EXPECT_FALSE (s.getViewport().isVisible());

    juce::StringArray items;
    juce::Array<int> ids;
    auto menu = s.createAddConnectionMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        items.add (item.isSectionHeader ? "[" + item.text + "]" : item.text);
        ids.add (item.itemID);
    }

    EXPECT_EQ (items.joinIntoString ("|"), "[Connect to Macro Parameter]|chainMacro|[Connect to Modulation]|chainlfo");
    EXPECT_EQ (ids[1], 9000);
    EXPECT_EQ (ids[3], 12000);

    // Results through the menu's callback: out of range and dismissed do nothing.
    auto callback = s.createAddConnectionCallback();
    callback (0);
    callback (9001);
    callback (12005);
    EXPECT_EQ (t.connectionsTree().getNumChildren(), 1);

    callback (9000);
    EXPECT_EQ (t.connectionsTree().getNumChildren(), 2);
    callback (12000);
    const auto targets = t.lfo->getValueTree().getChildWithName (PropertyIds::ModulationTargets);
    ASSERT_EQ (targets.getNumChildren(), 1);
    EXPECT_EQ (targets.getChild (0).getProperty (PropertyIds::NodeId).toString(), "B");
    EXPECT_EQ (targets.getChild (0).getProperty (PropertyIds::ParameterId).toString(), "Smoothing");

    // The list was fixed at construction; opened again it shows the new macro connection.
    EXPECT_EQ (s.getConnections().size(), 0);
    auto& again = t.show (new MacroPropertyEditor (&t.node ("B"), t.parameter ("B", "Smoothing").data, PropertyIds::Connections));
    EXPECT_EQ (MacroRig::names (again), "chain.Macro");

    // A callback outliving its editor does nothing.
    auto late = again.createAddConnectionCallback();
    t.scroller->setCurrentModalWindow (nullptr, {});
    late (9000);
    EXPECT_EQ (t.connectionsTree().getNumChildren(), 2);
}

TEST (MacroPropertyEditorGui, AKnobsAndAStripsRightClickOpenTheEditorsWithTheirTitles)
{
    MacroRig t;
    t.connect ({ "B.Gain", "D.Gain" });

    juce::Array<ParameterSlider*> knobs;
    DspNetworkGraph::collectShowingChildren (knobs, t.graph());
    ParameterSlider* gain = nullptr;

    for (auto* k : knobs)
        if (k->getNode() == &t.node ("B") && k->getParameter() == &t.parameter ("B", "Gain"))
            gain = k;

    ASSERT_NE (gain, nullptr);
    const auto before = gain->getValue();
    const juce::Point<float> centre = gain->getLocalBounds().getCentre().toFloat();
    gain->mouseDown (mouseEvent (*gain, centre, centre, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    auto* e = t.shown();
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getName(), "Edit Parameter");
    EXPECT_FALSE (e->isSourceListEditor());
    EXPECT_EQ (MacroRig::names (*e), "chain.Macro");
    EXPECT_EQ (t.scroller->getCurrentModalWindow()->getTargetArea(), t.scroller->getLocalArea (gain, gain->getLocalBounds()));
    EXPECT_EQ (gain->getValue(), before);

    // The modulation strip of "lfo": its targets.
    t.parameter ("D", "Smoothing").addConnectionFrom (createConnectionDragDescription ("lfo", {}, true));
    auto* lfoView = t.graph().findNodeComponent (t.lfo);
    ASSERT_NE (lfoView, nullptr);
    ModulationSourceBaseComponent stripObject (&t.updater());
    stripObject.setBounds (0, 0, 60, 20);
    lfoView->addAndMakeVisible (stripObject);
    auto* strip = &stripObject;
    ASSERT_EQ (strip->getSourceNode(), t.lfo);
    const juce::Point<float> at (5.0f, 5.0f);
    strip->mouseDown (mouseEvent (*strip, at, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (t.shown(), e); // a left press opens nothing
    strip->mouseDown (mouseEvent (*strip, at, at, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    e = t.shown();
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getName(), "Edit Modulation Targets");
    EXPECT_TRUE (e->isSourceListEditor());
    EXPECT_EQ (MacroRig::names (*e), "D.Smoothing");

    // The macro's own knob: its source list, pictured with its two connections.
    t.scroller->setCurrentModalWindow (nullptr, {});
    auto& list = t.showSourceList();
    EXPECT_EQ (list.getNumEditors(), 2);
    ovra::test::ScopedWindow::pump (100);
    EXPECT_TRUE (t.window->saveScreenshot (ovra::test::screenshotFile ("macro-editor")));
    t.scroller->setCurrentModalWindow (nullptr, {});
    lfoView->removeChildComponent (strip);
}
TEST (MacroPropertyEditorGui, TheLargeExpressionDisplayOpensInsideTheScrollerWhole)
{
    MacroRig t;
    t.connect ({ "B.Gain" });
    t.connectionsTree().getChild (0).setProperty (PropertyIds::Expression, "input * input", nullptr);
    auto& e = t.showSourceList();
    t.settle();

    using Display = ExpressionPropertyComponent::Comp::Display;
    juce::Array<Display*> displays;
    DspNetworkGraph::collectShowingChildren (displays, e);
    ASSERT_FALSE (displays.isEmpty());
    auto& small = *displays[0];

    const auto before = t.scroller->createComponentSnapshot (t.scroller->getLocalBounds());
    small.mouseDown (mouseEvent (small, { 5.0f, 5.0f }, { 5.0f, 5.0f }));
    auto* box = t.waitForCallOut();
    ASSERT_NE (box, nullptr);
    auto* large = dynamic_cast<Display*> (box->getChildComponent (0));
    ASSERT_NE (large, nullptr);
    EXPECT_EQ (large->getWidth(), Display::largeSize);
    t.expectWholeCallOut (before, *large);
    box->dismiss();
    ovra::test::ScopedWindow::pump (50);
}

} // namespace MacroPropertyEditorGuiTest
