// The wavelet pitch detector on synthesised tones of known pitch, its block-size and silence
// rules, and the tracker's smoothing rules over sequences of blocks.
#include <gtest/gtest.h>

#include "sampler/pitch/PitchDetection.h"
#include "tests/support/AllocationCounter.h"

#include <cmath>
#include <vector>

namespace pitchDetectionTest
{

constexpr double twoPi = 6.283185307179586;

std::vector<double> sine (double frequency, int numSamples, double sampleRate = 44100.0, double amplitude = 0.8)
{
    std::vector<double> x ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        x[(size_t) i] = amplitude * std::sin (twoPi * frequency * i / sampleRate);
    return x;
}

/** A sawtooth with every harmonic below half the sample rate. */
std::vector<double> sawtooth (double frequency, int numSamples, double sampleRate = 44100.0)
{
    std::vector<double> x ((size_t) numSamples, 0.0);
    for (int k = 1; k * frequency < sampleRate / 2; ++k)
        for (int i = 0; i < numSamples; ++i)
            x[(size_t) i] += 0.5 / k * std::sin (twoPi * k * frequency * i / sampleRate);
    return x;
}

/** The peak spacing, in samples of the accepted level, that a tone of this frequency has. */
double trueSpacing (double frequency, int level, double sampleRate = 44100.0)
{
    return sampleRate / (std::ldexp (1.0, level) * frequency);
}

TEST (WaveletPitch, TonesOfKnownPitchAreFoundWithinOneSampleOfPeakSpacing)
{
    // Sines up to 1,500 Hz and sawtooths (every harmonic below Nyquist) up to 500 Hz, over blocks
    // of 2,048 to 8,192 samples.
    const std::vector<double> sines { 80.0, 98.0, 110.0, 146.8, 220.0, 261.6, 441.0, 523.3, 784.0, 880.0, 1000.0, 1318.5, 1500.0 };
    const std::vector<double> sawtooths { 80.0, 100.0, 130.8, 146.8, 196.0, 220.0, 261.6, 441.0, 493.9 };
    double worst = 0.0;

    for (const bool saw : { false, true })
        for (const int block : { 2048, 4096, 8192 })
            for (const double f : saw ? sawtooths : sines)
            {
                SCOPED_TRACE ((saw ? "sawtooth " : "sine ") + std::to_string (f) + " Hz, " + std::to_string (block));
                const auto x = saw ? sawtooth (f, block) : sine (f, block);
                const auto result = ovra::analyseWaveletPitch (x.data(), block);

                ASSERT_GE (result.acceptedLevel, 0);
                EXPECT_DOUBLE_EQ (result.frequency, ovra::computeWaveletPitch (x.data(), block));
                const double error = std::abs (result.peakSpacing - trueSpacing (f, result.acceptedLevel));
                EXPECT_LE (error, 1.0) << "found " << result.frequency << " Hz at level " << result.acceptedLevel;
                worst = std::max (worst, error);
            }

    RecordProperty ("worstSpacingErrorInSamples", std::to_string (worst));
}

TEST (WaveletPitch, TheLimitsOfTheMethodStayAsTheyAre)
{
    // Above about 1,500 Hz the distances to the first and second neighbouring peak fall into one
    // window of the first level and their mean (1.5 periods) is taken: 2/3 of the pitch.
    for (const int block : { 2048, 8192 })
    {
        const auto high = sine (2000.0, block);
        EXPECT_NEAR (ovra::computeWaveletPitch (high.data(), block), 2000.0 * 2.0 / 3.0, 15.0) << block;
    }

    // A sawtooth's ringing beside its jump moves its peaks from period to period: from about
    // 550 Hz the spacing agrees between no two levels and nothing is found.
    const auto saw = sawtooth (659.3, 4096);
    EXPECT_EQ (ovra::computeWaveletPitch (saw.data(), 4096), 0.0);
}

TEST (WaveletPitch, ACallerAtAnotherRateScalesTheResult)
{
    for (const double f : { 100.0, 440.0, 1500.0 })
    {
        const auto x = sine (f, 8192, 48000.0);
        const auto result = ovra::analyseWaveletPitch (x.data(), (int) x.size());
        ASSERT_GE (result.acceptedLevel, 0) << f;

        const double scaled = result.frequency * 48000.0 / 44100.0;
        const double spacing = result.peakSpacing * 44100.0 / 48000.0 * 48000.0 / 44100.0;
        EXPECT_LE (std::abs (spacing - trueSpacing (f, result.acceptedLevel, 48000.0)), 1.0) << f;
        EXPECT_NEAR (scaled, f, f * 0.03) << f;
    }
}

TEST (WaveletPitch, TheSpacingOfTheExampleSineMatchesBetweenTheFirstTwoLevels)
{
    const auto x = sine (441.0, 4096);
    const auto result = ovra::analyseWaveletPitch (x.data(), 4096);
    EXPECT_EQ (result.acceptedLevel, 0);
    EXPECT_NEAR (result.frequency, 441.0, 1.0);
}

TEST (WaveletPitch, OnlyThePowerOfTwoPrefixIsAnalysedAndTheInputStaysUnchanged)
{
    // The prefix decides: different material after it changes nothing.
    auto x = sine (300.0, 1024);
    for (size_t i = 512; i < 1000; ++i)
        x[i] = 0.9 * std::sin (twoPi * 1700.0 * (double) i / 44100.0);
    const auto copy = x;

    EXPECT_EQ (ovra::computeWaveletPitch (x.data(), 1000), ovra::computeWaveletPitch (x.data(), 512));
    EXPECT_NE (ovra::computeWaveletPitch (x.data(), 1024), ovra::computeWaveletPitch (x.data(), 512));
    EXPECT_EQ (ovra::computeWaveletPitch (x.data(), 1023), ovra::computeWaveletPitch (x.data(), 512));
    EXPECT_EQ (x, copy);

    EXPECT_EQ (ovra::detectFrequency (x.data(), 0, 1024), ovra::computeWaveletPitch (x.data(), 1024));
    EXPECT_EQ (ovra::detectFrequency (x.data(), 512, 512), ovra::computeWaveletPitch (x.data() + 512, 512));
}

TEST (WaveletPitch, NothingToFindGivesZero)
{
    const std::vector<double> silence (4096, 0.0), dc (4096, 0.5);
    const auto tone = sine (440.0, 4096);

    for (int count : { 0, 1, 2 })
        EXPECT_EQ (ovra::computeWaveletPitch (tone.data(), count), 0.0) << count;
    EXPECT_EQ (ovra::computeWaveletPitch (nullptr, 4096), 0.0);
    EXPECT_EQ (ovra::computeWaveletPitch (silence.data(), 4096), 0.0);
    EXPECT_EQ (ovra::computeWaveletPitch (dc.data(), 4096), 0.0);
    EXPECT_EQ (ovra::detectFrequency (tone.data(), -1, 100), 0.0);
    EXPECT_EQ (ovra::detectFrequency (tone.data(), 0, 0), 0.0);

    // A single impulse has one peak and no distances: no mode on any level, no pitch.
    std::vector<double> impulse (4096, 0.0);
    impulse[1000] = 1.0;
    EXPECT_EQ (ovra::computeWaveletPitch (impulse.data(), 4096), 0.0);
}

TEST (WaveletPitch, AllocatesOnlyItsFourWorkingArrays)
{
    const auto x = sawtooth (220.0, 8192);
    ovra::computeWaveletPitch (x.data(), 8192);

    int allocations = -1;
    {
        ovra::test::ScopedAllocationCount counting;
        ovra::computeWaveletPitch (x.data(), 8192);
        allocations = ovra::test::allocationCount.load();
    }
    EXPECT_EQ (allocations, 8) << "the counter sees the four working arrays allocated and freed";
}

TEST (PitchTracker, EachRuleOverASequenceOfBlocks)
{
    // Blocks of these frequencies (0: a silent block) go in; the smoothed answers and the
    // confidence after each block come out.
    struct Step
    {
        double detected, answer;
        int confidence;
    };
    struct Case
    {
        const char* rule;
        std::vector<Step> steps;
    };

    const std::vector<Case> cases {
        { "the example: a disagreeing block drops the confidence of 1 to 0, the next one is taken",
          { { 220, 220, 1 }, { 440, 0, 0 }, { 440, 440, 1 } } },
        { "agreement grows the confidence to at most 5",
          { { 440, 440, 1 }, { 441, 441, 2 }, { 442, 442, 3 }, { 440, 440, 4 }, { 441, 441, 5 }, { 440, 440, 5 } } },
        { "from confidence 3 an octave down is corrected up",
          { { 440, 440, 1 }, { 440, 440, 2 }, { 440, 440, 3 }, { 220, 440, 3 }, { 440, 440, 4 } } },
        { "from confidence 3 an octave up is corrected down",
          { { 440, 440, 1 }, { 440, 440, 2 }, { 440, 440, 3 }, { 880, 440, 3 } } },
        { "below confidence 3 an octave jump is not corrected: the previous answer holds",
          { { 440, 440, 1 }, { 440, 440, 2 }, { 880, 440, 1 }, { 880, 0, 0 }, { 880, 880, 1 } } },
        { "from confidence 3 an unrelated pitch drops the confidence and keeps the previous answer",
          { { 440, 440, 1 }, { 440, 440, 2 }, { 440, 440, 3 }, { 600, 440, 2 }, { 600, 440, 1 }, { 600, 0, 0 }, { 600, 600, 1 } } },
        { "a block without pitch keeps the previous answer while the confidence lasts, then resets",
          { { 440, 440, 1 }, { 440, 440, 2 }, { 0, 440, 1 }, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 }, { 300, 300, 1 } } },
        { "nothing found from the start stays nothing", { { 0, 0, -1 }, { 0, 0, -1 }, { 500, 500, 1 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rule);
        ovra::PitchTracker tracker;
        tracker.reset();
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const auto& step = c.steps[i];
            EXPECT_DOUBLE_EQ (tracker.addDetectedPitch (step.detected), step.answer) << "block " << i;
            EXPECT_EQ (tracker.getConfidence(), step.confidence) << "block " << i;
        }
    }
}

TEST (PitchTracker, ComputePitchRunsTheDetectorOnEachBlock)
{
    const auto a = sine (220.5, 4096), b = sine (441.0, 4096);
    const double pa = ovra::computeWaveletPitch (a.data(), 4096), pb = ovra::computeWaveletPitch (b.data(), 4096);
    ASSERT_GT (pa, 0.0);
    ASSERT_GT (pb, 0.0);

    ovra::PitchTracker tracker;
    tracker.reset();
    EXPECT_DOUBLE_EQ (tracker.computePitch (a.data(), 4096), pa);
    EXPECT_EQ (tracker.computePitch (b.data(), 4096), 0.0);
    EXPECT_DOUBLE_EQ (tracker.computePitch (b.data(), 4096), pb);
}

} // namespace pitchDetectionTest
