/*
 * Turns JUCE mouse callbacks into keyed callback objects for script listeners, with the callback
 * level deciding which events pass and which keys they carry. A press goes from mouseDown to
 * handlePress, where the item menu, the press report and the floating tile are tried in that
 * order; sendMouseEvent and showPopupMenu both deliver through sendToListeners. Dragging runs
 * beside this: the dragger asks the constrainer for permitted bounds, and the constrainer tells
 * its own listeners. mouseDown clears touchAndHoldFired, touchAndHold sets it and mouseUp reads
 * it, so a hold that was answered is not followed by a release report.
 */
#include "scripting/components/controls/MouseCallbackComponent.h"

#include "scripting/components/controls/TilePopup.h"
#include "ui/menus/PopupMenus.h"
#include "vq_core/events/MouseCallbackVocabulary.h"
#include "vq_core/main/MainController.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ovra
{

namespace
{
/** The keys of the callback objects, made once for every component. */
struct CallbackKeys
{
    const juce::Identifier clicked { "clicked" }, doubleClick { "doubleClick" }, rightClick { "rightClick" },
        mouseUp { "mouseUp" }, mouseDownX { "mouseDownX" }, mouseDownY { "mouseDownY" }, x { "x" }, y { "y" },
        shiftDown { "shiftDown" }, cmdDown { "cmdDown" }, altDown { "altDown" }, ctrlDown { "ctrlDown" },
        hover { "hover" }, insideDrag { "insideDrag" }, drag { "drag" }, dragX { "dragX" }, dragY { "dragY" },
        result { "result" }, itemText { "itemText" };
};

const CallbackKeys& keys()
{
    // Built on the first call rather than at program start, so the identifiers do not depend on
    // the order in which static objects of different source files are initialised.
    static const CallbackKeys k;
    return k;
}

/** Drags shorter than this (rounded, in pixels) are still clicks for the script. */
constexpr int dragThreshold = 4;

// The skip and separator texts must be the whole line. The header and disabled markers enclose it:
// "**Tools**" is the header "Tools", "~~Cut~~" a greyed-out "Cut". The sub-menu marker splits a
// line at its first occurrence.
const juce::String skipLine { "%SKIP%" };
const juce::String separatorLine { "___" };
const juce::String headerMarker { "**" };
const juce::String disabledMarker { "~~" };
const juce::String subMenuMarker { "::" };

bool isEnclosedIn (const juce::String& line, const juce::String& marker)
{
    return line.startsWith (marker) && line.endsWith (marker);
}

/** Adds the lines to the menu by the item grammar; ids go on from nextId. Returns whether an item
    of them is ticked. */
bool addLines (juce::PopupMenu& m, const juce::StringArray& lines, int& nextId, int selectedIndex,
               juce::HashMap<int, juce::String>* itemTexts)
{
    bool anyTicked = false;

    for (const auto& line : lines)
    {
        if (line == skipLine)
        {
            // Uses up an id without showing anything, so the items after it keep their numbers:
            // "A", "%SKIP%", "B" give A id 1 and B id 3. Headers and separators use no id.
            ++nextId;
            continue;
        }

        if (isEnclosedIn (line, headerMarker))
        {
            m.addSectionHeader (line.replace (headerMarker, {}));
            continue;
        }

        if (line == separatorLine)
        {
            m.addSeparator(); // JUCE's own: none at the top, never two in a row
            continue;
        }

        const bool disabled = isEnclosedIn (line, disabledMarker);
        const auto text = disabled ? line.replace (disabledMarker, {}) : line;
        const int id = nextId++;
        // The index counts from 0 and ids from 1, because JUCE keeps 0 for a dismissed menu. Index
        // 2 ticks id 3; an index of -1 ticks nothing.
        const bool ticked = id - 1 == selectedIndex;

        m.addItem (id, text, ! disabled, ticked);
        anyTicked = anyTicked || ticked;

        if (itemTexts != nullptr)
            itemTexts->set (id, text);
    }

    return anyTicked;
}

/** The main controller that the component's menu and popups belong to: the bound processor's, else
    the one of the plug-in editor it sits in. */
MainController* findMainController (MouseCallbackComponent& c)
{
    if (auto* mc = c.getMainController())
        return mc;

    // Reached while no processor is bound. The result is null when the component sits in no
    // editor, or when the editor's processor is not a MainController.
    if (auto* editor = c.findParentComponentOfClass<juce::AudioProcessorEditor>())
        return dynamic_cast<MainController*> (editor->getAudioProcessor());

    return nullptr;
}
} // namespace

//==============================================================================
MouseCallbackComponent::Listener::~Listener() { masterReference.clear(); }

// Turns every weak reference to the listener null, so an entry still in the constrainer's list is
// passed over instead of called.
MouseCallbackComponent::RectangleConstrainer::Listener::~Listener() { masterReference.clear(); }

void MouseCallbackComponent::RectangleConstrainer::addListener (Listener* l) { listeners.add (l); }

void MouseCallbackComponent::RectangleConstrainer::checkBounds (juce::Rectangle<int>& bounds,
                                                                const juce::Rectangle<int>&, const juce::Rectangle<int>&,
                                                                bool, bool, bool, bool)
{
    // An empty area skips the limits only; the listeners below still hear the bounds. With an area
    // from x 0 to 100, a component 40 wide proposed at x 80 would end at 120 and is moved to 60.
    // One 150 wide ends up at x -50, its right edge on 100.
    if (draggingArea.getWidth() > 0 && draggingArea.getHeight() > 0)
    {
        bounds.setX (juce::jmax (bounds.getX(), draggingArea.getX()));
        bounds.setY (juce::jmax (bounds.getY(), draggingArea.getY()));

        // Bottom and right edges last: a component larger than the area sticks to them.
        if (bounds.getBottom() > draggingArea.getBottom())
            bounds.setY (draggingArea.getBottom() - bounds.getHeight());

        if (bounds.getRight() > draggingArea.getRight())
            bounds.setX (draggingArea.getRight() - bounds.getWidth());
    }

    // Runs before JUCE applies the bounds, so a listener that asks the component for its position
    // still gets the old one and should use the argument.
    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners.getReference (i).get())
            l->boundsChanged (bounds);
}

