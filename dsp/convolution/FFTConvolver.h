#pragma once

#include "dsp/fft/AudioFFT.h"

#include <cstddef>
#include <vector>

namespace fftconvolver
{

/** Uniformly partitioned FFT convolution of one channel without latency.

    The impulse is cut into partitions of one block each; every partition and every input block is
    transformed with zero padding to two blocks, so each product is a linear convolution. A partly
    filled input block is transformed again on every call, which is what keeps the latency at 0;
    the products of older blocks are summed once per block.

    init and reset allocate and free; process and clearState neither allocate nor lock. One thread
    at a time. */
class FFTConvolver
{
public:
    /** fftType: the implementation type of audiofft::AudioFFT. */
    explicit FFTConvolver (int fftType = 0);

    /** Takes an impulse with partitions of blockSize samples (rounded up to a power of two).
        Returns false, leaving the convolver empty, for a block size of 0 or above 16384. A length
        of 0 gives an empty convolver and true. */
    bool init (size_t blockSize, const float* impulse, size_t length);

    /** Writes the convolution of numSamples input samples to output (silence when empty). input
        and output may be the same buffer. */
    void process (const float* input, float* output, size_t numSamples) noexcept;

    /** Discards the impulse and frees every buffer. */
    void reset();

    /** Zeroes the running state and keeps the impulse. */
    void clearState() noexcept;

    /** The smallest power of two not below n (1 for 0). */
    static size_t nextPowerOfTwo (size_t n) noexcept
    {
        size_t p = 1;

        while (p < n)
            p <<= 1;

        return p;
    }

    bool isEmpty() const noexcept { return segmentCount == 0; }
    size_t getBlockSize() const noexcept { return blockSize; }

private:
    struct Spectrum
    {
        std::vector<float> re, im;

        void allocate (size_t n)
        {
            re.assign (n, 0.0f);
            im.assign (n, 0.0f);
        }

        void clear() noexcept;
    };

    static void multiplyAdd (Spectrum& target, const Spectrum& a, const Spectrum& b) noexcept;

    audiofft::AudioFFT fft;
    size_t blockSize = 0, segmentSize = 0, segmentCount = 0, complexSize = 0;
    std::vector<Spectrum> inputSegments, impulseSegments;
    size_t current = 0;
    Spectrum olderProducts, sum;
    std::vector<float> fftBuffer, overlap, inputBuffer;
    size_t inputBufferFill = 0;
};

} // namespace fftconvolver
