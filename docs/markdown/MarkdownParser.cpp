#include "docs/markdown/MarkdownParser.h"

#include "docs/markdown/MarkdownDatabaseHolder.h"
#include "docs/markdown/MarkdownElements.h"
#include "ui/markdown/MarkdownUrl.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/util/OutsideText.h"
#include "vq_core/util/SafeFiles.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace ovra
{
namespace
{
juce::String toString (const std::u32string& text)
{
    if (text.empty())
        return {};

    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (text.data())),
                         juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (text.data() + text.size())));
}

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

/** The column width of a separator cell with ":": the decimal number after the first ":" held to
    0 .. 16384 while it is read, so that a number of any length neither overflows nor takes more
    than its digits to read. */
int fixedColumnWidth (const juce::String& cell)
{
    constexpr std::int64_t limit = 16384;
    const auto afterColon = cell.fromFirstOccurrenceOf (":", false, false); // the pointer below reads it
    auto p = afterColon.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    const bool negative = *p == '-';

    if (negative || *p == '+')
        ++p;

    std::int64_t value = 0;

    for (; isDigit (*p); ++p)
        value = std::min (limit + 1, value * 10 + (std::int64_t) (*p - '0'));

    return (int) (negative ? 0 : std::min (limit, value));
}

std::function<bool (const juce::URL&)>& webLinkOpener()
{
    static std::function<bool (const juce::URL&)> opener;
    return opener;
}
} // namespace

// ---------------------------------------------------------------------------------- cursor

MarkdownParser::Cursor::Cursor (const juce::String& t) : text (t), pointer (text.getCharPointer()) {}

MarkdownParser::Cursor::Cursor (const Cursor& other) : text (other.text), pointer (text.getCharPointer())
{
    *this = other;
}

MarkdownParser::Cursor& MarkdownParser::Cursor::operator= (const Cursor& other)
{
    const auto offset = other.pointer.getAddress() - other.text.getCharPointer().getAddress();
    text = other.text;
    pointer = juce::CharPointer_UTF8 (text.getCharPointer().getAddress() + offset);
    return *this;
}

juce::juce_wchar MarkdownParser::Cursor::next() noexcept
{
    return pointer.isEmpty() ? 0 : pointer.getAndAdvance();
}

void MarkdownParser::Cursor::advance (int numCodePoints) noexcept
{
    for (int i = 0; i < numCodePoints && ! pointer.isEmpty(); ++i)
        ++pointer;
}

void MarkdownParser::Cursor::skipWhitespace() noexcept
{
    while (! pointer.isEmpty() && juce::CharacterFunctions::isWhitespace (*pointer))
        ++pointer;
}

bool MarkdownParser::Cursor::matchIf (juce::juce_wchar c) noexcept
{
    if (! pointer.isEmpty() && *pointer == c)
    {
        ++pointer;
        return true;
    }

    return false;
}

bool MarkdownParser::Cursor::match (juce::juce_wchar c)
{
    if (pointer.isEmpty())
        return false;

    const auto actual = *pointer;

    if (actual != c)
    {
        auto end = pointer;

        for (int i = 0; i < 20 && ! end.isEmpty(); ++i)
            ++end;

        throw "Line " + juce::String (getLineNumber()) + " - Error at '" + juce::String (pointer, end) + "': Expected: "
            + juce::String::charToString (c) + ", Actual: " + juce::String::charToString (actual);
    }

    ++pointer;
    return true;
}

juce::String MarkdownParser::Cursor::readLine()
{
    const auto start = pointer;

    while (! pointer.isEmpty())
        if (pointer.getAndAdvance() == '\n')
            break;

    return juce::String (start, pointer);
}

bool MarkdownParser::Cursor::startsWith (const juce::String& prefix) const noexcept
{
    auto p = pointer;

    for (auto q = prefix.getCharPointer(); ! q.isEmpty();)
        if (p.isEmpty() || p.getAndAdvance() != q.getAndAdvance())
            return false;

    return true;
}

