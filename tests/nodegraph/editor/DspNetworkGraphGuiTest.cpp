// The network canvas under Xvfb, inside a scroller made by the editor factory for a real network:
// the keyboard commands pressed through real X key events with their outcomes read from the
// network tree, freezing and unfreezing through the posted swap and selection steps, node drags
// through real header mouse events, the cables and the grid read back as pixels, and the
// coalesced rebuilds.
#include <gtest/gtest.h>

#include "tests/nodegraph/editor/GraphTestRig.h"

#include "nodegraph/core/NodeHelpManager.h"
#include "nodegraph/editor/ContainerComponent.h"
#include "nodegraph/editor/ModulationSourceComponents.h"
#include "nodegraph/editor/NodeComponent.h"
#include "nodegraph/editor/ParameterSlider.h"
#include "nodegraph/export/RestorableNode.h"
#include "vq_core/util/ModalDialogs.h"

namespace DspNetworkGraphGuiTest
{
using namespace vennet;
using namespace vennet::test;
using ovra::test::pumpUntil;

const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);

/** Answers the dialog seam: Ctrl+C tells the user of the copy in a message window. */
struct QuietMessages : public ovra::ModalDialogs::Handler
{
    QuietMessages() : scope (*this) {}

    void showMessage (const juce::String&, const juce::String&, int) override {}
    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    ovra::ModalDialogs::ScopedHandler scope;
};

// ===================================================================================== keyboard

TEST (DspNetworkGraphGui, KeyCommandsChangeTheTreeAndReportWhetherTheyConsumedTheKey)
{
    // Real key events through the X server, so that each key press is the one JUCE makes on
    // Linux: letters come small, or capital with Shift, whatever Ctrl does.
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> selected;
        const char* key;
        juce::ModifierKeys mods;
        bool consumed;
        const char* chainAfter;
        const char* selectionAfter;
    };

    const Case cases[] = {
        { "Escape clears the selection", { "B", "C" }, "Escape", {}, true, "A,B,C,D", "" },
        { "Escape with Shift is left alone", { "B" }, "Escape", shift, false, "A,B,C,D", "B" },
        { "Delete removes the selection", { "B", "C" }, "Delete", {}, true, "A,D", "" },
        { "Backspace removes the selection", { "D" }, "BackSpace", {}, true, "A,B,C", "" },
        { "Delete with Ctrl is left alone", { "B" }, "Delete", ctrl, false, "A,B,C,D", "B" },
        { "Delete without selection", {}, "Delete", {}, true, "A,B,C,D", "" },
        { "Z without Ctrl is left alone", { "B" }, "z", {}, false, "A,B,C,D", "B" },
        { "Shift+Z without Ctrl is left alone", { "B" }, "z", shift, false, "A,B,C,D", "B" },
        { "Ctrl+Z with nothing to undo", {}, "z", ctrl, false, "A,B,C,D", "" },
        { "Ctrl+Y with nothing to redo", {}, "y", ctrl, false, "A,B,C,D", "" },
        { "Y without Ctrl is left alone", { "B" }, "y", {}, false, "A,B,C,D", "B" },
        { "D without Ctrl is left alone", { "B" }, "d", {}, false, "A,B,C,D", "B" },
        { "Ctrl+D without selection", {}, "d", ctrl, true, "A,B,C,D", "" },
        { "F without selection", {}, "f", {}, false, "A,B,C,D", "" },
        { "Q without selection", {}, "q", {}, false, "A,B,C,D", "" },
        { "U without selection", {}, "u", shift, false, "A,B,C,D", "" },
        { "P without selection", {}, "p", {}, false, "A,B,C,D", "" },
        { "P with a selection", { "B" }, "p", {}, true, "A,B,C,D", "B" },
        { "Shift+P with a selection", { "B" }, "p", shift, true, "A,B,C,D", "B" },
        { "C with Ctrl and without selection", {}, "c", ctrl, false, "A,B,C,D", "" },
        { "C with Ctrl and a selection", { "C" }, "c", ctrl, true, "A,B,C,D", "C" },
        { "C without Ctrl", { "C" }, "c", {}, false, "A,B,C,D", "C" },
        { "N without selection", {}, "n", {}, true, "A,B,C,D", "" },
        { "Up with two selected", { "B", "C" }, "Up", {}, false, "A,B,C,D", "B,C" },
        { "Down with Shift", { "B" }, "Down", shift, false, "A,B,C,D", "B" },
        { "an unused key", { "B" }, "k", {}, false, "A,B,C,D", "B" },
    };

    QuietMessages messages;
    GraphRig t;
    auto& keyboard = t.keyboard;
    ASSERT_TRUE (keyboard.isAvailable()) << "XTest on the test display";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        t.network().getUndoManagerObject().clearUndoHistory();
        t.select (c.selected);
        const auto delivery = keyboard.press (t.graph(), c.key, c.mods);
        ASSERT_TRUE (delivery.arrived);
        EXPECT_EQ (delivery.consumed, c.consumed) << delivery.passedOn.getTextDescription();
        EXPECT_EQ (GraphRig::ids (t.chainNode()), c.chainAfter);
        EXPECT_EQ (t.selection(), c.selectionAfter);

        // Back to the start for the next case.
        if (auto* um = t.network().getUndoManager(); um != nullptr && um->canUndo())
            um->undo();

        EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");
    }
}

TEST (DspNetworkGraphGui, DeleteUndoAndRedoGoThroughTheUndoManagerAndNotWithoutIt)
{
    GraphRig t;
    const auto press = [&] (const char* key, juce::ModifierKeys mods = {}) { return t.keyboard.press (t.graph(), key, mods).consumed; };

    t.select ({ "B", "C" });
    EXPECT_TRUE (press ("Delete"));
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,D");

    // Ctrl+Z undoes; Ctrl+Y (a small 'y' from the X server) and Ctrl+Shift+Z redo.
    EXPECT_TRUE (press ("z", ctrl));
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");
    EXPECT_TRUE (press ("y", ctrl));
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,D");
    EXPECT_TRUE (press ("z", ctrl));
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");
    EXPECT_TRUE (press ("z", ctrl.withFlags (juce::ModifierKeys::shiftModifier)));
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,D");
    EXPECT_FALSE (press ("y", ctrl)) << "nothing left to redo";
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,D");
    EXPECT_TRUE (press ("z", ctrl));
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");

    // With undo off the keys are the host's; a delete then cannot be taken back.
    t.network().setUndoEnabled (false);
    t.select ({ "A" });
    EXPECT_TRUE (press ("Delete"));
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "B,C,D");
    EXPECT_FALSE (press ("z", ctrl));
    EXPECT_FALSE (press ("y", ctrl));
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "B,C,D");
}

