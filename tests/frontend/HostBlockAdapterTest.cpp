// The block adapter against an engine whose output depends only on the absolute sample index, so
// any way of cutting the host's blocks must give the same signal as one long render.
#include <gtest/gtest.h>

#include "frontend/host/HostBlockAdapter.h"
#include "tests/support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace hostBlockAdapterTest
{

using ovra::HostBlockAdapter;

namespace
{
// Two parts that catch different slips: the channel's phase offset of 0.7 exposes swapped
// channels, and the sawtooth repeats after 7 samples, so a shift by one sample, or by one engine
// step of 8, moves it by at least 0.001, far above the 1e-6 that expectDelayedSignal allows.
float signalAt (long long index, int channel)
{
    return 0.5f * (float) std::sin (0.013 * (double) index + 0.7 * channel) + 0.001f * (float) (index % 7);
}

// Stands in for the real engine and logs what the adapter asks of it. `rendered` is the engine's
// own clock: the signal and the logged event positions are both counted from it, so a skipped,
// repeated or reordered block shows up in the output.
struct TestEngine : HostBlockAdapter::Engine
{
    // Leaves `rendered` alone, so preparing a second time does not restart the signal;
    // prepareCalls tells the tests whether it happened.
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
        // Both logs grow by one entry per call, so limitsSeen[i] is the limit that was in force
        // while block i was rendered.
        blockSizes.push_back (n);
        limitsSeen.push_back (limit);

        // Turns block positions into absolute engine time. This has to run before `rendered` moves
        // on, or each event would be logged one block late.
        for (const auto meta : midi)
            eventPositions.push_back (rendered + meta.samplePosition);

        // Overwrites whatever the buffer held, so nothing from the host's input can reach the
        // comparison.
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

// The host's view of a run: the blocks joined end to end for each channel, so an index into
// `output` is the host time since the run began.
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

        // The adapter works in place: the buffer that went in as silence now holds the output for
        // the same stretch of host time.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                run.output[ch].push_back (buffer.getSample (ch, i));
    }
    return run;
}

// The first `delay` samples must be silent and sample i must then be engine sample i - delay; with
// a delay of 256, sample 256 is signalAt (0). This holds for a run that begins with a fresh
// engine. The first mismatch leaves this helper, not the test that called it.
void expectDelayedSignal (const HostRun& run, int delay)
{
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < run.output[ch].size(); ++i)
        {
            const float expected = (int) i < delay ? 0.0f : signalAt ((long long) i - delay, ch);
            ASSERT_NEAR (run.output[ch][i], expected, 1e-6) << "channel " << ch << " sample " << i;
        }
}

/** Feeds host blocks of the given sizes with a note at every host time in `eventTimes`. */
HostRun runHostWithEvents (HostBlockAdapter& adapter, const std::vector<int>& sizes, const std::vector<long long>& eventTimes)
{
    HostRun run;
    juce::MidiBuffer midi;
    // Event times count from the start of this call, not from the adapter's first block, so a
    // second call on the same adapter starts at 0 again.
    long long start = 0;

    for (auto n : sizes)
    {
        juce::AudioSampleBuffer buffer (2, n);
        buffer.clear();
        midi.clear();
        // The range is half open: with blocks of 100, time 99 is the last sample of the first
        // block and time 100 lands at position 0 of the second, so no event is sent twice.
        for (auto t : eventTimes)
            if (t >= start && t < start + n)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), (int) (t - start));

        adapter.processBlock (buffer, midi);
        // The adapter takes over the events and must hand the buffer back empty, or the host would
        // see its own notes as output.
        EXPECT_TRUE (midi.isEmpty());

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                run.output[ch].push_back (buffer.getSample (ch, i));
        start += n;
    }
    return run;
}

// Rounds each time up to a multiple of 8, the engine's step: 99 gives 106 / 8 * 8 = 104, while 104
// stays 104. Rounding up means an event may come late by at most 7 samples, but not early.
std::vector<long long> onTheStep (const std::vector<long long>& times, long long delay = 0)
{
    std::vector<long long> result;
    for (auto t : times)
        result.push_back ((t + 7) / 8 * 8 + delay);
    return result;
}

// Chosen around the step and block borders: 1 to 7 share the step at 8, 99 to 103 share 104, 511
// and 512 meet at 512, and 513 goes on to 520. They must stay in ascending order, since the tests
// compare the delivered list element by element.
const std::vector<long long> eventTimes { 0, 1, 3, 4, 5, 7, 99, 100, 103, 511, 512, 513, 600, 1023, 1025, 2047 };
} // namespace

