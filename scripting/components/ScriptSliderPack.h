#pragma once

#include "scripting/components/ScriptComponent.h"
#include "vq_core/data/SliderPackData.h"

namespace ovra
{
/** A row of sliders whose values form one array ("ScriptSliderPack"): its own data, or data that
    lives elsewhere (a script's "SliderPackData" object or a slider pack of a slider-pack
    processor). The other data is current while it is alive, else the own data. The values are
    saved with the component as "data"; the connection only through "processorId" and
    "SliderPackIndex". Script or message thread; getSliderValueAt and setSliderAtIndex from any
    thread (the data's own lock, pooled messages only). */
class ScriptingApi::Content::ScriptSliderPack : public ScriptComponent
{
public:
    enum Properties
    {
        sliderAmount = numBaseProperties,
        stepSize,
        flashActive,
        showValueOverlay,
        SliderPackIndex,
        numProperties
    };

    ScriptSliderPack (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);
    ~ScriptSliderPack() override;

    juce::Identifier getObjectName() const override { return "ScriptSliderPack"; }

    SliderPackData* getSliderPackData() const;
    bool usesOtherData() const { return otherData.get() != nullptr; }

    /** The own data's display flags (the widget reads them). */
    bool isFlashActive() const noexcept { return flashIsActive; }
    bool isShowingValueOverlay() const noexcept { return showOverlay; }

    const juce::Array<juce::var>& getWidthArray() const noexcept { return widthArray; }

    void setSliderAtIndex (int index, double value);
    double getSliderValueAt (int index);
    void setAllValues (double value);
    int getNumSliders() const;
    void referToData (const juce::var& data);
    void setWidthArray (const juce::var& widths);
    void connectToOtherSliderPack (const juce::String& processorId);

    ScriptCreatedComponentWrapper* createComponentWrapper (ScriptContentComponent* contentComponent, int index) override;
    juce::var getValue() const override;
    void setValue (const juce::var& newValue) override;
    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    juce::StringArray getOptionsFor (const juce::Identifier& id) const override;
    void resetToDefaultValue() override;
    void applyScriptObjectProperty (const juce::Identifier& id, const juce::var& value, juce::NotificationType notify) override;

protected:
    void deactivateUnsupportedProperties() override;

private:
    /** Restores the stored "data" text: at most 128 sliders, non-finite values keep the old ones;
        the console says what was held. */
    void restoreValuesFromText (const juce::String& text);

    juce::Array<juce::var> widthArray;
    juce::String connectedProcessorId;
    int connectedIndex = 0;
    SliderPackData ownData;
    juce::WeakReference<SliderPackData> otherData;
    bool flashIsActive = true;
    bool showOverlay = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptSliderPack)
};
} // namespace ovra
