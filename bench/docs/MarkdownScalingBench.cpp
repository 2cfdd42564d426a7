// The cost of pages that grow: laying out, searching and painting a page of n and of 2n items in
// alternating rounds. Each row doubles one kind of item (links or code spans in one block, list
// items, paragraphs, matches in one block, words of one paragraph) and reports the medians and
// their ratio; the goal is linear work, a ratio of at most 2.3 per doubling (painting a screen of
// a long paragraph should not grow at all).
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "docs/renderer/MarkdownRenderer.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace ovra;

namespace markdownScalingBench
{
constexpr float width = 600.0f;
constexpr double goal = 2.3;

juce::String repeated (const char* piece, int times)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < times; ++i)
        out << piece;

    return out.toString();
}

void report (const char* what, int n, const bench::Medians& m)
{
    const auto ratio = m.ratio; // the median of the rounds' own ratios
    std::printf ("RATIO %s, %d -> %d: %.3f ms / %.3f ms = %.2f (goal at most %.1f)\n", what, n, 2 * n, m.ours * 1.0e3, m.peer * 1.0e3,
                 ratio, goal);
    std::fflush (stdout);

    if (ratio > goal)
        bench::missGoal ("docs_bench", juce::String (what) + " grows faster than its page");
}

/** Parsing excluded: a layout of the whole page, after two at other widths. A new layout is made
    while the old one lives, so the first two take the process's fresh memory from the system, a
    cost of page faults of its own that fell on the larger page more than its size says (the
    smaller one reused what the larger left). */
double layoutSeconds (const juce::String& page)
{
    MarkdownRenderer r (page);
    r.parse();
    r.getHeightForWidth (width + 40.0f);
    r.getHeightForWidth (width + 80.0f);
    return bench::timed ([&] { benchmark::DoNotOptimize (r.getHeightForWidth (width, true)); });
}

/** A search after a first one: the first takes fresh memory from the system, whose page faults
    fall on the larger page more than its size says (the smaller one reuses what the larger left).
    A search that finds less than one match per item measures nothing of its matches, and fails. */
double searchSeconds (const juce::String& page, const char* text, int items)
{
    MarkdownRenderer r (page);
    r.parse();
    r.getHeightForWidth (width);
    const auto found = r.searchInContent (text).getNumRectangles();

    if (found < items)
        bench::missGoal ("docs_bench", juce::String ("a search of ") + juce::String (items) + " items found only " + juce::String (found));

    return bench::timed ([&] { benchmark::DoNotOptimize (r.searchInContent (text).getNumRectangles()); });
}

/** A screen in the middle of the laid-out page, after the first draw that paints everything. */
double paintSeconds (const juce::String& page)
{
    MarkdownRenderer r (page);
    r.parse();
    const auto height = r.getHeightForWidth (width);
    juce::Image screen (juce::Image::ARGB, (int) width, 600, true);
    const auto top = (int) (height / 2.0f);

    const auto paint = [&]
    {
        juce::Graphics g (screen);
        g.setOrigin ({ 0, -top });
        r.draw (g, { 0.0f, 0.0f, width, height }, { 0, top, (int) width, 600 });
    };

    paint();
    return bench::timed (paint, 20);
}

struct Row
{
    const char* name;
    const char* piece;
    int n;
};

// Pages of tens of thousands of items, where a quadratic step shows as seconds.
const Row rows[] = {
    { "links in one block", "[ab](#x) ", 40000 },
    { "code spans in one block", "`ab` ", 40000 },
    { "list items", "- ab\n", 40000 },
    { "paragraphs", "ab\n\n", 40000 },
    { "table rows", "| ab | c |\n", 40000 },
    { "matches in one block", "ab ", 50000 },
};

juce::String pageOf (const Row& row, int n)
{
    const juce::String header = juce::String (row.piece).startsWith ("|") ? "| a | b |\n|---|---|\n" : "";
    return header + repeated (row.piece, n);
}

/** The allocator keeps what is freed instead of handing it back to the system at once: a page's
    work frees and takes the same memory again, and each return made the next pass pay page faults,
    a cost of the system's that fell on the larger page out of proportion. */
void keepFreedMemory()
{
    mallopt (M_TRIM_THRESHOLD, 1 << 30);
    mallopt (M_MMAP_THRESHOLD, 32 << 20);
}

void BM_LayoutGrowsWithThePage (benchmark::State& state)
{
    keepFreedMemory();

    for (auto _ : state)
        for (const auto& row : rows)
            report ((juce::String ("layout of ") + row.name).toRawUTF8(), row.n,
                    bench::alternate ([&] { return layoutSeconds (pageOf (row, 2 * row.n)); }, [&] { return layoutSeconds (pageOf (row, row.n)); }));
}

void BM_SearchGrowsWithThePage (benchmark::State& state)
{
    keepFreedMemory();

    for (auto _ : state)
        for (const auto& row : rows)
            report ((juce::String ("search of ") + row.name).toRawUTF8(), row.n,
                    bench::alternate ([&] { return searchSeconds (pageOf (row, 2 * row.n), "ab", 2 * row.n); },
                                      [&] { return searchSeconds (pageOf (row, row.n), "ab", row.n); }));
}

void BM_PaintGrowsWithThePage (benchmark::State& state)
{
    keepFreedMemory();

    for (auto _ : state)
    {
        for (const auto& row : rows)
            report ((juce::String ("painting a screen of ") + row.name).toRawUTF8(), row.n,
                    bench::alternate ([&] { return paintSeconds (pageOf (row, 2 * row.n)); }, [&] { return paintSeconds (pageOf (row, row.n)); }));

        const Row paragraph { "one paragraph of words", "abcd ", 200000 };
        report ("painting a screen of one paragraph of words", paragraph.n,
                bench::alternate ([&] { return paintSeconds (pageOf (paragraph, 2 * paragraph.n)); },
                                  [&] { return paintSeconds (pageOf (paragraph, paragraph.n)); }));
    }
}
} // namespace markdownScalingBench

BENCHMARK (markdownScalingBench::BM_LayoutGrowsWithThePage)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (markdownScalingBench::BM_SearchGrowsWithThePage)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (markdownScalingBench::BM_PaintGrowsWithThePage)->Iterations (1)->Unit (benchmark::kMillisecond);
