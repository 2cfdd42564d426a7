#include "tests/nodegraph/containers/ContainerTestHelpers.h"

#include "nodegraph/containers/SingleWrapper.h"

#include <atomic>
#include <thread>

using namespace vennet;
using namespace vennet::test;

namespace
{
/** A DSP object that halves its input and counts what reaches it. */
struct Recording : public OvraDspBase
{
    void addParameters (ParameterDataArray&) override {}
    void prepare (PrepareSpecs) override { ++prepares; }
    void handleEvent (ovra::OvraEvent&) override { ++events; }

    void process (ProcessBlockData& d) noexcept
    {
        ++processCalls;
        lastSamples = d.numSamples;
        lastHadEvents = d.eventBuffer != nullptr;

        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::multiply (d.data[c], 0.5f, d.numSamples);
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        lastFrameChannels = numChannels;

        for (int c = 0; c < numChannels; ++c)
            frame[c] *= 0.5f;
    }

    void reset() noexcept { ++resets; }

    int prepares = 0, processCalls = 0, resets = 0, events = 0, lastSamples = -1, lastFrameChannels = -1;
    bool lastHadEvents = false;
};

using Wrapped = bypass::smoothed<Recording>;

/** The owner's first delivery: "Bypassed", then "BypassRampTimeMs". */
void deliver (Wrapped& w, bool bypassed, const juce::var& rampMs = 20.0)
{
    w.onPropertyChange ("Bypassed", bypassed);
    w.onPropertyChange ("BypassRampTimeMs", rampMs);
    w.applyPendingChanges();
}

PrepareSpecs specs (int numChannels, int blockSize, double sampleRate = 44100.0)
{
    PrepareSpecs s;
    s.numChannels = numChannels;
    s.blockSize = blockSize;
    s.sampleRate = sampleRate;
    return s;
}

/** Processes n samples of a one-channel signal, from sample index start of testSignal. */
std::vector<float> run (Wrapped& w, int start, int n, const ovra::OvraEventBuffer* events = nullptr)
{
    std::vector<float> v ((size_t) n);

    for (int i = 0; i < n; ++i)
        v[(size_t) i] = (float) testSignal (start + i, 0);

    float* ch = v.data();
    ProcessBlockData d;
    d.data = &ch;
    d.numChannels = 1;
    d.numSamples = n;
    d.eventBuffer = events;
    w.process (d);
    return v;
}

/** The number of gain steps a toggle takes: samples processed one by one until the ramp ends. */
int rampLength (Wrapped& w)
{
    w.setBypassed (! w.bypassed);
    int n = 0;

    while (w.isRamping() && n < 200000)
    {
        run (w, n, 1);
        ++n;
    }

    return n;
}
} // namespace

TEST (BypassWrapper, BypassedFromTheStartIsSilentAndNeverCallsTheObject)
{
    Wrapped w;
    deliver (w, true);
    w.prepare (specs (1, 512));

    EXPECT_FALSE (w.isRamping());
    EXPECT_EQ (w.gain.getCurrentValue(), 0.0f);
    const auto out = run (w, 0, 512);
    EXPECT_EQ (out[100], (float) testSignal (100, 0));
    EXPECT_EQ (w.obj.processCalls, 0);

    // Events still reach it.
    auto e = event (1, 0);
    w.handleEvent (e);
    EXPECT_EQ (w.obj.events, 1);
    EXPECT_EQ (w.obj.prepares, 1);
}

TEST (BypassWrapper, AFirstDeliveryOfTheStateItRunsInFadesNothing)
{
    // The owner's two properties can reach the renderer in separate blocks: "Bypassed" = false
    // alone, while the ramp time is still the default, must leave a running wrapper fully wet.
    Wrapped w;
    w.prepare (specs (1, 64));
    EXPECT_EQ (run (w, 0, 64)[10], (float) testSignal (10, 0) * 0.5f);

    w.onPropertyChange ("Bypassed", false);
    const auto out = run (w, 64, 64);
    EXPECT_FALSE (w.isRamping());

    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (out[(size_t) i], (float) testSignal (64 + i, 0) * 0.5f) << "sample " << i;

    w.onPropertyChange ("BypassRampTimeMs", 20.0);
    EXPECT_EQ (run (w, 128, 64)[0], (float) testSignal (128, 0) * 0.5f);
}

