#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{
/** The markdown parser of the documentation. So far it holds the stateless helpers that turn the
    styled text of a parsed block into HTML for the export; the parser's state and readers join them
    here.

    The helpers touch no parser state: any thread. */
class MarkdownParser
{
public:
    /** The HTML of a styled text, run by run: an underlined run (a link) becomes an "a" element whose
        href is the placeholder "{LINK" + n + "}" (n the counter, then incremented); otherwise a run
        whose style says "Bold" a "b", an italic run an "i", a run in the code face ("Source Code
        Pro") a "code" element, any other run its bare text. Run texts are escaped (escapeHtml) and
        "\n" becomes "<br>", so page text never becomes markup. */
    static juce::String createHtmlFromStyledText (const juce::AttributedString& text, int& linkCounter);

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
};
} // namespace ovra
