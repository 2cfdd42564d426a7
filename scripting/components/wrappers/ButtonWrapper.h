#pragma once

#include "scripting/components/ScriptButton.h"
#include "scripting/components/wrappers/ScriptCreatedComponentWrapper.h"

namespace ovra
{
class VqToggleButton;

namespace ScriptCreatedComponentWrappers
{
/** Shows a script button as a framework toggle button bound to the interface processor's
    attribute of the component's index: text, colours, tooltip, undo, momentary action, radio group
    and MIDI learn follow the properties; a pooled "filmstripImage" gives the button a filmstrip
    look-and-feel of its own; popup data the script gave the button opens its floating tile.

    Of "saveInPreset" and "enableMidiLearn" the one set last decides whether the button can be
    MIDI-learned. Message thread only. */
class ButtonWrapper : public ScriptCreatedComponentWrapper,
                      public juce::Button::Listener
{
public:
    using ScriptButton = ScriptingApi::Content::ScriptButton;

    ButtonWrapper (ScriptContentComponent* contentComponent, ScriptButton* button, int index);
    ~ButtonWrapper() override;

    void updateComponent (int propertyIndex, juce::var newValue) override;
    void updateComponent() override;
    void updateValue (juce::var newValue) override;

    /** The button writes its own attribute; nothing to do here. */
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override {}

private:
    VqToggleButton* getButton() const;
    ScriptButton* getScriptButton() const;
    juce::var property (int index) const;

    void updateFilmstrip();
    void updateRadioGroup();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonWrapper)
};
} // namespace ScriptCreatedComponentWrappers
} // namespace ovra