TEST (BypassWrapper, ChangesPastAFullMailboxAndThoseAfterADrainReachTheNextBlock)
{
    Wrapped w;
    deliver (w, false, 0.0);
    w.prepare (specs (1, 64));

    // Seven ramp times fill the queue; "Bypassed" and the last ramp time go past it and are
    // taken after the queued ones: a bypass ramp that the ramp time 0 ends at once.
    for (int i = 0; i < 7; ++i)
        w.onPropertyChange ("BypassRampTimeMs", 100.0 + i);

    w.onPropertyChange ("Bypassed", true);
    w.onPropertyChange ("BypassRampTimeMs", 0.0);
    auto out = run (w, 0, 64);
    EXPECT_TRUE (w.bypassed);
    EXPECT_EQ (w.rampTimeMs, 0.0);
    EXPECT_FALSE (w.isRamping());
    EXPECT_EQ (out[10], (float) testSignal (10, 0));
    EXPECT_EQ (w.obj.processCalls, 0);

    // A block with nothing waiting changes nothing; one change after it arrives at the next.
    EXPECT_EQ (run (w, 64, 64)[10], (float) testSignal (74, 0));
    w.onPropertyChange ("Bypassed", false);
    out = run (w, 128, 64);
    EXPECT_FALSE (w.bypassed);
    EXPECT_EQ (out[10], (float) testSignal (138, 0) * 0.5f);
    EXPECT_EQ (w.obj.processCalls, 1);
}

TEST (BypassWrapper, ChangesFromAnEditingThreadEndInTheLastStatePushedWhileAnotherThreadDrains)
{
    // Each trial an editing thread pushes a burst of 1 to 24 changes of both kinds (enough to
    // overflow the queue, or not) while the rendering thread drains without pause; once the
    // burst is in and one more drain has run, the wrapper holds the last value of each kind.
    constexpr int numTrials = 20000;
    Wrapped w;
    deliver (w, false, 0.0);

    std::atomic<int> started { -1 }, pushed { -1 }, checked { -1 };
    bool expectedBypass = false;
    double expectedRamp = 0.0;
    int wrongBypass = 0, wrongRamp = 0;

    std::thread renderer ([&]
                          {
                              for (int t = 0; t < numTrials; ++t)
                              {
                                  while (started.load (std::memory_order_acquire) < t)
                                      std::this_thread::yield();

                                  for (;;)
                                  {
                                      const bool done = pushed.load (std::memory_order_acquire) == t;
                                      w.applyPendingChanges();

                                      if (done)
                                          break;
                                  }

                                  wrongBypass += w.bypassed != expectedBypass ? 1 : 0;
                                  wrongRamp += w.rampTimeMs != expectedRamp ? 1 : 0;
                                  checked.store (t, std::memory_order_release);
                              }
                          });

    juce::Random random (254);

    for (int t = 0; t < numTrials; ++t)
    {
        started.store (t, std::memory_order_release);
        const int burst = 1 + random.nextInt (24);

        for (int i = 0; i < burst; ++i)
        {
            if (random.nextBool())
            {
                expectedBypass = random.nextBool();
                w.onPropertyChange ("Bypassed", expectedBypass);
            }
            else
            {
                expectedRamp = (double) random.nextInt (1000);
                w.onPropertyChange ("BypassRampTimeMs", expectedRamp);
            }
        }

        pushed.store (t, std::memory_order_release);

        while (checked.load (std::memory_order_acquire) < t)
            std::this_thread::yield();
    }

    renderer.join();
    EXPECT_EQ (wrongBypass, 0) << "trials ending in an older bypass state";
    EXPECT_EQ (wrongRamp, 0) << "trials ending in an older ramp time";
}

