// The template's own behaviour: clamps, ramps, update decisions, channel handling and the display
// approximation. A recording kernel shows exactly what reaches the kernel and when.

#include "FilterTestHelpers.h"

#include "dsp/filters/LinkwitzRiley.h"
#include "dsp/filters/SimpleOnePoleSubType.h"
#include "dsp/filters/StaticBiquadSubType.h"
#include "dsp/filters/StateVariableFilterSubType.h"

#include <gtest/gtest.h>

namespace ovra
{
namespace
{

// Stands in for a real filter kernel: it offers the functions the template calls and leaves the
// samples untouched. The tests read its records through getKernel(), so they check which values
// the template passes on and when, not how a filter sounds.
struct RecordingKernel
{
    struct Update
    {
        double sampleRate, frequency, q, gain;
    };

    std::vector<Update> updates;
    // -100 is neither a mode used in these tests nor the -1 that a new filter reports, so it still
    // being there means setType was not called.
    int setTypeCalls = 0, lastMode = -100;
    std::vector<int> resets;
    int processedBlocks = 0, processedFrames = 0, lastBufferChannels = 0;
    // Filled in the same call as updates, so entry i here belongs to updates[i].
    std::vector<int> updateFrames; ///< frames rendered before each update
    // Advanced by processSamples alone. Frames sent through processFrame do not count here, so
    // updateFrames means something only for tests that use render.
    int renderedFrames = 0;

    void updateCoefficients (double sr, double f, double q, double g) noexcept
    {
        updates.push_back ({ sr, f, q, g });
        updateFrames.push_back (renderedFrames);
    }
    void setType (int m) noexcept { ++setTypeCalls; lastMode = m; }
    void resetChannels (int n) noexcept { resets.push_back (n); }
    void processSamples (juce::AudioBuffer<float>& b, int, int n) noexcept
    {
        ++processedBlocks;
        // Added after the template's coefficient call for that stretch, so an update is stamped
        // with the first frame it affects: one made before frame 64 records 64.
        renderedFrames += n;
        lastBufferChannels = b.getNumChannels();
    }
    void processFrame (float*, int) noexcept { ++processedFrames; }

