// The node search and creation popup under Xvfb, opened through the canvas in its scroller: the
// entries (clipboard snippet, detached node, factory paths), search, selection and arrow keys,
// the height rule, every way of choosing (Return, a click, the clipboard entry, the detached node)
// with the posted insertion and its undo, Escape and empty choices, the canvas's "N" targets, the
// tags, deleting a detached node, the help pane (button and F1) and a picture for a person
// (screenshots/keyboard-popup-help.png).
#include <gtest/gtest.h>

#include "tests/nodegraph/editor/GraphTestRig.h"

#include "nodegraph/editor/ContainerComponent.h"
#include "nodegraph/editor/KeyboardPopup.h"
#include "pools/ValueTreeConverters.h"
#include "tests/support/GuiTestSupport.h"

namespace KeyboardPopupGuiTest
{
using namespace vennet;
using namespace vennet::test;
using ovra::test::pumpUntil;

juce::String snippetOf (const juce::ValueTree& tree)
{
    return KeyboardPopup::snippetMarker + ovra::ValueTreeConverters::convertValueTreeToBase64 (tree);
}

/** The canvas rig with a detached node "Loose" and the snippet of an STK string "Pasted" on the
    clipboard. */
struct PopupRig : public GraphRig
{
    PopupRig()
    {
        network().create ("core.gain", "Loose");
        juce::SystemClipboard::copyTextToClipboard (snippetOf (nodeTreeWithChildren ("stk.plucked", "Pasted")));
        network().getUndoManagerObject().clearUndoHistory();
    }

    ~PopupRig() { juce::SystemClipboard::copyTextToClipboard ({}); }

    ContainerComponent& viewOf (const juce::String& id)
    {
        auto* c = dynamic_cast<ContainerComponent*> (graph().findNodeComponent (&node (id)));
        EXPECT_NE (c, nullptr) << id;
        return *c;
    }

    /** The popup as the canvas opens it for the container at the index. */
    KeyboardPopup* open (const juce::String& containerId = "chain", int index = 1)
    {
        graph().openCreatePopup (viewOf (containerId), index);
        return shown();
    }

    /** The popup the scroller shows (null when its window is closed or shows something else). */
    KeyboardPopup* shown()
    {
        auto* holder = scroller->getCurrentModalWindow();
        return holder != nullptr ? dynamic_cast<KeyboardPopup*> (holder->getContent()) : nullptr;
    }

    /** The key pressed through the X server into the search field, which has the focus while
        the popup shows; whether the field or the popup took it. */
    bool press (KeyboardPopup& p, int code) { return keyOn (p.getNameEditor(), code); }

    /** Hands the popup's key listener a key without running the message loop: for tests of what
        it has posted when it returns. */
    static bool callListener (KeyboardPopup& p, int code) { return p.keyPressed (juce::KeyPress (code), &p.getNameEditor()); }

    static juce::StringArray itemTexts (KeyboardPopup& p)
    {
        juce::StringArray s;

        for (int i = 0; i < p.getList().getNumItems(); ++i)
            s.add (p.getList().getItem (i)->entry.displayText);

        return s;
    }

    static int selectedItem (KeyboardPopup& p)
    {
        int found = -1;

        for (int i = 0; i < p.getList().getNumItems(); ++i)
            if (p.getList().getItem (i)->selected)
                found = found == -1 ? i : -2; // -2: more than one

        return found;
    }
};

TEST (KeyboardPopupGui, AnEmptySearchListsTheClipboardTheDetachedNodeThenEveryFactoryPath)
{
    PopupRig t;
    auto* p = t.open();
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getName(), "Create Node");

    const auto& entries = p->getList().getEntries();
    const auto paths = t.network().getAllNodePaths();
    ASSERT_EQ (entries.size(), 2 + paths.size());
    EXPECT_EQ (entries[0].type, KeyboardPopup::PopupList::clipboardEntry);
    EXPECT_EQ (entries[0].displayText, "Pasted");
    EXPECT_TRUE (entries[0].token.startsWith ("Vennet"));
    EXPECT_EQ (entries[1].type, KeyboardPopup::PopupList::detachedEntry);
    EXPECT_EQ (entries[1].token, "Loose");

