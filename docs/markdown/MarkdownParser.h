#pragma once

#include "docs/markdown/MarkdownLink.h"
#include "docs/markdown/YamlHeader.h"
#include "ui/markdown/MarkdownLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace juce
{
class Drawable;
}

namespace ovra
{
class MarkdownDatabaseHolder;

/** The markdown parser of the documentation: it reads the framework's markdown dialect (a YAML
    header, headlines, paragraphs, comments, lists, tables, code fences, images, action buttons,
    and inside them bold, italic, code spans, links and forced line breaks) into a list of elements
    (MarkdownElements.h), and owns the image providers and link resolvers through which pages get
    their pictures and the text behind their links.

    Parsing never throws out of the parser: an error ends the parse, getParseResult tells why and
    the elements read before it stay. Every reader is linear in the text it reads.

    One thread at a time (the message thread in the browser); the static HTML helpers touch no
    parser state and may be called from any thread. */
class MarkdownParser
{
public:
    // --- Records --------------------------------------------------------------------------------

    /** One link inside a block of text: its target, the text shown, the characters of the block
        it covers, and the area it takes once laid out (in the element's coordinates). */
    struct LinkSpan
    {
        bool valid = false;
        juce::Rectangle<float> area;
        MarkdownLink url;
        juce::String tooltip;
        juce::String displayString;
        juce::Range<int> urlRange;
    };

    /** One cell of a table: its text, the image it shows instead (type EmptyLink when none) and
        the links of its text, then what the table's layout makes of it. */
    struct TableCell
    {
        juce::AttributedString content;
        MarkdownLink imageLink;
        juce::Array<LinkSpan> linkSpans;

        // What the table's layout fills in: the cell's place in its row, its column's width entry,
        // its layout, its rectangle in the row and its picture.
        int index = 0;
        int length = 0;
        MarkdownLayout layout;
        juce::Rectangle<float> area;
        juce::Image img;
    };

    /** The reading position: a copy of the text and a pointer into it, one code point at a time. */
    class Cursor
    {
    public:
        Cursor() = default;
        explicit Cursor (const juce::String& text);

        Cursor (const Cursor& other);
        Cursor& operator= (const Cursor& other);

        /** The code point at the cursor; 0 at the end. */
        juce::juce_wchar peek() const noexcept { return *pointer; }
        bool isAtEnd() const noexcept { return pointer.isEmpty(); }

        /** Consumes one code point and returns it (0 at the end, where nothing moves). */
        juce::juce_wchar next() noexcept;

        void advance (int numCodePoints) noexcept;
        void advance (const juce::String& textOfThatLength) noexcept { advance (textOfThatLength.length()); }

        /** Consumes white space (JUCE's rule, line ends included). */
        void skipWhitespace() noexcept;

        /** Consumes the next code point when it is c. */
        bool matchIf (juce::juce_wchar c) noexcept;

        /** Consumes the next code point and checks it: false at the end; a different character throws
            "Line " + line + " - Error at '" + the 20 characters from it + "': Expected: " + c +
            ", Actual: " + the character. */
        bool match (juce::juce_wchar c);

        /** Everything up to and including the next "\n", or to the end. */
        juce::String readLine();

        /** Whether the text at the cursor begins with the text. */
        bool startsWith (const juce::String& text) const noexcept;

        /** The text from here up to (not including) the position of the other cursor on the same text. */
        juce::String textUpTo (const Cursor& later) const;

        /** The 1-based line of the cursor (counts the line ends before it). */
        int getLineNumber() const;

    private:
        juce::String text;
        juce::CharPointer_UTF8 pointer { text.getCharPointer() };
    };

    // --- Plug-ins ---------------------------------------------------------------------------------

    /** The base of every image provider; itself the placeholder: a grey 40-pixel bar that says
        "Empty" for every image asked for with a width. */
    class ImageProvider
    {
    public:
        explicit ImageProvider (MarkdownParser* parentToUse) : parent (parentToUse) {}

        virtual int getPriority() const { return 0; }
        virtual ~ImageProvider() = default;

        /** A null image means that this provider has no picture for the link. The placeholder is
            null for a width below one pixel (or not a number), else as wide as asked (at most 16384
            pixels) and 40 high: 0xff808080 in a black frame, "Empty" centred in Oxygen Bold 14. */
        virtual juce::Image getImage (const MarkdownLink& link, float width);