TEST (DspNetworkGraphGui, DuplicatesGoBeforeTheLastSelectedNode)
{
    GraphRig t;

    // One node at index 1: the copy takes index 1, the node moves to 2.
    t.select ({ "B" });
    EXPECT_TRUE (t.key ('D', ctrl));
    auto ids = juce::StringArray::fromTokens (GraphRig::ids (t.chainNode()), ",", "");
    ASSERT_EQ (ids.size(), 5) << ids.joinIntoString (",");
    EXPECT_EQ (ids[0], "A");
    EXPECT_EQ (ids[2], "B");
    EXPECT_NE (ids[1], "B");
    EXPECT_EQ (t.node (ids[1]).getValueTree().getProperty (PropertyIds::FactoryPath).toString(), "core.gain");
    t.network().getUndoManager()->undo();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");

    // B (index 1) and D (index 3), both gains told apart by their first knob's value: B's copy
    // at 3, then D's copy at 3 ahead of it, so B, C, D's copy, B's copy, D.
    const auto knob = [&] (const juce::String& id)
    { return (double) t.node (id).getValueTree().getChildWithName (PropertyIds::Parameters).getChild (0).getProperty (PropertyIds::Value); };

    for (auto [id, value] : { std::pair ("B", -6.0), std::pair ("D", -12.0) })
    {
        ASSERT_TRUE (t.node (id).getValueTree().getChildWithName (PropertyIds::Parameters).getChild (0).isValid()) << id;
        t.node (id).getValueTree().getChildWithName (PropertyIds::Parameters).getChild (0).setProperty (PropertyIds::Value, value, nullptr);
    }

    t.select ({ "B", "D" });
    EXPECT_TRUE (t.key ('d', ctrl));
    ids = juce::StringArray::fromTokens (GraphRig::ids (t.chainNode()), ",", "");
    ASSERT_EQ (ids.size(), 6) << ids.joinIntoString (",");
    EXPECT_EQ (ids[0], "A");
    EXPECT_EQ (ids[1], "B");
    EXPECT_EQ (ids[2], "C");
    EXPECT_EQ (ids[5], "D");
    EXPECT_TRUE (ids[3] != "B" && ids[3] != "D" && ids[4] != "B" && ids[4] != "D") << ids.joinIntoString (",");
    EXPECT_EQ (t.node (ids[3]).getValueTree().getProperty (PropertyIds::FactoryPath).toString(), "core.gain");
    EXPECT_EQ (t.node (ids[4]).getValueTree().getProperty (PropertyIds::FactoryPath).toString(), "core.gain");
    EXPECT_EQ (knob (ids[3]), -12.0); // D's copy
    EXPECT_EQ (knob (ids[4]), -6.0);  // B's copy
    EXPECT_EQ (knob ("B"), -6.0);
    EXPECT_EQ (knob ("D"), -12.0);

    // One undo step takes the whole command back.
    t.network().getUndoManager()->undo();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");
}

TEST (DspNetworkGraphGui, TheRootIsNeverDeletedNorDuplicated)
{
    GraphRig t;
    const auto before = t.network().getValueTree().toXmlString();

    for (auto mods : { juce::ModifierKeys(), ctrl })
    {
        t.select ({ "fx", "B" });
        EXPECT_TRUE (t.key (mods.isCtrlDown() ? 'D' : juce::KeyPress::deleteKey, mods));
        EXPECT_EQ (t.network().getValueTree().getNumChildren(), 1);
        EXPECT_EQ (t.network().getRootNode(), &t.node ("fx"));
        EXPECT_TRUE (t.network().getValueTree().getChild (0) == t.node ("fx").getValueTree());
    }

    // The other selected node was dealt with: deleted, then (the root skipped) copied nowhere.
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,C,D");
    t.network().getUndoManager()->undo();
    t.network().getUndoManager()->undo();
    EXPECT_EQ (t.network().getValueTree().toXmlString(), before);
}

TEST (DspNetworkGraphGui, FoldingAndBypassFollowTheFirstSelectedNode)
{
    GraphRig t;
    t.node ("A").getValueTree().setProperty (PropertyIds::Folded, true, nullptr);
    t.select ({ "A", "B", "C" });

    EXPECT_TRUE (t.key ('F'));

    for (auto id : { "A", "B", "C" })
        EXPECT_FALSE ((bool) t.node (id).getValueTree().getProperty (PropertyIds::Folded)) << id;

    EXPECT_TRUE (t.key ('f', shift));

    for (auto id : { "A", "B", "C" })
        EXPECT_TRUE ((bool) t.node (id).getValueTree().getProperty (PropertyIds::Folded)) << id;

    // Q: the first one's state flipped for every selected node, written by the pooled message.
    t.node ("C").getValueTree().setProperty (PropertyIds::Bypassed, true, nullptr);
    t.select ({ "B", "C" });
    EXPECT_TRUE (t.callKeyHandler ('q'));
    EXPECT_FALSE ((bool) t.node ("B").getValueTree().getProperty (PropertyIds::Bypassed)) << "not before the message loop runs";
    EXPECT_TRUE (pumpUntil ([&] { return (bool) t.node ("B").getValueTree().getProperty (PropertyIds::Bypassed); }));
    EXPECT_TRUE ((bool) t.node ("C").getValueTree().getProperty (PropertyIds::Bypassed));

    EXPECT_TRUE (t.key ('q'));
    EXPECT_TRUE (pumpUntil ([&] { return ! (bool) t.node ("B").getValueTree().getProperty (PropertyIds::Bypassed)
                                         && ! (bool) t.node ("C").getValueTree().getProperty (PropertyIds::Bypassed); }));
}

