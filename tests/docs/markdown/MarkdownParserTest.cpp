// The markdown parser: block reading (header, headlines, lists, buttons, fences, tables) as one
// table of texts, elements and results; the inline styles as runs and link spans; opening links
// through test resolvers; the image providers; and page titles on a real folder tree.
#include "docs/markdown/MarkdownElements.h"
#include "tests/support/TestPaths.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <gtest/gtest.h>

#include <cstring>

namespace MarkdownParserTest
{
using namespace ovra;
using P = MarkdownParser;

// Turns line ends into the visible two-character forms, so that expected strings in the tables
// stay on one line and a line end the parser kept by mistake shows up in the comparison.
juce::String shown (juce::String s) { return s.replace ("\n", "\\n").replace ("\r", "\\r"); }

juce::String rowsOf (const juce::Array<P::TableCell>& cells)
{
    juce::StringArray texts;

    // A cell gets the mark "(img)" from the type of its link, not from its text, so an image cell
    // with no text reads ''(img) and can be told from a blank cell, which reads ''.
    for (const auto& c : cells)
        texts.add ("'" + shown (c.content.getText()) + "'" + (c.imageLink.getType() != MarkdownLink::EmptyLink ? "(img)" : ""));

    return "[" + texts.joinIntoString (",") + "]";
}

/** One line per element: its kind and what the parser put into it. */
juce::String describe (const MarkdownParser& p)
{
    juce::StringArray lines;

    for (int i = 0; i < p.getNumElements(); ++i)
    {
        // The kind is found by trying one cast after the other. The last branch takes whatever no
        // earlier cast matched, so a new element type reads as "text:" here until it gets a branch
        // of its own.
        auto* e = p.getElement (i);

        if (auto* h = dynamic_cast<P::Headline*> (e))
            lines.add ("h" + juce::String (h->level) + ":" + shown (h->getPlainText()));
        else if (auto* en = dynamic_cast<P::EnumerationList*> (e))
        {
            juce::StringArray rows;
            for (const auto& r : en->rows)
                rows.add ("'" + shown (r.content.getText()) + "'");
            lines.add ("enum:[" + rows.joinIntoString (",") + "]");
        }
        else if (auto* b = dynamic_cast<P::BulletPointList*> (e))
        {
            juce::StringArray rows;
            for (const auto& r : b->rows)
                rows.add ("'" + shown (r.content.getText()) + "'");
            lines.add ("bullets:[" + rows.joinIntoString (",") + "]");
        }
        else if (auto* c = dynamic_cast<P::CodeBlock*> (e))
            lines.add ("code" + juce::String (c->kind) + ":" + shown (c->code));
        else if (auto* t = dynamic_cast<P::MarkdownTable*> (e))
        {
            juce::StringArray widths, rows;
            // One column width is one number: a fixed width stands as 100000 plus the width, a
            // weighted one as a small number. "|:120|---|" gives 100120 and 3. The fixed part is
            // held between 0 and 16384, so ":99999999999" gives 116384 and ":-7" gives 100000.
            for (auto w : t->columnWidths)
                widths.add (juce::String (w));
            for (const auto& r : t->rows)
                rows.add (rowsOf (r));
            lines.add ("table:" + rowsOf (t->headerCells) + " widths[" + widths.joinIntoString (",") + "] rows["
                       + rows.joinIntoString (",") + "]");
        }
        else if (auto* im = dynamic_cast<P::ImageElement*> (e))
            lines.add ("image:" + im->altText + "->" + im->imageUrl.toString (MarkdownLink::FullText));
        else if (auto* a = dynamic_cast<P::ActionButton*> (e))
            lines.add ("button:" + a->text + "->" + a->url);
        else if (auto* cm = dynamic_cast<P::Comment*> (e))
            lines.add ("comment:" + shown (cm->getPlainText()));
        else if (dynamic_cast<P::ContentFooter*> (e) != nullptr)
            lines.add ("footer");
        else
            lines.add ("text:" + shown (e->getPlainText()));
    }

    return lines.joinIntoString (" / ");
}

// Each case runs through a parser of its own and compares three things: the elements, the error
// message and the success flag. The messages are compared in full, with line number and quoted
// text, so a change of wording in the parser has to be made here too.
TEST (MarkdownParser, BlocksAsACaseTableOfTextsElementsAndResults)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* elements;
        const char* error; // empty: the parse succeeds
    };

    // Elements and error are independent columns. An error in the header or in a table that comes
    // first leaves no elements, while "Intro\n\n$x" keeps "text:Intro" next to its error, because
    // the blocks read before the failure stay. Headline levels stop at 4, so seven hashes give h4.
    const Case cases[] = {
        // Headers.
        { "four dashes", "----\nkeywords: Title words\n---\nBody", "",
          "Line 1 - Error at '-\nkeywords: Title wo': Expected: \n, Actual: -" },
        { "an empty line right before the closing dashes", "---\nkeywords: A\n\n---\nBody", "h1:A / text:Body", "" },
        { "an empty line with header lines after it", "---\nkeywords: A\n\nsummary: B\n---\nBody", "",
          "Line 4 - Error at 'summary: B\n---\nBody': Expected: -, Actual: s" },
        { "a list line before any key", "---\n- a\nkeywords: A\n---\n", "", "Error at YAML Header parsing: no item for list" },
        { "a key without a value", "---\nkeywords:\ntags: x\n---\nBody", "text:Body", "" },
        { "neither colon nor dash", "---\nkeywords: A\njunk\n---\n", "", "Error at YAML Header parsing: no value" },
        { "keywords become a level-1 headline", "---\nkeywords: Start\n- second\n---\n# Next", "h1:Start / h1:Next", "" },
        { "three dashes after the first block are an item", "Text\n---\n", "text:Text / bullets:['--']", "" },

        // Blocks.
        { "seven hashes", "####### Deep", "h4:Deep", "" },
        { "a hash alone on its line keeps the paragraph below", "#\nBody text", "h1: / text:Body text", "" },
        { "blanks after a lone hash", "## \t\nBody", "h2: / text:Body", "" },
        { "a numbered line followed by 2)", "1. one\n2) two", "enum:['one'] / text:2) two", "" },
        { "an item that begins with a dash", "1. - item", "enum:[''] / bullets:['item']", "" },
        { "rows of a numbered list", "1. one\n22. two\n\nafter", "enum:['one','two'] / text:after", "" },
        { "a button line inside a paragraph", "Some text\n$[Go](/x)", "text:Some text$Go", "" },
        { "a button line at a block start", "$[Go](/x)\n\n$[Open", "button:Go->/x / button:Open->", "" },
        { "a dollar without a bracket", "Intro\n\n$x", "text:Intro", "Line 3 - Error at 'x': Expected: [, Actual: x" },
        { "an unclosed fence keeps what came before", "Intro\n\n```\ncode", "text:Intro", "end tag ``` missing" },
        { "a javascript fence", "```javascript\n  var x = 1;\n```", "code2:var x = 1;", "" },
        { "what follows a fence on its line", "```cpp\nint x;\n```tail", "code1:int x; / text:tail", "" },
        { "a comment and an image", "> note *this*\n![Alt text](/images/pic.png)", "comment:note this / image:Alt text->/images/pic.png", "" },
        { "a headline with an icon keeps the blank after it", "## ![icon](/images/icon_a) Title", "h2: Title", "" },

        // Tables.
        { "a header only", "| a | b |", "", "Table lines needed" },
        { "a header and a line end only", "| a | b |\n", "", "Table lines needed" },
        { "a separator as the last line", "| a | b |\n|---|---|", "", "No table rows defined" },
        { "a letter in the separator", "| a |\n|-x-|\n| 1 |", "", "Table lines illegal text: -x-" },
        { "fixed and weighted columns", "| a | b |\n|:120|---|\n| 1 | 2 |\n",
          "table:['a ','b '] widths[100120,3] rows[['1 ','2 ']]", "" },
        { "a blank middle cell", "| a | b | c |\n|---|---|---|\n| 1 | | 3 |", "table:['a ','b ','c '] widths[3,3,3] rows[['1 ','3 ']]", "" },
        { "cells right after a bar", "| a | b |\n|---|---|\n|x|yz|w|", "table:['a ','b '] widths[3,3] rows[['x','z']]", "" },
        { "a width too large for an int", "| a |\n|:99999999999|\n| 1 |", "table:['a '] widths[116384] rows[['1 ']]", "" },
        { "a negative width", "| a |\n|:-7|\n| 1 |", "table:['a '] widths[100000] rows[['1 ']]", "" },
        { "an image cell", "| ![i](/images/pic.png) | b |\n|---|---|\n| 1 | 2 |", "table:[''(img),'b '] widths[3,3] rows[['1 ','2 ']]", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MarkdownParser p ({});
        // Setting the text also parses it; no call of parse() is needed on this way in.
        p.setNewText (c.text);
        EXPECT_EQ (describe (p), juce::String (c.elements));
        EXPECT_EQ (p.getParseResult().getErrorMessage(), juce::String (c.error));
        // An empty error column stands for success, so the flag is checked against the same column
        // as the message and the two can't drift apart.
        EXPECT_EQ (p.getParseResult().wasOk(), juce::String (c.error).isEmpty());
    }

    // "\r\n" handed to setNewText stays in the text, and each line ends its block.
    MarkdownParser p ({});
    p.setNewText ("one\r\ntwo\r\n");
    EXPECT_EQ (describe (p), "text:one / text:two");
    EXPECT_EQ (p.getCurrentText(), "one\r\ntwo\r\n");

    // The constructor reads "\r\n" as "\n".
    MarkdownParser constructed ("one\r\ntwo");
    // A text given to the constructor is parsed by this separate call. The single line end then
    // joins the two lines without a blank, which gives "onetwo", while the stored text keeps its
    // "\n".
    constructed.parse();
    EXPECT_EQ (describe (constructed), "text:onetwo");
    EXPECT_EQ (constructed.getCurrentText(), "one\ntwo");
}

