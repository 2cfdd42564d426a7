#pragma once

#include "docs/markdown/MarkdownDataBase.h"
#include "docs/markdown/MarkdownParser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
class MarkdownCodeComponentBase;

/** One block of a parsed page. Every element the parser makes starts with a copy of the links of
    the block being read; it points back to its parser, which owns it. What the kinds draw and
    measure lives with their views (docs/elements/, and docs/code/ for code blocks, which draw
    through the code components). Message thread. */
class MarkdownParser::Element
{
public:
    explicit Element (MarkdownParser& parentToUse);
    virtual ~Element();

    virtual void draw (juce::Graphics& g, juce::Rectangle<float> area) = 0;
    virtual float getHeightForWidth (float width) = 0;
    virtual int getTopMargin() = 0;

    /** The component that shows the element instead of draw, owned by the element and kept until
        it dies; null unless a kind has one. */
    virtual juce::Component* createComponent (int maxWidth);

    /** Whether the component can be dropped and made again without loss, so that a page places
        it only while the element is in or near the visible area. False but for listings. */
    virtual bool canReleaseComponent() const { return false; }

    /** Drops the component createComponent made (it leaves its parent first), except one that
        holds the keyboard focus when keepFocused is set; nothing for kinds that cannot release. */
    virtual void releaseComponent (bool keepFocused) { juce::ignoreUnused (keepFocused); }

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

    /** generateHtml with every placeholder "{LINK" + n + "}" replaced by the HTML path of link span
        n (each occurrence); when base names an existing folder the link is first made anew on it.
        A placeholder that names no span stays as it is. One pass over the HTML. */
    juce::String getHtmlWithLinks (const juce::String& base) const;

    // --- Shared by the kinds ----------------------------------------------------------------------

    /** The widest picture an element asks the image providers for. */
    static constexpr float maxImageWidth = 16384.0f;

    /** A width handed to a layout: not a number, infinite or negative counts as 0. */
    static float sanitiseWidth (float width) noexcept;

    /** The parser's image for the link at the width, or none (without asking) when the width is
        above maxImageWidth: a picture that wide would cost gigabytes. */
    juce::Image findLimitedImage (const MarkdownLink& link, float width) const;

    /** The style's font at its font size (held to 0.1 .. 10000). */
    juce::Font getStyleFont() const;

    /** The style's font size over 17: the unit of the elements' scaled lengths. */
    float getSizeUnit() const;

    // --- Search -----------------------------------------------------------------------------------

    /** The places of the search text in the text, left to right and not overlapping, as ranges of
        characters counted without the line breaks unless countLineBreaks (so that they name glyphs
        of a layout, which has none for line breaks). Exact and case-sensitive; a search text of one
        character or none finds nothing. Linear in the text's length, whatever the search text. */
    static juce::Array<juce::Range<int>> findOccurrences (const juce::String& text, const juce::String& searchText,
                                                          bool countLineBreaks);

    /** The boxes of the search text's occurrences in the styled text laid out at the width: one
        layout of it (only when there is a match), and for each occurrence the bounds of its
        glyphs, blanks included. None for an empty search text or a miss. */
    static juce::Array<juce::Rectangle<float>> findMatchBoxes (const juce::AttributedString& text, const juce::String& searchText,
                                                               float width);

    /** Replaces searchResults by findMatchBoxes at lastWidth, moved down by the top margin. */
    void highlightSearchResults (const juce::AttributedString& text, const juce::String& searchText);

    /** When selected, a faint band in the contrasting colour of the style's background (alpha 0x0c)
        over the area and 6 pixels above and below it; then every search box moved by the area's
        corner, filled in red at alpha 0x7f and outlined, with rounded corners. */
    void drawHighlights (juce::Graphics& g, juce::Rectangle<float> area) const;

