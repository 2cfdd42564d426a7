#include "dsp/convolution/TwoStageFFTConvolver.h"

#include <algorithm>
#include <cmath>

namespace fftconvolver
{

namespace
{

void addTo (float* output, const float* source, size_t n) noexcept
{
    for (size_t i = 0; i < n; ++i)
        output[i] += source[i];
}

void zero (std::vector<float>& v) noexcept
{
    std::fill (v.begin(), v.end(), 0.0f);
}
} // namespace

TwoStageFFTConvolver::TwoStageFFTConvolver (int typeToUse)
    : fftType (typeToUse), headConvolver (typeToUse), tailConvolver0 (typeToUse), tailConvolver (typeToUse)
{
}

TwoStageFFTConvolver::~TwoStageFFTConvolver() = default;

bool TwoStageFFTConvolver::init (size_t headSize, size_t tailSize, const float* samples, size_t length)
{
    reset();

    if (headSize == 0 || tailSize == 0 || std::max (headSize, tailSize) > 16384)
        return false;

    if (length == 0 || samples == nullptr)
        return true;

    while (length > 0 && std::abs (samples[length - 1]) < 1.0e-6f)
        --length;

    if (length == 0)
        return true;

    headBlockSize = FFTConvolver::nextPowerOfTwo (std::min (headSize, tailSize));
    tailBlockSize = FFTConvolver::nextPowerOfTwo (std::max (headSize, tailSize));

    bool ok = headConvolver.init (headBlockSize, samples, std::min (tailBlockSize, length));

    if (length > tailBlockSize)
    {
        ok = ok && tailConvolver0.init (headBlockSize, samples + tailBlockSize, std::min (tailBlockSize, length - tailBlockSize));
        tailOutput0.assign (tailBlockSize, 0.0f);
        tailPrecalculated0.assign (tailBlockSize, 0.0f);
    }

    if (length > 2 * tailBlockSize)
    {
        ok = ok && tailConvolver.init (tailBlockSize, samples + 2 * tailBlockSize, length - 2 * tailBlockSize);
        tailOutput.assign (tailBlockSize, 0.0f);
        tailPrecalculated.assign (tailBlockSize, 0.0f);
        backgroundProcessingInput.assign (tailBlockSize, 0.0f);
    }

    if (! ok)
    {
        reset();
        return false;
    }

    if (length > tailBlockSize)
        tailInput.assign (tailBlockSize, 0.0f);

    return true;
}

void TwoStageFFTConvolver::reset()
{
    // A late-stage job still running elsewhere uses these buffers.
    waitForBackgroundProcessing();
    headBlockSize = tailBlockSize = 0;
    headConvolver.reset();
    tailConvolver0.reset();
    tailConvolver.reset();
    tailOutput0 = {};
    tailPrecalculated0 = {};
    tailOutput = {};
    tailPrecalculated = {};
    tailInput = {};
    backgroundProcessingInput = {};
    tailInputFill = 0;
    precalculatedPos = 0;
}

void TwoStageFFTConvolver::clearState() noexcept
{
    waitForBackgroundProcessing();
    headConvolver.clearState();
    tailConvolver0.clearState();
    tailConvolver.clearState();
    zero (tailOutput0);
    zero (tailPrecalculated0);
    zero (tailOutput);
    zero (tailPrecalculated);
    zero (tailInput);
    zero (backgroundProcessingInput);
    tailInputFill = 0;
    precalculatedPos = 0;
}

void TwoStageFFTConvolver::startBackgroundProcessing() noexcept
{
    doBackgroundProcessing();
}

void TwoStageFFTConvolver::waitForBackgroundProcessing() noexcept {}

void TwoStageFFTConvolver::doBackgroundProcessing() noexcept
{
    tailConvolver.process (backgroundProcessingInput.data(), tailOutput.data(), tailBlockSize);
}

void TwoStageFFTConvolver::process (const float* input, float* output, size_t numSamples) noexcept
{
    if (headConvolver.isEmpty())
    {
        std::fill (output, output + numSamples, 0.0f);
        return;
    }

    // Only the head stage: nothing is collected for later stages.
    if (tailInput.empty())
    {
        headConvolver.process (input, output, numSamples);
        return;
    }

    size_t processed = 0;

    while (processed < numSamples)
    {
        // Never cross a head block boundary, so the second stage sees whole head blocks.
        const size_t count = std::min (numSamples - processed, headBlockSize - (tailInputFill % headBlockSize));

        // Collect the input first: output may be the same buffer.
        std::copy (input + processed, input + processed + count, tailInput.begin() + (std::ptrdiff_t) tailInputFill);

        headConvolver.process (input + processed, output + processed, count);

        if (! tailPrecalculated0.empty())
            addTo (output + processed, tailPrecalculated0.data() + precalculatedPos, count);

        if (! tailPrecalculated.empty())
            addTo (output + processed, tailPrecalculated.data() + precalculatedPos, count);

        precalculatedPos += count;
        tailInputFill += count;

        if (hasSecondStage() && tailInputFill % headBlockSize == 0)
        {
            const size_t blockOffset = tailInputFill - headBlockSize;
            tailConvolver0.process (tailInput.data() + blockOffset, tailOutput0.data() + blockOffset, headBlockSize);

            if (tailInputFill == tailBlockSize)
                std::swap (tailPrecalculated0, tailOutput0);
        }

        if (tailInputFill == tailBlockSize)
        {
            if (hasLateStage())
            {
                waitForBackgroundProcessing();
                std::swap (tailPrecalculated, tailOutput);
                std::copy (tailInput.begin(), tailInput.end(), backgroundProcessingInput.begin());
                startBackgroundProcessing();
            }

            tailInputFill = 0;
            precalculatedPos = 0;
        }

        processed += count;
    }
}

} // namespace fftconvolver
