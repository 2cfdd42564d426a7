// The convolution reverb with real impulse files in a temporary home folder: the impulse its
// loading thread prepares (rate, channels, range, damping, high cut), the steady output against a
// direct convolution, the wet fades, the FFT type, background and offline switches, the stored
// state, allocation-free rendering, a render thread that never waits for a calculation, and
// files whose headers lie (tests/support/HostileAudioFiles.h), refused with their reason.

#include "pools/AudioFileCheck.h"
#include "tests/pools/PoolTestHelpers.h"
#include "tests/support/DebugLogRecords.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/HostileAudioFiles.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_modules/effects/ConvolutionEffect.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace ConvolutionEffectTest
{

using namespace ovra;
using namespace ovra::test;

// The usual block size of the fixture. Four such blocks are 2048 samples, which is longer than the
// 30 ms fade of 1323 samples at 44.1 kHz.
constexpr int block = 512;

/** A 32-bit float WAV in the audio-files folder: exact samples. */
void writeImpulse (const juce::File& appData, const juce::String& name, const juce::AudioBuffer<float>& data, double rate)
{
    auto file = appData.getChildFile ("AudioFiles").getChildFile (name);
    file.getParentDirectory().createDirectory();
    // A juce::FileOutputStream appends to an existing file, so an old one with the same name has
    // to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned int) data.getNumChannels(), 32, {}, 0));
    // The assertion leaves this helper alone; the calling test goes on. When the writer goes out
    // of scope it completes the file, so the file is ready to load once the helper returns.
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
}

juce::AudioBuffer<float> constantImpulse (int channels, int n, float value)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), value, n);
    return b;
}

/** Decaying noise, different on each channel. */
juce::AudioBuffer<float> noiseImpulse (int n)
{
    juce::AudioBuffer<float> b (2, n);
    for (int c = 0; c < 2; ++c)
    {
        // A fixed seed per channel makes the impulse the same on each call. The envelope falls
        // from 1 to about e^-3 = 0.05 at the end.
        juce::Random r (c + 7);
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, (r.nextFloat() - 0.5f) * std::exp (-3.0f * (float) i / (float) n));
    }
    return b;
}

StereoSignal noise (int n, int seed)
{
    // One generator runs on through both channels, so left and right differ, and the same seed
    // gives the same signal again.
    juce::Random r (seed);
    auto s = silence (n);
    for (auto& ch : s)
        for (auto& x : ch)
            x = r.nextFloat() - 0.5f;
    return s;
}