TEST (DspNetworkGraphGui, UpAndDownWalkThroughContainersAndScrollIntoView)
{
    struct Case
    {
        const char* from;
        int key;
        const char* to; // empty: not consumed
    };

    const Case cases[] = {
        { "A", juce::KeyPress::upKey, "chain" },     // first child: its container
        { "B", juce::KeyPress::upKey, "A" },
        { "split", juce::KeyPress::upKey, "D" },     // the container before it: its last child
        { "chain", juce::KeyPress::upKey, "fx" },    // "fx" finds the network's root
        { "fx", juce::KeyPress::upKey, "" },         // the root has no container
        { "chain", juce::KeyPress::downKey, "A" },   // into the container
        { "A", juce::KeyPress::downKey, "B" },
        { "D", juce::KeyPress::downKey, "split" },   // last child: the container's next sibling
        { "S2", juce::KeyPress::downKey, "" },       // one level up only
        { "S1", juce::KeyPress::downKey, "S2" },
    };

    GraphRig t (400, 240);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.key == juce::KeyPress::upKey ? " up" : " down"));
        t.select ({ c.from });
        const bool consumed = t.key (c.key);
        EXPECT_EQ (consumed, *c.to != 0);
        EXPECT_EQ (t.selection(), t.node (*c.to != 0 ? c.to : c.from).readId());

        if (! consumed)
            continue;

        // The chosen node's view lies inside the visible area, as far as it fits.
        auto* view = t.graph().findNodeComponent (&t.node (c.to));
        ASSERT_NE (view, nullptr);
        const auto b = t.graph().getLocalArea (view->getParentComponent(), view->getBounds());
        const auto visible = t.scroller->getViewport().getViewArea();

        if (b.getWidth() <= visible.getWidth())
        {
            EXPECT_TRUE (b.getX() >= visible.getX() && b.getRight() <= visible.getRight()) << b.toString() << " in " << visible.toString();
        }

        if (b.getHeight() <= visible.getHeight())
        {
            EXPECT_TRUE (b.getY() >= visible.getY() && b.getBottom() <= visible.getBottom()) << b.toString() << " in " << visible.toString();
        }
        else
        {
            EXPECT_LE (b.getY(), visible.getBottom());
        }
    }

    // A folded container is stepped over downwards.
    t.chainNode().getValueTree().setProperty (PropertyIds::Folded, true, nullptr);
    t.select ({ "chain" });
    EXPECT_TRUE (t.key (juce::KeyPress::downKey));
    EXPECT_EQ (t.selection(), "split");
}

TEST (DspNetworkGraphGui, NAsksForThePopupAtTheSelectedPlace)
{
    struct Asked
    {
        juce::String container;
        int index = -2;
        int count = 0;
    };

    Asked asked;
    DspNetworkGraph::setCreatePopupMaker ([&asked] (DspNetworkGraph&, NodeBase& container, int index)
                                          {
                                              asked.container = container.readId();
                                              asked.index = index;
                                              ++asked.count;
                                              auto popup = std::make_unique<juce::Component> ("Create Node");
                                              popup->setSize (200, 100);
                                              return popup;
                                          });

    struct Case
    {
        std::initializer_list<const char*> selected;
        const char* container; // empty: no popup
        int index;
    };

    const Case cases[] = {
        { { "split" }, "split", -1 }, // a container: at its end
        { { "B" }, "chain", 2 },      // right after the node
        { { "S2", "A" }, "split", 2 },
        { { "fx" }, "", 0 },          // the root: no target
        { {}, "", 0 },
    };

    GraphRig t;
    // The mouse stays away from the canvas, so no container has an add position.
    PeerMouse mouse (*t.scroller);
    juce::Desktop::setMousePosition (t.scroller->localPointToGlobal (juce::Point<int> (t.scroller->getWidth() - 2, t.scroller->getHeight() - 2)));
    mouse.send (*t.scroller, { t.scroller->getWidth() - 2, t.scroller->getHeight() - 2 }, false);
    t.settle();

    for (const auto& c : cases)
    {
        asked = {};
        t.scroller->setCurrentModalWindow (nullptr, {});
        t.select (c.selected);
        EXPECT_TRUE (t.key ('N', c.selected.size() > 0 ? shift : juce::ModifierKeys()));
        EXPECT_EQ (asked.container, c.container);
        EXPECT_EQ (asked.count, *c.container != 0 ? 1 : 0);

        if (*c.container == 0)
        {
            EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr);
            continue;
        }

        EXPECT_EQ (asked.index, c.index);
        auto* holder = t.scroller->getCurrentModalWindow();
        ASSERT_NE (holder, nullptr);
        EXPECT_EQ (holder->getContent()->getName(), "Create Node");

        // The marked area is the container's insert ruler, in the scroller's coordinates.
        auto* view = dynamic_cast<ContainerComponent*> (t.graph().findNodeComponent (&t.node (c.container)));
        ASSERT_NE (view, nullptr);
        const auto ruler = t.scroller->getLocalArea (view, view->getInsertRuler (c.index).getSmallestIntegerContainer());
        EXPECT_EQ (holder->getTargetArea(), ruler);
    }

    // The mouse over a container's free area takes the place of the selection: the hovered add
    // position of the split, though B is selected.
    auto* split = dynamic_cast<ContainerComponent*> (t.graph().findNodeComponent (&t.node ("split")));
    ASSERT_NE (split, nullptr);
    const juce::Point<int> free (split->getWidth() - 4, split->getHeight() - 6);
    // The pointer itself goes there too: whether the mouse is over the canvas is asked of the
    // display, not of the last event.
    juce::Desktop::setMousePosition (split->localPointToGlobal (free));
    mouse.send (*split, free - juce::Point<int> (2, 2), false);
    mouse.send (*split, free, false);
    ASSERT_TRUE (pumpUntil ([&] { return split->getAddPosition() != -1; }));
    asked = {};
    t.select ({ "B" });
    EXPECT_TRUE (t.callKeyHandler ('n')); // the popup would take the pointer's place over the split
    EXPECT_EQ (asked.container, "split");
    EXPECT_EQ (asked.index, split->getAddPosition());

    t.scroller->setCurrentModalWindow (nullptr, {});
    DspNetworkGraph::setCreatePopupMaker (nullptr);

    // The pointer leaves for the screen's corner, out of the way of the tests after this one.
    juce::Desktop::setMousePosition ({ 1590, 1190 });
}

// ===================================================================================== freezing

