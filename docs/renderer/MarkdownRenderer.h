#pragma once

#include "docs/markdown/MarkdownLink.h"
#include "ui/markdown/MarkdownLayout.h"

#include <memory>
#include <vector>

namespace ovra
{
class MarkdownDatabaseHolder;

/** A markdown text parsed into blocks that can be measured for a width and drawn: the help texts
    of the framework (node comments, help popups) and, once the documentation browser comes, its
    pages. It reads paragraphs, headlines ("#" to "####"), bullet lists ("- " or "* ") and numbered
    lists ("1. "), and inside them bold ("**"), italic ("*"), code spans (backticks), links
    ("[text](target)", drawn underlined; the target is resolved against the holder's folder) and
    forced line breaks (two blanks). Other markdown reads as paragraph text.

    Parsing builds the styled text of every block once, in the text colour and font size set
    before it; measuring lays the blocks out for a width and keeps that layout, so drawing at the
    measured width neither parses nor lays out again. Message thread only (fonts and layouts). */
class MarkdownRenderer
{
public:
    /** Keeps the text ("\r\n" read as "\n"); nothing is parsed until parse or setNewText. */
    explicit MarkdownRenderer (const juce::String& markdownText);
    ~MarkdownRenderer();

    /** The documentation whose folder links resolve against; null for none. */
    void setDatabaseHolder (MarkdownDatabaseHolder* newHolder) noexcept { holder = newHolder; }
    MarkdownDatabaseHolder* getDatabaseHolder() const noexcept { return holder; }

    /** Colour and base font size of the text parsed from now on (a parse applies them). A size
        that is not a finite number from 1 to 200 keeps the old one. */
    void setTextColour (juce::Colour newColour) noexcept { styleData.textColour = newColour; }
    void setBaseFontSize (float newSize) noexcept;
    const MarkdownLayout::StyleData& getStyleData() const noexcept { return styleData; }

    /** Reads the text into blocks, replacing the earlier ones; the layout is measured again. */
    void parse();

    /** Replaces the text and parses it. */
    void setNewText (const juce::String& newText);

    juce::String getCurrentText() const { return markdownCode; }
    juce::Result getParseResult() const { return parseResult; }

    /** The height of the page laid out for the width (0 for a width that is not a positive finite
        number). The same width again answers from the kept layout unless forced. */
    float getHeightForWidth (float width, bool force = false);

    /** Draws the page into the area, laid out for its width (the measured layout when the width is
        the one measured last). Blocks outside the clip region are skipped. */
    void draw (juce::Graphics& g, juce::Rectangle<float> area);

    // What a parse made, for the owners that show it and for tests.
    enum class BlockType
    {
        paragraph,
        headline,
        bulletList,
        numberedList
    };

    int getNumBlocks() const noexcept { return (int) blocks.size(); }
    BlockType getBlockType (int index) const;
    /** The plain text of a block (list rows joined by "\n"); "" out of range. */
    juce::String getBlockText (int index) const;
    /** The styled text of a block or list row; null out of range. */
    const juce::AttributedString* getStyledText (int blockIndex, int row = 0) const;
    /** The links of the page in text order. */
    const juce::Array<MarkdownLink>& getLinks() const noexcept { return links; }

    /** How often the text was parsed and laid out (the owners' measure that drawing does neither). */
    int getNumParses() const noexcept { return numParses; }
    int getNumLayouts() const noexcept { return numLayouts; }

    /** Widest layout measured; wider widths are laid out at this width. */
    static constexpr float maxWidth = 100000.0f;

private:
    struct Block;
    class Reader;

    void layOut (float width);

    juce::String markdownCode;
    MarkdownDatabaseHolder* holder = nullptr;
    MarkdownLayout::StyleData styleData;
    juce::Result parseResult { juce::Result::fail ("Nothing parsed yet") };
    std::vector<std::unique_ptr<Block>> blocks;
    juce::Array<MarkdownLink> links;
    float lastWidth = -1.0f;
    float lastHeight = 0.0f;
    int numParses = 0;
    int numLayouts = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownRenderer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownRenderer)
};
} // namespace ovra
