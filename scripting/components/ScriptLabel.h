#pragma once

#include "scripting/components/ScriptComponent.h"

namespace ovra
{
/** A text field ("ScriptLabel"). Its value is its text: it lives in the property "text", so that
    the exported state, getValue and setValue read and write the text.

    A label whose "fontStyle" is "Password" keeps its text to itself: the text stays in the
    component (getValue, "text" and the widget read it), while the property tree holds an empty
    text and the exported state an empty value, so that no password reaches a saved state, a
    preset file or the debugger. Script thread or message thread (designer); getValue from any
    thread. */
class ScriptingApi::Content::ScriptLabel : public ScriptComponent
{
public:
    enum Properties
    {
        fontName = numBaseProperties,
        fontSize,
        fontStyle,
        alignment,
        editable,
        multiline,
        numProperties
    };

    ScriptLabel (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);

    juce::Identifier getObjectName() const override { return "ScriptLabel"; }

    /** Inside onInit only; later the call changes nothing. */
    void setEditable (bool shouldBeEditable);

    bool isPassword() const;

    juce::var getScriptObjectPropertyById (const juce::Identifier& id) const override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    juce::StringArray getOptionsFor (const juce::Identifier& id) const override;
    void resetToDefaultValue() override { setValue (juce::String()); }
    void applyScriptObjectProperty (const juce::Identifier& id, const juce::var& value, juce::NotificationType notify) override;
    bool isEnabled() const override;

    /** The text. */
    juce::var getValue() const override;

    /** Takes a text only (anything else is ignored) and asks for a widget refresh. */
    void setValue (const juce::var& newValue) override;

    juce::String getDebugValue() const override { return isPassword() ? juce::String() : getValue().toString(); }

    /** A label wrapper (scripting/components/wrappers). */
    ScriptCreatedComponentWrapper* createComponentWrapper (ScriptContentComponent* contentComponent, int index) override;

protected:
    void deactivateUnsupportedProperties() override
    {
        deactivatedProperties.addIfNotAlreadyThere ("defaultValue");
        deactivatedProperties.addIfNotAlreadyThere ("min");
        deactivatedProperties.addIfNotAlreadyThere ("max");
    }

private:
    juce::String getHiddenText() const;
    void setHiddenText (const juce::String& t);

    /** The text while the label is a password field. */
    mutable juce::SpinLock hiddenTextLock;
    juce::String hiddenText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptLabel)
};
} // namespace ovra