//==============================================================================
MouseCallbackComponent::MouseCallbackComponent()
    : callbackLevels (getCallbackLevelNames()), constrainer (std::make_unique<RectangleConstrainer>())
{
}

MouseCallbackComponent::~MouseCallbackComponent()
{
    {
        const juce::ScopedLock sl (listenerLock);
        listeners.clear();
    }

    abortTouch();
}

int MouseCallbackComponent::setAllowCallback (const juce::String& levelName)
{
    // The position in the name list is used directly as the CallbackLevel, so both must keep the
    // same order. An unknown name gives -1, which switches the callbacks off, while the returned
    // -1 still tells the caller that the name was not found.
    const int index = callbackLevels.indexOf (levelName);
    callbackLevel = juce::jmax (0, index);
    return index;
}

void MouseCallbackComponent::setPopupData (const juce::var& data, juce::Rectangle<int> rectangle)
{
    popupData = data;
    popupRectangle = rectangle;
}

void MouseCallbackComponent::setDraggingArea (juce::Rectangle<int> area, RectangleConstrainer::Listener* l)
{
    constrainer->setDraggingArea (area);
    // The area is replaced on each call but the listener is appended, so repeated calls with the
    // same listener multiply its notifications. A null one becomes an empty entry that checkBounds
    // skips.
    constrainer->addListener (l);
}

void MouseCallbackComponent::addMouseCallbackListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (l);
}

void MouseCallbackComponent::removeMouseCallbackListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeAllInstancesOf (l);
}

void MouseCallbackComponent::sendToListeners (const juce::var& callbackObject)
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = 0; i < listeners.size();)
    {
        // A copy, because the call may change the array. With A, B, C and A removing itself at
        // index 0, the entry there becomes B, which differs from the copy; the index stays at 0
        // and B is called next.
        const auto l = listeners[i];

        if (auto* listener = l.get())
            listener->mouseCallback (callbackObject);

        // A listener that removed itself (or one before it) moved the rest up by one: the entry
        // now at i has not heard the object yet.
        if (i < listeners.size() && listeners.getReference (i) == l)
            ++i;
    }
}