        /** A new provider of the same kind and settings for another parser, owned by the caller. */
        virtual ImageProvider* clone (MarkdownParser* newParent) const { return new ImageProvider (newParent); }

        virtual juce::Identifier getId() const { return "EmptyImageProvider"; }

        /** The scaling the file, web and cache providers share: a width of 0 (or not a finite
            positive number) gives a null image, a null image stays null, an image narrower than
            the width (as an integer) is returned as it is; any other is rescaled to
            max (10, width) x max (10, height / (image width / width)). */
        static juce::Image resizeImageToWidth (const juce::Image& image, float width);

        MarkdownParser* parent = nullptr;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageProvider)
    };

    /** The base of every link resolver: turns a link into markdown text, or takes its click. */
    class LinkResolver
    {
    public:
        LinkResolver() = default;
        virtual ~LinkResolver() = default;

        /** The markdown text behind the link; empty when this resolver cannot supply it. */
        virtual juce::String getContent (const MarkdownLink& link) = 0;
        virtual LinkResolver* clone (MarkdownParser* newParent) const = 0;
        virtual juce::Identifier getId() const = 0;

        /** The link as this resolver would have it. */
        virtual MarkdownLink adjustLink (const MarkdownLink& link) const { return link; }

        /** A text this resolver adds about itself; none here. */
        virtual juce::String getAuxText() const { return {}; }

        virtual int getPriority() const = 0;

