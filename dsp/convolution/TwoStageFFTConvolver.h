#pragma once

#include "dsp/convolution/FFTConvolver.h"
#include "dsp/convolution/SpreadFFTStage.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace fftconvolver
{

/** Partitioned convolution without latency: a head stage with short partitions (head block size)
    run inside every process call, stages of growing partition sizes (head x 8, head x 64, ...,
    below the tail block size), and a late stage with tail-size partitions for everything from two
    tail blocks on.

    A stage with partitions of P samples starts 2 P samples into the impulse, so the result of one
    of its input blocks is needed only a whole period later: its work for a block (transforms and
    products) is cut into units spread evenly over the head blocks of the following period (see
    SpreadFFTStage). The head stage covers what lies before the first such stage. No audio block
    therefore carries a large transform, whatever the host's block size.

    The late stage runs through the two hooks: when a tail block of input is complete, process
    calls waitForBackgroundProcessing, hands the late stage's finished output to the audio path,
    gives it the tail block as job input, then calls startBackgroundProcessing. The base class's
    start spreads the job over the head blocks of the next tail block on the calling thread;
    doBackgroundProcessing runs it (or what is left of it) at once, for an owner with a thread of
    its own. Results of a job are added to the output during the tail block after the next one.

    init and reset allocate and free; process and clearState do not allocate. */
class TwoStageFFTConvolver
{
public:
    /** fftType: the implementation type of audiofft::AudioFFT for all three stages. */
    explicit TwoStageFFTConvolver (int fftType = 0);
    virtual ~TwoStageFFTConvolver();

    /** Discards the previous impulse, then takes this one. False, leaving the convolver empty, when
        either block size is 0 (or a block size is above 16384). Trailing samples below 1e-6 in
        magnitude are dropped. A head larger than the tail is swapped with it; both are rounded
        up to powers of two. Does not call the hooks. The late stage takes the samples from two
        tail blocks on; the head and the stages between cover the first two. */
    bool init (size_t headBlockSize, size_t tailBlockSize, const float* samples, size_t length);

    /** Convolves any number of samples; input and output may be the same buffer. */
    void process (const float* input, float* output, size_t numSamples) noexcept;

    /** Discards the impulse and frees every buffer; an empty convolver writes silence. init,
        reset and clearState first wait for a late-stage job of this convolver that is still
        running. */
    void reset();

    /** Zeroes the running state, keeps the impulse. */
    void clearState() noexcept;

    /** The implementation type of audiofft::AudioFFT the stages were made with. */
    int getFFTType() const noexcept { return fftType; }
    size_t getHeadBlockSize() const noexcept { return headBlockSize; }
    size_t getTailBlockSize() const noexcept { return tailBlockSize; }
    /** The impulse reaches past its first tail block. */
    bool hasSecondStage() const noexcept { return secondStage; }
    bool hasLateStage() const noexcept { return ! lateStage.isEmpty(); }

    /** The stages between the head and the late stage, and the partition size of one of them. */
    size_t getNumMiddleStages() const noexcept { return middleStages.size(); }
    size_t getMiddleStagePartitionSize (size_t index) const noexcept
    {
        return index < middleStages.size() ? middleStages[index]->getPartitionSize() : 0;
    }

    /** The points of the largest transform a head block of the spread stages runs. */
    size_t getLargestSpreadTransform() const noexcept
    {
        size_t largest = lateStage.getLargestTransform();

        for (const auto& stage : middleStages)
            largest = std::max (largest, stage->getLargestTransform());

        return largest;
    }

    /** Each stage's partitions are this many times those of the stage before. */
    static constexpr size_t stageGrowth = 8;

protected:
    /** Hands the late-stage job (doBackgroundProcessing) to whoever runs it. The base spreads it
        over the head blocks of the next tail block on the calling thread. */
    virtual void startBackgroundProcessing() noexcept;

    /** Returns once the job started last has finished (the base's spread job always has). */
    virtual void waitForBackgroundProcessing() noexcept;

    /** The late-stage job, or what is left of it: convolves the job input (one tail block) into
        the late-stage output. */
    void doBackgroundProcessing() noexcept;

private:
    void endOfHeadBlock() noexcept;

    const int fftType;
    size_t headBlockSize = 0, tailBlockSize = 0;
    bool secondStage = false;
    FFTConvolver headConvolver;
    std::vector<std::unique_ptr<SpreadFFTStage>> middleStages;
    SpreadFFTStage lateStage;

    // Two tail blocks of input: the one filling and the one before, which the stages' running
    // jobs read.
    std::vector<float> tailInput, previousTailInput;
    size_t tailInputFill = 0;
    bool lateJobSpread = false; // the late job runs in the head blocks of this thread
};

} // namespace fftconvolver