TEST (DspNetworkGraphGui, USwapsInTheFrozenNodeAfterThePostedStepsAndUndoRestores)
{
    GraphRig t;
    t.node ("B").getValueTree().setProperty (PropertyIds::FreezedPath, "stk.delay_l", nullptr);
    t.select ({ "B" });

    EXPECT_TRUE (t.callKeyHandler ('u'));
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D"); // nothing before the message loop ran

    GraphRig::drain();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B_freezed,C,D");
    EXPECT_EQ (t.node ("B_freezed").getValueTree().getProperty (PropertyIds::FactoryPath).toString(), "stk.delay_l");
    EXPECT_EQ (t.selection(), "B_freezed");

    t.network().getUndoManager()->undo();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");

    // Neither "FreezedPath" nor "FreezedId": the key is not consumed and nothing is posted.
    t.select ({ "C" });
    EXPECT_FALSE (t.key ('u'));
    GraphRig::drain();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");
    EXPECT_EQ (t.selection(), "C");
}

TEST (DspNetworkGraphGui, ASwapWhoseTreeWasDeletedMeanwhileDoesNothing)
{
    GraphRig t;
    t.node ("B").getValueTree().setProperty (PropertyIds::FreezedPath, "stk.delay_l", nullptr);
    t.select ({ "B" });
    EXPECT_TRUE (t.callKeyHandler ('u'));

    // B goes before the posted swap runs: the frozen node must not land anywhere.
    t.chainNode().getValueTree().getChildWithName (PropertyIds::Nodes).removeChild (t.node ("B").getValueTree(), nullptr);
    GraphRig::drain();

    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,C,D");
    auto* frozen = t.network().findNode ("B_freezed");
    ASSERT_NE (frozen, nullptr);
    EXPECT_FALSE (frozen->getValueTree().getParent().isValid());
}

TEST (DspNetworkGraphGui, UOnACompiledNodeRestoresItsNetworkAndFindsItAgainLater)
{
    GraphRig t;
    auto* compiled = t.addToChain ("meta.width_bandpass", "wb");
    ASSERT_NE (compiled, nullptr);
    ASSERT_NE (compiled->asRestorableNode(), nullptr);
    ASSERT_TRUE (compiled->asRestorableNode()->getSnippetText().isNotEmpty());
    t.settle();

    t.select ({ "wb" });
    EXPECT_TRUE (t.key ('U'));
    GraphRig::drain();

    // The network it came from stands in its place, copied with fresh IDs and marked.
    auto ids = juce::StringArray::fromTokens (GraphRig::ids (t.chainNode()), ",", "");
    ASSERT_EQ (ids.size(), 5) << ids.joinIntoString (",");
    const auto restoredId = ids[4];
    EXPECT_NE (restoredId, "wb");
    auto& restored = t.node (restoredId);
    EXPECT_EQ (restored.getValueTree().getProperty (PropertyIds::FreezedId).toString(), "wb");
    EXPECT_EQ (restored.getValueTree().getProperty (PropertyIds::FreezedPath).toString(), "meta.width_bandpass");
    EXPECT_NE (dynamic_cast<NodeContainer*> (&restored), nullptr);
    EXPECT_EQ (t.selection(), restoredId);
    EXPECT_FALSE (compiled->getValueTree().getParent().isValid());

    // U on the restored network freezes it back to the compiled node it names.
    EXPECT_TRUE (t.key ('U'));
    GraphRig::drain();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D,wb");
    EXPECT_EQ (t.selection(), "wb");

    // U on the compiled node again finds the restored network among the detached nodes: the same
    // node comes back, no second copy.
    const int nodesBefore = t.network().getNumNodes();
    EXPECT_TRUE (t.key ('U'));
    GraphRig::drain();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D," + restoredId);
    EXPECT_EQ (t.network().getNumNodes(), nodesBefore);
    EXPECT_EQ (t.selection(), restoredId);

    // Each swap is one undo step.
    t.network().getUndoManager()->undo();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D,wb");
}

/** A compiled node whose snippet text is set by the test. */
struct SnippetNode : public GainNode,
                     public RestorableNode
{
    using GainNode::GainNode;
    RestorableNode* asRestorableNode() override { return this; }
    juce::String getSnippetText() const override { return snippet; }
    juce::String snippet;
};

TEST (DspNetworkGraphGui, UnreadableSnippetsChangeNothingButConsumeTheKey)
{
    GraphRig t;
    auto tree = nodeTree ("broken", "test.gain");
    auto* node = new SnippetNode (&t.network(), tree);
    t.network().addNodeObject (node);
    t.chain->addNode (node);
    t.settle();

    juce::MemoryBlock notGzip ("plain bytes", 11);

    for (const auto& text : { juce::String(), juce::String ("no base64 at all"), notGzip.toBase64Encoding(), juce::String ("999999.abc"),
                             juce::String ("4000000000.abcd"), juce::String ("-5.abcd") })
    {
        SCOPED_TRACE (text);
        node->snippet = text;
        t.select ({ "broken" });
        EXPECT_TRUE (t.key ('U'));
        GraphRig::drain();
        EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D,broken");
        EXPECT_EQ (t.selection(), "broken");
    }
}

// ===================================================================================== dragging