// Polls every 2 ms and returns false after the timeout. The condition may do work of its own: some
// callers render a block in it, so it must tolerate being called many times.
template <class Condition>
bool waitFor (Condition&& done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

// Owns a rig with one convolution effect and can stop its calculation at a known point. A test
// arms holdNext, the observer then sets held and waits for release, and in between the test may
// render or inspect the effect. TearDown() must free the rig before the members are destroyed: the
// event and the flags are declared after it and would go first, while the observer still uses
// them.
struct ConvolutionFixture : public ::testing::Test
{
    ScopedHome home;
    std::unique_ptr<EffectRig> rig;
    // Belongs to the rig; null when there is no rig, and a different object after each create().
    ConvolutionEffect* fx = nullptr;
    juce::WaitableEvent release;
    // holdNext is a request for a single calculation, held the answer that it has arrived and is
    // waiting.
    std::atomic<bool> holdNext { false }, held { false };
    std::atomic<int> calculations { 0 };

    void SetUp() override { create (block); }

    void TearDown() override { destroy(); }

    /** Frees a held calculation first: the loading thread stops with the effect. */
    void destroy()
    {
        // Disarmed before the signal: a calculation that starts between the two lines would
        // otherwise be held again, and resetting the rig would have to wait for it.
        holdNext = false;
        release.signal();
        rig.reset();
        fx = nullptr;
    }

    void create (int blockSize)
    {
        destroy();
        // Has to follow destroy(), which leaves the event signalled; the first hold of the new
        // effect would otherwise pass straight through.
        release.reset();
        rig = std::make_unique<EffectRig> (44100.0, blockSize);
        fx = &rig->add<ConvolutionEffect>();
        fx->setCalculationObserver ([this] {
            ++calculations;
            // The exchange reads and clears the request in one step, so exactly one calculation is
            // held for each time it is armed.
            if (holdNext.exchange (false))
            {
                held = true;
                // The limit of 20 seconds is longer than the waits in the tests, so an expired
                // hold does not pass for a release.
                release.wait (20000);
                held = false;
            }
        });

        // The first preparation fades the (empty) wet path out and calculates without a file;
        // the gain ramps settle meanwhile.
        rig->process (silence (juce::jmax (8 * blockSize, 4096)), blockSize);
        // Both flags are needed: a change is first pending and then calculated, and a look at
        // either one alone could report rest too early.
        ASSERT_TRUE (waitFor ([this] { return ! fx->isCalculating() && ! fx->isRecalculationPending(); }));
    }

    /** Makes a change that prepares a new impulse, renders silence until the calculation runs, then
        waits without rendering until it is done: the fade-in has not rendered a sample yet. */
    template <class Change>
    void settle (Change&& change)
    {
        // A signal left from an earlier use would let the held calculation run on before this
        // function has seen it.
        release.reset();
        // Armed before the change, because the calculation may start as soon as the change is
        // made.
        holdNext = true;
        change();
        juce::AudioSampleBuffer b (2, rig->block);

        // Rendering is what drives the change: the wet path fades out block by block before the
        // calculation can begin. As soon as it is held, no further block is rendered, so the new
        // impulse meets an untouched fade-in.
        ASSERT_TRUE (waitFor ([&] {
            if (! held)
            {
                b.clear();
                rig->processBlock (b);
            }
            return held.load();
        }));

        release.signal();
        // Waits for held to fall as well, since the observer may not yet have woken when the
        // signal returns.
        ASSERT_TRUE (waitFor ([this] { return ! held && ! fx->isCalculating() && ! fx->isRecalculationPending(); }));
    }

    void load (const juce::String& name)
    {
        // The wildcard stands in for the audio-files folder of the temporary home, the one
        // writeImpulse() writes to.
        settle ([&] { fx->setLoadedFile ("{AUDIO_FILES}" + name); });
    }

    /** After the fade-in (on silence), the output for a unit impulse on both channels. */
    StereoSignal unitResponse (int length)
    {
        rig->process (silence (4 * rig->block), rig->block);
        auto in = silence (length);
        in[0][0] = in[1][0] = 1.0f;
        return rig->process (in, rig->block);
    }
};

TEST_F (ConvolutionFixture, SteadyOutputIsDryPlusHalfThePredelayedConvolution)
{
    // 20000 samples reach the late stage: head 512, tail 8192, late from 16384 on.
    const auto h = noiseImpulse (20000);
    writeImpulse (home.appData(), "ir.wav", h, 44100.0);
    // 0 dB, so the input appears in the output at full level and can be added to the expected
    // value as it is.
    fx->setAttribute (ConvolutionEffect::DryGain, 0.0f, juce::dontSendNotification);
    fx->setAttribute (ConvolutionEffect::Predelay, 10.0f, juce::dontSendNotification); // 441 samples
    load ("ir.wav");

    ASSERT_EQ (fx->getConvolver (0)->getHeadBlockSize(), 512u);
    ASSERT_EQ (fx->getConvolver (0)->getTailBlockSize(), 8192u);
    ASSERT_TRUE (fx->getConvolver (0)->hasLateStage());

    rig->process (silence (4 * block), block); // the fade-in and the predelay's crossfade
    // 24000 - 441 = 23559 delayed samples are more than the 20000 of the impulse, so the last
    // outputs involve its whole length and each stage of the convolver.
    const int n = 24000, delay = 441;
    const auto x = noise (n, 3);
    const auto y = rig->process (x, block);

    double worst = 0.0, largest = 0.0;
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < n; i += 3)
        {
            double conv = 0.0;
            // The direct sum, in double precision as the reference. The first bound stops at the
            // start of the input: for i below 441 the loop does not run and the expected value is
            // the dry signal.
            for (int k = 0; k <= i - delay && k < h.getNumSamples(); ++k)
                conv += (double) h.getSample (c, k) * x[(size_t) c][(size_t) (i - delay - k)];

            const double expected = x[(size_t) c][(size_t) i] + 0.5 * conv;
            worst = std::max (worst, std::abs (expected - y[(size_t) c][(size_t) i]));
            largest = std::max (largest, std::abs (expected));
        }
    }

    // The tolerance below is relative to the largest value, so a silent or tiny signal must not be
    // able to satisfy it.
    EXPECT_GT (largest, 1.0);
    EXPECT_LT (worst, 1.0e-4 * largest);
}