juce::String MarkdownParser::Cursor::textUpTo (const Cursor& later) const
{
    return juce::String (pointer, juce::CharPointer_UTF8 (later.pointer.getAddress()));
}

int MarkdownParser::Cursor::getLineNumber() const
{
    int line = 1;

    for (auto p = text.getCharPointer(); p.getAddress() < pointer.getAddress(); ++p)
        line += *p == '\n' ? 1 : 0;

    return line;
}

// ---------------------------------------------------------------------------------- styled text

void MarkdownParser::StyledText::append (const std::u32string& t, const juce::Font& font, juce::Colour colour)
{
    if (t.empty())
        return;

    const auto start = (int) text.size();
    text += t;

    if (! runs.empty() && runs.back().colour == colour && runs.back().font == font)
        runs.back().end = (int) text.size();
    else
        runs.push_back ({ start, (int) text.size(), font, colour });
}

void MarkdownParser::StyledText::append (juce::juce_wchar c, const juce::Font& font, juce::Colour colour)
{
    append (std::u32string (1, (char32_t) c), font, colour);
}

void MarkdownParser::StyledText::appendInLastStyle (const std::u32string& t)
{
    if (runs.empty())
        append (t, juce::Font(), juce::Colour (0xff000000));
    else
        append (t, juce::Font (runs.back().font), runs.back().colour);
}

void MarkdownParser::StyledText::setFont (const juce::Font& font)
{
    std::vector<Run> merged;

    for (auto r : runs)
    {
        r.font = font;

        if (! merged.empty() && merged.back().colour == r.colour)
            merged.back().end = r.end;
        else
            merged.push_back (r);
    }

    runs = std::move (merged);
}

juce::String MarkdownParser::StyledText::getText() const { return toString (text); }

juce::AttributedString MarkdownParser::StyledText::build (size_t from, size_t to) const
{
    // Halves joined: each join re-merges and copies what it holds once, so the whole costs n log n
    // where appending run by run cost n².
    if (to - from == 1)
    {
        const auto& r = runs[from];
        juce::AttributedString s;
        s.append (toString (text.substr ((size_t) r.start, (size_t) (r.end - r.start))), r.font, r.colour);
        return s;
    }

    const auto middle = from + (to - from) / 2;
    auto s = build (from, middle);
    s.append (build (middle, to));
    return s;
}

juce::AttributedString MarkdownParser::StyledText::toAttributedString() const
{
    auto s = runs.empty() ? juce::AttributedString() : build (0, runs.size());
    s.setJustification (juce::Justification::left);
    s.setWordWrap (juce::AttributedString::byWord);
    s.setLineSpacing (8.0f);
    return s;
}

// ---------------------------------------------------------------------------------- plug-ins

juce::Image MarkdownParser::ImageProvider::getImage (const MarkdownLink&, float width)
{
    // A width from a page or a caller is held to what an image can be.
    if (! (width >= 1.0f))
        return {};

    const auto w = (int) std::min (width, 16384.0f);

    // Every missing picture of a page shares one placeholder (a page of thousands of missing
    // pictures held one of 128 KB each); pictures are shared by reference and never drawn into.
    static std::mutex lock;
    static auto& shared = *new juce::Image(); // kept to the end: no picture is freed after JUCE's shutdown
    const std::lock_guard<std::mutex> held (lock);

    if (shared.isValid() && shared.getWidth() == w)
        return shared;

    juce::Image image (juce::Image::ARGB, w, 40, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff808080));
        g.setColour (juce::Colour (0xff000000));
        g.drawRect (image.getBounds(), 1);
        g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
        g.drawText ("Empty", image.getBounds(), juce::Justification::centred, true);
    }
    shared = image;
    return image;
}

juce::Image MarkdownParser::ImageProvider::resizeImageToWidth (const juce::Image& image, float width)
{
    // Not a number fails the comparison; a width beyond any picture is as good as the largest.
    if (! (width > 0.0f) || image.isNull())
        return {};

    width = std::min (width, (float) maxImageSide);
    const auto w = (int) width;

    if (image.getWidth() < w)
        return image;

    const auto h = (int) ((double) image.getHeight() / ((double) image.getWidth() / (double) width));
    return image.rescaled (std::max (10, w), juce::jlimit (10, (int) maxImageSide, h));
}

