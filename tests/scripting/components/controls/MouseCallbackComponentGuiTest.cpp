// The mouse-callback component driven through a real window: the callback objects each level
// reports, the item menu read and answered through the menu seam, dragging inside a rectangle,
// MIDI learn on right-click and the floating tile it opens in the root popup.
#include "tests/scripting/components/controls/BoundControlTestHelpers.h"

#include "scripting/components/controls/MouseCallbackComponent.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/FloatingTilePopup.h"

#include <functional>
#include <optional>

namespace MouseCallbackComponentGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** Keeps every callback object the component hands out. */
struct Recorder : public MouseCallbackComponent::Listener
{
    // Copying a var that holds an object copies a counted reference, so the object stays alive
    // here after the component has finished with it.
    void mouseCallback (const juce::var& o) override { objects.add (o); }

    // Needs at least one recorded object: on an empty array the index would be -1. The tests check
    // the size before they call this.
    const juce::var& last() const { return objects.getReference (objects.size() - 1); }

    juce::Array<juce::var> objects;
};

/** Answers the menu seam: describes the menu it is offered ("[header]", "---", "id text",
    " (off)" for disabled, " [x]" for ticked, "name{...}" for a sub-menu), keeps the placement and
    picks the queued answer (0 when none). */
struct MenuSeam : public PopupMenus::Handler
{
    // Describes the menu while it is being offered, then hands over the queued answer and puts 0
    // in its place. One queued answer therefore serves one menu, and a second menu without a new
    // answer counts as dismissed.
    int chooseItem (const juce::PopupMenu& menu, juce::Component*) override
    {
        ++shown;
        description = describe (menu);
        return std::exchange (answer, 0);
    }

    // Keeps the options and then goes through chooseItem, so placed and unplaced menus share the
    // same count, description and answer.
    int choosePlacedItem (const juce::PopupMenu& menu, juce::Component* target,
                          const juce::PopupMenu::Options& options) override
    {
        placement = options;
        return chooseItem (menu, target);
    }

    // Builds the text depth first, one call per menu level. A ticked sub-menu gets its mark before
    // the brace, so an inner "3 b [x]" below a ticked Y reads "Y [x]{3 b [x]}". The expected
    // strings in the tests depend on this exact form.
    static juce::String describe (const juce::PopupMenu& menu)
    {
        juce::StringArray parts;

        // The iterator stays on one level by default, which is why sub-menus need the recursive
        // call below. next() has to succeed before getItem() may be used.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSectionHeader)
                parts.add ("[" + item.text + "]");
            else if (item.isSeparator)
                parts.add ("---");
            else if (item.subMenu != nullptr)
                parts.add (item.text + (item.isTicked ? " [x]" : "") + "{" + describe (*item.subMenu) + "}");
            else
                parts.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)")
                           + (item.isTicked ? " [x]" : ""));
        }

        return parts.joinIntoString (" | ");
    }

    juce::String description;
    // Empty until a placed menu has been offered, then holds the latest placement; nothing here
    // clears it between menus.
    std::optional<juce::PopupMenu::Options> placement;
    int answer = 0;
    int shown = 0;
    // Declared last, so it is built after the fields that the handler methods use and destroyed
    // before them.
    PopupMenus::ScopedHandler scope { *this };
};

/** A 100 x 50 component at (10, 10) of a 120 x 70 parent in a window, with a recorder. */
struct Rig
{
    // The listener is added in the body, when all members exist. The recorder is destroyed before
    // the component while still registered, which relies on deleted listeners being skipped;
    // LevelNamesAndListeners tests that.
    Rig() : window (component, 100, 50) { component.addMouseCallbackListener (&recorder); }

    /** The mouse moved onto the parent's corner, away from the component, and nothing recorded. */
    void reset()
    {
        // Leaving the component can itself report an exit, so the recorder is cleared last. The
        // keys are cleared as well, because a modifier set by one action would otherwise show up
        // in the next.
        window.mouse.hover (window.parent, { 2, 2 });
        window.mouse.setKeys ({});
        recorder.objects.clear();
    }

