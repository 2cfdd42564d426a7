// The block sizes a convolution hands its convolvers: the head from the host block, the tail
// from the rest of the impulse, an impulse that fits the head kept as a head-only impulse, and
// both held at what the two-stage convolver takes.
#include "dsp/convolution/ConvolutionBlockSizes.h"
#include "dsp/convolution/TwoStageFFTConvolver.h"

#include <gtest/gtest.h>

#include <vector>

namespace ConvolutionBlockSizesTest
{
using namespace ovra;

TEST (ConvolutionBlockSizes, HeadFollowsTheBlockAndTailTheRestOfTheImpulse)
{
    struct Case
    {
        int blockSize, length, maximumTail, head, tail;
    };

    const Case cases[] = {
        { 512, 600, 16384, 512, 128 },
        { 512, 10000, 16384, 512, 16384 },
        { 480, 20000, 8192, 512, 8192 },    // the reverb's cap
        { 512, 20000, 16384, 512, 16384 },  // 32768 would be refused: held at the largest block
        { 512, 300, 16384, 512, 512 },      // fits the head: a tail equal to the head, not 0
        { 512, 512, 16384, 512, 512 },
        { 64, 65, 16384, 64, 1 },
        { 0, 3000, 16384, 512, 4096 },      // no block size yet: 512 is assumed
        { -7, 100, 16384, 512, 512 },
        { 1, 10, 16384, 1, 16 },
        { 40000, 100000, 16384, 16384, 16384 }, // a block beyond the largest: held too
    };

    for (const auto& c : cases)
    {
        const auto s = ConvolutionBlockSizes::choose (c.blockSize, c.length, c.maximumTail);
        EXPECT_EQ (s.head, c.head) << c.blockSize << " / " << c.length;
        EXPECT_EQ (s.tail, c.tail) << c.blockSize << " / " << c.length;
    }

    for (const auto& [n, p] : std::vector<std::pair<int, int>> { { -5, 1 }, { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 4 }, { 16385, 32768 }, { 0x7fffffff, 1 << 30 } })
        EXPECT_EQ (ConvolutionBlockSizes::nextPowerOfTwo (n), p) << n;
}

TEST (ConvolutionBlockSizes, TheConvolverTakesEveryChoiceAndRefusesOnlyBeyondTheLargestBlock)
{
    std::vector<float> impulse (40000, 0.5f);
    fftconvolver::TwoStageFFTConvolver convolver;

    for (int length : { 300, 600, 16900, 40000 })
    {
        const auto s = ConvolutionBlockSizes::choose (512, length);
        EXPECT_TRUE (convolver.init ((size_t) s.head, (size_t) s.tail, impulse.data(), (size_t) length)) << length;
    }

    EXPECT_TRUE (convolver.hasLateStage());
    const auto limit = (size_t) ConvolutionBlockSizes::largestBlock;
    EXPECT_FALSE (convolver.init (512, limit * 2, impulse.data(), impulse.size()));
}
} // namespace ConvolutionBlockSizesTest
