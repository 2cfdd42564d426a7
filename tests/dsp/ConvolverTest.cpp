#include "dsp/convolution/MultithreadedConvolver.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace ConvolverTest
{
using ovra::MultithreadedConvolver;

/** A decaying noise impulse, so every part of it matters. */
std::vector<float> makeImpulse (size_t length, unsigned int seed)
{
    juce::Random random ((juce::int64) seed);
    std::vector<float> ir (length);

    for (size_t i = 0; i < length; ++i)
        ir[i] = (random.nextFloat() * 2.0f - 1.0f) * std::exp (-3.0f * (float) i / (float) length);

    ir[0] = 1.0f;
    return ir;
}

/** A noise burst followed by silence long enough for the whole impulse to ring out. */
std::vector<float> makeInput (size_t burst, size_t total, unsigned int seed)
{
    juce::Random random ((juce::int64) seed);
    std::vector<float> input (total, 0.0f);

    for (size_t i = 0; i < std::min (burst, total); ++i)
        input[i] = random.nextFloat() * 2.0f - 1.0f;

    return input;
}

std::vector<float> directConvolution (const std::vector<float>& input, const std::vector<float>& ir, size_t burst)
{
    std::vector<double> out (input.size(), 0.0);

    for (size_t n = 0; n < std::min (burst, input.size()); ++n)
    {
        const double x = input[n];
        const size_t end = std::min (ir.size(), input.size() - n);

        for (size_t k = 0; k < end; ++k)
            out[n + k] += x * ir[k];
    }

    return { out.begin(), out.end() };
}

/** Processes input in blocks of blockSize (0: random lengths from 1 to 700). */
std::vector<float> runConvolver (fftconvolver::TwoStageFFTConvolver& conv, const std::vector<float>& input, size_t blockSize,
                                 unsigned int seed = 5u)
{
    juce::Random random ((juce::int64) seed);
    std::vector<float> out (input.size(), 0.0f);
    size_t pos = 0;

    while (pos < input.size())
    {
        const size_t n = std::min (input.size() - pos, blockSize != 0 ? blockSize : (size_t) random.nextInt ({ 1, 701 }));
        conv.process (input.data() + pos, out.data() + pos, n);
        pos += n;
    }

    return out;
}

float maxError (const std::vector<float>& a, const std::vector<float>& b)
{
    float err = 0.0f;

    for (size_t i = 0; i < a.size(); ++i)
        err = std::max (err, std::abs (a[i] - b[i]));

    return err;
}

float peakOf (const std::vector<float>& v)
{
    float p = 0.0f;

    for (auto x : v)
        p = std::max (p, std::abs (x));

    return p;
}

/** Counts the hooks and runs the job at once, as the base does. */
struct CountingConvolver : fftconvolver::TwoStageFFTConvolver
{
    using TwoStageFFTConvolver::TwoStageFFTConvolver;

    void startBackgroundProcessing() noexcept override
    {
        ++starts;
        TwoStageFFTConvolver::startBackgroundProcessing();
    }

    void waitForBackgroundProcessing() noexcept override { ++waits; }

    int starts = 0, waits = 0;
};

constexpr size_t head = 256, tail = 4096, burst = 3000;

TEST (MultithreadedConvolver, MatchesDirectConvolution)
{
    for (size_t irLength : { (size_t) 1, (size_t) 300, (size_t) 8193, (size_t) 20000, (size_t) 88200 })
    {
        const auto ir = makeImpulse (irLength, (unsigned int) irLength);
        const auto input = makeInput (burst, irLength + burst + 3 * tail, 2u);
        const auto expected = directConvolution (input, ir, burst);
        const float tolerance = 1.0e-5f * peakOf (expected);

        for (int fftType : { 0, 3 })
        {
            for (size_t blockSize : { (size_t) 64, (size_t) 480, (size_t) 512, (size_t) 0 })
            {
                for (bool background : { false, true })
                {
                    MultithreadedConvolver conv (fftType);
                    conv.enableBackgroundThread (background);
                    ASSERT_TRUE (conv.init (head, tail, ir.data(), ir.size()));

                    const auto out = runConvolver (conv, input, blockSize);
                    EXPECT_LE (maxError (out, expected), tolerance)
                        << "impulse " << irLength << " fft " << fftType << " block " << blockSize << " background " << background;

                    if (background && conv.hasLateStage())
                        EXPECT_GT (conv.getNumBackgroundJobs(), 0);
                    else
                        EXPECT_EQ (conv.getNumBackgroundJobs(), 0);
                }
            }
        }
    }
}

TEST (MultithreadedConvolver, SmallBlockStagesMatchDirectConvolutionAtEveryBlockSize)
{
    // The head sizes the reverb gives for host blocks of 1 to 64 with an 8192-sample tail: stages of
    // growing partitions between the head and the late stage, their work spread over head blocks.
    const auto ir = makeImpulse (45000, 21u);
    const auto input = makeInput (burst, 45000 + burst + 2 * 8192, 22u);
    const auto expected = directConvolution (input, ir, burst);
    const float tolerance = 1.0e-5f * peakOf (expected);

    struct Case
    {
        size_t head;
        std::vector<size_t> blocks;
        int fftType;
        bool background;
    };

    const std::vector<Case> cases { { 1, { 1, 3 }, 0, false },        { 16, { 16, 1, 17, 0 }, 0, false },
                                    { 32, { 32, 31, 0 }, 0, false },  { 64, { 64, 100, 0 }, 0, false },
                                    { 16, { 16, 0 }, 3, false },      { 32, { 32, 0 }, 0, true } };

    for (const auto& c : cases)
    {
        for (size_t blockSize : c.blocks)
        {
            MultithreadedConvolver conv (c.fftType);
            conv.enableBackgroundThread (c.background);
            ASSERT_TRUE (conv.init (c.head, 8192, ir.data(), ir.size()));
            EXPECT_GT (conv.getNumMiddleStages(), 0u);
            EXPECT_TRUE (conv.hasLateStage());

            const auto out = runConvolver (conv, input, blockSize);
            EXPECT_LE (maxError (out, expected), tolerance)
                << "head " << c.head << " block " << blockSize << " fft " << c.fftType << " background " << c.background;
        }
    }
}

TEST (TwoStageFFTConvolver, LargeStagesRunInSmallTransformsAtSmallBlocks)
{
    // A 10 s impulse at head blocks of 16 to 64: done whole, the late stage's transforms (8192
    // complex points) would take one block many times the others' time; in units, no transform is
    // more than a few times the head's own (head complex points).
    const auto ir = makeImpulse (441000, 5u);

    for (size_t head : { (size_t) 16, (size_t) 32, (size_t) 64 })
    {
        fftconvolver::TwoStageFFTConvolver conv (0);
        ASSERT_TRUE (conv.init (head, 8192, ir.data(), ir.size()));
        EXPECT_EQ (conv.getNumMiddleStages(), 2u) << head;
        EXPECT_LE (conv.getLargestSpreadTransform(), 8 * head) << head;
    }
}

TEST (MultithreadedConvolver, InPlaceProcessingGivesTheSameOutput)
{
    const auto ir = makeImpulse (5000, 9u);
    const auto input = makeInput (burst, 5000 + burst + 3 * 1024, 4u);
    const auto expected = directConvolution (input, ir, burst);

    MultithreadedConvolver conv (0);
    ASSERT_TRUE (conv.init (128, 1024, ir.data(), ir.size()));

    auto buffer = input;
    for (size_t pos = 0; pos < buffer.size(); pos += 300)
        conv.process (buffer.data() + pos, buffer.data() + pos, std::min ((size_t) 300, buffer.size() - pos));

    EXPECT_LE (maxError (buffer, expected), 1.0e-5f * peakOf (expected));
}

TEST (MultithreadedConvolver, HeadLargerThanTailIsSwapped)
{
    const auto ir = makeImpulse (3000, 1u);
    const auto input = makeInput (burst, 3000 + burst + 2048, 3u);

    MultithreadedConvolver swapped (0), straight (0);
    ASSERT_TRUE (swapped.init (512, 256, ir.data(), ir.size()));
    ASSERT_TRUE (straight.init (256, 512, ir.data(), ir.size()));
    EXPECT_EQ (swapped.getHeadBlockSize(), 256u);
    EXPECT_EQ (swapped.getTailBlockSize(), 512u);

    const auto a = runConvolver (swapped, input, 100);
    const auto b = runConvolver (straight, input, 100);
    EXPECT_EQ (a, b);
    EXPECT_LE (maxError (a, directConvolution (input, ir, burst)), 1.0e-5f * peakOf (a));
}

TEST (TwoStageFFTConvolver, StagesFollowTheImpulseLength)
{
    struct Case
    {
        size_t length, quietTail;
        bool second, late;
    };

    // quietTail: trailing samples below 1e-6, which do not count.
    const std::vector<Case> cases { { 256, 0, false, false }, { 257, 0, true, false }, { 512, 0, true, false },
                                    { 513, 0, true, true },   { 612, 100, true, false }, { 356, 100, false, false } };

    for (const auto& c : cases)
    {
        auto ir = makeImpulse (c.length, 8u);
        for (size_t i = c.length - c.quietTail; i < c.length; ++i)
            ir[i] = 5.0e-7f;

        CountingConvolver conv (0);
        ASSERT_TRUE (conv.init (64, 256, ir.data(), ir.size()));
        EXPECT_EQ (conv.hasSecondStage(), c.second) << c.length;
        EXPECT_EQ (conv.hasLateStage(), c.late) << c.length;
        conv.starts = conv.waits = 0; // init's own wait for a running job is not a hook call of process

        const auto input = makeInput (burst, 4000, 6u);
        const auto out = runConvolver (conv, input, 0);

        if (c.late)
        {
            EXPECT_GT (conv.starts, 0);
            EXPECT_EQ (conv.starts, conv.waits);
        }
        else
        {
            EXPECT_EQ (conv.starts + conv.waits, 0) << c.length;
        }

        // The quiet samples are dropped, not convolved.
        auto audible = ir;
        audible.resize (c.length - c.quietTail);
        const auto expected = directConvolution (input, audible, burst);
        EXPECT_LE (maxError (out, expected), 1.0e-5f * peakOf (expected)) << c.length;
    }
}

TEST (TwoStageFFTConvolver, ZeroBlockSizeGivesFalseAndSilence)
{
    const auto ir = makeImpulse (1000, 2u);
    const auto input = makeInput (500, 500, 2u);

    for (auto [h, t] : std::vector<std::pair<size_t, size_t>> { { 0, 256 }, { 256, 0 }, { 0, 0 } })
    {
        MultithreadedConvolver conv (0);
        EXPECT_FALSE (conv.init (h, t, ir.data(), ir.size()));

        std::vector<float> out (input.size(), 1.0f);
        conv.process (input.data(), out.data(), out.size());
        EXPECT_EQ (peakOf (out), 0.0f);
    }

    // A loaded convolver that is then refused is empty too, and so is one after reset.
    MultithreadedConvolver conv (0);
    ASSERT_TRUE (conv.init (64, 256, ir.data(), ir.size()));
    conv.reset();
    std::vector<float> out (input.size(), 1.0f);
    conv.process (input.data(), out.data(), out.size());
    EXPECT_EQ (peakOf (out), 0.0f);
}

TEST (TwoStageFFTConvolver, ClearStateSilencesAndKeepsTheImpulse)
{
    const auto ir = makeImpulse (3000, 4u);
    const auto input = makeInput (burst, 3000 + burst + 1024, 7u);

    for (bool background : { false, true })
    {
        MultithreadedConvolver conv (0);
        conv.enableBackgroundThread (background);
        ASSERT_TRUE (conv.init (64, 256, ir.data(), ir.size()));

        const auto first = runConvolver (conv, input, 128);
        conv.clearState();

        std::vector<float> silence (2000, 0.0f), out (2000, 1.0f);
        conv.process (silence.data(), out.data(), out.size());
        EXPECT_EQ (peakOf (out), 0.0f);

        conv.clearState();
        EXPECT_LE (maxError (runConvolver (conv, input, 128), first), 1.0e-6f * peakOf (first));
    }
}

TEST (MultithreadedConvolver, ProcessingAllocatesNothing)
{
    const auto ir = makeImpulse (20000, 3u);
    const auto input = makeInput (burst, 30000, 1u);
    std::vector<float> out (input.size());

    for (int fftType : { 0, 3 })
    {
        for (bool background : { false, true })
        {
            MultithreadedConvolver conv (fftType);
            conv.enableBackgroundThread (background);
            ASSERT_TRUE (conv.init (128, 1024, ir.data(), ir.size()));

            ovra::test::ScopedAllocationCount counting;

            for (size_t pos = 0; pos < input.size(); pos += 333)
                conv.process (input.data() + pos, out.data() + pos, std::min ((size_t) 333, input.size() - pos));

            conv.clearState();
            EXPECT_EQ (ovra::test::allocationCount.load(), 0) << fftType << " " << background;
        }
    }
}

TEST (MultithreadedConvolver, AudioThreadWaitsForAnUnfinishedJob)
{
    // Short tail blocks with a long late stage, in large calls: the next tail block completes while
    // the thread is still on the job before it.
    const auto ir = makeImpulse (20000, 12u);
    const auto input = makeInput (burst, 20000 + burst + 512, 13u);
    const auto expected = directConvolution (input, ir, burst);

    MultithreadedConvolver conv (0);
    conv.enableBackgroundThread (true);
    ASSERT_TRUE (conv.init (64, 128, ir.data(), ir.size()));

    const auto out = runConvolver (conv, input, 8192);
    EXPECT_GT (conv.getNumWaits(), 0);
    EXPECT_GT (conv.getNumBackgroundJobs(), 0);
    EXPECT_LE (maxError (out, expected), 1.0e-5f * peakOf (expected));
}

TEST (MultithreadedConvolver, SwitchingTheThreadWhileProcessingKeepsTheOutputExact)
{
    const auto ir = makeImpulse (20000, 6u);
    const auto input = makeInput (burst, 20000 + burst + 3 * 1024, 8u);
    const auto expected = directConvolution (input, ir, burst);

    MultithreadedConvolver conv (0);
    ASSERT_TRUE (conv.init (64, 1024, ir.data(), ir.size()));

    std::atomic<bool> done { false };
    std::atomic<int> switches { 0 };
    std::vector<float> out (input.size());
    constexpr size_t blocksPerSwitch = 16;
    size_t numBlocks = 0;

    std::thread audio ([&] {
        for (size_t pos = 0; pos < input.size(); pos += 64, ++numBlocks)
        {
            // Every 16 blocks the audio thread waits for the next switch, so that the switches
            // fall among the blocks however the machine schedules the two threads.
            if (numBlocks % blocksPerSwitch == 0)
                for (const int seen = switches.load(); switches.load() == seen;)
                    std::this_thread::yield();

            conv.process (input.data() + pos, out.data() + pos, std::min ((size_t) 64, input.size() - pos));
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }

        done = true;
    });

    bool on = false;

    while (! done.load())
    {
        on = ! on;
        conv.enableBackgroundThread (on);
        ++switches;
        std::this_thread::sleep_for (std::chrono::microseconds (300));
    }

    audio.join();
    conv.enableBackgroundThread (false);
    EXPECT_GE ((size_t) switches.load(), numBlocks / blocksPerSwitch);
    EXPECT_GT (numBlocks / blocksPerSwitch, 10u);

    // No job is lost across the switches, so the output is still the convolution.
    EXPECT_LE (maxError (out, expected), 1.0e-5f * peakOf (expected));
}

} // namespace ConvolverTest
