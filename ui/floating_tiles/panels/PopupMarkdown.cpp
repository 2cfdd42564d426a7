/*
 * Cleans outside text for markdown and lays a parsed text out as a column of elements. Measuring,
 * drawing and placing components walk the elements from the top in the same way, adding the top
 * margin and then the height for the width, and must go on doing so to agree on where an element
 * stands. New text and destruction first take the placed components out of their parents, because
 * the elements owning them are about to go.
 */
#include "ui/floating_tiles/panels/PopupMarkdown.h"

#include "docs/markdown/MarkdownElements.h"

#include <cmath>

namespace ovra
{
namespace PopupMarkdownWidths
{
bool isUsableWidth (float width) noexcept
{
    // NaN already fails the comparison with 0; the finite test is there for infinity.
    return std::isfinite (width) && width > 0.0f;
}
} // namespace PopupMarkdownWidths

using PopupMarkdownWidths::isUsableWidth;

juce::String PopupMarkdown::escapeText (const juce::String& text, int maxLength)
{
    juce::String result;
    int length = 0;
    bool inCode = false, lastWasBlank = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        auto c = *p;

        // Tested before the character is taken, so a text that just fits gets no ellipsis. The
        // ellipsis comes on top of the limit: "abcd" with a limit of 3 gives "abc" and the
        // ellipsis.
        if (length >= maxLength)
        {
            if (inCode)
                result << "`";

            return result + juce::String::charToString ((juce::juce_wchar) 0x2026);
        }

        if (c < 0x20 || c == 0x7f || c == 0x2028 || c == 0x2029)
            c = ' ';

        if (c == ' ' && lastWasBlank)
            continue;

        lastWasBlank = c == ' ';

        // A backtick would close a code span around it, so it is replaced before the spans are
        // decided.
        if (c == '`')
            c = '\'';

        const bool special = c == '|' || c == '*' || c == '[';

        // A span opens or closes where the kind of character changes, so neighbours share one:
        // both stars of "a**b" stand in a single span.
        if (special != inCode)
        {
            result << "`";
            inCode = special;
        }

        result << juce::String::charToString (c);
        ++length;
    }

    if (inCode)
        result << "`";

    return result;
}

juce::String PopupMarkdown::breakIntoLines (const juce::String& text, int charactersPerLine)
{
    // Broken after separators where it can be, inside a run where it must: the text keeps every
    // character, only its lines end earlier.
    const int perLine = juce::jmax (8, charactersPerLine);
    juce::StringArray lines;
    juce::String line;

    for (int i = 0; i < text.length();)
    {
        int end = i;

        while (end < text.length() && text[end] != '/' && text[end] != '\\')
            ++end;

        auto piece = text.substring (i, juce::jmin (text.length(), end + 1));
        i += piece.length();

        while (piece.isNotEmpty())
        {
            // Each pass places the piece, empties the line or cuts the piece, so the loop ends.
            // With 8 per line, "abc/defghijklmn" gives "abc/", "defghijk" and "lmn".
            if (line.length() + piece.length() <= perLine)
            {
                line << piece;
                piece = {};
            }
            else if (line.isNotEmpty())
            {
                lines.add (line);
                line = {};
            }
            else
            {
                lines.add (piece.substring (0, perLine));
                piece = piece.substring (perLine);
            }
        }
    }

    if (line.isNotEmpty())
        lines.add (line);

    // Escaped after the split, so added backticks do not use up the line's width. The line's own
    // length as the limit brings no ellipsis, as escaping counts at most one character for each
    // one read.
    for (auto& l : lines)
        l = escapeText (l, l.length());

    // Two blanks before the newline make a hard break; a bare newline would let the lines flow
    // together.
    return lines.joinIntoString ("  \n");
}

PopupMarkdown::PopupMarkdown() : parser (std::make_unique<MarkdownParser> (juce::String())) {}

PopupMarkdown::~PopupMarkdown()
{
    removePlacedComponents();
}

void PopupMarkdown::removePlacedComponents()
{
    // The elements own their components: they leave the popup before they die.
    for (auto& c : placed)
        if (auto* component = c.getComponent())
            if (auto* parent = component->getParentComponent())
                parent->removeChildComponent (component);

    placed.clear();
}

void PopupMarkdown::setText (const juce::String& markdown)
{
    removePlacedComponents();
    parser->setNewText (markdown);
}

juce::String PopupMarkdown::getText() const
{
    return parser->getCurrentText();
}

void PopupMarkdown::setTargetComponent (juce::Component* newTarget)
{
    target = newTarget;
}

int PopupMarkdown::getNumElements() const
{
    return parser->getNumElements();
}

float PopupMarkdown::getHeightForWidth (float width)
{
    if (! isUsableWidth (width))
        return 0.0f;

    float y = 0.0f;

    for (int i = 0; i < parser->getNumElements(); ++i)
    {
        auto* e = parser->getElement (i);
        y += (float) e->getTopMargin() + e->getHeightForWidth (width);
        e->lastWidth = width;
    }

    return y;
}

void PopupMarkdown::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (! isUsableWidth (area.getWidth()))
        return;

    const auto clip = g.getClipBounds().toFloat();
    float y = area.getY();

    for (int i = 0; i < parser->getNumElements(); ++i)
    {
        auto* e = parser->getElement (i);
        y += (float) e->getTopMargin();
        const auto h = e->getHeightForWidth (area.getWidth());
        e->lastWidth = area.getWidth();
        const juce::Rectangle<float> elementArea (area.getX(), y, area.getWidth(), h);

        // Elements outside the clip are still measured, since the y of the next one depends on
        // them.
        if (elementArea.intersects (clip))
            e->draw (g, elementArea);

        y += h;
    }
}

void PopupMarkdown::updateCreatedComponents (juce::Rectangle<int> area)
{
    auto* t = target.getComponent();

    if (t == nullptr || area.getWidth() <= 0)
        return;

    const auto width = (float) area.getWidth();
    float y = (float) area.getY();

    for (int i = 0; i < parser->getNumElements(); ++i)
    {
        auto* e = parser->getElement (i);
        y += (float) e->getTopMargin();
        const auto h = e->getHeightForWidth (width);

        if (auto* c = e->createComponent (area.getWidth()))
        {
            // A component already in the target is just moved, so repeated layouts neither add nor
            // record it again.
            if (c->getParentComponent() != t)
            {
                t->addAndMakeVisible (c);
                placed.emplace_back (c);
            }

            // Only the position set is cut to whole pixels; y keeps its fraction, so the error
            // does not add up down the page.
            c->setTopLeftPosition (area.getX(), (int) y);
        }

        y += h;
    }
}
} // namespace ovra