    for (int i = 0; i < paths.size(); ++i)
    {
        EXPECT_EQ (entries[2 + i].type, KeyboardPopup::PopupList::factoryEntry);
        EXPECT_EQ (entries[2 + i].token, paths[i]) << i;
    }

    EXPECT_TRUE (paths.contains ("stk.plucked"));
    EXPECT_EQ (p->getList().getNumItems(), entries.size());
    EXPECT_EQ (PopupRig::selectedItem (*p), 0);

    // Only the detached node's row has a delete button.
    EXPECT_EQ (p->getList().getItem (1)->getNumChildComponents(), 1);
    EXPECT_EQ (p->getList().getItem (0)->getNumChildComponents(), 0);
    EXPECT_EQ (p->getList().getItem (2)->getNumChildComponents(), 0);

    // One tag per factory with node types, side by side; the popup is as wide as the tag row.
    const auto ids = t.network().getFactoryIds();
    auto& tags = p->getTagList();
    ASSERT_EQ (tags.getNumTags(), ids.size());
    int x = 0;

    for (int i = 0; i < ids.size(); ++i)
    {
        EXPECT_EQ (tags.getTag (i)->getName(), ids[i]);
        EXPECT_EQ (tags.getTag (i)->getX(), x);
        EXPECT_EQ (tags.getTag (i)->getHeight(), 28);
        x += tags.getTag (i)->getWidth();
    }

    EXPECT_EQ (tags.getTotalWidth(), x);
    EXPECT_EQ (p->getWidth(), x);
    EXPECT_EQ (tags.getBottom(), 64);
}

TEST (KeyboardPopupGui, SearchLowerCasesTheTextKeepsAnExactMatchSelectedAndArrowsStopAtTheEnds)
{
    PopupRig t;
    auto* p = t.open();
    ASSERT_NE (p, nullptr);
    const int maxHeight = p->getTagList().getBottom() + KeyboardPopup::maxListHeight;
    EXPECT_LE (p->getHeight(), maxHeight);

    // Typed through the field: the listener filters after the editor's change message.
    p->getNameEditor().setText ("STK.PLUCK", true);
    ASSERT_TRUE (pumpUntil ([&] { return p->getList().searchTerm == "stk.pluck"; }));
    EXPECT_EQ (PopupRig::itemTexts (*p).joinIntoString (","), "stk.plucked");
    EXPECT_EQ (p->getHeight(), p->getTagList().getBottom() + KeyboardPopup::rowHeight + 10);

    // "stk.delay" matches two paths and no exact one; "stk.delay_a" is one of them exactly.
    p->setSearchText ("stk.delay");
    const auto delays = PopupRig::itemTexts (*p);
    ASSERT_GE (delays.size(), 2);
    EXPECT_EQ (PopupRig::selectedItem (*p), 0);

    p->setSearchText ("STK.delay_A");
    const auto matches = PopupRig::itemTexts (*p);
    const int exact = matches.indexOf ("stk.delay_a");
    ASSERT_NE (exact, -1);
    EXPECT_EQ (p->getList().selectedIndex, exact);
    EXPECT_EQ (PopupRig::selectedItem (*p), exact);

    // The arrows move the index, but the rebuild selects the exact match again while the filter
    // still holds it.
    EXPECT_TRUE (t.press (*p, juce::KeyPress::downKey));
    EXPECT_EQ (PopupRig::selectedItem (*p), exact);
    EXPECT_TRUE (t.press (*p, juce::KeyPress::upKey));
    EXPECT_EQ (PopupRig::selectedItem (*p), exact);

    // Up stops at 0, Down at the last item; the editor shows the selected text.
    p->setSearchText ("stk.");
    const int n = p->getList().getNumItems();
    ASSERT_GE (n, 3);

    for (int i = 0; i < n + 3; ++i)
        EXPECT_TRUE (t.press (*p, juce::KeyPress::downKey));

    EXPECT_EQ (p->getList().selectedIndex, n - 1);
    EXPECT_EQ (PopupRig::selectedItem (*p), n - 1);
    EXPECT_EQ (p->getNameEditor().getText(), p->getList().getItem (n - 1)->entry.displayText);

    for (int i = 0; i < n + 3; ++i)
        EXPECT_TRUE (t.press (*p, juce::KeyPress::upKey));

    EXPECT_EQ (p->getList().selectedIndex, 0);

    // Keys with modifiers are the editor's.
    EXPECT_FALSE (p->keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0), &p->getNameEditor()));

    // A search that finds nothing: no item, Down stays at 0, the editor empties.
    p->setSearchText ("no such node");
    EXPECT_EQ (p->getList().getNumItems(), 0);
    EXPECT_TRUE (t.press (*p, juce::KeyPress::downKey));
    EXPECT_EQ (p->getList().selectedIndex, 0);
    EXPECT_EQ (p->getNameEditor().getText(), "");

    // Never taller than the tag row plus 300 with the help closed, whatever the search.
    for (auto s : { "", "s", "core", "stk", "x" })
    {
        p->setSearchText (s);
        EXPECT_LE (p->getHeight(), maxHeight) << s;
    }
}