TEST_F (ConvolutionFixture, TheImpulseIsTheFileRangeAtTheEngineRate)
{
    struct Case
    {
        const char* name;
        int channels, length;
        double rate;
        juce::Range<int> range;
        int expectedLength;
    };

    // 48000 samples at 48 kHz become 48000 x 44100 / 48000 = 44100 at the engine rate; the mono
    // file must feed both channels; the range 1000 to 5000 leaves 4000 samples.
    const Case cases[] = {
        { "48k.wav", 2, 48000, 48000.0, {}, 44100 },
        { "mono.wav", 1, 3000, 44100.0, {}, 3000 },
        { "range.wav", 2, 8000, 44100.0, { 1000, 5000 }, 4000 },
    };

    for (const auto& c : cases)
    {
        // 0.5 everywhere: the response is 0.5 x 0.5 for as long as the impulse lasts.
        writeImpulse (home.appData(), c.name, constantImpulse (c.channels, c.length, 0.5f), c.rate);
        load (c.name);

        // An empty range stands for the whole file in this table, so the second calculation is
        // requested for the range case alone.
        if (! c.range.isEmpty())
            settle ([&] { fx->setRange (c.range); });

        const auto y = unitResponse (c.expectedLength + 2048);
        int length = 0;
        // The steady level is 0.25, and half of it is the threshold. The last sample above it
        // marks the length, with 3 samples of tolerance for the soft edge that resampling leaves.
        for (size_t i = 0; i < y[0].size(); ++i)
            if (y[0][i] > 0.125f)
                length = (int) i + 1;

        EXPECT_NEAR (length, c.expectedLength, 3) << c.name;
        EXPECT_NEAR (y[0][100], 0.25f, 1.0e-4f) << c.name;
        // Exactly equal, since both channels carry the same impulse and the same input.
        EXPECT_EQ (y[0], y[1]) << c.name;
    }

    // A new engine rate prepares the last impulse again at that rate: 4000 x 48000 / 44100.
    settle ([&] { rig->prepare (48000.0, block); });
    // 4000 x 48000 / 44100 is 4353.7, rounded up to 4354. The 2048 extra samples make sure that
    // the end of the impulse is inside the rendered stretch.
    const auto y = unitResponse (4354 + 2048);
    int length = 0;
    for (size_t i = 0; i < y[0].size(); ++i)
        if (y[0][i] > 0.125f)
            length = (int) i + 1;
    EXPECT_NEAR (length, 4354, 3);
}

TEST_F (ConvolutionFixture, HeadAndTailBlocksFollowTheBlockSizeAndTheImpulse)
{
    struct Case
    {
        int blockSize, length;
        size_t head, tail;
        bool late;
    };

    // A host block of 480 is rounded up to a head of 512. The tail grows with the impulse, 4096
    // for 3000 samples, and is 8192 for both 20000 and 40000, where the late stage takes over the
    // rest.
    const Case cases[] = {
        { 480, 20000, 512, 8192, true },
        { 512, 300, 512, 512, false }, // no longer than the head: loaded as a head-only impulse
        { 512, 3000, 512, 4096, false },
        { 64, 40000, 64, 8192, true },
    };

    for (const auto& c : cases)
    {
        // The head size follows the prepared block size, so each case gets a fresh rig and effect.
        create (c.blockSize);
        const auto name = juce::String (c.blockSize) + "-" + juce::String (c.length) + ".wav";
        writeImpulse (home.appData(), name, noiseImpulse (c.length), 44100.0);
        load (name);

        const auto* convolver = fx->getConvolver (0);
        EXPECT_EQ (convolver->getHeadBlockSize(), c.head) << name;
        EXPECT_EQ (convolver->getTailBlockSize(), c.tail) << name;
        EXPECT_EQ (convolver->hasLateStage(), c.late) << name;

        const auto y = unitResponse (c.length + 64);
        float loudest = 0.0f;
        // The right channel is searched for its peak, so the check does not depend on which sample
        // of the noise is the largest.
        for (auto v : y[1])
            loudest = std::max (loudest, std::abs (v));
        EXPECT_GT (loudest, 0.1f) << name << " renders a wet signal";
    }
}