TEST (DspNetworkGraphGui, HeaderDragsSelectMoveCopyAndUndo)
{
    GraphRig t;
    auto& g = t.graph();
    juce::int64 time = juce::Time::currentTimeMillis();
    bool alt = false;

    // The window's mouse, so that JUCE's mouse source is really pressed and dragging.
    const auto send = [&] (juce::Point<int> canvasPoint, bool down)
    {
        time += 300;
        auto mods = down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();

        if (alt)
            mods = mods.withFlags (juce::ModifierKeys::altModifier);

        juce::ModifierKeys::currentModifiers = mods;
        t.scroller->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                                 t.scroller->getLocalPoint (&g, canvasPoint).toFloat(), mods,
                                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    };

    const auto headerPoint = [&] (const char* id)
    {
        auto* v = g.findNodeComponent (&t.node (id));
        return g.getLocalPoint (v, juce::Point<int> (v->getWidth() / 2, 12));
    };

    auto* split = dynamic_cast<ContainerComponent*> (g.findNodeComponent (&t.node ("split")));
    ASSERT_NE (split, nullptr);

    // The gap between S1 and S2, in canvas coordinates.
    const auto gap = [&]
    {
        auto* s1 = g.findNodeComponent (&t.node ("S1"));
        auto* s2 = g.findNodeComponent (&t.node ("S2"));
        const auto r1 = g.getLocalArea (s1->getParentComponent(), s1->getBounds());
        const auto r2 = g.getLocalArea (s2->getParentComponent(), s2->getBounds());
        return juce::Point<int> ((r1.getRight() + r2.getX()) / 2, r1.getCentreY());
    };

    const auto drag = [&] (juce::Point<int> from, juce::Point<int> to, bool withAlt)
    {
        alt = withAlt;
        send (from, true);

        for (int i = 1; i <= 8; ++i)
            send (from + (to - from) * i / 8, true);
    };

    const auto release = [&] (juce::Point<int> at)
    {
        send (at, false);
        alt = false;
        juce::ModifierKeys::currentModifiers = {};
    };

    // Under 26 pixels: a click that selects on mouse-up.
    t.select ({});
    const auto b = headerPoint ("B");
    drag (b, b + juce::Point<int> (15, 15), false);
    EXPECT_EQ (g.getCurrentlyDraggedComponent(), nullptr);
    EXPECT_EQ (t.selection(), "");
    release (b + juce::Point<int> (15, 15));
    EXPECT_EQ (t.selection(), "B");
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");

    // Past it: the view floats in the canvas, buffered, over the split's gap.
    auto* aView = g.findNodeComponent (&t.node ("A"));
    const auto to = gap();
    drag (headerPoint ("A"), to, false);
    ASSERT_EQ (g.getCurrentlyDraggedComponent(), aView);
    EXPECT_EQ (aView->getParentComponent(), &g);
    EXPECT_NE (aView->getCachedComponentImage(), nullptr);
    EXPECT_EQ (g.getCurrentDropTarget(), split);
    EXPECT_EQ (split->getDropInsertPosition(), 1);
    release (to);

    EXPECT_EQ (GraphRig::ids (t.node ("split")), "S1,A,S2");
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "B,C,D");
    t.settle();
    EXPECT_EQ (g.getCurrentlyDraggedComponent(), nullptr);
    EXPECT_NE (g.findNodeComponent (&t.node ("A")), nullptr);

    t.network().getUndoManager()->undo();
    EXPECT_EQ (GraphRig::ids (t.node ("split")), "S1,S2");
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");
    t.settle();

    // With Alt a copy with a fresh ID lands and A stays.
    const auto to2 = gap();
    drag (headerPoint ("A"), to2, true);
    EXPECT_TRUE (g.isCopyingDraggedNode());
    release (to2);
    auto ids = juce::StringArray::fromTokens (GraphRig::ids (t.node ("split")), ",", "");
    ASSERT_EQ (ids.size(), 3) << ids.joinIntoString (",");
    EXPECT_EQ (ids[0], "S1");
    EXPECT_EQ (ids[2], "S2");
    EXPECT_NE (ids[1], "A");
    EXPECT_EQ (t.node (ids[1]).getValueTree().getProperty (PropertyIds::FactoryPath).toString(), "stk.delay_a");
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");

    t.network().getUndoManager()->undo();
    EXPECT_EQ (GraphRig::ids (t.node ("split")), "S1,S2");
    t.settle();
    EXPECT_NE (g.findNodeComponent (&t.node ("A")), nullptr);
}

TEST (DspNetworkGraphGui, AHugeCommentIsShownClippedAndTheStoredOneKeepsAllOfIt)
{
    GraphRig t;

    // 20 MB of comment lines: the canvas shows the start of it, the tree keeps it whole.
    juce::String line ("A line of a comment that someone pasted far too many times into the node.\n");
    juce::MemoryOutputStream text;

    while (text.getDataSize() < 20u * 1024u * 1024u)
        text << line;

    const auto comment = text.toString();
    t.node ("B").getValueTree().setProperty (PropertyIds::Comment, comment, nullptr);
    auto& help = t.node ("B").getHelpManager();
    ASSERT_TRUE (pumpUntil ([&] { return help.getRenderer() != nullptr; }));
    t.settle();

    EXPECT_EQ (help.getHelpText().length(), NodeBase::HelpManager::maxShownCommentLength + 3);
    EXPECT_TRUE (help.getHelpText().endsWith ("..."));
    EXPECT_TRUE (std::isfinite (help.getCommentHeight()));
    EXPECT_LT (help.getCommentHeight(), (float) DspNetworkGraph::maxCanvasSize);
    EXPECT_LE (t.graph().getHeight(), DspNetworkGraph::maxCanvasSize);
    EXPECT_EQ (t.node ("B").getValueTree().getProperty (PropertyIds::Comment).toString().length(), comment.length());
}

// ===================================================================================== painting

/** Whether a pixel within a pixel of p is near the colour. */
bool colourNear (const juce::Image& image, juce::Point<float> p, juce::Colour c, int tolerance = 6)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (isNear (image.getPixelAt (juce::roundToInt (p.x) + dx, juce::roundToInt (p.y) + dy), c, tolerance))
                return true;

    return false;
}

/** Whether the pin's grey ring shows around its square. */
bool hasPin (const juce::Image& image, juce::Rectangle<float> pin)
{
    const auto area = pin.getSmallestIntegerContainer().expanded (1);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isNear (image.getPixelAt (x, y), DspNetworkGraph::pinOutlineColour, 24))
                return true;

    return false;
}

/** Points of the cable's curve between two pins (quarter, middle, three quarters). */
std::vector<juce::Point<float>> curvePoints (juce::Rectangle<float> start, juce::Rectangle<float> end)
{
    const auto s = start.getCentre();
    const auto e = end.getCentre();
    const juce::Point<float> control (start.getX() + (end.getX() - start.getX()) / 2.0f, end.getY() + 100.0f);
    std::vector<juce::Point<float>> points;

    for (float u : { 0.25f, 0.5f, 0.75f })
        points.push_back (s * ((1 - u) * (1 - u)) + control * (2 * u * (1 - u)) + e * (u * u));

    return points;
}

