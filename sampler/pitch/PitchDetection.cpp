/*
 * Estimates the pitch of a block from the spacing of its peaks, and steadies such estimates over
 * consecutive blocks. analyseWaveletPitch finds the most common peak distance, halves the signal
 * by averaging pairs, and accepts a distance once the next level confirms it at half the length.
 * The other detection functions are thin entries to it. PitchTracker carries state from block to
 * block, so its blocks must be passed in order, with a reset before unrelated material.
 */
#include "sampler/pitch/PitchDetection.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ovra
{
namespace
{
constexpr double pitchAssumedRate = 44100.0;
constexpr double pitchMaxFrequency = 3000.0;
constexpr double pitchAmplitudeFactor = 0.75;
constexpr int pitchMaxLevel = 5;

int largestPowerOfTwoNotAbove (int count) noexcept
{
    if (count <= 1)
        return std::max (count, 0);

    int n = 1;
    // Comparing with count / 2 keeps n from overflowing near the int limit; a count of 1000 gives
    // 512.
    while (n <= count / 2)
        n *= 2;
    return n;
}

/** Records the positions of the extrema between zero crossings that reach the threshold, at most
    one per `delta` samples of each kind. */
void findWaveletPeaks (const double* x, int n, double mean, double threshold, int delta, std::vector<int>& minima,
                       int& numMinima, std::vector<int>& maxima, int& numMaxima) noexcept
{
    // This value marks that no slope is known yet, so the first pass only records one.
    double previousDifference = -1000.0;
    int lastMinimum = -1000000, lastMaximum = -1000000;
    bool findMinimum = false, findMaximum = false;
    numMinima = numMaxima = 0;

    for (int i = 2; i < n; ++i)
    {
        const double s = x[i] - mean;
        const double s1 = x[i - 1] - mean;

        if (s1 <= 0.0 && s > 0.0)
            findMaximum = true;
        if (s1 >= 0.0 && s < 0.0)
            findMinimum = true;

        const double difference = s - s1;

        if (previousDifference > -1000.0)
        {
            // The slope has just stopped falling, so i is one sample after the lowest point; that
            // shift is the same for every peak and cancels out in the distances. The flag is
            // cleared only on acceptance, so one downward crossing yields at most one minimum,
            // while a turn that is too small or too close leaves it set for a later one.
            if (findMinimum && previousDifference < 0.0 && difference >= 0.0 && std::abs (s) >= threshold
                && i > lastMinimum + delta)
            {
                minima[(size_t) numMinima++] = i;
                lastMinimum = i;
                findMinimum = false;
            }

            if (findMaximum && previousDifference > 0.0 && difference <= 0.0 && std::abs (s) >= threshold
                && i > lastMaximum + delta)
            {
                maxima[(size_t) numMaxima++] = i;
                lastMaximum = i;
                findMaximum = false;
            }
        }

        previousDifference = difference;
    }
}

/** Counts the distances from each peak to its next two neighbours of the same kind. */
void countPeakDistances (const std::vector<int>& positions, int numPositions, std::vector<int>& distances) noexcept
{
    // Peaks at 10, 110 and 210 count the distance 100 twice and 200 once.
    for (int i = 0; i < numPositions; ++i)
        for (int j = 1; j <= 2 && i + j < numPositions; ++j)
            ++distances[(size_t) std::abs (positions[(size_t) i] - positions[(size_t) (i + j)])];
}
} // namespace

WaveletPitchResult analyseWaveletPitch (const double* samples, int numSamples)
{
    WaveletPitchResult none;
    const int total = largestPowerOfTwoNotAbove (numSamples);
    if (samples == nullptr || total < 3)
        return none;

    // The four working arrays: the halving signal, the distance counters and the peak positions.
    std::vector<double> x (samples, samples + total);
    std::vector<int> distances ((size_t) total), minima ((size_t) total), maxima ((size_t) total);

    double lowest = 0.0, highest = 0.0, sum = 0.0;
    for (const double s : x)
    {
        lowest = std::min (lowest, s);
        highest = std::max (highest, s);
        sum += s;
    }
    const double mean = sum / total;
    // Mean and threshold are computed once for all levels, which works because averaging pairs
    // leaves the mean unchanged.
    const double threshold = pitchAmplitudeFactor * std::max (highest - mean, mean - lowest);

    int n = total;
    double previousMode = -1.0;

    for (int level = 0; level <= pitchMaxLevel; ++level)
    {
        // The shortest period of interest in this level's samples: 44,100 / 3,000 = 14.7 gives 14
        // at level 0, then 7, 3, 1, 0 and 0. It is both the minimum peak spacing and the tolerance
        // when distances are compared.
        const int delta = (int) (pitchAssumedRate / (std::ldexp (1.0, level) * pitchMaxFrequency));
        if (n < 3)
            return none;

        int numMinima = 0, numMaxima = 0;
        findWaveletPeaks (x.data(), n, mean, threshold, delta, minima, numMinima, maxima, numMaxima);
        if (numMinima == 0 && numMaxima == 0)
            return none;

        std::fill (distances.begin(), distances.end(), 0);
        countPeakDistances (minima, numMinima, distances);
        countPeakDistances (maxima, numMaxima, distances);

        int best = -1, bestValue = -1;
        // Each distance is scored by all counts within delta of it. With two counts at 100 and a
        // delta of 14, the first winner is 86, where the window just reaches 100; the weighted
        // mean below restores 100. On equal scores only a distance exactly twice the current best
        // replaces it.
        for (int d = 0; d < n; ++d)
        {
            int count = 0;
            for (int k = std::max (0, d - delta); k <= std::min (n - 1, d + delta); ++k)
                count += distances[(size_t) k];

            if (count > bestValue)
            {
                best = d;
                bestValue = count;
            }
            else if (count == bestValue && d == 2 * best)
                best = d;
        }

        // A level whose peaks have no neighbours has no mode; it can match neither this level's
        // predecessor nor its successor (the arithmetic would divide 0 by 0).
        double weightedSum = 0.0, weights = 0.0;
        for (int k = std::max (0, best - delta); k <= std::min (total - 1, best + delta); ++k)
            if (distances[(size_t) k] > 0)
            {
                weightedSum += (double) k * distances[(size_t) k];
                weights += distances[(size_t) k];
            }
        const bool hasMode = weights > 0.0;
        const double mode = hasMode ? weightedSum / weights : -1.0;

        // One period spans half as many samples at the next level, so twice this mode should match
        // the previous one. Modes of 100 at level 0 and 50 at level 1 agree, and 44,100 / (1 *
        // 100) gives 441 Hz.
        if (hasMode && previousMode > -1.0 && std::abs (2.0 * mode - previousMode) <= 2.0 * delta)
            return { pitchAssumedRate / (std::ldexp (1.0, level - 1) * previousMode), level - 1, previousMode };

        if (level == pitchMaxLevel)
            return none;

        previousMode = mode;
        n /= 2;
        // Averaging in place works because the reads at 2k and 2k + 1 are never behind the write
        // at k.
        for (int k = 0; k < n; ++k)
            x[(size_t) k] = (x[(size_t) (2 * k)] + x[(size_t) (2 * k + 1)]) / 2.0;
    }

    return none;
}

double computeWaveletPitch (const double* samples, int numSamples)
{
    return analyseWaveletPitch (samples, numSamples).frequency;
}

double detectFrequency (const double* data, int startSample, int numSamples)
{
    if (data == nullptr || startSample < 0 || numSamples <= 0)
        return 0.0;
    return computeWaveletPitch (data + startSample, numSamples);
}

void PitchTracker::reset() noexcept
{
    previousPitch = -1.0;
    confidence = -1;
}

double PitchTracker::computePitch (const double* samples, int numSamples)
{
    return addDetectedPitch (computeWaveletPitch (samples, numSamples));
}

double PitchTracker::addDetectedPitch (double detected) noexcept
{
    // The agreement limit is the single-precision 0.2, as the tracker has always compared.
    constexpr double agreement = (double) 0.2f;
    const auto close = [] (double a, double b) { return std::abs (a - b) / b < agreement; };
    const auto dropConfidence = [this] { confidence = std::max (0, confidence - 1); };

    const double p = detected > 0.0 ? detected : -1.0;
    const double q = previousPitch;
    double answer = -1.0;

    if (p < 0.0)
    {
        if (q >= 0.0)
        {
            // A miss at confidence 1 lowers it to 0, so 0 is returned while previousPitch is still
            // held; the next miss forgets it. Starting from 5, four misses still answer with the
            // old pitch and the fifth gives 0.
            if (confidence < 1)
            {
                confidence = 0;
                previousPitch = -1.0;
            }
            else
            {
                dropConfidence();
                answer = q;
            }
        }
    }
    else if (q < 0.0)
    {
        previousPitch = p;
        confidence = 1;
        answer = p;
    }
    else if (close (q, p))
    {
        confidence = std::min (5, confidence + 1);
        previousPitch = p;
        answer = p;
    }
    else if (confidence >= 3)
    {
        // An octave correction leaves the confidence as it is. After 440, a detected 230 becomes
        // 460 and 880 becomes 440; 600 fits neither, so 440 is answered and the confidence drops.
        if (close (q, 2.0 * p))
            previousPitch = answer = 2.0 * p;
        else if (close (q, p / 2.0))
            previousPitch = answer = p / 2.0;
        else
        {
            dropConfidence();
            answer = q;
        }
    }
    else if (confidence < 1)
    {
        confidence = 1;
        previousPitch = p;
        answer = p;
    }
    else
    {
        dropConfidence();
        answer = q;
    }

    return confidence >= 1 && answer >= 0.0 ? answer : 0.0;
}

} // namespace ovra
