// Pages a hostile author could write (tens of thousands of spans or links in one block, a word of
// megabytes, a hundred thousand list items, table rows, code fences, matches or missing pictures)
// go through the whole renderer: parsed, laid out, drawn at several scroll positions and searched,
// without a crash and holding less memory than a page of at most 1 MB may take.
#include "docs/markdown/MarkdownElements.h"
#include "docs/renderer/MarkdownRenderer.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace MarkdownHostilePagesTest
{
using namespace ovra;

juce::String repeated (const char* piece, int times)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < times; ++i)
        out << piece;

    return out.toString();
}

/** Heap in use by the process (malloc's own count: what a page holds on to, freed pieces not). */
size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Page
{
    const char* name;
    juce::String text;
    const char* search;
};

std::vector<Page> hostilePages()
{
    std::vector<Page> pages;
    pages.push_back ({ "40,000 code spans in one block", repeated ("`ab` ", 40000), "ab" });
    pages.push_back ({ "40,000 links in one block", repeated ("[ab](#x) ", 40000), "ab" });
    pages.push_back ({ "adjacent links on one line", repeated ("[ab](#x)", 40000), "ab" });
    pages.push_back ({ "100,000 list items", repeated ("- ab\n", 100000), "ab" });
    pages.push_back ({ "100,000 table rows", "| a | b |\n|---|---|\n" + repeated ("| ab | c |\n", 90000), "ab" });
    pages.push_back ({ "100,000 paragraphs", repeated ("ab\n\n", 100000), "ab" });
    pages.push_back ({ "100,000 matches in one paragraph", repeated ("ab ", 100000), "ab" });
    pages.push_back ({ "80,000 code fences", repeated ("```\nab\n```\n", 80000), "ab" });
    pages.push_back ({ "10,000 missing pictures", repeated ("![](missing.png)\n\n", 10000), "ab" });
    return pages;
}

/** Lays the page out at the width, draws it at the top, the middle and the end, and searches it. */
void exercise (MarkdownRenderer& r, float width, const char* search)
{
    const auto height = r.getHeightForWidth (width);
    ASSERT_TRUE (std::isfinite (height) && height >= 0.0f);

    juce::Image screen (juce::Image::ARGB, (int) width, 300, true);

    for (const auto top : { 0.0f, height / 2.0f, juce::jmax (0.0f, height - 300.0f), 0.0f })
    {
        juce::Graphics g (screen);
        g.setOrigin ({ 0, -(int) top });
        r.draw (g, { 0.0f, 0.0f, width, height }, { 0, (int) top, (int) width, 300 });
    }

    const auto found = r.searchInContent (search);
    EXPECT_GE (found.getNumRectangles(), 0);
}

TEST (MarkdownHostilePages, AreLaidOutDrawnAndSearchedInBoundedMemory)
{
    for (const auto& page : hostilePages())
    {
        SCOPED_TRACE (page.name);
        ASSERT_LE (page.text.getNumBytesAsUTF8(), (size_t) 1 << 20);

        const auto before = heapInUse();
        const test::ScopedLargestAllocation largest;
        MarkdownRenderer r (page.text);
        r.parse();

        for (const auto width : { 600.0f, 180.0f })
            exercise (r, width, page.search);

        const auto held = heapInUse() - juce::jmin (before, heapInUse());
        EXPECT_LT (held, (size_t) 200 << 20) << "MB held: " << (held >> 20);
        EXPECT_LT (largest.get(), (size_t) 64 << 20);
    }
}

TEST (MarkdownHostilePages, AWordOfTwoMegabytesIsDrawnWhereverItIsScrolled)
{
    // The glyphs of one unbroken word run past x = 2^23, where the rasteriser's fixed-point
    // coordinates overflow; only those in the clip may reach it.
    const auto word = juce::String::repeatedString ("QUJD", 512 * 1024);
    MarkdownRenderer r ("before\n\n" + word + "\n\nafter `code` [link](#x)\n");
    r.parse();
    exercise (r, 500.0f, "QUJDQUJD");

    const auto bytes = juce::String::repeatedString ("x", 1 << 20);
    MarkdownRenderer code ("`" + bytes + "` [" + bytes + "](#y)\n");
    code.parse();
    exercise (code, 500.0f, "xx");
}

TEST (MarkdownHostilePages, ListingsAreMeasuredAsTheirComponentsMeasureThem)
{
    // The height a listing is given before it has a component is the one its component reports.
    const char* codes[] = { "", "a", "a\n", "a\nb", "a\r\nb\r\n", "\n\n\n" };
    juce::String longCode;
    for (int i = 0; i < 25; ++i)
        longCode << "line " << i << "\n";

    for (const auto size : { 13.0f, 18.0f, 23.5f })
    {
        for (const auto& code : { juce::String (codes[0]), juce::String (codes[1]), juce::String (codes[2]), juce::String (codes[3]),
                                  juce::String (codes[4]), juce::String (codes[5]), longCode })
        {
            SCOPED_TRACE (code.quoted() + " at " + juce::String (size));
            MarkdownRenderer r ("");
            auto style = r.getStyleData();
            style.fontSize = size;
            r.setStyleData (style);
            MarkdownParser::CodeBlock block (r, code, 0);
            const auto measured = block.getHeightForWidth (500.0f);
            ASSERT_EQ (block.codeComponent, nullptr);
            block.createComponent (500);
            EXPECT_EQ (measured, (float) block.codeComponent->getPreferredHeight() + 20.0f);
        }
    }
}

TEST (MarkdownHostilePages, MissingPicturesShareOnePlaceholder)
{
    MarkdownRenderer r (repeated ("![](missing.png)\n\n", 100));
    r.parse();
    r.getHeightForWidth (600.0f);

    const juce::ImagePixelData* shared = nullptr;
    int pictures = 0;

    for (int i = 0; i < r.getNumElements(); ++i)
    {
        if (auto* e = dynamic_cast<MarkdownParser::ImageElement*> (r.getElement (i)); e != nullptr && e->img.isValid())
        {
            ++pictures;
            shared = shared != nullptr ? shared : e->img.getPixelData();
            EXPECT_EQ (e->img.getPixelData(), shared);
        }
    }

    EXPECT_EQ (pictures, 100);
}
} // namespace MarkdownHostilePagesTest