TEST (MarkdownParser, HeaderHeadlinesAndFontsOfBlocks)
{
    MarkdownParser p ({});
    // Three elements come out of this page: the headline made from the first keyword, the level-4
    // headline from seven hashes, and a level-1 headline. The indexes 0, 1 and 2 below rely on
    // that order.
    p.setNewText ("---\nkeywords: Start\n- second\nsummary: All of it\nicon: /images/icon_x\n---\n####### Deep\n# One");
    ASSERT_TRUE (p.getParseResult().wasOk());
    // Stops the test here on a wrong count, since the lines below reach into elements 0 to 2
    // without asking again.
    ASSERT_EQ (p.getNumElements(), 3);

    const auto& h = p.getHeader();
    // A list line belongs to the key above it, so "- second" becomes the second keyword. The
    // headline uses the first one.
    EXPECT_EQ (h.getKeywords(), juce::StringArray ({ "Start", "second" }));
    EXPECT_EQ (h.getSummary(), "All of it");
    EXPECT_EQ (h.getIcon(), "/images/icon_x");
    EXPECT_EQ (h.getFirstValue ("missing"), "");

    const auto style = p.getStyleData();
    // Reads the font of the first run of a headline. The cast isn't checked, so the index has to
    // be that of a headline.
    const auto headlineFont = [&] (int i) { return dynamic_cast<P::Headline*> (p.getElement (i))->content.getAttribute (0).font; };
    auto* first = dynamic_cast<P::Headline*> (p.getElement (0));
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isFirst);
    // The anchor is the headline's text in lower case behind a hash: "Start" gives "#start".
    EXPECT_EQ (first->anchorText, "#start");
    // The icon named in the page header ends up at the headline made from the keywords, as an icon
    // link and not as a plain image.
    EXPECT_EQ (first->imageLink.getType(), MarkdownLink::IconPath);
    // With the default size of 18 this is 18 * 3 * 0.5 + 21 = 48. The "# One" headline below is
    // level 1 as well but gets 14 + 18 * 1.5 = 41.
    EXPECT_EQ (headlineFont (0).getHeight(), style.fontSize * 3.0f * 0.5f + 21.0f);
    EXPECT_EQ (headlineFont (0).getTypefaceStyle(), "Bold");
    EXPECT_EQ (first->content.getAttribute (0).colour, style.headlineColour);

    // 18 * 1.2 = 21.6 has no exact float value, hence the tolerance; the heights compared exactly,
    // 48 and 41, are whole numbers at the default size.
    EXPECT_NEAR (headlineFont (1).getHeight(), style.fontSize * 1.2f, 1.0e-4f) << "level 4 from seven hashes";
    EXPECT_EQ (headlineFont (2).getHeight(), 14.0f + style.fontSize * 1.5f);
    EXPECT_FALSE (dynamic_cast<P::Headline*> (p.getElement (2))->isFirst);
    // The colour of a headline from the body is fixed and doesn't follow the style's headline
    // colour, unlike that of the first headline above.
    EXPECT_EQ (dynamic_cast<P::Headline*> (p.getElement (2))->content.getAttribute (0).colour, juce::Colour (0xff90ffb1));

    // The header of the last parse is what a page without one leaves.
    MarkdownParser none ({});
    none.setNewText ("---\nsummary: x\n---\ntext");
    EXPECT_EQ (describe (none), "text:text") << "no keywords, no headline";
}

