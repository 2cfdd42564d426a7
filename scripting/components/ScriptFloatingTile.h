#pragma once

#include "scripting/components/ScriptComponent.h"
#include "vq_core/threading/Dispatchable.h"

namespace ovra
{
/** One floating-tile panel inside an interface ("ScriptFloatingTile"). The component keeps a JSON
    object that describes the tile (its panel type, colours, font and the panel's own properties),
    fills it from its properties, and the widget builds the tile from it. Its value is stored and
    nothing else. Script thread; the widget reads the JSON data on the message thread. */
class ScriptingApi::Content::ScriptFloatingTile : public ScriptComponent,
                                                  public Dispatchable
{
public:
    enum Properties
    {
        itemColour3 = numBaseProperties,
        updateAfterInit,
        ContentType,
        Font,
        FontSize,
        Data,
        numProperties
    };

    ScriptFloatingTile (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);
    ~ScriptFloatingTile() override;

    juce::Identifier getObjectName() const override { return "ScriptFloatingTile"; }

    /** The tile's JSON data becomes the object itself (not a copy); for an object, "ContentType"
        is set to its "Type" with a change message, also when the type stays the same. */
    void setContentData (const juce::var& data);

    /** The JSON data the tile is built from. */
    juce::var getContentData() const { return jsonData; }

    juce::StringArray getOptionsFor (const juce::Identifier& id) const override;
    void applyScriptObjectProperty (const juce::Identifier& id, const juce::var& value, juce::NotificationType notify) override;

    /** Stores the value; nothing else happens. */
    void setValue (const juce::var& newValue) override { setValueQuietly (newValue); }

    ScriptCreatedComponentWrapper* createComponentWrapper (ScriptContentComponent* contentComponent, int index) override;

protected:
    void deactivateUnsupportedProperties() override;

private:
    /** The JSON object, made (empty) when the data holds none. */
    juce::DynamicObject& getJsonObject();

    juce::var jsonData;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptFloatingTile)
};
} // namespace ovra
