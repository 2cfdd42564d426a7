#include "docs/renderer/MarkdownRenderer.h"

#include "docs/markdown/MarkdownDatabaseHolder.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <cmath>

namespace ovra
{
namespace
{
constexpr float paragraphMargin = 5.0f;
constexpr float listIndent = 24.0f;
constexpr float rowGap = 2.0f;
constexpr int maxHeadlineLevel = 4;

/** The headline font grows a quarter of the base size per level above the fourth. */
float headlineHeight (float fontSize, int level)
{
    return fontSize * (1.0f + 0.25f * (float) (maxHeadlineLevel - level));
}

/** "1. " and longer numbers: the length of the marker with its blank, 0 for no marker. */
int numberMarkerLength (const juce::String& line)
{
    int i = 0;

    while (i < line.length() && i < 9 && juce::CharacterFunctions::isDigit (line[i]))
        ++i;

    if (i == 0 || line[i] != '.' || line[i + 1] != ' ')
        return 0;

    return i + 2;
}

std::vector<juce::juce_wchar> toCodePoints (const juce::String& text)
{
    std::vector<juce::juce_wchar> chars;
    chars.reserve ((size_t) text.length());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        chars.push_back (p.getAndAdvance());

    return chars;
}

/** The next position of one character, remembering the last answer: searches from positions that
    only grow reuse it, so a line full of unclosed "[" or "(" is read in linear time. */
struct NextChar
{
    const std::vector<juce::juce_wchar>& chars;
    juce::juce_wchar c;
    int searchedFrom = -1;
    int foundAt = -1;

    int from (int start)
    {
        if (searchedFrom >= 0 && start >= searchedFrom && (foundAt < 0 || start <= foundAt))
            return foundAt;

        searchedFrom = start;
        foundAt = -1;

        for (int i = start; i < (int) chars.size(); ++i)
        {
            if (chars[(size_t) i] == c)
            {
                foundAt = i;
                break;
            }
        }

        return foundAt;
    }
};

/** The number of "#" that begin the line. */
int headlineLevel (const juce::String& line)
{
    int level = 0;

    for (auto p = line.getCharPointer(); *p == '#'; ++p)
        ++level;

    return level;
}

bool isBulletLine (const juce::String& line)
{
    return (line.startsWith ("- ") || line.startsWith ("* ") || line.startsWith ("+ "));
}
} // namespace

// ---------------------------------------------------------------------------------- blocks

struct MarkdownRenderer::Block
{
    BlockType type = BlockType::paragraph;
    float topMargin = paragraphMargin;
    float indent = 0.0f;
    juce::Array<juce::AttributedString> rows;
    juce::Array<juce::AttributedString> markers;
    juce::StringArray plainRows;

    std::vector<juce::TextLayout> rowLayouts;
    std::vector<juce::TextLayout> markerLayouts;
    juce::Array<float> rowHeights;
    float height = 0.0f;

    void layOut (float width)
    {
        rowLayouts.assign ((size_t) rows.size(), {});
        markerLayouts.assign ((size_t) markers.size(), {});
        rowHeights.clearQuick();
        height = 0.0f;

        const float contentWidth = juce::jmax (1.0f, width - indent);

        for (int i = 0; i < rows.size(); ++i)
        {
            auto& layout = rowLayouts[(size_t) i];
            layout.createLayout (rows.getReference (i), contentWidth);
            float h = layout.getHeight();

            if (i < markers.size())
            {
                auto& m = markerLayouts[(size_t) i];
                m.createLayout (markers.getReference (i), juce::jmax (1.0f, indent));
                h = juce::jmax (h, m.getHeight());
            }

            rowHeights.add (h);
            height += h + (i > 0 ? rowGap : 0.0f);
        }
    }

    void draw (juce::Graphics& g, juce::Rectangle<float> area, const juce::Rectangle<float>& clip)
    {
        float y = area.getY();

        for (int i = 0; i < (int) rowLayouts.size(); ++i)
        {
            const auto h = rowHeights[i];
            const juce::Rectangle<float> row (area.getX(), y, area.getWidth(), h);

            if (row.intersects (clip))
            {
                if (i < (int) markerLayouts.size())
                    markerLayouts[(size_t) i].draw (g, row.withWidth (indent));

                rowLayouts[(size_t) i].draw (g, row.withTrimmedLeft (indent));
            }

            y += h + rowGap;
        }
    }
};

// ---------------------------------------------------------------------------------- reading

/** Reads the text line by line into blocks; the inline styles of a block start plain. */
class MarkdownRenderer::Reader
{
public:
    Reader (const MarkdownLayout::StyleData& s, MarkdownDatabaseHolder* h, juce::Array<MarkdownLink>& l)
        : style (s), holder (h), links (l)
    {
    }

