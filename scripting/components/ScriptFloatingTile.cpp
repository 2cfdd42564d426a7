/*
 * Mirrors the component's properties into one JSON object that describes the floating tile's
 * content. Property changes arrive in applyScriptObjectProperty, which writes the matching JSON
 * member and then lets the base class store the value. The script method setContentData goes the
 * other way: it replaces the whole JSON and derives the content type property from it.
 */
#include "scripting/components/ScriptFloatingTile.h"

#include "ui/floating_tiles/FloatingTileContentFactory.h"
#include "ui/floating_tiles/FloatingTileLayout.h"

namespace ovra
{
using FloatingTileClass = ScriptingApi::Content::ScriptFloatingTile;

FloatingTileClass::ScriptFloatingTile (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int xPos, int yPos)
    : ScriptComponent (p, c, n, xPos, yPos, 200, 100)
{
    addProperty ("itemColour3", 0, ColourEditor);
    addProperty ("updateAfterInit", true, ToggleEditor);
    addProperty ("ContentType", "Empty", ChoiceEditor);
    addProperty ("Font", "Default", ChoiceEditor);
    addProperty ("FontSize", 14.0, SliderEditor, 0.0, 1.0, 0.01);
    addProperty ("Data", "{\n}", DataEditor);
    // An id's position is its index, so the order of the calls above matters; this checks just the
    // count.
    jassert (getNumPropertyIds() == numProperties);

    // Makes applyJsonProperties apply the content type before the other members of an object.
    priorityProperties.add ("ContentType");
    setDefaultValue (saveInPreset, false);

    // Called here because a virtual call made in the base constructor would not reach this class's
    // override.
    deactivateUnsupportedProperties();

    addFunction ("setContentData", [] (ApiClass* a, juce::var data) -> juce::var
                 {
                     static_cast<FloatingTileClass*> (a)->setContentData (data);
                     return juce::var::undefined();
                 });
}

FloatingTileClass::~ScriptFloatingTile()
{
    jsonData = juce::var();
}

void FloatingTileClass::deactivateUnsupportedProperties()
{
    // Starting from an empty list keeps a repeated call from adding duplicates.
    deactivatedProperties.clear();

    for (auto* id : { "saveInPreset", "macroControl", "isPluginParameter", "min", "max", "defaultValue", "pluginParameterName",
                      "text", "tooltip", "useUndoManager", "processorId", "parameterId", "isMetaParameter", "linkedTo" })
        deactivatedProperties.add (id);
}

juce::DynamicObject& FloatingTileClass::getJsonObject()
{
    // Anything but an object, such as the initial void or a number passed to setContentData, is
    // replaced by a new empty object, so callers can write to the result without a check.
    if (jsonData.getDynamicObject() == nullptr)
        jsonData = juce::var (new juce::DynamicObject());

    return *jsonData.getDynamicObject();
}

void FloatingTileClass::setContentData (const juce::var& data)
{
    // A juce::var shares its object by reference, so later property changes write into the object
    // passed in. Data that is no object leaves the content type untouched.
    jsonData = data;

    if (auto* o = data.getDynamicObject())
    {
        // Emptied first (in place, telling no one), so that the property change goes out even
        // when the type stays; a type the tree does not hold yet changes anyway. The JSON data
        // keeps the "Type" it came with.
        if (getPropertyTree().hasProperty (getPropertyId (ContentType)))
            setScriptObjectPropertyByIndex (ContentType, juce::String(), juce::dontSendNotification);

        // Stores directly instead of through applyScriptObjectProperty, which would write "Type"
        // into the JSON again.
        setScriptObjectPropertyByIndex (ContentType, o->getProperty ("Type"), juce::sendNotification);
    }
}

juce::StringArray FloatingTileClass::getOptionsFor (const juce::Identifier& id) const
{
    // The panel choices are the front-end panel types of the content factory, in its order.
    if (id == getPropertyId (ContentType))
    {
        FloatingTileContent::Factory factory;
        factory.registerFrontendPanelTypes();

        juce::StringArray ids;

        for (const auto& panelId : factory.getIdList())
            ids.add (panelId.toString());

        return ids;
    }

    if (id == getPropertyId (Font))
        return getFontNameOptions();

    return ScriptComponent::getOptionsFor (id);
}

void FloatingTileClass::applyScriptObjectProperty (const juce::Identifier& id, const juce::var& v, juce::NotificationType notify)
{
    if (id == getPropertyId (ContentType))
    {
        getJsonObject().setProperty ("Type", v.toString());
    }
    else if (id == getPropertyId (Data))
    {
        juce::var parsed;

        if (const auto r = FloatingTileLayout::parseText (v.toString(), parsed); r.failed())
            reportScriptError ("Data: " + r.getErrorMessage());

        if (auto* source = parsed.getDynamicObject())
        {
            auto& target = getJsonObject();

            // Merges instead of replacing: with "Type" and "A": 0 present, the text {"A": 1}
            // changes "A" to 1 and keeps "Type". Members absent from the text stay.
            for (const auto& property : source->getProperties())
                target.setProperty (property.name, property.value);
        }
    }
    else if (id == getPropertyId (bgColour) || id == getPropertyId (itemColour) || id == getPropertyId (itemColour2)
             || id == getPropertyId (textColour) || id == getPropertyId (itemColour3))
    {
        auto& json = getJsonObject();
        auto colours = json.getProperty ("ColourData");

        if (colours.getDynamicObject() == nullptr)
        {
            colours = juce::var (new juce::DynamicObject());
            // The JSON and the local variable now share one object, so the colour set below lands
            // in the JSON without storing it again.
            json.setProperty ("ColourData", colours);
        }

        // Only itemColour changes its name, to "itemColour1"; the other colours are stored under
        // their own ids.
        const juce::Identifier key (id == getPropertyId (itemColour) ? juce::Identifier ("itemColour1") : id);
        colours.getDynamicObject()->setProperty (key, v);
    }
    else if (id == getPropertyId (Font) || id == getPropertyId (FontSize))
    {
        getJsonObject().setProperty (id, v);
    }

    // Runs last for every id, so the JSON is already up to date when the base class stores the
    // value and notifies.
    ScriptComponent::applyScriptObjectProperty (id, v, notify);
}
} // namespace ovra