struct CableRig : public GraphRig
{
    CableRig()
    {
        lfo = addToChain ("core.peak", "lfo");
        addMacro ("Macro");
        chainNode().getValueTree().setProperty (PropertyIds::ShowParameters, true, nullptr);

        // The macro drives A's first knob, the modulator C's, and the macro D's bypass.
        node ("A").getParameter (0)->addConnectionFrom (createConnectionDragDescription ("chain", "Macro", false));
        node ("C").getParameter (0)->addConnectionFrom (createConnectionDragDescription ("lfo", {}, true));
        node ("D").connectToBypass (createConnectionDragDescription ("chain", "Macro", false));
        settle();

        // Whatever the macro's connection made of D's bypass, the test starts with D running.
        node ("D").getValueTree().setProperty (PropertyIds::Bypassed, false, nullptr);
        settle();
    }

    ParameterSlider* slider (const juce::String& nodeId, int index)
    {
        juce::Array<ParameterSlider*> sliders;
        DspNetworkGraph::collectShowingChildren (sliders, graph());

        for (auto* s : sliders)
            if (s->getNode() == &node (nodeId) && s->getParameter() == node (nodeId).getParameter (index))
                return s;

        return nullptr;
    }

    NodeBase* lfo = nullptr;
};

TEST (DspNetworkGraphGui, CablesArePaintedOverTheNodesInTheirColours)
{
    CableRig t;
    auto& g = t.graph();

    auto* macro = t.slider ("chain", 0);
    auto* targetA = t.slider ("A", 0);
    auto* targetC = t.slider ("C", 0);
    ASSERT_TRUE (macro != nullptr && targetA != nullptr && targetC != nullptr);

    juce::Array<ModulationSourceBaseComponent*> sources;
    DspNetworkGraph::collectShowingChildren (sources, g);
    ASSERT_EQ (sources.size(), 1);
    auto* dHeader = &g.findNodeComponent (&t.node ("D"))->getHeader();

    const auto image = snapshotOf (g);
    ovra::test::ScopedWindow::pump (10);

    const auto check = [&] (juce::Rectangle<float> from, juce::Rectangle<float> to, juce::Colour colour, const char* name)
    {
        SCOPED_TRACE (name);
        ASSERT_FALSE (from.isEmpty() || to.isEmpty());
        EXPECT_TRUE (hasPin (image, from));
        EXPECT_TRUE (hasPin (image, to));

        for (auto p : curvePoints (from, to))
            EXPECT_TRUE (colourNear (image, p, colour)) << p.toString() << ": " << image.getPixelAt ((int) p.x, (int) p.y).toDisplayString (true);
    };

    const auto macroPin = DspNetworkGraph::getCircle (macro, true);
    check (macroPin, DspNetworkGraph::getCircle (targetA, true), DspNetworkGraph::macroCableColour, "macro");
    check (DspNetworkGraph::getCircle (sources[0], false), DspNetworkGraph::getCircle (targetC, true), DspNetworkGraph::modulationCableColour, "modulation");

    // The bypass cable ends 6 pixels below the header's top edge, centred; over the black under-stroke
    // its colour at alpha 0.8 shows as 0.8 of itself.
    const auto bypassEnd = DspNetworkGraph::getCircle (dHeader, true).translated (0.0f, -60.0f);
    EXPECT_EQ (juce::roundToInt (bypassEnd.getY()), g.getLocalPoint (dHeader, juce::Point<int>()).y + 6);
    ASSERT_FALSE (t.node ("D").isBypassed());
    check (macroPin, bypassEnd, juce::Colours::black.overlaidWith (DspNetworkGraph::dynamicBypassCableColour), "bypass");

    // Bypassed, the cable turns grey (the canvas repaints for the "Bypassed" change).
    t.node ("D").getValueTree().setProperty (PropertyIds::Bypassed, true, nullptr);
    t.settle();
    const auto bypassed = snapshotOf (g);

    for (auto p : curvePoints (macroPin, bypassEnd))
        EXPECT_TRUE (colourNear (bypassed, p, DspNetworkGraph::bypassedCableColour)) << p.toString();

    // A pin in a knob's place: 6 x 6, centred, 66 pixels below the knob's top.
    const auto pinA = DspNetworkGraph::getCircle (targetA, true);
    const auto knobTop = g.getLocalPoint (targetA, juce::Point<int>());
    EXPECT_EQ (pinA, juce::Rectangle<int> (knobTop.x + juce::roundToInt (targetA->getWidth() * 0.5f - 3.0f), knobTop.y + 66, 6, 6).toFloat());

    ovra::test::ScopedWindow::pump (10);
    EXPECT_TRUE (t.window->saveScreenshot (ovra::test::screenshotFile ("network_canvas_cables")));
}

// Declared here rather than through Xlib's header, whose macros ("None", "Bool", "KeyPress")
// would reach the test files batched after this one.
extern "C"
{
    struct _XDisplay;
    _XDisplay* XOpenDisplay (const char*);
    unsigned long XInternAtom (_XDisplay*, const char*, int);
    int XChangeProperty (_XDisplay*, unsigned long, unsigned long, unsigned long, int, int, const unsigned char*, int);
    int XSync (_XDisplay*, int);
    int XCloseDisplay (_XDisplay*);
}

/** Marks a desktop window as iconified in the window manager's property, through a connection
    of its own: the windowing system then answers that the window does not show. */
bool markIconified (juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* display = XOpenDisplay (nullptr);

    if (peer == nullptr || display == nullptr)
        return false;

    const auto state = XInternAtom (display, "WM_STATE", 0);
    const long data[2] = { 3 /* IconicState */, 0 };
    XChangeProperty (display, (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), state, state, 32, 0 /* replace */,
                     reinterpret_cast<const unsigned char*> (data), 2);
    XSync (display, 0);
    XCloseDisplay (display);
    return peer->isMinimised();
}

TEST (DspNetworkGraphGui, CablesArePaintedFromTheLayoutWithoutAskingTheWindowingSystem)
{
    // The canvas paints on the renderer's thread under the message-manager lock, where each
    // question to the windowing system is a round trip to the X server. A window the windowing
    // system calls iconified would have no cables if the paint asked it; drawn from the layout,
    // the picture is the same.
    CableRig t;
    auto* targetC = t.slider ("C", 0);
    juce::Array<ModulationSourceBaseComponent*> sources;
    DspNetworkGraph::collectShowingChildren (sources, t.graph());
    ASSERT_TRUE (targetC != nullptr && sources.size() == 1);
    const auto from = DspNetworkGraph::getCircle (sources[0], false);
    const auto to = DspNetworkGraph::getCircle (targetC, true);

    const auto shown = snapshotOf (t.graph());

    for (auto p : curvePoints (from, to))
        ASSERT_TRUE (colourNear (shown, p, DspNetworkGraph::modulationCableColour)) << p.toString();

    ASSERT_TRUE (markIconified (*t.scroller));
    ASSERT_FALSE (t.graph().isShowing());
    const auto iconified = snapshotOf (t.graph());

    int differing = 0;

    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            differing += shown.getPixelAt (x, y) != iconified.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
}

