// The block adapter against an engine whose output depends only on the absolute sample index, so
// any way of cutting the host's blocks must give the same signal as one long render.
#include <gtest/gtest.h>

#include "frontend/host/HostBlockAdapter.h"

#include <cmath>
#include <vector>

namespace hostBlockAdapterTest
{

using ovra::HostBlockAdapter;

namespace
{
float signalAt (long long index, int channel)
{
    return 0.5f * (float) std::sin (0.013 * (double) index + 0.7 * channel) + 0.001f * (float) (index % 7);
}

struct TestEngine : HostBlockAdapter::Engine
{
    void prepareEngine (double sr, int block) override
    {
        preparedRate = sr;
        preparedBlock = block;
        ++prepareCalls;
    }
    bool isEnginePreparedWith (double sr, int block) const override { return sr == preparedRate && block == preparedBlock; }

    void processEngineBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi) noexcept override
    {
        const int n = buffer.getNumSamples();
        blockSizes.push_back (n);
        limitsSeen.push_back (limit);

        for (const auto meta : midi)
            eventPositions.push_back (rendered + meta.samplePosition);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, signalAt (rendered + i, ch));

        rendered += n;
    }

    void setEventPositionLimit (int l) noexcept override { limit = l; }
    void setLatencySamples (int l) override { latencies.push_back (l); }

    double preparedRate = 0.0;
    int preparedBlock = 0, prepareCalls = 0, limit = 0;
    long long rendered = 0;
    std::vector<int> blockSizes, limitsSeen, latencies;
    std::vector<long long> eventPositions;
};

struct HostRun
{
    std::vector<float> output[2];
};

/** Feeds host blocks of the given sizes; every block carries one note at `eventAt` (when inside it). */
HostRun runHost (HostBlockAdapter& adapter, const std::vector<int>& sizes, int eventAt = -1)
{
    HostRun run;
    juce::MidiBuffer midi;
    midi.ensureSize (2048);

    for (auto n : sizes)
    {
        juce::AudioSampleBuffer buffer (2, n);
        buffer.clear();
        midi.clear();
        if (eventAt >= 0 && eventAt < n)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), eventAt);

        adapter.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                run.output[ch].push_back (buffer.getSample (ch, i));
    }
    return run;
}

void expectDelayedSignal (const HostRun& run, int delay)
{
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < run.output[ch].size(); ++i)
        {
            const float expected = (int) i < delay ? 0.0f : signalAt ((long long) i - delay, ch);
            ASSERT_NEAR (run.output[ch][i], expected, 1e-6) << "channel " << ch << " sample " << i;
        }
}
} // namespace

TEST (HostBlockAdapter, AnyHostBlockSequenceEqualsOneRender)
{
    const std::vector<std::vector<int>> sequences {
        { 100, 3, 101 },
        { 100, 100, 100, 100 },
        { 1, 2, 3, 4, 5, 6, 7, 9, 15, 17 },
        { 3, 513, 7, 1030, 100 }, // long blocks while samples are carried
        { 512, 256, 8 },
    };

    for (const auto& sizes : sequences)
    {
        TestEngine engine;
        HostBlockAdapter adapter (engine, 0);
        adapter.prepareToPlay (44100.0, 1024);
        EXPECT_EQ (engine.preparedBlock, 512);

        const auto run = runHost (adapter, sizes);
        SCOPED_TRACE (::testing::PrintToString (sizes));
        expectDelayedSignal (run, 0);

        const bool hasLongBlock = std::any_of (sizes.begin(), sizes.end(), [] (int n) { return n > 512; });
        for (auto b : engine.blockSizes)
        {
            EXPECT_LE (b, 512);
            if (! hasLongBlock)
            {
                EXPECT_EQ (b % 8, 0) << b;
            }
        }
    }
}

TEST (HostBlockAdapter, CarrySchemeRendersAheadAndLimitsEventPositions)
{
    TestEngine engine;
    HostBlockAdapter adapter (engine, 0);
    adapter.prepareToPlay (48000.0, 512);

    runHost (adapter, { 100, 100, 100 }, 99);
    EXPECT_EQ (engine.blockSizes, (std::vector<int> { 104, 96, 104 }));
    EXPECT_EQ (engine.limitsSeen, (std::vector<int> { 100, 96, 100 }));
    EXPECT_EQ (engine.limit, 0);
    EXPECT_EQ (adapter.getCarriedCount(), 4);

    // Host events keep their block positions: they reach the engine up to 7 samples late.
    EXPECT_EQ (engine.eventPositions, (std::vector<long long> { 99, 104 + 99, 200 + 99 }));
}

