// The editor's deferred actions as one set under Xvfb, each posted through the component that
// posts it and run by the message loop: the node search popup (list rebuild, chosen entry,
// clipboard entry), the canvas's tree swap and selection, the connection editor (delete, goto),
// the macro slider's removal, the node popup editor's action menu and code editor, the property
// row's code editor, the network's selection updater and the knob label. For every row
// the object the action captured goes before the loop runs, and the action then does nothing.
// A picture of the canvas after a deferred node creation: screenshots/deferred-node-creation.png.
#include <gtest/gtest.h>

#include "tests/nodegraph/editor/GraphTestRig.h"

#include "nodegraph/editor/ComponentLookups.h"
#include "nodegraph/editor/ContainerComponent.h"
#include "nodegraph/editor/KeyboardPopup.h"
#include "nodegraph/editor/MacroPropertyEditor.h"
#include "nodegraph/editor/NodeActions.h"
#include "nodegraph/editor/NodeComponent.h"
#include "nodegraph/editor/NodePopupEditor.h"
#include "nodegraph/editor/NodePropertyComponent.h"
#include "nodegraph/editor/ParameterSlider.h"
#include "pools/ValueTreeConverters.h"
#include "tests/support/GuiTestSupport.h"

namespace DeferredActionsGuiTest
{
using namespace vennet;
using namespace vennet::test;
using ovra::test::pumpUntil;

/** Records the children removed from and added to a tree, in order ("-ID", "+ID"). */
struct ChildLog : public juce::ValueTree::Listener
{
    explicit ChildLog (juce::ValueTree t) : tree (t) { tree.addListener (this); }
    ~ChildLog() override { tree.removeListener (this); }

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& c) override
    {
        if (parent == tree)
            events.add ("+" + c.getProperty (PropertyIds::ID).toString());
    }

    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& c, int) override
    {
        if (parent == tree)
            events.add ("-" + c.getProperty (PropertyIds::ID).toString());
    }

    juce::ValueTree tree;
    juce::StringArray events;
};

/** The canvas rig with a detached node "Loose", a macro "Macro" on the split and the snippet of
    an STK string "Pasted" on the clipboard. */
struct ActionRig : public GraphRig
{
    ActionRig()
    {
        network().create ("core.gain", "Loose");

        juce::ValueTree p (PropertyIds::Parameter);
        p.setProperty (PropertyIds::ID, "Macro", nullptr);
        p.setProperty (PropertyIds::MinValue, 0.0, nullptr);
        p.setProperty (PropertyIds::MaxValue, 1.0, nullptr);
        node ("split").getValueTree().getOrCreateChildWithName (PropertyIds::Parameters, nullptr).appendChild (p, nullptr);
        EXPECT_TRUE (pumpUntil ([&] { return node ("split").findParameter ("Macro") != nullptr; }));

        juce::SystemClipboard::copyTextToClipboard (KeyboardPopup::snippetMarker
                                                    + ovra::ValueTreeConverters::convertValueTreeToBase64 (nodeTreeWithChildren ("stk.plucked", "Pasted")));
        settle();
        network().getUndoManagerObject().clearUndoHistory();
    }

    ~ActionRig() { juce::SystemClipboard::copyTextToClipboard ({}); }

    /** The popup as the canvas opens it for the container at the index. */
    KeyboardPopup* open (const juce::String& containerId, int index)
    {
        auto* view = dynamic_cast<ContainerComponent*> (findShowingNodeComponent (graph(), &node (containerId)));
        EXPECT_NE (view, nullptr) << containerId;

        if (view == nullptr)
            return nullptr;

        graph().openCreatePopup (*view, index);
        auto* holder = scroller->getCurrentModalWindow();
        return holder != nullptr ? dynamic_cast<KeyboardPopup*> (holder->getContent()) : nullptr;
    }

    void closeWindow() { scroller->setCurrentModalWindow (nullptr, {}); }

    /** Takes a node out of the signal path and out of the network, so that the object is deleted,
        without running the message loop (the actions posted before must still wait); false when
        something still holds the node. */
    bool deleteNode (const juce::String& id)
    {
        juce::WeakReference<NodeBase> probe (&node (id));
        auto tree = probe->getValueTree();
        tree.getParent().removeChild (tree, nullptr);
        network().deleteIfUnused (id);
        return probe == nullptr;
    }