void MouseCallbackComponent::sendMouseEvent (const juce::MouseEvent& e, EventKind kind)
{
    if (callbackLevel == NoCallbacks)
        return;

    const auto& k = keys();
    auto* o = new juce::DynamicObject();
    // The var shares ownership of the reference-counted object, so it lives as long as a listener
    // keeps a var to it. The raw pointer only serves to fill in the keys.
    const juce::var object (o);

    // Levels are compared as numbers and their keys add up, so the order of the enum values
    // matters.
    if (callbackLevel >= ClicksOnly)
    {
        const bool pressOrRelease = kind == EventKind::Press || kind == EventKind::Release;

        o->setProperty (k.clicked, kind == EventKind::Press);
        o->setProperty (k.doubleClick, kind == EventKind::DoubleClick);
        // JUCE still lists the released button in the modifiers of a mouse-up, so a right release
        // reads true as well. For the other kinds the key is false, even during a drag with the
        // right button.
        o->setProperty (k.rightClick, pressOrRelease && e.mods.isRightButtonDown());
        o->setProperty (k.mouseUp, kind == EventKind::Release);
        o->setProperty (k.mouseDownX, juce::roundToInt (e.mouseDownPosition.x));
        o->setProperty (k.mouseDownY, juce::roundToInt (e.mouseDownPosition.y));
        o->setProperty (k.x, e.x);
        o->setProperty (k.y, e.y);
        o->setProperty (k.shiftDown, e.mods.isShiftDown());
        o->setProperty (k.cmdDown, e.mods.isCommandDown());
        o->setProperty (k.altDown, e.mods.isAltDown());
        o->setProperty (k.ctrlDown, e.mods.isCtrlDown());
    }

    // True for every kind but Exit, so presses and drags carry it too.
    if (callbackLevel >= ClicksAndHover)
        o->setProperty (k.hover, kind != EventKind::Exit);

    if (callbackLevel >= Drag)
    {
        // The cast cuts towards zero: in a component 100 wide, 99.9 becomes 99 and is inside,
        // 100.0 is outside, and -0.4 becomes 0 and still counts as inside.
        const int px = (int) e.position.x;
        const int py = (int) e.position.y;
        const bool inside = px >= 0 && px < getWidth() && py >= 0 && py < getHeight();
        const auto offset = e.position - e.mouseDownPosition;

        o->setProperty (k.insideDrag, inside ? 1 : 0);
        // The distance is rounded before the comparison, and exactly 4 is not yet a drag: 4.4
        // pixels give false, 4.6 give true.
        o->setProperty (k.drag, juce::roundToInt (e.position.getDistanceFrom (e.mouseDownPosition)) > dragThreshold);
        o->setProperty (k.dragX, juce::roundToInt (offset.x));
        o->setProperty (k.dragY, juce::roundToInt (offset.y));
    }

    sendToListeners (object);
}

juce::PopupMenu MouseCallbackComponent::createPopupMenu (const juce::StringArray& lines, int selectedIndex,
                                                         juce::HashMap<int, juce::String>* itemTexts)
{
    juce::PopupMenu m;
    int nextId = 1;

    juce::StringArray subMenuNames;

    for (const auto& line : lines)
        if (line.contains (subMenuMarker))
            subMenuNames.addIfNotAlreadyThere (line.upToFirstOccurrenceOf (subMenuMarker, false, false));

    if (subMenuNames.isEmpty())
    {
        addLines (m, lines, nextId, selectedIndex, itemTexts);
        return m;
    }

    // With sub-menus the menu holds only them; lines without a sub-menu name are not shown.
    for (const auto& name : subMenuNames)
    {
        // Ids follow the menu as shown, not the order of the lines: "A::x", "B::y", "A::z" give x
        // id 1, z id 2 and y id 3. The selected index and the reported result count the same way.
        juce::StringArray subLines;

        for (const auto& line : lines)
            if (line.contains (subMenuMarker) && line.upToFirstOccurrenceOf (subMenuMarker, false, false) == name)
                subLines.add (line.fromFirstOccurrenceOf (subMenuMarker, false, false));

        juce::PopupMenu sub;
        const bool ticked = addLines (sub, subLines, nextId, selectedIndex, itemTexts);
        // Ticks the sub-menu's own entry too when it holds the selected item, so the selection
        // shows before it is opened.
        m.addSubMenu (name, sub, true, nullptr, ticked);
    }

    return m;
}

void MouseCallbackComponent::showPopupMenu (const juce::MouseEvent& e)
{
    juce::HashMap<int, juce::String> itemTexts;
    auto menu = createPopupMenu (popupMenuItems, selectedPopupIndex, &itemTexts);

    if (auto* mc = findMainController (*this))
        menu.setLookAndFeel (&mc->getGlobalLookAndFeel());

    auto placement = juce::PopupMenu::Options();

    if (popupMenuAligned)
        placement = placement.withTargetComponent (this).withMinimumWidth (getWidth());
    else
        placement = placement.withTargetScreenArea ({ e.getScreenX(), e.getScreenY(), 1, 1 });

    const bool rightClick = e.mods.isRightButtonDown();

    // The real menu runs a modal loop, in which the component may be deleted (a rebuild of the
    // interface); its choice is then dropped.
    juce::Component::SafePointer<juce::Component> self (this);
    const int result = PopupMenus::choosePlaced (menu, this, placement);

    if (self == nullptr)
        return;

    const auto& k = keys();
    auto* o = new juce::DynamicObject();
    const juce::var object (o);

    // Sent after a dismissal as well, with result 0 and an empty text, so listeners have to check
    // the result before acting on it.
    o->setProperty (k.rightClick, rightClick);
    o->setProperty (k.result, result);
    o->setProperty (k.itemText, result != 0 ? itemTexts[result] : juce::String());

    sendToListeners (object);
}

