// Drawing and laying out a long page. Drawing paints only the elements that meet the visible area
// (after the first draw; "all of it" is every element drawn into the picture), and the same width
// again answers from the kept layout. Each goal is a
// ratio from one run, on the same page and in the same process: drawing the visible part of a
// 3,000-element page against drawing all of it (goal: at most a tenth of the time), and a layout at
// the width already laid out against a forced one that measures every element again (goal: at most
// a hundredth). A measured node comment must still neither parse nor lay out while it is drawn
// (counted: goal 0 and 0).

#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "docs/markdown/MarkdownElements.h"
#include "docs/renderer/MarkdownRenderer.h"

#include <benchmark/benchmark.h>

using namespace ovra;

namespace
{
constexpr float width = 600.0f;

/** 3,000 elements: paragraphs, headlines and bullet lists in turn. */
juce::String longPage()
{
    juce::String page;

    for (int i = 0; i < 1000; ++i)
        page << "## Part " << i << "\nA paragraph of **some** words with a [link](/page" << i << ") and `code`.\n\n- one row\n- two rows\n\n";

    return page;
}

struct CountingListener : MarkdownRenderer::Listener
{
    void markdownWasParsed (const juce::Result&) override { ++parses; }
    int parses = 0;
};

void BM_VisibleDrawingAndKeptLayouts (benchmark::State& state)
{
    for (auto _ : state)
    {
        MarkdownRenderer r (longPage());
        r.parse();
        const auto height = r.getHeightForWidth (width);
        std::printf ("page of %d elements, %.0f px high\n", r.getNumElements(), height);

        juce::Image image (juce::Image::ARGB, (int) width, 800, true);
        const juce::Rectangle<int> visible (0, 0, (int) width, 800);

        auto drawVisible = [&]
        {
            juce::Graphics g (image);
            r.draw (g, { 0.0f, 0.0f, width, height }, visible);
        };
        // Every element drawn where the picture shows it: drawing skips what lies outside the clip
        // down to the glyphs, so all of a page drawn into one screen would cost no more than the
        // visible part.
        auto drawAll = [&]
        {
            juce::Graphics g (image);

            for (int i = 0; i < r.getNumElements(); ++i)
            {
                auto* e = r.getElement (i);
                e->draw (g, { 0.0f, (float) e->getTopMargin(), width, e->cachedHeight });
            }
        };

        {
            juce::Graphics g (image);
            r.draw (g, { 0.0f, 0.0f, width, height }); // the first draw paints everything once
        }

        const auto draws = bench::alternate ([&] { return bench::timed (drawVisible, 3); }, [&] { return bench::timed (drawAll, 3); });
        const auto drawRatio = draws.ours / juce::jmax (draws.peer, 1.0e-12);
        std::printf ("RATIO drawing the visible part / all of it: %.3f ms / %.3f ms = %.4f (goal at most 0.1)\n", draws.ours * 1.0e3,
                     draws.peer * 1.0e3, drawRatio);

        if (drawRatio > 0.1)
            bench::missGoal ("docs_bench", "drawing the visible part of a long page costs more than a tenth of drawing all of it");

        const auto layouts = bench::alternate ([&] { return bench::timed ([&] { benchmark::DoNotOptimize (r.getHeightForWidth (width)); }, 1000); },
                                               [&] { return bench::timed ([&] { benchmark::DoNotOptimize (r.getHeightForWidth (width, true)); }, 3); });
        const auto layoutRatio = layouts.ours / juce::jmax (layouts.peer, 1.0e-12);
        std::printf ("RATIO kept layout / forced layout: %.6f ms / %.3f ms = %.6f (goal at most 0.01)\n", layouts.ours * 1.0e3,
                     layouts.peer * 1.0e3, layoutRatio);

        if (layoutRatio > 0.01)
            bench::missGoal ("docs_bench", "a layout at the width already laid out costs more than a hundredth of a forced one");
    }
}
BENCHMARK (BM_VisibleDrawingAndKeptLayouts)->Iterations (1)->Unit (benchmark::kMillisecond);

void BM_DrawingAMeasuredCommentDoesNotParse (benchmark::State& state)
{
    const juce::String comment = "# Gain\nHalves the level of **both** channels before the *filter*; see [the chain](chain).\n\n"
                                 "- keep it first\n- then the `filter` node\n- and the `limiter` last";

    for (auto _ : state)
    {
        MarkdownRenderer r (comment);
        CountingListener counter;
        r.addListener (&counter);
        r.parse();
        const auto height = r.getHeightForWidth (300.0f);
        juce::Image image (juce::Image::ARGB, 300, (int) height + 1, true);
        const auto parses = counter.parses;
        const auto layouts = MarkdownLayout::getNumLayoutsMade();

        for (int i = 0; i < 100; ++i)
        {
            juce::Graphics g (image);
            r.draw (g, { 0.0f, 0.0f, 300.0f, height });
        }

        const auto extraParses = counter.parses - parses;
        const auto extraLayouts = (int) (MarkdownLayout::getNumLayoutsMade() - layouts);
        std::printf ("parses %d and layouts %d while drawing a measured comment 100 times (goal 0 and 0)\n", extraParses, extraLayouts);

        if (extraParses != 0 || extraLayouts != 0)
            bench::missGoal ("docs_bench", "drawing a measured comment parsed or laid it out again");
    }
}
BENCHMARK (BM_DrawingAMeasuredCommentDoesNotParse)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