    MouseDriver& mouse() { return window.mouse; }

    // Must stay above the window, whose constructor receives it; members are initialised in the
    // order of declaration.
    MouseCallbackComponent component;
    ControlWindow<MouseCallbackComponent> window;
    Recorder recorder;
};

// One line of JSON, so that a failure message stays readable.
juce::String show (const juce::var& v) { return juce::JSON::toString (v, true); }

// Runs one rig through a table: set the level, reset, perform the action, release the mouse over
// the parent, then compare the last object with the key lists. A new case needs only a new row.
TEST (MouseCallbackComponent, EachLevelReportsItsKeys)
{
    using Action = std::function<void (Rig&)>;
    const Action hover = [] (Rig& r) { r.mouse().hover (r.component, { 20, 20 }); };
    // The mouse has to enter before it can leave. The enter object is dropped in between, so the
    // exit is what remains.
    const Action leave = [] (Rig& r)
    {
        r.mouse().hover (r.component, { 20, 20 });
        r.recorder.objects.clear();
        r.mouse().hover (r.window.parent, { 2, 2 });
    };
    const Action press = [] (Rig& r) { r.mouse().press (r.component, { 20, 30 }); };
    // The keys must be down before the press, since the press reports them. Only ctrl is set, yet
    // the row expects cmdDown=1 too: outside Apple platforms JUCE uses the same flag for command
    // and ctrl.
    const Action pressWithKeys = [] (Rig& r)
    {
        r.mouse().setKeys (juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                                               | juce::ModifierKeys::altModifier));
        r.mouse().press (r.component, { 20, 30 });
    };
    const Action rightPress = [] (Rig& r) { r.mouse().press (r.component, { 20, 30 }, true); };
    const Action rightRelease = [] (Rig& r) { r.mouse().click (r.component, { 20, 30 }, true); };
    const Action release = [] (Rig& r) { r.mouse().click (r.component, { 20, 30 }); };
    // Gives five objects: press, release, press, release, and then the double-click, which JUCE
    // delivers after the second release. That is why the last one has both clicked=0 and
    // mouseUp=0.
    const Action doubleClick = [] (Rig& r) { r.mouse().doubleClick (r.component, { 20, 30 }); };
    // dx and dy are captured by value because the returned action runs long after this call has
    // ended. The button stays down at the end; the loop over the cases releases it.
    const auto dragBy = [] (int dx, int dy)
    {
        return Action ([dx, dy] (Rig& r)
        {
            r.mouse().press (r.component, { 20, 30 });
            r.mouse().drag (r.component, { 20 + dx, 30 + dy });
        });
    };

    struct Case
    {
        const char* level;
        const char* what;
        Action action;
        int objects;            // how many the action gives
        const char* lastHas;    // "key=value" pairs the last object carries
        const char* lastLacks;  // keys it does not carry
    };

    // Pressing also moves the mouse onto the component, so levels with hover report an enter
    // first: a drag then makes three objects, enter, press and drag. Without dragging the press
    // stays last, hence clicked=1 in that row. The drag flag depends on distance: (3, 0) is 3
    // pixels and still 0, (3, 4) is 5 pixels and gives 1. A drag by -25 from x=20 ends at -5,
    // outside the component. "Every Callback" is no level name and so selects level 0.
    const Case cases[] = {
        { "Clicks Only", "press", press, 1, "clicked=1 mouseUp=0 rightClick=0 x=20 y=30 mouseDownX=20 mouseDownY=30 shiftDown=0",
          "hover insideDrag drag" },
        { "Clicks Only", "move", hover, 0, "", "" },
        { "Clicks Only", "modifiers", pressWithKeys, 1, "shiftDown=1 cmdDown=1 altDown=1 ctrlDown=1", "" },
        { "Clicks Only", "right press", rightPress, 1, "clicked=1 rightClick=1", "" },
        { "Clicks Only", "right release", rightRelease, 2, "clicked=0 mouseUp=1 rightClick=1", "" },
        { "Clicks Only", "release", release, 2, "clicked=0 mouseUp=1 rightClick=0", "" },
        { "Clicks Only", "double-click", doubleClick, 5, "doubleClick=1 clicked=0 mouseUp=0 rightClick=0", "" },
        { "Clicks & Hover", "enter", hover, 1, "hover=1 clicked=0", "drag" },
        { "Clicks & Hover", "exit", leave, 1, "hover=0 clicked=0 mouseUp=0", "" },
        { "Clicks & Hover", "drag", dragBy (5, 0), 2, "clicked=1", "drag" },
        { "Clicks, Hover & Dragging", "3 pixels", dragBy (3, 0), 3, "drag=0 dragX=3 dragY=0 insideDrag=1 clicked=0", "" },
        { "Clicks, Hover & Dragging", "5 pixels", dragBy (3, 4), 3, "drag=1 dragX=3 dragY=4 insideDrag=1", "" },
        { "Clicks, Hover & Dragging", "outside", dragBy (-25, 0), 3, "drag=1 dragX=-25 insideDrag=0 x=-5", "" },
        { "Clicks, Hover & Dragging", "move", hover, 1, "hover=1", "" },
        { "All Callbacks", "move", hover, 2, "hover=1 clicked=0 x=20 y=20", "" },
        { "No Callbacks", "press", press, 0, "", "" },
        { "No Callbacks", "drag", dragBy (10, 0), 0, "", "" },
        { "No Callbacks", "move", hover, 0, "", "" },
        { "Every Callback", "press", press, 0, "", "" },
        { "Every Callback", "move", hover, 0, "", "" },
    };

    // Shared by all rows, so level, mouse position and keys carry over until the loop sets them
    // again.
    Rig rig;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.level) + ", " + c.what);
        rig.component.setAllowCallback (c.level);
        rig.reset();
        c.action (rig);
        rig.mouse().release (rig.window.parent, { 2, 2 });

        // The release above ends a press the action left open; only what the action gave counts.
        auto& objects = rig.recorder.objects;
        if (objects.size() > c.objects)
            objects.removeRange (c.objects, objects.size() - c.objects);

        ASSERT_EQ (objects.size(), c.objects) << (objects.isEmpty() ? juce::String() : show (objects.getLast()));

        // Without an object there is nothing to compare, and last() may not be called.
        if (c.objects == 0)
            continue;

        const auto& o = rig.recorder.last();

        // Values are compared as text: a var holding true turns into "1" and one holding 20 into
        // "20", so flags and coordinates use the same notation. An empty list gives no tokens and
        // the loop does nothing.
        for (const auto& pair : juce::StringArray::fromTokens (c.lastHas, " ", ""))
        {
            const auto key = pair.upToFirstOccurrenceOf ("=", false, false);
            const auto value = pair.fromFirstOccurrenceOf ("=", false, false);
            // A missing key would read as an empty value and look like a wrong one, so its
            // presence is asserted first.
            ASSERT_TRUE (o.hasProperty (key)) << key << " in " << show (o);
            EXPECT_EQ (o[juce::Identifier (key)].toString(), value) << key << " in " << show (o);
        }

        for (const auto& key : juce::StringArray::fromTokens (c.lastLacks, " ", ""))
            EXPECT_FALSE (o.hasProperty (key)) << key << " in " << show (o);
    }
}

