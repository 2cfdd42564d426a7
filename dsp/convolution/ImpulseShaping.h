#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace ovra
{

/** Turns a range of a loaded file into a stereo impulse at another sample rate.

    Channel 0 comes from the source's channel 0, channel 1 from its channel 1 (from channel 0 again
    when the source is mono). An empty range [x, x) means the whole source. The impulse has
    round ((end - start) x ratio) samples per channel (ties to even); with a ratio of exactly 1
    the range is copied, otherwise a Lagrange interpolator reads it at speed 1 / ratio. The
    interpolator's reads past the end of the range find zeros, never the samples after the range
    or memory outside the source.

    Returns false, leaving the destination as it is or sized but unfilled, when cancel is set
    (tested before and after sizing); true otherwise. A source without samples (or a range outside
    it) leaves the destination unchanged and returns true. Allocates: never on the audio thread. */
bool resampleImpulse (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination,
                      const std::atomic<bool>* cancel, juce::Range<int> range, double ratio);

/** The impulses a convolution takes: files at 8 kHz to 384 kHz, at most 60 s once resampled. */
namespace ImpulseBounds
{
constexpr double minimumSampleRate = 8000.0;
constexpr double maximumSampleRate = 384000.0;
constexpr double maximumSeconds = 60.0;
} // namespace ImpulseBounds

/** Holds a file's impulse range to ImpulseBounds before it is resampled to targetRate: a file
    rate outside them (a header's 10 Hz would make millions of samples) is refused and the range
    left as it is; a range longer than 60 s at the target rate is shortened to 60 s, and the
    answer says so (ok, with the note in shortened). An unknown file rate (0 or below) is taken
    as the target rate. An empty range means the whole source of numSourceSamples. */
juce::Result limitImpulseRange (double fileRate, double targetRate, int numSourceSamples, juce::Range<int>& range,
                                juce::String& shortened);

/** The loudest an impulse may make any frequency: +24 dB. */
constexpr double maximumImpulseGainDecibels = 24.0;

/** The peak gain in decibels at any frequency of the first numSamples taps of any channel:
    the sum of the taps' magnitudes when that is within the limit already (no frequency can pass
    it), else the largest magnitude of a zero-padded transform (at least twice the taps, at most
    2^24 points; beyond that the sum stands). -100 for silence. Allocates: never on the audio
    thread. */
double getImpulsePeakGainDecibels (const juce::AudioBuffer<float>& impulse, int numSamples);

/** Refuses an impulse whose peak gain passes maximumImpulseGainDecibels, with the figure. */
juce::Result checkImpulseGain (const juce::AudioBuffer<float>& impulse, int numSamples);

/** Two one-pole low-passes in series over the first length samples of both channels, 64-sample
    chunk by chunk, whose cutoff starts at 20 kHz and glides exponentially towards hiCutFrequency:
    chunk k runs at 20000 x ((1 - f / 20000) e^(-8k / length) + f / 20000) Hz, held between 20
    Hz and 20 kHz. A sample rate that is not positive counts as 44100. Allocates nothing. */
void applyHiCut (juce::AudioBuffer<float>& impulse, int length, double hiCutFrequency, double sampleRate);

} // namespace ovra
