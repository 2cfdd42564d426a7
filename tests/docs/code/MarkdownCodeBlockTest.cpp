// Code blocks as the parser reads them: the fence word's syntax and what is left of the code, the
// missing closing fence, and the block's HTML (escaped code, the tile picture, placeholders left
// alone).
#include "docs/code/MarkdownCodeComponentBase.h"
#include "docs/markdown/MarkdownElements.h"

#include <gtest/gtest.h>

namespace MarkdownCodeBlockTest
{
using namespace ovra;

/** The first code block of a parsed page, or null. */
MarkdownParser::CodeBlock* firstBlock (MarkdownParser& p)
{
    for (int i = 0; i < p.getNumElements(); ++i)
        if (auto* b = dynamic_cast<MarkdownParser::CodeBlock*> (p.getElement (i)))
            return b;

    return nullptr;
}

TEST (MarkdownCodeBlock, FenceWordsGiveTheirSyntaxAndLeaveTheCode)
{
    const struct
    {
        const char* fence;
        int syntax;
        const char* code;
        const char* languageClass;
    } cases[] = {
        { "cpp", 1, "int x;", "language-clike" },
        { "javascript", 2, "int x;", "language-javascript" },
        { "!javascript", 3, "int x;", "language-javascript" },
        { "!!javascript", 4, "int x;", "language-javascript" },
        { "xml", 6, "int x;", "language-xml" },
        { "snippet", 7, "int x;", "language-javascript" },
        { "scriptcontent", 8, "int x;", "language-javascript" },
        // Letters right after a keyword stay: they start the code.
        { "javascriptfoo", 2, "foo\nint x;", "language-javascript" },
        { "cppx", 1, "x\nint x;", "language-clike" },
        // No keyword (case matters): the first line is code.
        { "", 0, "int x;", "language-javascript" },
        { "CPP", 0, "CPP\nint x;", "language-javascript" },
        { "python", 0, "python\nint x;", "language-javascript" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fence);
        MarkdownParser p (juce::String ("Before\n\n```") + c.fence + "\nint x;\n```\n\nAfter\n");
        p.parse();
        ASSERT_TRUE (p.getParseResult().wasOk()) << p.getParseResult().getErrorMessage();
        ASSERT_EQ (p.getNumElements(), 3);

        auto* block = firstBlock (p);
        ASSERT_NE (block, nullptr);
        EXPECT_EQ (block->kind, c.syntax);
        EXPECT_EQ (block->code, c.code);
        EXPECT_EQ (block->getPlainText(), c.code);
        EXPECT_TRUE (block->linkSpans.isEmpty());
        EXPECT_EQ (block->generateHtml(), juce::String ("<pre><code class=\"") + c.languageClass + " line-numbers\">"
                                              + juce::String (c.code) + "</code></pre>\n");
    }
}

TEST (MarkdownCodeBlock, AMissingClosingFenceFailsTheParseAndMakesNoBlock)
{
    for (const auto* text : { "```cpp\nint x;\n", "Intro\n\n```\ncode ``", "```" })
    {
        SCOPED_TRACE (text);
        MarkdownParser p (text);
        p.parse();
        EXPECT_FALSE (p.getParseResult().wasOk());
        EXPECT_EQ (p.getParseResult().getErrorMessage(), "end tag ``` missing");
        EXPECT_EQ (firstBlock (p), nullptr);
    }
}

TEST (MarkdownCodeBlock, HtmlEscapesTheCodeAndLeavesPlaceholdersOfTheBlockBefore)
{
    // The paragraph before the block has a link: its placeholder must not reach into the listing.
    MarkdownParser p ("See [the page](/page) here.\n\n```xml\n<a href=\"{LINK0}\">&amp;</a>\n```\n");
    p.parse();
    ASSERT_TRUE (p.getParseResult().wasOk()) << p.getParseResult().getErrorMessage();

    auto* block = firstBlock (p);
    ASSERT_NE (block, nullptr);
    const auto expected = juce::String ("<pre><code class=\"language-xml line-numbers\">")
                          + "&lt;a href=\"{LINK0}\"&gt;&amp;amp;&lt;/a&gt;</code></pre>\n";
    EXPECT_EQ (block->generateHtml(), expected);
    EXPECT_EQ (block->getHtmlWithLinks ({}), expected);
}

TEST (MarkdownCodeBlock, AFloatingTileBlockExportsThePictureOfItsTile)
{
    const struct
    {
        const char* json;
        const char* html;
    } cases[] = {
        { "{\"Type\": \"Keyboard\"}", "<p><img src=\"images/floating-tile_keyboard.png\"></img>\n</p>\n" },
        // A block without a type (or no JSON at all) is exported as its listing.
        { "{\"Width\": 3}", "<pre><code class=\"language-javascript line-numbers\">{\"Width\": 3}</code></pre>\n" },
        { "not json <b>", "<pre><code class=\"language-javascript line-numbers\">not json &lt;b&gt;</code></pre>\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        MarkdownParser p (juce::String ("```floating-tile\n") + c.json + "\n```\n");
        p.parse();
        auto* block = firstBlock (p);
        ASSERT_NE (block, nullptr);
        EXPECT_EQ (block->kind, MarkdownCodeComponentBase::floatingTile);
        EXPECT_EQ (block->generateHtml(), c.html);
    }
}
} // namespace MarkdownCodeBlockTest
