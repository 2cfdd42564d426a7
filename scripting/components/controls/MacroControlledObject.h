#pragma once

#include "vq_core/synth/MacroControlBroadcaster.h"
#include "scripting/components/ScriptComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
class MainController;
class NumberTag;
class Processor;

/** The binding of a framework control to one attribute of one processor (processor by weak
    reference, attribute by index): the control reads the attribute back in updateValue, writes
    user edits to it (through the main controller's control undo manager unless told otherwise),
    follows the macro controls of the root container (a numbered badge shows the macro it belongs
    to) and offers the MIDI-learn menu on right-click: learning a MIDI controller, removing it,
    connecting an MPE gesture named after the control, adding the control to a frontend macro or
    removing it from its macro.

    Until setup (and again once the processor has gone) the control is unbound: presses, menu
    requests, value changes and touch-and-hold do nothing.

    A mix-in of the slider, combo box, toggle button and the other bound controls, which add the
    badge as a hidden child covering them. Message thread only. */
class MacroControlledObject : public MacroControlBroadcaster::MacroConnectionListener
{
public:
    /** One undoable edit: sets the attribute to the new value (undo: the old one) and sends the
        processor's change message; does nothing and answers false once the processor is gone.
        The same edit the script components make, so one undo history serves both. */
    using UndoableControlEvent = ScriptingApi::Content::ScriptComponent::UndoableControlEvent;

    /** The ids of the MIDI-learn menu. */
    enum MenuItemId
    {
        learnItem = 1,
        removeLearnItem = 2,
        addMpeItem = 3,
        removeMpeItem = 4,
        removeMacroItem = 5,
        addToMacroItem = 50, ///< + macro slot 0 .. 7
        controllerItem = 300 ///< + a controller number 0 .. 127: bind it at once
    };

    /** The controllers that the "CC #" entries offer, 1 .. 126 (ids controllerItem + n). */
    static constexpr int firstOfferedController = 1, lastOfferedController = 126;

    /** Where the badge sits and how it looks. */
    static constexpr float badgeDepth = 3.0f;
    static constexpr float badgeSize = 14.0f;
    static constexpr juce::uint32 badgeColour = 0xff90ffb1;

    MacroControlledObject();
    ~MacroControlledObject() override;

    /** A macro connection changed somewhere: a control bound to that attribute shows or hides
        its badge and reads its value again. Calls from other threads are handed to the message
        thread. */
    void macroConnectionChanged (int macroIndex, Processor* p, int parameterIndex, bool wasAdded) override;

    /** Binds the control (again): processor, attribute index and the name under which it is
        entered in macros; a new badge look-and-feel through which a script can draw the badge;
        listens to the macro connections and shows the badge of the macro it is in. Subclasses
        call this first, then give the control the global look-and-feel. */
    virtual void setup (Processor* p, int parameterIndex, const juce::String& parameterName);

    /** Shows the badge with index + 1. */
    virtual void addToMacroController (int macroIndex);

    /** Hides the badge. */
    virtual void removeFromMacroController();

    /** Reads the attribute back into the control. */
    virtual void updateValue (juce::NotificationType n) = 0;

    /** The control's value range, used for macro and MIDI mappings. */
    virtual juce::NormalisableRange<double> getRange() const = 0;

    // ------------------------------------------------------------------------- binding

    Processor* getProcessor() const noexcept;
    int getParameter() const noexcept { return parameter; }
    const juce::String& getParameterName() const noexcept { return name; }

    /** The processor's main controller; null while unbound. */
    MainController* getMainController() const noexcept;

    /** The macro slot the bound attribute is connected to, or -1 (also while unbound). */
    int getMacroIndex() const;

    /** The macro slot the badge was last told about (-1 for none). */
    int getBadgeMacroIndex() const noexcept { return macroIndex; }

    NumberTag& getNumberTag() noexcept { return *numberTag; }

    // ------------------------------------------------------------------------- flags the wrappers set

    void setMidiLearnEnabled (bool shouldBeEnabled) noexcept { midiLearnEnabled = shouldBeEnabled; }
    bool isMidiLearnEnabled() const noexcept { return midiLearnEnabled; }

    void setUseUndoManager (bool shouldUseUndo) noexcept { useUndoManager = shouldUseUndo; }
    bool isUsingUndoManager() const noexcept { return useUndoManager; }

    /** The script's "enabled": a disabled control counts as read-only. */
    void setControlEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    bool isControlEnabled() const noexcept { return enabled; }

    // ------------------------------------------------------------------------- the rules

    /** True when disabled; otherwise false outside macros, else isMacroEntryReadOnly. */
    bool isReadOnly() const;

    /** The read-only flag of this control's entry (same processor, same name) in its macro; true
        when no entry matches (also while unbound). */
    bool isMacroEntryReadOnly() const;

    /** While a macro learns, puts this control's attribute into it (out of any other) and answers
        true. */
    bool checkMacroLearnMode();

    /** Sets the attribute as one undoable edit, or directly without the undo manager. The old
        value is the given one with useGivenOldValue, else the attribute's current value. */
    void setAttributeWithUndo (float newValue, bool useGivenOldValue = false, float givenOldValue = 0.0f);

    /** Opens the MIDI-learn menu (synchronously, through the menu seam) and carries out the choice. */
    void showMidiLearnMenu();

    /** The common start of a button's or box's press: nothing without a main controller, the
        MIDI-learn menu for any button but the left; else the macro-learn check and the
        controls-changed flag, and true, so the control goes on with its own press. */
    bool beginPress (const juce::MouseEvent& e);

    /** Whether a modulator of the tree's first global modulator container drives the bound
        attribute (see ModulatorParameterTargets). */
    bool isConnectedToGlobalModulator() const;

    /** Before a control writes a value (in its own units): when the attribute is in a macro whose
        entry the user may change, that macro follows (0 .. 127 over getRange). */
    void mirrorValueToMacro (double value);

    /** The same with a macro value 0 .. 127 given directly (the toggle button's 0 or 127). */
    void mirrorMacroValue (float macroValue);

    /** "CC #" followed by each offered controller number, the one bound now ticked: a direct
        binding without learning. The learn menu keeps it to itself (the entries would make the
        menu 126 lines long); the choice of one of its ids binds all the same. */
    juce::PopupMenu createControllerNumberMenu() const;

protected:
    /** The control as a component (the menu's target, the repaint after a macro change). */
    juce::Component* asComponent() noexcept;

private:
    MacroControlBroadcaster* getMacroBroadcaster() const noexcept;

    /** The range the menu hands to MIDI learning and macros (a slider's current skew included). */
    juce::NormalisableRange<double> getLearnRange() const;

    juce::PopupMenu createMidiLearnMenu() const;

    void performMenuItem (int result);

    /** Binds controller number n to the control at once, replacing the binding it had. */
    void bindControllerNumber (int controllerNumber);

    int parameter = -1;
    // The badge's look-and-feel outlives the badge, which leaves it in its destructor.
    std::unique_ptr<juce::LookAndFeel> badgeLookAndFeel;
    std::unique_ptr<NumberTag> numberTag;
    bool midiLearnEnabled = true;
    bool useUndoManager = true;
    juce::WeakReference<Processor> processor;
    int macroIndex = -1;
    juce::String name;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE (MacroControlledObject)
};
} // namespace ovra
