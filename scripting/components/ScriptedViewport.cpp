/*
 * Sets up the extra properties of a scripted viewport, keeps its list rows in step with the text
 * they come from, and supplies the choices for its font and alignment editors.
 */
#include "scripting/components/ScriptedViewport.h"

#include "scripting/api/ApiHelpers.h"

namespace ovra
{
using ViewportClass = ScriptingApi::Content::ScriptedViewport;

ViewportClass::ScriptedViewport (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int xPos, int yPos)
    : ScriptComponent (p, c, n, xPos, yPos, 200, 100)
{
    deactivatedProperties.addIfNotAlreadyThere ("macroControl");

    // The ids are looked up by their place in the Properties enum, so these calls follow its
    // order. The assertion below notices a wrong number of properties but not two that are
    // swapped.
    addProperty ("scrollBarThickness", 16.0, SliderEditor, 0.0, 40.0, 1.0);
    addProperty ("autoHide", true, ToggleEditor);
    addProperty ("useList", false, ToggleEditor);
    addProperty ("items", "", TextBlockEditor);
    addProperty ("fontName", "Arial", ChoiceEditor);
    addProperty ("fontSize", 13.0, SliderEditor, 1.0, 200.0, 1.0);
    addProperty ("fontStyle", "plain", ChoiceEditor);
    addProperty ("alignment", "centred", ChoiceEditor);
    jassert (getNumPropertyIds() == numProperties);

    setDefaultValue (defaultValue, 0);

    deactivateUnsupportedProperties();

    initPropertyFromTreeOrDefault (items);
}

ViewportClass::~ScriptedViewport()
{
    itemList.clear();
}

juce::Justification ViewportClass::getJustification() const
{
    return ApiHelpers::getJustification (getScriptObjectProperty (alignment).toString());
}

juce::StringArray ViewportClass::getOptionsFor (const juce::Identifier& id) const
{
    if (id == getPropertyId (fontName))
        return getFontNameOptions();

    if (id == getPropertyId (fontStyle))
        return getFontStyleOptions();

    if (id == getPropertyId (alignment))
        return ApiHelpers::getJustificationNames();

    // Ids without choices of their own here, such as the sliders and toggles added above, are left
    // to the base class.
    return ScriptComponent::getOptionsFor (id);
}

void ViewportClass::applyScriptObjectProperty (const juce::Identifier& id, const juce::var& v, juce::NotificationType notify)
{
    // The rows are split before the base class runs, so anything it notifies finds the new list
    // already. An empty text gives no rows; three lines give three.
    if (id == getPropertyId (items))
        itemList = juce::StringArray::fromLines (v.toString());

    ScriptComponent::applyScriptObjectProperty (id, v, notify);
}

juce::Array<std::pair<int, juce::var>> ViewportClass::getLinkedPropertyValues() const
{
    auto entries = ScriptComponent::getLinkedPropertyValues();
    entries.add ({ (int) items, juce::var::undefined() });
    entries.add ({ (int) useList, juce::var::undefined() });
    return entries;
}
} // namespace ovra
