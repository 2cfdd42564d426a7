#pragma once

#include "scripting/components/ScriptLabel.h"
#include "scripting/components/wrappers/ScriptCreatedComponentWrapper.h"

namespace ovra
{
class MultilineLabel;

namespace ScriptCreatedComponentWrappers
{
/** Shows a script label as a multiline label: the component's value as its text, the script's
    font (the style "Password" masks the text), alignment by name, colours and editability. The
    label is not bound to an attribute: text the user enters becomes the component's value and
    runs the script's control callback. Message thread only. */
class LabelWrapper : public ScriptCreatedComponentWrapper,
                     public juce::Label::Listener
{
public:
    using ScriptLabel = ScriptingApi::Content::ScriptLabel;

    LabelWrapper (ScriptContentComponent* contentComponent, ScriptLabel* label, int index);
    ~LabelWrapper() override;

    void updateComponent (int propertyIndex, juce::var newValue) override;
    void updateComponent() override;
    void updateValue (juce::var newValue) override;

    /** The entered text becomes the component's value; the control callback runs once. */
    void labelTextChanged (juce::Label* l) override;
    void editorShown (juce::Label*, juce::TextEditor&) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override {}

private:
    MultilineLabel* getLabel() const;
    juce::var property (int index) const;

    void updateFont();
    void updateColours();
    void updateEditability();
    void showText (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelWrapper)
};
} // namespace ScriptCreatedComponentWrappers
} // namespace ovra