TEST_F (ConvolutionFixture, DampingAndHiCutShapeTheImpulse)
{
    constexpr int n = 4096;
    // A constant is the lowest frequency there is and passes the high cut; the alternating file
    // below is the highest one the rate can hold and is hit hardest. Together they separate the
    // damping from the filter.
    writeImpulse (home.appData(), "flat.wav", constantImpulse (2, n, 0.5f), 44100.0);
    auto alternating = constantImpulse (2, n, 0.5f);
    for (int c = 0; c < 2; ++c)
        for (int i = 1; i < n; i += 2)
            alternating.setSample (c, i, -0.5f);
    writeImpulse (home.appData(), "nyquist.wav", alternating, 44100.0);

    struct Case
    {
        const char* file;
        float damping, hiCut;
        // The impulse at sample 40 (inside the first 64) and at its last sample, relative to the file.
        double first, firstTolerance, last, lastTolerance;
    };

    // With -100 dB the factor at sample 40 is e^(-0.039) = 0.962 and at the last sample e^(-3.999)
    // = 0.018. The third case changes within one impulse as well: almost open at the start, nearly
    // closed at the end.
    const Case cases[] = {
        { "flat.wav", 0.0f, 20000.0f, 1.0, 1.0e-5, 1.0, 1.0e-5 },
        // e^(-4i/N): about -34.7 dB at the end
        { "flat.wav", -100.0f, 20000.0f, std::exp (-4.0 * 40 / n), 1.0e-4, std::exp (-4.0 * (n - 1) / n), 1.0e-4 },
        // At the Nyquist frequency two one-poles at 20 kHz pass about 0.79, at about 1 kHz 0.005.
        { "nyquist.wav", 0.0f, 1000.0f, 0.79, 0.03, 0.0051, 0.0005 },
    };

    for (const auto& c : cases)
    {
        // No block is rendered between these two calls and load(), which then renders until a
        // calculation runs.
        fx->setAttribute (ConvolutionEffect::Damping, c.damping, juce::dontSendNotification);
        fx->setAttribute (ConvolutionEffect::HiCut, c.hiCut, juce::dontSendNotification);
        load (c.file);

        const auto y = unitResponse (n + block);
        // Divides by 0.25, the file's value of 0.5 times the wet factor of 0.5, so that 1 means an
        // unchanged impulse.
        auto gainAt = [&] (int i) { return std::abs (y[0][(size_t) i]) / 0.25; };

        EXPECT_NEAR (gainAt (40), c.first, c.firstTolerance) << c.file << " " << c.hiCut;
        EXPECT_NEAR (gainAt (n - 1), c.last, c.lastTolerance) << c.file << " " << c.damping;
        EXPECT_LT (gainAt (n + 10), 1.0e-4) << "the impulse ends with the file";
    }
}

TEST_F (ConvolutionFixture, ANewImpulseFadesInOver30msFromAnInputRisingFrom0)
{
    // One sample: shorter than the head block, loaded as a head-only impulse (the wet signal is the
    // input itself).
    auto h = constantImpulse (2, 300, 0.0f);
    h.setSample (0, 0, 1.0f);
    h.setSample (1, 0, 1.0f);
    writeImpulse (home.appData(), "spike.wav", h, 44100.0);
    load ("spike.wav");

    // load() returns without having rendered since the calculation, so the ramp still stands at
    // its beginning.
    ASSERT_TRUE (fx->isRampActive());
    // DryGain keeps its default here, and the expected values contain no dry part: what is
    // measured is the wet path alone.
    const auto y = rig->process (constant (4 * block, 1.0f), block);

    EXPECT_EQ (y[0][0], 0.0f);
    for (int i = 0; i < 4 * block; i += 7)
    {
        const double ramp = std::min (1.0, i / 1323.0);          // 30 ms at 44.1 kHz
        // Two ramps multiply during the first block. At i = 256 the fade is 256 / 1323 = 0.194 and
        // the input 0.5, which gives 0.5 x 0.194 x 0.5 = 0.048.
        const double input = i < block ? (double) i / block : 1.0; // the first block into the convolvers
        EXPECT_NEAR (y[0][(size_t) i], 0.5 * ramp * input, 1.0e-4) << i;
        EXPECT_EQ (y[0][(size_t) i], y[1][(size_t) i]);
    }

    EXPECT_FALSE (fx->isRampActive());
}

TEST_F (ConvolutionFixture, OutOfRangeOutputReachesTheDebugLoggersSampleCheck)
{
    auto h = constantImpulse (2, 10, 0.0f);
    h.setSample (0, 0, 1.0f);
    h.setSample (1, 0, 1.0f);
    writeImpulse (home.appData(), "spike.wav", h, 44100.0);
    // With 0 dB dry and an impulse of one sample, the output is the input plus half of it: 15 for
    // an input of 10, and 60 for 40.
    fx->setAttribute (ConvolutionEffect::DryGain, 0.0f, juce::dontSendNotification);
    load ("spike.wav");
    rig->process (silence (4 * block), block);

    auto& logger = getDebugLogger (rig->mc);
    logger.startLogging();
    rig->process (constant (block, 10.0f), block); // 10 + 5: in range
    EXPECT_TRUE (ovra::test::takeLoggedFailures (logger).isEmpty());
    rig->process (constant (block, 40.0f), block);
    logger.stopLogging();

    int fromConvolution = 0;
    // Counts a burst on either channel, but just those reported from the convolution, since other
    // places in the chain may log the same signal.
    for (const auto& f : ovra::test::takeLoggedFailures (logger))
        if ((f.failureType == (int) DebugLogger::FailureType::BurstLeft || f.failureType == (int) DebugLogger::FailureType::BurstRight) && f.location == DebugLogger::ConvolutionRendering)
            ++fromConvolution;
    EXPECT_GT (fromConvolution, 0);
}

