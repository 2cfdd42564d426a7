// Recorded script drawing against drawing directly: 2,000 commands recorded through the Graphics
// object, flushed, copied and performed onto an image, against the same 2,000 calls made directly
// on a juce::Graphics, in one run (rounds alternate, medians compared). The ratio direct/recorded
// (below 1: recording costs that share on top of drawing) is printed and kept as a counter.
#include "bench/support/PeerComparison.h"
#include "scripting/api/ApiHelpers.h"
#include "scripting/graphics/GraphicsObject.h"
#include "scripting/graphics/ScriptedDrawActions.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace RecordedDrawingBench
{
constexpr int numCommands = 2000;
constexpr int width = 200, height = 120;

juce::var rect (int i)
{
    return juce::Array<juce::var> ((double) (i % 180), (double) ((i * 7) % 100), 12.0, 9.0);
}

void BM_RecordedAgainstDirect (benchmark::State& state)
{
    juce::ReferenceCountedObjectPtr<ovra::ScriptingObjects::GraphicsObject> graphics (new ovra::ScriptingObjects::GraphicsObject (nullptr, nullptr));
    juce::Image target (juce::Image::ARGB, width, height, true);

    // The same argument values on both sides, made once.
    juce::Array<juce::var> areas, colours;
    for (int i = 0; i < numCommands; ++i)
    {
        areas.add (rect (i));
        colours.add ((juce::int64) (0xff000000 | (juce::uint32) (i * 2654435761u)));
    }

    auto time = [] (const std::function<void()>& f)
    {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    };

    auto recorded = [&]
    {
        return time ([&]
        {
            auto& handler = graphics->getDrawHandler();

            for (int i = 0; i < numCommands; i += 4)
            {
                graphics->setColour (colours[i]);
                graphics->fillRect (areas[i]);
                graphics->drawLine (areas[i][0], areas[i + 1][0], areas[i][1], areas[i + 1][1], 1.5);
                graphics->fillEllipse (areas[i + 3]);
            }

            handler.flush();
            juce::Graphics g (target);

            for (auto* a : ovra::DrawActions::Handler::getActionListCopy (&handler))
                a->perform (g);
        });
    };

    auto direct = [&]
    {
        return time ([&]
        {
            juce::Graphics g (target);

            for (int i = 0; i < numCommands; i += 4)
            {
                const auto r = ovra::ApiHelpers::getRectangleFromVar (areas[i]);
                g.setColour (juce::Colour ((juce::uint32) (juce::int64) colours[i]));
                g.fillRect (r);
                g.drawLine ((float) (double) areas[i][0], (float) (double) areas[i][1], (float) (double) areas[i + 1][0],
                            (float) (double) areas[i + 1][1], 1.5f);
                g.fillEllipse (ovra::ApiHelpers::getRectangleFromVar (areas[i + 3]));
            }
        });
    };

    ovra::bench::Medians m;

    for (auto _ : state)
    {
        m = ovra::bench::alternate (recorded, direct);
        state.SetIterationTime (m.ours);
    }

    state.counters["recorded_us"] = m.ours * 1.0e6;
    state.counters["direct_us"] = m.peer * 1.0e6;
    state.counters["direct/recorded"] = m.peer / m.ours;
    std::printf ("RATIO %d drawing commands recorded and performed | recorded %9.1f us | direct %9.1f us | direct/recorded %6.2f\n",
                 numCommands, m.ours * 1.0e6, m.peer * 1.0e6, m.peer / m.ours);
}
} // namespace RecordedDrawingBench

BENCHMARK (RecordedDrawingBench::BM_RecordedAgainstDirect)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
