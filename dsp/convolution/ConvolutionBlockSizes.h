#pragma once

namespace ovra
{
/** The block sizes a convolution hands to TwoStageFFTConvolver::init for an impulse at a host
    block size, shared by the convolution reverb and the convolution node. */
namespace ConvolutionBlockSizes
{
/** The largest block the two-stage convolver takes (it refuses anything above). */
constexpr int largestBlock = 16384;

/** The block size assumed while none is known (a convolution made before its first prepare). */
constexpr int defaultBlockSize = 512;

/** The smallest power of two not below n; 1 for n below 2, 2^30 at most. */
int nextPowerOfTwo (int n) noexcept;

struct Stages
{
    int head = 0, tail = 0;
};

/** head: the block size (defaultBlockSize when it is 0 or below) rounded up to a power of two;
    tail: the rest of the impulse after one head rounded up the same way, at most maximumTail.
    An impulse no longer than the head keeps a tail equal to the head, so it is convolved by the
    head stage alone instead of being refused. Both are held at largestBlock, which the convolver
    still takes: a longer impulse gets a late stage of that size. */
Stages choose (int blockSize, int impulseLength, int maximumTail = largestBlock) noexcept;
} // namespace ConvolutionBlockSizes
} // namespace ovra
