#pragma once

#include "dsp/convolution/FFTConvolver.h"

#include <cstddef>
#include <vector>

namespace fftconvolver
{

/** Partitioned convolution without latency in three stages: a head stage and a second stage with
    short partitions (head block size) for the first two tail blocks of the impulse, and a late stage
    with long partitions (tail block size) for the rest.

    The head stage runs inside every process call, the second stage once per full head block, the
    late stage once per full tail block through the two hooks: when a tail block of input is
    complete, process calls waitForBackgroundProcessing, swaps the late stage's output with the
    buffer the audio reads, copies the tail block into the job input, then calls
    startBackgroundProcessing. Results of the second and late stage computed during one tail block
    are added to the output during the next one. The base class runs the late-stage job at once on
    the calling thread.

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
        up to powers of two. Does not call the hooks. */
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
    bool hasSecondStage() const noexcept { return ! tailConvolver0.isEmpty(); }
    bool hasLateStage() const noexcept { return ! tailConvolver.isEmpty(); }

protected:
    /** Hands the late-stage job (doBackgroundProcessing) to whoever runs it. */
    virtual void startBackgroundProcessing() noexcept;

    /** Returns once the job started last has finished. */
    virtual void waitForBackgroundProcessing() noexcept;

    /** The late-stage job: convolves the job input (one tail block) into the late-stage output. */
    void doBackgroundProcessing() noexcept;

private:
    const int fftType;
    size_t headBlockSize = 0, tailBlockSize = 0;
    FFTConvolver headConvolver, tailConvolver0, tailConvolver;
    std::vector<float> tailOutput0, tailPrecalculated0;
    std::vector<float> tailOutput, tailPrecalculated;
    std::vector<float> tailInput, backgroundProcessingInput;
    size_t tailInputFill = 0, precalculatedPos = 0;
};

} // namespace fftconvolver
