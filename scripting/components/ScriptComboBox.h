#pragma once

#include "scripting/components/ScriptComponent.h"

namespace ovra
{
/** A drop-down list ("ScriptComboBox"): its items are the lines of "items", its value the 1-based
    number of the selected item, and "max" follows the number of items. It can be a host parameter,
    whose value names are the items. Script thread or message thread (designer). */
class ScriptingApi::Content::ScriptComboBox : public ScriptComponent
{
public:
    enum Properties
    {
        items = numBaseProperties,
        fontName,
        fontSize,
        fontStyle,
        enableMidiLearn,
        numProperties
    };

    /** The longest text addItem appends. */
    static constexpr int maxItemLength = 128;

    ScriptComboBox (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);

    juce::Identifier getObjectName() const override { return "ScriptComboBox"; }
    bool canBeHostParameter() const override { return true; }

    /** The items: the lines of "items" without empty or blank ones. */
    juce::StringArray getItemList() const { return getLineList (getScriptObjectProperty (items).toString()); }

    /** Appends a line (cut to maxItemLength characters) and raises "max" by one. */
    void addItem (const juce::String& text);

    /** The selected item's text, or "" when the value names no item. */
    juce::String getItemText() const;

    juce::StringArray getOptionsFor (const juce::Identifier& id) const override;
    void resetToDefaultValue() override;
    void applyScriptObjectProperty (const juce::Identifier& id, const juce::var& value, juce::NotificationType notify) override;
    juce::Array<std::pair<int, juce::var>> getLinkedPropertyValues() const override;

    /** A combo-box wrapper (scripting/components/wrappers). */
    ScriptCreatedComponentWrapper* createComponentWrapper (ScriptContentComponent* contentComponent, int index) override;

protected:
    void deactivateUnsupportedProperties() override
    {
        deactivatedProperties.addIfNotAlreadyThere ("max");
        deactivatedProperties.addIfNotAlreadyThere ("min");
        deactivatedProperties.removeAllInstancesOf ("isPluginParameter");
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptComboBox)
};
} // namespace ovra