TEST (HostBlockAdapter, TinyBlocksAreServedFromCarriedSamples)
{
    TestEngine engine;
    HostBlockAdapter adapter (engine, 0);
    adapter.prepareToPlay (44100.0, 512);

    runHost (adapter, { 3 });
    EXPECT_EQ (adapter.getCarriedCount(), 5);
    runHost (adapter, { 3 });
    EXPECT_EQ (engine.blockSizes, (std::vector<int> { 8 }));
    EXPECT_EQ (adapter.getCarriedCount(), 2);
}

TEST (HostBlockAdapter, BlocksAtAndOverTheEngineLimit)
{
    TestEngine engine;
    HostBlockAdapter adapter (engine, 0);
    adapter.prepareToPlay (44100.0, 2048);

    runHost (adapter, { 512, 513 });
    EXPECT_EQ (engine.blockSizes, (std::vector<int> { 512, 512, 1 }));

    // With samples carried, the carried ones go out first and the rest is rendered after them.
    TestEngine engine2;
    HostBlockAdapter adapter2 (engine2, 0);
    adapter2.prepareToPlay (44100.0, 2048);
    const auto run = runHost (adapter2, { 100, 600 }, 50);
    expectDelayedSignal (run, 0);
    EXPECT_EQ (engine2.blockSizes, (std::vector<int> { 104, 512, 84 }));
    EXPECT_EQ (adapter2.getCarriedCount(), 0);
    EXPECT_EQ (engine2.eventPositions, (std::vector<long long> { 50, 104 + 50 - 4 }));
}

TEST (HostBlockAdapter, RingSchemeReportsAndAppliesOneInternalBlockOfLatency)
{
    TestEngine engine;
    HostBlockAdapter adapter (engine, HostBlockAdapter::ringBufferHostType);
    adapter.prepareToPlay (44100.0, 1024);

    EXPECT_EQ (adapter.getInternalBlockSize(), 256);
    EXPECT_EQ (adapter.getRingCapacity(), 3072);
    EXPECT_EQ (engine.latencies, (std::vector<int> { 256 }));
    EXPECT_EQ (engine.preparedBlock, 256);

    runHost (adapter, { 1024 });
    EXPECT_EQ (engine.blockSizes, (std::vector<int> (4, 256)));

    // Odd block sizes wrap the rings many times; events reach the engine at their host positions.
    TestEngine reference;
    HostBlockAdapter fresh (reference, HostBlockAdapter::ringBufferHostType);
    fresh.prepareToPlay (44100.0, 1024);
    const auto all = runHost (fresh, { 1024, 100, 3, 101, 1000, 1024, 777, 1024, 1024 }, 2);
    expectDelayedSignal (all, 256);

    const std::vector<long long> hostStarts { 0, 1024, 1124, 1127, 1228, 2228, 3252, 4029, 5053 };
    ASSERT_GE (reference.eventPositions.size(), 8u);
    for (size_t i = 0; i < reference.eventPositions.size(); ++i)
        EXPECT_EQ (reference.eventPositions[i], hostStarts[i] + 2);

    // Preparing again with the same or a smaller block changes nothing and keeps the content.
    fresh.prepareToPlay (44100.0, 512);
    EXPECT_EQ (reference.prepareCalls, 1);
    EXPECT_EQ (reference.latencies, (std::vector<int> { 256 }));
}

TEST (HostBlockAdapter, RingSchemeKeepsEngineBlocksOnTheStepAndSurvivesOversizedBlocks)
{
    TestEngine engine;
    HostBlockAdapter adapter (engine, HostBlockAdapter::ringBufferHostType);
    adapter.prepareToPlay (44100.0, 100);
    EXPECT_EQ (adapter.getInternalBlockSize(), 96);
    EXPECT_EQ (engine.latencies, (std::vector<int> { 96 }));

    adapter.prepareToPlay (44100.0, 80);
    EXPECT_EQ (adapter.getInternalBlockSize(), 96);
    EXPECT_EQ (engine.prepareCalls, 1);

    // A host that breaks its announced size (5000 > capacity 300) still gets a clean, delayed signal.
    const auto run = runHost (adapter, { 100, 5000, 37, 100 });
    expectDelayedSignal (run, 96);
    for (auto b : engine.blockSizes)
        EXPECT_EQ (b, 96);
}
} // namespace hostBlockAdapterTest
