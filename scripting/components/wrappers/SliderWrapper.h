#pragma once

#include "scripting/components/ScriptSlider.h"
#include "scripting/components/wrappers/ScriptCreatedComponentWrapper.h"

namespace ovra
{
class VqSlider;

namespace ScriptCreatedComponentWrappers
{
/** Shows a script slider as a framework slider bound to the interface processor's attribute of
    the component's index: mode and range, style, text box, colours, filmstrip, drag sensitivity
    and tooltip follow the properties; the two thumbs of the "Range" style go to the script
    through changed(); a drag shows the value popup unless "showValuePopup" is "No".
    Message thread only. */
class SliderWrapper : public ScriptCreatedComponentWrapper,
                      public juce::Slider::Listener
{
public:
    using ScriptSlider = ScriptingApi::Content::ScriptSlider;

    /** The widest range a script may give; wider ones fall back to a disabled 0..1. */
    static constexpr double rangeLimit = 100000.0;
    static constexpr int dragPixelsPerSensitivity = 250;
    static constexpr int tempoSyncMaximum = 18;

    SliderWrapper (ScriptContentComponent* contentComponent, ScriptSlider* slider, int index);
    ~SliderWrapper() override;

    void updateComponent (int propertyIndex, juce::var newValue) override;
    void updateComponent() override;
    void updateValue (juce::var newValue) override;

    juce::String getTextForValuePopup() override;
    juce::Point<int> getValuePopupPosition (juce::Rectangle<int> controlBounds) const override;

    void sliderValueChanged (juce::Slider* s) override;
    void sliderDragStarted (juce::Slider* s) override;
    void sliderDragEnded (juce::Slider* s) override;

    /** How many filmstrip look-and-feels this wrapper installed. */
    int getNumFilmstripsInstalled() const noexcept { return numFilmstripsInstalled; }

private:
    VqSlider* getSlider() const;
    ScriptSlider* getScriptSlider() const;
    juce::var property (int index) const;

    void updateRange();
    void updateStyle();
    void updateColours();
    void updateSensitivity();
    void updateFilmstrip();
    void updateTooltip();

    juce::String lastFilmstripReference;
    int lastNumStrips = 0;
    double lastScaleFactor = 1.0;
    int numFilmstripsInstalled = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderWrapper)
};
} // namespace ScriptCreatedComponentWrappers
} // namespace ovra
