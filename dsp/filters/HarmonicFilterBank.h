#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace ovra
{

/** One resonant bell filter (trapezoidal state-variable form) of a harmonic bank. A new band
    passes the signal unchanged. Plain data, audio thread. */
struct HarmonicFilterBand
{
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    float m1 = 0.0f;
    float A = 1.0f;
    float ic1eq = 0.0f, ic2eq = 0.0f;
    float g = 0.0f;
    float k = 1.0f;
    float q = 1.0f;
    float gainDecibels = 0.0f;

    /** Recomputes the coefficients from g, q and A. */
    void updateCoefficients() noexcept;
};

/** Up to 16 bell filters in series, tuned to a fundamental and its harmonics (f, 2f, 3f ...).

    Threads: tune, setBandGain, clearState and process run on the audio thread. setNumBands and
    setQ may come from the message thread while audio runs: they only publish the new values, which
    the audio thread takes up at its next tune or process (a new band count also clears the state
    of the bands). */
class HarmonicFilterBank
{
public:
    static constexpr int maxBands = 16;

    /** Publishes clamp(n, 1, 16) as the configured and active band count. Any thread. */
    void setNumBands (int n) noexcept;

    /** The Q the bands take at the next tuning. Any thread. */
    void setQ (double newQ) noexcept { q.store (newQ, std::memory_order_relaxed); }
    double getQ() const noexcept { return q.load (std::memory_order_relaxed); }

    void setSampleRate (double newSampleRate) noexcept { sampleRate.store (newSampleRate, std::memory_order_relaxed); }

    /** Tunes band i to f x (i + 1); lowers the active count so that no harmonic lies far above
        0.4 x the sample rate (at least one band). Audio thread. */
    void tune (double frequency) noexcept;

    /** Recomputes the band's coefficients when the gain changed. Audio thread. */
    void setBandGain (int band, float decibels) noexcept;

    /** Clears the integrator states of the active bands. Audio thread. */
    void clearState() noexcept;

    /** Filters channel 0 of the range and writes the result to channels 0 and 1 (the buffer must
        have two channels; the second channel's input is discarded). Audio thread. */
    void process (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) noexcept;

    int getNumBands() const noexcept { return numBands.load (std::memory_order_relaxed); }
    int getNumActiveBands() const noexcept { return numActiveBands.load (std::memory_order_relaxed); }
    double getBaseFrequency() const noexcept { return baseFrequency; }
    const HarmonicFilterBand& getBand (int i) const noexcept { return bands[(size_t) i]; }

private:
    /** Takes up a band count published by setNumBands. */
    void applyPendingBandCount() noexcept;

    std::atomic<int> numBands { maxBands }, numActiveBands { maxBands };
    std::atomic<int> pendingBands { -1 };
    std::atomic<double> q { 1.0 };
    std::atomic<double> sampleRate { 44100.0 };
    double baseFrequency = 0.0;
    std::array<HarmonicFilterBand, maxBands> bands;
};

} // namespace ovra