bool MarkdownParser::DefaultLinkResolver::linkWasClicked (const MarkdownLink& link)
{
    if (link.getType() == MarkdownLink::WebLink)
    {
        // Every text beginning with "http" is a web link, "httpx:..." and "http:evil" among them:
        // only the two web schemes reach the browser, which would start anything else it knows.
        const auto address = link.toString (MarkdownLink::UrlAndAnchor);

        if (! (address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://")))
            return false;

        const juce::URL url (address);

        if (auto& opener = webLinkOpener())
            opener (url);
        else
            url.launchInDefaultBrowser();

        return true;
    }

    if (link.getType() == MarkdownLink::AnchorLink && parent != nullptr)
        parent->openLink (link);

    return false;
}

void MarkdownParser::DefaultLinkResolver::setWebLinkOpener (std::function<bool (const juce::URL&)> opener)
{
    webLinkOpener() = std::move (opener);
}

// ---------------------------------------------------------------------------------- parser

// Every page the parser reads comes from outside, and its cursor steps over as many bytes as a lead
// byte announces: broken UTF-8 is repaired whichever way the page arrives.
MarkdownParser::MarkdownParser (const juce::String& markdownText)
    : markdownCode (MarkdownUrl::replaceAll (OutsideText::repaired (markdownText), "\r\n", "\n")), cursor (markdownCode)
{
    setImageProvider (new ImageProvider (this));
    setLinkResolver (new DefaultLinkResolver (this));
}

MarkdownParser::~MarkdownParser()
{
    elements.clear();
    masterReference.clear();
}

MarkdownParser::Element* MarkdownParser::getElement (int index) const noexcept { return elements[index]; }

MarkdownParser::ImageProvider* MarkdownParser::getImageProvider (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumImageProviders()) ? imageProviders[(size_t) index].get() : nullptr;
}

MarkdownParser::LinkResolver* MarkdownParser::getLinkResolver (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumLinkResolvers()) ? linkResolvers[(size_t) index].get() : nullptr;
}

juce::String MarkdownParser::readPageFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (SafeFiles::readBytes (file, bytes).failed())
        return {};

    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();

    if (std::memchr (data, 0, size) == nullptr)
        return OutsideText::fromBytes (data, size);

    // UTF-16 text holds NULs of its own; it is read as it stands.
    if (size >= 2 && ((juce::uint8) data[0] == 0xff || (juce::uint8) data[0] == 0xfe))
        return OutsideText::fromBytes (data, size);

    juce::MemoryOutputStream repaired (size + 16);

    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
            repaired.write ("\xef\xbf\xbd", 3);
        else
            repaired.writeByte (data[i]);
    }

    juce::Logger::writeToLog ("Markdown: " + file.getFullPathName() + " holds NUL bytes; they are shown as \xef\xbf\xbd");
    return OutsideText::fromBytes (repaired.getData(), repaired.getDataSize());
}

juce::Font MarkdownParser::getCodeFont (float height)
{
    return EmbeddedFonts::getFont (EmbeddedFonts::Face::SourceCodeProRegular, height);
}

namespace
{
/** Inserts after every entry of equal or higher priority (binary search), unless the id is there. */
template <typename Type>
void insertByPriority (std::vector<std::unique_ptr<Type>>& list, Type* newEntry)
{
    std::unique_ptr<Type> owned (newEntry);

    if (owned == nullptr)
        return;

    const auto id = owned->getId();

    for (const auto& existing : list)
        if (existing->getId() == id)
            return;

    const auto priority = owned->getPriority();
    const auto at = std::upper_bound (list.begin(), list.end(), priority,
                                      [] (int p, const std::unique_ptr<Type>& e) { return p > e->getPriority(); });
    list.insert (at, std::move (owned));
}
} // namespace