    /** The node's popup editor, opened as the canvas opens it (right click, "Edit Properties"). */
    NodePopupEditor* openPopupEditor (const juce::String& id)
    {
        auto* view = graph().findNodeComponent (&node (id));
        EXPECT_NE (view, nullptr) << id;

        if (view == nullptr)
            return nullptr;

        view->handleContextMenuResult (NodeActions::editProperties);
        auto* holder = scroller->getCurrentModalWindow();
        return holder != nullptr ? dynamic_cast<NodePopupEditor*> (holder->getContent()) : nullptr;
    }

    /** Gives the node a "Code" entry, which the code editor rows need. */
    juce::ValueTree addCode (const juce::String& id)
    {
        juce::ValueTree code (PropertyIds::Property);
        code.setProperty (PropertyIds::ID, "Code", nullptr);
        code.setProperty (PropertyIds::Value, "void process(){}", nullptr);
        node (id).getValueTree().getOrCreateChildWithName (PropertyIds::Properties, nullptr).appendChild (code, nullptr);
        return code;
    }
};

/** A left click as the mouse gives it: the button's click handlers run now, not posted. */
void click (juce::Button& b)
{
    const auto centre = b.getLocalBounds().getCentre().toFloat();
    auto& asComponent = static_cast<juce::Component&> (b); // the handlers are Button's protected overrides
    asComponent.mouseDown (mouseEvent (b, centre, centre));
    asComponent.mouseUp (mouseEvent (b, centre, centre));
}

/** Counts the calls of the two code editor hooks (the popup editor's and the property row's)
    while in scope. */
struct CodeEditorHooks
{
    CodeEditorHooks()
    {
        fromPopup = fromRow = 0;
        NodeActions::setCodeEditorOpener ([] (NodeBase&, juce::Component&) { ++fromPopup; });
        NodePropertyComponent::setCodeEditorOpener ([] (NodeBase&, juce::ValueTree) { ++fromRow; });
    }

    ~CodeEditorHooks()
    {
        NodeActions::setCodeEditorOpener (nullptr);
        NodePropertyComponent::setCodeEditorOpener (nullptr);
    }

    static inline int fromPopup = 0, fromRow = 0;
};

// ================================================================================ the set

