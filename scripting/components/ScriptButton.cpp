/*
 * Keeps a button's image handle in step with its "filmstripImage" property and holds popup data
 * for a widget to fetch. The constructor applies the stored filmstrip once the properties exist;
 * later changes come through applyScriptObjectProperty, which updates the handle before the base
 * handles the property. The handle is empty when no image is named or there is no main pool.
 */
#include "scripting/components/ScriptButton.h"

#include "pools/PoolReference.h"
#include "scripting/api/ApiHelpers.h"
#include "scripting/components/ComponentImages.h"

namespace ovra
{
using ButtonClass = ScriptingApi::Content::ScriptButton;

using ComponentImages::defaultSkin;

ButtonClass::ScriptButton (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int xPos, int yPos)
    : ScriptComponent (p, c, n, xPos, yPos, 128, 28)
{
    // Added in the order of the Properties enum, whose constants are used as indexes.
    addProperty ("filmstripImage", "", FileEditor);
    addProperty ("numStrips", "2");
    addProperty ("isVertical", true, ToggleEditor);
    addProperty ("scaleFactor", 1.0);
    addProperty ("radioGroup", 0);
    addProperty ("isMomentary", 0, ToggleEditor);
    addProperty ("enableMidiLearn", true, ToggleEditor);
    jassert (getNumPropertyIds() == numProperties);

    // The base constructor cannot reach this override, which also makes "isPluginParameter"
    // available to buttons.
    deactivateUnsupportedProperties();

    // A stored filmstrip is loaded again.
    initPropertyFromTreeOrDefault (filmstripImage);

    addFunction ("setPopupData", [] (ApiClass* a, juce::var data, juce::var position) -> juce::var
                 {
                     static_cast<ButtonClass*> (a)->setPopupData (data, position);
                     return juce::var::undefined();
                 });
}

ButtonClass::~ScriptButton()
{
    image = {};
    popupData = juce::var();
}

void ButtonClass::setPopupData (const juce::var& data, const juce::var& position)
{
    popupData = data;

    juce::Result r = juce::Result::ok();
    popupPosition = ApiHelpers::getIntRectangleFromVar (position, &r);

    if (r.failed())
    {
        popupPosition = {};
        // Thrown as a juce::String, so a caller has to catch that type.
        throw juce::String ("position must be an array with this structure: [x, y, w, h]");
    }
}

juce::StringArray ButtonClass::getOptionsFor (const juce::Identifier& id) const
{
    if (id == getPropertyId (filmstripImage))
    {
        // These two are choices, not pool references. The second is recognised by its text when it
        // is applied, so both places use the same constant.
        juce::StringArray options { "Load new File", defaultSkin };

        if (auto* pool = ComponentImages::getMainImagePool (getMainControllerOfContent()))
            options.addArray (pool->getReferenceStrings());

        return options;
    }

    return ScriptComponent::getOptionsFor (id);
}

void ButtonClass::resetToDefaultValue()
{
    // The cast makes the value a whole number: a default of true or 1.0 sets 1.
    setValue ((int) getScriptObjectProperty (defaultValue));
}

void ButtonClass::applyScriptObjectProperty (const juce::Identifier& id, const juce::var& v, juce::NotificationType notify)
{
    if (id == getPropertyId (filmstripImage))
    {
        const auto reference = v.toString();

        // Empty text and the default choice both mean that there is no filmstrip to load.
        if (reference.isNotEmpty() && reference != defaultSkin)
        {
            setScriptObjectPropertyByIndex (filmstripImage, v, juce::dontSendNotification);
            auto* mc = getMainControllerOfContent();

            // Expansions have no pools of their own here: every reference is served by the main pool.
            if (auto* pool = ComponentImages::getMainImagePool (mc))
                image = pool->loadFromReference (PoolReference (mc, reference, PoolFileHandler::Images), ImagePool::FindOrLoadWeak);
            else
                image = {};
        }
        else
        {
            setScriptObjectPropertyByIndex (filmstripImage, "", juce::dontSendNotification);
            // The empty handle takes the place of the one held for the previous filmstrip.
            image = {};
        }
    }

    ScriptComponent::applyScriptObjectProperty (id, v, notify);
}
} // namespace ovra