    std::vector<std::unique_ptr<Block>> read (const juce::String& text)
    {
        juce::StringArray lines;
        lines.addLines (text);

        for (const auto& rawLine : lines)
        {
            const auto line = rawLine.trimStart();

            if (line.isEmpty())
            {
                finishParagraph();
                currentList = nullptr;
                continue;
            }

            if (line.startsWithChar ('#'))
            {
                finishParagraph();
                currentList = nullptr;
                addHeadline (line);
                continue;
            }

            if (isBulletLine (line))
            {
                addListRow (BlockType::bulletList, juce::String::fromUTF8 ("\xe2\x80\xa2"), line.substring (2));
                continue;
            }

            if (const int n = numberMarkerLength (line); n > 0)
            {
                addListRow (BlockType::numberedList, line.substring (0, n - 1), line.substring (n));
                continue;
            }

            if (currentList != nullptr && rawLine.startsWithChar (' ') && ! currentList->rows.isEmpty())
            {
                // An indented line goes on with the list row above it.
                auto& row = currentList->rows.getReference (currentList->rows.size() - 1);
                row.append (" ", bodyFont(), style.textColour);
                currentList->plainRows.set (currentList->plainRows.size() - 1,
                                            currentList->plainRows[currentList->plainRows.size() - 1] + " " + readInline (line, row, bodyFont(), style.textColour));
                continue;
            }

            currentList = nullptr;
            paragraphLines.add (rawLine);
        }

        finishParagraph();
        return std::move (blocks);
    }

private:
    juce::Font bodyFont() const { return style.font.withHeight (style.fontSize); }

    juce::Font styled (const juce::Font& base, bool bold, bool italic, bool code, bool underline) const
    {
        auto f = code ? EmbeddedFonts::getFont (EmbeddedFonts::Face::SourceCodeProRegular, base.getHeight()) : base;

        if (bold)
            f = getBoldVariantOfFont (f);

        if (italic)
            f = getItalicVariantOfFont (f);

        f.setUnderline (underline);
        return f;
    }

    /** Appends the line's text with its inline styles; returns the plain text it appended. */
    juce::String readInline (const juce::String& line, juce::AttributedString& target, const juce::Font& base, juce::Colour colour)
    {
        // Texts are cut from the code points as whole ranges: JUCE strings grow by exactly what is
        // appended, so building them a character at a time would be quadratic in a long line.
        const auto chars = toCodePoints (line);
        const int length = (int) chars.size();
        auto at = [&] (int i) { return i >= 0 && i < length ? chars[(size_t) i] : (juce::juce_wchar) 0; };
        auto text = [&] (int from, int to)
        {
            return to > from ? juce::String (juce::CharPointer_UTF32 (chars.data() + from), juce::CharPointer_UTF32 (chars.data() + to))
                             : juce::String();
        };
        NextChar closeBracket { chars, ']' }, closeParen { chars, ')' };

        juce::StringArray plain, run;
        int pendingFrom = -1;
        bool bold = false, italic = false, code = false;

        auto keep = [&] (int i)
        {
            if (pendingFrom < 0)
                pendingFrom = i;
        };
        auto commit = [&] (int upTo)
        {
            if (pendingFrom >= 0 && upTo > pendingFrom)
                run.add (text (pendingFrom, upTo));

            pendingFrom = -1;
        };
        auto flush = [&] (int upTo)
        {
            commit (upTo);

            if (run.isEmpty())
                return;

            const auto runText = run.joinIntoString ({});
            target.append (runText, styled (base, bold, italic, code, false), colour);
            plain.add (runText);
            run.clearQuick();
        };

        for (int i = 0; i < length; ++i)
        {
            const auto c = chars[(size_t) i];

            if (c == '`')
            {
                flush (i);
                code = ! code;
            }
            else if (c == '*' && ! code)
            {
                flush (i);

                if (at (i + 1) == '*')
                {
                    ++i;
                    bold = ! bold;
                }
                else
                {
                    italic = ! italic;
                }
            }
            else if (c == ' ' && at (i + 1) == ' ' && i + 2 >= length)
            {
                // Two blanks at the end of a line break it there.
                commit (i);
                run.add ("\n");
                ++i;
            }
            else if (c == '[' && ! code)
            {
                const int close = closeBracket.from (i + 1);
                const int targetEnd = close > 0 && at (close + 1) == '(' ? closeParen.from (close + 2) : -1;

                if (targetEnd < 0)
                {
                    keep (i);
                    continue;
                }

                flush (i);
                const auto linkText = text (i + 1, close);
                const auto linkTarget = text (close + 2, targetEnd);
                target.append (linkText, styled (base, bold, italic, false, true), style.linkColour);
                plain.add (linkText);

                links.add (holder != nullptr ? MarkdownLink (holder->getDatabaseRootDirectory(), linkTarget)
                                             : MarkdownLink::createWithoutRoot (linkTarget));
                i = targetEnd;
            }
            else
            {
                keep (i);
            }
        }

        flush (length);
        return plain.joinIntoString ({});
    }