TEST (HostBlockAdapter, AnyHostBlockSequenceEqualsOneRender)
{
    // Host blocks of every kind, announced with sizes below, at and above what they then send.
    const std::vector<std::vector<int>> sequences {
        { 100, 3, 101 },
        { 100, 100, 100, 100 },
        { 1, 2, 3, 4, 5, 6, 7, 9, 15, 17 },
        { 3, 513, 7, 1030, 100 }, // long blocks while samples are carried
        { 512, 256, 8 },
        { 1, 4096, 1, 1, 511, 513 },
        { 441, 441, 441, 441, 441 },
    };

    for (const auto& sizes : sequences)
    {
        for (int announced : { 1, 100, 512, 4096 })
        {
            SCOPED_TRACE (::testing::PrintToString (sizes) + " announced " + juce::String (announced).toStdString());
            TestEngine engine;
            HostBlockAdapter adapter (engine, 0);
            adapter.prepareToPlay (44100.0, announced);
            // The engine's limit stays 512 whatever size the host announces, even for 1 or 4096.
            EXPECT_EQ (engine.preparedBlock, 512);

            const auto run = runHostWithEvents (adapter, sizes, eventTimes);
            expectDelayedSignal (run, 0);

            for (auto b : engine.blockSizes)
            {
                EXPECT_LE (b, engine.preparedBlock);
                EXPECT_EQ (b % 8, 0) << b;
            }

            // Every event reaches the engine once, on the first step at or after its host time.
            const long long hostLength = std::accumulate (sizes.begin(), sizes.end(), 0LL);
            // An event counts as delivered once the engine has rendered past its rounded step. For
            // { 100, 3, 101 } the engine renders 104 + 104 = 208 samples, so the event at 103, due
            // at 104, has arrived.
            std::vector<long long> delivered;
            for (auto t : eventTimes)
                if (t < hostLength && (t + 7) / 8 * 8 < engine.rendered)
                    delivered.push_back (t);
            EXPECT_EQ (engine.eventPositions, onTheStep (delivered));
            // Delivered and pending together must make up what the host sent, so an event can be
            // neither lost nor doubled.
            EXPECT_EQ (adapter.getNumPendingEvents() + (int) delivered.size(),
                       (int) std::count_if (eventTimes.begin(), eventTimes.end(), [&] (long long t) { return t < hostLength; }));
        }
    }
}

TEST (HostBlockAdapter, CarrySchemeRendersAheadAndLimitsPaddedBlocks)
{
    TestEngine engine;
    HostBlockAdapter adapter (engine, 0);
    adapter.prepareToPlay (48000.0, 100);

    runHostWithEvents (adapter, { 100, 100, 100 }, { 99, 199, 299 });
    // The first 100 samples need 13 steps, 104, which leaves 4 over. The second block uses those 4
    // and needs just 96, and the third starts from nothing carried and pads again.
    EXPECT_EQ (engine.blockSizes, (std::vector<int> { 104, 96, 104 }));
    // A padded block carries the host's own length, 100, as its limit; the unpadded 96 has 0.
    // Afterwards the limit is back at 0 although the last block was padded.
    EXPECT_EQ (engine.limitsSeen, (std::vector<int> { 100, 0, 100 }));
    EXPECT_EQ (engine.limit, 0);
    EXPECT_EQ (adapter.getCarriedCount(), 4);

    // An event in the last step of a rendered block waits for the block that starts on its step.
    EXPECT_EQ (engine.eventPositions, (std::vector<long long> { 104, 200 }));
    // The event at 299 is due at 304, exactly where the rendered samples end, so it is still
    // waiting.
    EXPECT_EQ (adapter.getNumPendingEvents(), 1);
}

TEST (HostBlockAdapter, TinyBlocksAreServedFromCarriedSamplesAndKeepTheirEvents)
{
    TestEngine engine;
    HostBlockAdapter adapter (engine, 0);
    adapter.prepareToPlay (44100.0, 3);

    runHostWithEvents (adapter, { 3 }, {});
    // One step of 8 was rendered for 3 samples, which leaves 5.
    EXPECT_EQ (adapter.getCarriedCount(), 5);

    // Host time 3 + 1 = 4 was rendered already: the note goes to the next block, at time 8.
    runHostWithEvents (adapter, { 3 }, { 1 });
    // Still the single block from the first call: the 3 samples came out of the 5 carried, and the
    // engine did not run.
    EXPECT_EQ (engine.blockSizes, (std::vector<int> { 8 }));
    EXPECT_EQ (adapter.getCarriedCount(), 2);
    EXPECT_EQ (adapter.getNumPendingEvents(), 1);

    runHostWithEvents (adapter, { 3 }, {});
    // The 2 samples left do not cover 3, so a second step is rendered, and the waiting note is its
    // first sample, 8.
    EXPECT_EQ (engine.blockSizes, (std::vector<int> { 8, 8 }));
    EXPECT_EQ (engine.eventPositions, (std::vector<long long> { 8 }));
}

