/*
 * Lays out, paints and exports a picture that stands as a block of its own, with a play overlay on
 * top when it is a gif. getHeightForWidth looks the picture up, notes whether it is a gif and
 * keeps both; draw and createComponent work from what it kept, so a layout has to come first. The
 * HTML is made from the link alone and needs no layout.
 */
#include "docs/elements/MarkdownGifPlayer.h"
#include "docs/markdown/MarkdownElements.h"

#include <cmath>

namespace ovra
{
namespace
{
/** Whether the file name as written ends in "gif". Case-sensitive on purpose ("x.GIF" shows as a
    still picture), so it reads the link text: the url is lower-cased. */
bool namesGif (const MarkdownLink& link)
{
    // The link text may end in a colon and the size hint: "/images/a.gif:50%" with the hint "50%"
    // loses 4 characters below, or it would not end in "gif".
    auto name = link.sourceText;
    const auto& hint = link.getExtraString();

    if (hint.isNotEmpty() && name.endsWith (":" + hint))
        name = name.dropLastCharacters (hint.length() + 1);

    name = name.upToFirstOccurrenceOf ("#", false, false).fromLastOccurrenceOf ("/", false, false);
    return name.endsWith ("gif") && link.toString (MarkdownLink::LastUrlPart).endsWithIgnoreCase ("gif");
}
} // namespace

MarkdownParser::ImageElement::ImageElement (MarkdownParser& p, const juce::String& alt, const juce::String& urlText)
    : Element (p), altText (alt), imageUrl (juce::File(), urlText)
{
    // The parser's current links belong to the block read before the image; the image's HTML
    // names its own link as link 0.
    linkSpans.clearQuick();

    LinkSpan span;
    span.valid = true;
    span.url = imageUrl;
    span.displayString = altText;
    linkSpans.add (span);
}

// Defined here, where GifPlayer is a complete type, as its owning pointer needs to delete it.
MarkdownParser::ImageElement::~ImageElement() = default;

void MarkdownParser::ImageElement::appendImageLinks (juce::Array<MarkdownLink>& links) const { links.add (imageUrl); }

float MarkdownParser::ImageElement::getHeightForWidth (float width)
{
    width = sanitiseWidth (width);

    if (namesGif (imageUrl))
        isGif = true;

    const auto extra = isGif ? (float) gifExtraHeight : 0.0f;

    // A picture that was not found is looked up again even at the same width, so a later call can
    // still find it.
    if (img.isValid() && width == lastLayoutWidth)
        return (float) img.getHeight() + extra;

    lastLayoutWidth = width;
    img = findLimitedImage (imageUrl, width);

    // Without a picture the block takes no height, and a gif's extra height is dropped as well.
    return img.isValid() ? (float) img.getHeight() + extra : 0.0f;
}

void MarkdownParser::ImageElement::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setOpacity (1.0f);

    if (! img.isValid() || g.isClipEmpty())
        return;

    // Half the top margin above the area: the picture sits in the middle of its margin.
    const auto x = std::isfinite (area.getX()) ? (int) area.getX() : 0;
    const auto y = std::isfinite (area.getY()) ? (int) (area.getY() - (float) getTopMargin() / 2.0f) : 0;
    g.drawImageAt (img, x, y);
}

juce::Component* MarkdownParser::ImageElement::createComponent (int)
{
    if (isGif && gifPlayer == nullptr)
        gifPlayer = std::make_unique<GifPlayer> (*this);

    if (gifPlayer == nullptr)
        return nullptr;

    // The player is made once, owned by the element and resized here to the last layout, extra
    // height included. Without a picture it is 50 by 50.
    const auto w = img.isValid() ? img.getWidth() : 0;
    const auto h = img.isValid() ? img.getHeight() + gifExtraHeight : 0;
    gifPlayer->setSize (juce::jmax (w, 50), juce::jmax (h, 50));
    return gifPlayer.get();
}

juce::String MarkdownParser::ImageElement::generateHtml() const
{
    // A probe for the link's size: if applyImageSize leaves it at 2000, no style is written and
    // the picture keeps its own width.
    constexpr float fullWidth = 2000.0f;
    auto w = fullWidth;
    imageUrl.applyImageSize (w);

    juce::String attributes;

    if (w != fullWidth)
    {
        // Up to 1 the size is a share of the width, above that pixels: 0.5 gives "50%;", 300 gives
        // "300px;".
        const auto size = w <= 1.0f ? juce::String (juce::roundToInt (w * 100.0f)) + "%;"
                                    : juce::String (juce::roundToInt (w)) + "px;";
        attributes << "style=\"max-width:" << size << "\" ";
    }

    attributes << "src=\"{LINK0}\"";
    return writeHtmlElement ({}, "img", attributes);
}

// ------------------------------------------------------------------------------------ the player

MarkdownParser::ImageElement::GifPlayer::GifPlayer (ImageElement& parentToUse) : parent (&parentToUse) {}

void MarkdownParser::ImageElement::GifPlayer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x7f));

    // In a player of 300 by 200 the circle's square starts at 100, 50 and the triangle's at 130,
    // 75. Below 100 the start is negative and the circle is cut at the edges.
    const auto x = (getWidth() - circleSize) / 2;
    const auto y = (getHeight() - circleSize) / 2;

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x7f));
    g.fillEllipse ((float) x, (float) y, (float) circleSize, (float) circleSize);

    juce::Path triangle;
    triangle.startNewSubPath (0.0f, 0.0f);
    triangle.lineTo (0.0f, 1.0f);
    triangle.lineTo (1.0f, 0.5f);
    triangle.closeSubPath();

    const juce::Rectangle<float> square ((float) (x + 30), (float) (y + 25), 50.0f, 50.0f);
    triangle.applyTransform (triangle.getTransformToScaleToFit (square, true));

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x7f));
    g.fillPath (triangle);
}

void MarkdownParser::ImageElement::GifPlayer::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void MarkdownParser::ImageElement::GifPlayer::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void MarkdownParser::ImageElement::GifPlayer::mouseDown (const juce::MouseEvent&)
{
    if (auto* viewport = findParentComponentOfClass<ViewportWithScrollCallback>())
        viewport->addListener (this);

    setMouseCursor (juce::MouseCursor::NormalCursor);
}
} // namespace ovra
