#pragma once

#include "docs/markdown/MarkdownParser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** One block of a parsed page. Every element the parser makes starts with a copy of the links of
    the block being read; it points back to its parser, which owns it. What the kinds draw and
    measure lives with their views (docs/elements/); until a kind has one it draws nothing and
    measures 0. Message thread. */
class MarkdownParser::Element
{
public:
    explicit Element (MarkdownParser& parentToUse);
    virtual ~Element();

    virtual void draw (juce::Graphics& g, juce::Rectangle<float> area) = 0;
    virtual float getHeightForWidth (float width) = 0;
    virtual int getTopMargin() = 0;

    /** The component that shows the element, owned by the caller; null unless a kind has one. */
    virtual juce::Component* createComponent (int maxWidth);

    /** A text about the element; empty for every kind. */
    virtual juce::String getElementText() const { return {}; }

    /** Marks where the search text occurs; nothing unless a kind searches. */
    virtual void searchInContent (const juce::String& searchText);

    /** Appends the element's image links. */
    virtual void appendImageLinks (juce::Array<MarkdownLink>& links) const;

    /** The element's text without styles. */
    virtual juce::String getPlainText() const = 0;

    virtual void prepareLinksForHtmlExport (const juce::String& base);
    virtual juce::String generateHtml() const { return {}; }

    // --- Search -----------------------------------------------------------------------------------

    /** The places of the search text in the text, left to right and not overlapping, as ranges of
        characters counted without the line breaks unless countLineBreaks (so that they name glyphs
        of a layout, which has none for line breaks). Exact and case-sensitive; a search text of one
        character or none finds nothing. Linear in the text's length, whatever the search text. */
    static juce::Array<juce::Range<int>> findOccurrences (const juce::String& text, const juce::String& searchText,
                                                          bool countLineBreaks);

    /** Replaces searchResults by the boxes of the search text's occurrences in the styled text: one
        layout of it at lastWidth, moved down by the top margin, and for each occurrence the
        bounds of its glyphs, blanks included. An empty search text or a miss leaves none. */
    void highlightSearchResults (const juce::AttributedString& text, const juce::String& searchText);

    /** When selected, a faint band in the contrasting colour of the style's background (alpha 0x0c)
        over the area and 6 pixels above and below it; then every search box moved by the area's
        corner, filled in red at alpha 0x7f and outlined, with rounded corners. */
    void drawHighlights (juce::Graphics& g, juce::Rectangle<float> area) const;

    // Fields in their order.
    juce::Array<LinkSpan> linkSpans;
    bool selected = false;
    juce::Array<juce::Rectangle<float>> searchResults;
    MarkdownParser* parent;
    float lastWidth = -1.0f;
    float cachedHeight = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Element)
};

/** Shared by the kinds that have not got their drawing yet: nothing drawn, no height. */
#define OVRA_MARKDOWN_ELEMENT_WITHOUT_VIEW                          \
    void draw (juce::Graphics&, juce::Rectangle<float>) override {} \
    float getHeightForWidth (float) override { return 0.0f; }

/** A paragraph. */
class MarkdownParser::TextBlock : public MarkdownParser::Element
{
public:
    TextBlock (MarkdownParser& parent, const juce::AttributedString& text);

    OVRA_MARKDOWN_ELEMENT_WITHOUT_VIEW
    int getTopMargin() override { return 10; }
    juce::String getPlainText() const override { return content.getText(); }

    juce::AttributedString content;
    MarkdownLayout layout;
    float margin = 5.0f;
    float lastHeight = -1.0f;
};

/** A line beginning with ">". */
class MarkdownParser::Comment : public MarkdownParser::Element
{
public:
    Comment (MarkdownParser& parent, const juce::AttributedString& text);

    OVRA_MARKDOWN_ELEMENT_WITHOUT_VIEW
    int getTopMargin() override { return 0; }
    juce::String getPlainText() const override { return content.getText(); }

    float margin = 12.0f;
    float lastHeight = -1.0f;
    MarkdownLayout layout;
    juce::AttributedString content;
};

/** A line beginning with "#" (level 1 to 4), or the header's first keyword. */
class MarkdownParser::Headline : public MarkdownParser::Element
{
public:
    /** The anchor is "#" and the text in lower case with every blank a "-". */
    Headline (MarkdownParser& parent, int level, const juce::String& imageLinkText, const juce::AttributedString& text, bool isFirst);

    OVRA_MARKDOWN_ELEMENT_WITHOUT_VIEW
    int getTopMargin() override { return 0; }
    juce::String getPlainText() const override { return content.getText(); }
    void appendImageLinks (juce::Array<MarkdownLink>& links) const override;

