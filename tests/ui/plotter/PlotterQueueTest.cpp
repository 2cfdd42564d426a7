// The plotter's queue between the audio thread and the message thread: its capacity and the two
// parts of a wrapped copy, a drain larger than the history, no allocation on the push, and an
// LFO's chain rendering on its own thread while the plotter drains, goes and comes back.
#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/synth/SynthTestHelpers.h"

#include "ui/plotter/Plotter.h"
#include "vq_modules/modulators/lfo/LfoModulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace PlotterQueueTest
{
using namespace ovra;
using namespace ovra::test;

std::vector<float> ramp (int count, float first)
{
    std::vector<float> v ((size_t) count);
    for (int i = 0; i < count; ++i)
        v[(size_t) i] = first + (float) i;
    return v;
}

TEST (PlotterQueue, HoldsAtMost8191ValuesAndCopiesAroundTheEndInOrder)
{
    Plotter plotter;
    plotter.stopTimer();

    const auto a = ramp (8000, 1.0f);
    plotter.pushValues (a.data(), 0, 8000);
    EXPECT_EQ (plotter.getNumQueuedValues(), 8000);
    plotter.pushValues (a.data(), 0, 500); // only 191 fit
    EXPECT_EQ (plotter.getNumQueuedValues(), 8191);
    plotter.pushValues (a.data(), 0, 1);
    EXPECT_EQ (plotter.getNumQueuedValues(), 8191);

    // Hostile calls change nothing.
    plotter.pushValues (nullptr, 0, 10);
    plotter.pushValues (a.data(), 0, -5);
    EXPECT_EQ (plotter.getNumQueuedValues(), 8191);

    plotter.menuItemChosen (Plotter::fourSecondsId);
    plotter.rebuildPath();
    EXPECT_EQ (plotter.getNumQueuedValues(), 0);
    EXPECT_EQ (plotter.getHistoryValue (7999), 8000.0f);
    EXPECT_EQ (plotter.getHistoryValue (8000), 1.0f); // the 191 of the second push
    EXPECT_EQ (plotter.getHistoryValue (8190), 191.0f);

    // The write position now stands at 8191: the next push wraps, its first value at the ring's
    // last place and the rest from the start; it comes out in order.
    const auto b = ramp (300, -1000.0f);
    plotter.pushValues (b.data(), 0, 300);
    plotter.rebuildPath();
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (plotter.getHistoryValue (8191 + i), b[(size_t) i]) << i;
}

TEST (PlotterQueue, ADrainLargerThanTheHistoryKeepsTheNewestValuesWrittenCircularly)
{
    Plotter plotter;
    plotter.stopTimer();

    const auto first = ramp (1000, 0.0f);
    plotter.pushValues (first.data(), 0, 1000);
    plotter.rebuildPath();
    EXPECT_EQ (plotter.getHistoryWriteIndex(), 1000);

    // 8,000 values into a history of 5,512: the newest 5,512 remain, the newest just before the
    // write index, which moves on by all 8,000 (modulo the history).
    const auto second = ramp (8000, 10000.0f);
    plotter.pushValues (second.data(), 0, 8000);
    plotter.rebuildPath();

    const int n = plotter.getHistorySize();
    const int w = plotter.getHistoryWriteIndex();
    EXPECT_EQ (w, (1000 + 8000) % n);

    for (int k = 1; k <= n; ++k)
        ASSERT_EQ (plotter.getHistoryValue ((w - k + n) % n), second[(size_t) (8000 - k)]) << k;

    // Non-finite values plot as 0 and never leave the curve's area.
    const float hostile[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f, -1e30f };
    for (int i = 0; i < 2000; ++i)
        plotter.pushValues (hostile, i % 4, 1);
    plotter.rebuildPath();
    const auto bounds = plotter.getPath().getBounds();
    EXPECT_GE (bounds.getY(), 0.0f);
    EXPECT_LE (bounds.getBottom(), 200.0f);
    EXPECT_LE (bounds.getRight(), 380.0f);
}

TEST (PlotterQueue, ThePushThroughTheModulationAllocatesNothing)
{
    SynthTestMainController mc;
    mc.root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
    LfoModulator lfo (&mc, "LFO", Modulation::Mode::Gain);
    Plotter plotter;
    plotter.stopTimer();
    lfo.setPlotter (&plotter);

    const auto values = ramp (64, 0.0f);
    {
        ScopedAllocationCount count;
        for (int i = 0; i < 200; ++i)
            lfo.pushPlotterValues (values.data(), 0, 64);
        EXPECT_EQ (allocationCount.load(), 0);
    }

    EXPECT_EQ (plotter.getNumQueuedValues(), 8191);
}

TEST (PlotterQueue, AChainRenderingOnItsOwnThreadFeedsAPlotterThatDrainsGoesAndReturns)
{
    SynthTree tree;
    auto* lfo = new LfoModulator (&tree.mc, "LFO", Modulation::Mode::Gain);
    tree.synth->getGainModulatorChain()->getHandler()->add (lfo, nullptr);
    lfo->prepareToPlay (44100.0, 512);
    lfo->setAttribute (LfoModulator::Frequency, 5.0f, juce::dontSendNotification);

    auto plotter = std::make_unique<Plotter>();
    plotter->stopTimer();
    lfo->setPlotter (plotter.get());

    std::atomic<int> blocks { 0 };
    std::atomic<bool> stop { false };

    std::thread audio ([&]
    {
        tree.render (512, { SynthTree::noteOn (60, 0, 1) });

        while (! stop.load())
        {
            tree.render (512);
            blocks.fetch_add (1);
        }
    });

    const auto waitForBlocks = [&] (int more)
    {
        const int target = blocks.load() + more;
        while (blocks.load() < target)
            std::this_thread::yield();
    };

    // Drain while values arrive, then let the plotter go mid-stream and attach a new one.
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 20; ++i)
        {
            waitForBlocks (2);
            plotter->rebuildPath();
        }

        EXPECT_GT (plotter->getHistoryWriteIndex(), 0) << round;

        plotter.reset();
        EXPECT_EQ (lfo->getPlotter(), nullptr);
        waitForBlocks (5);

        plotter = std::make_unique<Plotter>();
        plotter->stopTimer();
        lfo->setPlotter (plotter.get());
    }

    stop.store (true);
    audio.join();

    // What arrived is the LFO's output (0..1).
    plotter->rebuildPath();
    for (int i = 0; i < plotter->getHistorySize(); ++i)
        ASSERT_TRUE (plotter->getHistoryValue (i) >= 0.0f && plotter->getHistoryValue (i) <= 1.0f) << i;
}

} // namespace PlotterQueueTest