/** Each run as text, face, style, height, underline and colour. */
juce::String runsOf (const juce::AttributedString& s)
{
    juce::StringArray runs;

    // Each attribute of the string covers one range of characters, so the number of runs is part
    // of what is compared: text that is split into more runs than expected fails even if it would
    // look the same.
    for (int i = 0; i < s.getNumAttributes(); ++i)
    {
        const auto& a = s.getAttribute (i);
        // The height is rounded to one decimal, which keeps float noise out of the expected
        // strings. The colour is written as eight hex digits with the alpha first, so CCFFFFFF is
        // white at alpha 0xcc.
        runs.add ("\"" + shown (s.getText().substring (a.range.getStart(), a.range.getEnd())) + "\" " + a.font.getTypefaceName()
                  + " " + a.font.getTypefaceStyle() + " " + juce::String (a.font.getHeight(), 1) + (a.font.isUnderlined() ? " U" : "")
                  + " " + a.colour.toDisplayString (true));
    }

    return runs.joinIntoString (" + ");
}

juce::String spansOf (const juce::Array<P::LinkSpan>& spans)
{
    juce::StringArray texts;

    // The two numbers are the start and the end of the link's text within the block's visible
    // text, the end not included. Markup doesn't count.
    for (const auto& s : spans)
        texts.add (s.displayString + "(" + juce::String (s.urlRange.getStart()) + "," + juce::String (s.urlRange.getEnd()) + ")->"
                   + s.url.toString (MarkdownLink::UrlAndAnchor));

    return texts.joinIntoString (" ");
}