void MarkdownParser::clearResolvers()
{
    imageProviders.clear();
    linkResolvers.clear();
}

void MarkdownParser::setImageProvider (ImageProvider* newProvider) { insertByPriority (imageProviders, newProvider); }
void MarkdownParser::setLinkResolver (LinkResolver* newResolver) { insertByPriority (linkResolvers, newResolver); }

void MarkdownParser::setBaseFontSize (float newSize) noexcept { styleData.fontSize = MarkdownLayout::StyleData::clampFontSize (newSize); }

void MarkdownParser::setStyleData (const MarkdownLayout::StyleData& newStyle)
{
    styleData = newStyle;

    if (markdownCode.isNotEmpty())
        setNewText (markdownCode);
}

void MarkdownParser::setNewText (const juce::String& newText)
{
    // A new page starts plain and without the last page's header: an unclosed marker or header of
    // one page must not change how the next one reads.
    resetBlock();
    bold = italic = code = false;
    header = {};
    elements.clear();
    // Every walk of the parser steps through the page with JUCE's UTF-8 pointer, which trusts each
    // lead byte and steps past the end of a cut sequence: a page from a script or a caller that
    // read its bytes itself is repaired here, once, as the page files are when they are read.
    markdownCode = OutsideText::repaired (newText);
    cursor = Cursor (markdownCode);
    parse();
}

juce::String MarkdownParser::resolveLinkContent (const MarkdownLink& link)
{
    for (size_t i = 0; i < linkResolvers.size(); ++i)
    {
        const auto content = linkResolvers[i]->getContent (link);

        if (content.isNotEmpty())
            return content;
    }

    return "Can't resolve link " + link.toString (MarkdownLink::UrlAndAnchor);
}

juce::Image MarkdownParser::findImage (const MarkdownLink& link, float width)
{
    for (size_t i = 0; i < imageProviders.size(); ++i)
    {
        const auto image = imageProviders[i]->getImage (link, width);

        if (image.isValid())
            return image;
    }

    return {};
}

juce::Array<MarkdownLink> MarkdownParser::collectImageLinks() const
{
    juce::Array<MarkdownLink> links;

    for (auto* e : elements)
        e->appendImageLinks (links);

    return links;
}

MarkdownLink MarkdownParser::inCurrentPage (const MarkdownLink& link) const
{
    // "#usage" alone points into the page shown; asked of the resolvers, no file holds it.
    if (link.getType() == MarkdownLink::AnchorLink && currentLink.getType() != MarkdownLink::AnchorLink
        && currentLink.toString (MarkdownLink::UrlOnly).isNotEmpty())
        return currentLink.withAnchor (link.toString (MarkdownLink::AnchorWithHash));

    return link;
}

bool MarkdownParser::openLink (const MarkdownLink& linkAsWritten)
{
    const auto link = inCurrentPage (linkAsWritten);

    if (currentLink.toString (MarkdownLink::UrlOnly) == link.toString (MarkdownLink::UrlOnly))
    {
        currentLink = link;
        navigateToAnchor();
        return true;
    }

    const auto previousAnchor = currentLink.toString (MarkdownLink::AnchorWithHash);
    currentLink = link;

    // By index: a resolver may open a link itself (an anchor through the default resolver).
    for (size_t i = 0; i < linkResolvers.size(); ++i)
        if (linkResolvers[i]->linkWasClicked (link))
            return true;

    setNewText (MarkdownUrl::replaceAll (resolveLinkContent (link), "\r\n", "\n"));

    const auto anchor = link.toString (MarkdownLink::AnchorWithHash);

    if (! (anchor.isNotEmpty() && anchor == previousAnchor))
        navigateToAnchor();

    return true;
}

// ---------------------------------------------------------------------------------- blocks