    /** The search boxes of drawHighlights alone (those meeting the clip). */
    void drawSearchResults (juce::Graphics& g, juce::Rectangle<float> area) const;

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

/** Shared by the kinds whose drawing lives elsewhere: nothing drawn, no height. */
#define OVRA_MARKDOWN_ELEMENT_WITHOUT_VIEW                          \
    void draw (juce::Graphics&, juce::Rectangle<float>) override {} \
    float getHeightForWidth (float) override { return 0.0f; }

/** A paragraph. */
class MarkdownParser::TextBlock : public MarkdownParser::Element
{
public:
    TextBlock (MarkdownParser& parent, const juce::AttributedString& text);

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    /** The layout height + twice the padding; the same width again costs no layout. */
    float getHeightForWidth (float width) override;
    int getTopMargin() override { return 10; }
    void searchInContent (const juce::String& searchText) override;
    juce::String getPlainText() const override { return content.getText(); }
    juce::String generateHtml() const override;

    juce::AttributedString content;
    MarkdownLayout layout;
    float padding = 5.0f;
    float lastLayoutWidth = -1.0f;
    float lastLayoutHeight = -1.0f;
};

/** A line beginning with ">". */
class MarkdownParser::Comment : public MarkdownParser::Element
{
public:
    Comment (MarkdownParser& parent, const juce::AttributedString& text);

    /** A grey panel with a darker stripe at its left; the text inset by p = padding units. */
    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    float getHeightForWidth (float width) override;
    int getTopMargin() override;
    void searchInContent (const juce::String& searchText) override;
    juce::String getPlainText() const override { return content.getText(); }
    juce::String generateHtml() const override;

    /** The inset p in pixels: padding units of fontSize / 17. */
    float getInset() const;

    float padding = 12.0f;
    float lastLayoutWidth = -1.0f;
    float lastLayoutHeight = -1.0f;
    MarkdownLayout layout;
    juce::AttributedString content;
};

/** A line beginning with "#" (level 1 to 4), or the header's first keyword. */
class MarkdownParser::Headline : public MarkdownParser::Element
{
public:
    /** The anchor is "#" and the text in lower case with every blank a "-". */
    Headline (MarkdownParser& parent, int level, const juce::String& imageLinkText, const juce::AttributedString& text, bool isFirst);

    /** The icon (when found), a grey rule under levels 1 to 3, the text. */
    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    /** Lays out on every call (and fetches the icon at the text's height). */
    float getHeightForWidth (float width) override;
    int getTopMargin() override;
    void searchInContent (const juce::String& searchText) override;
    juce::String getPlainText() const override { return content.getText(); }
    void appendImageLinks (juce::Array<MarkdownLink>& links) const override;
    juce::String generateHtml() const override;

    /** The space above the text: none for the first element of a page. */
    float getGap() const;

    juce::AttributedString content;
    MarkdownLayout layout;
    int level;
    bool isFirst;
    MarkdownLink imageLink;
    juce::String anchorText;
    float anchorY = 0.0f;
    juce::Image img;
};

/** Rows of a list: each its text, a layout of it and its links. */
struct MarkdownListRow
{
    juce::AttributedString content;
    MarkdownLayout layout;
    juce::Array<MarkdownParser::LinkSpan> links;
    float height = 0.0f; ///< of layout, once laid out
};

/** Lines beginning with "-". */
class MarkdownParser::BulletPointList : public MarkdownParser::Element
{
public:
    /** Rows beyond the link lists given get no links. */
    BulletPointList (MarkdownParser& parent, const juce::Array<juce::AttributedString>& rows,
                     const juce::Array<juce::Array<LinkSpan>>& rowLinks);

    /** A bullet before every row. */
    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    /** 2 x topPadding + a rowGap and the layout height per row; rebuilds linkSpans from the rows. */
    float getHeightForWidth (float width) override;
    int getTopMargin() override { return 10; }
    void searchInContent (const juce::String& searchText) override;
    /** "- " and the row's text per line. */
    juce::String getPlainText() const override;
    /** One "li" per row inside getListTag; one link counter through all rows. */
    juce::String generateHtml() const override;
    virtual juce::String getListTag() const { return "ul"; }