/** The peak "P" in a chain "inner" inside "chain", beside the gain "I1"; the gain "R" in the root. */
struct DragRig : public GraphRig
{
    DragRig() : GraphRig (1500, 1150)
    {
        chain->addNode (network().createNodesFromTree (
            false, nodeTreeWithChildren ("container.chain", "inner", { nodeTreeWithChildren ("core.peak", "P"), nodeTreeWithChildren ("core.gain", "I1") }),
            false));
        root().addNode (network().createNodesFromTree (false, nodeTreeWithChildren ("core.gain", "R"), false));
        settle();
    }

    ModulationSourceBaseComponent* strip()
    {
        juce::Array<ModulationSourceBaseComponent*> sources;
        DspNetworkGraph::collectShowingChildren (sources, graph());

        for (auto* s : sources)
            if (s->getSourceNode() == dynamic_cast<ModulationSourceNode*> (&node ("P")))
                return s;

        return nullptr;
    }

    ParameterSlider* knob (const juce::String& id)
    {
        juce::Array<ParameterSlider*> sliders;
        DspNetworkGraph::collectShowingChildren (sliders, graph());

        for (auto* s : sliders)
            if (s->getNode() == &node (id) && s->getParameter() == node (id).getParameter (0))
                return s;

        return nullptr;
    }

    juce::StringArray targets()
    {
        juce::StringArray ids;

        for (const auto& c : node ("P").getValueTree().getChildWithName (PropertyIds::ModulationTargets))
            ids.add (c[PropertyIds::NodeId].toString() + "." + c[PropertyIds::ParameterId].toString());

        return ids;
    }
};

TEST (DspNetworkGraphGui, AModulationCableDraggedWithTheMouseReachesKnobsAnywhereInTheNetwork)
{
    DragRig t;
    PeerMouse mouse (*t.scroller);

    struct Case
    {
        const char* where;
        const char* target;
    };

    for (const auto& c : { Case { "same container", "I1" }, Case { "parent container", "A" }, Case { "sibling container of the parent", "S1" },
                           Case { "root", "R" } })
    {
        SCOPED_TRACE (c.where);
        auto* strip = t.strip();
        auto* knob = t.knob (c.target);
        ASSERT_TRUE (strip != nullptr && knob != nullptr);

        // Both ends inside the window, so the mouse reaches them as a user's would: the view is
        // scrolled to the middle between them.
        auto& g = t.graph();
        const auto middle = (g.getLocalArea (strip, strip->getLocalBounds()).getCentre() + g.getLocalArea (knob, knob->getLocalBounds()).getCentre()) / 2;
        auto& viewport = t.scroller->getViewport();
        viewport.setViewPosition (middle - juce::Point<int> (viewport.getViewWidth() / 2, viewport.getViewHeight() / 2));
        ovra::test::ScopedWindow::pump (10);
        const auto window = t.scroller->getLocalBounds();
        const auto from = t.scroller->getLocalArea (strip, strip->getLocalBounds()).getCentre();
        const auto to = t.scroller->getLocalArea (knob, knob->getLocalBounds()).getCentre();
        ASSERT_TRUE (window.contains (from) && window.contains (to)) << from.toString() << " " << to.toString();

        const auto centre = strip->getLocalBounds().getCentre();
        mouse.press (*strip, centre);
        mouse.drag (*strip, centre.translated (0, 10));
        ASSERT_TRUE (t.scroller->getGraph() != nullptr);
        mouse.drag (*knob, { knob->getWidth() / 2, 20 });
        mouse.drag (*knob, { knob->getWidth() / 2, 24 });
        mouse.release (*knob, { knob->getWidth() / 2, 24 });
        auto* container = dynamic_cast<juce::DragAndDropContainer*> (g.getRootComponent());
        ASSERT_NE (container, nullptr);
        EXPECT_TRUE (pumpUntil ([&] { return ! container->isDragAndDropActive(); }));
        t.settle();

        EXPECT_TRUE (t.targets().contains (juce::String (c.target) + "." + t.node (c.target).getParameter (0)->getId())) << t.targets().joinIntoString (",");
    }

    EXPECT_EQ (t.targets().size(), 4);

    // Each cable is drawn from the strip's pin to its knob.
    const auto image = snapshotOf (t.graph());
    const auto pin = DspNetworkGraph::getCircle (t.strip(), false);

    for (auto* id : { "I1", "A", "S1", "R" })
        for (auto p : curvePoints (pin, DspNetworkGraph::getCircle (t.knob (id), true)))
            EXPECT_TRUE (colourNear (image, p, DspNetworkGraph::modulationCableColour)) << id << " " << p.toString();

    ovra::test::ScopedWindow::pump (10);
    EXPECT_TRUE (t.window->saveScreenshot (ovra::test::screenshotFile ("network_canvas_dragged_modulation")));
}

