// Laying out one 10,000-character paragraph at 300 px with the markdown pages' own word wrap beside
// JUCE's text layout of the same styled text. CPU time of the benchmarking thread, the median of
// alternating rounds; the ratio is reported, with no goal attached.
#include "bench/support/PeerComparison.h"
#include "ui/markdown/MarkdownLayout.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace markdownLayoutBench
{
using namespace ovra;

// Random words with a fixed seed, so each run lays out the same text. The length is tested before
// a word is added: from 9,999 characters, 11 letters and a space still fit in, so the result has
// 10,000 to 10,011.
juce::AttributedString paragraph()
{
    const auto font = EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular, 15.0f);
    auto code = EmbeddedFonts::getFont (EmbeddedFonts::Face::SourceCodeProRegular, 14.0f);
    auto link = font;
    link.setUnderline (true);

    juce::AttributedString text;
    juce::Random random (10000);

    while (text.getText().length() < 10000)
    {
        const auto length = 1 + random.nextInt (11);
        juce::String word;

        for (int i = 0; i < length; ++i)
            word << (juce::juce_wchar) ('a' + random.nextInt (26));

        // Of the 20 values, 0 gives code and 1 a link, so about one word in ten leaves the body
        // font.
        const auto kind = random.nextInt (20);
        text.append (word, kind == 0 ? code : (kind == 1 ? link : font), juce::Colours::white);
        // The space keeps the body font, so a link's underline ends with its word.
        text.append (" ", font, juce::Colours::white);
    }

    return text;
}

void BM_TenThousandCharactersAt300px (benchmark::State& state)
{
    const auto text = paragraph();
    float sink = 0.0f;

    for (auto _ : state)
    {
        const auto m = bench::alternate (
            [&]
            {
                const auto t0 = bench::threadSeconds();
                const MarkdownLayout layout (text, 300.0f);
                sink += layout.getHeight();
                // The time is taken before the layout's destructor runs, so freeing it is not
                // counted; the same holds for the peer below.
                return bench::threadSeconds() - t0;
            },
            [&]
            {
                const auto t0 = bench::threadSeconds();
                juce::TextLayout layout;
                layout.createLayout (text, 300.0f);
                sink += layout.getHeight();
                return bench::threadSeconds() - t0;
            });

        // Above 1 our layout is the slower: 3 ms against 2 ms gives 1.50. The floor avoids a
        // division by zero.
        const double ratio = m.ours / juce::jmax (m.peer, 1.0e-9);
        std::printf ("RATIO 10,000 characters at 300 px | MarkdownLayout %8.2f ms | juce::TextLayout %8.2f ms | ratio %5.2f\n",
                     m.ours * 1000.0, m.peer * 1000.0, ratio);
        std::fflush (stdout);
        state.SetIterationTime (m.ours);
    }

    benchmark::DoNotOptimize (sink);
}
} // namespace markdownLayoutBench

// One iteration suffices, as the rounds repeat inside it; manual time reports our median alone.
BENCHMARK (markdownLayoutBench::BM_TenThousandCharactersAt300px)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
