#pragma once

#include "scripting/components/ScriptPanel.h"
#include "scripting/components/controls/MouseCallbackComponent.h"
#include "scripting/components/wrappers/ScriptCreatedComponentWrapper.h"

namespace ovra
{
class BorderPanel;

namespace ScriptCreatedComponentWrappers
{
/** Shows a script panel as a border panel and keeps the two in step: the panel's properties go
    into the border panel, its mouse events and drag moves back to the panel, its child panels
    become child wrappers (each showing its border panel inside this one) and its Lottie
    animation is handed to the border panel. A modal popup panel that shows rises above the
    content component's overlay.

    "allowDragging" and "isPopupPanel" are read once, when the wrapper is made; a rebuild of the
    interface applies later changes. Message thread only; the script's animation changes, which may
    come from the scripting thread, are handed over to it. */
class PanelWrapper : public ScriptCreatedComponentWrapper,
                     public MouseCallbackComponent::Listener,
                     public MouseCallbackComponent::RectangleConstrainer::Listener,
                     public ScriptingApi::Content::ScriptComponent::SubComponentListener,
                     public ScriptingApi::Content::ScriptPanel::AnimationListener
{
public:
    using ScriptPanel = ScriptingApi::Content::ScriptPanel;

    /** The panel at that index of the content. */
    PanelWrapper (ScriptContentComponent* contentComponent, ScriptPanel* panel, int index);

    /** A child panel, shown inside its parent's border panel. */
    PanelWrapper (ScriptContentComponent* contentComponent, ScriptPanel* childPanel);

    ~PanelWrapper() override;

    BorderPanel* getBorderPanel() const;
    ScriptPanel* getScriptPanel() const;

    int getNumChildPanelWrappers() const noexcept { return childPanelWrappers.size(); }
    PanelWrapper* getChildPanelWrapper (int index) const noexcept { return childPanelWrappers[index]; }

    // ------------------------------------------------------------------ wrapper

    void updateComponent (int propertyIndex, juce::var newValue) override;
    void updateComponent() override;

    /** The panel's value changed or it asked for an update: a modal popup panel shows above the
        overlay or leaves it (so does one whose "visible" changes), any other follows its own
        visibility. Only the panel the overlay shows closes it. */
    void updateValue (juce::var newValue) override;

    ScriptComponent* getScriptComponentFor (const juce::Component* control) const override;

    // ------------------------------------------------------------------ listeners

    /** Hands the event object to the script's mouse callback, later on the scripting thread. */
    void mouseCallback (const juce::var& callbackObject) override;

    /** The panel was dragged: its "x" and "y" follow, with notification. */
    void boundsChanged (const juce::Rectangle<int>& newBounds) override;

    void subComponentAdded (ScriptComponent* child) override;
    void subComponentRemoved (ScriptComponent* child) override;

    void animationChanged() override;

private:
    void initPanel (ScriptPanel* panel);
    void addChildPanelWrapper (ScriptPanel* child);
    void applyAnimation();

    void updateColours();
    void updateRange();
    juce::var property (int index) const;

    juce::OwnedArray<PanelWrapper> childPanelWrappers;
    bool allPropertiesApplied = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelWrapper)
};
} // namespace ScriptCreatedComponentWrappers
} // namespace ovra
