// The HTML of styled page text: runs as the inline reader makes them (links underlined, bold and
// italic variants, the embedded code face) become tags with numbered link placeholders, and page
// text is escaped so that it never becomes markup.

#include "docs/markdown/MarkdownParser.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/util/OutsideText.h"

#include <gtest/gtest.h>

using namespace ovra;

namespace
{
using EmbeddedFonts::Face;

const juce::Colour textColour (0xffcccccc);
const juce::Colour linkColour (0xff90ffb1);

/** The fonts the inline reader uses: the style's font, its bold variant, the code face at 14, and a
    link's font (underlined). */
struct Fonts
{
    juce::Font regular = EmbeddedFonts::getFont (Face::OxygenRegular).withHeight (17.0f);
    juce::Font bold = getBoldVariantOfFont (regular);
    juce::Font code = EmbeddedFonts::getFont (Face::SourceCodeProRegular).withHeight (14.0f);
    // The embedded faces turn italic into another face; a family without one gets the flag.
    juce::Font italic = getItalicVariantOfFont (juce::Font ("Nowhere Sans", 17.0f, juce::Font::plain));

    static juce::Font underlined (juce::Font f)
    {
        f.setUnderline (true);
        return f;
    }
};
} // namespace

TEST (MarkdownHtml, StyledRunsBecomeTagsWithNumberedLinks)
{
    Fonts fonts;
    juce::AttributedString text;
    text.append ("Read ", fonts.regular, textColour);
    text.append ("the guide", Fonts::underlined (fonts.regular), linkColour);
    text.append (" and ", fonts.regular, textColour);
    text.append ("this", Fonts::underlined (fonts.bold), linkColour); // underlined and bold: a link
    text.append ("\n", fonts.regular, textColour);
    text.append ("strong", fonts.bold, textColour);
    text.append ("slanted", fonts.italic, textColour);
    text.append ("x = 1;", fonts.code, textColour);
    text.append ("y", fonts.code.withHeight (19.0f), textColour); // the face decides, not the size
    text.append (" <script>alert(1)</script> a & b \"q\"", fonts.regular, textColour);

    int counter = 3;
    const auto html = MarkdownParser::createHtmlFromStyledText (text, counter);

    EXPECT_EQ (html, "Read <a href=\"{LINK3}\">the guide</a>\n"
                     " and <a href=\"{LINK4}\">this</a>\n"
                     "<br>"
                     "<b>strong</b>\n"
                     "<i>slanted</i>\n"
                     "<code>x = 1;</code>\n"
                     "<code>y</code>\n"
                     " &lt;script&gt;alert(1)&lt;/script&gt; a &amp; b \"q\"");
    EXPECT_EQ (counter, 5);

    // The counter runs on over the next block.
    juce::AttributedString next;
    next.append ("more", Fonts::underlined (fonts.code), linkColour);
    EXPECT_EQ (MarkdownParser::createHtmlFromStyledText (next, counter), "<a href=\"{LINK5}\">more</a>\n");
    EXPECT_EQ (counter, 6);

    int untouched = 0;
    EXPECT_EQ (MarkdownParser::createHtmlFromStyledText ({}, untouched), "");
    EXPECT_EQ (untouched, 0);
}

TEST (MarkdownHtml, ElementsAttributesAndRunTexts)
{
    EXPECT_EQ (MarkdownParser::writeHtmlElement ("text", "p"), "<p>text</p>\n");
    EXPECT_EQ (MarkdownParser::writeHtmlElement ("text", "p", ""), "<p>text</p>\n");
    EXPECT_EQ (MarkdownParser::writeHtmlElement ("<b>x</b>\n", "p", "class=\"comment\""), "<p class=\"comment\"><b>x</b>\n</p>\n");
    EXPECT_EQ (MarkdownParser::writeHtmlElement ("", "td"), "<td></td>\n");

    Fonts fonts;
    juce::AttributedString text;
    text.append ("before ", fonts.bold, textColour);
    text.append ("line one\nline two\n\nend", fonts.regular, textColour);
    ASSERT_EQ (text.getNumAttributes(), 2);
    EXPECT_EQ (MarkdownParser::getAttributeText (text, 0), "before ");
    EXPECT_EQ (MarkdownParser::getAttributeText (text, 1), "line one<br>line two<br><br>end");
    EXPECT_EQ (MarkdownParser::getAttributeText (text, 2), "");
    EXPECT_EQ (MarkdownParser::getAttributeText (text, -1), "");

    // Attribute values: the double quote too, so a value cannot close its quotes.
    EXPECT_EQ (MarkdownParser::escapeHtml ("a\" onload=\"x()\" <&>", true), "a&quot; onload=&quot;x()&quot; &lt;&amp;&gt;");
    EXPECT_EQ (MarkdownParser::escapeHtml ("\"q\"\n"), "\"q\"\n");
    EXPECT_EQ (MarkdownParser::escapeHtml (juce::String::fromUTF8 ("\xc3\xbc<\xe2\x82\xac")), juce::String::fromUTF8 ("\xc3\xbc&lt;\xe2\x82\xac"));
}

TEST (MarkdownHtml, HostileRunTextsComeOutEscapedAndWhole)
{
    Fonts fonts;

    // A megabyte of markup characters and line breaks in one run.
    juce::AttributedString big;
    big.append (juce::String::repeatedString ("<&>\n", 262144), fonts.regular, textColour);
    int counter = 0;
    const auto html = MarkdownParser::createHtmlFromStyledText (big, counter);
    EXPECT_EQ (html, juce::String::repeatedString ("&lt;&amp;&gt;<br>", 262144));

    // Many short runs.
    juce::AttributedString many;
    for (int i = 0; i < 4000; ++i)
        many.append ("l", i % 2 == 0 ? Fonts::underlined (fonts.regular) : fonts.regular, textColour);
    const auto links = MarkdownParser::createHtmlFromStyledText (many, counter);
    EXPECT_EQ (counter, 2000);
    EXPECT_TRUE (links.endsWith ("<a href=\"{LINK1999}\">l</a>\nl"));

    // Unbalanced brackets, a NUL (which ends a JUCE text) and bytes that are no UTF-8.
    const char withNul[] = { '[', '(', '<', '\0', '>' };
    for (const auto& t : { juce::String ("[[((]"), juce::String::fromUTF8 (withNul, (int) sizeof (withNul)),
                           OutsideText::fromBytes ("\xff<\xc3\x80\xfe", 5) })
    {
        juce::AttributedString s;
        s.append (t, fonts.regular, textColour);
        const auto out = MarkdownParser::createHtmlFromStyledText (s, counter);
        EXPECT_FALSE (out.containsChar ('<'));
        EXPECT_FALSE (out.containsChar ('>'));
    }
}