TEST (MouseCallbackComponent, LevelNamesAndListeners)
{
    MouseCallbackComponent c;
    EXPECT_EQ (c.setAllowCallback ("All Callbacks"), 5);
    EXPECT_EQ (c.getCallbackLevel(), 5);
    // An unknown name returns -1 but also drops the level to 0; the 5 set before does not survive.
    EXPECT_EQ (c.setAllowCallback ("all callbacks"), -1) << "names are compared exactly";
    EXPECT_EQ (c.getCallbackLevel(), 0);

    // Added once however often; a listener removing itself during delivery does not disturb the
    // others, and a deleted one is skipped.
    struct SelfRemoving : public MouseCallbackComponent::Listener
    {
        explicit SelfRemoving (MouseCallbackComponent& o) : owner (o) {}
        void mouseCallback (const juce::var&) override
        {
            ++calls;
            owner.removeMouseCallbackListener (this);
        }
        MouseCallbackComponent& owner;
        int calls = 0;
    };

    SelfRemoving first (c);
    Recorder second;
    // Registered below and then destroyed without being removed, so the component meets a dead
    // entry between two live ones on the first delivery.
    auto gone = std::make_unique<Recorder>();
    c.addMouseCallbackListener (&first);
    c.addMouseCallbackListener (&first);
    c.addMouseCallbackListener (gone.get());
    c.addMouseCallbackListener (&second);
    gone.reset();

    // The first event reaches both live listeners, and the first one removes itself while handling
    // it. The second event reaches only the other, which gives the counts 1 and 2. Had the double
    // registration left a second entry behind, the first would be called again.
    c.sendToListeners (juce::var (1));
    c.sendToListeners (juce::var (2));
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.objects.size(), 2);

    // The entry right after a listener that removes itself still hears the event.
    SelfRemoving again (c);
    Recorder next;
    // Taken out so that the two listeners added next are neighbours. When the former removes
    // itself, the latter moves into its place, and a loop that simply went on to the next index
    // would miss it.
    c.removeMouseCallbackListener (&second);
    c.addMouseCallbackListener (&again);
    c.addMouseCallbackListener (&next);
    c.sendToListeners (juce::var (3));
    EXPECT_EQ (again.calls, 1);
    EXPECT_EQ (next.objects.size(), 1);
}

