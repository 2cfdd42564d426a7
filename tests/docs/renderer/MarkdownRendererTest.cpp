// The markdown renderer: the blocks and inline styles it reads, its height for a width with the
// kept layout, links against the holder's folder, and hostile texts and widths.
#include <gtest/gtest.h>

#include "docs/markdown/MarkdownDatabaseHolder.h"
#include "docs/renderer/MarkdownRenderer.h"

#include <limits>

namespace MarkdownRendererTest
{
using namespace ovra;
using Type = MarkdownRenderer::BlockType;

/** The runs of a styled text as "text|flags" with b (bold face), c (code face), u (underlined). */
juce::StringArray runsOf (const juce::AttributedString& s)
{
    juce::StringArray runs;

    for (int i = 0; i < s.getNumAttributes(); ++i)
    {
        const auto& a = s.getAttribute (i);
        juce::String flags;

        if (a.font.getTypefaceStyle().contains ("Bold"))
            flags << "b";

        if (a.font.getTypefaceName() == "Source Code Pro")
            flags << "c";

        if (a.font.isUnderlined())
            flags << "u";

        runs.add (s.getText().substring (a.range.getStart(), a.range.getEnd()) + "|" + flags);
    }

    return runs;
}

TEST (MarkdownRenderer, ReadsHeadlinesParagraphsAndListsIntoBlocks)
{
    MarkdownRenderer r ("# Title\r\nFirst line\nsecond line\n\n- one\n* two\n  goes on\n\n1. first\n12. second\nafter\n## Sub");
    EXPECT_EQ (r.getNumBlocks(), 0) << "nothing is parsed before parse";
    EXPECT_TRUE (r.getParseResult().failed());
    r.parse();
    EXPECT_TRUE (r.getParseResult().wasOk());

    struct Expected
    {
        Type type;
        const char* text;
    };

    const Expected expected[] = { { Type::headline, "Title" },
                                  { Type::paragraph, "First line second line" },
                                  { Type::bulletList, "one\ntwo goes on" },
                                  { Type::numberedList, "first\nsecond" },
                                  { Type::paragraph, "after" },
                                  { Type::headline, "Sub" } };

    ASSERT_EQ (r.getNumBlocks(), (int) std::size (expected));

    for (int i = 0; i < r.getNumBlocks(); ++i)
    {
        EXPECT_EQ (r.getBlockType (i), expected[i].type) << i;
        EXPECT_EQ (r.getBlockText (i), expected[i].text) << i;
    }

    EXPECT_EQ (r.getBlockText (-1), "");
    EXPECT_EQ (r.getStyledText (99), nullptr);

    // The headline is larger than the paragraph and a level-1 headline larger than a level-2 one.
    const auto title = r.getStyledText (0)->getAttribute (0).font.getHeight();
    const auto body = r.getStyledText (1)->getAttribute (0).font.getHeight();
    const auto sub = r.getStyledText (5)->getAttribute (0).font.getHeight();
    EXPECT_EQ (body, r.getStyleData().fontSize);
    EXPECT_GT (title, sub);
    EXPECT_GT (sub, body);

    r.setNewText ("just one");
    EXPECT_EQ (r.getNumBlocks(), 1);
    EXPECT_EQ (r.getCurrentText(), "just one");
}

TEST (MarkdownRenderer, InlineStylesBecomeRunsAndUnclosedMarkersStayText)
{
    struct Case
    {
        const char* text;
        juce::StringArray runs;
    };

    for (const auto& c : { Case { "plain **bold** *it* `code *x*` end", { "plain |", "bold|b", " |", "it|b", " |", "code *x*|c", " end|" } },
                           Case { "see [the page](page.md) now", { "see |", "the page|u", " now|" } },
                           Case { "[no target] and [open](x", { "[no target] and [open](x|" } },
                           Case { "a  \nb", { "a\nb|" } } })
    {
        MarkdownRenderer r (c.text);
        r.parse();
        ASSERT_EQ (r.getNumBlocks(), 1) << c.text;
        EXPECT_EQ (runsOf (*r.getStyledText (0)), c.runs) << c.text;
    }

    // A forced break inside a paragraph keeps the next line on a line of its own.
    MarkdownRenderer broken ("first  \nsecond");
    broken.parse();
    EXPECT_EQ (broken.getBlockText (0), "first\nsecond");
}

TEST (MarkdownRenderer, TextColourAndSizeApplyAtTheNextParseAndBadSizesAreRefused)
{
    MarkdownRenderer r ("text with `code`");
    r.setTextColour (juce::Colour (0xff123456));
    r.setBaseFontSize (15.0f);

    for (auto bad : { 0.0f, -3.0f, 1000.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        r.setBaseFontSize (bad);

    r.parse();
    const auto* s = r.getStyledText (0);
    ASSERT_NE (s, nullptr);

    for (int i = 0; i < s->getNumAttributes(); ++i)
    {
        EXPECT_EQ (s->getAttribute (i).colour, juce::Colour (0xff123456));
        EXPECT_EQ (s->getAttribute (i).font.getHeight(), 15.0f);
    }
}

TEST (MarkdownRenderer, HeightsComeFromTheKeptLayoutUntilTheWidthChangesOrAreForced)
{
    MarkdownRenderer r ("# Head\nA paragraph long enough to wrap onto more than one line at a narrow width.\n\n- a\n- b");
    r.parse();

    const auto wide = r.getHeightForWidth (600.0f);
    EXPECT_GT (wide, 0.0f);
    const int layouts = r.getNumLayouts();
    EXPECT_EQ (r.getHeightForWidth (600.0f), wide);
    EXPECT_EQ (r.getNumLayouts(), layouts);
    EXPECT_EQ (r.getHeightForWidth (600.0f, true), wide);
    EXPECT_EQ (r.getNumLayouts(), layouts + 1);

    const auto narrow = r.getHeightForWidth (120.0f);
    EXPECT_GT (narrow, wide);

    for (auto bad : { 0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity() })
        EXPECT_EQ (r.getHeightForWidth (bad), 0.0f) << bad;

    const auto huge = r.getHeightForWidth (1e30f);
    EXPECT_TRUE (std::isfinite (huge));
    EXPECT_GT (huge, 0.0f);
    EXPECT_LE (huge, wide);

    // A new parse measures again; an empty text is no height at all.
    const int parses = r.getNumParses();
    r.setNewText ("");
    EXPECT_EQ (r.getNumParses(), parses + 1);
    EXPECT_EQ (r.getNumBlocks(), 0);
    EXPECT_EQ (r.getHeightForWidth (600.0f), 0.0f);
}

TEST (MarkdownRenderer, LinksResolveAgainstTheHoldersFolder)
{
    struct Holder : public MarkdownDatabaseHolder
    {
        juce::File getCachedDocFolder() const override { return root.getChildFile ("cache"); }
        juce::File getDatabaseRootDirectory() const override { return root; }
        juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("OvraMarkdownRendererTest");
    };

    Holder holder;
    holder.root.createDirectory();
    EXPECT_TRUE (holder.databaseRootDirectoryExists());

    MarkdownRenderer r ("go to [a page](/folder/page) or [the web](https://example.com)");
    r.setDatabaseHolder (&holder);
    r.parse();
    ASSERT_EQ (r.getLinks().size(), 2);
    EXPECT_EQ (r.getLinks()[0].getRoot(), holder.root);
    EXPECT_EQ (r.getLinks()[1].getType(), MarkdownLink::WebLink);

    r.setDatabaseHolder (nullptr);
    r.parse();
    ASSERT_EQ (r.getLinks().size(), 2);
    EXPECT_EQ (r.getLinks()[0].getRoot(), juce::File());
    holder.root.deleteRecursively();
}

TEST (MarkdownRenderer, HostileTextsParseAndMeasureFinitely)
{
    juce::String many;

    for (int i = 0; i < 5000; ++i)
        many << "- " << juce::String::repeatedString ("*", i % 7) << "[" << i << "\n";

    for (const auto& text : { juce::String::repeatedString ("#", 100000), juce::String::repeatedString ("x", 300000),
                              juce::String::repeatedString ("[](", 20000), juce::String::repeatedString ("`*", 5000),
                              juce::String::repeatedString ("1. ", 30000), many, juce::String ("\x01\x02\x7f "),
                              juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9 **\xc3\xa9t\xc3\xa9**") })
    {
        MarkdownRenderer r (text);
        r.parse();
        EXPECT_TRUE (r.getParseResult().wasOk());
        const auto h = r.getHeightForWidth (300.0f);
        EXPECT_TRUE (std::isfinite (h)) << text.substring (0, 20);
        EXPECT_GE (h, 0.0f);
    }
}
} // namespace MarkdownRendererTest