TEST (HostBlockAdapter, BlocksAtAndOverTheEngineLimit)
{
    TestEngine engine;
    HostBlockAdapter adapter (engine, 0);
    adapter.prepareToPlay (44100.0, 2048);

    runHost (adapter, { 512, 513 });
    // The 513 samples split into a full 512 and 1 more, which costs a whole step of 8 and leaves 7
    // carried.
    EXPECT_EQ (engine.blockSizes, (std::vector<int> { 512, 512, 8 }));
    EXPECT_EQ (adapter.getCarriedCount(), 7);

    // With samples carried, the carried ones go out first and the rest is rendered after them.
    TestEngine engine2;
    HostBlockAdapter adapter2 (engine2, 0);
    adapter2.prepareToPlay (44100.0, 2048);
    const auto run = runHost (adapter2, { 100, 600 }, 50);
    expectDelayedSignal (run, 0);
    // Of the 600 samples 4 are carried, so 596 remain: 512, then 84 padded to 88, with 4 left
    // over.
    EXPECT_EQ (engine2.blockSizes, (std::vector<int> { 104, 512, 88 }));
    EXPECT_EQ (adapter2.getCarriedCount(), 4);
    // The second note is at host time 100 + 50 = 150, hence step 152.
    EXPECT_EQ (engine2.eventPositions, (std::vector<long long> { 56, 152 }));
}

TEST (HostBlockAdapter, AFullVst3BlockOfEventsAllocatesNothing)
{
    // An engine that only counts what it gets, so that every allocation counted is the adapter's.
    struct CountingEngine : HostBlockAdapter::Engine
    {
        void prepareEngine (double, int) override {}
        bool isEnginePreparedWith (double, int) const override { return false; }
        void processEngineBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi) noexcept override
        {
            for (const auto meta : midi)
                events += meta.numBytes > 0 ? 1 : 0;
            buffer.clear();
        }
        void setEventPositionLimit (int) noexcept override {}
        void setLatencySamples (int) override {}
        int events = 0;
    };

    // Runs both schemes, 0 for carried samples and the other for the rings, each with a block that
    // is a multiple of 8 and one that is not.
    for (int hostType : { 0, HostBlockAdapter::ringBufferHostType })
    {
        for (int hostBlock : { 512, 441 })
        {
            SCOPED_TRACE (juce::String (hostType) + ", blocks of " + juce::String (hostBlock));
            CountingEngine engine;
            HostBlockAdapter adapter (engine, hostType);
            adapter.prepareToPlay (44100.0, hostBlock);

            juce::AudioSampleBuffer buffer (2, hostBlock);
            juce::MidiBuffer midi;
            // Reserved up front and filled before the count begins, so the host's side of the work
            // does not show up as allocations.
            midi.ensureSize (HostBlockAdapter::midiReserveBytes);
            int allocations = 0;

            for (int block = 0; block < 8; ++block)
            {
                midi.clear();
                // Spreads the events evenly in ascending order; i * hostBlock / max stays below
                // hostBlock, so each position is inside the block.
                for (int i = 0; i < HostBlockAdapter::maxHostEventsPerBlock; ++i)
                    midi.addEvent (juce::MidiMessage::noteOn (1, i % 128, 0.5f), i * hostBlock / HostBlockAdapter::maxHostEventsPerBlock);

                const ovra::test::ScopedAllocationCount count;
                adapter.processBlock (buffer, midi);
                allocations += ovra::test::allocationCount.load();
            }

            // These blocks bring no new events, as the adapter emptied the buffer, and lie outside
            // the count. Without them, events held back for a later step would be missing from the
            // total below.
            for (int block = 0; block < 4; ++block)
                adapter.processBlock (buffer, midi); // what still waits comes out

            EXPECT_EQ (allocations, 0);
            EXPECT_EQ (engine.events, 8 * HostBlockAdapter::maxHostEventsPerBlock);
        }
    }
}