TEST (MarkdownParser, InlineStylesAsRunsAndLinkSpans)
{
    // The default style: Oxygen at 18; paragraph text white at alpha 0xcc; links 0xff90ffb1.
    struct Case
    {
        const char* name;
        const char* text;
        // Index of the block to look at. It is 1 where the interesting text is the second block,
        // as after a headline.
        int element;
        const char* runs;
        const char* spans;
    };

    // The span numbers follow from the visible text. In "[one](/a) and [two](/b#c)" it is "one and
    // two": "one" takes 0 to 3, " and " takes 3 to 8, so "two" is (8,11). In the same way "see "
    // puts the code link at (4,8). Italic text uses the bold face, which is why "*i*" shows the
    // same font and height as "**b**".
    const Case cases[] = {
        { "two blanks break the line, one stays", "a  b c ", 0, "\"a\\nb c \" Oxygen Regular 18.0 CCFFFFFF", "" },
        // The bold face is set at 18 * 9.86 / 8.70 = 20.4 px: its capitals (8.70 px at 18 px
        // against the regular face's 9.86) then stand as tall as the regular ones.
        { "bold and italic faces", "x **b** *i* y", 0,
          "\"x \" Oxygen Regular 18.0 CCFFFFFF + \"b\" Oxygen Bold 20.4 CCFFFFFF + \" \" Oxygen Regular 18.0 CCFFFFFF"
          " + \"i\" Oxygen Bold 20.4 CCFFFFFF + \" y\" Oxygen Regular 18.0 CCFFFFFF",
          "" },
        { "markers inside backticks", "`**x** [a](b) *|` z", 0,
          "\"**x** [a](b) *|\" Source Code Pro Regular 18.0 FFFFFFFF + \" z\" Oxygen Regular 18.0 CCFFFFFF", "" },
        { "an unclosed bold inverts the next block", "**open\n\nnext **bold** end", 1,
          "\"next bold\" Oxygen Regular 18.0 CCFFFFFF + \" end\" Oxygen Bold 20.4 CCFFFFFF", "" },
        { "a link in backticks", "see [`code`](/x) after", 0,
          "\"see \" Oxygen Regular 18.0 CCFFFFFF + \"code\" Source Code Pro Regular 18.0 U FF90FFB1 + \" after\" Oxygen Regular 18.0 CCFFFFFF",
          "code(4,8)->/x" },
        { "brackets without a target", "a [text] b [t](x", 0, "\"a [text] b [t]\" Oxygen Regular 18.0 CCFFFFFF", "" },
        { "a button prefix in any case", "[BUTTON: Go](/x)", 0, "\"Go\" Oxygen Regular 18.0 U FF90FFB1", "Go(0,2)->/x" },
        { "two links", "[one](/a) and [two](/b#c)", 0,
          "\"one\" Oxygen Regular 18.0 U FF90FFB1 + \" and \" Oxygen Regular 18.0 CCFFFFFF + \"two\" Oxygen Regular 18.0 U FF90FFB1",
          "one(0,3)->/a two(8,11)->/b#c" },
        { "a bar ends the reading; a paragraph goes on", "left | right", 0, "\"left  right\" Oxygen Regular 18.0 CCFFFFFF", "" },
        { "after a headline the rest is a block of its own", "# Title | rest", 1, "\" rest\" Oxygen Regular 18.0 CCFFFFFF", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MarkdownParser p ({});
        p.setNewText (c.text);
        ASSERT_TRUE (p.getParseResult().wasOk());
        // The index is checked before the element is fetched, and the cast before the block is
        // used, so a case that yields other blocks fails with its description instead of crashing
        // the whole run.
        ASSERT_LT (c.element, p.getNumElements());
        auto* block = dynamic_cast<P::TextBlock*> (p.getElement (c.element));
        ASSERT_NE (block, nullptr) << describe (p);
        EXPECT_EQ (runsOf (block->content), juce::String (c.runs));
        EXPECT_EQ (spansOf (block->linkSpans), juce::String (c.spans));
    }
}

/** Counts how often it was asked to scroll to the anchor. */
struct CountingParser : MarkdownParser
{
    CountingParser() : MarkdownParser ({}) {}
    // Counts in place of the base class's own handling and doesn't call it, so no view is needed
    // for these tests.
    void navigateToAnchor() override { ++navigations; }
    int navigations = 0;
};

/** Gives text for some urls, takes clicks on others, and logs what it was asked. */
struct TestResolver : MarkdownParser::LinkResolver
{
    // The log is held by reference and written on each question. A test therefore declares the log
    // before the parser that holds the resolver, so that the log is destroyed after it.
    TestResolver (juce::StringArray& l, const char* i, int p) : log (l), id (i), priority (p) {}

    juce::String getContent (const MarkdownLink& link) override
    {
        log.add (juce::String (id) + " content " + link.toString (MarkdownLink::UrlAndAnchor));
        // The text is looked up without the anchor, so "/other#part" finds the entry "/other". An
        // unknown url gives an empty string, which the parser takes as "this resolver doesn't have
        // the page".
        return contents[link.toString (MarkdownLink::UrlOnly)];
    }

    bool linkWasClicked (const MarkdownLink& link) override
    {
        log.add (juce::String (id) + " clicked " + link.toString (MarkdownLink::UrlAndAnchor));
        // The click is logged before the answer, so a refused click leaves a trace as well.
        // Returning true ends the handling; false lets the parser go on to load the page.
        return taken.contains (link.toString (MarkdownLink::UrlOnly));
    }

    // A clone shares the log, id and priority but starts with no contents and no taken urls, so it
    // would answer for no page until it is filled.
    LinkResolver* clone (MarkdownParser*) const override { return new TestResolver (log, id, priority); }
    juce::Identifier getId() const override { return id; }
    int getPriority() const override { return priority; }

    juce::StringArray& log;
    const char* id;
    int priority;
    juce::StringPairArray contents;
    juce::StringArray taken;
};

MarkdownLink linkTo (const char* text) { return MarkdownLink::createWithoutRoot (text); }

TEST (MarkdownParser, OpeningLinksThroughResolvers)
{
    juce::StringArray log;
    CountingParser p;
    // The parser takes over the resolver, so the test never deletes it. The raw pointer is used
    // only to fill in the answers while the parser is alive.
    auto* resolver = new TestResolver (log, "Test", 3);
    resolver->contents.set ("/other", "line one\r\nline two");
    resolver->taken.add ("/taken");
    p.setLinkResolver (resolver);

    EXPECT_TRUE (p.openLink (linkTo ("/other#part")));
    // The order matters: the click is offered first, and the content is asked for only after it
    // was refused. Both questions carry the anchor.
    EXPECT_EQ (log, juce::StringArray ({ "Test clicked /other#part", "Test content /other#part" }));
    EXPECT_EQ (p.getCurrentText(), "line one\nline two") << "\"\\r\\n\" read as \"\\n\"";
    EXPECT_EQ (describe (p), "text:line oneline two");
    EXPECT_EQ (p.navigations, 1);

    // Another anchor of the same page: the anchor only.
    log.clear();
    // The element's address serves as a mark of the parsed page. A new parse would replace the
    // elements, so finding the same address later shows that the page was left alone.
    auto* firstElement = p.getElement (0);
    EXPECT_TRUE (p.openLink (linkTo ("/other#elsewhere")));
    // A change of anchor within the loaded page must not ask the resolvers again; it only updates
    // the current link and scrolls once.
    EXPECT_TRUE (log.isEmpty());
    EXPECT_EQ (p.getElement (0), firstElement);
    EXPECT_EQ (p.getCurrentLink().toString (MarkdownLink::AnchorWithHash), "#elsewhere");
    EXPECT_EQ (p.navigations, 2);

    // A taken click changes the link and nothing else.
    EXPECT_TRUE (p.openLink (linkTo ("/taken")));
    EXPECT_EQ (p.getElement (0), firstElement);
    EXPECT_EQ (p.getCurrentLink().toString (MarkdownLink::UrlOnly), "/taken");
    EXPECT_EQ (p.navigations, 2);

    // No resolver has the page: its text says so, with the url and the anchor. The same anchor as
    // before does not scroll.
    p.openLink (linkTo ("/first#same"));
    // "/first" can't be resolved either; it is opened to make "#same" the current anchor. The
    // count is taken afterwards, so the check below covers just the move from one page to another
    // with an equal anchor.
    const auto before = p.navigations;
    EXPECT_TRUE (p.openLink (linkTo ("/missing#same")));
    EXPECT_EQ (p.getCurrentText(), "Can't resolve link /missing#same");
    EXPECT_EQ (p.navigations, before);
}

TEST (MarkdownParser, TheDefaultResolverTakesWebLinksAndHandsAnchorsOn)
{
    juce::StringArray opened;
    // The opener is shared by the whole class, not set per parser. Replacing it records the urls
    // and keeps the test from opening a browser.
    MarkdownParser::DefaultLinkResolver::setWebLinkOpener ([&] (const juce::URL& url)
    {
        opened.add (url.toString (true));
        return true;
    });

    CountingParser p;
    // A new parser already has one resolver, the default one, which the lines below question
    // directly.
    ASSERT_EQ (p.getNumLinkResolvers(), 1);
    auto* resolver = p.getLinkResolver (0);
    EXPECT_EQ (resolver->getId(), juce::Identifier ("DefaultLinkResolver"));
    EXPECT_EQ (resolver->getContent (linkTo ("/any")), "");

    EXPECT_TRUE (resolver->linkWasClicked (linkTo ("https://example.org/page")));
    EXPECT_EQ (opened, juce::StringArray ({ "https://example.org/page" }));

    // The answer is false although the anchor was dealt with: the effect shows in the parser's
    // current link and in the one navigation, not in the return value.
    EXPECT_FALSE (resolver->linkWasClicked (linkTo ("#section")));
    EXPECT_EQ (p.getCurrentLink().toString (MarkdownLink::AnchorWithHash), "#section") << "handed to openLink";
    EXPECT_EQ (p.navigations, 1);

    EXPECT_FALSE (resolver->linkWasClicked (linkTo ("/page")));
    // Still one url: neither the anchor nor the page link reached the opener.
    EXPECT_EQ (opened.size(), 1);

    // Through the parser: a web link is taken, the page stays.
    p.setNewText ("kept");
    EXPECT_TRUE (p.openLink (linkTo ("https://example.org/other")));
    EXPECT_EQ (p.getCurrentText(), "kept");
    EXPECT_EQ (opened.size(), 2);

    // The opener above holds a reference to the local list, so it has to be taken out before the
    // list goes out of scope; a web link clicked in a later test would otherwise write to a list
    // that no longer exists.
    MarkdownParser::DefaultLinkResolver::setWebLinkOpener ({});
}

/** Logs the priority it was asked with and has no picture. */
struct TestProvider : MarkdownParser::ImageProvider
{
    TestProvider (std::vector<int>& l, juce::String i, int p) : ImageProvider (nullptr), log (l), id (std::move (i)), priority (p) {}

    int getPriority() const override { return priority; }
    juce::Image getImage (const MarkdownLink&, float) override
    {
        // Writes down the priority and returns a null image, which makes the parser go on to the
        // next provider. One search thus shows the whole order.
        log.push_back (priority);
        return {};
    }
    juce::Identifier getId() const override { return id; }

    std::vector<int>& log;
    juce::String id;
    int priority;
};

TEST (MarkdownParser, ProvidersAreAskedByPriorityAndTheirIdsAreUnique)
{
    std::vector<int> asked;
    MarkdownParser p ({});
    ASSERT_EQ (p.getNumImageProviders(), 1);

    p.setImageProvider (new MarkdownParser::ImageProvider (&p));
    EXPECT_EQ (p.getNumImageProviders(), 1) << "a second placeholder is refused (and deleted)";

    // Added out of order on purpose, so that the sorting has something to do. The first entry
    // names the pair type, and the braces after it convert to that type. "three" and "three again"
    // share a priority but not an id, so both are accepted.
    for (auto [id, priority] : { std::pair { "one", 1 }, { "five", 5 }, { "three", 3 }, { "four", 4 }, { "three again", 3 } })
        p.setImageProvider (new TestProvider (asked, id, priority));

    // The id "five" is already present, so this one is refused despite its higher priority. A 9 in
    // the list of asked priorities would show that it got in.
    p.setImageProvider (new TestProvider (asked, "five", 9));

    juce::StringArray order;

    for (int i = 0; i < p.getNumImageProviders(); ++i)
        order.add (p.getImageProvider (i)->getId().toString());

    // The highest priority comes first, equal priorities keep the order in which they were added,
    // and the placeholder stays at the end.
    EXPECT_EQ (order.joinIntoString (","), "five,four,three,three again,one,EmptyImageProvider");

    const auto image = p.findImage (linkTo ("/images/a.png"), 120.0f);
    EXPECT_EQ (asked, (std::vector<int> { 5, 4, 3, 3, 1 }));
    EXPECT_EQ (image.getHeight(), 40) << "the placeholder answers last";

    // A resolver twice: the second is refused too.
    juce::StringArray log;
    // The id equals that of the built-in resolver, so the higher priority of 7 doesn't help.
    p.setLinkResolver (new TestResolver (log, "DefaultLinkResolver", 7));
    EXPECT_EQ (p.getNumLinkResolvers(), 1);
}

TEST (MarkdownParser, ThePlaceholderImage)
{
    MarkdownParser p ({});
    auto* placeholder = p.getImageProvider (0);

    // A width that doesn't reach one whole pixel, a negative one and one that is not a number all
    // give a null image rather than an image of size zero.
    for (const float width : { 0.0f, 0.5f, -3.0f, std::nanf ("") })
        EXPECT_TRUE (placeholder->getImage ({}, width).isNull()) << width;

    EXPECT_EQ (placeholder->getImage ({}, 1.0e30f).getWidth(), 16384) << "held to what an image can be";

    // The fraction is cut off, not rounded: 120.7 gives 120. The height of 40 is the value the
    // provider test uses to recognise the placeholder.
    const auto image = placeholder->getImage ({}, 120.7f);
    ASSERT_EQ (image.getWidth(), 120);
    ASSERT_EQ (image.getHeight(), 40);

    const juce::Colour grey (0xff808080), black (0xff000000);

    // The four corners and the middle of each side. In an image of 120 by 40 the last column is
    // 119 and the last row is 39.
    for (auto [x, y] : { std::pair { 0, 0 }, { 119, 0 }, { 0, 39 }, { 119, 39 }, { 60, 0 }, { 0, 20 }, { 119, 20 }, { 60, 39 } })
        EXPECT_EQ (image.getPixelAt (x, y), black) << x << "," << y;

    // (1,1) and (118,38) lie directly inside the corners, so the black frame is one pixel thick.
    // (5,20) and (114,20) lie at the height of the text but beside it, which shows that the text
    // is centred and short.
    for (auto [x, y] : { std::pair { 1, 1 }, { 118, 38 }, { 5, 20 }, { 114, 20 }, { 60, 3 } })
        EXPECT_EQ (image.getPixelAt (x, y), grey) << x << "," << y;

    // "Empty" in black in the middle, nothing of it near the ends.
    int dark = 0;

    // Counts nearly black pixels in the middle 60 by 20. The grey ground has a brightness of about
    // 0.5 and isn't counted. A low threshold of 20 among 1200 pixels proves that text was drawn
    // without depending on how exactly the glyphs are smoothed.
    for (int y = 10; y < 30; ++y)
        for (int x = 30; x < 90; ++x)
            dark += image.getPixelAt (x, y).getBrightness() < 0.2f ? 1 : 0;

    EXPECT_GT (dark, 20);

    // The caller owns the clone, hence the delete below. It keeps the id even without a parser.
    auto* copy = placeholder->clone (nullptr);
    EXPECT_EQ (copy->getId(), juce::Identifier ("EmptyImageProvider"));
    delete copy;
}

TEST (MarkdownParser, TitlesAndLinkTextsFromPageHeaders)
{
    test::ScopedTempDir temp;
    const auto root = temp.dir.getChildFile ("docs");
    // The folder has to exist before the pages are written into it; creating it also creates
    // "docs" above it.
    root.getChildFile ("guide").createDirectory();
    root.getChildFile ("guide/first-steps.md").replaceWithText ("---\nkeywords: Getting Started\nsummary: s\n---\nBody\n");
    root.getChildFile ("guide/plain-page.md").replaceWithText ("# Not a title\nBody\n");
    // Four dashes are a header error, as in the first case of the block table, so the keyword is
    // never read.
    root.getChildFile ("guide/broken.md").replaceWithText ("----\nkeywords: Lost\n---\n");

    // The link names the page without ".md" and with an anchor; both the file and its header are
    // still found.
    const MarkdownLink withHeader (root, "/guide/first-steps#intro");
    EXPECT_EQ (withHeader.getHeaderFromFile().getSummary(), "s");
    EXPECT_EQ (withHeader.getTitle(), "Getting Started");
    // The title goes between the brackets, while the target keeps url and anchor as they were
    // given.
    EXPECT_EQ (withHeader.toString (MarkdownLink::MarkdownLinkText), "[Getting Started](/guide/first-steps#intro)");
    EXPECT_EQ (withHeader.toString (MarkdownLink::MarkdownImageText), "![Getting Started](/guide/first-steps#intro)");

    // A headline in the body isn't used as a title. Without a header the last part of the url is
    // turned into words: "plain-page" gives "Plain Page". A missing file and a header with an
    // error end up on the same path.
    EXPECT_EQ (MarkdownLink (root, "/guide/plain-page").getTitle(), "Plain Page");
    EXPECT_EQ (MarkdownLink (root, "/guide/plain-page").toString (MarkdownLink::MarkdownLinkText), "[Plain Page](/guide/plain-page)");
    EXPECT_EQ (MarkdownLink (root, "/guide/broken").getTitle(), "Broken") << "a header that fails to parse names nothing";
    EXPECT_EQ (MarkdownLink (root, "/guide/missing-page").getTitle(), "Missing Page");
    // The same page as above, which does have a header, but without a root there is no file to
    // read, so the name comes from the url.
    EXPECT_EQ (MarkdownLink::createWithoutRoot ("/guide/first-steps").getTitle(), "First Steps") << "no root folder";
}

} // namespace MarkdownParserTest