    /** Where the row texts start: 1.2 x fontSize in. */
    float getIndent() const;

    float topPadding = 8.0f;
    float rowGap = 10.0f;
    std::vector<MarkdownListRow> rows;
    float lastLayoutWidth = -1.0f;
    float lastLayoutHeight = -1.0f;

protected:
    /** The rows and their markers: bullets, or the numbers from 1 (those written are not used). */
    void drawRows (juce::Graphics& g, juce::Rectangle<float> area, bool numbered);
};

/** Lines beginning with a number and ".". */
class MarkdownParser::EnumerationList : public MarkdownParser::BulletPointList
{
public:
    using BulletPointList::BulletPointList;

    /** The number from 1 before every row. */
    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    /** The number from 1, ". " and the row's text per line. */
    juce::String getPlainText() const override;
    juce::String getListTag() const override { return "ol"; }
};

/** Text between lines of three backticks, with the syntax its fence word gives
    (MarkdownCodeComponentBase::Syntax: 0 plain, 1 cpp, 2 javascript, ...). A code component shows
    it (the coloured listing, or for a floating-tile block the picture of its tile), and the block
    measures, searches and exports its images through one. Message thread, except
    appendImageLinks. */
class MarkdownParser::CodeBlock : public MarkdownParser::Element
{
public:
    /** A listing has no links of its own, whatever the block before it had. */
    CodeBlock (MarkdownParser& parent, const juce::String& code, int kind);
    ~CodeBlock() override;

    /** Nothing while the component sits on a page (it paints itself there); a page drawn without
        one, as a help text into a picture, gets the block painted at the area's corner: by its
        own component when it has one, else, in the clip only, by one listing shared by all
        blocks without one (so that drawing makes no component). */
    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    /** The component's preferred height + 20 (the component is laid out at the width); a listing
        without a component is measured without making one. */
    float getHeightForWidth (float width) override;

    /** For a listing painted into a picture: a click at the position (from the corner of the area
        it was drawn in, laid out at lastWidth) on its expand button expands it and has the page
        laid out again. False when nothing was expanded. */
    bool expandAt (juce::Point<int> position);
    int getTopMargin() override { return 20; }

    /** The kept component (made on the first call), sized to maxWidth by its preferred height. */
    juce::Component* createComponent (int maxWidth) override;

    /** A listing's component can go (its expanded state stays with the block); a floating-tile
        block keeps its picture. */
    bool canReleaseComponent() const override;
    void releaseComponent (bool keepFocused) override;

    /** Whether the listing was expanded (by its button, a click into its picture or before its
        component was released). */
    bool isExpanded() const;

    /** One box per occurrence (two characters or more, line breaks counted), the bounds of its
        characters in the block's own component, or in one listing shared by all blocks without
        one, moved down by 10; no component is made per block, and a text the code lacks costs
        only the containment test. */
    void searchInContent (const juce::String& searchText) override;

    /** Any thread (the export's worker): the component is made and sized to 800 under the
        message-thread lock, taken over the calling thread, so that a thread asked to exit stops
        waiting and adds nothing. */
    void appendImageLinks (juce::Array<MarkdownLink>& links) const override;

    juce::String getPlainText() const override { return code; }

    /** MarkdownCodeComponentBase::getHtmlForCode of the block. */
    juce::String generateHtml() const override;

    /** A new component for the block: the picture of a floating-tile block, the listing of any
        other. */
    std::unique_ptr<MarkdownCodeComponentBase> createCodeComponent() const;

    /** The widest a component is laid out (the widest page). */
    static constexpr int maxComponentWidth = 100000;

    juce::String code;
    int kind = 0;