    static juce::Identifier getFilterTypeId() { return "recording"; }
    static juce::StringArray getModes() { return { "A", "B" }; }
    // Neither entry is a low-pass, so when the approximation shows a low-pass it cannot have come
    // from this list.
    static juce::Array<int> getApproximationShapes() { return { ApproximationShape::HighPass, ApproximationShape::Peak }; }
};

using Filter = MultiChannelFilter<RecordingKernel>;

// Renders the whole buffer as one block. The default arguments are neutral (factors 1, offset 0),
// so a plain call hands on the filter's own parameters.
void renderOnce (Filter& f, juce::AudioBuffer<float>& b, double frequencyFactor = 1.0, double offset = 0.0,
                 double gainFactor = 1.0, double qFactor = 1.0)
{
    FilterRenderBlock block (b, 0, b.getNumSamples());
    block.frequencyFactor = frequencyFactor;
    block.frequencyOffset = offset;
    block.gainFactor = gainFactor;
    block.qFactor = qFactor;
    f.render (block);
}

// No setter is called, so the expected low-pass shows the starting state: 44100 Hz and 1000 Hz.
// The ramp tests below rely on that 1000 Hz as their starting point.
TEST (MultiChannelFilter, NewInstanceHasNoModeAndShowsTheDefaultLowPass)
{
    MultiChannelFilter<StaticBiquadSubType> f;
    EXPECT_EQ (f.getMode(), -1);
    EXPECT_EQ (f.getNumChannels(), 2);
    EXPECT_TRUE (test::coefficientsEqual (f.getApproximateCoefficients(),
                                          juce::IIRCoefficients::makeLowPass (44100.0, 1000.0, 0.7071067811865475)));
}

TEST (MultiChannelFilter, SettersClampToTheParameterRanges)
{
    struct Case
    {
        double in, frequency, q, gain;
    };

    // Each input goes to all three setters, so one number meets three ranges: 20 to 20000 for
    // frequency, 0.3 to 9.999 for Q and -18 to 18 for gain. An input of 10 is raised to 20 as a
    // frequency, cut to 9.999 as a Q and kept as a gain.
    for (const auto& c : { Case { 10.0, 20.0, 9.999, 10.0 }, Case { 25000.0, 20000.0, 9.999, 18.0 },
                           Case { 0.1, 20.0, 0.3, 0.1 }, Case { 20.0, 20.0, 9.999, 18.0 },
                           Case { -30.0, 20.0, 0.3, -18.0 }, Case { 30.0, 30.0, 9.999, 18.0 } })
    {
        Filter f;
        f.setFrequency (c.in);
        f.setQ (c.in);
        f.setGain (c.in);
        EXPECT_EQ (f.getFrequency(), c.frequency) << c.in;
        EXPECT_EQ (f.getQ(), c.q) << c.in;
        EXPECT_EQ (f.getGain(), c.gain) << c.in;
    }

    Filter f;
    // Set away from the default 1000 first, so that ignoring the next value can be told from
    // falling back to the default.
    f.setFrequency (500.0);
    f.setFrequency (std::nan (""));
    EXPECT_EQ (f.getFrequency(), 500.0) << "a value that is not a number is ignored";
}

TEST (MultiChannelFilter, SameModeTwiceNeitherResetsNorRecomputes)
{
    Filter f;
    f.setSampleRate (44100.0);
    juce::AudioBuffer<float> b (2, 16);
    f.setType (1);
    renderOnce (f, b);
    // Taken after a render, so the first pending update is already counted and a later increase
    // has a new cause.
    const auto updates = f.getKernel().updates.size();

    f.setType (1);
    renderOnce (f, b);
    EXPECT_EQ (f.getKernel().setTypeCalls, 1);
    EXPECT_EQ (f.getKernel().updates.size(), updates) << "no change, no dirty flag: the kernel is not called";

    f.setType (0);
    renderOnce (f, b);
    EXPECT_EQ (f.getKernel().lastMode, 0);
    EXPECT_EQ (f.getKernel().updates.size(), updates + 1);
}

TEST (MultiChannelFilter, FrequencyRampReachesTheKernelInTwentyFrameUpdates)
{
    Filter f;
    f.setSampleRate (44100.0); // 20 steps of 64 frames
    f.setFrequency (2000.0);

    float frame[2] = {};
    std::vector<double> handed;

    // 25 steps' worth of frames for a ramp of 20, so a ramp that ran on too long would show up as
    // more than 20 updates.
    for (int i = 0; i < 64 * 25; ++i)
    {
        const auto before = f.getKernel().updates.size();
        f.processFrame (frame, 2);

        if (f.getKernel().updates.size() != before)
            handed.push_back (f.getKernel().updates.back().frequency);

        if (i == 0 || i == 64)
        {
            EXPECT_NE (f.getKernel().updates.size(), before) << "updates on frames 1 and 65";
        }
        else if (i < 64)
        {
            EXPECT_EQ (f.getKernel().updates.size(), before);
        }
    }

    ASSERT_EQ (handed.size(), 20u);
    // The first step is applied before the first frame, so the kernel sees 1050 and never the old
    // 1000. The last value is compared exactly, so the ramp has to end on its target without
    // leftover rounding.
    EXPECT_DOUBLE_EQ (handed.front(), 1050.0);
    EXPECT_EQ (handed.back(), 2000.0);

    for (size_t i = 0; i < handed.size(); ++i)
        EXPECT_NEAR (handed[i], 1000.0 + 50.0 * (double) (i + 1), 1e-9);
}

TEST (MultiChannelFilter, RampLengthFollowsRateAndSmoothingTime)
{
    struct Case
    {
        double sampleRate, seconds;
        int steps;
    };

    // The step count is rate * seconds / 64 with the fraction dropped: 44100 * 0.03 / 64 = 20.67
    // gives 20, 48000 gives 22.5 and so 22, and 96000 gives exactly 45. A smoothing time of 0
    // gives no steps, and the value jumps.
    for (const auto& c : { Case { 44100.0, 0.03, 20 }, Case { 48000.0, 0.03, 22 }, Case { 96000.0, 0.03, 45 },
                           Case { 44100.0, 0.0, 0 } })
    {
        Filter f;
        f.setSmoothingTime (c.seconds);
        f.setSampleRate (c.sampleRate);
        f.setFrequency (3000.0);
        juce::AudioBuffer<float> b (2, 8);
        int blocks = 0;

        // Blocks of 8 frames divide 64 evenly, so each step falls on a block start. For 20 steps
        // the target arrives in block 64 * 19 / 8 + 1 = 153; for 0 steps it arrives in the first
        // block. The cap turns a ramp that never arrives into a failed expectation instead of an
        // endless loop.
        do
        {
            renderOnce (f, b);
            ++blocks;
        } while (f.getAppliedFrequency() != 3000.0 && blocks < 10000);

        // One step per 64 frames: the last one falls into the block holding frame 64 * (steps - 1).
        EXPECT_EQ (blocks, 64 * (juce::jmax (1, c.steps) - 1) / 8 + 1) << c.sampleRate << " " << c.seconds;
    }
}

TEST (MultiChannelFilter, RampStepsFallEverySixtyFourFramesFromTheRampsStartWhateverTheBlocks)
{
    // 20 steps of 64 frames from 1000 Hz to 2000 Hz, counted from the first frame after the value
    // was set, in blocks that end anywhere and after the filter ran idle for any while.
    for (const int blockSize : { 1, 7, 8, 63, 64, 100, 441, 4096 })
    {
        // 37 and 1000 are not multiples of 64, so steps counted from the filter's first frame,
        // instead of from the ramp's start, would land on the wrong frames.
        for (const int idleFrames : { 0, 37, 1000 })
        {
            Filter f;
            f.setSampleRate (44100.0);
            auto& k = f.getKernel();

            for (int rendered = 0; rendered < idleFrames;)
            {
                // The last idle block is cut short so that exactly idleFrames pass: 1000 frames in
                // blocks of 441 become 441, 441 and 118.
                juce::AudioBuffer<float> b (2, juce::jmin (blockSize, idleFrames - rendered));
                renderOnce (f, b);
                rendered += b.getNumSamples();
            }

            // With no idle frames nothing has been rendered yet, so the filter's first update and
            // the first ramp step must be one and the same call for the count to be 20.
            const auto updatesBefore = k.updates.size();
            f.setFrequency (2000.0);
            juce::AudioBuffer<float> b (2, blockSize);

            // Covers at least 1920 frames, while the last step falls at 64 * 19 = 1216. At block
            // size 4096 a single render call has to place all 20 updates inside the block.
            for (int rendered = 0; rendered < 64 * 30; rendered += blockSize)
                renderOnce (f, b);

            ASSERT_EQ (k.updates.size() - updatesBefore, 20u) << "block size " << blockSize << ", idle " << idleFrames;

            for (size_t i = 0; i < 20; ++i)
            {
                // After 37 idle frames, for example, the third step (i = 2) is due at frame 37 +
                // 128 = 165.
                EXPECT_EQ (k.updateFrames[updatesBefore + i], idleFrames + 64 * (int) i) << "block size " << blockSize << ", idle " << idleFrames << ", step " << i;
                EXPECT_NEAR (k.updates[updatesBefore + i].frequency, 1000.0 + 50.0 * (double) (i + 1), 1e-9);
            }
        }
    }
}

TEST (MultiChannelFilter, ARampedBiquadSoundsTheSameAtEveryBlockSizeAndFollowsAPerSampleModel)
{
    // The model: a low-pass from the bilinear transform (K = tan (pi f / rate)) in transposed direct
    // form II (the form decides how the state carries over a coefficient change) in double
    // precision, its frequency stepping from 500 Hz to 4000 Hz in 20 steps at frames 0, 64, 128...
    constexpr double rate = 44100.0;
    // The ramp's last step falls at frame 1216, so about half of the run is at a steady 4000 Hz,
    // where an error carried over from the ramp could still show.
    constexpr int length = 64 * 40;
    const auto input = test::makeNoise (1, length, 7);

    std::vector<double> model ((size_t) length);
    {
        double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;

        for (int n = 0; n < length; ++n)
        {
            if (n % 64 == 0)
            {
                // Frame 0 already uses step 1, which is 500 + 3500 / 20 = 675 Hz. Frame 1216
                // reaches step 20, and the cap holds 4000 Hz from there on.
                const auto step = juce::jmin (20, n / 64 + 1);
                const auto frequency = 500.0 + (4000.0 - 500.0) * step / 20.0;
                const auto k = std::tan (juce::MathConstants<double>::pi * frequency / rate);
                const auto q = 1.0 / std::sqrt (2.0);
                const auto norm = 1.0 / (1.0 + k / q + k * k);
                b0 = k * k * norm;
                b1 = 2.0 * b0;
                b2 = b0;
                a1 = 2.0 * (k * k - 1.0) * norm;
                a2 = (1.0 - k / q + k * k) * norm;
            }

            const double x = input.getSample (0, n);
            // The order matters: y needs the old s1, and s1 needs the old s2, so s2 is overwritten
            // last. s1 and s2 are kept when the coefficients change, as a filter running through a
            // ramp does.
            const double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            model[(size_t) n] = y;
        }
    }

    const auto render = [&] (int blockSize)
    {
        // A new filter for each block size, so no state or ramp position carries over between
        // runs. It must stand at 500 Hz before setFrequency starts the ramp, because the model
        // starts there.
        MultiChannelFilter<StaticBiquadSubType> f;
        test::configure (f, rate, StaticBiquadSubType::LowPass, 500.0);
        f.setFrequency (4000.0);
        auto b = input;
        test::renderInBlocks (f, b, blockSize);
        return b;
    };

    const auto reference = render (512);

    for (const int blockSize : { 1, 7, 64, 100, 512, 4096 })
    {
        const auto out = render (blockSize);
        double fromModel = 0.0, fromReference = 0.0;

        for (int n = 0; n < length; ++n)
        {
            // Two separate bounds: the looser one allows for single against double precision,
            // while the tighter one says that block size by itself must hardly change the output.
            fromModel = juce::jmax (fromModel, std::abs (out.getSample (0, n) - model[(size_t) n]));
            fromReference = juce::jmax (fromReference, (double) std::abs (out.getSample (0, n) - reference.getSample (0, n)));
        }

        EXPECT_LT (fromModel, 1.0e-4) << "block size " << blockSize;
        EXPECT_LE (fromReference, 1.0e-6) << "block size " << blockSize;
    }
}

TEST (MultiChannelFilter, RenderAppliesBlockModulation)
{
    struct Case
    {
        double frequency, gain, frequencyFactor, offset, gainFactor, qFactor;
        double expectedFrequency, expectedGain, expectedQ;
    };

    // The offset is scaled by 20000 Hz: 1000 + 0.5 * 20000 = 11000, and an offset of -1 gives
    // -19000, which is clamped to 20. Frequency and Q are clamped again after modulation (1 * 20
    // becomes 9.999, 1 * 0.01 becomes 0.3), while a gain of 18 * 2 stays 36.
    for (const auto& c : { Case { 1000.0, 1.0, 1.0, 0.5, 1.0, 1.0, 11000.0, 1.0, 1.0 },
                           Case { 1000.0, 1.0, 1.0, -1.0, 1.0, 1.0, 20.0, 1.0, 1.0 },
                           Case { 1000.0, 18.0, 1.0, 0.0, 2.0, 1.0, 1000.0, 36.0, 1.0 },
                           Case { 1000.0, 1.0, 4.0, 0.0, 1.0, 20.0, 4000.0, 1.0, 9.999 },
                           Case { 1000.0, 1.0, 0.001, 0.0, 1.0, 0.01, 20.0, 1.0, 0.3 } })
    {
        Filter f;
        f.setFrequency (c.frequency);
        f.setGain (c.gain);
        // Called after the setters, unlike in the ramp tests: this puts the values in force at
        // once. With the rate set first, the gain of 18 would still be ramping during the 8 frames
        // rendered here.
        f.setSampleRate (44100.0);
        juce::AudioBuffer<float> b (2, 8);
        renderOnce (f, b, c.frequencyFactor, c.offset, c.gainFactor, c.qFactor);

        ASSERT_FALSE (f.getKernel().updates.empty());
        const auto& u = f.getKernel().updates.back();
        EXPECT_DOUBLE_EQ (u.frequency, c.expectedFrequency);
        EXPECT_DOUBLE_EQ (u.gain, c.expectedGain) << "the modulated gain is not clamped";
        EXPECT_DOUBLE_EQ (u.q, c.expectedQ);
    }
}

TEST (MultiChannelFilter, WiderBufferResetsAllChannelsAndRecomputesInThatBlock)
{
    Filter f;
    f.setSampleRate (44100.0);
    juce::AudioBuffer<float> stereo (2, 8), three (3, 8);
    renderOnce (f, stereo);
    const auto updates = f.getKernel().updates.size();
    // Drops the resets made during setup and the stereo block, so the next entry comes from the
    // wider buffer.
    f.getKernel().resets.clear();

    renderOnce (f, three);
    EXPECT_EQ (f.getNumChannels(), 3);
    ASSERT_EQ (f.getKernel().resets.size(), 1u);
    EXPECT_EQ (f.getKernel().resets.front(), 3);
    EXPECT_EQ (f.getKernel().updates.size(), updates + 1) << "the cleared state starts on fresh coefficients";
    EXPECT_EQ (f.getKernel().lastBufferChannels, 3);

    renderOnce (f, three);
    EXPECT_EQ (f.getKernel().updates.size(), updates + 1) << "nothing changed since";

    // The channel count stops at 16 while the buffer keeps 20. Comparing the two directly would
    // find a difference in each block and clear the filter state again and again, hence the second
    // render. The expected total of 2 is one reset for three channels and one for this buffer.
    juce::AudioBuffer<float> wide (20, 8);
    renderOnce (f, wide);
    renderOnce (f, wide);
    EXPECT_EQ (f.getNumChannels(), 16);
    EXPECT_EQ (f.getKernel().resets.size(), 2u) << "a buffer wider than 16 channels resets once, not every block";
}

TEST (MultiChannelFilter, ApproximationFollowsTheKernelShapesAndStoredParameters)
{
    Filter f;
    f.setSampleRate (48000.0);
    // Nothing is rendered in this test, yet the full 2500 Hz is expected: the approximation reads
    // the stored targets, not the ramped values the audio uses.
    f.setFrequency (2500.0);
    f.setQ (2.0);
    f.setGain (4.0);

    f.setType (0);
    EXPECT_TRUE (test::coefficientsEqual (f.getApproximateCoefficients(),
                                          juce::IIRCoefficients::makeHighPass (48000.0, 2500.0, 2.0)));
    f.setType (1);
    EXPECT_TRUE (test::coefficientsEqual (f.getApproximateCoefficients(),
                                          juce::IIRCoefficients::makePeakFilter (48000.0, 2500.0, 2.0, 4.0f)));
    // The list has only the indices 0 and 1. The plain low-pass shown instead has a fixed Q of
    // 0.707, although 2.0 is stored.
    f.setType (7);
    EXPECT_TRUE (test::coefficientsEqual (f.getApproximateCoefficients(),
                                          juce::IIRCoefficients::makeLowPass (48000.0, 2500.0, 0.7071067811865475)))
        << "an index outside the mode list shows shape 0";

    // The counterpart to the plain low-pass: the resonant mode does use the stored Q of 2.0.
    MultiChannelFilter<StaticBiquadSubType> biquad;
    biquad.setQ (2.0);
    biquad.setType (StaticBiquadSubType::ResoLow);
    EXPECT_TRUE (test::coefficientsEqual (biquad.getApproximateCoefficients(),
                                          juce::IIRCoefficients::makeLowPass (44100.0, 1000.0, 2.0)));
}

TEST (MultiChannelFilter, StaticsForwardToTheKernel)
{
    EXPECT_EQ (MultiChannelFilter<StaticBiquadSubType>::getFilterTypeId(), juce::Identifier ("biquad"));
    EXPECT_EQ (MultiChannelFilter<StateVariableFilterSubType>::getModes(),
               juce::StringArray ({ "LP", "HP", "BP", "Notch", "Allpass" }));
    EXPECT_EQ (MultiChannelFilter<LinkwitzRiley>::getFilterTypeId().toString(), "linkwitzriley");
}

TEST (MultiChannelFilter, PiecesOfTwoChannelFramesMatchTheSameFramesOneByOneBitForBit)
{
    // A one-pole filter run in pieces of frames against the same filter frame by frame, while its
    // frequency ramps (so coefficient updates fall inside pieces, every 64 frames from the last
    // reset) and after a second change of frequency, in both modes.
    constexpr int length = 64 * 12;
    const auto input = test::makeNoise (2, length, 3);

    for (const int mode : { 0, 1 })
    {
        // The last size runs everything in one call, and 7, 63 and 100 make the 64-frame updates
        // fall at changing places inside a piece.
        for (const int pieceSize : { 1, 7, 63, 64, 100, length })
        {
            MultiChannelFilter<SimpleOnePoleSubType> pieces, frames;

            for (auto* f : { &pieces, &frames })
            {
                f->setSampleRate (44100.0);
                f->setType (mode);
                f->setFrequency (200.0);
                // Makes 200 Hz the value in force, so the next call starts a ramp from 200 to 5000
                // Hz at frame 0 in both filters.
                f->reset();
                f->setFrequency (5000.0);
            }

            auto left = std::vector<float> (input.getReadPointer (0), input.getReadPointer (0) + length);
            auto right = std::vector<float> (input.getReadPointer (1), input.getReadPointer (1) + length);
            auto expectedLeft = left, expectedRight = right;

            for (int start = 0; start < length; start += pieceSize)
            {
                const int n = juce::jmin (pieceSize, length - start);

                // True for the first piece that starts at or after frame 384, for example 385 for
                // pieces of 7 and 400 for pieces of 100. With a single piece it is never true.
                // Both filters have rendered the same frames by then, so the change reaches them
                // at the same point, while the first ramp is still running.
                if (start >= length / 2 && start - pieceSize < length / 2)
                    for (auto* f : { &pieces, &frames })
                        f->setFrequency (800.0);

                pieces.processFrames2 (left.data() + start, right.data() + start, n);

                for (int i = start; i < start + n; ++i)
                {
                    float frame[2] = { expectedLeft[(size_t) i], expectedRight[(size_t) i] };
                    frames.processFrame (frame, 2);
                    expectedLeft[(size_t) i] = frame[0];
                    expectedRight[(size_t) i] = frame[1];
                }
            }

            ASSERT_EQ (left, expectedLeft) << "mode " << mode << ", pieces of " << pieceSize;
            ASSERT_EQ (right, expectedRight) << "mode " << mode << ", pieces of " << pieceSize;
            // Guards against an empty match: two filters that both left the input unchanged would
            // also agree with each other.
            EXPECT_NE (left, std::vector<float> (input.getReadPointer (0), input.getReadPointer (0) + length));
        }
    }
}

} // namespace
} // namespace ovra