    juce::AttributedString content;
    MarkdownLayout layout;
    int level;
    bool isFirst;
    MarkdownLink imageLink;
    juce::String anchorText;
    float anchorY = 0.0f;
};

/** Rows of a list: each its text, a layout of it and its links. */
struct MarkdownListRow
{
    juce::AttributedString content;
    MarkdownLayout layout;
    juce::Array<MarkdownParser::LinkSpan> links;
};

/** Lines beginning with "-". */
class MarkdownParser::BulletPointList : public MarkdownParser::Element
{
public:
    /** Rows beyond the link lists given get no links. */
    BulletPointList (MarkdownParser& parent, const juce::Array<juce::AttributedString>& rows,
                     const juce::Array<juce::Array<LinkSpan>>& rowLinks);

    OVRA_MARKDOWN_ELEMENT_WITHOUT_VIEW
    int getTopMargin() override { return 10; }
    /** The rows' texts, one per line. */
    juce::String getPlainText() const override;

    std::vector<MarkdownListRow> rows;
};

/** Lines beginning with a number and ".". */
class MarkdownParser::EnumerationList : public MarkdownParser::BulletPointList
{
public:
    using BulletPointList::BulletPointList;
};

/** Text between lines of three backticks, with its kind (0 plain, 1 cpp, 2 javascript, ...). */
class MarkdownParser::CodeBlock : public MarkdownParser::Element
{
public:
    CodeBlock (MarkdownParser& parent, const juce::String& code, int kind);
    ~CodeBlock() override;

    OVRA_MARKDOWN_ELEMENT_WITHOUT_VIEW
    int getTopMargin() override { return 0; }
    juce::String getPlainText() const override { return code; }

    bool useSnapshot = true;
    std::unique_ptr<juce::Component> component;
    juce::String code;
    juce::Image snapshot;
    int kind = 0;
    float lastHeight = -1.0f;
};

/** Lines beginning with "|". A column width above 100000 is a fixed width of (width - 100000)
    pixels, any other a weight among the weighted columns. */
class MarkdownParser::MarkdownTable : public MarkdownParser::Element
{
public:
    MarkdownTable (MarkdownParser& parent, const juce::Array<TableCell>& headerCells, const juce::Array<int>& columnWidths,
                   const juce::Array<juce::Array<TableCell>>& rows);

    OVRA_MARKDOWN_ELEMENT_WITHOUT_VIEW
    int getTopMargin() override { return 10; }
    /** The cells of a row joined by " | ", one row per line, the header first. */
    juce::String getPlainText() const override;
    void appendImageLinks (juce::Array<MarkdownLink>& links) const override;

    juce::Array<TableCell> headerCells;
    juce::Array<int> columnWidths;
    juce::Array<juce::Array<TableCell>> rows;
};

/** "![alt](url)". Its own link span names the image, with the alt text as its text. */
class MarkdownParser::ImageElement : public MarkdownParser::Element
{
public:
    ImageElement (MarkdownParser& parent, const juce::String& altText, const juce::String& urlText);

    OVRA_MARKDOWN_ELEMENT_WITHOUT_VIEW
    int getTopMargin() override { return 30; }
    juce::String getPlainText() const override { return altText; }
    void appendImageLinks (juce::Array<MarkdownLink>& links) const override;

    juce::String altText;
    MarkdownLink imageUrl;
};

/** "$[text](url)": a button that opens the url. Its button and the look-and-feel of it are made
    with its view. */
class MarkdownParser::ActionButton : public MarkdownParser::Element
{
public:
    ActionButton (MarkdownParser& parent, const juce::String& text, const juce::String& url);
    ~ActionButton() override;

    OVRA_MARKDOWN_ELEMENT_WITHOUT_VIEW
    int getTopMargin() override { return 0; }
    juce::String getPlainText() const override { return text; }

    juce::String text;
    juce::String url;
    std::unique_ptr<juce::Button> button;
    std::unique_ptr<juce::LookAndFeel> buttonLookAndFeel;
};

/** The footer of a page, made from its header after every parse when the parser asks for one. */
class MarkdownParser::ContentFooter : public MarkdownParser::Element
{
public:
    ContentFooter (MarkdownParser& parent, const YamlHeader& header);

    OVRA_MARKDOWN_ELEMENT_WITHOUT_VIEW
    int getTopMargin() override { return 30; }
    juce::String getPlainText() const override { return {}; }

    YamlHeader header;
    MarkdownLayout::StyleData styleData;
};

#undef OVRA_MARKDOWN_ELEMENT_WITHOUT_VIEW
} // namespace ovra