TEST (BypassWrapper, RampLengthsFollowTheTimeAndItsClamps)
{
    struct Row
    {
        juce::var ms;
        double sampleRate;
        int steps;
    };

    const Row rows[] = { { 20.0, 44100.0, 882 }, { 20.0, 48000.0, 960 }, { 20.0, 96000.0, 1920 }, { 5000.0, 44100.0, 44100 },
                         { -5.0, 44100.0, 0 },   { 0.0, 44100.0, 0 },    { "no number", 44100.0, 0 } };

    for (const auto& r : rows)
    {
        Wrapped w;
        deliver (w, false, r.ms);
        w.prepare (specs (1, 64, r.sampleRate));
        EXPECT_EQ (rampLength (w), r.steps) << r.ms.toString() << " ms at " << r.sampleRate;
        EXPECT_EQ (w.gain.getCurrentValue(), 0.0f);
    }

    // Before any prepare the ramp is counted at 44.1 kHz, and the first prepare completes it.
    Wrapped early;
    deliver (early, false);
    early.setBypassed (true);
    EXPECT_TRUE (early.isRamping());
    early.prepare (specs (1, 64));
    EXPECT_FALSE (early.isRamping());
    EXPECT_EQ (early.gain.getCurrentValue(), 0.0f);
}

TEST (BypassWrapper, ToggleTurnsRoundTheSameStateRestartsNothingAndResetOrNewTimeSnap)
{
    Wrapped w;
    deliver (w, false);
    w.prepare (specs (1, 1024));
    EXPECT_EQ (w.gain.getCurrentValue(), 1.0f);

    w.setBypassed (true);
    run (w, 0, 300);
    const float turnedAt = w.gain.getCurrentValue();
    EXPECT_NEAR (turnedAt, 1.0 - 300.0 / 882.0, 1e-5);

    // The same state again: the ramp goes on where it is.
    w.onPropertyChange ("Bypassed", true);
    run (w, 300, 1);
    EXPECT_NEAR (w.gain.getCurrentValue(), 1.0 - 301.0 / 882.0, 1e-5);

    // Back: from the current gain to 1 over the full length.
    w.onPropertyChange ("Bypassed", false);
    run (w, 301, 881);
    EXPECT_TRUE (w.isRamping());
    EXPECT_LT (w.gain.getCurrentValue(), 1.0f);
    run (w, 1182, 1);
    EXPECT_FALSE (w.isRamping());
    EXPECT_EQ (w.gain.getCurrentValue(), 1.0f);

    // A 0-sample block takes no step.
    w.setBypassed (true);
    run (w, 0, 10);
    const float before = w.gain.getCurrentValue();
    run (w, 0, 0);
    EXPECT_EQ (w.gain.getCurrentValue(), before);

    // reset snaps to the target and resets the object.
    w.reset();
    EXPECT_FALSE (w.isRamping());
    EXPECT_EQ (w.gain.getCurrentValue(), 0.0f);
    EXPECT_EQ (w.obj.resets, 1);

    // So does a new ramp time.
    w.setBypassed (false);
    run (w, 0, 10);
    w.onPropertyChange ("BypassRampTimeMs", 50.0);
    run (w, 10, 0);
    EXPECT_FALSE (w.isRamping());
    EXPECT_EQ (w.gain.getCurrentValue(), 1.0f);
    EXPECT_EQ (rampLength (w), 2205);
}