TEST_F (ConvolutionFixture, HostileFilesAreRefusedWithTheirReasonAndTheOutputStaysFinite)
{
    writeImpulse (home.appData(), "ir.wav", noiseImpulse (2000), 44100.0);
    load ("ir.wav");
    // The response of a good impulse is the yardstick: after each refused file it must come out
    // the same.
    const auto before = unitResponse (4096);
    auto& logger = getDebugLogger (rig->mc);

    for (const auto& c : test::hostileAudio::files())
    {
        SCOPED_TRACE (c.name);
        const auto file = home.appData().getChildFile ("AudioFiles").getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        // Empties the log, so that a message from the file before cannot count for this one.
        ovra::test::takeLoggedTexts (logger);

        fx->setLoadedFile ("{AUDIO_FILES}" + juce::String (c.name));
        // settle() is no use here: it waits for a calculation to be held, and a refused file need
        // not cause one. Eight blocks, 4096 samples, are enough for a fade-out that may have
        // started.
        rig->process (silence (8 * block), block);
        ASSERT_TRUE (waitFor ([this] { return ! fx->isCalculating() && ! fx->isRecalculationPending(); }));

        juce::String console;
        bool reported = false;
        for (const auto& m : ovra::test::takeLoggedTexts (logger))
        {
            console << m << "\n";
            // The reason is required in either case. The second part accepts the file's name or
            // the general message, because a file can be turned down at two different stages.
            reported = reported || (m.contains (c.reason) && (m.contains (c.name) || m.contains ("impulse was not loaded")));
        }
        EXPECT_TRUE (reported) << console;

        const auto after = unitResponse (4096);
        float largestChange = 0.0f;
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < after[ch].size(); ++i)
            {
                // Comes before the maximum, because std::max would silently pass over a NaN here
                // and leave the largest change small.
                ASSERT_TRUE (std::isfinite (after[ch][i]));
                largestChange = std::max (largestChange, std::abs (after[ch][i] - before[ch][i]));
            }

        // A file the pool refuses leaves the effect bound to the impulse before; an impulse whose
        // rate the convolution refuses leaves the one it had. Either way the response stays.
        EXPECT_LT (largestChange, 1.0e-4f);

        // Such a file has become the effect's reference although its impulse was turned down, so
        // the good one is loaded again for the next round. For the others the old reference must
        // still be in place.
        if (c.isImpulse)
            load ("ir.wav");
        else
            EXPECT_EQ (fx->getLoadedFile().getReference().getReferenceString(), "{AUDIO_FILES}ir.wav");
    }
}

// A valid impulse of 2^30 frames (a 900 KB FLAC of silence, 4 GB as floats) is refused by the
// whole-file budget with its name on the console, the impulse before stays bound and the process
// takes nothing near what the file claims.
TEST_F (ConvolutionFixture, AHugeValidImpulseIsRefusedByTheWholeFileBudget)
{
    writeImpulse (home.appData(), "ir.wav", noiseImpulse (2000), 44100.0);
    load ("ir.wav");
    const auto bytes = test::hostileAudio::silentFlac ((juce::uint64) 1 << 30);
    ASSERT_TRUE (home.appData().getChildFile ("AudioFiles").getChildFile ("huge.flac").replaceWithData (bytes.getData(), bytes.getSize()));
    auto& logger = getDebugLogger (rig->mc);
    ovra::test::takeLoggedTexts (logger);

    rusage before {};
    // ru_maxrss is the peak of the process and never falls, so a large buffer shows in the
    // difference even if it has been freed by the second call.
    getrusage (RUSAGE_SELF, &before);
    fx->setLoadedFile ("{AUDIO_FILES}huge.flac");
    rig->process (silence (8 * block), block);
    ASSERT_TRUE (waitFor ([this] { return ! fx->isCalculating() && ! fx->isRecalculationPending(); }));
    rusage after {};
    getrusage (RUSAGE_SELF, &after);

    juce::String console;
    for (const auto& m : ovra::test::takeLoggedTexts (logger))
        console << m << "\n";

    EXPECT_TRUE (console.contains ("whole-file load") && (console.contains ("huge.flac") || console.contains ("impulse was not loaded"))) << console;
    EXPECT_EQ (fx->getLoadedFile().getReference().getReferenceString(), "{AUDIO_FILES}ir.wav");
    // Linux reports the peak in kilobytes, hence the factor of 1024 before the comparison with a
    // limit in bytes.
    EXPECT_LT ((after.ru_maxrss - before.ru_maxrss) * 1024, ovra::AudioFileCheck::maxWholeLoadBytes) << "the claim was allocated";
}

