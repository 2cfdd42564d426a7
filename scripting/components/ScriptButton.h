#pragma once

#include "pools/SharedPool.h"
#include "scripting/components/ScriptComponent.h"

namespace ovra
{
/** An on/off switch ("ScriptButton"): drawn from a filmstrip of the image pool or the default
    look, optionally momentary, a member of a radio group (buttons that share a "radioGroup" other
    than 0 exclude each other when their value is set through the processor) or a host parameter.
    It can carry popup data with a popup area, which a widget made later takes over. Script thread
    or message thread (designer). */
class ScriptingApi::Content::ScriptButton : public ScriptComponent
{
public:
    enum Properties
    {
        filmstripImage = numBaseProperties,
        numStrips,
        isVertical,
        scaleFactor,
        radioGroup,
        isMomentary,
        enableMidiLearn,
        numProperties
    };

    static constexpr int radioGroupIndex = radioGroup;

    ScriptButton (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);
    ~ScriptButton() override;

    juce::Identifier getObjectName() const override { return "ScriptButton"; }
    bool canBeHostParameter() const override { return true; }

    int getRadioGroup() const { return (int) getScriptObjectProperty (radioGroup); }

    /** Stores the data (any value) and the area [x, y, w, h]; throws the script error text after
        storing both when the position is not an array of four numbers (the area is then empty). */
    void setPopupData (const juce::var& data, const juce::var& position);
    const juce::var& getPopupData() const noexcept { return popupData; }
    juce::Rectangle<int> getPopupPosition() const noexcept { return popupPosition; }

    const PoolItemHandle<juce::Image>& getFilmstripImage() const noexcept { return image; }

    juce::StringArray getOptionsFor (const juce::Identifier& id) const override;
    void resetToDefaultValue() override;
    void applyScriptObjectProperty (const juce::Identifier& id, const juce::var& value, juce::NotificationType notify) override;

    /** A button wrapper (scripting/components/wrappers). */
    ScriptCreatedComponentWrapper* createComponentWrapper (ScriptContentComponent* contentComponent, int index) override;

protected:
    void deactivateUnsupportedProperties() override
    {
        deactivatedProperties.addIfNotAlreadyThere ("max");
        deactivatedProperties.addIfNotAlreadyThere ("min");
        deactivatedProperties.removeAllInstancesOf ("isPluginParameter");
    }

private:
    juce::Rectangle<int> popupPosition;
    juce::var popupData;
    PoolItemHandle<juce::Image> image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptButton)
};
} // namespace ovra