void MarkdownParser::parse()
{
    try
    {
        if (cursor.startsWith ("---"))
            parseHeader();

        while (! cursor.isAtEnd())
            parseBlock();

        if (footerEnabled && (elements.isEmpty() || dynamic_cast<ContentFooter*> (elements.getLast()) == nullptr))
            elements.add (new ContentFooter (*this, header));

        parseResult = juce::Result::ok();
    }
    catch (const juce::String& message)
    {
        parseResult = juce::Result::fail (message);
    }
}

void MarkdownParser::resetBlock()
{
    currentBlock = {};
    currentLinks.clearQuick();
}

void MarkdownParser::resetFont()
{
    currentFont = styleData.font.withHeight (clampedFontSize());
    currentColour = styleData.textColour;
    resetBlock();
}

bool MarkdownParser::endsParagraph (juce::juce_wchar c) noexcept
{
    return c == 0 || c == '\n' || c == '!' || c == '#' || c == '-' || c == '>' || c == '|' || isDigit (c);
}

void MarkdownParser::parseHeader()
{
    cursor.advance (3);
    cursor.match ('\n');

    juce::StringArray lines;

    while (! cursor.startsWith ("---"))
    {
        const auto line = cursor.readLine().trim();

        if (line.isEmpty())
            break;

        lines.add (line);
    }

    header = {};

    for (const auto& line : lines)
    {
        if (line.containsChar (':') && ! line.startsWithChar ('-'))
        {
            YamlHeader::Item item;
            item.key = line.upToFirstOccurrenceOf (":", false, false).trim();
            const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();

            if (value.isNotEmpty())
                item.values.add (value);

            header.items.add (item);
            continue;
        }

        const auto value = line.containsChar ('-') ? line.fromFirstOccurrenceOf ("-", false, false).trim() : juce::String();

        if (value.isEmpty())
            throw juce::String ("Error at YAML Header parsing: no value");

        if (header.items.isEmpty())
            throw juce::String ("Error at YAML Header parsing: no item for list");

        header.items.getReference (header.items.size() - 1).values.add (value);
    }

    cursor.match ('-');
    cursor.match ('-');
    cursor.match ('-');
    cursor.match ('\n');

    const auto keyword = header.getFirstKeyword();

    if (keyword.isNotEmpty())
    {
        juce::AttributedString title;
        const auto height = MarkdownLayout::StyleData::clampFontSize (styleData.fontSize * 3.0f * 0.5f + 21.0f);
        title.append (keyword, styleData.getBoldFont().withHeight (height), styleData.headlineColour);
        elements.add (new Headline (*this, 1, header.getIcon(), title, true));
    }
}

void MarkdownParser::parseBlock()
{
    switch (cursor.peek())
    {
        case '\n': cursor.next(); break;
        case '!':
            if (cursor.startsWith ("!["))
                elements.add (parseImage().release());
            else
                parseText();
            break;
        case '#': parseHeadline(); break;
        case '$': parseButton(); break;
        case '-': parseBulletList(); break;
        case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': parseEnumeration(); break;
        case '>': parseComment(); break;
        case '`':
            if (cursor.startsWith ("```"))
                parseCode();
            else
                parseText();
            break;
        case '|': parseTable(); break;
        default: parseText(); break;
    }
}

void MarkdownParser::parseText()
{
    resetFont();
    currentColour = styleData.textColour.withAlpha ((juce::uint8) 0xcc);
    readInlineText();

    while (! endsParagraph (cursor.peek()))
        readInlineText();

    elements.add (new TextBlock (*this, currentBlock.toAttributedString()));
}

void MarkdownParser::parseComment()
{
    resetFont();
    cursor.next();
    cursor.matchIf (' ');
    readInlineText();
    elements.add (new Comment (*this, currentBlock.toAttributedString()));
}

