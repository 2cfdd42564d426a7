/*
 * Draws knobs and toggle buttons by copying one frame out of a strip image. setFilmstripImage
 * fixes the frame size, the draw methods turn the control's state into a frame number, and
 * drawFrame scales that frame into the control's top left corner. A missing image or unsuitable
 * frame count hands the drawing to the base class.
 */
#include "ui/look_and_feel/FilmstripLookAndFeel.h"

namespace ovra
{
namespace
{
constexpr double maxDrawnSize = 16384.0;
} // namespace

FilmstripLookAndFeel::FilmstripLookAndFeel() = default;

void FilmstripLookAndFeel::setFilmstripImage (const juce::Image& image, int strips, bool isVertical)
{
    filmstrip = image;
    numStrips = strips;
    vertical = isVertical;

    // Guards the division. With 0 the old frame size stays, but both draw methods then go to the
    // base class. A vertical 48 x 4800 image with 100 strips gives frames of 48 x 48.
    if (numStrips != 0)
    {
        heightOfEach = vertical ? filmstrip.getHeight() / numStrips : filmstrip.getHeight();
        widthOfEach = vertical ? filmstrip.getWidth() : filmstrip.getWidth() / numStrips;
    }
}

void FilmstripLookAndFeel::drawFrame (juce::Graphics& g, juce::Component& c, int frame)
{
    const juce::Rectangle<int> source = vertical ? juce::Rectangle<int> (0, frame * heightOfEach, widthOfEach, heightOfEach)
                                                 : juce::Rectangle<int> (frame * widthOfEach, 0, widthOfEach, heightOfEach);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (c.isEnabled() ? 0xff : 0x7f)));

    // A scale factor from a script may be anything: sizes that are not finite, or beyond any
    // screen, draw nothing.
    const double sw = (double) scaleFactor * widthOfEach, sh = (double) scaleFactor * heightOfEach;
    // The range test is negated because comparisons with NaN are false, so NaN is rejected too;
    // the int casts below need values in range.
    if (! (sw >= 1.0 && sh >= 1.0 && sw <= maxDrawnSize && sh <= maxDrawnSize))
        return;
    const int w = (int) sw, h = (int) sh;
    if (g.clipRegionIntersects ({ 0, 0, w, h }))
        g.drawImage (filmstrip, 0, 0, w, h, source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

void FilmstripLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                             float startAngle, float endAngle, juce::Slider& s)
{
    if (filmstrip.isNull() || numStrips <= 0)
    {
        GlobalOvraLookAndFeel::drawRotarySlider (g, x, y, width, height, pos, startAngle, endAngle, s);
        return;
    }
    drawFrame (g, s, getFrameIndex (s, numStrips));
}

void FilmstripLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool isMouseOver, bool isButtonDown)
{
    if (filmstrip.isNull() || (numStrips != 2 && numStrips != 6))
    {
        GlobalOvraLookAndFeel::drawToggleButton (g, b, isMouseOver, isButtonDown);
        return;
    }

    // With 6 strips the order is off, on, down off, down on, hover off, hover on: a pressed button
    // that is on shows frame 1 + 2 = 3, even while hovered.
    int frame = b.getToggleState() ? 1 : 0;
    if (numStrips == 6)
        frame += isButtonDown ? 2 : (isMouseOver ? 4 : 0);
    drawFrame (g, b, frame);
}
} // namespace ovra