TEST_F (ConvolutionFixture, ProcessInputOffFadesOutAndClearsTheConvolvers)
{
    writeImpulse (home.appData(), "ir.wav", noiseImpulse (20000), 44100.0);
    load ("ir.wav");
    rig->process (silence (4 * block), block);
    // After 8192 samples of noise, an impulse of 20000 samples still has more than 11000 samples
    // of tail to play.
    rig->process (noise (8192, 5), block); // a long tail is on its way

    fx->setAttribute (ConvolutionEffect::ProcessInput, 0.0f, juce::dontSendNotification);
    const auto fading = rig->process (silence (4 * block), block);

    float duringFade = 0.0f, afterFade = 0.0f;
    for (int i = 0; i < 4 * block; ++i)
    {
        // 1323 samples are 30 ms at 44.1 kHz. The input is silent, so whatever sounds up to there
        // is the fading tail, and after it the output must be exactly 0.
        auto& peak = i < 1323 ? duringFade : afterFade;
        peak = std::max (peak, std::abs (fading[0][(size_t) i]));
    }

    EXPECT_GT (duringFade, 0.01f);
    EXPECT_EQ (afterFade, 0.0f);
    EXPECT_FALSE (fx->isWetPathEnabled());
    EXPECT_FALSE (fx->isRampActive());

    // On again: it fades in from silence, the old tail is gone.
    fx->setAttribute (ConvolutionEffect::ProcessInput, 1.0f, juce::dontSendNotification);
    // 4096 samples, well past the new fade-in. A tail left in the convolvers would be audible by
    // then, as it would have lasted much longer.
    const auto again = rig->process (silence (8 * block), block);
    for (const auto& ch : again)
        for (auto v : ch)
            ASSERT_EQ (v, 0.0f);
}

TEST_F (ConvolutionFixture, WhileTheLoaderCalculatesBlocksRenderDryWithoutWaiting)
{
    writeImpulse (home.appData(), "ir.wav", noiseImpulse (20000), 44100.0);
    fx->setAttribute (ConvolutionEffect::DryGain, 0.0f, juce::dontSendNotification);
    load ("ir.wav");
    // Gets the fade-in out of the way, so the next change starts from a fully open wet path.
    rig->process (silence (8 * block), block);

    // A new hi cut fades the wet path out; the calculation that follows is held.
    holdNext = true;
    fx->setAttribute (ConvolutionEffect::HiCut, 5000.0f, juce::dontSendNotification);
    juce::AudioSampleBuffer b (2, block);
    // Blocks must be rendered until the calculation is held, because it waits for the fade-out and
    // that advances with the audio.
    ASSERT_TRUE (waitFor ([&] {
        b.clear();
        rig->processBlock (b);
        return held.load();
    }));
    ASSERT_TRUE (fx->isCalculating());

    const auto input = noise (20 * block, 9);
    StereoSignal output;
    std::atomic<bool> done { false };
    // Rendered on its own thread so that a block that waits shows up as a timeout. The 3 seconds
    // allowed are far shorter than the 20 seconds the calculation can be held.
    std::thread audio ([&] {
        output = rig->process (input, block);
        done = true;
    });

    const bool finished = waitFor ([&] { return done.load(); }, 3000);
    // Release and join come before the assertion: a failing ASSERT returns from the test, and
    // destroying a thread that is still joinable ends the process.
    release.signal();
    audio.join();

    ASSERT_TRUE (finished) << "a block waited for the calculation";
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < input[0].size(); ++i)
            ASSERT_NEAR (output[(size_t) c][i], input[(size_t) c][i], 1.0e-5f) << i;
}