void MarkdownParser::parseHeadline()
{
    resetBlock();
    currentColour = juce::Colour (0xff90ffb1);

    int level = 0;

    while (cursor.matchIf ('#'))
        ++level;

    const auto height = level < 4 ? 21.0f - 7.0f * (float) level + styleData.fontSize * 1.5f : styleData.fontSize * 1.2f;
    currentFont = styleData.getBoldFont().withHeight (MarkdownLayout::StyleData::clampFontSize (height));

    // Blanks only: a "#" alone on its line is an empty headline, not the headline of the
    // paragraph below it.
    while (cursor.matchIf (' ') || cursor.matchIf ('\t'))
    {
    }

    juce::String imageLink;

    if (cursor.peek() == '!')
    {
        cursor.match ('!');
        cursor.match ('[');

        while (! cursor.isAtEnd() && cursor.next() != ']')
        {
        }

        cursor.match ('(');
        const auto start = cursor;

        while (! cursor.isAtEnd() && cursor.peek() != ')')
            cursor.next();

        imageLink = start.textUpTo (cursor);
        cursor.matchIf (')');
    }

    {
        // A headline keeps its own sizes: its bold words are not matched to the regular face.
        struct InHeadline
        {
            explicit InHeadline (bool& f) : flag (f) { flag = true; }
            ~InHeadline() { flag = false; }
            bool& flag;
        } scope (inHeadline);

        readInlineText();
    }

    bold = false;
    const bool first = elements.isEmpty();
    elements.add (new Headline (*this, juce::jmin (level, 4), imageLink, currentBlock.toAttributedString(), first));
}

void MarkdownParser::parseBulletList()
{
    juce::Array<juce::AttributedString> rows;
    juce::Array<juce::Array<LinkSpan>> rowLinks;

    while (cursor.peek() == '-')
    {
        cursor.next();
        cursor.matchIf (' ');
        resetBlock();
        resetFont();
        readInlineText();
        rows.add (currentBlock.toAttributedString());
        rowLinks.add (currentLinks);
    }

    elements.add (new BulletPointList (*this, rows, rowLinks));
    currentFont = styleData.font.withHeight (clampedFontSize());
}

void MarkdownParser::parseEnumeration()
{
    juce::Array<juce::AttributedString> rows;
    juce::Array<juce::Array<LinkSpan>> rowLinks;

    for (;;)
    {
        if (! isDigit (cursor.peek()))
        {
            elements.add (new EnumerationList (*this, rows, rowLinks));
            currentFont = styleData.font.withHeight (clampedFontSize());
            return;
        }

        const auto start = cursor;

        while (isDigit (cursor.peek()))
        {
            cursor.next();
            cursor.matchIf (' ');
        }

        if (cursor.peek() != '.')
        {
            cursor = start;

            if (! rows.isEmpty())
                elements.add (new EnumerationList (*this, rows, rowLinks));

            parseText();
            return;
        }

        cursor.next();
        cursor.matchIf (' ');
        resetBlock();
        resetFont();

        while (! endsParagraph (cursor.peek()))
            readInlineText();

        rows.add (currentBlock.toAttributedString());
        rowLinks.add (currentLinks);
    }
}

void MarkdownParser::parseButton()
{
    cursor.match ('$');
    cursor.match ('[');

    auto start = cursor;

    while (! cursor.isAtEnd() && cursor.peek() != ']')
        cursor.next();

    const auto text = start.textUpTo (cursor);
    juce::String url;

    if (! cursor.isAtEnd())
    {
        cursor.next();
        cursor.match ('(');
        start = cursor;

        while (! cursor.isAtEnd() && cursor.peek() != ')')
            cursor.next();

        url = start.textUpTo (cursor);
        cursor.matchIf (')');
    }

    elements.add (new ActionButton (*this, text, url));
}

std::unique_ptr<MarkdownParser::ImageElement> MarkdownParser::parseImage()
{
    cursor.match ('!');
    cursor.match ('[');

    auto start = cursor;

    while (! cursor.isAtEnd() && cursor.peek() != ']')
        cursor.next();

    const auto altText = start.textUpTo (cursor);
    cursor.match (']');
    cursor.match ('(');
    start = cursor;

    while (! cursor.isAtEnd() && cursor.peek() != ')')
        cursor.next();

    const auto urlText = start.textUpTo (cursor);
    cursor.match (')');
    return std::make_unique<ImageElement> (*this, altText, urlText);
}

