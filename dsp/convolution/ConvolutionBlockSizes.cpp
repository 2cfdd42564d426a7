/*
 * Picks power-of-two head and tail sizes for a two-stage convolution.
 */
#include "dsp/convolution/ConvolutionBlockSizes.h"

#include <algorithm>

namespace ovra
{
namespace ConvolutionBlockSizes
{
int nextPowerOfTwo (int n) noexcept
{
    int p = 1;

    // The second test ends the doubling at 2^30, before the shift could overflow an int.
    while (p < n && p < (1 << 30))
        p <<= 1;

    return p;
}

Stages choose (int blockSize, int impulseLength, int maximumTail) noexcept
{
    const int limit = std::clamp (maximumTail, 1, largestBlock);
    Stages s;
    s.head = std::min (nextPowerOfTwo (blockSize > 0 ? blockSize : defaultBlockSize), largestBlock);
    // Block 480 with an impulse of 48000 gives head 512; the remaining 47488 round up to 65536 and
    // are held at 16384.
    s.tail = impulseLength - s.head > 0 ? std::min (nextPowerOfTwo (impulseLength - s.head), limit) : s.head;
    return s;
}
} // namespace ConvolutionBlockSizes
} // namespace ovra