/** A rig whose item menu is answered by the seam. */
struct MenuRig : public Rig
{
    // The level must permit the menu, or a right press would open nothing. The base rig and the
    // seam both exist before this body runs.
    explicit MenuRig (const juce::StringArray& items)
    {
        component.setAllowCallback ("Clicks Only");
        component.setPopupMenuItems (items);
        reset();
    }

    /** Opens the menu with a right press and answers it; what the press gave (the release is
        reported as usual and dropped). */
    juce::var choose (int answer)
    {
        recorder.objects.clear();
        // Queued before the press because the menu is answered during it: the result is read
        // directly afterwards. If the press opens no menu, the answer stays queued.
        menu.answer = answer;
        mouse().press (component, { 30, 20 }, true);
        // Result and count are taken before the release, which adds an object of its own. A press
        // that reported nothing gives a void var.
        const auto result = recorder.objects.isEmpty() ? juce::var() : recorder.objects.getFirst();
        const int count = recorder.objects.size();
        mouse().release (component, { 30, 20 });
        recorder.objects.clear();
        pressObjects = count;
        return result;
    }

    // Number of objects the last choose() saw before its release; 1 means that the menu's answer
    // came without an extra click.
    int pressObjects = 0;

    MenuSeam menu;
};

// Headers and separators take no id, while a disabled or skipped line uses one up: One is 1, Two
// is 2, the skipped line is 3 and Three is 4.
const juce::StringArray sixLines { "**Head**", "One", "___", "~~Two~~", "%SKIP%", "Three" };
// The part before "::" names the sub-menu. Ids follow the grouped order, not the lines: a is 1, c
// is 2, b is 3. The last line has no group and does not appear in the expected menu.
const juce::StringArray fourLines { "X::a", "Y::b", "X::c", "d" };

