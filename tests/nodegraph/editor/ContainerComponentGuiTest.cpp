// Container views under Xvfb: the child layout of serial, parallel and modulation-chain
// containers, insert positions and rulers, the painted background, stripes, signal lines, marks
// and comments (read back as pixels), drops through real header drags, the pooled rebuilds, and a
// screenshot of a network with every container kind.
#include <gtest/gtest.h>

#include "tests/nodegraph/editor/EditorTestRig.h"

#include "docs/renderer/MarkdownRenderer.h"
#include "nodegraph/editor/ContainerComponent.h"
#include "nodegraph/editor/ContainerParameterComponent.h"
#include "nodegraph/editor/DeactivatedComponent.h"
#include "nodegraph/editor/NodeGraphCanvas.h"
#include "vq_core/processor/Processor.h"

namespace ContainerComponentGuiTest
{
using namespace vennet;
using namespace vennet::test;
using ovra::test::pumpUntil;

/** A "Node" tree with NumChannels and, for containers, the given children under "Nodes". */
juce::ValueTree tree (const juce::String& path, const juce::String& id, std::initializer_list<juce::ValueTree> children = {}, int channels = 2)
{
    return nodeTreeWithChildren (path, id, children, channels);
}

/** Builds the nodes of the tree and appends the top one to the network's root. */
NodeContainer* build (EditorRig& t, const juce::ValueTree& v)
{
    auto* n = t.network().createNodesFromTree (false, v, false);

    if (n != nullptr)
        t.root().addNode (n);

    // Null when the nodes could not be created or the top one is not a container, so tests check
    // the result before they use it.
    return dynamic_cast<NodeContainer*> (n);
}

std::unique_ptr<ContainerComponent> viewOf (NodeContainer* c)
{
    // The caller owns the view. A null result means that the node's editor component is not a
    // container view.
    return std::unique_ptr<ContainerComponent> (dynamic_cast<ContainerComponent*> (c->asNode().createEditorComponent()));
}

NodeBase& nodeOf (EditorRig& t, const juce::String& id)
{
    auto* n = t.network().findNode (id);
    EXPECT_NE (n, nullptr) << id;
    return *n;
}

/** Runs the message loop until the pooled updater has ticked twice more (one whole tick). */
void pumpPastTick (EditorRig& t)
{
    // The change under test may come just before a tick is due, so the first new tick alone could
    // end an interval that was already running.
    const auto start = t.updater().getNumTicks();
    EXPECT_TRUE (pumpUntil ([&] { return t.updater().getNumTicks() >= start + 2; }));
}

/** The ids of the child views, in order. */
juce::String childIds (ContainerComponent& c)
{
    // These ids come from the views, so after a change to the tree they stay as they were until
    // the container has rebuilt its views.
    juce::StringArray ids;

    for (int i = 0; i < c.getNumChildNodeComponents(); ++i)
        ids.add (c.getChildNodeComponent (i)->getDataReference().getProperty (PropertyIds::ID).toString());

    return ids.joinIntoString (",");
}

// The ids as the container's value tree holds them. They change at the moment of a drop or an
// undo, while childIds() follows only after a rebuild.
juce::String childTreeIds (NodeContainer& c)
{
    juce::StringArray ids;

    for (const auto& child : c.getNodesTree())
        ids.add (child.getProperty (PropertyIds::ID).toString());

    return ids.joinIntoString (",");
}

/** A canvas that carries node drags the way the network canvas does: the dragged view leaves its
    container for the canvas, the container under the mouse shows where it would land, and the
    drop goes to that container. It counts layout requests. */
struct DropCanvas : public juce::Component,
                    public NodeGraphCanvas
{
    juce::Component& asComponent() override { return *this; }

    bool startDrag (NodeComponent& c) override
    {
        auto* from = c.findParentComponentOfClass<ContainerComponent>();

        // A view outside any container is refused before anything has been changed.
        if (from == nullptr)
            return false;

        // The area is measured while the view still sits in its container, because the conversion
        // runs through its parents. Set again after the move to the canvas, it keeps the view at
        // the same place on screen.
        const auto area = getLocalArea (&c, c.getLocalBounds());
        // The container gives the view up first; from the next line on the canvas owns it through
        // dragged.
        from->removeDraggedNode (c);
        dragged.reset (&c);
        addAndMakeVisible (c);
        c.setBounds (area);
        return true;
    }

    void dragOver (juce::Point<int> p, bool copy) override
    {
        copying = copy;
        // Highlight and target are both reset before the search, so a mouse that has left the root
        // ends up with no target, and finishDrag() then inserts nothing.
        root->clearDropTarget();
        target = nullptr;

        if (! root->getBounds().contains (p))
            return;

        // The innermost container under the point takes the drop.
        target = root;

        // The search starts at the deepest component under the point and climbs to the first
        // container; if it meets none, the root stays the target. The dragged view is now a child
        // of the canvas and not of the root, so it can't be found here and hide what lies below
        // it.
        for (auto* c = root->getComponentAt (root->getLocalPoint (this, p)); c != nullptr && c != root; c = c->getParentComponent())
        {
            if (auto* container = dynamic_cast<ContainerComponent*> (c))
            {
                target = container;
                break;
            }
        }

        // The drop target takes its point in its own coordinates, not in those of the canvas.
        target->setDropTarget (target->getLocalPoint (this, p));
    }

    void finishDrag() override
    {
        // The insertion reads the dragged view, so it has to come before the view is released
        // below.
        if (target != nullptr && dragged != nullptr)
            target->insertDraggedNode (*dragged, copying);

        root->clearDropTarget();

        // The header that called in is a child of the dragged view: it goes after the handler.
        auto* done = dragged.release();
        // Once released, the view no longer counts as the dragged one, although it lives on until
        // the message loop runs the deletion.
        removeChildComponent (done);
        juce::MessageManager::callAsync ([done] { delete done; });
        target = nullptr;
    }

    NodeComponent* getCurrentlyDraggedComponent() const override { return dragged.get(); }
    bool isCopyingDraggedNode() const override { return copying; }
    // Only counts the requests; a test compares the count before and after a change.
    void resizeNodes() override { ++resizes; }

    // Not owned: the test keeps the view alive, and it must set this pointer before a drag, since
    // dragOver() and finishDrag() use it without a check.
    ContainerComponent* root = nullptr;
    ContainerComponent* target = nullptr;
    std::unique_ptr<NodeComponent> dragged;
    bool copying = false;
    int resizes = 0;
};

/** The mouse of a window on the desktop, with Alt when asked. */
struct AltMouse
{
    explicit AltMouse (juce::Component& w) : window (w) {}

