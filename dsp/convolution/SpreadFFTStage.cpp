/*
 * Convolves blocks of input with a partitioned impulse in the frequency domain, cutting the work
 * for each block into a list of small units that can be run a few at a time. init makes the
 * tables, the impulse spectra and the schedule; beginPeriod then rewinds the list for a new block,
 * and runStep and finishJob move through it. The units hand data on through the shared work
 * buffer, the ring of input spectra and the running sum, so they must run in list order. A job
 * writes to nextOutput and nextOverlap, which come into use only when the next beginPeriod swaps
 * them in.
 */
#include "dsp/convolution/SpreadFFTStage.h"

#include <algorithm>
#include <cmath>

namespace fftconvolver
{

namespace spreadFFTStage
{
constexpr double pi = 3.141592653589793238462643383279502884;

// Rough costs in nanoseconds, only to share the units out evenly over the steps.
double fftCost (size_t n) noexcept
{
    // A transform of one point costs nothing, so a split with a single row counts no column
    // transforms. For n = 8 the estimate is 12 + 0.3 * 8 * 3 = 19.2.
    return n <= 1 ? 0.0 : 12.0 + 0.3 * (double) n * std::log2 ((double) n);
}

constexpr double columnElementCost = 2.0; // strided gather or scatter with a twiddle
constexpr double rowElementCost = 1.0;    // contiguous copies in and out
constexpr double binCost = 2.0;           // unpacking or packing one bin
constexpr double productCost = 0.6;       // one complex multiply-add
constexpr double smallestUnit = 60.0;     // below this the dispatch would matter
constexpr uint32_t binsPerProductUnit = 256;

void clear (std::vector<float>& v) noexcept
{
    std::fill (v.begin(), v.end(), 0.0f);
}
} // namespace spreadFFTStage

using namespace spreadFFTStage;

SpreadFFTStage::SpreadFFTStage (int fftType) : columnFft (fftType), rowFft (fftType) {}

// With no partitions beginPeriod returns at once, and with empty units and stepEnd both runStep
// and finishJob have nothing to run, so an empty stage can be driven like a filled one.
void SpreadFFTStage::reset()
{
    columnFft.init (0);
    rowFft.init (0);
    partitionSize = points = rows = columns = rowShift = numPartitions = 0;
    work = {};
    twiddleRe = {};
    twiddleIm = {};
    halfRe = {};
    halfIm = {};
    impulseSpectra = {};
    inputSpectra = {};
    sum = {};
    output = {};
    nextOutput = {};
    overlap = {};
    nextOverlap = {};
    jobInput = nullptr;
    current = 0;
    units = {};
    stepEnd = {};
    nextUnit = nextStep = 0;
}

bool SpreadFFTStage::init (size_t newPartitionSize, const float* impulse, size_t length, size_t steps)
{
    // Resetting before the checks means that each early return leaves an empty stage, not the
    // impulse of an earlier init.
    reset();

    // The power of two matters beyond the transforms: the index masks, rowShift and the even split
    // of output and overlap all depend on it.
    if (newPartitionSize < 2 || newPartitionSize > 16384 || (newPartitionSize & (newPartitionSize - 1)) != 0 || steps == 0)
        return false;

    if (length == 0 || impulse == nullptr)
        return true;

    partitionSize = newPartitionSize;
    points = partitionSize;
    // Rounds up, so a partly filled last partition counts: 1000 samples in partitions of 256 give
    // 1255 / 256 = 4.
    numPartitions = (length + partitionSize - 1) / partitionSize;

    // The work of one period, for the size of the units: two transforms, the products.
    const size_t bins = points + 1;
    const double productsCost = (double) numPartitions * (double) bins * productCost + 2.0 * binCost * (double) bins;
    const auto transformCost = [this] (size_t r) {
        const size_t c = points / r;
        return 2.0 * ((double) c * (fftCost (r) + columnElementCost * (double) r) + (double) r * (fftCost (c) + rowElementCost * (double) c));
    };

    // More rows make smaller row transforms (and larger column transforms): enough that one row
    // fits into a step's share, never past the balance.
    rows = 1;

    // The share is worked out anew for each candidate, because the split changes the total cost.
    // The test on rows * rows bounds the search: 1024 points end at 32 x 32 at the latest, 512
    // points at 32 rows of 16.
    while (rows * rows < points)
    {
        const double share = (transformCost (rows) + productsCost) / (double) steps;
        const size_t c = points / rows;

        if (fftCost (c) + rowElementCost * (double) c <= std::max (share, smallestUnit))
            break;

        rows *= 2;
    }

    columns = points / rows;
    // rowShift becomes log2 (rows), which lets zIndex find a bin with a mask and a shift instead
    // of divisions.
    rowShift = 0;

    while (((size_t) 1 << rowShift) < rows)
        ++rowShift;

    if (! columnFft.init (rows) || ! rowFft.init (columns))
    {
        reset();
        return false;
    }

    work.assign (2 * points, 0.0f);
    twiddleRe.resize (points);
    twiddleIm.resize (points);

    for (size_t j = 0; j < points; ++j)
    {
        // The angles are computed in double and only the results narrowed, so the error does not
        // grow with j.
        const double a = -2.0 * pi * (double) j / (double) points;
        twiddleRe[j] = (float) std::cos (a);
        twiddleIm[j] = (float) std::sin (a);
    }

    halfRe.resize (bins);
    halfIm.resize (bins);

    for (size_t k = 0; k < bins; ++k)
    {
        const double a = -pi * (double) k / (double) points;
        halfRe[k] = (float) std::cos (a);
        halfIm[k] = (float) std::sin (a);
    }

    const auto allocate = [bins] (Spectrum& s) {
        s.re.assign (bins, 0.0f);
        s.im.assign (bins, 0.0f);
    };

    impulseSpectra.resize (numPartitions);
    inputSpectra.resize (numPartitions);
    allocate (sum);

    // The round trip: a packed inverse doubles the spectrum, the inverse transforms give their
    // gains times the points. The impulse spectra carry the correction.
    const float scale = 1.0f / (2.0f * (float) points * columnFft.getInverseGain() * rowFft.getInverseGain());
    std::vector<float> segment (partitionSize, 0.0f);

    for (size_t i = 0; i < numPartitions; ++i)
    {
        // The input ring starts as zeros, so the first periods multiply the later partitions with
        // silence until real blocks have reached them.
        allocate (impulseSpectra[i]);
        allocate (inputSpectra[i]);

        // The last partition may be short and is padded with zeros: of 1000 samples in partitions
        // of 256, the one at 768 copies 232 samples and leaves 24 zeros. Refilling segment each
        // time keeps the previous partition's samples out of that padding.
        const size_t start = i * partitionSize;
        const size_t count = std::min (partitionSize, length - start);
        std::fill (segment.begin(), segment.end(), 0.0f);
        std::copy (impulse + start, impulse + start + count, segment.begin());
        forwardInto (segment.data(), impulseSpectra[i]);

        for (size_t k = 0; k < bins; ++k)
        {
            impulseSpectra[i].re[k] *= scale;
            impulseSpectra[i].im[k] *= scale;
        }
    }

    output.assign (partitionSize, 0.0f);
    nextOutput.assign (partitionSize, 0.0f);
    overlap.assign (partitionSize, 0.0f);
    nextOverlap.assign (partitionSize, 0.0f);
    clear (work);
    buildSchedule (steps);
    // Both counters at their ends mean that no job is pending, so steps before the first
    // beginPeriod do nothing.
    nextUnit = units.size();
    nextStep = steps;
    return true;
}

// Lists the units phase by phase in the order in which the data flows, then assigns them to steps
// by estimated cost. The costs decide only when a unit runs, so a poor estimate makes the load
// uneven but leaves the result unchanged.
void SpreadFFTStage::buildSchedule (size_t steps)
{
    std::vector<double> costs;
    const double columnCost = fftCost (rows) + columnElementCost * (double) rows;
    const double rowCost = fftCost (columns) + rowElementCost * (double) columns;
    const size_t bins = points + 1;
    const double productsCost = (double) numPartitions * (double) bins * productCost + 2.0 * binCost * (double) bins;
    const double share = std::max ((2.0 * ((double) columns * columnCost + (double) rows * rowCost) + productsCost) / (double) steps,
                                   smallestUnit);

    // Items of equal cost grouped into units of about one share (at least one item each).
    const auto add = [&] (Phase phase, size_t count, double itemCost, uint32_t partition = 0) {
        // With a share of 200 and items of 60, three items form a unit. An item dearer than the
        // share still gets a unit of its own, as a single transform cannot be divided further.
        const size_t perUnit = std::max ((size_t) 1, (size_t) (share / std::max (itemCost, 1.0e-3)));

        for (size_t b = 0; b < count; b += perUnit)
        {
            const size_t e = std::min (count, b + perUnit);
            units.push_back ({ phase, (uint32_t) b, (uint32_t) e, partition });
            costs.push_back (itemCost * (double) (e - b));
        }
    };

    add (Phase::gatherColumns, columns, columnCost);
    add (Phase::transformRows, rows, rowCost);
    add (Phase::unpack, bins, binCost);

    // Partition 0 must come first, since multiply overwrites the sum for it and adds for the
    // others.
    for (size_t j = 0; j < numPartitions; ++j)
        for (size_t b = 0; b < bins; b += binsPerProductUnit)
        {
            const size_t e = std::min (bins, b + binsPerProductUnit);
            units.push_back ({ Phase::multiply, (uint32_t) b, (uint32_t) e, (uint32_t) j });
            costs.push_back (productCost * (double) (e - b));
        }

    // Counts points, not bins: the extra bin at k = points has no entry of its own in the packed
    // form and is folded in at k = 0.
    add (Phase::pack, points, binCost);
    add (Phase::inverseRows, rows, rowCost);
    add (Phase::inverseColumns, columns, columnCost);

    // A unit runs in the step its start falls into, by estimated cost.
    double total = 0.0;

    for (auto c : costs)
        total += c;

    stepEnd.assign (steps, 0);
    double before = 0.0;
    size_t step = 0;

    for (size_t u = 0; u < units.size(); ++u)
    {
        // Four units of cost 100 over two steps start at 0, 100, 200 and 300 of 400, which gives
        // steps 0, 0, 1, 1 and stepEnd = { 2, 4 }. The minimum keeps rounding from producing a
        // step past the last.
        const auto s = std::min (steps - 1, (size_t) (before / total * (double) steps));

        // Closes each step before s at the current unit. Steps in which no unit starts get the
        // same end as the one before and run nothing: costs of 300 and 100 over four steps give
        // ends 1, 1, 1, 2.
        while (step < s)
            stepEnd[step++] = (uint32_t) u;

        before += costs[u];
    }

    // The steps still open end at the last unit, so a job that gets all its steps is complete
    // without finishJob.
    while (step < steps)
        stepEnd[step++] = (uint32_t) units.size();
}

// The schedule, the tables and the impulse spectra stay, so the stage can go on without another
// init. A job in progress is dropped, not finished, because its counters move to the end.
void SpreadFFTStage::clearState() noexcept
{
    for (auto& s : inputSpectra)
    {
        clear (s.re);
        clear (s.im);
    }

    clear (sum.re);
    clear (sum.im);
    clear (work);
    clear (output);
    clear (nextOutput);
    clear (overlap);
    clear (nextOverlap);
    jobInput = nullptr;
    current = 0;
    nextUnit = units.size();
    nextStep = stepEnd.size();
}

// The swaps serve two purposes: the finished result starts to play, and the tail of the finished
// block becomes the overlap that the new job adds. The buffers swapped out need no clearing, since
// a complete job writes every sample of both. An unfinished job would expose a partly written
// output here.
void SpreadFFTStage::beginPeriod (const float* input) noexcept
{
    if (numPartitions == 0)
        return;

    std::swap (output, nextOutput);
    std::swap (overlap, nextOverlap);
    jobInput = input;
    // The ring runs backwards, so the newest block sits at current and the one j blocks older at
    // current + j, modulo the ring. With four partitions current goes 0, 3, 2, 1, 0, and the entry
    // reused is the oldest one.
    current = current > 0 ? current - 1 : numPartitions - 1;
    nextUnit = 0;
    nextStep = 0;
}

void SpreadFFTStage::runStep() noexcept
{
    if (nextStep >= stepEnd.size())
        return;

    // The step is counted even when it holds no units, which keeps the steps aligned with the
    // caller's blocks.
    const size_t end = stepEnd[nextStep++];

    while (nextUnit < end)
        runUnit (units[nextUnit++]);
}

// Can be called again without effect once the job is complete. Moving nextStep to the end as well
// turns the period's remaining steps into no-ops.
void SpreadFFTStage::finishJob() noexcept
{
    while (nextUnit < units.size())
        runUnit (units[nextUnit++]);

    nextStep = stepEnd.size();
}

// The spectrum to fill is looked up when the unit runs, so current must not move while a job is in
// progress; only beginPeriod, init and clearState change it.
void SpreadFFTStage::runUnit (const Unit& u) noexcept
{
    switch (u.phase)
    {
        case Phase::gatherColumns: gatherColumns (u.begin, u.end); break;
        case Phase::transformRows: transformRows (u.begin, u.end, false); break;
        case Phase::unpack: unpack (u.begin, u.end, inputSpectra[current]); break;
        case Phase::multiply: multiply (u.partition, u.begin, u.end); break;
        case Phase::pack: pack (u.begin, u.end); break;
        case Phase::inverseRows: transformRows (u.begin, u.end, true); break;
        case Phase::inverseColumns: inverseColumns (u.begin, u.end); break;
    }
}

// Runs the forward phases over their full ranges in one go, which gives the impulse the same bin
// order and scaling as the input. It overwrites work and jobInput, so it must not run during a
// job; init calls it before the schedule exists.
void SpreadFFTStage::forwardInto (const float* samples, Spectrum& target) noexcept
{
    jobInput = samples;
    gatherColumns (0, (uint32_t) columns);
    transformRows (0, (uint32_t) rows, false);
    unpack (0, (uint32_t) (points + 1), target);
    // The samples belong to the caller, so the pointer is dropped as soon as they have been read.
    jobInput = nullptr;
}

void SpreadFFTStage::gatherColumns (uint32_t begin, uint32_t end) noexcept
{
    // Point m of the complex sequence is (x[2m], x[2m + 1]); the input is P samples followed by
    // P zeros, so points from P / 2 on are 0.
    const size_t half = points / 2;
    const float* x = jobInput;
    float* w = work.data();

    // With one row the column transform has a single point and its twiddles are all 1, so packing
    // the samples is the whole phase.
    if (rows == 1)
    {
        for (size_t n2 = begin; n2 < end; ++n2)
        {
            w[2 * n2] = n2 < half ? x[2 * n2] : 0.0f;
            w[2 * n2 + 1] = n2 < half ? x[2 * n2 + 1] : 0.0f;
        }

        return;
    }

    float* in = columnFft.getInput();
    const float* out = columnFft.getOutput();
    const size_t mask = points - 1;

    // A column takes every columns-th point. With 64 points in 4 rows of 16, column 3 takes points
    // 3, 19, 35 and 51, the last two of them zero padding.
    for (size_t n2 = begin; n2 < end; ++n2)
    {
        for (size_t n1 = 0; n1 < rows; ++n1)
        {
            const size_t m = columns * n1 + n2;
            in[2 * n1] = m < half ? x[2 * m] : 0.0f;
            in[2 * n1 + 1] = m < half ? x[2 * m + 1] : 0.0f;
        }

        columnFft.forward();

        for (size_t k1 = 0; k1 < rows; ++k1)
        {
            const size_t t = (n2 * k1) & mask;
            const float re = out[2 * k1], im = out[2 * k1 + 1];
            // Result k1 goes to row k1, so that the next phase finds each of its transforms in
            // contiguous memory.
            float* target = w + 2 * (k1 * columns + n2);
            target[0] = re * twiddleRe[t] - im * twiddleIm[t];
            target[1] = re * twiddleIm[t] + im * twiddleRe[t];
        }
    }
}

// Transforms rows in place, by way of the transform's own buffers. After the forward pass, bin k
// lies in row k % rows at column k / rows, the order that zIndex undoes. The inverse reverses the
// forward steps, so its twiddle comes after the row transform and before the columns.
void SpreadFFTStage::transformRows (uint32_t begin, uint32_t end, bool inverse) noexcept
{
    float* in = rowFft.getInput();
    const float* out = rowFft.getOutput();
    const size_t mask = points - 1;

    for (size_t k1 = begin; k1 < end; ++k1)
    {
        float* row = work.data() + 2 * k1 * columns;
        std::copy (row, row + 2 * columns, in);

        if (! inverse)
        {
            rowFft.forward();
            std::copy (out, out + 2 * columns, row);
            continue;
        }

        // Inverse: the row transform, then the conjugate twiddle of the four steps.
        rowFft.inverse();

        for (size_t n2 = 0; n2 < columns; ++n2)
        {
            const size_t t = (n2 * k1) & mask;
            const float re = out[2 * n2], im = out[2 * n2 + 1];
            row[2 * n2] = re * twiddleRe[t] + im * twiddleIm[t];
            row[2 * n2 + 1] = im * twiddleRe[t] - re * twiddleIm[t];
        }
    }
}

// Needs all rows transformed first, because each bin is combined with its mirror at points - k,
// which can lie in another row.
void SpreadFFTStage::unpack (uint32_t begin, uint32_t end, Spectrum& target) noexcept
{
    // Z = E + i O, E and O the spectra of the even and odd samples: X[k] = E[k] + e^(-i pi k / P) O[k].
    const float* w = work.data();

    for (size_t k = begin; k < end; ++k)
    {
        // Bins 0 and points both come from entry 0, since the packed spectrum is periodic; index
        // points itself would land outside its row. An entry of (3, 1) gives 3 + 1 = 4 at bin 0
        // and 3 - 1 = 2 at bin points.
        const size_t a = zIndex (k == points ? 0 : k);
        const size_t b = zIndex (k == 0 ? 0 : points - k);
        const float ar = w[a], ai = w[a + 1];
        const float br = w[b], bi = -w[b + 1];
        const float er = 0.5f * (ar + br), ei = 0.5f * (ai + bi);
        const float orr = 0.5f * (ai - bi), oi = -0.5f * (ar - br);
        target.re[k] = er + halfRe[k] * orr - halfIm[k] * oi;
        target.im[k] = ei + halfRe[k] * oi + halfIm[k] * orr;
    }
}

// Adds the product of one impulse partition with the input block of the same age. With four
// partitions and current = 3, partition 2 uses ring entry (3 + 2) % 4 = 1, the block from two
// periods before.
void SpreadFFTStage::multiply (uint32_t partition, uint32_t begin, uint32_t end) noexcept
{
    const auto& x = inputSpectra[(current + partition) % numPartitions];
    const auto& h = impulseSpectra[partition];
    float* __restrict sr = sum.re.data();
    float* __restrict si = sum.im.data();
    const float* __restrict xr = x.re.data();
    const float* __restrict xi = x.im.data();
    const float* __restrict hr = h.re.data();
    const float* __restrict hi = h.im.data();

    // Overwriting here starts a new sum, which saves a separate clearing pass.
    if (partition == 0)
    {
        for (size_t k = begin; k < end; ++k)
        {
            sr[k] = xr[k] * hr[k] - xi[k] * hi[k];
            si[k] = xr[k] * hi[k] + xi[k] * hr[k];
        }

        return;
    }

    for (size_t k = begin; k < end; ++k)
    {
        sr[k] += xr[k] * hr[k] - xi[k] * hi[k];
        si[k] += xr[k] * hi[k] + xi[k] * hr[k];
    }
}

// Reads the finished sum and overwrites work, so it must wait for all products and for unpack,
// which still reads the forward result there.
void SpreadFFTStage::pack (uint32_t begin, uint32_t end) noexcept
{
    // The inverse of unpack, without its halving (the impulse spectra make up for it).
    float* w = work.data();
    const float* yr = sum.re.data();
    const float* yi = sum.im.data();

    for (size_t k = begin; k < end; ++k)
    {
        const float ar = yr[k], ai = yi[k];
        // For k = 0 the mirror is bin points. Values of 4 and 2 in those bins give (6, 2), twice
        // the packed entry (3, 1) they stand for.
        const float br = yr[points - k], bi = -yi[points - k];
        const float er = ar + br, ei = ai + bi;
        const float dr = ar - br, di = ai - bi;
        const float orr = dr * halfRe[k] + di * halfIm[k];
        const float oi = di * halfRe[k] - dr * halfIm[k];
        const size_t z = zIndex (k);
        w[z] = er - oi;
        w[z + 1] = ei + orr;
    }
}

// Reads the overlap left by the job before and writes a separate one, so columns can run in
// separate units without disturbing samples that others still need.
void SpreadFFTStage::inverseColumns (uint32_t begin, uint32_t end) noexcept
{
    // Point m holds output samples 2m and 2m + 1: the first P go to the period's output with the
    // overlap of the block before, the rest are the next overlap.
    const size_t p = partitionSize;
    const float* w = work.data();
    float* out = nextOutput.data();
    float* next = nextOverlap.data();
    const float* before = overlap.data();

    const auto place = [&] (size_t m, float re, float im) {
        const size_t i = 2 * m;

        // Since p is even, a pair of samples falls wholly on one side: with p = 8, point 3 fills
        // output samples 6 and 7, and point 4 starts the next overlap.
        if (i < p)
        {
            out[i] = re + before[i];
            out[i + 1] = im + before[i + 1];
        }
        else
        {
            next[i - p] = re;
            next[i - p + 1] = im;
        }
    };

    // With one row the row inverse has already produced the time samples, so they only have to be
    // placed.
    if (rows == 1)
    {
        for (size_t n2 = begin; n2 < end; ++n2)
            place (n2, w[2 * n2], w[2 * n2 + 1]);

        return;
    }

    float* in = columnFft.getInput();
    const float* res = columnFft.getOutput();

    for (size_t n2 = begin; n2 < end; ++n2)
    {
        // Collects entry n2 of each row. Result n1 is then point columns * n1 + n2, the same
        // numbering that gatherColumns used to read the input.
        for (size_t k1 = 0; k1 < rows; ++k1)
        {
            in[2 * k1] = w[2 * (k1 * columns + n2)];
            in[2 * k1 + 1] = w[2 * (k1 * columns + n2) + 1];
        }

        columnFft.inverse();

        for (size_t n1 = 0; n1 < rows; ++n1)
            place (columns * n1 + n2, res[2 * n1], res[2 * n1 + 1]);
    }
}

} // namespace fftconvolver