TEST_F (ConvolutionFixture, FFTTypeBackgroundThreadAndOfflineMode)
{
    auto* before = fx->getConvolver (0);
    EXPECT_EQ (before->getFFTType(), 0);

    // Read before the change, because the calculation may already be done when the setter returns.
    const int c0 = calculations.load();
    fx->setAttribute (ConvolutionEffect::FFTType, 3.0f, juce::dontSendNotification);
    // The new type is visible as soon as the setter returns, with no block rendered in between.
    EXPECT_EQ (fx->getConvolver (0)->getFFTType(), 3);
    EXPECT_EQ (fx->getConvolver (1)->getFFTType(), 3);
    EXPECT_EQ (fx->getAttribute (ConvolutionEffect::FFTType), 3.0f);
    ASSERT_TRUE (waitFor ([&] { return calculations.load() > c0 && ! fx->isCalculating(); })) << "no recalculation";

    // The same type again changes nothing.
    auto* current = fx->getConvolver (0);
    const int c1 = calculations.load();
    fx->setAttribute (ConvolutionEffect::FFTType, 3.0f, juce::dontSendNotification);
    EXPECT_EQ (fx->getConvolver (0), current);
    EXPECT_FALSE (fx->isRecalculationPending());
    // Nothing is expected to happen, so there is no event to wait for; the pause gives an unwanted
    // calculation time to show in the counter.
    juce::Thread::sleep (250);
    EXPECT_EQ (calculations.load(), c1);

    // Offline the late stage runs on the audio thread; back online the threads return.
    fx->setAttribute (ConvolutionEffect::UseBackgroundThread, 1.0f, juce::dontSendNotification);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (fx->getConvolver (c)->isBackgroundThreadEnabled());

    fx->offlineRenderingChanged (true);
    for (int c = 0; c < 2; ++c)
        EXPECT_FALSE (fx->getConvolver (c)->isBackgroundThreadEnabled());
    // The attribute reports what is in force while offline, the exported state what the user
    // chose. A project saved during an export therefore keeps its background thread.
    EXPECT_EQ (fx->getAttribute (ConvolutionEffect::UseBackgroundThread), 0.0f);
    EXPECT_EQ ((double) fx->exportAsValueTree()["UseBackgroundThread"], 1.0); // the choice is kept

    fx->offlineRenderingChanged (false);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (fx->getConvolver (c)->isBackgroundThreadEnabled());

    // A new FFT type keeps the setting.
    fx->setAttribute (ConvolutionEffect::FFTType, 1.0f, juce::dontSendNotification);
    EXPECT_TRUE (fx->getConvolver (1)->isBackgroundThreadEnabled());
}

TEST_F (ConvolutionFixture, StateRoundTripAndMissingKeys)
{
    writeImpulse (home.appData(), "ir.wav", constantImpulse (2, 6000, 0.5f), 44100.0);
    load ("ir.wav");
    // A second calculation for the range, so that the exported state holds a range that differs
    // from the whole file.
    settle ([&] { fx->setRange ({ 100, 3000 }); });

    const std::pair<int, float> settings[] = { { ConvolutionEffect::DryGain, -6.0f }, { ConvolutionEffect::WetGain, -3.0f },
                                               { ConvolutionEffect::Latency, 2.0f },  { ConvolutionEffect::Predelay, 20.0f },
                                               { ConvolutionEffect::HiCut, 8000.0f }, { ConvolutionEffect::Damping, -12.0f },
                                               { ConvolutionEffect::FFTType, 4.0f } };
    for (auto [index, value] : settings)
        fx->setAttribute (index, value, juce::dontSendNotification);
    fx->setAttribute (ConvolutionEffect::ImpulseLength, 0.3f, juce::dontSendNotification);
    // The impulse length cannot be set: 0.3 is ignored and 1 is read back.
    EXPECT_EQ (fx->getAttribute (ConvolutionEffect::ImpulseLength), 1.0f);

    const auto state = fx->exportAsValueTree();
    EXPECT_EQ (state["FileName"].toString(), "{AUDIO_FILES}ir.wav");
    EXPECT_EQ ((int) state["min"], 100);
    EXPECT_EQ ((int) state["max"], 3000);

    {
        // A new rig and effect, so nothing but the tree can carry the values over. The tree is
        // reference-counted and outlives the effect it came from.
        create (block);
        settle ([&] { fx->restoreFromValueTree (state); });

        for (auto [index, value] : settings)
            EXPECT_NEAR (fx->getAttribute (index), value, 1.0e-3f) << index;
        EXPECT_EQ (fx->getRange(), juce::Range<int> (100, 3000));
        EXPECT_TRUE (fx->isWetPathEnabled());
    }

    // Missing keys: the wet path off, 0 dB dry, 20 kHz hi cut.
    fx->restoreFromValueTree (partialState ("Convolution", {}));
    EXPECT_EQ (fx->getAttribute (ConvolutionEffect::ProcessInput), 0.0f);
    EXPECT_FALSE (fx->isWetPathEnabled());
    EXPECT_EQ (fx->getAttribute (ConvolutionEffect::DryGain), 0.0f);
    EXPECT_EQ (fx->getAttribute (ConvolutionEffect::HiCut), 20000.0f);
    EXPECT_EQ (fx->getAttribute (ConvolutionEffect::FFTType), 0.0f);
    EXPECT_EQ (fx->getAttribute (ConvolutionEffect::Predelay), 0.0f);
}

