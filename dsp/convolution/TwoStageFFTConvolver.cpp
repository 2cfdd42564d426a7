/*
 * Convolves a stream with a long impulse by giving its start to a head convolver and later parts
 * to stages with growing partitions. process runs the head directly, collects the input in
 * tailInput and adds the results that the later stages have ready. At each head block boundary
 * endOfHeadBlock advances those stages and starts new jobs for completed blocks. tailInputFill is
 * the clock they all share: it gives the write position, the read offsets and the period
 * boundaries. The job of the largest stage goes through virtual hooks, so that a derived class can
 * run it elsewhere.
 */
#include "dsp/convolution/TwoStageFFTConvolver.h"

#include "dsp/convolution/ConvolutionBlockSizes.h"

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

TwoStageFFTConvolver::TwoStageFFTConvolver (int typeToUse) : fftType (typeToUse), headConvolver (typeToUse), lateStage (typeToUse) {}

TwoStageFFTConvolver::~TwoStageFFTConvolver() = default;

// Divides the impulse without gaps or overlaps: each part ends where the next stage can first
// deliver. If a stage fails, everything is reset, so no partly built convolver remains.
bool TwoStageFFTConvolver::init (size_t headSize, size_t tailSize, const float* samples, size_t length)
{
    reset();

    if (headSize == 0 || tailSize == 0 || std::max (headSize, tailSize) > (size_t) ovra::ConvolutionBlockSizes::largestBlock)
        return false;

    if (length == 0 || samples == nullptr)
        return true;

    // Samples below the threshold at the end are cut off, so they cost no partitions. If nothing
    // is left, init succeeds with an empty convolver and process writes silence.
    while (length > 0 && std::abs (samples[length - 1]) < 1.0e-6f)
        --length;

    if (length == 0)
        return true;

    // The smaller size becomes the head block whichever argument it came in.
    headBlockSize = FFTConvolver::nextPowerOfTwo (std::min (headSize, tailSize));
    tailBlockSize = FFTConvolver::nextPowerOfTwo (std::max (headSize, tailSize));
    secondStage = length > tailBlockSize;

    // Partition sizes growing from the head's towards the tail's; a stage of P starts at 2 P.
    std::vector<size_t> sizes;

    // As an example, head 64, tail 4096 and a growth of 4 would give stages of 256 and 1024: the
    // head covers samples 0 to 511, the first stage up to 2047, the second up to 8191, and the
    // late stage the rest.
    for (size_t p = headBlockSize * stageGrowth; p < tailBlockSize; p *= stageGrowth)
        sizes.push_back (p);

    bool ok = headConvolver.init (headBlockSize, samples, std::min (length, 2 * (sizes.empty() ? tailBlockSize : sizes.front())));

    // Stops at the first stage that would start at or beyond the end of the impulse, so each stage
    // made has at least one sample.
    for (size_t i = 0; i < sizes.size() && 2 * sizes[i] < length; ++i)
    {
        const size_t start = 2 * sizes[i];
        const size_t end = std::min (length, 2 * (i + 1 < sizes.size() ? sizes[i + 1] : tailBlockSize));
        auto stage = std::make_unique<SpreadFFTStage> (fftType);
        // One step per head block: a stage of 256 over a head of 64 spreads its job over four
        // steps.
        ok = ok && stage->init (sizes[i], samples + start, end - start, sizes[i] / headBlockSize);
        middleStages.push_back (std::move (stage));
    }

    if (length > 2 * tailBlockSize)
        ok = ok && lateStage.init (tailBlockSize, samples + 2 * tailBlockSize, length - 2 * tailBlockSize, tailBlockSize / headBlockSize);

    if (! ok)
    {
        reset();
        return false;
    }

    // When these buffers stay empty, process knows that the head alone covers the impulse.
    if (! middleStages.empty() || hasLateStage())
    {
        tailInput.assign (tailBlockSize, 0.0f);
        previousTailInput.assign (tailBlockSize, 0.0f);
    }

    return true;
}