void MarkdownParser::parseCode()
{
    cursor.match ('`');
    cursor.match ('`');
    cursor.match ('`');

    const auto start = cursor;
    int backticks = 0;

    while (backticks < 3)
    {
        if (cursor.isAtEnd())
            throw juce::String ("end tag ``` missing");

        backticks = cursor.next() == '`' ? backticks + 1 : 0;
    }

    auto text = start.textUpTo (cursor).dropLastCharacters (3);

    static const std::pair<const char*, int> kinds[] = { { "cpp", 1 }, { "javascript", 2 }, { "!javascript", 3 },
                                                         { "!!javascript", 4 }, { "floating-tile", 5 }, { "xml", 6 },
                                                         { "snippet", 7 }, { "scriptcontent", 8 } };
    int kind = 0;

    for (const auto& [keyword, k] : kinds)
    {
        if (text.startsWith (keyword))
        {
            kind = k;
            text = text.substring ((int) strlen (keyword));
            break;
        }
    }

    elements.add (new CodeBlock (*this, text.trim(), kind));
}

void MarkdownParser::readTableRow (juce::Array<TableCell>& cells, bool isHeader)
{
    // Made once a row: a row of a million bars made a bold face (and its lock) for every one.
    const auto headerFont = isHeader ? styleData.getBoldFont() : juce::Font();

    while (! cursor.isAtEnd() && cursor.peek() != '\n')
    {
        cursor.next();
        cursor.matchIf (' ');
        resetFont();

        TableCell cell;

        if (cursor.startsWith ("!["))
        {
            cell.imageLink = parseImage()->imageUrl;
        }
        else
        {
            readInlineText();

            if (isHeader && currentBlock.length() > 0)
                currentBlock.setFont (headerFont);
        }

        if (currentBlock.length() == 0 && cell.imageLink.getType() == MarkdownLink::EmptyLink)
            continue;

        cell.content = currentBlock.toAttributedString();
        cell.linkSpans = currentLinks;
        cells.add (cell);
    }
}

void MarkdownParser::parseTable()
{
    juce::Array<TableCell> headerCells;
    juce::Array<int> columnWidths;
    juce::Array<juce::Array<TableCell>> rows;

    readTableRow (headerCells, true);

    if (cursor.isAtEnd() || (cursor.peek() == '\n' && [c = cursor]() mutable { c.next(); return c.isAtEnd(); }()))
        throw juce::String ("Table lines needed");

    cursor.next();

    while (! cursor.isAtEnd() && cursor.peek() != '\n')
    {
        resetBlock();
        readInlineText();
        const auto cell = currentBlock.getText().trim();
        int width = 0;

        if (cell.containsChar (':'))
        {
            width = 100000 + fixedColumnWidth (cell);
        }
        else
        {
            if (! cell.containsOnly ("-=_ "))
                throw "Table lines illegal text: " + cell;

            width = cell.length();
        }

        if (width != 0)
            columnWidths.add (width);
    }

    cursor.next();

    if (cursor.isAtEnd())
        throw juce::String ("No table rows defined");

    while (cursor.peek() == '|')
    {
        juce::Array<TableCell> row;
        readTableRow (row, false);

        // A juce::Array holds room for eight items once it holds one: a table of many two-cell
        // rows held four times the cells it has.
        row.minimiseStorageOverheads();
        rows.add (std::move (row));
        cursor.next();
    }

    elements.add (new MarkdownTable (*this, headerCells, columnWidths, rows));
}

// ---------------------------------------------------------------------------------- inline

void MarkdownParser::setBold (bool shouldBeBold)
{
    bold = shouldBeBold;
    const auto height = MarkdownLayout::StyleData::clampFontSize (currentFont.getHeight());
    currentFont = (bold ? styleData.getBoldFont() : styleData.font).withHeight (height);
}

void MarkdownParser::setItalic (bool shouldBeItalic)
{
    italic = shouldBeItalic;
    currentFont = italic ? getItalicVariantOfFont (currentFont) : getPlainVariantOfFont (currentFont);
}

