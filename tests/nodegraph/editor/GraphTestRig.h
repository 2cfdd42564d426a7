#pragma once

// The canvas tests' editor: a canvas scroller in a desktop window, made by the editor factory for
// a network whose root holds the chain "chain" (A, B, C, D: STK delays and gains) and the split
// "split" (S1, S2), undo on. Helpers press keys on the canvas (real X key events), select nodes, read child IDs and
// wait for the steps the canvas posts.

#include "tests/nodegraph/editor/EditorTestRig.h"
#include "tests/support/RealKeyboard.h"

#include "nodegraph/editor/CanvasScroller.h"
#include "nodegraph/editor/DspNetworkGraph.h"

namespace vennet::test
{
struct GraphRig : public EditorRig
{
    explicit GraphRig (int width = 1200, int height = 1000)
    {
        for (auto v : { nodeTreeWithChildren ("stk.delay_a", "A"), nodeTreeWithChildren ("core.gain", "B"),
                        nodeTreeWithChildren ("stk.delay_a", "C"), nodeTreeWithChildren ("core.gain", "D") })
            chain->addNode (network().createNodesFromTree (false, v, false));

        const auto split = nodeTreeWithChildren ("container.split", "split",
                                                 { nodeTreeWithChildren ("core.gain", "S1"), nodeTreeWithChildren ("stk.delay_a", "S2") });
        root().addNode (network().createNodesFromTree (false, split, false));

        network().getUndoManagerObject().clearUndoHistory();
        scroller = createNetworkEditor (&network());
        window = std::make_unique<ovra::test::ScopedWindow> (*scroller, width, height);
        settle();
    }

    DspNetworkGraph& graph() { return *scroller->getGraph(); }

    /** Presses the key on the canvas through the X server (a letter as its key, small or
        capital alike: Shift only when mods holds it); whether the canvas consumed it. */
    bool key (int code, juce::ModifierKeys mods = {}) { return keyOn (graph(), code, mods); }

    /** The same on another component of the editor (a popup, a row). */
    bool keyOn (juce::Component& target, int code, juce::ModifierKeys mods = {})
    {
        const std::pair<int, const char*> named[] = { { juce::KeyPress::escapeKey, "Escape" }, { juce::KeyPress::deleteKey, "Delete" },
                                                      { juce::KeyPress::backspaceKey, "BackSpace" }, { juce::KeyPress::upKey, "Up" },
                                                      { juce::KeyPress::downKey, "Down" }, { juce::KeyPress::returnKey, "Return" },
                                                      { juce::KeyPress::tabKey, "Tab" }, { juce::KeyPress::F1Key, "F1" } };
        juce::String symbol = juce::String::charToString (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code));

        for (const auto& n : named)
            if (n.first == code)
                symbol = n.second;

        const auto delivery = keyboard.press (target, symbol.toRawUTF8(), mods);
        EXPECT_TRUE (delivery.arrived) << symbol;
        return delivery.consumed;
    }

    /** Hands the canvas's key handler the key press JUCE makes on Linux for a plain letter (its
        small character), without running the message loop: for tests of what the handler has
        posted when it returns. */
    bool callKeyHandler (juce::juce_wchar letter) { return graph().keyPressed (juce::KeyPress ((int) letter, {}, letter)); }

    NodeBase& node (const juce::String& id)
    {
        auto* n = network().findNode (id);
        EXPECT_NE (n, nullptr) << id;
        return *n;
    }

    /** Only these nodes are selected, in this order. */
    void select (std::initializer_list<const char*> ids)
    {
        network().getSelection().deselectAll();

        for (auto id : ids)
            network().getSelection().addToSelection (&node (id));
    }

    juce::String selection()
    {
        juce::StringArray ids;

        for (const auto& n : network().getSelection().getItemArray())
            ids.add (n != nullptr ? n->readId() : "null");

        return ids.joinIntoString (",");
    }

    /** The IDs of the child trees of a container's "Nodes". */
    static juce::String ids (NodeBase& container)
    {
        juce::StringArray list;

        for (const auto& c : container.getValueTree().getChildWithName (PropertyIds::Nodes))
            list.add (c.getProperty (PropertyIds::ID).toString());

        return list.joinIntoString (",");
    }

    /** Runs every message posted before this call (posted messages run in order). */
    static void drain()
    {
        bool done = false;
        juce::MessageManager::callAsync ([&done] { done = true; });
        EXPECT_TRUE (ovra::test::pumpUntil ([&] { return done; }));
    }

    /** Lets the asynchronous listeners, the rebuild and two pooled ticks run. */
    void settle()
    {
        drain();
        const auto start = updater().getNumTicks();
        EXPECT_TRUE (ovra::test::pumpUntil ([&] { return updater().getNumTicks() >= start + 2; }));
        drain();
    }

    /** The call-out box that shows content, once the message loop has opened it (null when none
        opens). */
    juce::CallOutBox* waitForCallOut()
    {
        juce::CallOutBox* box = nullptr;
        ovra::test::pumpUntil ([&]
                               {
                                   box = nullptr;

                                   for (auto* c : scroller->getChildren())
                                       if (auto* b = dynamic_cast<juce::CallOutBox*> (c))
                                           box = b;

                                   return box != nullptr;
                               });
        return box;
    }

    /** Checks that a call-out box opened inside the scroller and shows whole: the box and its
        content lie inside the scroller, and just outside each of the content's four sides the
        scroller's picture now shows the box where before it showed what lay there. */
    void expectWholeCallOut (const juce::Image& before, juce::Component& content)
    {
        auto* box = content.findParentComponentOfClass<juce::CallOutBox>();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getParentComponent(), scroller.get());
        const auto area = scroller->getLocalBounds();
        const auto inner = scroller->getLocalArea (&content, content.getLocalBounds());
        EXPECT_TRUE (area.contains (box->getBounds())) << box->getBounds().toString();
        EXPECT_TRUE (area.contains (inner)) << inner.toString();

        ovra::test::ScopedWindow::pump (30);
        const auto after = scroller->createComponentSnapshot (area);
        const auto outside = inner.expanded (2);

        for (auto p : { juce::Point<int> (outside.getCentreX(), outside.getY()), juce::Point<int> (outside.getCentreX(), outside.getBottom() - 1),
                        juce::Point<int> (outside.getX(), outside.getCentreY()), juce::Point<int> (outside.getRight() - 1, outside.getCentreY()) })
        {
            ASSERT_TRUE (area.contains (p)) << p.toString();
            EXPECT_NE (after.getPixelAt (p.x, p.y), before.getPixelAt (p.x, p.y)) << p.toString();
        }
    }

    std::unique_ptr<DspNetworkGraph::ScrollableParent> scroller;
    std::unique_ptr<ovra::test::ScopedWindow> window;
    ovra::test::RealKeyboard keyboard;
};
} // namespace vennet::test
