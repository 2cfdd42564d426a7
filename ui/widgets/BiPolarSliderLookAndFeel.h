#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** Bar sliders that grow from zero: for a range that spans 0 the bar runs from the zero position
    to the value (up or down, left or right), otherwise from the range's start. Other slider
    styles are JUCE's. The slider pack's bars derive their drawing from it. Message thread. */
class BiPolarSliderLookAndFeel : public juce::LookAndFeel_V3
{
public:
    BiPolarSliderLookAndFeel();
    ~BiPolarSliderLookAndFeel() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BiPolarSliderLookAndFeel)
};
} // namespace ovra