    void finishParagraph()
    {
        if (paragraphLines.isEmpty())
            return;

        auto b = std::make_unique<Block>();
        b->type = BlockType::paragraph;
        juce::AttributedString text;
        juce::StringArray plain;

        for (int i = 0; i < paragraphLines.size(); ++i)
        {
            auto line = paragraphLines[i];
            const bool breaks = line.endsWith ("  ");
            line = line.trimEnd();

            if (breaks && i + 1 < paragraphLines.size())
                line << "  ";
            else if (i + 1 < paragraphLines.size())
                line << " ";

            plain.add (readInline (line, text, bodyFont(), style.textColour));
        }

        b->rows.add (text);
        b->plainRows.add (plain.joinIntoString ({}).trimEnd());
        blocks.push_back (std::move (b));
        paragraphLines.clear();
    }

    void addHeadline (const juce::String& line)
    {
        const int level = headlineLevel (line);
        auto b = std::make_unique<Block>();
        b->type = BlockType::headline;
        b->topMargin = paragraphMargin * 2.0f;
        const auto font = getBoldVariantOfFont (style.font).withHeight (headlineHeight (style.fontSize, juce::jlimit (1, maxHeadlineLevel, level)));
        juce::AttributedString text;
        b->plainRows.add (readInline (line.substring (level).trim(), text, font, style.headlineColour));
        b->rows.add (text);
        blocks.push_back (std::move (b));
    }

    void addListRow (BlockType type, const juce::String& marker, const juce::String& text)
    {
        finishParagraph();

        if (currentList == nullptr || currentList->type != type)
        {
            auto b = std::make_unique<Block>();
            b->type = type;
            b->indent = listIndent;
            currentList = b.get();
            blocks.push_back (std::move (b));
        }

        juce::AttributedString m;
        m.append (marker, bodyFont(), style.textColour);
        currentList->markers.add (m);

        juce::AttributedString row;
        currentList->plainRows.add (readInline (text.trim(), row, bodyFont(), style.textColour));
        currentList->rows.add (row);
    }

    const MarkdownLayout::StyleData& style;
    MarkdownDatabaseHolder* holder;
    juce::Array<MarkdownLink>& links;
    std::vector<std::unique_ptr<Block>> blocks;
    juce::StringArray paragraphLines;
    Block* currentList = nullptr;
};

// ---------------------------------------------------------------------------------- renderer

MarkdownRenderer::MarkdownRenderer (const juce::String& markdownText)
    : markdownCode (markdownText.replace ("\r\n", "\n"))
{
}

MarkdownRenderer::~MarkdownRenderer()
{
    masterReference.clear();
}

void MarkdownRenderer::setBaseFontSize (float newSize) noexcept
{
    if (std::isfinite (newSize) && newSize >= 1.0f && newSize <= 200.0f)
        styleData.fontSize = newSize;
}

void MarkdownRenderer::parse()
{
    links.clearQuick();
    blocks = Reader (styleData, holder, links).read (markdownCode);
    parseResult = juce::Result::ok();
    lastWidth = -1.0f;
    lastHeight = 0.0f;
    ++numParses;
}

void MarkdownRenderer::setNewText (const juce::String& newText)
{
    markdownCode = newText;
    parse();
}

void MarkdownRenderer::layOut (float width)
{
    float y = 0.0f;

    for (auto& b : blocks)
    {
        b->layOut (width);
        y += b->topMargin + b->height;
    }

    lastWidth = width;
    lastHeight = y;
    ++numLayouts;
}

float MarkdownRenderer::getHeightForWidth (float width, bool force)
{
    if (! std::isfinite (width) || width <= 0.0f)
        return 0.0f;

    width = juce::jmin (width, maxWidth);

    if (force || width != lastWidth)
        layOut (width);

    return lastHeight;
}

void MarkdownRenderer::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto width = juce::jmin (area.getWidth(), maxWidth);

    if (! std::isfinite (width) || width <= 0.0f || ! area.isFinite())
        return;

    if (width != lastWidth)
        layOut (width);

    const auto clip = g.getClipBounds().toFloat();
    float y = area.getY();

    for (auto& b : blocks)
    {
        y += b->topMargin;
        const juce::Rectangle<float> r (area.getX(), y, width, b->height);

        if (r.intersects (clip))
            b->draw (g, r, clip);

        y += b->height;
    }
}

MarkdownRenderer::BlockType MarkdownRenderer::getBlockType (int index) const
{
    return juce::isPositiveAndBelow (index, getNumBlocks()) ? blocks[(size_t) index]->type : BlockType::paragraph;
}

juce::String MarkdownRenderer::getBlockText (int index) const
{
    return juce::isPositiveAndBelow (index, getNumBlocks()) ? blocks[(size_t) index]->plainRows.joinIntoString ("\n") : juce::String();
}

const juce::AttributedString* MarkdownRenderer::getStyledText (int blockIndex, int row) const
{
    if (! juce::isPositiveAndBelow (blockIndex, getNumBlocks()))
        return nullptr;

    const auto& rows = blocks[(size_t) blockIndex]->rows;
    return juce::isPositiveAndBelow (row, rows.size()) ? &rows.getReference (row) : nullptr;
}
} // namespace ovra