TEST (MouseCallbackComponent, ItemMenusFollowTheLineGrammar)
{
    struct Case
    {
        const char* what;
        juce::StringArray lines;
        // Zero-based, so it ticks the item whose id is one higher; -1 ticks nothing. In { "A",
        // "%SKIP%", "B" } index 2 ticks B, with id 3, because the skipped line is counted.
        int selected;
        const char* menu;
    };

    const Case cases[] = {
        { "headers, separators, disabled and skipped", sixLines, -1, "[Head] | 1 One | --- | 2 Two (off) | 4 Three" },
        { "tick by index", sixLines, 3, "[Head] | 1 One | --- | 2 Two (off) | 4 Three [x]" },
        { "sub-menus in order of first appearance", fourLines, -1, "X{1 a | 2 c} | Y{3 b}" },
        { "sub-menu ticked with its item", fourLines, 2, "X{1 a | 2 c} | Y [x]{3 b [x]}" },
        { "no separator first or twice", { "___", "A", "___", "___", "B" }, 0, "1 A [x] | --- | 2 B" },
        { "plain", { "A", "%SKIP%", "B" }, 2, "1 A | 3 B [x]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (MenuSeam::describe (MouseCallbackComponent::createPopupMenu (c.lines, c.selected)), c.menu);
    }
}

TEST (MouseCallbackComponent, TheChosenItemIsReported)
{
    struct Case
    {
        juce::StringArray lines;
        int answer;
        const char* itemText;
    };

    // In the grouped menu answer 2 means c, although the second line is "Y::b". Both the dismissal
    // and the unknown id 7 still produce an object: it carries the answer as given, with an empty
    // text.
    const Case cases[] = {
        { sixLines, 4, "Three" },
        { sixLines, 1, "One" },
        { sixLines, 2, "Two" },  // the text shown, without its markers
        { sixLines, 0, "" },     // dismissed
        { fourLines, 2, "c" },   // the chosen item, not the line at result - 1
        { fourLines, 3, "b" },
        { { "A", "%SKIP%", "B" }, 3, "B" },
        { { "A" }, 7, "" },      // an id the menu does not have
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lines.joinIntoString (",") + " -> " + juce::String (c.answer));
        // A new rig for each row, so the menu count and the object count start from zero.
        MenuRig rig (c.lines);
        const auto result = rig.choose (c.answer);

        EXPECT_EQ (rig.menu.shown, 1);
        ASSERT_TRUE (result.isObject()) << "the menu's answer is the only object";
        EXPECT_EQ (rig.pressObjects, 1) << "the press that opens the menu is not reported";
        EXPECT_TRUE ((bool) result["rightClick"]);
        EXPECT_EQ ((int) result["result"], c.answer);
        EXPECT_EQ (result["itemText"].toString(), c.itemText);
        // The menu's answer lacks this key altogether, so a listener can tell it from a click by
        // the key's presence.
        EXPECT_FALSE (result.hasProperty ("clicked"));
    }
}

TEST (MouseCallbackComponent, WhichPressOpensTheMenuAndWhere)
{
    // One rig serves the whole test, so settings and the menu count add up from step to step; each
    // expected count includes the menus opened before.
    MenuRig rig (sixLines);

    // A left press with the menu on the right button is a click.
    rig.mouse().press (rig.component, { 30, 20 });
    EXPECT_EQ (rig.menu.shown, 0);
    ASSERT_EQ (rig.recorder.objects.size(), 1);
    EXPECT_TRUE ((bool) rig.recorder.last()["clicked"]);
    rig.mouse().release (rig.component, { 30, 20 });

    // With the menu on the left button, the left press opens it at the mouse.
    rig.component.setUseRightClickForPopup (false);
    auto result = rig.choose (0);
    EXPECT_EQ (rig.menu.shown, 0) << "the right press is now a click";
    rig.recorder.objects.clear();
    // No answer is queued, so the seam returns 0. The dismissal is still reported, with result 0.
    rig.mouse().press (rig.component, { 30, 20 });
    rig.mouse().release (rig.component, { 30, 20 });
    ASSERT_EQ (rig.menu.shown, 1);
    ASSERT_EQ (rig.recorder.objects.size(), 2) << "the menu's answer, then the release";
    EXPECT_FALSE ((bool) rig.recorder.objects[0]["rightClick"]);
    EXPECT_EQ ((int) rig.recorder.objects[0]["result"], 0);
    ASSERT_TRUE (rig.menu.placement.has_value());
    // Without alignment the menu is placed at a 1 x 1 area on the screen at the mouse and has no
    // target component, so the local point is converted for the comparison.
    const auto mouseOnScreen = rig.component.localPointToGlobal (juce::Point<int> (30, 20));
    EXPECT_EQ (rig.menu.placement->getTargetComponent(), nullptr);
    EXPECT_EQ (rig.menu.placement->getTargetScreenArea(), juce::Rectangle<int> (mouseOnScreen.x, mouseOnScreen.y, 1, 1));

    // Aligned: below the component, at least as wide.
    rig.component.setUseRightClickForPopup (true);
    rig.component.setPopupMenuAlign (true);
    result = rig.choose (1);
    EXPECT_EQ (result["itemText"].toString(), "One");
    ASSERT_TRUE (rig.menu.placement.has_value());
    // The placement of the earlier menu would still be stored if no new one had arrived; it had no
    // target component, so this check also proves that the placement is new.
    EXPECT_EQ (rig.menu.placement->getTargetComponent(), &rig.component);
    EXPECT_EQ (rig.menu.placement->getTargetScreenArea(), rig.component.getScreenBounds());
    EXPECT_EQ (rig.menu.placement->getMinimumWidth(), rig.component.getWidth());

    // "Context Menu" opens the menu but reports no click; level 0 does neither.
    rig.component.setAllowCallback ("Context Menu");
    rig.menu.shown = 0;
    result = rig.choose (4);
    EXPECT_EQ (rig.menu.shown, 1);
    EXPECT_EQ ((int) result["result"], 4);
    // A left click, press and release. choose() has already emptied the recorder, so anything
    // found in it would come from this click.
    rig.mouse().click (rig.component, { 30, 20 });
    EXPECT_TRUE (rig.recorder.objects.isEmpty());

    rig.component.setAllowCallback ("No Callbacks");
    rig.choose (4);
    // Still the one menu from the previous step: the right press at level 0 added none.
    EXPECT_EQ (rig.menu.shown, 1);
    EXPECT_EQ (rig.pressObjects, 0);
}

