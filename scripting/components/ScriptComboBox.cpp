#include "scripting/components/ScriptComboBox.h"

namespace ovra
{
using ComboBoxClass = ScriptingApi::Content::ScriptComboBox;

ComboBoxClass::ScriptComboBox (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int xPos, int yPos)
    : ScriptComponent (p, c, n, xPos, yPos, 128, 32)
{
    addProperty ("items", "", TextBlockEditor);
    addProperty ("fontName", "Default", ChoiceEditor);
    addProperty ("fontSize", 13.0, SliderEditor, 1.0, 200.0, 1.0);
    addProperty ("fontStyle", "plain", ChoiceEditor);
    addProperty ("enableMidiLearn", false, ToggleEditor);
    jassert (getNumPropertyIds() == numProperties);

    priorityProperties.add ("items");

    setDefaultValue (defaultValue, 1);
    setDefaultValue (min, 1.0);

    deactivateUnsupportedProperties();

    // "max" becomes the number of stored items (0 for a new combo box).
    initPropertyFromTreeOrDefault (items);

    addFunction ("addItem", [] (ApiClass* a, juce::var text) -> juce::var
                 {
                     static_cast<ComboBoxClass*> (a)->addItem (text.toString());
                     return juce::var::undefined();
                 });
    addFunction ("getItemText", [] (ApiClass* a) -> juce::var { return static_cast<ComboBoxClass*> (a)->getItemText(); });
}

void ComboBoxClass::addItem (const juce::String& text)
{
    // The line feed comes also before the first item; the list drops the empty first line.
    const auto newItems = getScriptObjectProperty (items).toString() + "\n" + text.substring (0, maxItemLength);
    setScriptObjectPropertyByIndex (items, newItems, juce::sendNotification);
    setScriptObjectPropertyByIndex (min, 1, juce::dontSendNotification);
    setScriptObjectPropertyByIndex (max, (int) getScriptObjectProperty (max) + 1, juce::dontSendNotification);
}

juce::String ComboBoxClass::getItemText() const
{
    const auto list = getItemList();
    const int index = (int) getValue();
    return index >= 1 && index <= list.size() ? list[index - 1] : juce::String();
}

juce::StringArray ComboBoxClass::getOptionsFor (const juce::Identifier& id) const
{
    if (id == getPropertyId (fontName))
        return getFontNameOptions();

    if (id == getPropertyId (fontStyle))
        return getFontStyleOptions();

    return ScriptComponent::getOptionsFor (id);
}

void ComboBoxClass::resetToDefaultValue()
{
    setValue ((int) getScriptObjectProperty (defaultValue));
}

void ComboBoxClass::applyScriptObjectProperty (const juce::Identifier& id, const juce::var& v, juce::NotificationType notify)
{
    // The items themselves are written by the base below, with the caller's notification: written
    // quietly here first, the base would find them unchanged and the list on screen would never
    // hear of them.
    if (id == getPropertyId (items))
        setScriptObjectPropertyByIndex (max, getLineList (v.toString()).size(), juce::dontSendNotification);

    ScriptComponent::applyScriptObjectProperty (id, v, notify);
}

juce::Array<std::pair<int, juce::var>> ComboBoxClass::getLinkedPropertyValues() const
{
    auto entries = ScriptComponent::getLinkedPropertyValues();
    entries.add ({ (int) items, juce::var::undefined() });
    return entries;
}
} // namespace ovra