TEST (DeferredActionsGui, EachRowRunsOnTheMessageLoopAfterItsHandlerAndInPostingOrder)
{
    // Popup, chosen entry: a text naming a node of the network inserts that node, makes none.
    {
        ActionRig t;
        auto* p = t.open ("chain", 2);
        ASSERT_NE (p, nullptr);
        const int nodes = t.network().getNumNodes();
        p->addNodeAndClose ("Loose");
        EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");
        GraphRig::drain();
        EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,Loose,C,D");
        EXPECT_EQ (t.network().getNumNodes(), nodes);
        EXPECT_EQ (t.selection(), "Loose");
        EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr);

        // A factory path makes a new node; this one is left for a person to look at.
        p = t.open ("split", 1);
        ASSERT_NE (p, nullptr);
        p->addNodeAndClose ("stk.plucked");
        GraphRig::drain();
        t.settle();
        EXPECT_EQ (GraphRig::ids (t.node ("split")), "S1,plucked,S2");
        EXPECT_NE (findShowingNodeComponent (t.graph(), &t.node ("plucked")), nullptr);
        EXPECT_TRUE (t.window->saveScreenshot (ovra::test::screenshotFile ("deferred-node-creation")));
    }

    // Canvas, tree swap: two undoable actions, the removal, then the insertion; then the posted
    // selection of the new node.
    {
        ActionRig t;
        t.node ("B").getValueTree().setProperty (PropertyIds::FreezedPath, "stk.delay_l", nullptr);
        t.select ({ "B" });
        ChildLog log (t.chainNode().getValueTree().getChildWithName (PropertyIds::Nodes));
        EXPECT_TRUE (t.callKeyHandler ('u'));
        EXPECT_TRUE (log.events.isEmpty());
        GraphRig::drain();
        EXPECT_EQ (log.events.joinIntoString (","), "-B,+B_freezed");
        EXPECT_EQ (t.selection(), "B_freezed");

        // One undo step takes back both actions and one redo makes both again. (Counting the
        // current transaction's actions would depend on the network's transaction timer, which a
        // slow machine lets fire while the loop drains.)
        t.network().getUndoManager()->undo();
        EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");
        EXPECT_EQ (log.events.joinIntoString (","), "-B,+B_freezed,-B_freezed,+B");
        t.network().getUndoManager()->redo();
        EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B_freezed,C,D");
        EXPECT_EQ (log.events.joinIntoString (","), "-B,+B_freezed,-B_freezed,+B,-B,+B_freezed");
    }

    // Posting order: the second swap's old tree gets its parent only from the first swap, so it
    // lands only when the actions run in the order they were posted.
    {
        ActionRig t;
        auto* x = dynamic_cast<NodeBase*> (t.network().create ("core.gain", "X").getObject());
        auto* y = dynamic_cast<NodeBase*> (t.network().create ("core.gain", "Y").getObject());
        ASSERT_TRUE (x != nullptr && y != nullptr);
        editor::postTreeSwap (t.network(), t.node ("B").getValueTree(), x->getValueTree());
        editor::postTreeSwap (t.network(), x->getValueTree(), y->getValueTree());
        editor::postSelectNodeOfTree (t.network(), y->getValueTree());
        GraphRig::drain();
        EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,Y,C,D");
        EXPECT_EQ (t.selection(), "Y");
    }

    // Connection editor, delete: through the undo manager; a tree without parent does nothing.
    {
        ActionRig t;
        juce::ValueTree connections (PropertyIds::Connections);
        juce::ValueTree connection (PropertyIds::Connection);
        connection.setProperty (PropertyIds::NodeId, "A", nullptr);
        connections.appendChild (connection, nullptr);

        MacroPropertyEditor::ConnectionEditor editor (&t.node ("split"), connection, false);
        editor.buttonClicked (&editor.getDeleteButton()); // the click's handler itself
        EXPECT_EQ (connections.getNumChildren(), 1);
        GraphRig::drain();
        EXPECT_EQ (connections.getNumChildren(), 0);
        t.network().getUndoManager()->undo();
        EXPECT_EQ (connections.getNumChildren(), 1);

        MacroPropertyEditor::ConnectionEditor orphan (&t.node ("split"), juce::ValueTree (PropertyIds::Connection), false);
        t.network().getUndoManagerObject().clearUndoHistory();
        orphan.buttonClicked (&orphan.getDeleteButton());
        GraphRig::drain();
        EXPECT_EQ (t.network().getUndoManager()->getNumActionsInCurrentTransaction(), 0);
        EXPECT_FALSE (t.network().getUndoManager()->canUndo());
    }

    // Macro slider, Delete: the parameter tree leaves its container through the undo manager.
    {
        ActionRig t;
        auto parameters = t.node ("split").getValueTree().getChildWithName (PropertyIds::Parameters);
        MacroParameterSlider macro (&t.node ("split"), 0);
        macro.setEditEnabled (true);
        EXPECT_TRUE (macro.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
        EXPECT_EQ (parameters.getNumChildren(), 1);
        GraphRig::drain();
        EXPECT_EQ (parameters.getNumChildren(), 0);
        t.network().getUndoManager()->undo();
        EXPECT_EQ (parameters.getNumChildren(), 1);
    }

    // Knob label: the slider's name, set without a change notification.
    {
        struct Counter : public juce::Label::Listener
        {
            void labelTextChanged (juce::Label*) override { ++changes; }
            int changes = 0;
        } counter;

        juce::Slider slider ("Frequency");
        ParameterKnobLookAndFeel::SliderLabel label (slider);
        label.addListener (&counter);
        GraphRig::drain();
        EXPECT_EQ (label.getText(), "Frequency");
        EXPECT_EQ (counter.changes, 0);
        label.removeListener (&counter);
    }
}

// ================================================================================ deletion races