    void send (juce::Component& c, juce::Point<int> local, bool buttonDown)
    {
        // Each event is stamped 300 ms after the last instead of by the clock, so the times don't
        // depend on how fast the test runs.
        time += 300;
        auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();

        if (alt)
            mods = mods.withFlags (juce::ModifierKeys::altModifier);

        // The modifiers go in twice, as this global state and with the event, so code that asks
        // for the current modifiers sees the same keys as the handler. release() clears the global
        // again, or it would carry over into later tests.
        juce::ModifierKeys::currentModifiers = mods;
        // The peer expects window coordinates, and it exists only while the window is on the
        // desktop.
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, window.getLocalPoint (&c, local).toFloat(), mods,
                                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    /** Presses on the header of the view and drags in steps to the point (canvas coordinates). */
    void pressAndDrag (NodeComponent& view, juce::Component& canvas, juce::Point<int> to)
    {
        // Row 12 is the middle of the 24 pixel header. The point is converted to canvas
        // coordinates before the press, because the view changes its parent during the drag while
        // the canvas stays where it is.
        const auto from = canvas.getLocalPoint (&view, juce::Point<int> (view.getWidth() / 2, 12));
        send (canvas, from, true);

        // Multiplying before dividing makes the last step land exactly on the goal: over 10 pixels
        // step 8 gives 10 * 8 / 8 = 10, where 10 / 8 * 8 in whole numbers would stop at 8.
        for (int i = 1; i <= 8; ++i)
            send (canvas, from + (to - from) * i / 8, true);
    }

    void release (juce::Component& canvas, juce::Point<int> at)
    {
        send (canvas, at, false);
        juce::ModifierKeys::currentModifiers = {};
    }

    void dragHeader (NodeComponent& view, juce::Component& canvas, juce::Point<int> to)
    {
        pressAndDrag (view, canvas, to);
        release (canvas, to);
    }

    juce::Component& window;
    // Read at every event, so it has to be set before the press to count for the whole drag.
    bool alt = false;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// ===================================================================================== layout

TEST (ContainerComponentGui, ChildrenAreLaidOutByKind)
{
    EditorRig t;
    auto* serial = build (t, tree ("container.chain", "serial",
                                   { tree ("stk.delay_a", "s1"), tree ("core.gain", "s2"), tree ("stk.delay_a", "s3") }));
    auto* parallel = build (t, tree ("container.split", "parallel", { tree ("stk.delay_a", "p1"), tree ("core.gain", "p2") }));
    auto* mod = build (t, tree ("container.modchain", "mod", { tree ("stk.delay_a", "m1"), tree ("core.gain", "m2") }));
    ASSERT_TRUE (serial != nullptr && parallel != nullptr && mod != nullptr);

    // s2 is folded, s3 and m1 carry comments.
    nodeOf (t, "s2").getValueTree().setProperty (PropertyIds::Folded, true, nullptr);

    for (auto id : { "s3", "m1" })
    {
        nodeOf (t, id).getValueTree().setProperty (PropertyIds::Comment, "A comment that takes some room.", nullptr);
        nodeOf (t, id).getValueTree().setProperty (PropertyIds::CommentWidth, 120, nullptr);
    }

    // The comment's height becomes positive only some time after the text is set. Until then the
    // layout would reserve no room for it and the expected positions would not hold.
    ASSERT_TRUE (pumpUntil ([&] { return nodeOf (t, "s3").getCommentHeight() > 0.0f && nodeOf (t, "m1").getCommentHeight() > 0.0f; }));

    struct Case
    {
        NodeContainer* container;
        juce::StringArray ids;
        bool parameters;
    };

    // The serial container runs twice, without and with its parameters, to show that the strip
    // moves the children down and changes nothing else.
    for (const auto& c : { Case { serial, { "s1", "s2", "s3" }, false }, Case { serial, { "s1", "s2", "s3" }, true },
                           Case { parallel, { "p1", "p2" }, false }, Case { mod, { "m1", "m2" }, false } })
    {
        SCOPED_TRACE (c.container->asNode().readId() + (c.parameters ? " with parameters" : ""));
        c.container->asNode().getValueTree().setProperty (PropertyIds::ShowParameters, c.parameters, nullptr);
        auto view = viewOf (c.container);
        ASSERT_NE (view, nullptr);
        view->setSize (700, 600);
        ASSERT_EQ (view->getNumChildNodeComponents(), c.ids.size());

        // The strip adds exactly its own height to the top: 58 + 76 = 134.
        const int top = c.parameters ? 134 : 58;
        // A view that is neither parallel nor a modulation chain is the plain serial kind. The
        // modulation chain stacks its children like the serial one, but takes their sizes from the
        // display bounds.
        const bool isParallel = dynamic_cast<ParallelNodeComponent*> (view.get()) != nullptr;
        const bool displayed = dynamic_cast<ModChainNodeComponent*> (view.get()) != nullptr;
        // The slot is where the next child may begin. Each pass moves it on from the bounds the
        // view really gave, so every child is checked against the one before it.
        juce::Point<int> slot (10, top);

        for (int i = 0; i < c.ids.size(); ++i)
        {
            auto& n = nodeOf (t, c.ids[i]);
            const auto b = view->getChildNodeComponent (i)->getBounds();
            const bool folded = (bool) n.getValueTree().getProperty (PropertyIds::Folded);
            // A comment takes its width plus 30 beside the node, so 120 becomes 150; a node
            // without one takes nothing.
            const int helpW = n.getCommentHeight() > 0.0f ? juce::roundToInt (n.getCommentWidth() + 30.0f) : 0;
            auto r = n.getCanvasBounds (slot);

            if (displayed)
                r = n.getDisplayBounds (r);
            else if (folded)
                r.setHeight (24);

            EXPECT_EQ (b.getY(), r.getY()) << c.ids[i];
            EXPECT_EQ (b.getWidth(), r.getWidth()) << c.ids[i];
            EXPECT_EQ (b.getHeight(), folded ? 24 : r.getHeight()) << c.ids[i];

            if (isParallel)
            {
                EXPECT_EQ (b.getX(), r.getX()) << c.ids[i];
                // Side by side, each child starts 10 pixels after the previous child and its
                // comment, and all of them share the same top.
                slot = { b.getRight() + helpW + 10, top };
            }
            else
            {
                // Child and comment are centred together. In 700 pixels a child 200 wide would
                // start at 250 alone, but at (700 - 200 - 150) / 2 = 175 with a comment of 150.
                EXPECT_EQ (b.getX(), (700 - b.getWidth() - helpW) / 2) << c.ids[i];
                // The taller of node and comment sets the distance to the next child. Without a
                // comment the second value is 20, less than even a folded node's 24, so then the
                // node's own height counts.
                slot = { 10, b.getY() + juce::jmax (b.getHeight(), juce::roundToInt (n.getCommentHeight() + 20.0f)) + 10 };
            }
        }

        // The strip sits under the header exactly while the parameters are shown.
        EXPECT_EQ (view->getParameterComponent().isVisible(), c.parameters);
        // The bounds are set even while the strip is hidden: 10 pixels are left free on each side,
        // 700 - 20 = 680, and it starts right below the 24 pixel header.
        EXPECT_EQ (view->getParameterComponent().getBounds(), juce::Rectangle<int> (10, 24, 680, 76));
    }

    // A folded slot is 24 pixels: s3 follows s2 24 + 10 pixels further down.
    auto view = viewOf (serial);
    // The second case left the parameters showing. That doesn't matter here, as the children are
    // compared only with each other and with the width.
    view->setSize (700, 600);
    EXPECT_EQ (view->getChildNodeComponent (2)->getY(), view->getChildNodeComponent (1)->getY() + 24 + 10);
    // The comment's room keeps s3 left of the centre.
    EXPECT_LT (view->getChildNodeComponent (2)->getX(), (700 - view->getChildNodeComponent (2)->getWidth()) / 2);
}

TEST (ContainerComponentGui, InsertPositionsAndRulers)
{
    EditorRig t;
    auto* serial = build (t, tree ("container.chain", "serial", { tree ("core.gain", "a"), tree ("core.gain", "b") }));
    auto* emptySerial = build (t, tree ("container.chain", "emptySerial"));
    auto* parallel = build (t, tree ("container.split", "parallel", { tree ("core.gain", "pa"), tree ("core.gain", "pb") }));
    auto* emptyParallel = build (t, tree ("container.split", "emptyParallel"));

    auto s = viewOf (serial);
    s->setSize (300, 260);
    const auto a = s->getChildNodeComponent (0)->getBounds();
    const auto b = s->getChildNodeComponent (1)->getBounds();
    // The points below lie 3 pixels outside a child, so the gap must be wider than that for the
    // point under a to fall between the two.
    ASSERT_GT (b.getY() - a.getBottom(), 4);

    struct Case
    {
        juce::Point<int> p;
        int expected;
    };

    // The position is the number of children above the point: 0 over a, 1 in the gap, 2 below b.
    // The last point, near the top left corner, is above both and gives 0.
    for (const auto& c : { Case { { 150, a.getY() - 3 }, 0 }, Case { { 150, a.getBottom() + 3 }, 1 }, Case { { 150, b.getBottom() + 3 }, 2 },
                           Case { { 5, 30 }, 0 } })
        EXPECT_EQ (s->getInsertPosition (c.p), c.expected) << c.p.toString();

    // Rulers above child i, and past the end for an index out of range or negative.
    EXPECT_EQ (s->getInsertRuler (1), juce::Rectangle<float> (10.0f, (float) (b.getY() - 7), 280.0f, 5.0f));
    // The end ruler hangs on the view's height and not on the last child: 260 - 31 = 229. Index 2
    // equals the number of children, so it counts as the end as well.
    EXPECT_EQ (s->getInsertRuler (-1), juce::Rectangle<float> (10.0f, 260.0f - 31.0f, 280.0f, 5.0f));
    EXPECT_EQ (s->getInsertRuler (2), s->getInsertRuler (-1));

    auto es = viewOf (emptySerial);
    es->setSize (200, 120);

    // Without children each index falls back to the end ruler, at 120 - 31 = 89.
    for (int i : { 0, 3, -1 })
        EXPECT_EQ (es->getInsertRuler (i).getY(), 120.0f - 31.0f) << i;

    auto p = viewOf (parallel);
    p->setSize (400, 200);
    const auto pb = p->getChildNodeComponent (1)->getBounds();
    // In a parallel container x decides: just left of pb is position 1, and the right edge is past
    // both children.
    EXPECT_EQ (p->getInsertPosition ({ pb.getX() - 2, 100 }), 1);
    EXPECT_EQ (p->getInsertPosition ({ 399, 100 }), 2);
    // The ruler stands upright, 7 pixels left of the child and 5 wide, which leaves 2 pixels free.
    // It runs from below the header to the bottom, 200 - 24 = 176.
    EXPECT_EQ (p->getInsertRuler (1), juce::Rectangle<float> ((float) (pb.getX() - 7), 24.0f, 5.0f, 176.0f));
    EXPECT_EQ (p->getInsertRuler (-1).getX(), 400.0f - 7.0f);

    auto ep = viewOf (emptyParallel);
    ep->setSize (201, 100);
    // With no child to stand beside, the ruler goes to the middle: (201 - 5) / 2 = 98.
    EXPECT_EQ (ep->getInsertRuler (0), juce::Rectangle<float> (98.0f, 24.0f, 5.0f, 76.0f));
}

TEST (ContainerComponentGui, TheAddPositionFollowsTheMouseAndLeavesOverAChild)
{
    EditorRig t;
    auto* serial = build (t, tree ("container.chain", "serial", { tree ("core.gain", "a"), tree ("core.gain", "b") }));
    auto view = viewOf (serial);
    view->setSize (300, 400);
    ovra::test::ScopedWindow window (*view, 300, 400);
    AltMouse mouse (*view);

    // Taken after the window is open, so the points below fit the layout that receives the mouse
    // events.
    const auto a = view->getChildNodeComponent (0)->getBounds();
    const auto b = view->getChildNodeComponent (1)->getBounds();

    struct Case
    {
        juce::Point<int> p;
        int expected;
    };

    // Passing over a child between two gaps checks that the old position is given up there and not
    // kept until the next gap.
    for (const auto& c : { Case { { 20, a.getY() - 3 }, 0 }, Case { a.getCentre(), -1 }, Case { { 20, a.getBottom() + 4 }, 1 },
                           Case { b.getCentre(), -1 }, Case { { 20, b.getBottom() + 4 }, 2 } })
    {
        // No button is down: this is hovering, not a drop.
        mouse.send (*view, c.p, false);
        ovra::test::ScopedWindow::pump (10);
        EXPECT_EQ (view->getAddPosition(), c.expected) << c.p.toString();
    }
}

// =================================================================================== painting

/** The colour the renderer makes of the top colour filled over the base in a transparent image
    (Colour::overlaidWith rounds a translucent base differently). */
juce::Colour over (juce::Colour base, juce::Colour top)
{
    // The image starts out transparent, so a translucent base keeps its alpha, as it does in a
    // snapshot of the view.
    juce::Image image (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (image);
    g.setColour (base);
    g.fillRect (0, 0, 1, 1);
    g.setColour (top);
    g.fillRect (0, 0, 1, 1);
    return image.getPixelAt (0, 0);
}

TEST (ContainerComponentGui, BackgroundsStripesAndMarks)
{
    EditorRig t;
    auto* serial = build (t, tree ("container.chain", "serial"));
    auto* split = build (t, tree ("container.split", "split"));
    auto* multi = build (t, tree ("container.multi", "multi"));
    auto* mod = build (t, tree ("container.modchain", "mod"));

    auto* processor = t.network().getThisAsProcessor();
    ASSERT_NE (processor, nullptr);
    const auto pc = processor->getColour();
    // In a canvas the serial background follows the processor's colour: the hue stays, saturation
    // is cut to 60 % and brightness to 80 %. A saturation of 0.5 and a brightness of 1.0 become
    // 0.3 and 0.8.
    const auto serialColour = juce::Colour::fromHSV (pc.getHue(), juce::jmin (1.0f, pc.getSaturation() * 0.6f),
                                                     juce::jmin (1.0f, pc.getBrightness() * 0.8f), pc.getFloatAlpha());

    DropCanvas canvas;
    canvas.setSize (400, 400);

    struct Case
    {
        NodeContainer* container;
        juce::Colour background;
        bool inCanvas;
        bool verticalStripes;
    };

    // The serial container comes twice, because its background depends on whether it lies in a
    // canvas. The last colour is translucent, so every expected layer has to be blended and can't
    // be compared as a plain colour.
    for (const auto& c : { Case { serial, juce::Colour (0xff3f363a), false, false }, Case { serial, serialColour, true, false },
                           Case { split, juce::Colour (0xff39363f), false, true }, Case { multi, juce::Colour (0xff393f36), false, true },
                           Case { mod, juce::Colour (0xcd403c32), false, false } })
    {
        SCOPED_TRACE (c.container->asNode().readId() + (c.inCanvas ? " in a canvas" : ""));
        // With no channels there is no signal to draw, so no ring or line can cross the sampled
        // pixels.
        c.container->asNode().getValueTree().setProperty (PropertyIds::NumChannels, 0, nullptr);
        auto view = viewOf (c.container);
        view->setBounds (0, 0, 200, 120);

        // Being a child of the canvas is what switches the colour, so this has to happen before
        // the snapshot.
        if (c.inCanvas)
            canvas.addAndMakeVisible (*view);

        auto image = snapshotOf (*view);
        // (25, 33) lies on no stripe of either direction.
        EXPECT_TRUE (isNear (image.getPixelAt (25, 33), c.background)) << image.getPixelAt (25, 33).toDisplayString (true);

        const auto stripe = over (c.background, juce::Colours::white.withAlpha ((juce::uint8) 7));
        // The upright stripes are met at column 30. The level ones are met at row 30, or at row 35
        // inside a canvas.
        const auto onStripe = c.verticalStripes ? image.getPixelAt (30, 33) : image.getPixelAt (25, c.inCanvas ? 35 : 30);
        EXPECT_TRUE (isNear (onStripe, stripe)) << onStripe.toDisplayString (true);

        // The hover ruler of the position at the bottom, then the drop highlight with its ruler.
        view->mouseMove (mouseEvent (*view, { 100.0f, 110.0f }, { 100.0f, 110.0f }, {}));
        ASSERT_NE (view->getAddPosition(), -1);
        const auto ruler = view->getInsertRuler (view->getAddPosition()).toNearestInt();
        // The ruler's shape tells its direction, as only a level one is wider than 5. Its sample
        // lies at 120 - 31 + 2 = 91, next to the stripe of row 90, so the stripe's white doesn't
        // mix into the colour.
        const auto inRuler = ruler.getWidth() > 5 ? juce::Point<int> (130, ruler.getY() + 2) : juce::Point<int> (ruler.getX() + 1, 102);
        image = snapshotOf (*view);
        // Hovering lays a very thin white over the whole view, and the ruler is blended on top of
        // that. The expected colour needs both layers in this order.
        const auto hovered = over (c.background, juce::Colours::white.withAlpha ((juce::uint8) 2));
        EXPECT_TRUE (isNear (image.getPixelAt (inRuler.x, inRuler.y), over (hovered, juce::Colours::white.withAlpha ((juce::uint8) 0x14))))
            << image.getPixelAt (inRuler.x, inRuler.y).toDisplayString (true) << " "
            << over (hovered, juce::Colours::white.withAlpha ((juce::uint8) 0x14)).toDisplayString (true);

        // Ends the hover, whose white would otherwise still lie under the drop colours checked
        // next.
        view->mouseExit (mouseEvent (*view, { 0.0f, 0.0f }, { 0.0f, 0.0f }, {}));
        view->setDropTarget ({ 100, 110 });
        ASSERT_NE (view->getDropInsertPosition(), -1);
        image = snapshotOf (*view);
        // The ruler's green is opaque in the serial container and translucent in the others.
        const auto dropRuler = c.container == serial ? juce::Colour (0xff90ffb1) : juce::Colour (0xcc90ffb1);
        const auto highlighted = over (c.background, juce::Colour (0x0c90ffb1));
        EXPECT_TRUE (isNear (image.getPixelAt (25, 33), highlighted)) << image.getPixelAt (25, 33).toDisplayString (true);
        // The drop ruler is expected at the same pixel as the hover ruler, since both mouse points
        // were the same.
        EXPECT_TRUE (isNear (image.getPixelAt (inRuler.x, inRuler.y), over (highlighted, dropRuler)));

        // The origin clears the drop target, and the position goes back to -1.
        view->setDropTarget ({});
        EXPECT_EQ (view->getDropInsertPosition(), -1);
        // The next case starts with an empty canvas.
        canvas.removeAllChildren();
    }
}

TEST (ContainerComponentGui, SerialSignalLinesAreCentredPerChannel)
{
    EditorRig t;
    const juce::Colour line (0xffaaaaaa);

    // An empty serial container: rings at 36 and 110, a 22 pixel stub below the input ring and
    // one from the output ring up to height - 34.
    auto* empty = build (t, tree ("container.chain", "empty"));
    auto view = viewOf (empty);
    view->setSize (200, 120);
    auto image = snapshotOf (*view);

    // Two channels 24 pixels apart around the middle of 200 give 88 and 112. The input stub runs
    // from row 36 to 58 and the output stub from 86 to 110, so row 50 and row 95 are on a line and
    // row 70 lies between them.
    for (int x : { 88, 112 })
    {
        EXPECT_EQ (image.getPixelAt (x - 4, 36), line) << x;  // the input ring
        EXPECT_EQ (image.getPixelAt (x + 3, 110), line) << x; // the output ring
        EXPECT_EQ (image.getPixelAt (x, 50), line) << x;      // the input stub
        EXPECT_NE (image.getPixelAt (x, 70), line) << x;      // the gap
        EXPECT_EQ (image.getPixelAt (x, 95), line) << x;      // the output stub
    }

    // The middle column belongs to no channel when their number is even.
    EXPECT_NE (image.getPixelAt (100, 50), line);

    // Three channels through two children: 24 pixels apart, centred.
    auto* chain = build (t, tree ("container.chain", "three", { tree ("core.gain", "a", {}, 3), tree ("core.gain", "b", {}, 3) }, 3));
    view = viewOf (chain);
    // Only the width changes; the height stays as the view chose it for its children.
    view->setSize (200, view->getHeight());
    image = snapshotOf (*view);
    const auto a = view->getChildNodeComponent (0)->getBounds();
    const auto b = view->getChildNodeComponent (1)->getBounds();
    const int between = (a.getBottom() + b.getY()) / 2;
    // The lines between the children are centred on the child, while the rings checked further
    // down are centred on the view, at 100.
    const int centre = a.getX() + a.getWidth() / 2;

    // With three channels the middle one lies on the centre. A column 12 further on is halfway to
    // the next line, or past the last one, and has to be free.
    for (int d : { -24, 0, 24 })
    {
        EXPECT_EQ (image.getPixelAt (centre + d, between), line) << d;
        EXPECT_NE (image.getPixelAt (centre + d + 12, between), line) << d;
        EXPECT_EQ (image.getPixelAt (100 + d - 4, 36), line) << d; // the input rings
    }
}

TEST (ContainerComponentGui, MultiLinesFollowTheChildrenAndTheirBypass)
{
    EditorRig t;
    auto* multi = build (t, tree ("container.multi", "multi", { tree ("core.gain", "a", {}, 1), tree ("core.gain", "b", {}, 1) }, 2));
    auto* split = build (t, tree ("container.split", "split", { tree ("core.gain", "sa"), tree ("core.gain", "sb") }, 2));
    const juce::Colour line (0xffaaaaaa);

    // Whether a line pixel lies within two pixels of the point.
    const auto lineNear = [&] (const juce::Image& image, juce::Point<int> p)
    {
        // The lines run at a slant and their edges are blended, so one exact pixel would be too
        // strict. A field of 5 by 5 with some tolerance is searched instead.
        for (int y = p.y - 2; y <= p.y + 2; ++y)
            for (int x = p.x - 2; x <= p.x + 2; ++x)
                if (isNear (image.getPixelAt (x, y), line, 8))
                    return true;

        return false;
    };

    // The point halfway between a channel's input ring and where it enters its child.
    const auto midLine = [] (ContainerComponent& v, int child, float offsetInChild, float channelOffset)
    {
        // Works out the ring's row from the view's height: below the header 5 pixels are taken off
        // at the top and 5 at the bottom, and the ring sits in the middle of a band at most 24
        // high. A height of 120 leaves 96, then 86, so the ring is at 24 + 5 + 12 = 41.
        const auto b = v.getChildNodeComponent (child)->getBounds();
        const int top = 24, rest = v.getHeight() - top;
        const int aa = juce::jmin (rest, 5), l = rest - aa - juce::jmin (rest - aa, 5), m = juce::jmin (l, 24);
        const juce::Point<float> ring ((float) (v.getWidth() / 2) + channelOffset, (float) (top + aa + m / 2));
        const juce::Point<float> entry ((float) b.getX() + (float) b.getWidth() * 0.5f + offsetInChild, (float) b.getY());
        return ((ring + entry) * 0.5f).roundToInt();
    };

    auto view = viewOf (multi);
    // An odd width is raised by one, so that half the width is the exact middle and the ring
    // columns come out as whole pixels.
    view->setSize (view->getWidth() + (view->getWidth() % 2), view->getHeight());
    auto image = snapshotOf (*view);
    // Channel 0 goes to a, channel 1 to b, each on the child's first line (offset -12).
    const auto toA = midLine (*view, 0, -12.0f, -12.0f), toB = midLine (*view, 1, -12.0f, 12.0f);
    EXPECT_TRUE (lineNear (image, toA));
    EXPECT_TRUE (lineNear (image, toB));

    // A bypassed child keeps its channel's rings, but no lines.
    nodeOf (t, "b").getValueTree().setProperty (PropertyIds::Bypassed, true, nullptr);
    image = snapshotOf (*view);
    EXPECT_TRUE (lineNear (image, toA));
    EXPECT_FALSE (lineNear (image, toB));
    // The same row that midLine() finds for a view high enough for the full band: 41.
    const int ringY = 24 + 5 + 12;
    // Channel 1 lies 12 right of the middle, and 3 more reach the right side of its ring.
    EXPECT_EQ (image.getPixelAt (view->getWidth() / 2 + 12 + 3, ringY), line);

    // A bypassed multi draws nothing of its signal.
    multi->asNode().getValueTree().setProperty (PropertyIds::Bypassed, true, nullptr);
    image = snapshotOf (*view);
    EXPECT_FALSE (lineNear (image, toA));
    // The left side of channel 0's ring, which was kept while only a child was bypassed.
    EXPECT_NE (image.getPixelAt (view->getWidth() / 2 - 12 - 4, ringY), line);

    // A split sends every channel to every child.
    auto sv = viewOf (split);
    sv->setSize (sv->getWidth() + (sv->getWidth() % 2), sv->getHeight());
    image = snapshotOf (*sv);

    // Each channel keeps its offset inside both children, which makes four lines to find.
    for (int child : { 0, 1 })
        for (float o : { -12.0f, 12.0f })
        {
            const auto p = midLine (*sv, child, o, o);
            EXPECT_TRUE (lineNear (image, p)) << child << " " << o;
        }
}

TEST (ContainerComponentGui, ACommentIsDrawnBesideItsNode)
{
    EditorRig t;
    auto* chain = build (t, tree ("container.chain", "c", { tree ("core.gain", "a") }));
    auto& a = nodeOf (t, "a");
    a.getValueTree().setProperty (PropertyIds::Comment, "Some words on the gain.", nullptr);
    a.getValueTree().setProperty (PropertyIds::CommentWidth, 150, nullptr);
    // The text is rendered some time after the property is set; a snapshot taken too early would
    // show no comment.
    ASSERT_TRUE (pumpUntil ([&] { return a.getHelpManager().getRenderer() != nullptr && a.getCommentHeight() > 0.0f; }));

    auto view = viewOf (chain);
    view->setSize (600, 300);
    const auto image = snapshotOf (*view);
    const auto child = view->getChildNodeComponent (0)->getBounds();
    // The box stands 10 pixels right of the node and has a margin of 10 around the text: 150 + 20
    // = 170. Together with the distance this is 180, the width plus 30 that the layout keeps free.
    const juce::Rectangle<int> box (child.getRight() + 10, child.getY(), 150 + 20, juce::roundToInt (a.getCommentHeight() + 20.0f));
    const juce::Colour background (0xff3f363a);
    const auto boxColour = over (background, juce::Colours::black.withAlpha ((juce::uint8) 0x19));
    // A row clear of the stripes (every tenth row outside a canvas).
    const int row = (box.getY() + 3) % 10 == 0 ? box.getY() + 4 : box.getY() + 3;
    EXPECT_TRUE (isNear (image.getPixelAt (box.getX() + 3, row), boxColour)) << image.getPixelAt (box.getX() + 3, row).toDisplayString (true);
    // Just past the right edge the plain background is back, which fixes the width of the box.
    EXPECT_TRUE (isNear (image.getPixelAt (box.getRight() + 3, row), background));

    // The renderer's text inside the box.
    EXPECT_GT (countPixelsOtherThan (image, box.reduced (10), image.getPixelAt (box.getX() + 3, row)), 20);
}

// ====================================================================================== drops

struct DropRig
{
    DropRig()
    {
        chain = build (t, tree ("container.chain", "serial", { tree ("core.gain", "A"), tree ("core.gain", "B"), tree ("core.gain", "D") }));
        view = viewOf (chain);
        // The 60 extra pixels leave free room below the last child.
        view->setBounds (0, 0, 300, view->getHeight() + 60);
        // The canvas is 200 pixels wider than the view, so there is a strip on the right that
        // belongs to no container.
        canvas.setSize (500, view->getHeight() + 100);
        canvas.root = view.get();
        canvas.addAndMakeVisible (*view);
        // Opened last, when the canvas has its size and its content.
        window = std::make_unique<ovra::test::ScopedWindow> (canvas, canvas.getWidth(), canvas.getHeight());
    }

    /** The middle of the gap between two child views, in canvas coordinates. */
    juce::Point<int> gapAfter (int index)
    {
        // Needs a child after the index, so with three children only 0 and 1 are allowed.
        const auto a = view->getChildNodeComponent (index)->getBounds();
        const auto b = view->getChildNodeComponent (index + 1)->getBounds();
        return canvas.getLocalPoint (view.get(), juce::Point<int> (150, (a.getBottom() + b.getY()) / 2));
    }

    // Members are destroyed from the last to the first: the window closes before the view and the
    // canvas go, and the rig with the network outlives all the views that refer to its nodes.
    EditorRig t;
    NodeContainer* chain = nullptr;
    DropCanvas canvas;
    std::unique_ptr<ContainerComponent> view;
    std::unique_ptr<ovra::test::ScopedWindow> window;
};

TEST (ContainerComponentGui, DraggingANodeBetweenTwoOthersMovesItUndoably)
{
    DropRig r;
    AltMouse mouse (r.canvas);
    // Measured before the press, while all three views are still in their places.
    const auto gap = r.gapAfter (1);
    auto* a = r.view->getChildNodeComponent (0);
    mouse.pressAndDrag (*a, r.canvas, gap);

    // While dragged, a placeholder holds A's place; over the gap between B and D the position is 2.
    ASSERT_EQ (r.canvas.dragged.get(), a);
    EXPECT_NE (dynamic_cast<DeactivatedComponent*> (r.view->getChildNodeComponent (0)), nullptr);
    // The placeholder still counts as the first child, so the gap after B is 2 and not 1.
    EXPECT_EQ (r.view->getDropInsertPosition(), 2);

    mouse.release (r.canvas, gap);
    // The position 2 counted A's old place. With A gone from the front it ends up at index 1,
    // between B and D.
    EXPECT_EQ (childTreeIds (*r.chain), "B,A,D");
    // The tree changed with the release, but the views follow only with the pooled update.
    pumpPastTick (r.t);
    EXPECT_EQ (childIds (*r.view), "B,A,D");
    EXPECT_EQ (r.view->getDropInsertPosition(), -1);

    // A single undo takes back the whole move, the removal as well as the insertion.
    r.t.network().getUndoManager()->undo();
    EXPECT_EQ (childTreeIds (*r.chain), "A,B,D");
}

TEST (ContainerComponentGui, AltDropsACopyWithFreshIds)
{
    DropRig r;
    AltMouse mouse (r.canvas);
    mouse.alt = true;
    const auto gap = r.gapAfter (1);
    mouse.dragHeader (*r.view->getChildNodeComponent (0), r.canvas, gap);

    // The original stays, so nothing shifts and the copy really is at index 2.
    const auto ids = juce::StringArray::fromTokens (childTreeIds (*r.chain), ",", "");
    ASSERT_EQ (ids.size(), 4) << ids.joinIntoString (",");
    EXPECT_EQ (ids[0], "A");
    EXPECT_EQ (ids[1], "B");
    EXPECT_EQ (ids[3], "D");
    EXPECT_NE (ids[2], "A");
    // The copy has to exist as a node of the network and not just as an entry in the tree.
    EXPECT_NE (r.t.network().findNode (ids[2]), nullptr);
    EXPECT_EQ (r.t.network().findNode (ids[2])->getValueTree().getProperty (PropertyIds::FactoryPath).toString(), "core.gain");

    r.t.network().getUndoManager()->undo();
    EXPECT_EQ (childTreeIds (*r.chain), "A,B,D");
}

TEST (ContainerComponentGui, ADropOutsideEveryContainerChangesNoTree)
{
    DropRig r;
    AltMouse mouse (r.canvas);
    // Comparing the whole tree as text also catches a changed property, not only a moved node.
    const auto before = r.t.network().getValueTree().toXmlString();
    // The view ends at x = 300, so at 450 dragOver() finds no target; finishDrag() then inserts
    // nothing but still disposes of the dragged view.
    mouse.dragHeader (*r.view->getChildNodeComponent (0), r.canvas, { 450, 20 });
    EXPECT_EQ (r.t.network().getValueTree().toXmlString(), before);

    // The placeholder went with the drop; the next rebuild brings A's view back.
    r.view->rebuildNodeComponents();
    // The rebuild is asked for directly, since the tree did not change and gives the updater no
    // cause for one.
    EXPECT_EQ (childIds (*r.view), "A,B,D");
}

TEST (ContainerComponentGui, APolyphonicContainerTakesAPolyphonicCopy)
{
    struct PolyHolder : public ovra::ScriptObjectOwner,
                        public DspNetwork::Holder
    {
        bool isPolyphonic() const override { return true; }
    } holder;

    auto& poly = *holder.findOrCreateNetwork ("p");
    auto* root = dynamic_cast<NodeContainer*> (poly.getRootNode());
    auto* d = dynamic_cast<NodeBase*> (poly.create ("stk.delay_a", "d").getObject());
    ASSERT_TRUE (root != nullptr && d != nullptr);
    root->addNode (d);

    auto view = viewOf (root);
    view->setSize (300, view->getHeight());
    // A view made straight from the node takes the place of a dragged one, as insertDraggedNode()
    // needs only the view and no mouse.
    auto dragged = std::make_unique<NodeComponent> (d);
    // Near the bottom the point is below d, so the copy goes behind it, to position 1.
    view->setDropTarget ({ 150, view->getHeight() - 5 });
    ASSERT_EQ (view->getDropInsertPosition(), 1);
    view->insertDraggedNode (*dragged, true);

    ASSERT_EQ (root->getNodesTree().getNumChildren(), 2);
    const auto copyId = root->getNodesTree().getChild (1).getProperty (PropertyIds::ID).toString();
    EXPECT_NE (copyId, "d");
    ASSERT_NE (poly.findNode (copyId), nullptr);
    // The holder is polyphonic, and a node created by copying has to be so as well, not only one
    // made through create().
    EXPECT_TRUE (poly.findNode (copyId)->isPolyphonic());
}

TEST (ContainerComponentGui, AContainerIsNeverDroppedIntoItself)
{
    EditorRig t;
    auto* outer = build (t, tree ("container.chain", "outer", { tree ("container.chain", "inner", { tree ("core.gain", "g") }) }));
    auto* inner = dynamic_cast<NodeContainer*> (t.network().findNode ("inner"));
    ASSERT_TRUE (outer != nullptr && inner != nullptr);

    auto innerView = viewOf (inner);
    innerView->setSize (300, innerView->getHeight());
    // Stands for the dragged view of the outer container, which is an ancestor of the drop target.
    NodeComponent outerView (&outer->asNode());
    const auto before = t.network().getValueTree().toXmlString();

    innerView->setDropTarget ({ 150, 30 });
    // The target has a valid position, so it is insertDraggedNode() that has to turn the drop
    // down. A move would put the outer container below its own child.
    ASSERT_EQ (innerView->getDropInsertPosition(), 0);
    EXPECT_NO_THROW (innerView->insertDraggedNode (outerView, false));
    EXPECT_EQ (t.network().getValueTree().toXmlString(), before);
}

// ==================================================================================== updater

TEST (ContainerComponentGui, TheUpdaterRebuildsOncePerTickAndOnlyForStructure)
{
    EditorRig t;
    auto* chain = build (t, tree ("container.chain", "c", { tree ("core.gain", "a"), tree ("core.gain", "b") }));
    auto view = viewOf (chain);
    view->setSize (300, 400);
    // A rebuild makes new views, so an unchanged pointer shows that none took place.
    auto* first = view->getChildNodeComponent (0);

    // A bypass repaints; the views stay.
    nodeOf (t, "a").getValueTree().setProperty (PropertyIds::Bypassed, true, nullptr);
    pumpPastTick (t);
    EXPECT_EQ (view->getChildNodeComponent (0), first);

    // Ten new children before a tick: nothing yet, then all in one rebuild.
    for (int i = 0; i < 10; ++i)
        chain->addNode (dynamic_cast<NodeBase*> (t.network().create ("core.gain", "n" + juce::String (i)).getObject()));

    // The tree already has twelve children here; the views still show two, with the change marked
    // as pending.
    EXPECT_EQ (view->getNumChildNodeComponents(), 2);
    EXPECT_TRUE (view->getUpdater().isPooledChangePending());
    pumpPastTick (t);
    EXPECT_EQ (view->getNumChildNodeComponents(), 12);
    auto* rebuilt = view->getChildNodeComponent (0);
    // One more tick without a change must leave the views alone.
    pumpPastTick (t);
    EXPECT_EQ (view->getChildNodeComponent (0), rebuilt);

    // A removed child goes after the tick.
    chain->getNodesTree().removeChild (chain->getNodesTree().getChildWithProperty (PropertyIds::ID, "b"), nullptr);
    pumpPastTick (t);
    EXPECT_EQ (childIds (*view), "a,n0,n1,n2,n3,n4,n5,n6,n7,n8,n9");
}

TEST (ContainerComponentGui, FoldingAChildShrinksItsSlotAndResizesTheCanvas)
{
    EditorRig t;
    auto* chain = build (t, tree ("container.chain", "c", { tree ("stk.delay_a", "a"), tree ("core.gain", "b") }));
    DropCanvas canvas;
    auto view = viewOf (chain);
    canvas.root = view.get();
    canvas.addAndMakeVisible (*view);
    view->setBounds (0, 0, 300, 400);

    const auto a = view->getChildNodeComponent (0)->getBounds();
    // The unfolded view has to be taller than 24, or folding it would show no difference.
    ASSERT_GT (a.getHeight(), 24);
    // Setting up the view may already have asked for a layout, so only requests after this point
    // count.
    const int resizes = canvas.resizes;

    nodeOf (t, "a").getValueTree().setProperty (PropertyIds::Folded, true, nullptr);
    pumpPastTick (t);
    EXPECT_EQ (view->getChildNodeComponent (0)->getHeight(), 24);
    // The sibling moves up to the folded header plus the 10 pixel gap.
    EXPECT_EQ (view->getChildNodeComponent (1)->getY(), a.getY() + 24 + 10);
    EXPECT_GT (canvas.resizes, resizes);
}

// ================================================================================= screenshot

TEST (ContainerComponentGui, ANetworkOfEveryContainerKind)
{
    EditorRig t;
    auto* top = build (t, tree ("container.chain", "network",
                                { tree ("stk.delay_a", "delay"),
                                  tree ("container.split", "split", { tree ("core.gain", "left"), tree ("stk.delay_a", "right") }),
                                  tree ("container.multi", "multi", { tree ("core.gain", "one", {}, 1), tree ("core.gain", "two", {}, 1) }),
                                  tree ("container.modchain", "mod", { tree ("core.gain", "depth") }),
                                  tree ("container.chain", "macros", { tree ("core.gain", "inner") }) }));
    ASSERT_NE (top, nullptr);
    t.chain = dynamic_cast<NodeContainer*> (t.network().findNode ("macros"));
    t.addMacro ("Drive");
    t.chain->asNode().getValueTree().setProperty (PropertyIds::ShowParameters, true, nullptr);
    // A bypassed child of the multi container loses its signal lines, so the picture shows both
    // states side by side.
    nodeOf (t, "two").getValueTree().setProperty (PropertyIds::Bypassed, true, nullptr);

    DropCanvas canvas;
    auto view = viewOf (top);
    canvas.root = view.get();
    canvas.addAndMakeVisible (*view);
    // The node's own canvas bounds give the size that all the nested containers need; 40 pixels of
    // width are added.
    const auto r = top->asNode().getCanvasBounds ({});
    view->setBounds (0, 0, r.getWidth() + 40, r.getHeight());
    canvas.setSize (view->getWidth(), view->getHeight());

    ContainerComponent* split = nullptr;

    // Takes the first parallel view only. The split comes before the multi container among the
    // children, so a later match can't replace it.
    for (int i = 0; i < view->getNumChildNodeComponents(); ++i)
        if (auto* c = dynamic_cast<ParallelNodeComponent*> (view->getChildNodeComponent (i)); c != nullptr && split == nullptr)
            split = c;

    ASSERT_NE (split, nullptr);
    // Three pixels from the right edge is past both children, hence position 2. The target is not
    // cleared, so the highlight and the ruler appear in the picture.
    split->setDropTarget ({ split->getWidth() - 3, split->getHeight() / 2 });
    EXPECT_EQ (split->getDropInsertPosition(), 2);

    ovra::test::ScopedWindow window (canvas, canvas.getWidth(), canvas.getHeight());
    // Gives the window time to paint before the screenshot is taken.
    ovra::test::ScopedWindow::pump (50);
    // Checks only that the picture could be saved; its content is not compared with anything.
    EXPECT_TRUE (window.saveScreenshot (ovra::test::screenshotFile ("container-components")));
}
} // namespace ContainerComponentGuiTest
