/*
 * Draws sliders of the two bar styles as a bar that grows from zero to the current value, and
 * leaves the other styles to LookAndFeel_V3. It keeps no state: range, colours and the zero
 * position are read from the slider on each call.
 */
#include "ui/widgets/BiPolarSliderLookAndFeel.h"

namespace ovra
{
BiPolarSliderLookAndFeel::BiPolarSliderLookAndFeel() = default;
BiPolarSliderLookAndFeel::~BiPolarSliderLookAndFeel() = default;

void BiPolarSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                 float sliderPos, float minSliderPos, float maxSliderPos,
                                                 const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearBar && style != juce::Slider::LinearBarVertical)
    {
        juce::LookAndFeel_V3::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                slider);
        return;
    }

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillRect (x, y, width, height);

    const auto range = slider.getRange();
    // Zero is the origin only strictly inside the range: -12 to 12 starts at 0, but -10 to 0
    // starts at -10.
    const auto zero = range.getStart() < 0.0 && range.getEnd() > 0.0 ? 0.0 : range.getStart();
    const auto zeroPos = (float) slider.getPositionOfValue (zero);

    juce::Rectangle<float> bar;

    // The value may lie on either side of the origin, so the edges are sorted: with zero at 100,
    // positions 150 and 50 give bars 100 to 150 and 50 to 100.
    if (style == juce::Slider::LinearBarVertical)
        bar = juce::Rectangle<float>::leftTopRightBottom ((float) x, juce::jmin (zeroPos, sliderPos),
                                                          (float) (x + width), juce::jmax (zeroPos, sliderPos));
    else
        bar = juce::Rectangle<float>::leftTopRightBottom (juce::jmin (zeroPos, sliderPos), (float) y,
                                                          juce::jmax (zeroPos, sliderPos), (float) (y + height));

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillRect (bar);
}
} // namespace ovra