TEST (DeferredActionsGui, EveryRowDoesNothingWhenWhatItCapturedIsGoneBeforeTheLoopRuns)
{
    // Popup, chosen entry: the popup closed, or the target container deleted.
    {
        ActionRig t;
        auto* p = t.open ("chain", 1);
        ASSERT_NE (p, nullptr);
        p->addNodeAndClose ("Loose");
        t.closeWindow();
        GraphRig::drain();
        EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");

        p = t.open ("split", 1);
        ASSERT_NE (p, nullptr);
        p->addNodeAndClose ("Loose");
        ASSERT_TRUE (t.deleteNode ("split"));
        GraphRig::drain();
        EXPECT_FALSE (t.node ("Loose").getValueTree().getParent().isValid());
        EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr);
    }

    // Popup, clipboard entry: the target container deleted, nothing is pasted.
    {
        ActionRig t;
        auto* p = t.open ("split", 0);
        ASSERT_NE (p, nullptr);
        ASSERT_EQ (p->getList().getEntries()[0].type, KeyboardPopup::PopupList::clipboardEntry);
        const int nodes = t.network().getNumNodes();
        p->addNodeAndClose (p->getList().getEntries()[0].token);
        ASSERT_TRUE (t.deleteNode ("split"));
        GraphRig::drain();
        EXPECT_EQ (t.network().findNode ("Pasted"), nullptr);
        EXPECT_EQ (t.network().getNumNodes(), nodes - 1);
        EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr);
    }

    // Popup list, a detached node's delete button: the list is deleted before its rebuild.
    {
        ActionRig t;
        auto* p = t.open ("chain", 0);
        ASSERT_NE (p, nullptr);
        KeyboardPopup::PopupList::Item* item = nullptr;

        for (int i = 0; i < p->getList().getNumItems() && item == nullptr; ++i)
            if (p->getList().getItem (i)->entry.token == "Loose")
                item = p->getList().getItem (i);

        ASSERT_NE (item, nullptr);
        auto* del = dynamic_cast<juce::Button*> (item->getChildComponent (0));
        ASSERT_NE (del, nullptr);
        static_cast<juce::Button::Listener*> (item)->buttonClicked (del); // the click's handler itself
        t.closeWindow();
        GraphRig::drain();
        EXPECT_EQ (t.network().findNode ("Loose"), nullptr);
    }

    // Canvas, swap and selection: the old tree's node deleted before the swap, the node of the
    // tree to select deleted before the selection.
    {
        ActionRig t;
        auto* x = dynamic_cast<NodeBase*> (t.network().create ("core.gain", "X").getObject());
        ASSERT_NE (x, nullptr);
        t.select ({ "A" });
        editor::postTreeSwap (t.network(), t.node ("S2").getValueTree(), x->getValueTree());
        editor::postSelectNodeOfTree (t.network(), t.node ("C").getValueTree());
        ASSERT_TRUE (t.deleteNode ("S2"));
        ASSERT_TRUE (t.deleteNode ("C"));
        t.network().getUndoManagerObject().clearUndoHistory();
        GraphRig::drain();
        EXPECT_EQ (GraphRig::ids (t.node ("split")), "S1");
        EXPECT_FALSE (x->getValueTree().getParent().isValid());
        EXPECT_EQ (t.selection(), "A");
        EXPECT_FALSE (t.network().getUndoManager()->canUndo());
    }

    // Connection editor, delete: the node that owns the connection deleted.
    {
        ActionRig t;
        juce::ValueTree connections (PropertyIds::Connections);
        juce::ValueTree connection (PropertyIds::Connection);
        connections.appendChild (connection, nullptr);
        MacroPropertyEditor::ConnectionEditor editor (&t.node ("S1"), connection, false);
        editor.buttonClicked (&editor.getDeleteButton()); // the click's handler itself
        ASSERT_TRUE (t.deleteNode ("S1"));
        GraphRig::drain();
        EXPECT_EQ (connections.getNumChildren(), 1);
    }

    // Connection editor, goto: the target node deleted; then the host closed (the selection
    // still follows, nothing is closed or focused).
    {
        ActionRig t;
        juce::ValueTree connection (PropertyIds::Connection);
        connection.setProperty (PropertyIds::NodeId, "S2", nullptr);

        auto* e = new MacroPropertyEditor (&t.node ("split"), t.node ("split").findParameter ("Macro")->data, PropertyIds::Connections);
        t.scroller->setCurrentModalWindow (e, { 10, 10, 10, 10 });
        GraphRig::drain();
        auto* goTo = new MacroPropertyEditor::ConnectionEditor (&t.node ("split"), connection, false);
        e->getContent().addAndMakeVisible (goTo);

        t.select ({ "A" });
        goTo->buttonClicked (&goTo->getGotoButton());
        ASSERT_TRUE (t.deleteNode ("S2"));
        GraphRig::drain();
        EXPECT_EQ (t.selection(), "A");
        EXPECT_NE (t.scroller->getCurrentModalWindow(), nullptr);

        connection.setProperty (PropertyIds::NodeId, "S1", nullptr);
        goTo->buttonClicked (&goTo->getGotoButton());
        e->getContent().removeChildComponent (goTo);
        delete goTo;
        t.closeWindow();
        GraphRig::drain();
        EXPECT_EQ (t.selection(), "S1");
    }

    // Macro slider, Delete: its container deleted.
    {
        ActionRig t;
        auto parameters = t.node ("split").getValueTree().getChildWithName (PropertyIds::Parameters);
        auto macro = std::make_unique<MacroParameterSlider> (&t.node ("split"), 0);
        macro->setEditEnabled (true);
        EXPECT_TRUE (macro->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
        macro.reset();
        ASSERT_TRUE (t.deleteNode ("split"));
        GraphRig::drain();
        EXPECT_EQ (parameters.getNumChildren(), 1);
    }

    // Knob label: deleted before its text is set.
    {
        juce::Slider slider ("Frequency");
        auto label = std::make_unique<ParameterKnobLookAndFeel::SliderLabel> (slider);
        label.reset();
        GraphRig::drain();
    }

    // Popup editor, action menu button: the click posts the menu; with the node deleted, or only
    // its view, before the loop runs, no menu shows and the network stays as it is.
    {
        ActionRig t;
        auto* p = t.openPopupEditor ("B");
        ASSERT_NE (p, nullptr);
        click (p->getWrapButton());
        GraphRig::drain();
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()); // the row works when nothing is gone
        GraphRig::drain();

        click (p->getWrapButton());
        t.closeWindow();
        ASSERT_TRUE (t.deleteNode ("B"));
        GraphRig::drain();
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
        EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,C,D");

        t.settle();
        p = t.openPopupEditor ("D");
        ASSERT_NE (p, nullptr);
        click (p->getExportButton());
        t.closeWindow();
        t.node ("D").getValueTree().getParent().removeChild (t.node ("D").getValueTree(), nullptr);
        t.graph().rebuildNodes();
        ASSERT_EQ (t.graph().findNodeComponent (&t.node ("D")), nullptr);
        GraphRig::drain();
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
        EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,C");
    }

    // Popup editor, O: the node deleted, then the scroller that hosts the editor deleted; the
    // hook is not called.
    {
        CodeEditorHooks hooks;
        ActionRig t;
        t.addCode ("B");
        t.addCode ("D");
        auto* p = t.openPopupEditor ("B");
        ASSERT_NE (p, nullptr);
        EXPECT_TRUE (p->keyPressed (juce::KeyPress ('O')));
        GraphRig::drain();
        EXPECT_EQ (CodeEditorHooks::fromPopup, 1); // the row works when nothing is gone

        EXPECT_TRUE (p->keyPressed (juce::KeyPress ('O')));
        t.closeWindow();
        ASSERT_TRUE (t.deleteNode ("B"));
        GraphRig::drain();
        EXPECT_EQ (CodeEditorHooks::fromPopup, 1);

        p = t.openPopupEditor ("D");
        ASSERT_NE (p, nullptr);
        EXPECT_TRUE (p->keyPressed (juce::KeyPress ('O')));
        t.window.reset();
        t.scroller.reset();
        GraphRig::drain();
        EXPECT_EQ (CodeEditorHooks::fromPopup, 1);
        EXPECT_EQ (CodeEditorHooks::fromRow, 0);
    }

    // Property row, "Edit Code": the node deleted; the hook is not called.
    {
        CodeEditorHooks hooks;
        ActionRig t;
        NodePropertyComponent row (&t.node ("B"), "Code", t.addCode ("B"));
        auto* button = dynamic_cast<juce::Button*> (row.getComp().getEditor());
        ASSERT_NE (button, nullptr);
        click (*button);
        GraphRig::drain();
        EXPECT_EQ (CodeEditorHooks::fromRow, 1); // the row works when nothing is gone

        click (*button);
        ASSERT_TRUE (t.deleteNode ("B"));
        GraphRig::drain();
        EXPECT_EQ (CodeEditorHooks::fromRow, 1);
        EXPECT_EQ (CodeEditorHooks::fromPopup, 0);
    }
}