TEST (DspNetworkGraphGui, FoldingAContainerHidesItsCablesAndPins)
{
    CableRig t;

    // The split below the chain folded first: once the chain folds, the split's grey signal lines
    // would otherwise move up into the places where the pins were.
    t.node ("split").getValueTree().setProperty (PropertyIds::Folded, true, nullptr);
    t.settle();

    juce::Array<ModulationSourceBaseComponent*> sources;
    DspNetworkGraph::collectShowingChildren (sources, t.graph());
    ASSERT_EQ (sources.size(), 1);

    struct Cable
    {
        juce::Rectangle<float> from, to;
        juce::Colour colour;
    };

    const auto macroPin = DspNetworkGraph::getCircle (t.slider ("chain", 0), true);
    const Cable macro { macroPin, DspNetworkGraph::getCircle (t.slider ("A", 0), true), DspNetworkGraph::macroCableColour };
    const Cable modulation { DspNetworkGraph::getCircle (sources[0], false), DspNetworkGraph::getCircle (t.slider ("C", 0), true),
                             DspNetworkGraph::modulationCableColour };

    const auto shows = [] (const juce::Image& image, const Cable& c)
    {
        int n = 0;

        for (auto p : curvePoints (c.from, c.to))
            n += colourNear (image, p, c.colour) ? 1 : 0;

        return n;
    };

    // The pins at both ends of a cable, as "from,to" (1: its ring shows).
    const auto pins = [] (const juce::Image& image, const Cable& c)
    { return juce::String (hasPin (image, c.from) ? 1 : 0) + "," + juce::String (hasPin (image, c.to) ? 1 : 0); };

    const auto before = snapshotOf (t.graph());
    EXPECT_EQ (shows (before, macro), 3);
    EXPECT_EQ (shows (before, modulation), 3);
    EXPECT_EQ (pins (before, macro), "1,1");
    EXPECT_EQ (pins (before, modulation), "1,1");

    t.chainNode().getValueTree().setProperty (PropertyIds::Folded, true, nullptr);
    t.settle();
    const auto folded = snapshotOf (t.graph());
    EXPECT_EQ (shows (folded, macro), 0);
    EXPECT_EQ (shows (folded, modulation), 0);
    EXPECT_EQ (pins (folded, macro), "0,0");
    EXPECT_EQ (pins (folded, modulation), "0,0");

    // Folding only the target's node takes its one cable away; the cable above it stays.
    t.chainNode().getValueTree().setProperty (PropertyIds::Folded, false, nullptr);
    t.node ("C").getValueTree().setProperty (PropertyIds::Folded, true, nullptr);
    t.settle();
    const auto cFolded = snapshotOf (t.graph());
    EXPECT_EQ (shows (cFolded, macro), 3);
    EXPECT_EQ (shows (cFolded, modulation), 0);
    EXPECT_EQ (pins (cFolded, macro), "1,1");
    EXPECT_FALSE (hasPin (cFolded, modulation.to));

    // The modulator's own pin stays where its node now is (the fold moved it up).
    sources.clearQuick();
    DspNetworkGraph::collectShowingChildren (sources, t.graph());
    ASSERT_EQ (sources.size(), 1);
    EXPECT_TRUE (hasPin (cFolded, DspNetworkGraph::getCircle (sources[0], false)));
}

TEST (DspNetworkGraphGui, TheGridIsBrighterEveryHundredPixels)
{
    GraphRig t;
    const auto image = snapshotOf (t.graph());
    const auto bright = DspNetworkGraph::backgroundColour.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x1e));
    const auto dim = DspNetworkGraph::backgroundColour.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x0c));

    // In the margin above and left of the root's view.
    for (int x : { 105, 205 })
        EXPECT_TRUE (isNear (image.getPixelAt (x, 5), bright, 1)) << x;

    for (int x : { 15, 95, 115, 195 })
        EXPECT_TRUE (isNear (image.getPixelAt (x, 5), dim, 1)) << x;

    for (int y : { 105, 205 })
        EXPECT_TRUE (isNear (image.getPixelAt (5, y), bright, 1)) << y;

    EXPECT_TRUE (isNear (image.getPixelAt (5, 95), dim, 1));
    EXPECT_EQ (image.getPixelAt (100, 5), DspNetworkGraph::backgroundColour);
    EXPECT_EQ (image.getPixelAt (5, 5), DspNetworkGraph::backgroundColour);
}

// ===================================================================================== layout

TEST (DspNetworkGraphGui, ManyNodesInOneCycleRebuildOnceAndFoldingOnlyResizes)
{
    GraphRig t;
    auto& g = t.graph();
    const int start = g.getNumRebuilds();

    // A hundred nodes made first, then put into the chain inside one message cycle.
    juce::Array<juce::ValueTree> trees;

    for (int i = 0; i < 100; ++i)
    {
        auto v = nodeTree ("g" + juce::String (i), "core.gain");
        t.network().createNodesFromTree (false, v, false);
        trees.add (v);
    }

    auto nodes = t.chainNode().getValueTree().getChildWithName (PropertyIds::Nodes);

    for (auto& v : trees)
        nodes.appendChild (v, nullptr);

    t.settle();
    EXPECT_EQ (g.getNumRebuilds(), start + 1);
    EXPECT_NE (g.findNodeComponent (&t.node ("g99")), nullptr);

    // Folding changes the canvas's size, not its views.
    auto* rootView = g.getRootComponent();
    const auto height = g.getHeight();
    t.chainNode().getValueTree().setProperty (PropertyIds::Folded, true, nullptr);
    t.settle();
    EXPECT_EQ (g.getNumRebuilds(), start + 1);
    EXPECT_EQ (g.getRootComponent(), rootView);
    EXPECT_LT (g.getHeight(), height);

    const auto rootBounds = t.root().getCanvasBounds ({ 10, 10 });
    EXPECT_EQ (g.getWidth(), rootBounds.getWidth() + 20);
    EXPECT_EQ (g.getHeight(), rootBounds.getHeight() + 20);
    EXPECT_EQ (rootView->getBounds(), juce::Rectangle<int> (10, 10, rootBounds.getWidth(), rootBounds.getHeight()));
}

TEST (DspNetworkGraphGui, AnEmptyNetworkShowsItsRootWithTheMargin)
{
    EditorRig t;
    auto& empty = t.network ("empty");
    auto scroller = createNetworkEditor (&empty);
    ovra::test::ScopedWindow window (*scroller, 600, 400);
    auto* g = scroller->getGraph();
    ASSERT_NE (g, nullptr);
    ASSERT_NE (g->getRootComponent(), nullptr);

    const auto b = empty.getRootNode()->getCanvasBounds ({ 10, 10 });
    EXPECT_EQ (g->getWidth(), b.getWidth() + 20);
    EXPECT_EQ (g->getHeight(), b.getHeight() + 20);
    EXPECT_TRUE (g->getRootComponent()->isShowing());

    // No network at all: an empty canvas that answers every key without harm.
    DspNetworkGraph none (nullptr);
    EXPECT_EQ (none.getRootComponent(), nullptr);
    EXPECT_TRUE (none.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_FALSE (none.keyPressed (juce::KeyPress ('F')));
}
} // namespace DspNetworkGraphGuiTest