namespace MarkdownParserTest
{
/** Parses the page and returns the number of elements it made. */
int parsedElements (const juce::String& page)
{
    MarkdownParser p ({});
    p.setNewText (page);
    return p.getNumElements();
}

TEST (MarkdownParser, LongAndHostilePagesParseInLinearTime)
{
    // Each block ends with an empty line, the last one too, so the unit can be repeated without
    // one copy running into the next.
    const juce::String mixed ("# Headline\n\nSome **bold**, *italic*, `code` and [a link](/page#anchor).  \nNext line.\n\n"
                              "- item one\n- item [two](/x)\n\n1. first\n2. second\n\n> a comment\n\n![alt](/images/pic.png)\n\n"
                              "$[Button](/action)\n\n```javascript\nvar x = 1;\n```\n\n| a | b |\n|:120|---|\n| 1 | 2 |\n\n");

    struct Case
    {
        const char* name;
        juce::String unit;
        int bytes; // of the larger page
    };

    for (const auto& c : { Case { "a page of every block", mixed, 1 << 20 }, Case { "bars", "|", 1 << 19 },
                           Case { "backticks", "`", 1 << 19 }, Case { "dashes", "-", 1 << 19 },
                           Case { "lines of dashes", "-\n", 1 << 19 }, Case { "code spans", "`a`", 1 << 19 } })
    {
        SCOPED_TRACE (c.name);
        // Rounded down to whole units: "`a`" has 3 bytes, so 524288 bytes give 174762 copies and
        // the smaller page has 87381.
        const auto repeats = c.bytes / c.unit.getNumBytesAsUTF8();
        const auto halfElements = parsedElements (juce::String::repeatedString (c.unit, (int) repeats / 2));
        const auto fullElements = parsedElements (juce::String::repeatedString (c.unit, (int) repeats));

        // What a page makes grows with the page; a quadratic reader takes minutes on these pages,
        // beyond the program's time-out (the parse times are in the fuzz target's replay).
        EXPECT_LE (fullElements, 2 * halfElements + 2);
    }
}
} // namespace MarkdownParserTest

