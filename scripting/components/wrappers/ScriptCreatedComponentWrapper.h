#pragma once

#include "scripting/components/ScriptComponent.h"
#include "scripting/components/controls/AsyncValueTreePropertyListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
class JavascriptProcessor;
class ScriptContentComponent;

/** The short text of a value for the debug and watch displays: an array shows at most its first
    four elements ("[1, 2, 3, 4, (...)]"), a debuggable object its debug name, anything else its
    string form. */
juce::String varToShortString (const juce::var& value);

/** Pairs one script component with the control that shows it. The content component owns the
    wrappers, each wrapper owns its control. Property changes the script makes on any thread arrive
    here later, once per property, on the message thread, and are applied by property index; the
    base handles what every type shares (visibility, bounds, parent), the z-order and the value
    popup. A control's own value (range slider) goes back to the script through changed().

    Message thread only, except zLevelChanged, which hands over to it. */
class ScriptCreatedComponentWrapper : public AsyncValueTreePropertyListener,
                                      public ScriptingApi::Content::ScriptComponent::ZLevelListener
{
public:
    using ScriptComponent = ScriptingApi::Content::ScriptComponent;

    class ValuePopup;

    /** Removes the popup 200 ms after the last edit. */
    class ValuePopupHandler : public juce::Timer
    {
    public:
        explicit ValuePopupHandler (ScriptCreatedComponentWrapper& w) : parent (w) {}
        void timerCallback() override;

    private:
        ScriptCreatedComponentWrapper& parent;
    };

    /** How long the popup stays after the last edit, and how long it takes to fade. */
    static constexpr int popupHideDelayMs = 200;
    static constexpr int popupFadeMs = 200;

    /** The component at that index of the content component's content (which must exist). */
    ScriptCreatedComponentWrapper (ScriptContentComponent* contentComponent, int index);

    /** The same for a component given directly; the index is -1. */
    ScriptCreatedComponentWrapper (ScriptContentComponent* contentComponent, ScriptComponent* component);

    ~ScriptCreatedComponentWrapper() override;

    juce::Component* getComponent() const noexcept { return component.get(); }
    ScriptComponent* getScriptComponent() const noexcept { return scriptComponent.get(); }
    ScriptContentComponent* getContentComponent() const noexcept { return contentComponent; }
    int getIndex() const noexcept { return index; }

    /** The content component's processor as a script processor, or null. */
    JavascriptProcessor* getConnectedJavascriptProcessor() const;

    // ---------------------------------------------------------------- property dispatch

    void valueTreeParentChanged (juce::ValueTree&) override;
    void asyncValueTreePropertyChanged (juce::ValueTree& tree, juce::Identifier property) override;

    /** Applies one property; subclasses call this first. Index -1 changes nothing. */
    virtual void updateComponent (int propertyIndex, juce::var newValue);

    /** Refreshes the whole control from its properties. */
    virtual void updateComponent() = 0;

    /** Shows a component value the script set. */
    virtual void updateValue (juce::var /*newValue*/) {}

    /** Where the value popup goes, given the control's bounds in the floating tile. */
    virtual juce::Point<int> getValuePopupPosition (juce::Rectangle<int> /*controlBounds*/) const { return {}; }

    /** The text the value popup shows. */
    virtual juce::String getTextForValuePopup() { return {}; }

    /** The script component shown by that control: this wrapper's own, or one of the wrappers it
        holds (a panel's child panels); null when none of them shows it. */
    virtual ScriptComponent* getScriptComponentFor (const juce::Component* control) const
    {
        return control != nullptr && control == component.get() ? scriptComponent.get() : nullptr;
    }

    /** How many property changes of its own tree the wrapper was handed (the dispatcher's
        deliveries, for checking that bursts arrive once per property). */
    int getNumDispatchedChanges() const noexcept { return numDispatchedChanges; }

    void zLevelChanged (int newLevel) override;

    /** Every property but "parentComponent", in index order. Called once by each wrapper
        constructor after its control exists. */
    void initAllProperties();

    /** The control produced a value of its own: it becomes the component's value and the script
        processor's control callback runs. */
    void changed (const juce::var& newValue);

    /** A cursor from the nearest script panel (the component itself or one of its parents) that
        defines one: an 80 x 80 image of its path in its colour, the hot spot at its hit point. */
    static bool getMouseCursorFromParentPanel (ScriptComponent* sc, juce::MouseCursor& result);

    // ---------------------------------------------------------------- value popup

    /** Shows a new popup in the nearest floating tile above the control (none without one). */
    void showValuePopup();
    void updateValuePopupPosition();

    ValuePopup* getCurrentPopup() const noexcept { return currentPopup.get(); }
    ValuePopupHandler& getValuePopupHandler() noexcept { return valuePopupHandler; }

    /** Starts the popup's removal (after popupHideDelayMs). */
    void hideValuePopupLater() { valuePopupHandler.startTimer (popupHideDelayMs); }

    /** Whether the control takes clicks: "enabled", and for a label also "editable". */
    static bool isClickable (const ScriptComponent* sc);

protected:
    /** The subclass's control; the wrapper owns it from now on. */
    void setComponent (juce::Component* c) { component.reset (c); }

private:
    friend class ScriptContentComponent;
    friend class ValuePopupHandler;

    std::unique_ptr<ValuePopup> currentPopup;
    std::unique_ptr<juce::Component> component;
    ScriptContentComponent* contentComponent;
    ValuePopupHandler valuePopupHandler;
    ScriptComponent::Ptr scriptComponent;
    int index;
    int numDispatchedChanges = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptCreatedComponentWrapper)
};
} // namespace ovra