TEST (BypassWrapper, DuringARampTheObjectSeesNoEventsAndOutputDependsOnlyOnTheSampleIndex)
{
    const int length = 3584 + 1500;
    std::vector<float> reference;

    for (int blockSize : { 1, 7, 64, 512 })
    {
        Wrapped w;
        deliver (w, false);
        w.prepare (specs (1, 512));
        const auto events = eventsOf ({ event (1, 0) });
        std::vector<float> out;

        for (int start = 0; start < length; start += blockSize)
        {
            // Toggles at samples 0 and 3584, where every block size starts a block.
            if (start == 0)
                w.onPropertyChange ("Bypassed", true);
            if (start == 3584)
                w.onPropertyChange ("Bypassed", false);

            const auto block = run (w, start, juce::jmin (blockSize, length - start), &events);
            out.insert (out.end(), block.begin(), block.end());

            const bool ramping = start < 882 || (start >= 3584 && start < 3584 + 882);

            if (ramping)
            {
                EXPECT_FALSE (w.obj.lastHadEvents) << "a ramping object gets no events, block at " << start;
            }
        }

        // The double model: the gain ramps 1 -> 0 over 882 samples from 0 and 0 -> 1 from 3584.
        double worst = 0.0;

        for (int i = 0; i < length; ++i)
        {
            const double g = i < 3584 ? juce::jmax (0.0, 1.0 - (i + 1) / 882.0) : juce::jmin (1.0, (i - 3584 + 1) / 882.0);
            const double x = testSignal (i, 0);
            worst = juce::jmax (worst, std::abs ((double) out[(size_t) i] - (x * (1.0 - g) + 0.5 * x * g)));
        }

        EXPECT_LT (worst, 1e-5) << "block size " << blockSize;

        if (reference.empty())
        {
            reference = out;
        }
        else
        {
            EXPECT_TRUE (out == reference) << "block size " << blockSize << " differs from one-sample blocks";
        }
    }
}

TEST (BypassWrapper, OversizedBlocksFadeInPiecesAndWideFramesStopAtSixteenChannels)
{
    Wrapped w;
    deliver (w, false);
    w.prepare (specs (1, 64));
    w.setBypassed (true);

    const auto out = run (w, 0, 200);
    EXPECT_EQ (w.obj.processCalls, 4) << "pieces of 64, 64, 64 and 8";
    EXPECT_EQ (w.obj.lastSamples, 8);

    for (int i = 0; i < 200; ++i)
    {
        const double g = 1.0 - (i + 1) / 882.0;
        const double x = testSignal (i, 0);
        ASSERT_NEAR (out[(size_t) i], x * (1.0 - g) + 0.5 * x * g, 1e-5) << i;
    }

    std::array<float, 20> frame;
    frame.fill (1.0f);
    w.processFrame (frame.data(), 20);
    EXPECT_EQ (w.obj.lastFrameChannels, 16);
    EXPECT_EQ (frame[19], 1.0f);
    EXPECT_LT (frame[0], 1.0f);
}

TEST (BypassWrapper, FadesBorrowTheSharedBufferOfTheirLevelAndJumpWhenItIsTakenOrTooSmall)
{
    CrossfadeScratch::Ptr scratch (new CrossfadeScratch());
    Wrapped w;
    deliver (w, false);
    w.useScratch (scratch, 2);
    w.prepare (specs (1, 64));
    EXPECT_EQ (scratch->getNumFloats(), 64u) << "only the level asked for holds a buffer";

    // Free: the fade runs in the shared buffer and hands it back.
    w.setBypassed (true);
    const auto out = run (w, 0, 64);
    EXPECT_TRUE (w.isRamping());
    EXPECT_NEAR (out[10], testSignal (10, 0) * (1.0 - (1.0 - 11 / 882.0) * 0.5), 1e-5);
    EXPECT_NE (scratch->acquire (2, 1, 64), nullptr);

    scratch->release (2);

    // Taken (by an enclosing fade given the same level), or left too small by a prepare that
    // came while the level was in use: the fade ends at its target at once, as a fade without
    // any buffer does, and is counted.
    for (const bool heldDuringFade : { true, false })
    {
        const int level = heldDuringFade ? 2 : 3;
        scratch->reserve (3, 1, 32);
        ASSERT_NE (scratch->acquire (level, 1, 32), nullptr);

        Wrapped v;
        deliver (v, false);
        v.useScratch (scratch, level);
        v.prepare (specs (1, 64));

        if (! heldDuringFade)
            scratch->release (level);

        v.setBypassed (true);
        const auto o = run (v, 0, 64);
        const char* what = heldDuringFade ? "taken" : "too small";
        EXPECT_FALSE (v.isRamping()) << what;
        EXPECT_EQ (v.getNumFadesWithoutBuffer(), 1) << what;
        EXPECT_EQ (o[10], (float) testSignal (10, 0)) << what << ": bypassed at once";
        scratch->release (level);
    }
}
