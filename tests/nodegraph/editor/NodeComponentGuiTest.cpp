// Node components and their headers driven through JUCE's component API under Xvfb: the power
// icons of container kinds, the root's header, titles and colour bars, the buttons through undo,
// folding, drops on the power button, clicks and drags of the title bar, the selection outline,
// the compiled and code-node marks, the help links, and a node deleted under its view.
#include <gtest/gtest.h>

#include "tests/nodegraph/editor/EditorTestRig.h"

#include "nodegraph/editor/NodeComponent.h"
#include "nodegraph/editor/NodeGraphCanvas.h"
#include "nodegraph/export/RestorableNode.h"

namespace NodeComponentGuiTest
{
using namespace vennet;
using namespace vennet::test;
using ovra::test::pumpUntil;

/** A canvas that records what the headers ask of it. */
struct TestCanvas : public juce::Component,
                    public NodeGraphCanvas
{
    juce::Component& asComponent() override { return *this; }

    // Each request is counted, refused ones too, so a test can tell "never asked" from "asked and
    // turned down". The return value is the canvas's answer to the header, and `dragged` is set
    // only when that answer is yes.
    bool startDrag (NodeComponent& c) override
    {
        ++starts;

        if (accept)
            dragged = &c;

        return accept;
    }

    void dragOver (juce::Point<int> p, bool copy) override
    {
        lastPosition = p;
        copying = copy;
    }

    // Forgets the dragged view but leaves `copying` as the last dragOver() set it. The count shows
    // whether a mouse-up ended a real drag.
    void finishDrag() override
    {
        ++finishes;
        dragged = nullptr;
    }

    NodeComponent* getCurrentlyDraggedComponent() const override { return dragged; }
    bool isCopyingDraggedNode() const override { return copying; }

    // Set to false to make startDrag() refuse.
    bool accept = true;
    int starts = 0, finishes = 0;
    // Not owned: the views belong to the test, and the pointer is null outside an accepted drag.
    NodeComponent* dragged = nullptr;
    bool copying = false;
    juce::Point<int> lastPosition;
};

/** A view that records the node actions it is asked for. */
struct RecordingComponent : public NodeComponent
{
    using NodeComponent::NodeComponent;
    // The action is swallowed here, since the base class is not called. No popup opens, and the
    // test compares the recorded numbers instead.
    void handleContextMenuResult (int r) override { results.add (r); }
    juce::Array<int> results;
};

// A gain node that reports itself as restorable through asRestorableNode(), the one way in which
// it differs from a plain GainNode.
struct CompiledNode : public GainNode,
                      public RestorableNode
{
    using GainNode::GainNode;
    RestorableNode* asRestorableNode() override { return this; }
};

// Adds nothing to GainNode. Its separate type is the whole point, because isTestCodeNode()
// recognises it by dynamic_cast.
struct CodeNode : public GainNode
{
    using GainNode::GainNode;
};

/** The test the code-node library registers, for the tests' stand-in. */
bool isTestCodeNode (const NodeBase& n)
{
    // A plain GainNode or a CompiledNode makes the cast yield null, so both count as no code node.
    return dynamic_cast<const CodeNode*> (&n) != nullptr;
}

// The caller owns the view, while the node stays with whoever made it. The view gets no parent
// here, so a test that needs a canvas has to add it to one. Pixel checks depend on the size passed
// in.
std::unique_ptr<NodeComponent> viewOf (NodeBase* n, int width = 200, int height = 60)
{
    auto c = std::make_unique<NodeComponent> (n);
    c->setSize (width, height);
    return c;
}

TEST (NodeHeaderGui, PowerIconsFollowTheContainerKind)
{
    // A factory path with the icon ids expected while the node is active (`on`) and while it is
    // bypassed (`off`).
    struct Case
    {
        const char* path;
        const char* on;
        const char* off;
    };

    EditorRig t;
    NodeComponent::Factory f;

    // Serial containers fall back to "chain" when bypassed, split and multi to "on". An ordinary
    // node such as core.gain shows "on" in both states.
    for (const auto& c : { Case { "container.oversample4x", "oversample4x", "chain" }, Case { "container.split", "split", "on" },
                           Case { "container.frame2_block", "frame2_block", "chain" }, Case { "container.fix32_block", "fix32_block", "chain" },
                           Case { "container.midichain", "midichain", "chain" }, Case { "container.multi", "multi", "on" },
                           Case { "core.gain", "on", "on" } })
    {
        SCOPED_TRACE (c.path);
        // The static lookup is checked first, then the shapes a real button holds. A failure
        // therefore shows whether the mapping or the button's setup is wrong.
        EXPECT_EQ (NodeComponent::Header::getPowerIconIds (c.path), std::make_pair (juce::String (c.on), juce::String (c.off)));
        auto* n = t.addToChain (c.path, {});
        ASSERT_NE (n, nullptr);
        auto view = viewOf (n);
        auto& power = view->getHeader().getPowerButton();
        EXPECT_EQ (power.getOnShape().toString(), f.createPath (c.on).toString());
        EXPECT_EQ (power.getOffShape().toString(), f.createPath (c.off).toString());
        // Two empty paths would also compare equal above, so the icon must be shown to have a
        // drawing at all.
        EXPECT_FALSE (power.getOnShape().isEmpty());

        // Bypassed shows the off icon.
        n->getValueTree().setProperty (PropertyIds::Bypassed, true, nullptr);
        // The toggle state is the inverse of "Bypassed" and follows the tree through the message
        // loop, hence the wait.
        EXPECT_TRUE (pumpUntil ([&] { return ! power.getToggleState(); }));
        // Only the "container." paths of the table expect a parameter button; for core.gain the
        // right side is false.
        EXPECT_EQ (view->getHeader().getParameterButton().isVisible(), juce::String (c.path).startsWith ("container."));
    }
}

TEST (NodeHeaderGui, TheIconFactoryListsItsIdsAndAppliesThePrefixRules)
{
    NodeComponent::Factory f;
    EXPECT_EQ (f.getId(), "Vennet");
    // StringArray compares element by element, so this fixes the order of the ids as well as their
    // presence.
    EXPECT_EQ (f.getIdList(), juce::StringArray ({ "on", "fold", "delete", "move", "goto", "parameter", "split", "chain", "multi", "modchain",
                                                   "midichain", "oversample2x", "oversample4x", "oversample8x", "newnode", "oldnode",
                                                   "clipboard" }));

    for (const auto& id : f.getIdList())
        EXPECT_FALSE (f.createPath (id).isEmpty()) << id;

    // Upper and lower case make no difference to the lookup, and an unknown id gives an empty path
    // instead of some default drawing.
    EXPECT_EQ (f.createPath ("Split").toString(), f.createPath ("split").toString());
    EXPECT_TRUE (f.createPath ("nothing").isEmpty());
    // Neither this id nor "frame1_block" is in the id list, yet both get a drawing: the block size
    // in the name needs no entry of its own.
    EXPECT_FALSE (f.createPath ("fix8_block").isEmpty());
    EXPECT_FALSE (f.createPath ("frame1_block").isEmpty());
    // "fixframe" also begins with "fix", so a lookup that tried the shorter prefix first would
    // return the same drawing for both.
    EXPECT_NE (f.createPath ("fixframe").toString(), f.createPath ("fix").toString());
}

TEST (NodeHeaderGui, TheRootHasNoPowerOrDeleteButtonAndNeverDrags)
{
    EditorRig t;
    TestCanvas canvas;
    canvas.setSize (400, 300);
    auto root = viewOf (t.network().getRootNode());
    // The view has to sit in the canvas. Without one to ask, the zero starts expected below would
    // prove nothing about the root.
    canvas.addAndMakeVisible (*root);
    auto& header = root->getHeader();

    EXPECT_TRUE (root->isRootNode());
    EXPECT_FALSE (header.getPowerButton().isVisible());
    EXPECT_FALSE (header.getDeleteButton().isVisible());
    EXPECT_TRUE (header.getParameterButton().isVisible());

    header.mouseDown (mouseEvent (header, { 60.0f, 10.0f }, { 60.0f, 10.0f }));
    // The mouse travels 100 pixels across and 70 down, about 122 in all. That is far beyond the 25
    // pixels that still count as a click, so only the root rule can stop this drag.
    header.mouseDrag (mouseEvent (header, { 160.0f, 80.0f }, { 60.0f, 10.0f }));
    header.mouseUp (mouseEvent (header, { 160.0f, 80.0f }, { 60.0f, 10.0f }));
    EXPECT_EQ (canvas.starts, 0);
    EXPECT_FALSE (header.isDraggingNode());

    // The root's frame is the hosting processor's colour.
    EXPECT_EQ (root->getOutlineColour(), t.network().getThisAsProcessor()->getColour());
}

TEST (NodeHeaderGui, TitleAndColourBars)
{
    // A polyphonic network: the title says so.
    struct PolyHolder : public ovra::ScriptObjectOwner,
                        public DspNetwork::Holder
    {
        bool isPolyphonic() const override { return true; }
    } holder;

    auto& poly = *holder.findOrCreateNetwork ("p");
    // create() hands back a var, so the node has to be cast out of its object. It is put into the
    // root container as a separate step below.
    auto* voiceNode = dynamic_cast<NodeBase*> (poly.create ("stk.delay_a", "d").getObject());
    ASSERT_NE (voiceNode, nullptr);
    dynamic_cast<NodeContainer*> (poly.getRootNode())->addNode (voiceNode);
    EXPECT_EQ (viewOf (voiceNode)->getHeader().getTitleText(), "d [poly]");

    EditorRig t;
    auto* g = t.addToChain ("core.gain", "gain");
    auto view = viewOf (g, 300, 24);
    auto& header = view->getHeader();
    EXPECT_EQ (header.getTitleText(), "gain");

    // Bars stand left and right of the centred title, between the buttons.
    const juce::Colour red (0xffff0000);
    // Both lambdas take a new snapshot at each call, so they see the header's present colour. In
    // the 300 x 24 header, x = 40 and x = 250 lie on the left and right bar, and y = 12 is the
    // middle.
    const auto barPixel = [&] { return snapshotOf (header).getPixelAt (40, 12); };
    const auto rightBarPixel = [&] { return snapshotOf (header).getPixelAt (250, 12); };

    // A colour with zero alpha and an empty value both mean "no colour": the bars then take the
    // outline colour, even though the first value has red in it.
    for (const auto& value : { juce::var ("0x00ff0000"), juce::var() })
    {
        g->getValueTree().setProperty (PropertyIds::NodeColour, value, nullptr);
        EXPECT_TRUE (pumpUntil ([&] { return header.getColour().getAlpha() == 0; }));
        EXPECT_EQ (barPixel(), view->getOutlineColour());
    }

    g->getValueTree().setProperty (PropertyIds::NodeColour, "0xffff0000", nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return header.getColour() == red; }));
    EXPECT_EQ (barPixel(), red);
    EXPECT_EQ (rightBarPixel(), red);
    // x = 150 is the centre, where the title interrupts the bars. At y = 3 the point lies above
    // the bar, so the header's own background shows.
    EXPECT_NE (snapshotOf (header).getPixelAt (150, 12), red);
    EXPECT_EQ (snapshotOf (header).getPixelAt (40, 3), view->getOutlineColour());
}