/** Counts the bounds the constrainer allows. */
struct BoundsRecorder : public MouseCallbackComponent::RectangleConstrainer::Listener
{
    void boundsChanged (const juce::Rectangle<int>& b) override { bounds.add (b); }
    juce::Array<juce::Rectangle<int>> bounds;
};

TEST (MouseCallbackComponent, DraggingStaysInsideTheArea)
{
    MouseCallbackComponent c;
    juce::Component parent;
    parent.setSize (400, 200);
    parent.addAndMakeVisible (c);
    ScopedWindow window (parent, 400, 200);
    // Points are given in the parent's coordinates because the component moves under the mouse;
    // points relative to it would shift during the drag.
    MouseDriver mouse (parent);
    BoundsRecorder moves;

    struct Case
    {
        juce::Rectangle<int> start, area;
        juce::Point<int> by;
        juce::Point<int> end;
    };

    // The limits follow from area and size. At the bottom right, x = 10 + 200 - 50 = 160 and y =
    // 10 + 100 - 30 = 80. A component 300 wide does not fit into 200, and its right edge is held
    // at the area's right edge: 210 - 300 = -90. An area of width 0 sets no limit, so x = 20 + 300
    // = 320.
    const Case cases[] = {
        { { 20, 20, 50, 30 }, { 10, 10, 200, 100 }, { 40, 30 }, { 60, 50 } },     // free inside
        { { 20, 20, 50, 30 }, { 10, 10, 200, 100 }, { -80, -80 }, { 10, 10 } },   // top left edges
        { { 20, 20, 50, 30 }, { 10, 10, 200, 100 }, { 300, 300 }, { 160, 80 } },  // bottom right edges
        { { 20, 20, 300, 30 }, { 10, 10, 200, 100 }, { 50, 0 }, { -90, 20 } },    // wider than the area
        { { 20, 20, 50, 30 }, { 10, 10, 0, 100 }, { 300, 0 }, { 320, 20 } },      // no area: free
    };

    c.setDraggingEnabled (true);
    // Registers the listener once with an empty area. The loop then changes only the area through
    // the constrainer, and the listener must go on hearing the moves.
    c.setDraggingArea ({}, &moves);

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.start.toString() + " by " + k.by.toString());
        c.setBounds (k.start);
        c.getConstrainer().setDraggingArea (k.area);
        // Cleared after the component has been placed, so that only the moves of the drag are
        // counted.
        moves.bounds.clear();

        // Five pixels inside the top left corner, so the press lands on the component: (20, 20)
        // gives (25, 25).
        const auto from = k.start.getPosition() + juce::Point<int> (5, 5);
        mouse.press (parent, from);
        EXPECT_TRUE (c.isAlwaysOnTop());
        // Two steps, half way and then the full distance, make two moves. Both offsets count from
        // the press and are not added together.
        mouse.drag (parent, from + k.by / 2);
        mouse.drag (parent, from + k.by);
        EXPECT_EQ (c.getPosition(), k.end);
        mouse.release (parent, from + k.by);
        EXPECT_FALSE (c.isAlwaysOnTop());

        // Holds even when a move changes nothing. Dragged by (-80, -80), the first step is already
        // stopped at (10, 10) and the second ends there again, yet both are reported.
        ASSERT_EQ (moves.bounds.size(), 2) << "every move reaches the listener";
        EXPECT_EQ (moves.bounds.getLast(), c.getBounds());
    }

    // Without dragging the component stays put.
    c.setDraggingEnabled (false);
    c.setBounds (20, 20, 50, 30);
    mouse.press (parent, { 25, 25 });
    mouse.drag (parent, { 75, 75 });
    mouse.release (parent, { 75, 75 });
    EXPECT_EQ (c.getPosition(), juce::Point<int> (20, 20));
}

