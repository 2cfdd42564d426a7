#pragma once

#include "scripting/components/controls/MacroControlledObject.h"
#include "scripting/components/controls/TouchAndHoldComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
/** The component behind script panels and script images: it turns mouse activity into small
    callback objects (a juce::DynamicObject in a juce::var with keys such as "clicked", "x",
    "hover", "drag") and hands them to its listeners, which pass them on to the interface script.
    How much it reports is the callback level the script names ("allowCallbacks"). It can also show
    a popup menu built from text lines, open a floating tile in the root popup, be dragged inside a
    rectangle (every move reported to the constrainer's listeners) and open the MIDI-learn menu on
    right-click.

    Created and configured by the panel and image wrappers. Message thread only. */
class MouseCallbackComponent : public juce::Component,
                               public MacroControlledObject,
                               public TouchAndHoldComponent
{
public:
    /** Receives the callback objects of mouse events and of popup-menu choices. */
    class Listener
    {
    public:
        virtual ~Listener();

        /** Called on the message thread with the component's listener lock held. */
        virtual void mouseCallback (const juce::var& callbackObject) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Keeps a dragged component inside the dragging area (a component larger than the area
        sticks to its bottom and right edges) and tells its listeners every bounds it allows. The
        limits of the base class are not applied. */
    class RectangleConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        class Listener
        {
        public:
            virtual ~Listener();
            virtual void boundsChanged (const juce::Rectangle<int>& newBounds) = 0;

        private:
            JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
        };

        RectangleConstrainer() = default;

        /** An area without width or height leaves the bounds as proposed. */
        void setDraggingArea (juce::Rectangle<int> area) noexcept { draggingArea = area; }
        juce::Rectangle<int> getDraggingArea() const noexcept { return draggingArea; }

        /** Appends the listener (no duplicate check: one added twice hears every move twice). */
        void addListener (Listener* l);

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;

    private:
        juce::Rectangle<int> draggingArea;
        juce::Array<juce::WeakReference<Listener>> listeners;

        JUCE_DECLARE_NON_COPYABLE (RectangleConstrainer)
    };

    /** The callback levels; each reports what the one below it does and more. */
    enum CallbackLevel
    {
        NoCallbacks = 0,
        PopupMenuOnly,   ///< "Context Menu": the item menu, no mouse events
        ClicksOnly,      ///< presses, releases, double-clicks
        ClicksAndHover,  ///< and entering and leaving
        Drag,            ///< and drags
        AllCallbacks     ///< and moves
    };

    /** What happened; the keys a callback object carries depend on it and on the level. */
    enum class EventKind
    {
        Press,
        Release,
        DoubleClick,
        Move,
        Drag,
        Enter,
        Exit
    };

    MouseCallbackComponent();
    ~MouseCallbackComponent() override;

    // ------------------------------------------------------------------------- configuration

    /** The level named (one of the six names of getCallbackLevelNames), 0 for a name not among
        them. Returns the index found, -1 when none. */
    int setAllowCallback (const juce::String& levelName);
    int getCallbackLevel() const noexcept { return callbackLevel; }

    /** The lines of the item menu (see showPopupMenu for their grammar). */
    void setPopupMenuItems (const juce::StringArray& items) { popupMenuItems = items; }
    const juce::StringArray& getPopupMenuItems() const noexcept { return popupMenuItems; }

    /** true: a right press opens the item menu; false: a left press does. */
    void setUseRightClickForPopup (bool shouldUseRightClick) noexcept { popupOnRightClick = shouldUseRightClick; }

    /** true: the item menu opens below the component, at least as wide; false: at the mouse. */
    void setPopupMenuAlign (bool shouldAlignToComponent) noexcept { popupMenuAligned = shouldAlignToComponent; }

    /** The item whose id - 1 equals the index is ticked. */
    void setSelectedPopupIndex (int index) noexcept { selectedPopupIndex = index; }

    /** The script's "enableMidiLearn": a right press opens the MIDI-learn menu instead. */
    void setMidiLearnOnRightClick (bool shouldLearn) noexcept { midiLearnOnRightClick = shouldLearn; }

    /** The JSON of a floating tile the component opens in the root popup when pressed (not an
        object: none), and where: the top left is the point of the component the popup points at,
        width and height are the tile's size. */
    void setPopupData (const juce::var& data, juce::Rectangle<int> rectangle);

    /** The popup this component opened while it is open, else null. */
    juce::Component* getCurrentPopup() const noexcept { return currentPopup.getComponent(); }

    void setDraggingEnabled (bool shouldBeEnabled) noexcept { draggingEnabled = shouldBeEnabled; }

    /** Gives the constrainer its area and appends the listener (may be null). */
    void setDraggingArea (juce::Rectangle<int> area, RectangleConstrainer::Listener* l);
    RectangleConstrainer& getConstrainer() noexcept { return *constrainer; }

    /** The range bound controls report; the panel wrapper sets the panel's minimum, maximum and
        step size. */
    void setRange (const juce::NormalisableRange<double>& newRange) { range = newRange; }

    // ------------------------------------------------------------------------- listeners

    /** Adds the listener once (by weak reference). */
    void addMouseCallbackListener (Listener* l);

    /** Removes every entry for the listener. */
    void removeMouseCallbackListener (Listener* l);

    /** Hands the object to every listener that still exists, in order. The lock is held for the
        whole loop and is re-entrant, so a listener may add or remove listeners meanwhile; one
        that removes itself does not make the next one miss the object. */
    void sendToListeners (const juce::var& callbackObject);

    /** Reports the event as a callback object with the keys of every level up to the current
        one; nothing at level 0. */
    void sendMouseEvent (const juce::MouseEvent& e, EventKind kind);

    /** Builds the item menu, shows it (placed by the align flag) through the menu seam, waits
        for the choice and reports it as an object with "rightClick", "result" (0 when dismissed)
        and "itemText" (the chosen item's text as shown, empty when dismissed). */
    void showPopupMenu (const juce::MouseEvent& e);

    /** The item menu the lines make, with the selected index ticked; itemTexts receives, when
        given, the text shown for each id. */
    static juce::PopupMenu createPopupMenu (const juce::StringArray& lines, int selectedIndex,
                                            juce::HashMap<int, juce::String>* itemTexts = nullptr);

    // ------------------------------------------------------------------------- MacroControlledObject

    void updateValue (juce::NotificationType) override { repaint(); }
    juce::NormalisableRange<double> getRange() const override { return range; }

    // ------------------------------------------------------------------------- TouchAndHoldComponent

    void touchAndHold (juce::Point<int> downPosition) override;

    // ------------------------------------------------------------------------- juce::Component

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    /** The press answered at level L: the item menu, a report, the popup tile. */
    void handlePress (const juce::MouseEvent& e);

    juce::var popupData;
    juce::Rectangle<int> popupRectangle;
    juce::Component::SafePointer<juce::Component> currentPopup;
    bool touchAndHoldFired = false;
    juce::NormalisableRange<double> range { 0.0, 1.0 };
    bool midiLearnOnRightClick = false;
    const juce::StringArray callbackLevels;
    int callbackLevel = NoCallbacks;
    juce::StringArray popupMenuItems;
    bool popupOnRightClick = true;
    bool popupMenuAligned = false;
    bool draggingEnabled = false;
    int selectedPopupIndex = 0;
    std::unique_ptr<RectangleConstrainer> constrainer;
    juce::ComponentDragger dragger;

    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MouseCallbackComponent)
};
} // namespace ovra