TEST (KeyboardPopupGui, EveryWayOfChoosingInsertsAtTheIndexSelectsClosesAndUndoes)
{
    enum class Way
    {
        typeAndReturn,
        clickRow,
        clipboardEntry,
        detachedEntry
    };

    struct Case
    {
        Way way;
        const char* insertedId;
        const char* factoryPath;
    };

    const Case cases[] = {
        { Way::typeAndReturn, "plucked", "stk.plucked" },
        { Way::clickRow, "plucked", "stk.plucked" },
        { Way::clipboardEntry, "Pasted", "stk.plucked" },
        { Way::detachedEntry, "Loose", "core.gain" },
    };

    for (const auto& c : cases)
    {
        PopupRig t;
        auto* p = t.open ("chain", 1);
        ASSERT_NE (p, nullptr);
        bool pressed = false; // a real key runs the message loop until it has been handled

        switch (c.way)
        {
            case Way::typeAndReturn:
                p->setSearchText ("stk.plucked");
                EXPECT_TRUE (t.press (*p, juce::KeyPress::returnKey));
                pressed = true;
                break;

            case Way::clickRow:
            {
                p->setSearchText ("stk.pluck");
                auto* item = p->getList().getItem (0);
                ASSERT_NE (item, nullptr);
                const juce::Point<float> at (30.0f, 10.0f);

                // A press dragged off the row only highlights it.
                item->mouseDown (mouseEvent (*item, at, at));
                EXPECT_TRUE (item->selected);
                item->mouseUp (mouseEvent (*item, { 30.0f, 80.0f }, at));
                GraphRig::drain();
                ASSERT_EQ (t.shown(), p);
                EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");

                item->mouseDown (mouseEvent (*item, at, at));
                item->mouseUp (mouseEvent (*item, at, at));
                break;
            }

            case Way::clipboardEntry:
                p->getList().getItem (0)->mouseUp (mouseEvent (*p->getList().getItem (0), { 5.0f, 5.0f }, { 5.0f, 5.0f }));
                break;

            case Way::detachedEntry:
                // The search is lower case: "Loose" itself finds nothing, a part of it does.
                p->setSearchText ("Loose");
                EXPECT_EQ (p->getList().getNumItems(), 0);
                p->setSearchText ("oose");
                EXPECT_TRUE (t.press (*p, juce::KeyPress::returnKey));
                pressed = true;
                break;
        }

        // Nothing happens inside the handler; the posted step inserts, selects and closes.
        if (! pressed)
        {
            EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");
        }
        GraphRig::drain();

        const auto expected = juce::String ("A,") + c.insertedId + ",B,C,D";
        EXPECT_EQ (GraphRig::ids (t.chainNode()), expected) << c.insertedId;
        EXPECT_EQ (t.selection(), c.insertedId);
        EXPECT_EQ (t.node (c.insertedId).getValueTree().getProperty (PropertyIds::FactoryPath).toString(), c.factoryPath);
        EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr);

        t.network().getUndoManager()->undo();
        EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D") << c.insertedId;
    }
}