TEST (NodeHeaderGui, ButtonsGoThroughUndoAndFoldingDoesNot)
{
    EditorRig t;
    auto* g = t.addToChain ("core.gain", "gain");
    auto tree = g->getValueTree();
    auto view = viewOf (g);
    auto& header = view->getHeader();
    auto& um = t.network().getUndoManagerObject();
    // Building the rig and adding the node may have left undo steps. With an empty history, the
    // undo below can only take back the click.
    um.clearUndoHistory();

    // Power: "Bypassed" through undo.
    header.getPowerButton().triggerClick();
    // triggerClick() posts the click instead of running it, so the tree changes only once messages
    // are pumped.
    ASSERT_TRUE (pumpUntil ([&] { return (bool) tree[PropertyIds::Bypassed]; }));
    EXPECT_TRUE (pumpUntil ([&] { return ! header.getPowerButton().getToggleState(); }));
    um.beginNewTransaction();
    EXPECT_TRUE (um.undo());
    // Undo changes the tree at once, so no wait is needed here. The button catches up later
    // through the message loop.
    EXPECT_FALSE ((bool) tree[PropertyIds::Bypassed]);
    EXPECT_TRUE (pumpUntil ([&] { return header.getPowerButton().getToggleState(); }));

    // Folding: no undo step.
    um.clearUndoHistory();
    header.mouseDoubleClick (mouseEvent (header, { 80.0f, 10.0f }, { 80.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    // The handler is called directly and writes to the tree synchronously. The history was just
    // cleared, so a fold that went through the undo manager would make canUndo() true.
    EXPECT_TRUE ((bool) tree[PropertyIds::Folded]);
    EXPECT_FALSE (um.canUndo());
    header.mouseDoubleClick (mouseEvent (header, { 80.0f, 10.0f }, { 80.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FALSE ((bool) tree[PropertyIds::Folded]);

    // The parameter button of a container: "ShowParameters" without undo.
    auto chainView = viewOf (&t.chainNode());
    chainView->getHeader().getParameterButton().triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return (bool) t.chainNode().getValueTree()[PropertyIds::ShowParameters]; }));
    EXPECT_FALSE (um.canUndo());

    // Delete: out of the selection and the chain, through undo.
    t.network().updateSelection (g, 0);
    header.getDeleteButton().triggerClick();
    // `tree` shares the node's data and stays valid after the removal; only its parent is gone.
    ASSERT_TRUE (pumpUntil ([&] { return ! tree.getParent().isValid(); }));
    EXPECT_FALSE (t.network().isSelected (g));
    um.beginNewTransaction();
    EXPECT_TRUE (um.undo());
    // ValueTree equality means the same underlying object, so this proves that undo put the tree
    // back under the chain's node list.
    EXPECT_EQ (tree.getParent(), t.chainNode().getValueTree().getChildWithName (PropertyIds::Nodes));
}

TEST (NodeHeaderGui, AMacroDroppedOnThePowerButtonDrivesTheBypass)
{
    EditorRig t;
    t.addMacro ("Macro");
    auto* g = t.addToChain ("core.gain", "gain");
    auto view = viewOf (g);
    auto& header = view->getHeader();
    view->resized();

    const auto description = createConnectionDragDescription ("chain", "Macro", false);
    // Only fills the source slot of the drag details; what gets connected is named by the
    // description.
    juce::Component source;

    // Away from the button: no highlight, and a drop does nothing.
    header.itemDragEnter ({ description, &source, { 150, 10 } });
    EXPECT_FALSE (header.isBypassDropHighlighted());
    header.itemDropped ({ description, &source, { 150, 10 } });
    EXPECT_TRUE (g->getValueTree()[PropertyIds::DynamicBypass].toString().isEmpty());

    // A move alone is enough to switch the highlight on; no second itemDragEnter() is needed when
    // the mouse reaches the button.
    header.itemDragMove ({ description, &source, { 5, 5 } });
    ASSERT_TRUE (header.isBypassDropHighlighted());
    // The point lies 3 pixels left of the button's edge, so the highlight is drawn around the
    // button, not inside it.
    EXPECT_EQ (snapshotOf (header).getPixelAt (header.getPowerButton().getX() - 3, 12), juce::Colour (0xff90ffb1));
    header.itemDropped ({ description, &source, { 5, 5 } });
    EXPECT_FALSE (header.isBypassDropHighlighted());

    // The connection is stored with the macro, the driving side. If it were missing, the lookups
    // would give invalid trees with empty properties, and the checks below would fail without a
    // crash.
    auto c = t.chainNode().findParameter ("Macro")->data.getChildWithName (PropertyIds::Connections).getChild (0);
    EXPECT_EQ (c[PropertyIds::NodeId].toString(), "gain");
    EXPECT_EQ (c[PropertyIds::ParameterId].toString(), "Bypassed");
    EXPECT_EQ (c[PropertyIds::OpType].toString(), "SetValue");
    EXPECT_FALSE (g->getValueTree()[PropertyIds::DynamicBypass].toString().isEmpty());

    // A bypass driven by a parameter has no button.
    EXPECT_TRUE (pumpUntil ([&] { return ! header.getPowerButton().isVisible(); }));
}

TEST (NodeHeaderGui, ClicksSelectDragsGoToTheCanvasAndTheRightButtonEditsProperties)
{
    EditorRig t;
    auto* a = t.addToChain ("core.gain", "a");
    auto* b = t.addToChain ("core.gain", "b");
    TestCanvas canvas;
    canvas.setSize (600, 400);
    // Declared after the rig and the canvas, so the views are destroyed first, while their nodes
    // and their parent still exist. The canvas does not own them.
    RecordingComponent va (a), vb (b);
    va.setBounds (10, 10, 200, 60);
    vb.setBounds (10, 100, 200, 60);
    canvas.addAndMakeVisible (va);
    canvas.addAndMakeVisible (vb);
    auto& ha = va.getHeader();

    // 25 pixels is still a click: it selects on mouse-up.
    ha.mouseDown (mouseEvent (ha, { 50.0f, 10.0f }, { 50.0f, 10.0f }));
    // 15 across and 20 down make exactly 25 pixels (225 + 400 = 625), the largest distance that is
    // still a click.
    ha.mouseDrag (mouseEvent (ha, { 65.0f, 30.0f }, { 50.0f, 10.0f }));
    EXPECT_EQ (canvas.starts, 0);
    ha.mouseUp (mouseEvent (ha, { 65.0f, 30.0f }, { 50.0f, 10.0f }));
    EXPECT_TRUE (t.network().isSelected (a));
    // The network's selection changes at once, while the view learns of it through the message
    // loop.
    EXPECT_TRUE (pumpUntil ([&] { return va.isSelected(); }));

    // Shift adds b.
    auto& hb = vb.getHeader();
    hb.mouseUp (mouseEvent (hb, { 50.0f, 10.0f }, { 50.0f, 10.0f },
                            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)));
    EXPECT_TRUE (t.network().isSelected (a) && t.network().isSelected (b));

    // 26 pixels starts a drag the canvas takes; the node moves with the mouse, Alt copies.
    ha.mouseDrag (mouseEvent (ha, { 76.0f, 10.0f }, { 50.0f, 10.0f }));
    EXPECT_EQ (canvas.starts, 1);
    EXPECT_TRUE (ha.isDraggingNode());
    EXPECT_EQ (va.getOutlineColour(), juce::Colour (0x88444444));
    ha.mouseDrag (mouseEvent (ha, { 90.0f, 40.0f },
                              { 50.0f, 10.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier)));
    // The view started at (10, 10) and the mouse is (40, 30) from its press point, which gives
    // (50, 40). The offset counts from the press and is not added to the 26 pixels of the event
    // before.
    EXPECT_EQ (va.getPosition(), juce::Point<int> (50, 40));
    EXPECT_TRUE (canvas.copying);
    ha.mouseUp (mouseEvent (ha, { 90.0f, 40.0f }, { 50.0f, 10.0f }));
    // Earlier mouse-ups ended plain clicks and must not have reached finishDrag(), so the count is
    // exactly one.
    EXPECT_EQ (canvas.finishes, 1);
    EXPECT_FALSE (ha.isDraggingNode());

    // A canvas that refuses leaves the node where it is.
    canvas.accept = false;
    const auto before = vb.getPosition();
    hb.mouseDrag (mouseEvent (hb, { 90.0f, 10.0f }, { 50.0f, 10.0f }));
    hb.mouseDrag (mouseEvent (hb, { 120.0f, 50.0f }, { 50.0f, 10.0f }));
    hb.mouseUp (mouseEvent (hb, { 120.0f, 50.0f }, { 50.0f, 10.0f }));
    EXPECT_EQ (vb.getPosition(), before);
    // The mouse-up after a refused drag must not end a drag that the canvas never began.
    EXPECT_EQ (canvas.finishes, 1);

    // The right button opens the property popup (action 5) and never selects.
    t.network().getSelection().deselectAll();
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    hb.mouseDown (mouseEvent (hb, { 50.0f, 10.0f }, { 50.0f, 10.0f }, right));
    hb.mouseUp (mouseEvent (hb, { 50.0f, 10.0f }, { 50.0f, 10.0f }, right));
    // Press and release together give a single entry, so the popup is not asked for twice.
    EXPECT_EQ (vb.results, juce::Array<int> ({ 5 }));
    EXPECT_FALSE (t.network().isSelected (b));
}

TEST (NodeComponentGui, SelectionOutlineMarksHelpLinksAndADeletedNode)
{
    EditorRig t;
    auto* g = t.addToChain ("core.gain", "gain");
    auto* add = t.addToChain ("math.add", "add");
    ASSERT_TRUE (g != nullptr && add != nullptr);
    auto view = viewOf (g, 200, 80);
    const juce::Colour accent (0xff90ffb1);

    // The selection outline follows the network's selection.
    EXPECT_NE (snapshotOf (*view).getPixelAt (0, 40), accent);
    t.network().updateSelection (g, 0);
    ASSERT_TRUE (pumpUntil ([&] { return view->isSelected(); }));
    // x = 0 at half the height is on the left edge, where the outline is drawn. The later check at
    // (100, 50) reads the body instead.
    EXPECT_EQ (snapshotOf (*view).getPixelAt (0, 40), accent);
    t.network().getSelection().deselectAll();
    ASSERT_TRUE (pumpUntil ([&] { return ! view->isSelected(); }));
    EXPECT_EQ (snapshotOf (*view).getPixelAt (0, 40), juce::Colour (0xff555555));
    EXPECT_EQ (snapshotOf (*view).getPixelAt (100, 50), juce::Colour (0xff444444));

    // Help pages by factory path (in the link's url form, with its leading "/").
    EXPECT_EQ (view->getLink().toString (ovra::MarkdownLink::UrlOnly), "/vennet/list/core/gain");
    EXPECT_EQ (viewOf (add)->getLink().toString (ovra::MarkdownLink::UrlOnly), "/vennet/list/math/add");

    // Compiled and code nodes carry their marks in the bottom-right corner; others none.
    const juce::Rectangle<int> corner (200 - 22 + 3, 80 - 22 + 3, 16, 16);
    // These two nodes are not added to the chain. The reference-counted pointers keep them alive
    // while several short-lived views look at them.
    NodeBase::Ptr compiled (new CompiledNode (&t.network(), nodeTree ("c", "test.gain")));
    NodeBase::Ptr code (new CodeNode (&t.network(), nodeTree ("j", "test.gain")));
    // The test function is static and shared by all views, so it has to be reset before this test
    // ends, or it would carry over into later tests. The checks up to the reset are EXPECTs, which
    // do not return early.
    NodeComponent::setCodeNodeTest (&isTestCodeNode);
    const auto body = juce::Colour (0xff444444);
    // Counts the pixels of the 16 x 16 corner that differ from the body colour. Of the 256, more
    // than 20 must differ, which proves a mark without fixing its exact shape.
    const int compiledMark = countPixelsOtherThan (snapshotOf (*viewOf (compiled.get(), 200, 80)), corner, body);
    const int codeMark = countPixelsOtherThan (snapshotOf (*viewOf (code.get(), 200, 80)), corner, body);
    EXPECT_GT (compiledMark, 20);
    EXPECT_GT (codeMark, 20);
    EXPECT_EQ (countPixelsOtherThan (snapshotOf (*view), corner, body), 0);
    // The point lies inside the corner for both views, so different colours there show that the
    // two kinds have different marks.
    EXPECT_NE (snapshotOf (*viewOf (compiled.get(), 200, 80)).getPixelAt (188, 68), snapshotOf (*viewOf (code.get(), 200, 80)).getPixelAt (188, 68));
    NodeComponent::setCodeNodeTest (nullptr);
    // The same node loses its mark once no test is registered: the registered function decides,
    // not the node's type.
    EXPECT_EQ (countPixelsOtherThan (snapshotOf (*viewOf (code.get(), 200, 80)), corner, body), 0);

    // A node deleted under its view: an empty link, and the view paints and clicks without it.
    juce::WeakReference<NodeBase> weak (g);
    // Removed without an undo manager, so no undo step keeps the tree. deleteIfUnused() can then
    // let the node go.
    g->getValueTree().getParent().removeChild (g->getValueTree(), nullptr);
    EXPECT_TRUE (t.network().deleteIfUnused ("gain"));
    // The weak reference does not keep the node alive and turns null when it is destroyed. From
    // here on `g` dangles and must not be used.
    ASSERT_TRUE (pumpUntil ([&] { return weak.get() == nullptr; }));
    EXPECT_EQ (view->getNode(), nullptr);
    EXPECT_EQ (view->getLink().getType(), ovra::MarkdownLink::EmptyLink);
    // Has no expectation of its own: painting just has to get through with a null node.
    snapshotOf (*view);
    auto& header = view->getHeader();
    header.mouseUp (mouseEvent (header, { 50.0f, 10.0f }, { 50.0f, 10.0f }));
    header.getPowerButton().triggerClick();
    header.getDeleteButton().triggerClick();
    // Both clicks were only posted. The loop has to run while the view still exists, or their
    // handlers would never be exercised without a node.
    ovra::test::runMessageLoopFor (20);
}
} // namespace NodeComponentGuiTest
