// A node comment is parsed and laid out when its text, width or colour changes, never while it is
// drawn. The goal: drawing a measured comment parses and lays out nothing (counted). Beside it the
// time of that drawing is printed against a parse, layout and the same drawing (the renderer made
// anew for every draw, alternating round after round), for information: both rasterise the same
// glyphs, which cost most of the time, so the ratio is no measure of the constraint.

#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "docs/renderer/MarkdownRenderer.h"

#include <benchmark/benchmark.h>

using namespace ovra;

namespace
{
const juce::String comment = "# Gain\nHalves the level of **both** channels before the *filter*; see [the chain](chain).\n\n"
                             "- keep it first\n- then the `filter` node\n- and the `limiter` last\n\n"
                             "1. a longer paragraph that wraps onto a few lines at the comment's width of three hundred pixels";

constexpr float width = 300.0f;

void draw (MarkdownRenderer& r, juce::Image& image, float height)
{
    juce::Graphics g (image);
    r.draw (g, { 0.0f, 0.0f, width, height });
}

void BM_DrawingAMeasuredCommentDoesNotParse (benchmark::State& state)
{
    for (auto _ : state)
    {
        MarkdownRenderer kept (comment);
        kept.setBaseFontSize (15.0f);
        kept.parse();
        const auto height = kept.getHeightForWidth (width);
        juce::Image image (juce::Image::ARGB, (int) width, (int) height + 1, true);

        const int parses = kept.getNumParses(), layouts = kept.getNumLayouts();
        const auto repetitions = bench::repetitionsFor ([&] { draw (kept, image, height); });

        const auto medians = bench::alternate ([&] { return bench::timed ([&] { draw (kept, image, height); }, repetitions); },
                                               [&]
                                               {
                                                   return bench::timed (
                                                       [&]
                                                       {
                                                           MarkdownRenderer fresh (comment);
                                                           fresh.setBaseFontSize (15.0f);
                                                           fresh.parse();
                                                           draw (fresh, image, fresh.getHeightForWidth (width));
                                                       },
                                                       repetitions);
                                               });

        const int extraParses = kept.getNumParses() - parses, extraLayouts = kept.getNumLayouts() - layouts;
        const auto ratio = medians.ours / juce::jmax (medians.peer, 1.0e-12);
        std::printf ("RATIO draw of a measured comment / parse, layout and draw: %.3f ms / %.3f ms = %.3f; "
                     "parses %d and layouts %d while drawing (goal 0 and 0)\n",
                     medians.ours * 1.0e3, medians.peer * 1.0e3, ratio, extraParses, extraLayouts);

        if (extraParses != 0 || extraLayouts != 0)
            bench::missGoal ("docs_bench", "drawing a measured comment parsed or laid it out again");
    }
}
BENCHMARK (BM_DrawingAMeasuredCommentDoesNotParse)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