    /** Made when the block is placed on a page or asked for its images (a floating-tile block
        also by its first layout); a listing's goes when the page releases it. */
    mutable std::unique_ptr<MarkdownCodeComponentBase> codeComponent;

    /** Whether the listing was expanded without a component, or had been when it was released. */
    bool expanded = false;

private:
    juce::Component* layOutComponent (int maxWidth) const;
};

/** Lines beginning with "|". A column width above 100000 is a fixed width of (width - 100000)
    pixels, any other a weight among the weighted columns. */
class MarkdownParser::MarkdownTable : public MarkdownParser::Element
{
public:
    MarkdownTable (MarkdownParser& parent, const juce::Array<TableCell>& headerCells, const juce::Array<int>& columnWidths,
                   const juce::Array<juce::Array<TableCell>>& rows);

    /** A grey body, a darker header strip, column lines below the header and a line under every
        row. */
    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    /** 20 + the height of the header and of every row, each as high as its tallest cell. */
    float getHeightForWidth (float width) override;
    int getTopMargin() override { return 10; }
    /** "Table": the cells are not copied. */
    juce::String getPlainText() const override { return "Table"; }
    /** The matches in the header's and rows' text cells, boxed where the cells draw their text
        (from the last layout); cells that show a picture have none. */
    void searchInContent (const juce::String& searchText) override;
    void appendImageLinks (juce::Array<MarkdownLink>& links) const override;
    juce::String generateHtml() const override;

    /** What a row keeps of its last layout. */
    struct RowMetrics
    {
        float padding = 8.0f;
        int rowIndex = -1;
        float rowHeight = -1.0f;
        int totalLength = 0;
    };

    juce::Array<TableCell> headerCells;
    juce::Array<int> columnWidths;
    juce::Array<juce::Array<TableCell>> rows;
    RowMetrics headerMetrics;
    std::vector<RowMetrics> rowMetrics;
    float lastLayoutWidth = -1.0f;
    float lastLayoutHeight = -1.0f;

private:
    void layoutRow (juce::Array<TableCell>& cells, RowMetrics& metrics, float width, float& y);
    void drawRow (juce::Graphics& g, const juce::Array<TableCell>& cells, juce::Rectangle<float> strip) const;
};

/** "![alt](url)": a picture from the parser's image providers, drawn unscaled. Its one link span
    names the image (with the alt text as its text), whatever links the block before it had, so
    that its HTML's "{LINK0}" is the picture. A link whose file name ends in "gif" (lower case)
    makes the element 50 pixels taller and gets a play overlay (GifPlayer, docs/elements/). */
class MarkdownParser::ImageElement : public MarkdownParser::Element
{
public:
    class GifPlayer;

    ImageElement (MarkdownParser& parent, const juce::String& altText, const juce::String& urlText);
    ~ImageElement() override;

    /** The picture with its top-left corner at the area's corner less half the top margin. */
    void draw (juce::Graphics& g, juce::Rectangle<float> area) override;
    /** The picture's height (+ gifExtraHeight for a GIF), 0 without one. A picture is fetched for
        every new width, and again while there is none. */
    float getHeightForWidth (float width) override;
    int getTopMargin() override { return 30; }
    /** The GIF's player, made on the first call and sized to the picture + gifExtraHeight (at least
        50 x 50); null for other pictures. */
    juce::Component* createComponent (int maxWidth) override;
    juce::String getPlainText() const override { return altText; }
    void appendImageLinks (juce::Array<MarkdownLink>& links) const override;
    /** An "img" element with the placeholder "{LINK0}" as its source and, when the link's size
        hint lowers a width of 2000, a max-width style (a percentage for a fraction). */
    juce::String generateHtml() const override;

    static constexpr int gifExtraHeight = 50;