        /** True when the resolver took the click (and nothing else should open the link). */
        virtual bool linkWasClicked (const MarkdownLink&) { return false; }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkResolver)
    };

    /** The resolver every parser starts with: no content; a web link whose address begins with
        "http://" or "https://" (in any letter case) opens in the browser (and is taken), one with
        any other address is not opened (and not taken); an anchor is handed to the parser's
        openLink (and not taken). */
    class DefaultLinkResolver : public LinkResolver
    {
    public:
        explicit DefaultLinkResolver (MarkdownParser* parentToUse) : parent (parentToUse) {}

        juce::String getContent (const MarkdownLink&) override { return {}; }
        LinkResolver* clone (MarkdownParser* newParent) const override { return new DefaultLinkResolver (newParent); }
        juce::Identifier getId() const override { return "DefaultLinkResolver"; }
        int getPriority() const override { return 0; }
        bool linkWasClicked (const MarkdownLink& link) override;

        /** What opens web addresses: the default browser unless a test or a headless host replaces
            it (an empty function restores the browser). Message thread. */
        static void setWebLinkOpener (std::function<bool (const juce::URL&)> opener);

    private:
        MarkdownParser* parent;
    };

    // --- The other kinds (MarkdownLinkResolvers.h, MarkdownImageProviders.h) --------------------

    class FileLinkResolver;
    class FolderTocCreator;
    class FileBasedImageProvider;
    class URLImageProvider;
    class GlobalPathProvider;

    // --- Elements (declared in MarkdownElements.h) ------------------------------------------------

    class Element;
    class TextBlock;
    class Comment;
    class Headline;
    class BulletPointList;
    class EnumerationList;
    class CodeBlock;
    class MarkdownTable;
    class ImageElement;
    class ActionButton;
    class ContentFooter;

    /** The colouring of snippet listings (docs/code/). */
    class SnippetTokeniser;

    // --- The parser -------------------------------------------------------------------------------

    /** Keeps the text with every "\r\n" read as "\n" and registers the placeholder image provider
        and the default link resolver. Nothing is parsed yet. */
    explicit MarkdownParser (const juce::String& markdownText);
    virtual ~MarkdownParser();

    /** Reads from the cursor into elements (see setNewText); the outcome goes to getParseResult. */
    virtual void parse();

    /** Scrolls to the current link's anchor; nothing here. */
    virtual void navigateToAnchor() {}

    /** Another anchor of the same page only moves to it; another page is offered to the resolvers'
        linkWasClicked and otherwise read from resolveLinkContent. Returns true. */
    virtual bool openLink (const MarkdownLink& link);

    /** An anchor-only link ("#usage") as the page shown with that anchor, when a page with an
        address is shown; any other link as it is. */
    MarkdownLink inCurrentPage (const MarkdownLink& link) const;

    /** Replaces the text (as it is, line ends untouched), drops every element, the header and the
        inline style state, and parses. */
    void setNewText (const juce::String& newText);

    /** The first non-empty content the resolvers give, else "Can't resolve link " + the url with
        its anchor. Never throws. */
    juce::String resolveLinkContent (const MarkdownLink& link);

    /** The first valid image of the providers, highest priority first; null when none has one. */
    juce::Image findImage (const MarkdownLink& link, float width);

    /** The image links of every element, in order. */
    juce::Array<MarkdownLink> collectImageLinks() const;

    juce::String getCurrentText() const { return markdownCode; }

    /** Sets the base font size (held to 0.1 .. 10000) without parsing again. */
    void setBaseFontSize (float newSize) noexcept;

    /** Copies the style and parses the text again when there is one. */
    void setStyleData (const MarkdownLayout::StyleData& newStyle);
    const MarkdownLayout::StyleData& getStyleData() const noexcept { return styleData; }

    /** Takes ownership. A provider or resolver whose id is already registered is deleted instead;
        any other goes after every entry of equal or higher priority. */
    void setImageProvider (ImageProvider* newProvider);
    void setLinkResolver (LinkResolver* newResolver);

    /** The registered provider that is a GlobalPathProvider, or null. */
    GlobalPathProvider* getGlobalPathProvider() const noexcept;

    /** Deletes every provider and resolver (an owner that installs its own set starts with this). */
    void clearResolvers();

    int getNumImageProviders() const noexcept { return (int) imageProviders.size(); }
    ImageProvider* getImageProvider (int index) const noexcept;
    int getNumLinkResolvers() const noexcept { return (int) linkResolvers.size(); }
    LinkResolver* getLinkResolver (int index) const noexcept;

    /** The documentation whose root folder inline links are made against; null for none. */
    void setDatabaseHolder (MarkdownDatabaseHolder* newHolder) noexcept { holder = newHolder; }
    MarkdownDatabaseHolder* getDatabaseHolder() const noexcept { return holder; }

    /** Append a footer element after every parse. */
    void setFooterEnabled (bool shouldBeEnabled) noexcept { footerEnabled = shouldBeEnabled; }

    juce::Result getParseResult() const { return parseResult; }
    const YamlHeader& getHeader() const noexcept { return header; }
    const MarkdownLink& getCurrentLink() const noexcept { return currentLink; }

    int getNumElements() const noexcept { return (int) elements.size(); }
    /** Null out of range. */
    Element* getElement (int index) const noexcept;

    // --- HTML helpers (any thread) -----------------------------------------------------------------

    /** The HTML of a styled text, run by run: an underlined run (a link) becomes an "a" element whose
        href is the placeholder "{LINK" + n + "}" (n the counter, then incremented); otherwise a run
        whose style says "Bold" a "b", an italic run an "i", a run in the code face ("Source Code
        Pro") a "code" element, any other run its bare text. Run texts are escaped (escapeHtml) and
        "\n" becomes "<br>", so page text never becomes markup. */
    static juce::String createHtmlFromStyledText (const juce::AttributedString& text, int& linkCounter);

    /** The same with the text's links as the parser found them (in text order): the link with
        index i becomes "{LINK" linkCounter + i "}", whatever runs JUCE merged (two links side by
        side share one underlined run), and linkCounter moves on by the number of links. */
    static juce::String createHtmlFromStyledText (const juce::AttributedString& text, int& linkCounter,
                                                  const juce::Array<LinkSpan>& links);

    /** "<" + tag, a blank and the attributes when there are any, ">", the content, "</" + tag +
        ">\n". The content and the attributes go in as they are: they are HTML already. */
    static juce::String writeHtmlElement (const juce::String& content, const juce::String& tag,
                                          const juce::String& attributes = {});

    /** The characters of one attribute run, escaped, with every "\n" as "<br>"; empty for an index
        that names no run. */
    static juce::String getAttributeText (const juce::AttributedString& text, int attributeIndex);

    /** The text with "&", "<" and ">" written as entities; inside an attribute value (between double
        quotes) the double quote too. */
    static juce::String escapeHtml (const juce::String& text, bool insideAttribute = false);

    // --- Pictures ---------------------------------------------------------------------------------

    /** No picture is made larger than this on a side: one that big costs a gigabyte already. */
    static constexpr int maxImageSide = 16384;

    /** The drawable drawn to fit (in proportion, centred, opacity 1) a cleared ARGB image
        max (10, width) wide and width x (its height / its width) high; null for no drawable, a
        drawable without area, or a width that is not a finite number. Neither side exceeds
        maxImageSide (the other shrinks in proportion). */
    static juce::Image renderDrawableToImage (const juce::Drawable* drawable, float width);

    /** SVG texts larger than this, or nested deeper than maxSvgDepth elements, make no drawable. */
    static constexpr int maxSvgBytes = 4 * 1024 * 1024;
    static constexpr int maxSvgDepth = 256;

    /** The deepest nesting of elements in an XML text, read without recursion in one pass
        (comments, CDATA, processing instructions, declarations and quoted attribute values are
        skipped); stops counting once it passes limit. */
    static int getXmlDepth (const juce::String& xml, int limit = maxSvgDepth);

    /** The drawable of an SVG text, or null when it is larger than maxSvgBytes, deeper than
        maxSvgDepth (checked before JUCE's recursive reader sees it) or no SVG. Message thread. */
    static std::unique_ptr<juce::Drawable> parseSvg (const juce::String& svgText);

    /** The face code runs are set in (the embedded Source Code Pro Regular) at a height. */
    static juce::Font getCodeFont (float height = 14.0f);

    /** A page file's text as SafeFiles::readText reads it, except that every NUL byte becomes
        U+FFFD (a NUL would end the text, and the page with it, without a word); the console names
        a file that holds any. Empty when the file can't be read. */
    static juce::String readPageFile (const juce::File& file);