TEST (KeyboardPopupGui, EscapeAndEmptyChoicesOnlyCloseAndAnUnreadableSnippetInsertsNothing)
{
    PopupRig t;

    // Escape through the X server: the search field has the focus once the popup shows, and the
    // popup hears its keys before the field does.
    auto* p = t.open();
    ASSERT_NE (p, nullptr);
    GraphRig::drain();
    EXPECT_TRUE (p->getNameEditor().hasKeyboardFocus (false));
    EXPECT_TRUE (t.press (*p, juce::KeyPress::escapeKey));
    GraphRig::drain();
    EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr);

    // Return with no item at the selection.
    p = t.open();
    p->setSearchText ("no such node");
    EXPECT_TRUE (t.press (*p, juce::KeyPress::returnKey));
    GraphRig::drain();
    EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr);

    // The marker with text that is no tree, with a hostile size claim, and a real snippet nested
    // deeper than the bounded reader takes: an entry without text that closes and inserts nothing.
    auto deep = nodeTreeWithChildren ("core.gain", "Deep");

    for (int i = 0; i < 300; ++i)
    {
        juce::ValueTree outer (PropertyIds::Node);
        outer.setProperty (PropertyIds::ID, "Deep", nullptr);
        outer.appendChild (deep, nullptr);
        deep = outer;
    }

    const juce::StringArray unreadable { "Vennet", "Vennetnot a tree", "Vennet999999999.AAAA", "Vennet-5.zz", snippetOf (deep) };

    for (const auto& text : unreadable)
    {
        juce::SystemClipboard::copyTextToClipboard (text);
        p = t.open();
        ASSERT_NE (p, nullptr);
        ASSERT_GT (p->getList().getEntries().size(), 0);
        const auto entry = p->getList().getEntries()[0];
        EXPECT_EQ (entry.type, KeyboardPopup::PopupList::clipboardEntry) << text;
        EXPECT_EQ (entry.displayText, "") << text;
        EXPECT_EQ (entry.token, text);

        const int nodesBefore = t.network().getNumNodes();
        p->addNodeAndClose (entry.token);
        GraphRig::drain();
        EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr) << text;
        EXPECT_EQ (t.network().getNumNodes(), nodesBefore) << text;
        EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D") << text;
        EXPECT_EQ (t.network().findNode ("Deep"), nullptr);
    }

    // A clipboard without the marker gives no clipboard entry.
    juce::SystemClipboard::copyTextToClipboard ("plain text");
    p = t.open();
    EXPECT_EQ (p->getList().getEntries()[0].type, KeyboardPopup::PopupList::detachedEntry);

    // A step that runs after its popup was closed by other means does nothing.
    p->setSearchText ("stk.plucked");
    EXPECT_TRUE (PopupRig::callListener (*p, juce::KeyPress::returnKey));
    t.scroller->setCurrentModalWindow (nullptr, {});
    GraphRig::drain();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");
}

TEST (KeyboardPopupGui, TheCanvasNKeyOpensThePopupAtTheTargetOverTheInsertRuler)
{
    struct Case
    {
        std::initializer_list<const char*> selected;
        const char* container;
        int index;
    };

    const Case cases[] = {
        { { "split" }, "split", -1 }, // a container: at its end
        { { "B" }, "chain", 2 },      // right after the node
    };

    PopupRig t;
    PeerMouse mouse (*t.scroller);
    juce::Desktop::setMousePosition (t.scroller->localPointToGlobal (juce::Point<int> (t.scroller->getWidth() - 2, t.scroller->getHeight() - 2)));
    mouse.send (*t.scroller, { t.scroller->getWidth() - 2, t.scroller->getHeight() - 2 }, false);
    t.settle();

    for (const auto& c : cases)
    {
        t.scroller->setCurrentModalWindow (nullptr, {});
        t.select (c.selected);
        EXPECT_TRUE (t.key ('N', juce::ModifierKeys::shiftModifier));

        auto* p = t.shown();
        ASSERT_NE (p, nullptr) << c.container;
        EXPECT_EQ (p->getInsertIndex(), c.index);

        auto& view = t.viewOf (c.container);
        const auto ruler = t.scroller->getLocalArea (&view, view.getInsertRuler (c.index).getSmallestIntegerContainer());
        EXPECT_EQ (t.scroller->getCurrentModalWindow()->getTargetArea(), ruler);

        // Choosing inserts into that container at that place.
        p->setSearchText ("stk.plucked");
        EXPECT_TRUE (t.press (*p, juce::KeyPress::returnKey));
        GraphRig::drain();
        const auto ids = juce::StringArray::fromTokens (GraphRig::ids (t.node (c.container)), ",", "");
        EXPECT_EQ (ids.indexOf (t.selection()), c.index == -1 ? ids.size() - 1 : c.index) << c.container;
        t.network().getUndoManager()->undo();
    }

    // The mouse over the split's free area: the hovered position, though B is selected.
    auto& split = t.viewOf ("split");
    const juce::Point<int> free (split.getWidth() - 4, split.getHeight() - 6);
    juce::Desktop::setMousePosition (split.localPointToGlobal (free));
    mouse.send (split, free - juce::Point<int> (2, 2), false);
    mouse.send (split, free, false);
    ASSERT_TRUE (pumpUntil ([&] { return split.getAddPosition() != -1; }));
    t.scroller->setCurrentModalWindow (nullptr, {});
    t.select ({ "B" });
    EXPECT_TRUE (t.callKeyHandler ('n')); // the popup would take the pointer's place over the split
    auto* p = t.shown();
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getInsertIndex(), split.getAddPosition());

    t.scroller->setCurrentModalWindow (nullptr, {});
    juce::Desktop::setMousePosition ({ 1590, 1190 });
}

