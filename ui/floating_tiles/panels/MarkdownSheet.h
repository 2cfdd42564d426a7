#pragma once

#include "docs/markdown/MarkdownParser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace ovra
{
/** A short markdown text measured and drawn in one piece: the property sheets of the pool tables.
    Every use of markdown rendering by the panels of this folder goes through this class, so that
    the way pages are drawn can change in one place.

    The parser's elements measure and draw text; an image link is drawn here, from the parser's
    image providers at the width of the sheet. Message thread only. */
class MarkdownSheet
{
public:
    /** Parses the text at the font size; the sheet owns the provider (null for none). */
    MarkdownSheet (const juce::String& markdownText, float fontSize, MarkdownParser::ImageProvider* provider);
    ~MarkdownSheet();

    /** The height of the sheet laid out for the width (0 for a width that is not a positive finite
        number). */
    float getHeightForWidth (float width);

    /** Draws the sheet into the area, laid out for its width. */
    void draw (juce::Graphics& g, juce::Rectangle<float> area);

    MarkdownParser& getParser() noexcept { return parser; }

private:
    /** The picture of an image element at the width (a null image for any other element), asked
        for once per width: previews are costly to draw. */
    juce::Image getImageFor (int elementIndex, float width);

    MarkdownParser parser;
    float imageWidth = -1.0f;
    std::map<int, juce::Image> images;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownSheet)
};
} // namespace ovra