namespace MarkdownParserTest
{
TEST (MarkdownParser, LinkSpansGetTheirAreasFromTheLayoutOfTheirBlock)
{
    MarkdownParser p ({});
    p.setNewText ("See [the page](/p) and [`code`](/c) here.");
    auto* block = dynamic_cast<P::TextBlock*> (p.getElement (0));
    ASSERT_NE (block, nullptr);
    // Both lists are indexed with 0 and 1 below, so the counts of spans and of link ranges must be
    // right first.
    ASSERT_EQ (block->linkSpans.size(), 2);

    const MarkdownLayout layout (block->content, 300.0f);
    ASSERT_EQ (layout.linkRanges.size(), 2);
    // Writes the areas into the block's spans, moved down by the given offset. The layout's own
    // areas start at the top of the block, so the spans differ from them by exactly 10.
    layout.updateLinkAreas (block->linkSpans, 10.0f);

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE (block->linkSpans[i].area.isEmpty());
        EXPECT_EQ (block->linkSpans[i].area, layout.linkRanges[i].area.translated (0.0f, 10.0f));
        // Span and link range are paired by index; equal character ranges show that an area went
        // to the right link.
        EXPECT_EQ (block->linkSpans[i].urlRange, layout.linkRanges[i].range);
    }

    // The code link's glyphs sit over a code box as well.
    EXPECT_TRUE (layout.codeBoxes.containsRectangle (layout.linkRanges[1].area.reduced (0.0f, 0.5f)));
}
} // namespace MarkdownParserTest