TEST (KeyboardPopupGui, TagsSetAndClearTheSearchAndDeletingADetachedNodeRebuildsTheList)
{
    PopupRig t;
    auto* p = t.open();
    ASSERT_NE (p, nullptr);
    auto& tags = p->getTagList();
    const int stk = t.network().getFactoryIds().indexOf ("stk");
    ASSERT_NE (stk, -1);
    auto* tag = tags.getTag (stk);

    tag->mouseDown (mouseEvent (*tag, { 5.0f, 5.0f }, { 5.0f, 5.0f }));
    EXPECT_EQ (p->getNameEditor().getText(), "stk");
    EXPECT_EQ (tags.getCurrentTag(), "stk");

    for (int i = 0; i < tags.getNumTags(); ++i)
        EXPECT_FLOAT_EQ (tags.getTag (i)->value, i == stk ? 1.0f : 0.2f);

    for (const auto& s : PopupRig::itemTexts (*p))
        EXPECT_TRUE (s.contains ("stk")) << s;

    // The same tag again clears the search and every opacity returns to 0.5.
    tag->mouseDown (mouseEvent (*tag, { 5.0f, 5.0f }, { 5.0f, 5.0f }));
    EXPECT_EQ (p->getNameEditor().getText(), "");
    EXPECT_EQ (tags.getCurrentTag(), "");
    EXPECT_EQ (p->getList().getNumItems(), p->getList().getEntries().size());

    for (int i = 0; i < tags.getNumTags(); ++i)
        EXPECT_FLOAT_EQ (tags.getTag (i)->value, 0.5f);

    // The delete buttons of the detached nodes. "Spare" leaves the network, then the list after
    // the posted rebuild.
    t.scroller->setCurrentModalWindow (nullptr, {});
    t.network().create ("core.gain", "Spare");
    p = t.open();
    ASSERT_NE (p, nullptr);

    auto clickDelete = [&] (const juce::String& id)
    {
        for (int i = 0; i < p->getList().getNumItems(); ++i)
        {
            auto* item = p->getList().getItem (i);

            if (item->entry.type == KeyboardPopup::PopupList::detachedEntry && item->entry.token == id)
            {
                auto* del = dynamic_cast<juce::Button*> (item->getChildComponent (0));
                ASSERT_NE (del, nullptr);
                del->triggerClick();
                return;
            }
        }

        FAIL() << "no detached entry " << id;
    };

    auto detached = [&]
    {
        juce::StringArray ids;

        for (const auto& e : p->getList().getEntries())
            if (e.type == KeyboardPopup::PopupList::detachedEntry)
                ids.add (e.token);

        return ids.joinIntoString (",");
    };

    EXPECT_EQ (detached(), "Loose,Spare");
    clickDelete ("Spare");
    ASSERT_TRUE (pumpUntil ([&] { return t.network().findNode ("Spare") == nullptr; }));
    GraphRig::drain();
    EXPECT_EQ (detached(), "Loose");

    // "Loose" went into the chain after the list was made: its button deletes nothing from the
    // signal path, and the rebuilt list no longer offers it.
    t.chain->assign (0, juce::var (&t.node ("Loose")));
    const int before = t.network().getNumNodes();
    clickDelete ("Loose");
    ASSERT_TRUE (pumpUntil ([&] { return detached().isEmpty(); }));
    EXPECT_EQ (t.network().getNumNodes(), before);
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "Loose,A,B,C,D");
}

