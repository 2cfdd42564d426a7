#pragma once

#include "scripting/components/ScriptComponent.h"

namespace ovra
{
/** The scrolling area of an interface ("ScriptedViewport"): a viewport holding the components
    whose "parentComponent" names it, or, with "useList", a list of the lines of "items" whose
    selected row is the value. Script thread or message thread (designer). */
class ScriptingApi::Content::ScriptedViewport : public ScriptComponent
{
public:
    enum Properties
    {
        scrollBarThickness = numBaseProperties,
        autoHide,
        useList,
        items,
        fontName,
        fontSize,
        fontStyle,
        alignment,
        numProperties
    };

    ScriptedViewport (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);
    ~ScriptedViewport() override;

    juce::Identifier getObjectName() const override { return "ScriptedViewport"; }

    /** The list rows: the lines of "items". */
    const juce::StringArray& getItems() const noexcept { return itemList; }

    /** "alignment" as a text justification (centred for an unknown name). */
    juce::Justification getJustification() const;

    ScriptCreatedComponentWrapper* createComponentWrapper (ScriptContentComponent* contentComponent, int index) override;
    juce::StringArray getOptionsFor (const juce::Identifier& id) const override;
    void resetToDefaultValue() override { setValue ((int) getScriptObjectProperty (defaultValue)); }
    void applyScriptObjectProperty (const juce::Identifier& id, const juce::var& value, juce::NotificationType notify) override;
    juce::Array<std::pair<int, juce::var>> getLinkedPropertyValues() const override;

protected:
    void deactivateUnsupportedProperties() override
    {
        deactivatedProperties.addIfNotAlreadyThere ("max");
        deactivatedProperties.addIfNotAlreadyThere ("min");
    }

private:
    juce::StringArray itemList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptedViewport)
};
} // namespace ovra