void MarkdownParser::toggleCode()
{
    code = ! code;

    const auto height = currentFont.getHeight();
    const auto style = currentFont.getTypefaceStyle();
    const bool wasBold = style.contains ("Bold");
    const bool wasItalic = style.contains ("Italic") || style.contains ("Oblique");
    const bool wasUnderlined = currentFont.isUnderlined();

    if (code)
    {
        currentFont = getCodeFont();
        currentColour = styleData.textColour;
    }
    else
    {
        currentFont = styleData.font.withHeight (clampedFontSize());
        currentColour = styleData.textColour.withAlpha ((juce::uint8) 0xcc);
    }

    currentFont = currentFont.withHeight (height);
    currentFont.setBold (wasBold);
    currentFont.setItalic (wasItalic);
    currentFont.setUnderline (wasUnderlined);
}

void MarkdownParser::readLink()
{
    std::u32string linkText, target;
    bool textIsCode = false, closed = false, hasTarget = false;

    while (! cursor.isAtEnd())
    {
        const auto c = cursor.next();

        if (c == ']')
        {
            closed = true;
            break;
        }

        if (c == '`')
            textIsCode = true;
        else
            linkText += (char32_t) c;
    }

    if (closed && cursor.matchIf ('('))
    {
        while (! cursor.isAtEnd())
        {
            const auto c = cursor.next();

            if (c == ')')
            {
                hasTarget = true;
                break;
            }

            target += (char32_t) c;
        }
    }

    auto text = toString (linkText);

    if (text.toLowerCase().startsWith ("button: "))
        text = text.substring (8);

    if (! hasTarget)
    {
        std::u32string plain (U"[");
        plain += linkText;
        plain += U"]";
        currentBlock.appendInLastStyle (plain);
        return;
    }

    const auto start = currentBlock.length();
    const auto size = clampedFontSize();
    currentFont = textIsCode ? getCodeFont (size) : styleData.font.withHeight (size);
    currentFont.setUnderline (true);

    std::u32string shown;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        shown += (char32_t) p.getAndAdvance();

    currentBlock.append (shown, currentFont, juce::Colour (0xff90ffb1));
    currentFont.setUnderline (false);
    currentFont = code ? getCodeFont (size) : styleData.font.withHeight (size);

    LinkSpan span;
    span.valid = true;
    span.url = MarkdownLink (holder != nullptr ? holder->getDatabaseRootDirectory() : juce::File(), toString (target));
    span.displayString = text;
    span.urlRange = { start, start + (int) shown.size() };
    currentLinks.add (span);
}

const juce::Font& MarkdownParser::textFont()
{
    if (inHeadline || code || ! (bold || italic))
        return currentFont;

    // One scaled font for a run of characters: the block merges neighbours of equal fonts.
    if (! (capMatchedFor == currentFont))
    {
        capMatchedFor = currentFont;
        capMatchedFont = styleData.withRegularCapHeight (currentFont);
    }

    return capMatchedFont;
}

void MarkdownParser::readInlineText (int)
{
    for (;;)
    {
        const auto c = cursor.next();

        switch (c)
        {
            case 0:
            case '\n':
            case '\r':
                return;

            case ' ':
                currentBlock.append (cursor.matchIf (' ') ? (juce::juce_wchar) '\n' : (juce::juce_wchar) ' ', textFont(), currentColour);
                break;

            case '*':
                if (code)
                    currentBlock.append (c, textFont(), currentColour);
                else if (cursor.matchIf ('*'))
                    setBold (! bold);
                else
                    setItalic (! italic);
                break;

            case '[':
                if (code)
                    currentBlock.append (c, textFont(), currentColour);
                else
                    readLink();
                break;

            case '`': toggleCode(); break;

            case '|':
                if (! code)
                    return;

                currentBlock.append (c, textFont(), currentColour);
                break;

            default: currentBlock.append (c, textFont(), currentColour); break;
        }
    }
}
} // namespace ovra