TEST (MouseCallbackComponent, RightClickWithMidiLearnOpensTheLearnMenu)
{
    ControlTree tree;
    MenuRecorder menu;
    MouseCallbackComponent c;
    ControlWindow<MouseCallbackComponent> window (c, 100, 50);
    Recorder recorder;
    c.addMouseCallbackListener (&recorder);
    c.setup (tree.p, ControlTree::knob, "Knob");
    c.setAllowCallback ("Clicks Only");
    // Items are set on purpose: a right press now has two menus to choose from, and the test shows
    // that MIDI learn takes precedence.
    c.setPopupMenuItems ({ "A", "B" });

    c.setMidiLearnOnRightClick (true);
    window.mouse.press (c, { 20, 20 }, true);
    EXPECT_EQ (menu.shown, 1);
    EXPECT_TRUE (menu.lastMenu().startsWith ("1 Midi Learn")) << menu.lastMenu();
    EXPECT_TRUE (recorder.objects.isEmpty()) << "neither the item menu nor a click";
    window.mouse.release (c, { 20, 20 });
    // Drops what the right release reported, so that the left press below is counted alone.
    recorder.objects.clear();

    // A left press is still a click.
    window.mouse.press (c, { 20, 20 });
    EXPECT_EQ (menu.shown, 1);
    ASSERT_EQ (recorder.objects.size(), 1);
    EXPECT_TRUE ((bool) recorder.last()["clicked"]);
    window.mouse.release (c, { 20, 20 });

    // Without MIDI learn the right press opens the item menu.
    c.setMidiLearnOnRightClick (false);
    window.mouse.click (c, { 20, 20 }, true);
    EXPECT_EQ (menu.shown, 2);
    EXPECT_EQ (menu.lastMenu(), "1 A [x] | 2 B");
}

