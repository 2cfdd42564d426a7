#pragma once

#include "pools/SharedPool.h"
#include "scripting/components/ScriptComponent.h"

namespace ovra
{
/** Mixed into the components whose value the host can see as a plug-in parameter (the slider). */
class ScriptingApi::Content::PluginParameterConnector
{
public:
    virtual ~PluginParameterConnector() = default;

private:
    void* connectedParameter = nullptr;
    bool nextUpdateIsDeactivated = false;
};

/** A knob or fader ("ScriptSlider"): a mode gives its range, step, centre and suffix a default,
    a style chooses the widget, a middle position skews the range, a filmstrip from the image pool
    may replace the drawing, and the "Range" style keeps a lower and an upper thumb apart from the
    value. Script thread or message thread (designer); the value itself is the base's. */
class ScriptingApi::Content::ScriptSlider : public ScriptComponent,
                                            public PluginParameterConnector
{
public:
    enum Properties
    {
        mode = numBaseProperties,
        style,
        stepSize,
        middlePosition,
        suffix,
        filmstripImage,
        numStrips,
        isVertical,
        scaleFactor,
        mouseSensitivity,
        dragDirection,
        showValuePopup,
        showTextBox,
        scrollWheel,
        enableMidiLearn,
        numProperties
    };

    /** The unit presets, in the order of their names. */
    enum Mode
    {
        Frequency = 0,
        Decibel,
        Time,
        TempoSync,
        Linear,
        Discrete,
        Pan,
        NormalizedPercentage,
        numModes
    };

    /** The widget styles a script can choose. */
    enum class Style
    {
        RotaryHorizontalVerticalDrag,
        LinearBar,
        LinearBarVertical,
        TwoValueHorizontal
    };

    ScriptSlider (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y, int width = 0,
                  int height = 0);
    ~ScriptSlider() override;

    static juce::StringArray getModeNames();

    /** The default range of a mode (start, end, step, skew); 0..1, step 0, skew 1 outside the list. */
    static juce::NormalisableRange<double> getRangeForMode (int modeIndex);

    juce::Identifier getObjectName() const override { return "ScriptSlider"; }
    bool canBeHostParameter() const override { return true; }

    int getMode() const noexcept { return modeIndex; }
    Style getStyle() const noexcept { return sliderStyle; }
    const PoolItemHandle<juce::Image>& getFilmstripImage() const noexcept { return image; }

    void setMidPoint (double value);
    void setRange (double min, double max, double step);
    void setMode (const juce::String& name);
    void setStyle (const juce::String& name);

    double getMinValue() const;
    double getMaxValue() const;
    void setMinValue (double v);
    void setMaxValue (double v);
    bool contains (double v) const;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;
    juce::StringArray getOptionsFor (const juce::Identifier& id) const override;
    void resetToDefaultValue() override;
    void applyScriptObjectProperty (const juce::Identifier& id, const juce::var& value, juce::NotificationType notify) override;
    void setValueNormalized (double normalised) override;
    double getValueNormalized() const override;
    juce::Array<std::pair<int, juce::var>> getLinkedPropertyValues() const override;

    /** A slider wrapper (scripting/components/wrappers). */
    ScriptCreatedComponentWrapper* createComponentWrapper (ScriptContentComponent* contentComponent, int index) override;

protected:
    void deactivateUnsupportedProperties() override { deactivatedProperties.removeAllInstancesOf ("isPluginParameter"); }

private:
    bool isRangeStyle() const noexcept { return sliderStyle == Style::TwoValueHorizontal; }

    /** The value range of the properties, when it is usable for normalising. */
    bool getSkewedRange (juce::NormalisableRange<double>& range) const;

    void setFilmstripImage (const juce::var& reference);

    int modeIndex = Linear;
    Style sliderStyle = Style::RotaryHorizontalVerticalDrag;
    double minimum = 0.0;
    double maximum = 1.0;
    PoolItemHandle<juce::Image> image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptSlider)
};
} // namespace ovra
