/*
 * Draws a numbered badge in the top right corner of its bounds. paint passes the stored offset,
 * size and colour, rounded to whole pixels, to whichever look-and-feel implements the drawing, and
 * the badge's box is computed afresh on each drawing.
 */
#include "ui/look_and_feel/NumberTag.h"

#include "vq_core/fonts/EmbeddedFonts.h"

#include <cmath>

namespace ovra
{
namespace
{
const juce::Colour tagForeground (0xb3ffffff);

float nonNegative (float value) { return std::isfinite (value) ? juce::jmax (0.0f, value) : 0.0f; }
} // namespace

juce::Rectangle<int> NumberTag::LookAndFeelMethods::getTagArea (juce::Rectangle<int> area, int offset, int size)
{
    // For an area of 100 x 30 at the origin, offset 3 and size 16, the inset area is (3, 3, 94,
    // 24) and the box (81, 3, 16, 16).
    const auto inner = area.reduced (juce::jmax (0, offset));
    const auto side = juce::jmax (0, size);
    const auto width = juce::jmin (side, inner.getWidth());
    const auto height = juce::jmin (side, inner.getHeight());
    return { inner.getRight() - width, inner.getY(), width, height };
}

void NumberTag::LookAndFeelMethods::drawNumberTag (juce::Graphics& g, juce::Colour colour, juce::Rectangle<int> area,
                                                   int offset, int size, int number)
{
    if (number <= 0)
        return;

    const auto tag = getTagArea (area, offset, size);

    juce::DropShadow (colour.withAlpha ((juce::uint8) 0x4c), 2 * juce::jmax (0, offset), {}).drawForRectangle (g, tag);

    g.setColour (tagForeground);
    // A stroke is centred on its path, so the inset keeps the whole outline inside the box.
    g.drawRoundedRectangle (tag.toFloat().reduced (1.0f), 4.0f, 1.0f);

    g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
    g.drawText (juce::String (number), tag, juce::Justification::centred, false);
}

NumberTag::NumberTag (float offsetToUse, float sizeToUse, juce::Colour colourToUse)
    : offset (nonNegative (offsetToUse)), size (nonNegative (sizeToUse)), colour (colourToUse)
{
    setInterceptsMouseClicks (false, false);
    setLookAndFeel (&defaultLookAndFeel);
}

NumberTag::~NumberTag()
{
    // The member look-and-feel is destroyed before the Component base, which must let go of it
    // first.
    setLookAndFeel (nullptr);
}

void NumberTag::setNumber (int newNumber)
{
    if (number != newNumber)
    {
        number = newNumber;
        repaint();
    }
}

void NumberTag::paint (juce::Graphics& g)
{
    if (number == 0)
        return;

    if (auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawNumberTag (g, colour, getLocalBounds(), juce::roundToInt (offset), juce::roundToInt (size), number);
}
} // namespace ovra
