#pragma once

#include "dsp/fft/ComplexFFT.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fftconvolver
{

/** One uniformly partitioned stage of a non-uniform convolver whose work for a block of input is
    cut into small units and spread evenly over the steps of the following period, so that no
    single audio block carries a whole large FFT.

    The stage convolves with impulse samples that start two partitions (2 P samples) after the
    stage's input: the output of input block k is needed from the start of period k + 2, so the
    job for block k has the whole period k + 1 to run. The owner calls beginPeriod when a block of
    P input samples is complete, runStep once per step (P / stepsPerPeriod samples) of the period
    that follows, and reads getOutput while the period after that plays.

    The transforms of size 2 P are real FFTs over complex FFTs of P points (even and odd samples as
    real and imaginary parts), and the complex FFT runs in four steps (columns of N1 points, a
    twiddle, rows of N2 points; N1 x N2 = P), so its columns and rows are units of their own. The
    spectra stay in natural bin order: the impulse spectra are made with the same units.

    init and reset allocate; everything else neither allocates nor locks. One thread at a time. */
class SpreadFFTStage
{
public:
    explicit SpreadFFTStage (int fftType = 0);

    /** Takes impulse partitions of partitionSize samples (a power of two from 2 to 16384) whose work
        spreads over stepsPerPeriod steps. False, leaving the stage empty, for other sizes; a
        length of 0 gives an empty stage and true. */
    bool init (size_t partitionSize, const float* impulse, size_t length, size_t stepsPerPeriod);

    void reset();

    /** Zeroes the running state (no job runs afterwards) and keeps the impulse. */
    void clearState() noexcept;

    bool isEmpty() const noexcept { return numPartitions == 0; }
    size_t getPartitionSize() const noexcept { return partitionSize; }

    /** The points of the largest transform one unit runs (a column or a row). */
    size_t getLargestTransform() const noexcept { return std::max (rows, columns); }

    /** Ends the period: the finished job's result becomes the output, and the job for the block
        that input holds (P samples, which must stay unchanged until the job has finished) begins.
        The job before must have finished (finishJob). */
    void beginPeriod (const float* input) noexcept;

    /** Runs the units of the running job's next step; nothing once all steps have run. */
    void runStep() noexcept;

    /** Runs what is left of the running job. */
    void finishJob() noexcept;

    /** The stage's output for the period that plays: P samples. */
    const float* getOutput() const noexcept { return output.data(); }

private:
    enum class Phase : uint8_t
    {
        gatherColumns, // pack the real input as complex points, column FFTs, twiddle
        transformRows, // row FFTs
        unpack,        // the real spectrum of 2 P points into the input ring
        multiply,      // products of one partition, one bin range
        pack,          // the summed spectrum back to P complex points
        inverseRows,   // row inverse FFTs, twiddle
        inverseColumns // column inverse FFTs into the output and the next overlap
    };

    struct Unit
    {
        Phase phase;
        uint32_t begin, end, partition;
    };

    struct Spectrum
    {
        std::vector<float> re, im;
    };

    void buildSchedule (size_t steps);
    void runUnit (const Unit& unit) noexcept;
    void forwardInto (const float* samples, Spectrum& target) noexcept;

    void gatherColumns (uint32_t begin, uint32_t end) noexcept;
    void transformRows (uint32_t begin, uint32_t end, bool inverse) noexcept;
    void unpack (uint32_t begin, uint32_t end, Spectrum& target) noexcept;
    void multiply (uint32_t partition, uint32_t begin, uint32_t end) noexcept;
    void pack (uint32_t begin, uint32_t end) noexcept;
    void inverseColumns (uint32_t begin, uint32_t end) noexcept;

    size_t zIndex (size_t k) const noexcept { return 2 * ((k & (rows - 1)) * columns + (k >> rowShift)); }

    audiofft::ComplexFFT columnFft, rowFft;
    size_t partitionSize = 0, points = 0, rows = 0, columns = 0, rowShift = 0, numPartitions = 0;
    std::vector<float> work;                 // P complex points, row-major rows x columns
    std::vector<float> twiddleRe, twiddleIm; // e^(-2 pi i j / P), j < P
    std::vector<float> halfRe, halfIm;       // e^(-2 pi i k / 2P), k <= P
    std::vector<Spectrum> impulseSpectra, inputSpectra;
    Spectrum sum;
    std::vector<float> output, nextOutput, overlap, nextOverlap;
    const float* jobInput = nullptr;
    size_t current = 0;

    std::vector<Unit> units;
    std::vector<uint32_t> stepEnd; // units of step s end at stepEnd[s]
    size_t nextUnit = 0, nextStep = 0;
};

} // namespace fftconvolver