TEST (MouseCallbackComponent, TouchAndHoldCountsAsARightPress)
{
    // The gesture itself needs a touch device; what it does is driven here directly.
    struct Case
    {
        const char* level;
        juce::StringArray items;
        bool learn;
        int menus;          // item or learn menus shown
        const char* object; // what the listeners got: "result", "click" or nothing
    };

    // The level decides about item menu and click: "Context Menu" without items gives neither, and
    // level 0 blocks the item menu as well. The learn menu does not depend on the level; it opens
    // at level 0 and reports nothing to the listeners.
    const Case cases[] = {
        { "Clicks Only", { "A", "B" }, false, 1, "result" },
        { "Context Menu", { "A", "B" }, false, 1, "result" },
        { "Clicks Only", {}, false, 0, "click" },
        { "Context Menu", {}, false, 0, "" },
        { "No Callbacks", { "A", "B" }, false, 0, "" },
        { "No Callbacks", {}, true, 1, "" },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.level) + (k.learn ? ", learn" : ""));
        ControlTree tree;
        MouseCallbackComponent c;
        ControlWindow<MouseCallbackComponent> window (c, 100, 50);
        MenuSeam menu;
        Recorder recorder;
        c.addMouseCallbackListener (&recorder);
        c.setup (tree.p, ControlTree::knob, "Knob");
        c.setAllowCallback (k.level);
        c.setPopupMenuItems (k.items);
        c.setMidiLearnOnRightClick (k.learn);
        // 0 dismisses the learn menu, so nothing is chosen from it; 2 picks "B" from the item
        // menu.
        menu.answer = k.learn ? 0 : 2;

        // There was no real press, so the given point serves as both the current and the
        // mouse-down position: x is 12 and mouseDownY is 34. No release follows either, which
        // leaves one object at most.
        c.touchAndHold ({ 12, 34 });
        EXPECT_EQ (menu.shown, k.menus);

        const juce::String expected (k.object);
        ASSERT_EQ (recorder.objects.size(), expected.isEmpty() ? 0 : 1);

        if (expected == "result")
        {
            EXPECT_EQ (recorder.last()["itemText"].toString(), "B");
            EXPECT_TRUE ((bool) recorder.last()["rightClick"]);
        }
        else if (expected == "click")
        {
            EXPECT_TRUE ((bool) recorder.last()["clicked"]);
            EXPECT_TRUE ((bool) recorder.last()["rightClick"]);
            EXPECT_EQ ((int) recorder.last()["x"], 12);
            EXPECT_EQ ((int) recorder.last()["mouseDownY"], 34);
        }

        if (k.learn)
        {
            EXPECT_TRUE (menu.description.startsWith ("1 Midi Learn")) << menu.description;
        }
    }
}

TEST (MouseCallbackComponent, PopupDataOpensAndClosesATileInTheRootPopup)
{
    // Parents are declared before their children, so at the end of the test the component goes
    // first, then the tile, the editor and the controller.
    PluginController controller;
    Editor editor (controller);
    FloatingTile root (&controller, nullptr);
    MouseCallbackComponent c;
    Recorder recorder;

    editor.setSize (400, 300);
    editor.addAndMakeVisible (root);
    root.setBounds (editor.getLocalBounds());
    root.addAndMakeVisible (c);
    c.setBounds (10, 30, 80, 24);
    c.setAllowCallback ("Clicks Only");
    c.addMouseCallbackListener (&recorder);
    // The third number of the rectangle is the width that the popup's content must have, 200, as
    // checked below.
    c.setPopupData (popupData ("Mixer"), { 40, 24, 200, 100 });
    ScopedWindow window (editor, 400, 300);
    MouseDriver mouse (editor);

    mouse.click (c, { 40, 12 });
    auto* popup = root.getCurrentPopup();
    ASSERT_NE (popup, nullptr);
    // Tile and component must name the same popup while it is open, and both must return null once
    // it has closed.
    EXPECT_EQ (c.getCurrentPopup(), popup);
    EXPECT_EQ (popup->getAttachedComponent(), &c);
    EXPECT_EQ (popup->getContent()->getName(), "Mixer");
    EXPECT_EQ (popup->getContent()->getWidth(), 200);
    EXPECT_EQ (recorder.objects.size(), 2) << "the press is reported as well";

    // A second click on the same component closes the popup. It does not vanish at once, so the
    // messages are pumped until the tile has let go of it. The popup pointer from above must not
    // be used from here on.
    mouse.click (c, { 40, 12 });
    EXPECT_TRUE (pumpUntil ([&] { return root.getCurrentPopup() == nullptr; }));
    EXPECT_EQ (c.getCurrentPopup(), nullptr);
    root.showComponentInRootPopup (nullptr, nullptr, {});
}
} // namespace MouseCallbackComponentGuiTest