//==============================================================================
void MouseCallbackComponent::touchAndHold (juce::Point<int> downPosition)
{
    // Set before anything else, as the menus below wait for a choice and mouseUp must find the
    // flag whichever branch is taken.
    touchAndHoldFired = true;

    if (midiLearnOnRightClick)
    {
        showMidiLearnMenu();
        return;
    }

    // The held finger counts as a right press at the place it rests.
    const auto now = juce::Time::getCurrentTime();
    const auto p = downPosition.toFloat();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), p,
                              juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier),
                              juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                              juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                              juce::MouseInputSource::defaultTiltY, this, this, now, p, now, 1, false);

    // Checked after the MIDI-learn menu, which therefore opens at level 0 too, just as in
    // mouseDown.
    if (callbackLevel == NoCallbacks)
        return;

    // Only a menu set to open on the right button answers a hold. One set to the left button stays
    // closed, and the hold is reported as a right press if the level allows it.
    if (! popupMenuItems.isEmpty() && popupOnRightClick)
        showPopupMenu (e);
    else if (callbackLevel >= ClicksOnly)
        sendMouseEvent (e, EventKind::Press);
}

void MouseCallbackComponent::mouseMove (const juce::MouseEvent& e)
{
    if (callbackLevel == AllCallbacks)
        sendMouseEvent (e, EventKind::Move);
}

void MouseCallbackComponent::mouseEnter (const juce::MouseEvent& e)
{
    if (callbackLevel >= ClicksAndHover)
        sendMouseEvent (e, EventKind::Enter);
}

void MouseCallbackComponent::mouseExit (const juce::MouseEvent& e)
{
    if (callbackLevel >= ClicksAndHover)
        sendMouseEvent (e, EventKind::Exit);
}

void MouseCallbackComponent::mouseDown (const juce::MouseEvent& e)
{
    // Must come before startTouch, so that a hold answered during an earlier press cannot suppress
    // the release of this one.
    touchAndHoldFired = false;
    startTouch (e.getPosition());

    if (midiLearnOnRightClick && e.mods.isRightButtonDown())
    {
        showMidiLearnMenu();
        return;
    }

    if (draggingEnabled)
    {
        // Records where the component was grabbed, which dragComponent needs in mouseDrag. The
        // component then stays on top of its siblings until mouseUp.
        dragger.startDraggingComponent (this, e);
        setAlwaysOnTop (true);
    }

    handlePress (e);
}

void MouseCallbackComponent::handlePress (const juce::MouseEvent& e)
{
    if (callbackLevel == NoCallbacks)
        return;

    // Opens when the button matches the setting, and then uses up the press: neither the report
    // nor the tile follows. At PopupMenuOnly a press with the other button skips the report but
    // can still open the tile.
    if (! popupMenuItems.isEmpty() && e.mods.isRightButtonDown() == popupOnRightClick)
    {
        showPopupMenu (e);
        return;
    }

    // A listener may rebuild the interface around the component.
    juce::Component::SafePointer<juce::Component> self (this);

    if (callbackLevel >= ClicksOnly)
        sendMouseEvent (e, EventKind::Press);

    if (self != nullptr && popupData.isObject())
        TilePopup::toggle (*this, popupData, popupRectangle, currentPopup);
}

void MouseCallbackComponent::mouseDrag (const juce::MouseEvent& e)
{
    // A finger that moves is no longer holding.
    setDragDistance ((float) e.getDistanceFromDragStart());

    // Moves the component before the event is reported, so the constrainer's listeners hear the
    // new bounds ahead of the drag object.
    if (draggingEnabled)
        dragger.dragComponent (this, e, constrainer.get());

    if (callbackLevel >= Drag)
        sendMouseEvent (e, EventKind::Drag);
}

void MouseCallbackComponent::mouseUp (const juce::MouseEvent& e)
{
    abortTouch();

    // Stands before the early return below, so the component also leaves the top after a
    // touch-and-hold.
    if (draggingEnabled)
        setAlwaysOnTop (false);

    // A press that became a touch-and-hold has been answered already.
    if (touchAndHoldFired && isTouchEnabled() && isTouchDevice())
        return;

    if (callbackLevel >= ClicksOnly)
        sendMouseEvent (e, EventKind::Release);
}

void MouseCallbackComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Comes in addition to the presses and releases of both clicks, so a script that acts on
    // "clicked" has already reacted to them.
    if (callbackLevel >= ClicksOnly)
        sendMouseEvent (e, EventKind::DoubleClick);
}

} // namespace ovra
