#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{
/** Styled markdown text laid out for a width. So far only its style lives here: what message
    boxes and look-and-feels read and set of it. */
class MarkdownLayout
{
public:
    /** The style of a markdown page, in field order, with its defaults. */
    struct StyleData
    {
        StyleData();

        float fontSize = 18.0f;
        juce::Font font;         ///< the framework's default typeface (the embedded Oxygen) at 13 px
        juce::Font headlineFont; ///< a default font until a page sets one
        juce::Colour codeBackgroundColour { 0x33888888 };
        juce::Colour linkBackgroundColour { 0x008888ff };
        juce::Colour textColour { 0xffffffff };
        juce::Colour codeColour { 0xffffffff };
        juce::Colour linkColour { 0xffaaaaff };
        juce::Colour headlineColour { 0xff90ffb1 };
        juce::Colour backgroundColour { 0xff333333 };
        bool useSpecialBoldFont = false;
    };
};
} // namespace ovra
