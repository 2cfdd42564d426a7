#pragma once

namespace ovra
{
/** What the wavelet detector found in one block: the frequency (0 when none), the level whose
    peak spacing was accepted and that spacing in samples of that level (both -1 when none). */
struct WaveletPitchResult
{
    double frequency = 0.0;
    int acceptedLevel = -1;
    double peakSpacing = -1.0;
};

/** Finds the fundamental of one block of mono samples with a fast lifting wavelet transform: the
    signal is halved per level until the spacing of its peaks agrees between two levels. Assumes
    44,100 Hz material (callers at another rate scale the result by their rate / 44,100) and
    frequencies up to 3,000 Hz. Only the largest power-of-two prefix of the block is analysed; the
    input is not changed. Allocates its four working arrays per call and nothing else. */
WaveletPitchResult analyseWaveletPitch (const double* samples, int numSamples);

/** The frequency in Hz at 44,100 Hz, or 0 when no pitch is found. */
double computeWaveletPitch (const double* samples, int numSamples);

/** The entry point the audio looper uses when a file is loaded: the pitch of the `numSamples`
    samples of `data` that begin at `startSample`, in Hz for material at 44,100 Hz, or 0. */
double detectFrequency (const double* data, int startSample, int numSamples);

/** Smooths the detector's results over consecutive blocks: a confidence of 0 to 5 grows while the
    blocks agree, octave jumps are corrected once the pitch is established, and a block that
    disagrees or finds nothing keeps the previous answer while the confidence lasts. */
class PitchTracker
{
public:
    PitchTracker() = default;

    void reset() noexcept;

    /** The smoothed frequency for the next block, or 0 while no pitch is established. */
    double computePitch (const double* samples, int numSamples);

    /** The same rules for a frequency already detected (0 or less: none). */
    double addDetectedPitch (double detected) noexcept;

    double getPreviousPitch() const noexcept { return previousPitch; }
    int getConfidence() const noexcept { return confidence; }

private:
    double previousPitch = -1.0;
    int confidence = -1;
};

} // namespace ovra
