// Reading a layout of 1,000 tabs beside the same 1,000 tiles in a vertical container: every added
// tab lays the tab bar out again, which must stay linear in the tabs (the goal: within three times
// the vertical container). CPU time of the benchmarking thread, the median of alternating rounds.
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "bench/support/RootChainController.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/FloatingTileContainer.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace tabContainerBench
{
using namespace ovra;

constexpr int numTiles = 1000;

juce::var layoutOf (const char* containerType)
{
    juce::Array<juce::var> children;

    for (int i = 0; i < numTiles; ++i)
    {
        auto* child = new juce::DynamicObject();
        child->setProperty ("Type", "Spacer");
        child->setProperty ("Title", "Tab " + juce::String (i));
        children.add (juce::var (child));
    }

    auto* container = new juce::DynamicObject();
    container->setProperty ("Type", containerType);
    container->setProperty ("Content", children);
    return juce::var (container);
}

double readLayout (bench::RootChainController& mc, const juce::var& layout)
{
    FloatingTile root (&mc, nullptr);
    root.setBounds (0, 0, 1200, 800);
    const double t0 = bench::threadSeconds();

    if (root.setContent (layout).failed())
        bench::failLoudly ("ui_bench", "the layout was refused");

    const double seconds = bench::threadSeconds() - t0;

    if (root.getContainer() == nullptr || root.getContainer()->getNumComponents() != numTiles)
        bench::failLoudly ("ui_bench", "the layout did not build 1000 tiles");

    return seconds;
}

void BM_ThousandTabsBesideThousandTiles (benchmark::State& state)
{
    bench::RootChainController mc;
    const auto tabs = layoutOf ("Tabs");
    const auto tiles = layoutOf ("VerticalTile");

    for (auto _ : state)
    {
        const auto m = bench::alternate ([&] { return readLayout (mc, tabs); }, [&] { return readLayout (mc, tiles); });
        const double ratio = m.ours / juce::jmax (m.peer, 1.0e-9);
        std::printf ("RATIO 1000 tabs | tabs %8.1f ms | vertical container %8.1f ms | ratio %5.2f\n", m.ours * 1000.0, m.peer * 1000.0, ratio);
        std::fflush (stdout);
        state.SetIterationTime (m.ours);

        if (ratio > 3.0)
            bench::missGoal ("ui_bench", "1000 tabs take " + juce::String (ratio, 2) + " times as long as 1000 tiles in a vertical container (goal: 3)");
    }
}
} // namespace tabContainerBench

BENCHMARK (tabContainerBench::BM_ThousandTabsBesideThousandTiles)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
