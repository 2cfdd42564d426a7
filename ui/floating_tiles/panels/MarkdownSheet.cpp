/*
 * Stacks the elements of a parsed markdown text from top to bottom, once to add up their height
 * and once to draw them. Both passes take the top margin, then the picture's height if there is
 * one, else the element's own height. They must stay in step, or a sheet would not fit the height
 * measured for it. Pictures are kept in a cache that both passes share.
 */
#include "ui/floating_tiles/panels/MarkdownSheet.h"

#include "docs/markdown/MarkdownElements.h"

#include <cmath>

namespace ovra
{
namespace
{
bool usableWidth (float width) noexcept
{
    return std::isfinite (width) && width > 0.0f;
}
} // namespace

MarkdownSheet::MarkdownSheet (const juce::String& markdownText, float fontSize, MarkdownParser::ImageProvider* provider)
    : parser (markdownText)
{
    // Font size and provider are set before parse(), so that they already apply while the elements
    // are made.
    parser.setBaseFontSize (fontSize);

    if (provider != nullptr)
        parser.setImageProvider (provider);

    parser.parse();
}

MarkdownSheet::~MarkdownSheet() = default;

juce::Image MarkdownSheet::getImageFor (int elementIndex, float width)
{
    auto* image = dynamic_cast<MarkdownParser::ImageElement*> (parser.getElement (elementIndex));

    if (image == nullptr)
        return {};

    // The cache serves one width at a time, so alternating between two widths fetches the pictures
    // anew each time.
    if (width != imageWidth)
    {
        images.clear();
        imageWidth = width;
    }

    auto found = images.find (elementIndex);

    // A null image is stored as well, so a picture that was not found is not asked for again at
    // this width.
    if (found == images.end())
        found = images.emplace (elementIndex, image->findLimitedImage (image->imageUrl, width)).first;

    return found->second;
}

float MarkdownSheet::getHeightForWidth (float width)
{
    if (! usableWidth (width))
        return 0.0f;

    float height = 0.0f;

    for (int i = 0; i < parser.getNumElements(); ++i)
    {
        auto* e = parser.getElement (i);
        height += (float) e->getTopMargin();

        if (auto img = getImageFor (i, width); img.isValid())
            height += (float) img.getHeight();
        else
            height += e->getHeightForWidth (width);
    }

    return height;
}

void MarkdownSheet::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto width = area.getWidth();

    if (! usableWidth (width))
        return;

    auto y = area.getY();

    for (int i = 0; i < parser.getNumElements(); ++i)
    {
        auto* e = parser.getElement (i);
        y += (float) e->getTopMargin();

        if (auto img = getImageFor (i, width); img.isValid())
        {
            g.setOpacity (1.0f); // the elements before leave their colour's alpha behind
            // Only the drawing position is rounded; y stays a float, so rounding errors do not add
            // up down the sheet.
            g.drawImageAt (img, juce::roundToInt (area.getX()), juce::roundToInt (y));
            y += (float) img.getHeight();
        }
        else
        {
            const auto h = e->getHeightForWidth (width);
            e->draw (g, { area.getX(), y, width, h });
            y += h;
        }
    }
}
} // namespace ovra
