// Code listings in the export (the language class a fence word gives, escaping, the block's end),
// floating-tile blocks, the snippet colouring token by token, and the copy icon factory.
#include "docs/code/MarkdownCodeComponentBase.h"
#include "docs/code/SnippetTokeniser.h"
#include "docs/markdown/MarkdownElements.h"

#include <gtest/gtest.h>

namespace MarkdownCodeHtmlTest
{
using namespace ovra;
using Base = MarkdownCodeComponentBase;

/** The kind and code the parser reads from one fenced block. */
std::pair<int, juce::String> readFence (const juce::String& word, const juce::String& code)
{
    // The word directly follows the backticks and the code starts on the next line, so an empty
    // word leaves a bare fence.
    MarkdownParser p ("```" + word + "\n" + code + "\n```\n");
    p.parse();
    EXPECT_TRUE (p.getParseResult().wasOk()) << p.getParseResult().getErrorMessage();

    for (int i = 0; i < p.getNumElements(); ++i)
        if (auto* block = dynamic_cast<MarkdownParser::CodeBlock*> (p.getElement (i)))
            return { block->kind, block->code };

    // The ASSERT macros can't be used in a function that returns a value, so the failure is
    // recorded here and a kind of -1 with empty code is handed back.
    ADD_FAILURE() << "no code block for '" << word << "'";
    return { -1, {} };
}

TEST (MarkdownCodeHtml, FenceWordGivesLanguageClassAndBlockEnds)
{
    const struct
    {
        const char* word;
        const char* languageClass;
    } cases[] = {
        { "cpp", "language-clike" },   { "xml", "language-xml" },
        { "javascript", "language-javascript" }, { "snippet", "language-javascript" },
        { "", "language-javascript" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.word);
        // Kind and code come from the parser and not from constants, so the test covers the way
        // from the fence word to the class name.
        const auto [kind, code] = readFence (c.word, "int x = 1;");
        const auto html = Base::getHtmlForCode (kind, code);

        EXPECT_EQ (html, juce::String ("<pre><code class=\"") + c.languageClass + " line-numbers\">int x = 1;</code></pre>\n");
        EXPECT_TRUE (html.endsWith ("</code></pre>\n"));
        EXPECT_FALSE (html.endsWith ("\n\n"));
    }
}

TEST (MarkdownCodeHtml, MarkupInCodeComesOutAsEntities)
{
    const juce::String code = "#include <vector>\nif (a < b && c > d) {}\n<script>alert(1)</script>";
    const auto html = Base::getPreformattedHtml (Base::cpp, code);

    // An ampersand from the code becomes an entity once, and those in the new entities are left
    // alone: "<" gives "&lt;" and not "&amp;lt;". Line breaks stay as they are inside the pre
    // element.
    EXPECT_EQ (html, "<pre><code class=\"language-clike line-numbers\">#include &lt;vector&gt;\n"
                     "if (a &lt; b &amp;&amp; c &gt; d) {}\n&lt;script&gt;alert(1)&lt;/script&gt;</code></pre>\n");
    EXPECT_FALSE (html.contains ("<script>"));
    EXPECT_FALSE (html.contains ("<vector>"));
}

TEST (MarkdownCodeHtml, FloatingTileBlockExportsItsOwnPicture)
{
    const auto html = Base::getHtmlForCode (Base::floatingTile, R"({"Type": "Keyboard", "Index": 2})");
    const auto link = Base::getTileImageLink ("Keyboard");

    EXPECT_EQ (link.toString (MarkdownLink::HtmlPath), "images/floating-tile_keyboard.png");
    EXPECT_EQ (html, "<p><img src=\"images/floating-tile_keyboard.png\"></img>\n</p>\n");
}

TEST (MarkdownCodeHtml, RefusedOrTypelessTileJsonNamesNoPicture)
{
    const auto deep = R"({"Type": "Keyboard", "x": )" + juce::String::repeatedString ("[", 300)
                      + juce::String::repeatedString ("]", 300) + "}";

    // A million levels would exhaust the stack of a recursive reader.
    const auto abyss = juce::String::repeatedString ("[", 1000000);

    // Besides the two deep texts: an object without a type, an array at the top, JSON that breaks
    // off, and empty text. They take the same way out, an empty type and export as a plain
    // listing.
    for (const auto& text : { deep, abyss, juce::String ("{\"Index\": 1}"), juce::String ("[1, 2]"), juce::String ("{\"Type\": "),
                              juce::String() })
    {
        // Cut to 40 characters, or a failure would print the million brackets.
        SCOPED_TRACE (text.substring (0, 40));
        EXPECT_TRUE (Base::getTileType (text).isEmpty());
        EXPECT_TRUE (Base::getHtmlForCode (Base::floatingTile, text).startsWith ("<pre><code class=\"language-javascript"));
    }

    // 255 levels are still read: the refusal is the depth, not the nesting as such.
    const auto shallow = R"({"Type": "Keyboard", "x": )" + juce::String::repeatedString ("[", 254)
                         + juce::String::repeatedString ("]", 254) + "}";
    // The outer object is one level and the arrays are 254, which makes 255. The 301 levels of the
    // first text are refused.
    EXPECT_EQ (Base::getTileType (shallow), "Keyboard");
}

TEST (MarkdownCodeHtml, SnippetTokeniserColoursPlaceholderLinesAsContent)
{
    // Three lines for three cases: a line starting with a brace, a plain line, and a brace line
    // that ends with the text and has no line break.
    const juce::String text = "{PLACEHOLDER}\nab c\n{x";
    juce::CodeDocument doc;
    doc.replaceAllContent (text);
    MarkdownParser::SnippetTokeniser tokeniser;

    juce::String types;
    juce::Array<int> lengths;
    juce::CodeDocument::Iterator it (doc);

    // The loop ends because readNextToken moves the iterator forward. The distance moved is the
    // token's length, and its type is written once per character, so the string lines up with the
    // text.
    while (! it.isEOF())
    {
        const auto start = it.getPosition();
        const auto type = tokeniser.readNextToken (it);
        const auto length = it.getPosition() - start;
        lengths.add (length);
        types << juce::String::repeatedString (juce::String (type), length);
    }

    // "{PLACEHOLDER}" has 13 characters and its line break belongs to the token, which makes 14.
    // "ab c" and its break give five tokens of one character, and "{x" is one token of two: 14 + 5
    // + 2 = 21, the length of the text.
    EXPECT_EQ (types, "11111111111111" "00000" "11");
    EXPECT_EQ (lengths, juce::Array<int> ({ 14, 1, 1, 1, 1, 1, 2 }));

    const auto scheme = tokeniser.getDefaultColourScheme();
    ASSERT_EQ (scheme.types.size(), 2);
    EXPECT_EQ (scheme.types[MarkdownParser::SnippetTokeniser::normal].name, "normal");
    EXPECT_EQ (scheme.types[MarkdownParser::SnippetTokeniser::normal].colour, juce::Colour (0xffaaaaaa));
    EXPECT_EQ (scheme.types[MarkdownParser::SnippetTokeniser::content].name, "content");
    EXPECT_EQ (scheme.types[MarkdownParser::SnippetTokeniser::content].colour, juce::Colour (0xff555555));
}

TEST (MarkdownCodeHtml, CopyIconFactoryRegistersCopyOnceAndDrawsOnlyIt)
{
    Base::Factory factory;
    EXPECT_EQ (factory.getId(), "Copy Icon");
    EXPECT_TRUE (factory.getIdList().isEmpty());

    // The list is empty until the first createPath call, which registers "copy" even though the
    // name asked for is unknown. The order of these checks therefore matters.
    EXPECT_TRUE (factory.createPath ("paste").isEmpty());
    EXPECT_EQ (factory.getIdList(), juce::StringArray ("copy"));

    const auto copy = factory.createPath ("copy");
    EXPECT_FALSE (copy.isEmpty());
    EXPECT_GT (copy.getBounds().getWidth(), 0.0f);
    // Names are matched with their case, and an empty name gives an empty path.
    EXPECT_TRUE (factory.createPath ("Copy").isEmpty());
    EXPECT_TRUE (factory.createPath ({}).isEmpty());
    // After four createPath calls the list still has one entry, so repeated calls don't register
    // the name again.
    EXPECT_EQ (factory.getIdList(), juce::StringArray ("copy"));
}
} // namespace MarkdownCodeHtmlTest