void TwoStageFFTConvolver::reset()
{
    // A late-stage job still running elsewhere uses these buffers.
    waitForBackgroundProcessing();
    headBlockSize = tailBlockSize = 0;
    secondStage = false;
    headConvolver.reset();
    middleStages.clear();
    lateStage.reset();
    tailInput = {};
    previousTailInput = {};
    tailInputFill = 0;
    lateJobSpread = false;
}

// The wait comes first, because a job running on another thread would still be writing to the late
// stage. Setting the fill to 0 puts all stages back at the start of a period together.
void TwoStageFFTConvolver::clearState() noexcept
{
    waitForBackgroundProcessing();
    headConvolver.clearState();

    for (auto& stage : middleStages)
        stage->clearState();

    lateStage.clearState();
    zero (tailInput);
    zero (previousTailInput);
    tailInputFill = 0;
    lateJobSpread = false;
}

// Only sets a flag, after which endOfHeadBlock runs the job step by step. An override that hands
// the job to another thread leaves the flag false, which keeps the two from running the same
// units.
void TwoStageFFTConvolver::startBackgroundProcessing() noexcept
{
    lateJobSpread = true;
}

// Nothing to wait for here: a spread job runs on the calling thread.
void TwoStageFFTConvolver::waitForBackgroundProcessing() noexcept {}

void TwoStageFFTConvolver::doBackgroundProcessing() noexcept
{
    lateStage.finishJob();
}

// Expects tailInputFill at a multiple of the head block, with that block already collected. Steps
// run before the period changes, so a job gets its last step before its result is swapped in: a
// stage of 256 over a head of 64 steps at 64, 128, 192 and 256, then begins anew.
void TwoStageFFTConvolver::endOfHeadBlock() noexcept
{
    for (auto& stage : middleStages)
        stage->runStep();

    if (lateJobSpread)
        lateStage.runStep();

    for (auto& stage : middleStages)
    {
        const size_t p = stage->getPartitionSize();

        // The completed block is the last p samples collected: at a fill of 512 with p = 256,
        // samples 256 to 511. Input that follows is written behind it or, after the swap below,
        // into the other buffer, so the job can read it for its whole period.
        if (tailInputFill % p == 0)
        {
            stage->finishJob();
            stage->beginPeriod (tailInput.data() + tailInputFill - p);
        }
    }

    if (tailInputFill < tailBlockSize)
        return;

    if (hasLateStage())
    {
        // The stage must be idle before its buffers are swapped, wherever the previous job ran.
        waitForBackgroundProcessing();

        // The flag tells how the previous job was started, which may differ from how the next one
        // will be. It is cleared before the start hook, as that hook may set it again.
        if (lateJobSpread)
            lateStage.finishJob();

        lateJobSpread = false;
        lateStage.beginPeriod (tailInput.data());
        startBackgroundProcessing();
    }

    // The block just completed stays as it is for the jobs that read it during the next one.
    std::swap (tailInput, previousTailInput);
    // Swapping the vectors leaves their storage in place, so the pointers given to the stages
    // still reach the completed block.
    tailInputFill = 0;
}

// Takes calls of any length, since the position within the blocks is kept between calls.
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

    // With a head block of 64, a fill of 40 and 100 samples to do, the passes take 24, 64 and 12
    // samples.
    while (processed < numSamples)
    {
        // Never cross a head block boundary: the stages advance once per head block.
        const size_t count = std::min (numSamples - processed, headBlockSize - (tailInputFill % headBlockSize));

        // Collect the input first: output may be the same buffer.
        std::copy (input + processed, input + processed + count, tailInput.begin() + (std::ptrdiff_t) tailInputFill);

        headConvolver.process (input + processed, output + processed, count);

        // The offset is the position within the stage's own period, taken before the fill
        // advances. Partitions are multiples of the head block, so a pass cannot run past the end
        // of a stage's output.
        for (auto& stage : middleStages)
            addTo (output + processed, stage->getOutput() + tailInputFill % stage->getPartitionSize(), count);

        if (hasLateStage())
            addTo (output + processed, lateStage.getOutput() + tailInputFill, count);

        tailInputFill += count;

        // Comes after the outputs have been added, because beginning a new period replaces the
        // output that this pass still had to read.
        if (tailInputFill % headBlockSize == 0)
            endOfHeadBlock();

        processed += count;
    }
}

} // namespace fftconvolver