TEST_F (ConvolutionFixture, RenderingAllocatesNothingWithTheBackgroundThreadOffAndOn)
{
    writeImpulse (home.appData(), "ir.wav", noiseImpulse (44100), 44100.0);
    fx->setAttribute (ConvolutionEffect::DryGain, 0.0f, juce::dontSendNotification);
    fx->setAttribute (ConvolutionEffect::Predelay, 5.0f, juce::dontSendNotification);
    load ("ir.wav");

    // Created before the counting starts, as is the random generator, so that the test's own
    // memory does not enter the count.
    juce::AudioSampleBuffer buffer (2, block);
    juce::Random r (4);

    for (bool background : { false, true })
    {
        // Switched outside the counted section: starting or stopping a thread may allocate, and
        // that is not part of rendering.
        fx->setAttribute (ConvolutionEffect::UseBackgroundThread, background ? 1.0f : 0.0f, juce::dontSendNotification);
        // Starts at -1, so a count that was never taken cannot pass for zero allocations.
        int allocations = -1;
        float peak = 0.0f;

        {
            ScopedAllocationCount counting;

            // Through a fade and a long stretch of the steady path, past several late-stage jobs.
            for (int b = 0; b < 120; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < block; ++i)
                        buffer.setSample (c, i, r.nextFloat() - 0.5f);

                rig->processBlock (buffer);
                peak = std::max (peak, buffer.getMagnitude (0, block));
            }

            // Taken while the counter is still in scope; the expectations follow outside, as gtest
            // may allocate for its messages.
            allocations = allocationCount.load();
        }

        EXPECT_EQ (allocations, 0) << background;
        EXPECT_TRUE (std::isfinite (peak));
        if (background)
        {
            // Without this the pass could succeed with the background thread idle and its jobs
            // never exercised.
            EXPECT_GT (fx->getConvolver (0)->getNumBackgroundJobs(), 0);
        }
    }
}

TEST_F (ConvolutionFixture, FileHiCutAndFFTTypeChangesWhileARenderThreadPlays)
{
    writeImpulse (home.appData(), "a.wav", noiseImpulse (30000), 44100.0);
    // Mono and at another rate, so that each switch between the two files changes channels, length
    // and resampling at once.
    writeImpulse (home.appData(), "b.wav", constantImpulse (1, 2000, 0.1f), 48000.0);
    fx->setAttribute (ConvolutionEffect::DryGain, 0.0f, juce::dontSendNotification);
    fx->setAttribute (ConvolutionEffect::UseBackgroundThread, 1.0f, juce::dontSendNotification);

    std::atomic<bool> stop { false };
    std::atomic<bool> finite { true };
    std::thread audio ([&] {
        juce::AudioSampleBuffer buffer (2, block);
        juce::Random r (1);
        while (! stop)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, r.nextFloat() - 0.5f);
            rig->processBlock (buffer);
            if (! std::isfinite (buffer.getMagnitude (0, block)))
                finite = false;
            // A block lasts 11.6 ms at 44.1 kHz, so this renders faster than real time and meets
            // more of the changes, yet leaves the loader some processor time.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int step = 0; step < 24; ++step)
    {
        switch (step % 4)
        {
            // Steps 0, 8 and 16 load the first file, steps 4, 12 and 20 the second. The last
            // choice is therefore b.wav, the name expected at the end.
            case 0: fx->setLoadedFile (step % 8 == 0 ? "{AUDIO_FILES}a.wav" : "{AUDIO_FILES}b.wav"); break;
            case 1: fx->setAttribute (ConvolutionEffect::HiCut, 2000.0f + 1000.0f * (float) step, juce::dontSendNotification); break;
            case 2: fx->setAttribute (ConvolutionEffect::FFTType, (float) (step % 8 == 2 ? 3 : 0), juce::dontSendNotification); break;
            default: fx->setAttribute (ConvolutionEffect::Damping, -(float) step, juce::dontSendNotification); break;
        }

        // The long pauses can let a calculation finish; the short ones put the next change on top
        // of one that is pending or running.
        juce::Thread::sleep (step % 3 == 0 ? 150 : 20);
    }

    // The last settings win once the loader is through.
    EXPECT_TRUE (waitFor ([this] { return ! fx->isCalculating() && ! fx->isRecalculationPending(); }, 10000));
    // Keeps the render thread playing for a while with the final impulse, so its fade-in is
    // covered by the check for finite output.
    juce::Thread::sleep (200);
    // The wait above is an EXPECT, so a timeout still reaches this point and the thread is joined
    // before it is destroyed.
    stop = true;
    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_EQ (fx->getFileName(), "{AUDIO_FILES}b.wav");
    EXPECT_TRUE (fx->isWetPathEnabled());
}

} // namespace ConvolutionEffectTest
