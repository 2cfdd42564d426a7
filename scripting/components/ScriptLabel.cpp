/*
 * Keeps a label's text in one of two places: the "text" property, or a locked member while the
 * font style is "Password". Reads go through getScriptObjectPropertyById, which picks the place,
 * and writes through setValue or applyScriptObjectProperty, which make the same choice. A change
 * of the font style moves the text from one place to the other, so the two must be kept in step.
 */
#include "scripting/components/ScriptLabel.h"

#include "scripting/api/ApiHelpers.h"

namespace ovra
{
using LabelClass = ScriptingApi::Content::ScriptLabel;

namespace
{
// Must name the same property as the index "text", since the code below uses both to reach it.
const juce::Identifier labelTextId ("text");
const char* const labelPasswordStyle = "Password";
} // namespace

LabelClass::ScriptLabel (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int xPos, int yPos)
    : ScriptComponent (p, c, n, xPos, yPos, 128, 28)
{
    addProperty ("fontName", "Arial", ChoiceEditor);
    addProperty ("fontSize", 13.0, SliderEditor, 1.0, 200.0, 1.0);
    addProperty ("fontStyle", "plain", ChoiceEditor);
    addProperty ("alignment", "centred", ChoiceEditor);
    addProperty ("editable", true, ToggleEditor);
    addProperty ("multiline", false, ToggleEditor);
    jassert (getNumPropertyIds() == numProperties);

    setDefaultValue (saveInPreset, false);
    setDefaultValue (bgColour, (juce::int64) 0);
    setDefaultValue (itemColour, (juce::int64) 0);
    // The 64-bit cast keeps the colour a positive number; as a 32-bit int, 0xffffffff would be -1.
    setDefaultValue (textColour, (juce::int64) 0xffffffff);

    deactivateUnsupportedProperties();

    initPropertyFromTreeOrDefault (text);

    addFunction ("setEditable", [] (ApiClass* a, juce::var b) -> juce::var
                 {
                     static_cast<LabelClass*> (a)->setEditable ((bool) b);
                     return juce::var::undefined();
                 });
}

void LabelClass::setEditable (bool shouldBeEditable)
{
    if (getContent() == nullptr || ! getContent()->allowsCreation())
        return; // "the editable state of a label can't be changed after onInit()"

    setScriptObjectPropertyByIndex (editable, shouldBeEditable, juce::dontSendNotification);
}

bool LabelClass::isPassword() const
{
    return ScriptComponent::getScriptObjectPropertyById (getPropertyId (fontStyle)).toString() == labelPasswordStyle;
}

juce::String LabelClass::getHiddenText() const
{
    const juce::SpinLock::ScopedLockType sl (hiddenTextLock);
    return hiddenText;
}

void LabelClass::setHiddenText (const juce::String& t)
{
    // The old text goes outside the lock.
    juce::String old (t);
    // Locals are destroyed in reverse order: the lock is released first, then "old", which by now
    // holds the previous text. Declaring them the other way round would free the string under the
    // spin lock.
    const juce::SpinLock::ScopedLockType sl (hiddenTextLock);
    std::swap (old, hiddenText);
}

juce::var LabelClass::getScriptObjectPropertyById (const juce::Identifier& id) const
{
    if (id == labelTextId && isPassword())
        return getHiddenText();

    return ScriptComponent::getScriptObjectPropertyById (id);
}

juce::var LabelClass::getValue() const
{
    return getScriptObjectPropertyById (labelTextId);
}

void LabelClass::setValue (const juce::var& newValue)
{
    // Numbers, objects and undefined leave the text as it is and cause no refresh.
    if (! newValue.isString())
        return;

    if (isPassword())
        setHiddenText (newValue.toString());
    else
        setScriptObjectPropertyByIndex (text, newValue, juce::dontSendNotification);

    requestUpdate();
}

juce::ValueTree LabelClass::exportAsValueTree() const
{
    auto v = ScriptComponent::exportAsValueTree();
    v.setProperty ("value", isPassword() ? juce::String() : getValue().toString(), nullptr);
    return v;
}

void LabelClass::restoreFromValueTree (const juce::ValueTree& v)
{
    // A state without "value" empties the text. So does a state exported by a password label,
    // because its value was written empty.
    setValue (v.getProperty ("value", juce::String()));
}

juce::StringArray LabelClass::getOptionsFor (const juce::Identifier& id) const
{
    if (id == getPropertyId (fontName))
        return getFontNameOptions();

    if (id == getPropertyId (fontStyle))
    {
        auto styles = getFontStyleOptions();
        styles.add (labelPasswordStyle);
        return styles;
    }

    if (id == getPropertyId (alignment))
        return ApiHelpers::getJustificationNames();

    return ScriptComponent::getOptionsFor (id);
}

void LabelClass::applyScriptObjectProperty (const juce::Identifier& id, const juce::var& v, juce::NotificationType notify)
{
    if (id == labelTextId)
    {
        // The value is the text: stored once, so that a change with notification tells the tree's
        // listeners. A password goes no further than the component.
        if (isPassword())
            setHiddenText (v.toString());

        // The stored property stays empty for a password, and requestUpdate makes the widget fetch
        // the real text.
        ScriptComponent::applyScriptObjectProperty (id, isPassword() ? juce::var (juce::String()) : v, notify);
        requestUpdate();
        return;
    }

    if (id == getPropertyId (fontStyle))
    {
        // The style is compared before and after the base class stores it. Setting "Password" on a
        // password label, or going from one plain style to another, therefore moves no text.
        const bool wasPassword = isPassword();
        ScriptComponent::applyScriptObjectProperty (id, v, notify);
        const bool nowPassword = isPassword();

        if (! wasPassword && nowPassword)
        {
            // Reads through the base class on purpose: isPassword is already true here, so the
            // label's own getter would return the hidden text instead of the stored one. The
            // stored text is emptied only after it was copied.
            setHiddenText (ScriptComponent::getScriptObjectPropertyById (labelTextId).toString());
            setScriptObjectPropertyByIndex (text, juce::String(), notify);
        }
        else if (wasPassword && ! nowPassword)
        {
            // The way back: the text returns to the property before the hidden copy is cleared, or
            // it would be lost.
            setScriptObjectPropertyByIndex (text, getHiddenText(), notify);
            setHiddenText ({});
        }

        return;
    }

    ScriptComponent::applyScriptObjectProperty (id, v, notify);
}

bool LabelClass::isEnabled() const
{
    return (bool) getScriptObjectProperty (editable) && (bool) getScriptObjectProperty (enabled);
}
} // namespace ovra
