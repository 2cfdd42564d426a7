#pragma once

#include "ui/look_and_feel/GlobalOvraLookAndFeel.h"

namespace ovra
{
/** Knobs and toggle buttons from a filmstrip image (all frames stacked or side by side); without
    an image it draws as the global look-and-feel. Message thread only. */
class FilmstripLookAndFeel : public GlobalOvraLookAndFeel
{
public:
    FilmstripLookAndFeel();

    /** Stores the strip; with a number of strips other than 0 the frame size is the image's height
        (vertical) or width divided by it (integer division). */
    void setFilmstripImage (const juce::Image& image, int numStrips, bool isVertical);

    /** Frame (strips - 1) x the slider's proportion of travel. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** With 2 strips frame = toggle state; with 6, 2 when down, else 4 when hovered, else 0, plus 1
        when on. Other counts draw as the global look-and-feel. */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;

    int getStripHeight() const noexcept { return heightOfEach; }
    int getStripWidth() const noexcept { return widthOfEach; }

    float scaleFactor = 1.0f;

private:
    void drawFrame (juce::Graphics& g, juce::Component& c, int frame);

    int heightOfEach = 0, widthOfEach = 0;
    bool vertical = true;
    juce::Image filmstrip;
    int numStrips = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripLookAndFeel)
};
} // namespace ovra