TEST (KeyboardPopupGui, TheHelpPaneOpensAndClosesAndResizesThePopupAndItsFrame)
{
    PopupRig t;
    auto* p = t.open();
    ASSERT_NE (p, nullptr);
    auto* holder = t.scroller->getCurrentModalWindow();
    const auto closedSize = p->getBounds().getWidth();
    const int tagWidth = p->getTagList().getTotalWidth();
    const int tagBottom = p->getTagList().getBottom();

    p->setSearchText ("stk.plucked");
    p->getHelpButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return p->isHelpOpen(); }));
    EXPECT_EQ (p->getWidth(), tagWidth + KeyboardPopup::helpExtraWidth);
    EXPECT_EQ (p->getHeight(), tagBottom + KeyboardPopup::helpHeight);
    EXPECT_TRUE (p->getHelpViewport().isVisible());
    EXPECT_EQ (holder->getWidth(), p->getWidth() + DspNetworkGraph::ScrollableParent::Holder::extraWidth);
    EXPECT_EQ (holder->getHeight(), p->getHeight() + DspNetworkGraph::ScrollableParent::Holder::extraHeight);

    // The pane shows the selected factory path's text and follows the arrows.
    ASSERT_NE (p->getHelp(), nullptr);
    EXPECT_TRUE (p->getHelp()->getText().contains ("stk.plucked"));
    EXPECT_GT (p->getHelp()->getHeight(), 20);
    EXPECT_EQ (p->getListViewport().getWidth(), juce::jmin (p->getWidth(), p->getListViewport().getScrollBarThickness() + p->getList().getListWidth()));

    // The clipboard entry leaves it empty.
    p->setSearchText ("");
    EXPECT_EQ (p->getHelp()->getText(), "");

    p->setSearchText ("stk");
    t.press (*p, juce::KeyPress::downKey);
    EXPECT_TRUE (p->getHelp()->getText().contains (p->getNameEditor().getText()));
    ovra::test::ScopedWindow::pump (100);
    EXPECT_TRUE (t.window->saveScreenshot (ovra::test::screenshotFile ("keyboard-popup-help")));

    // F1 closes it again; the popup and its frame shrink.
    EXPECT_TRUE (t.press (*p, juce::KeyPress::F1Key));
    EXPECT_FALSE (p->isHelpOpen());
    EXPECT_FALSE (p->getHelpViewport().isVisible());
    EXPECT_EQ (p->getWidth(), closedSize);
    EXPECT_EQ (holder->getWidth(), p->getWidth() + DspNetworkGraph::ScrollableParent::Holder::extraWidth);
    EXPECT_FALSE (p->getHelpButton().getToggleState());

    EXPECT_TRUE (t.press (*p, juce::KeyPress::F1Key));
    EXPECT_TRUE (p->isHelpOpen());
    EXPECT_TRUE (p->getHelpButton().getToggleState());
}
TEST (KeyboardPopupGui, PastingASnippetOfANodeTheNetworkHasGivesTheCopyAFreshId)
{
    // The snippet of B (a copy of the chain's own node): pasting must not take B out of its
    // place; the copy gets an ID of its own.
    PopupRig t;
    juce::SystemClipboard::copyTextToClipboard (snippetOf (t.node ("B").getValueTree().createCopy()));
    auto* p = t.open ("chain", 0);
    ASSERT_NE (p, nullptr);
    ASSERT_EQ (p->getList().getEntries()[0].displayText, "B");
    p->addNodeAndClose (p->getList().getEntries()[0].token);
    GraphRig::drain();

    const auto ids = juce::StringArray::fromTokens (GraphRig::ids (t.chainNode()), ",", "");
    ASSERT_EQ (ids.size(), 5);
    EXPECT_EQ (ids.joinIntoString (",").fromFirstOccurrenceOf (",", false, false), "A,B,C,D");
    EXPECT_NE (ids[0], "B");
    EXPECT_EQ (t.selection(), ids[0]);
    EXPECT_EQ (t.node (ids[0]).getValueTree().getProperty (PropertyIds::FactoryPath).toString(), "core.gain");
    EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr);

    t.network().getUndoManager()->undo();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");
}

} // namespace KeyboardPopupGuiTest