protected:
    /** The styled text of the block being read. JUCE's attributed string re-merges all of its runs
        and copies its whole text on every append, which a block of many runs turns quadratic; this
        keeps the same runs (neighbours of equal font and colour merged) and builds the attributed
        string once, when the element is made. */
    class StyledText
    {
    public:
        void append (const std::u32string& text, const juce::Font& font, juce::Colour colour);
        void append (juce::juce_wchar c, const juce::Font& font, juce::Colour colour);

        /** With the font and colour of the last run (the default font and opaque black first). */
        void appendInLastStyle (const std::u32string& text);

        void setFont (const juce::Font& font);
        int length() const noexcept { return (int) text.size(); }
        juce::String getText() const;

        /** Left justified, wrapped by word, line spacing 8. */
        juce::AttributedString toAttributedString() const;

    private:
        struct Run
        {
            int start, end;
            juce::Font font;
            juce::Colour colour;
        };

        juce::AttributedString build (size_t from, size_t to) const;

        std::u32string text;
        std::vector<Run> runs;
    };

    juce::OwnedArray<Element> elements;
    juce::String markdownCode;
    bool footerEnabled = false;
    MarkdownDatabaseHolder* holder = nullptr;
    YamlHeader header;
    MarkdownLink currentLink;
    bool bold = false, italic = false, code = false;
    juce::Colour currentColour;
    juce::Font currentFont;
    bool inHeadline = false;
    juce::Font capMatchedFor, capMatchedFont; ///< textFont's last answer and the font it was for
    MarkdownLayout::StyleData styleData;
    Cursor cursor;
    juce::Result parseResult { juce::Result::fail ("Nothing parsed yet") };
    std::vector<std::unique_ptr<ImageProvider>> imageProviders;
    StyledText currentBlock;
    juce::Array<LinkSpan> currentLinks;
    std::vector<std::unique_ptr<LinkResolver>> linkResolvers;

private:
    // Block readers.
    void parseHeader();
    void parseBlock();
    void parseText();
    void parseComment();
    void parseHeadline();
    void parseBulletList();
    void parseEnumeration();
    void parseButton();
    std::unique_ptr<ImageElement> parseImage();
    void parseCode();
    void parseTable();
    void readTableRow (juce::Array<TableCell>& cells, bool isHeader);

    // Inline reader.
    void readInlineText (int unused = 0);

    /** The font characters of inline text are set in: currentFont, with a bold or italic face
        outside headlines scaled so that its capitals match the regular face's. */
    const juce::Font& textFont();
    void readLink();
    void toggleCode();
    void setBold (bool shouldBeBold);
    void setItalic (bool shouldBeItalic);

    void resetBlock();
    void resetFont();
    float clampedFontSize() const noexcept { return MarkdownLayout::StyleData::clampFontSize (styleData.fontSize); }

    /** Whether a character ends a paragraph or a list item when it begins the next line. */
    static bool endsParagraph (juce::juce_wchar c) noexcept;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownParser)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownParser)
};
} // namespace ovra
