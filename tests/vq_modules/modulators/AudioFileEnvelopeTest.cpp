// The audio-file envelope over real WAV files loaded through the audio-file pool: the value traces
// of its modes, clamping, tempo sync, legato, the stored state, a silent file, and file swaps while
// it computes.
#include "tests/pools/PoolTestHelpers.h"
#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/synth/SynthTestHelpers.h"
#include "vq_modules/modulators/envelopes/AudioFileEnvelope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace audioFileEnvelopeTest
{
using namespace ovra;

/** A mono 32-bit float WAV of the given samples (repeated to numSamples) in the AudioFiles folder. */
void writeFile (const juce::File& appData, const juce::String& name, const std::vector<float>& pattern, int numSamples = -1)
{
    // An output stream on an existing file appends to it, so an old file of the same name is
    // deleted first.
    auto file = appData.getChildFile ("AudioFiles").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    const int n = numSamples < 0 ? (int) pattern.size() : numSamples;
    juce::WavAudioFormat wav;
    // The writer takes over the stream and completes the WAV header when it is destroyed at the
    // end of this function, so the file can be loaded only after the return.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 32, {}, 0));
    juce::AudioBuffer<float> b (1, n);

    // The pattern wraps around: two samples written to a length of 4096 alternate to the end.
    for (int i = 0; i < n; ++i)
        b.setSample (0, i, pattern[(size_t) i % pattern.size()]);

    writer->writeFromAudioSampleBuffer (b, 0, n);
}

// A note-off carries velocity 0, and both kinds use channel 1.
OvraEvent note (bool on, int number)
{
    return OvraEvent (on ? OvraEvent::Type::NoteOn : OvraEvent::Type::NoteOff, (juce::uint8) number, on ? 100 : 0, 1);
}

// Members are destroyed in reverse order, so the envelope goes before the controller it points to,
// and the home folder with the audio files goes last.
struct EnvelopeFixture : public ::testing::Test
{
    test::ScopedHome home;
    test::SynthTestMainController mc;
    std::unique_ptr<AudioFileEnvelope> env;
    float scratch[64] {};

    void SetUp() override
    {
        // The controller gets its root chain before the envelope is built on it.
        mc.root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
        env = std::make_unique<AudioFileEnvelope> (&mc, "env", Modulation::Mode::Gain);
        env->prepareToPlay (44100.0, 512);
    }

    void set (int index, float value) { env->setAttribute (index, value, juce::dontSendNotification); }

    // The assertion needs a void function and leaves only this helper when it fails; the calling
    // test carries on.
    void load (const juce::String& name)
    {
        env->setLoadedFile ("{AUDIO_FILES}" + name);
        ASSERT_GT (env->getSampleLength(), 0);
    }

    /** numValues control values, in blocks of 64. */
    std::vector<float> compute (int numValues)
    {
        // The reading position carries over from block to block and from call to call, so two
        // calls continue one trace. The last block is cut to the values still needed.
        std::vector<float> out;

        while ((int) out.size() < numValues)
        {
            const int n = juce::jmin (64, numValues - (int) out.size());
            env->referToScratch (scratch, n);
            env->computeBlock (0, n);
            out.insert (out.end(), scratch, scratch + n);
        }

        return out;
    }
};

TEST_F (EnvelopeFixture, WithoutAFileEveryValueIsOne)
{
    // Gain and offset are set away from neutral to show that they are not applied while no file is
    // loaded.
    set (AudioFileEnvelope::Gain, 0.3f);
    set (AudioFileEnvelope::Offset, 0.2f);

    for (auto v : compute (200))
        EXPECT_EQ (v, 1.0f);
}

TEST_F (EnvelopeFixture, RectifiedLevelIsScaledByThePeakThenOffsetGainAndClamped)
{
    // Each value advances first, so the first one reads index 1 (-0.25 of a range whose peak is 0.5).
    writeFile (home.appData(), "levels.wav", { 0.5f, -0.25f, 0.25f, 0.0f });
    load ("levels.wav");
    EXPECT_FLOAT_EQ (env->getPeak(), 0.5f);

    struct Case { float offset, gain, expected; };
    // The offset is added before the gain multiplies, starting from 0.25 / 0.5 = 0.5. The second
    // case gives (0.5 + 0.5) * 2 = 2, clamped to 1; the third gives -0.5, clamped to 0; the last
    // gives (0.5 + 0.1) * 0.5 = 0.3.
    const Case cases[] = { { 0.0f, 1.0f, 0.5f }, { 0.5f, 2.0f, 1.0f }, { -1.0f, 1.0f, 0.0f }, { 0.1f, 0.5f, 0.3f } };

    for (const auto& c : cases)
    {
        set (AudioFileEnvelope::Offset, c.offset);
        set (AudioFileEnvelope::Gain, c.gain);
        env->handleEvent (note (true, 60)); // restarts at the range start
        EXPECT_FLOAT_EQ (compute (1)[0], c.expected) << c.offset << " / " << c.gain;
        // Releasing the key brings the held count back to 0, so the next note-on is a first note
        // and restarts the reading.
        env->handleEvent (note (false, 60));
    }

    set (AudioFileEnvelope::Offset, 0.0f);
    set (AudioFileEnvelope::Gain, 1.0f);
    env->handleEvent (note (true, 60));
    // The four-sample range loops. The indices read are 1, 2, 3, 0 and again 1, 2, 3, 0, which
    // gives 0.5, 0.5, 0, 1 twice after division by the peak.
    const auto trace = compute (8);
    const float expected[] = { 0.5f, 0.5f, 0.0f, 1.0f, 0.5f, 0.5f, 0.0f, 1.0f };

    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (trace[(size_t) i], expected[i]) << i;
}

TEST_F (EnvelopeFixture, RampModeFollowsItsFiveCallCycle)
{
    writeFile (home.appData(), "half.wav", { 0.5f }, 64); // d = 1 on every call
    load ("half.wav");
    set (AudioFileEnvelope::FollowMode, 2.0f);
    set (AudioFileEnvelope::RampLength, 4.0f);
    set (AudioFileEnvelope::Gain, 0.5f); // keeps the ramp's overshoot below the clamp

    // Ten calls cover two full cycles of five, each being the window length of 4 plus the call
    // that takes a new slope.
    const auto trace = compute (10);
    // Four calls fill the window at 0; the fifth takes the peak 1 and a slope of 1 / 4; the ramp
    // then passes 1 by one step before the tenth call takes the next slope, (1 - 1.25) / 4.
    const float ramp[] = { 0.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.1875f };

    // The last ramp value is 1.25 - 0.0625 = 1.1875. Gain scales the output only and does not feed
    // back into the ramp, so the largest output is 1.25 * 0.5 = 0.625.
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ (trace[(size_t) i], ramp[i] * 0.5f) << i;
}

TEST_F (EnvelopeFixture, FollowerWithoutAttackJumpsUpAndDecaysWithTheRelease)
{
    std::vector<float> pattern (256, 0.0f);
    // The click sits at index 1 because the position advances before the first read; the samples
    // after it are 0, so the rest of the trace is pure release.
    pattern[1] = 1.0f;
    writeFile (home.appData(), "click.wav", pattern);
    load ("click.wav");
    set (AudioFileEnvelope::FollowMode, 3.0f);
    set (AudioFileEnvelope::AttackTime, 0.0f);
    set (AudioFileEnvelope::ReleaseTime, 10.0f);

    const auto trace = compute (4);
    // The release falls to 1 % in its set time, counted in control values of 8 samples each: 10 ms
    // is 55.125 values, so c is about 0.92 and three steps leave about 0.78.
    const double c = std::exp (std::log (0.01) / (10.0 * 44100.0 / 8.0 * 0.001));
    EXPECT_FLOAT_EQ (trace[0], 1.0f);
    EXPECT_NEAR (trace[1], c, 1e-6);
    EXPECT_NEAR (trace[3], c * c * c, 1e-6);
}

TEST_F (EnvelopeFixture, ASilentRangeAndAnEmptyRampNeverGiveANonFiniteValue)
{
    writeFile (home.appData(), "silence.wav", { 0.0f }, 512);
    load ("silence.wav");
    // A peak of 0 is the case where scaling by the peak would divide by zero.
    EXPECT_EQ (env->getPeak(), 0.0f);

    // Each follow mode runs with an empty window and one of 4; 300 values take the ramp through
    // many cycles. The settings change without a new note, so each run also starts from the state
    // the last one left.
    for (float mode : { 1.0f, 2.0f, 3.0f })
        for (float rampLength : { 0.0f, 4.0f })
        {
            set (AudioFileEnvelope::FollowMode, mode);
            set (AudioFileEnvelope::RampLength, rampLength);

            for (auto v : compute (300))
                ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << mode << " " << rampLength;
        }
}

TEST_F (EnvelopeFixture, SyncTiesTheRangeToEightTimesNQuarterNotes)
{
    writeFile (home.appData(), "second.wav", { 0.5f }, 44100);
    load ("second.wav");
    mc.setBpm (120.0);

    struct Case { int mode; double bpm; double ratio; };
    // The ratio is the range length over N quarter notes. With 44100 samples and Q = 22050, mode 2
    // (N = 1) gives 2, mode 3 (N = 2) gives 1 and mode 6 (N = 16) gives 0.125. At 60 bpm Q doubles
    // to 44100, so mode 2 gives 1.
    const Case cases[] = {
        { 2, 120.0, 2.0 },    // Q = 22050: the range lasts 22050 control-rate values, 4 seconds
        { 3, 120.0, 1.0 },
        { 6, 120.0, 0.125 },
        { 2, 60.0, 1.0 },     // re-applied on a tempo change
        { 1, 60.0, 1.0 },     // free
        { 2, 1000.0, 1.0 },   // an unrealistic tempo
    };

    for (const auto& c : cases)
    {
        set (AudioFileEnvelope::SyncMode, (float) c.mode);
        // The tempo is set after the mode, so the fourth case passes only if a tempo change
        // recalculates the ratio.
        mc.setBpm (c.bpm);
        EXPECT_DOUBLE_EQ (env->getTempoRatio(), c.ratio) << c.mode << " at " << c.bpm;
    }

    mc.setBpm (120.0);
    set (AudioFileEnvelope::SyncMode, 2.0f);
    compute (10);
    // Each value moves the position by the ratio, so ten values at ratio 2 reach 20.
    EXPECT_DOUBLE_EQ (env->getPosition(), 20.0);
}

TEST_F (EnvelopeFixture, LegatoKeepsReadingWhileAKeyIsHeld)
{
    // The file is far longer than the 50 values read, so the position cannot wrap and blur the
    // comparison.
    writeFile (home.appData(), "long.wav", { 0.5f, 0.25f }, 4096);
    load ("long.wav");

    for (bool legato : { true, false })
    {
        set (AudioFileEnvelope::Legato, legato ? 1.0f : 0.0f);
        env->handleEvent (note (true, 60));
        compute (50);
        env->handleEvent (note (true, 64));
        // Key 60 is still down when 64 arrives. With legato the second note leaves the position at
        // 50; without it the reading goes back to 0.
        EXPECT_EQ (env->getPosition(), legato ? 50.0 : 0.0) << "legato " << legato;
        env->handleEvent (note (false, 64));
        env->handleEvent (note (false, 60));
        env->handleEvent (note (false, 60)); // one note-off too many leaves the count at 0
        env->handleEvent (note (true, 60));
        // If the extra note-off had taken the count below 0, this note-on would not be seen as the
        // first one.
        EXPECT_EQ (env->getPosition(), 0.0) << "a new first note always restarts";
        env->handleEvent (note (false, 60));
    }
}

TEST_F (EnvelopeFixture, StateStoresTheKeysAndLoadsTheFileFirst)
{
    writeFile (home.appData(), "second.wav", { 0.5f, -0.5f }, 44100);
    load ("second.wav");
    // The range is 22050 samples, one quarter note at 120 bpm, so sync mode 2 gives a ratio of 1.
    // The whole file would give 2, which tells the ratio check below whether the range was
    // restored before the mode was applied.
    env->setRange ({ 100, 22150 });

    const std::pair<int, float> values[] = {
        { AudioFileEnvelope::Legato, 1.0f },    { AudioFileEnvelope::SmoothTime, 20.0f }, { AudioFileEnvelope::FollowMode, 3.0f },
        { AudioFileEnvelope::AttackTime, 5.0f }, { AudioFileEnvelope::ReleaseTime, 80.0f }, { AudioFileEnvelope::Gain, 0.7f },
        { AudioFileEnvelope::Offset, 0.1f },    { AudioFileEnvelope::RampLength, 256.0f }, { AudioFileEnvelope::SyncMode, 2.0f },
    };

    for (auto [index, value] : values)
        set (index, value);

    const auto state = env->exportAsValueTree();

    AudioFileEnvelope other (&mc, "other", Modulation::Mode::Gain);
    other.prepareToPlay (44100.0, 512);
    other.restoreFromValueTree (state);

    for (auto [index, value] : values)
        EXPECT_FLOAT_EQ (other.getAttribute (index), value) << index;

    // The stored name keeps the folder wildcard, not an absolute path.
    EXPECT_EQ (other.getFileName(), "{AUDIO_FILES}second.wav");
    EXPECT_EQ (other.getRange(), juce::Range<int> (100, 22150));
    EXPECT_DOUBLE_EQ (other.getTempoRatio(), 1.0) << "the range was known when SyncMode was applied";
    // The index just past the last parameter answers -1.
    EXPECT_EQ (other.getAttribute (AudioFileEnvelope::numParameters), -1.0f);
    EXPECT_EQ (other.getNumInternalChains(), 2);
    EXPECT_NE (other.getChildProcessor (1), nullptr);
    EXPECT_EQ (other.getChildProcessor (2), nullptr);
}

TEST_F (EnvelopeFixture, ARestoredRampLengthIsHeldToItsBoundBeforeItSizesTheWindow)
{
    // The ramp's window is allocated at its length: 1e30 or 2^31 restored as they are would ask
    // for gigabytes. Each restores as the bound, within one window of it.
    for (const double stored : { 1.0e30, 2147483648.0, -5.0, 1024.0 })
    {
        SCOPED_TRACE (stored);
        // A valid exported state has just its ramp length replaced, so the other keys cannot cause
        // the result.
        auto state = env->exportAsValueTree();
        state.setProperty ("RampLength", stored, nullptr);

        AudioFileEnvelope other (&mc, "other", Modulation::Mode::Gain);
        // Measuring starts after the constructor, so only allocations made while restoring are
        // counted.
        test::ScopedLargestAllocation largest;
        other.restoreFromValueTree (state);

        // The limit is applied as a double before narrowing, since 1e30 and 2^31 do not fit an
        // int. Both become the maximum, -5 becomes 0 and 1024 stays.
        const auto expected = (float) juce::jlimit (0.0, (double) AudioFileEnvelope::maxRampLength, stored);
        EXPECT_EQ (other.getAttribute (AudioFileEnvelope::RampLength), expected);
        // The 4096 bytes of slack leave room for small allocations next to the window itself.
        EXPECT_LE (largest.get(), sizeof (float) * (size_t) AudioFileEnvelope::maxRampLength + 4096);
    }
}

TEST_F (EnvelopeFixture, SwappingFilesWhileComputingNeverBlocksAndComputingAllocatesNothing)
{
    writeFile (home.appData(), "a.wav", { 0.5f, -0.25f }, 3000);
    writeFile (home.appData(), "b.wav", { 0.1f, 0.9f }, 5000);
    load ("a.wav");
    set (AudioFileEnvelope::FollowMode, 2.0f);
    env->handleEvent (note (true, 60));

    {
        // The blocks are computed directly here because the compute helper grows a vector, which
        // would be counted. The counter is read before the scope closes.
        test::ScopedAllocationCount count;

        for (int b = 0; b < 20; ++b)
        {
            env->referToScratch (scratch, 64);
            env->computeBlock (0, 64);
        }

        EXPECT_EQ (test::allocationCount.load(), 0);
    }

    std::atomic<bool> done { false };
    std::thread loader ([&] {
        // The swaps repeat every six steps as b, a, none, a, b, none, so loading, replacing and
        // unloading all happen while blocks are computed.
        for (int i = 0; i < 40; ++i)
            env->setLoadedFile (i % 3 == 2 ? juce::String() : (i % 2 == 0 ? "{AUDIO_FILES}b.wav" : "{AUDIO_FILES}a.wav"));

        done = true;
    });

    int blocks = 0;

    // The loop runs until the loader has finished and at least 20 blocks are done, so a quick
    // loader cannot leave the test without blocks.
    while (! done.load() || blocks < 20)
    {
        // The check holds with either file and with none, since the envelope then gives 1.
        for (auto v : compute (64))
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f);

        ++blocks;
    }

    // The loader uses the envelope, so it must end before the fixture destroys it.
    loader.join();
}
} // namespace audioFileEnvelopeTest