namespace MarkdownParserTest
{
TEST (MarkdownParser, ElementsKeepTheLinksOfTheirBlockAndTheirImageLinks)
{
    MarkdownParser p ({});
    // One page with a link or an image in each kind of element. The list, the table and the image
    // follow each other without empty lines, so this also shows that each block ends where the
    // next begins.
    p.setNewText ("# ![i](/images/icon_a)Title [one](/a)\n"
                  "- row [two](/b)\n- plain\n"
                  "| [three](/c) | ![p](/images/t.png) |\n|---|---|\n| [four](/d) | x |\n"
                  "![Alt](/images/pic.png)\n");
    ASSERT_TRUE (p.getParseResult().wasOk()) << p.getParseResult().getErrorMessage();
    ASSERT_EQ (describe (p), "h1:Title one / bullets:['row two','plain'] / table:['three ',''(img)] widths[3,3] rows[['four ','x ']] / image:Alt->/images/pic.png");

    // The icon adds nothing to the text, so "Title " with its 6 characters puts the link at 6 to
    // 9.
    EXPECT_EQ (spansOf (p.getElement (0)->linkSpans), "one(6,9)->/a");

    auto* list = dynamic_cast<P::BulletPointList*> (p.getElement (1));
    // Positions start again at 0 in each row and each cell: "row " takes four characters here, and
    // the links in the cells below begin at 0.
    EXPECT_EQ (spansOf (list->rows[0].links), "two(4,7)->/b");
    EXPECT_EQ (spansOf (list->rows[1].links), "");

    auto* table = dynamic_cast<P::MarkdownTable*> (p.getElement (2));
    EXPECT_EQ (spansOf (table->headerCells[0].linkSpans), "three(0,5)->/c");
    EXPECT_EQ (spansOf (table->rows[0][0].linkSpans), "four(0,4)->/d");
    EXPECT_EQ (table->headerCells[0].content.getAttribute (0).font.getTypefaceStyle(), "Bold") << "header cells are bold";
    EXPECT_EQ (table->rows[0][1].content.getAttribute (0).font.getTypefaceStyle(), "Regular");

    auto* image = dynamic_cast<P::ImageElement*> (p.getElement (3));
    EXPECT_EQ (spansOf (image->linkSpans), "Alt(0,0)->/images/pic.png") << "its own span names the image";

    juce::StringArray images;

    for (const auto& link : p.collectImageLinks())
        images.add (link.toString (MarkdownLink::UrlOnly));

    // The images come in page order and from different places: the headline's icon, a cell of the
    // table's header row, and the image block.
    EXPECT_EQ (images.joinIntoString (" "), "/images/icon_a /images/t.png /images/pic.png");
}
} // namespace MarkdownParserTest