TEST (HostBlockAdapter, RingSchemeReportsAndAppliesOneInternalBlockOfLatency)
{
    TestEngine engine;
    HostBlockAdapter adapter (engine, HostBlockAdapter::ringBufferHostType);
    adapter.prepareToPlay (44100.0, 1024);

    EXPECT_EQ (adapter.getInternalBlockSize(), 256);
    // Three times the announced block of 1024.
    EXPECT_EQ (adapter.getRingCapacity(), 3072);
    EXPECT_EQ (engine.latencies, (std::vector<int> { 256 }));
    EXPECT_EQ (engine.preparedBlock, 256);

    runHost (adapter, { 1024 });
    // The 1024 samples are exactly four internal blocks, so all are rendered within the one call.
    EXPECT_EQ (engine.blockSizes, (std::vector<int> (4, 256)));

    // Odd block sizes wrap the rings many times; events reach the engine on the first step at or
    // after their host positions.
    TestEngine reference;
    HostBlockAdapter fresh (reference, HostBlockAdapter::ringBufferHostType);
    fresh.prepareToPlay (44100.0, 1024);
    const auto all = runHost (fresh, { 1024, 100, 3, 101, 1000, 1024, 777, 1024, 1024 }, 2);
    expectDelayedSignal (all, 256);

    // Running sums of the block sizes above. Each block is longer than 2 samples, so each one
    // sends its note: the third starts at 1124, its note is at 1126 and is due at 1128. The
    // positions are engine time and leave out the 256 samples of latency.
    const std::vector<long long> hostStarts { 0, 1024, 1124, 1127, 1228, 2228, 3252, 4029, 5053 };
    ASSERT_GE (reference.eventPositions.size(), 8u);
    for (size_t i = 0; i < reference.eventPositions.size(); ++i)
        EXPECT_EQ (reference.eventPositions[i], (hostStarts[i] + 2 + 7) / 8 * 8);

    // Preparing again with the same or a smaller block changes nothing and keeps the content.
    fresh.prepareToPlay (44100.0, 512);
    // Neither a second prepare nor a second latency report: the setup made for 1024 also serves
    // 512.
    EXPECT_EQ (reference.prepareCalls, 1);
    EXPECT_EQ (reference.latencies, (std::vector<int> { 256 }));
}

TEST (HostBlockAdapter, RingSchemeKeepsEngineBlocksOnTheStepAndSurvivesOversizedBlocks)
{
    TestEngine engine;
    HostBlockAdapter adapter (engine, HostBlockAdapter::ringBufferHostType);
    adapter.prepareToPlay (44100.0, 100);
    // 100 is not a multiple of 8, so the internal block is 96, and the reported latency follows it
    // rather than the announced size.
    EXPECT_EQ (adapter.getInternalBlockSize(), 96);
    EXPECT_EQ (engine.latencies, (std::vector<int> { 96 }));

    adapter.prepareToPlay (44100.0, 80);
    EXPECT_EQ (adapter.getInternalBlockSize(), 96);
    EXPECT_EQ (engine.prepareCalls, 1);

    // A host that breaks its announced size (5000 > capacity 300) still gets a clean, delayed signal.
    const auto run = runHost (adapter, { 100, 5000, 37, 100 });
    // The delay must still be 96 in the blocks after the oversized one, so no sample may be
    // dropped or repeated while it passes through.
    expectDelayedSignal (run, 96);
    for (auto b : engine.blockSizes)
        EXPECT_EQ (b, 96);
}

TEST (HostBlockAdapter, RingSchemePutsEventsOnTheStepForAnyHostBlocks)
{
    for (const auto& sizes : std::vector<std::vector<int>> { { 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100 },
                                                             { 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 },
                                                             { 1024, 1024, 1024 },
                                                             { 441, 441, 441, 441, 441, 441 } })
    {
        SCOPED_TRACE (::testing::PrintToString (sizes));
        TestEngine engine;
        HostBlockAdapter adapter (engine, HostBlockAdapter::ringBufferHostType);
        // Announces the size the host really sends. With 7 the internal block, a multiple of 8, is
        // larger than the host's, so several host blocks can pass before the engine runs.
        adapter.prepareToPlay (44100.0, sizes.front());

        const int b = adapter.getInternalBlockSize();
        EXPECT_EQ (b % 8, 0);
        EXPECT_EQ (engine.preparedBlock, b);

        const auto run = runHostWithEvents (adapter, sizes, eventTimes);
        expectDelayedSignal (run, b);

        // Eleven blocks of 100 give 1100 samples, or 11 engine blocks of 96 and 1056 samples: the
        // event at 1025, due at 1032, is in, while 2047 was not sent and its step lies beyond what
        // was rendered.
        std::vector<long long> delivered;
        for (auto t : eventTimes)
            if ((t + 7) / 8 * 8 < engine.rendered)
                delivered.push_back (t);
        EXPECT_EQ (engine.eventPositions, onTheStep (delivered));
        for (auto n : engine.blockSizes)
            EXPECT_EQ (n, b);
    }
}

TEST (HostBlockAdapter, TheRingHostIsRecognisedByItsFileName)
{
    EXPECT_EQ (HostBlockAdapter::hostTypeForExecutable ("FL64.exe"), HostBlockAdapter::ringBufferHostType);
    EXPECT_EQ (HostBlockAdapter::hostTypeForExecutable ("ilbridge.exe"), HostBlockAdapter::ringBufferHostType);
    // The match is case sensitive: the same name in lower case gets 0, like a host that is not
    // listed.
    EXPECT_EQ (HostBlockAdapter::hostTypeForExecutable ("fl64.exe"), 0);
    EXPECT_EQ (HostBlockAdapter::hostTypeForExecutable ("Reaper"), 0);
}
} // namespace hostBlockAdapterTest