TEST (DeferredActionsGui, ActionsOfADeletedNetworkDoNothing)
{
    // A network only its holder owns: the selection updater's registration, a swap and a
    // selection are posted, then the network goes before the loop runs.
    NetworkRig t;
    auto* other = t.p->findOrCreateNetwork ("other");
    juce::WeakReference<DspNetwork> probe (other);
    auto* chain = dynamic_cast<NodeContainer*> (other->getRootNode());
    ASSERT_NE (chain, nullptr);
    auto* a = dynamic_cast<NodeBase*> (other->create ("core.gain", "a").getObject());
    auto* b = dynamic_cast<NodeBase*> (other->create ("core.gain", "b").getObject());
    ASSERT_TRUE (a != nullptr && b != nullptr);
    chain->addNode (a);

    const auto oldTree = a->getValueTree();
    const auto newTree = b->getValueTree();
    const auto nodes = oldTree.getParent();
    editor::postTreeSwap (*other, oldTree, newTree);
    editor::postSelectNodeOfTree (*other, newTree);

    // Releasing the holder's networks deletes this one (the script holds only "fx").
    t.p->releaseNetworks();
    ASSERT_EQ (probe.get(), nullptr);

    GraphRig::drain();
    EXPECT_EQ (nodes.indexOf (oldTree), 0);
    EXPECT_FALSE (newTree.getParent().isValid());
}
} // namespace DeferredActionsGuiTest