namespace MarkdownParserTest
{
/** A text of raw bytes, broken UTF-8 kept as it is (String::fromUTF8 would assert). */
juce::String rawText (const char* bytes)
{
    // The end is found with strlen, so the bytes can't contain a zero. Giving both ends takes the
    // bytes over unchecked, which is what the tests with broken text need.
    return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + std::strlen (bytes)));
}

TEST (MarkdownParser, ABrokenPageReadsAsItsRepairedTextWhicheverWayItArrives)
{
    // Each byte that begins no UTF-8 sequence stands for U+FFFD ("\xef\xbf\xbd"), written out by
    // hand here. The first page is the one that read past its end through a new text: a button
    // whose link lacks its "(" throws an error quoting the text that follows, a broken byte in it.
    struct Case
    {
        const char* broken;
        const char* repaired;
    };

    // A broken sequence is replaced byte by byte: the cut-off "\xe2\x82" gives two replacement
    // characters, and the surrogate "\xed\xa0\x80" gives three. When adding a case, note that a
    // hex escape swallows the hex digits after it, so a letter from a to f directly behind a byte
    // needs a split string.
    for (const auto& c : { Case { "$[text]-u\xf6l", "$[text]-u\xef\xbf\xbdl" },
                           Case { "# Head\xe2\x82", "# Head\xef\xbf\xbd\xef\xbf\xbd" },
                           Case { "a \x80 b\n\nnext", "a \xef\xbf\xbd b\n\nnext" },
                           Case { "[link\xf0](/x) and `\xff`", "[link\xef\xbf\xbd](/x) and `\xef\xbf\xbd`" },
                           Case { "| a\xc3 | b |\n|---|---|\n| \xed\xa0\x80 | 2 |", "| a\xef\xbf\xbd | b |\n|---|---|\n| \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd | 2 |" } })
    {
        SCOPED_TRACE (shown (juce::String (c.repaired)));
        MarkdownParser valid (juce::String::fromUTF8 (c.repaired));
        valid.parse();
        const auto expected = describe (valid);
        // Guards the comparisons below: two empty descriptions would be equal without proving
        // anything, so each page except the button one must yield elements.
        EXPECT_EQ (expected.isEmpty(), c.broken[0] == '$') << "only the button's error leaves the page without elements";

        MarkdownParser constructed (rawText (c.broken));
        constructed.parse();
        EXPECT_EQ (describe (constructed), expected);

        // The parser first holds a valid page, so elements or text left over from it would show up
        // as a difference after the new text is set.
        MarkdownParser reused ("# An earlier page\n\nwith text");
        reused.setNewText (rawText (c.broken));
        EXPECT_EQ (describe (reused), expected);
    }
}
} // namespace MarkdownParserTest
