// The equaliser's displays: the filter graph's curve (one complex evaluation per enabled band per
// pixel column, rebuilt at every paint) for 1, 4 and 16 bands on a 500-pixel graph, a whole paint
// of it, and one 50 ms tick of the drag overlay over an equaliser of 8 bands (every band's
// coefficients copied into the graph). Times are per call on the benchmarking thread.
//
//   build/bench/vq_modules_bench --benchmark_filter='FilterGraph|DragOverlay'

#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_modules/effects/CurveEq.h"
#include "vq_modules/effects/editors/FilterDragOverlay.h"
#include "vq_modules/effects/editors/FilterGraph.h"

#include <benchmark/benchmark.h>

namespace filterDisplaysBench
{
namespace
{
std::unique_ptr<ovra::FilterGraph> makeGraph (int numBands)
{
    auto graph = std::make_unique<ovra::FilterGraph> (0);
    graph->setSize (500, 300);
    graph->setUseColourIds (true);

    for (int b = 0; b < numBands; ++b)
    {
        graph->addEqBand (2);
        graph->setCoefficients (b, 44100.0, juce::IIRCoefficients::makePeakFilter (44100.0, 40.0 * std::pow (1.4, b), 1.5, 1.5f));
    }

    return graph;
}

void FilterGraphCurve (benchmark::State& state)
{
    auto graph = makeGraph ((int) state.range (0));

    for (auto _ : state)
    {
        graph->calculateResponsePath();
        benchmark::DoNotOptimize (graph->getResponsePath().getBounds());
    }

    state.counters["bands"] = (double) state.range (0);
}
BENCHMARK (FilterGraphCurve)->Arg (1)->Arg (4)->Arg (16)->Unit (benchmark::kMicrosecond);

void FilterGraphPaint (benchmark::State& state)
{
    auto graph = makeGraph (8);
    juce::Image image (juce::Image::ARGB, 500, 300, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        graph->paintEntireComponent (g, false);
    }
}
BENCHMARK (FilterGraphPaint)->Unit (benchmark::kMicrosecond);

void DragOverlayTimerTick (benchmark::State& state)
{
    ovra::test::EffectRig rig;
    auto& eq = rig.add<ovra::CurveEq>();

    for (int b = 0; b < 8; ++b)
        eq.addFilterBand (40.0 * std::pow (2.0, b), b % 2 == 0 ? 4.0 : -4.0);

    ovra::FilterDragOverlay overlay (&eq);
    overlay.setSize (500, 300);

    for (auto _ : state)
        overlay.timerCallback();
}
BENCHMARK (DragOverlayTimerTick)->Unit (benchmark::kMicrosecond);
} // namespace
} // namespace filterDisplaysBench
