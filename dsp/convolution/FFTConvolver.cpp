/*
 * Convolves a stream with an impulse by multiplying spectra and overlapping the results. init cuts
 * the impulse into blocks and stores their spectra; process keeps the spectra of the latest input
 * blocks in a ring, multiplies each with the partition of matching age and adds the tail saved
 * from the previous block. A segment count of 0 marks the empty state, which process answers with
 * silence. The buffers are sized in init alone, so process can run without allocating.
 */
#include "dsp/convolution/FFTConvolver.h"

#include <algorithm>

namespace fftconvolver
{

void FFTConvolver::Spectrum::clear() noexcept
{
    std::fill (re.begin(), re.end(), 0.0f);
    std::fill (im.begin(), im.end(), 0.0f);
}

FFTConvolver::FFTConvolver (int fftType) : fft (fftType) {}

// Adds the complex product of a and b to target, bin by bin. The count comes from target, so a and
// b must hold at least as many bins.
void FFTConvolver::multiplyAdd (Spectrum& target, const Spectrum& a, const Spectrum& b) noexcept
{
    const size_t n = target.re.size();
    float* tr = target.re.data();
    float* ti = target.im.data();
    const float* ar = a.re.data();
    const float* ai = a.im.data();
    const float* br = b.re.data();
    const float* bi = b.im.data();

    for (size_t i = 0; i < n; ++i)
    {
        tr[i] += ar[i] * br[i] - ai[i] * bi[i];
        ti[i] += ar[i] * bi[i] + ai[i] * br[i];
    }
}

bool FFTConvolver::init (size_t newBlockSize, const float* impulse, size_t length)
{
    // Clearing first means that each early return below leaves an empty convolver, not the
    // previous impulse.
    reset();

    // The segment (two blocks) must be a size the FFT layer transforms.
    if (newBlockSize == 0 || newBlockSize > 16384)
        return false;

    if (length == 0 || impulse == nullptr)
        return true;

    blockSize = FFTConvolver::nextPowerOfTwo (newBlockSize);
    segmentSize = 2 * blockSize;
    // Rounded up, so a remainder gets its own partition: 1000 taps in blocks of 256 make 4
    // partitions, the last with 232 taps.
    segmentCount = (length + blockSize - 1) / blockSize;
    complexSize = audiofft::AudioFFT::ComplexSize (segmentSize);

    if (! fft.init (segmentSize))
    {
        reset();
        return false;
    }

    fftBuffer.assign (segmentSize, 0.0f);
    inputSegments.resize (segmentCount);
    impulseSegments.resize (segmentCount);

    for (size_t i = 0; i < segmentCount; ++i)
    {
        inputSegments[i].allocate (complexSize);
        impulseSegments[i].allocate (complexSize);

        const size_t start = i * blockSize;
        const size_t count = std::min (blockSize, length - start);
        // Clears what the previous partition left, so that the second half and the end of a short
        // last partition are zeros.
        std::fill (fftBuffer.begin(), fftBuffer.end(), 0.0f);
        std::copy (impulse + start, impulse + start + count, fftBuffer.begin());
        fft.fft (fftBuffer.data(), impulseSegments[i].re.data(), impulseSegments[i].im.data());
    }

    std::fill (fftBuffer.begin(), fftBuffer.end(), 0.0f);
    olderProducts.allocate (complexSize);
    sum.allocate (complexSize);
    overlap.assign (blockSize, 0.0f);
    inputBuffer.assign (blockSize, 0.0f);
    current = 0;
    inputBufferFill = 0;
    return true;
}

void FFTConvolver::reset()
{
    blockSize = segmentSize = segmentCount = complexSize = 0;
    inputSegments = {};
    impulseSegments = {};
    olderProducts = {};
    sum = {};
    fftBuffer = {};
    overlap = {};
    inputBuffer = {};
    current = 0;
    inputBufferFill = 0;
    fft.init (0);
}

void FFTConvolver::clearState() noexcept
{
    for (auto& s : inputSegments)
        s.clear();

    olderProducts.clear();
    sum.clear();
    std::fill (fftBuffer.begin(), fftBuffer.end(), 0.0f);
    std::fill (overlap.begin(), overlap.end(), 0.0f);
    std::fill (inputBuffer.begin(), inputBuffer.end(), 0.0f);
    current = 0;
    inputBufferFill = 0;
}

void FFTConvolver::process (const float* input, float* output, size_t numSamples) noexcept
{
    if (segmentCount == 0)
    {
        std::fill (output, output + numSamples, 0.0f);
        return;
    }

    size_t processed = 0;

    while (processed < numSamples)
    {
        // Noted before the fill count changes below; a block spread over several calls is at its
        // start in only one of them.
        const bool blockStarts = inputBufferFill == 0;
        const size_t position = inputBufferFill;
        // Stops at the block's end. With blocks of 256, a first call of 300 samples runs as 256
        // and 44, and a second one as 212 and 88.
        const size_t count = std::min (numSamples - processed, blockSize - inputBufferFill);

        // The current block so far, zero-padded to a segment.
        std::copy (input + processed, input + processed + count, inputBuffer.begin() + (std::ptrdiff_t) position);
        // The input is copied before output is written for the same stretch, which is what lets
        // both be one buffer.
        std::copy (inputBuffer.begin(), inputBuffer.end(), fftBuffer.begin());
        // The zero half leaves room for the product's tail; without it the tail would wrap round
        // onto the start of the block.
        std::fill (fftBuffer.begin() + (std::ptrdiff_t) blockSize, fftBuffer.end(), 0.0f);
        fft.fft (fftBuffer.data(), inputSegments[current].re.data(), inputSegments[current].im.data());

        // Older blocks with the later partitions: once per block. The block i places back sits at
        // current + i in the ring.
        if (blockStarts)
        {
            olderProducts.clear();

            for (size_t i = 1; i < segmentCount; ++i)
                multiplyAdd (olderProducts, impulseSegments[i], inputSegments[(current + i) % segmentCount]);
        }

        // Copied because the current block's product is added on top, while olderProducts must
        // stay as it is for further calls within the same block.
        std::copy (olderProducts.re.begin(), olderProducts.re.end(), sum.re.begin());
        std::copy (olderProducts.im.begin(), olderProducts.im.end(), sum.im.begin());
        multiplyAdd (sum, impulseSegments[0], inputSegments[current]);
        fft.ifft (fftBuffer.data(), sum.re.data(), sum.im.data());

        // Only the newly arrived positions are written; earlier ones of this block went out in
        // earlier passes.
        for (size_t i = 0; i < count; ++i)
            output[processed + i] = fftBuffer[position + i] + overlap[position + i];

        inputBufferFill += count;

        // The tail is saved only now, since a partly filled block would give an incomplete one.
        if (inputBufferFill == blockSize)
        {
            // The block is complete: its second half overlaps the next block.
            std::copy (fftBuffer.begin() + (std::ptrdiff_t) blockSize, fftBuffer.end(), overlap.begin());
            // The whole buffer is transformed on each pass, so leftover samples would be heard as
            // input that has not arrived yet.
            std::fill (inputBuffer.begin(), inputBuffer.end(), 0.0f);
            inputBufferFill = 0;
            // Stepping backwards puts the next block on the slot of the oldest one: with 4
            // partitions the index runs 0, 3, 2, 1, 0.
            current = current > 0 ? current - 1 : segmentCount - 1;
        }

        processed += count;
    }
}

} // namespace fftconvolver