    std::unique_ptr<GifPlayer> gifPlayer;
    bool isGif = false;
    juce::Image img;
    float lastLayoutWidth = -1.0f;
    juce::String altText;
    MarkdownLink imageUrl;
};

/** "$[text](url)": a button that opens the url. It has no links of its own; a click opens the
    url on a later message, and not at all when the element is gone by then. */
class MarkdownParser::ActionButton : public MarkdownParser::Element, public juce::Button::Listener
{
public:
    /** Draws the button in the page's style. */
    class ButtonLookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        explicit ButtonLookAndFeel (MarkdownParser& parentToUse) : parent (&parentToUse) {}

        void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool isOver, bool isDown) override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool isOver, bool isDown) override;

        MarkdownParser* parent;
    };

    ActionButton (MarkdownParser& parent, const juce::String& text, const juce::String& url);
    ~ActionButton() override;

    /** Nothing: the button draws itself. */
    void draw (juce::Graphics&, juce::Rectangle<float>) override {}
    float getHeightForWidth (float) override { return (float) getButtonHeight(); }
    int getTopMargin() override { return 20; }
    /** The button, made on the first call min (maxWidth, 200) wide; later calls return it as it is. */
    juce::Component* createComponent (int maxWidth) override;
    juce::String getPlainText() const override { return text; }
    void buttonClicked (juce::Button*) override;

    /** The font's height at the style's size, as an integer, + 20. */
    int getButtonHeight() const;

    ButtonLookAndFeel blaf;
    std::unique_ptr<juce::TextButton> button;
    juce::String text;
    juce::String url;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ActionButton)
};

/** The footer of a page, made from its header after every parse when the parser asks for one:
    the author and date from the header, a button to the page's discussion (web addresses only)
    and one to the next page of the documentation's table of contents. Its component
    (ContentFooter::Content, docs/elements/) is made on the first layout. It has no link spans. */
class MarkdownParser::ContentFooter : public MarkdownParser::Element
{
public:
    class Content;

    /** Where the footer leads, read from the parser's documentation on demand. */
    struct FooterLinks
    {
        MarkdownLink currentLink;
        MarkdownLink nextLink;
        MarkdownLink discussionLink;
        juce::String nextTitle;
    };

    ContentFooter (MarkdownParser& parent, const YamlHeader& header);
    ~ContentFooter() override;

    /** Nothing: the component draws the footer. */
    void draw (juce::Graphics&, juce::Rectangle<float>) override {}
    /** Sizes the component to the width; 4 button heights. */
    float getHeightForWidth (float width) override;
    int getTopMargin() override { return 30; }
    /** The footer's component, made with the footer links on the first call and sized
        maxWidth x 4 button heights on every call. */
    juce::Component* createComponent (int maxWidth) override;
    juce::String getPlainText() const override { return metadata.getText(); }
    /** The "content-footer" block: the discussion link (or the documentation's base address, or
        "#"), "Next: " with the next page and the header's author and date. */
    juce::String generateHtml() const override;

    /** Without a documentation holder all links are empty. Else the current link without anchor;
        as next page the first entry after the current page's own entries (its anchors) in the
        table of contents, an empty link after the last page, or the current link itself when the
        page is not listed; and the page's discussion link when it is a web address. */
    FooterLinks getFooterLinks() const;

    /** The page's discussion link in the documentation, kept only when it is a web link whose
        address begins with "http://" or "https://" (any letter case); an empty link otherwise and
        without a holder. */
    MarkdownLink findDiscussionLink (const MarkdownLink& pageLink) const;

    /** Twice the integer height of the style's font. */
    int getButtonHeight() const;

    /** Appends the search entries of a database item's titled children (as the database's search
        index has them) and returns false, so that a walk over the database visits every item. */
    static bool addSearchEntries (const MarkdownDataBase::Item& item, juce::Array<juce::var>& searchItems);

    std::unique_ptr<Content> footerContent;
    juce::AttributedString metadata;
    YamlHeader header;
    MarkdownLayout::StyleData styleData;
};

#undef OVRA_MARKDOWN_ELEMENT_WITHOUT_VIEW
} // namespace ovra
