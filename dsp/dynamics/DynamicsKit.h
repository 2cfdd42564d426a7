#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace ovra::dynamics
{

/** A constant added to every envelope input and taken off every envelope output, so that the
    envelopes never run into denormals. */
constexpr double dcOffset = 1.0e-25;

/** Decibels to a factor and back in the precision the sections compute with. */
constexpr double decibelsPerNeper = 8.685889638065037;  // 20 / ln 10
constexpr double nepersPerDecibel = 0.11512925464970228; // ln 10 / 20

/** A meter that holds the largest recent value and falls by 0.9999 per sample otherwise; a gain
    factor of 1 means no reduction. Plain value, owned by the thread that renders. */
struct GainMeter
{
    float value = 0.0f;

    void push (double gain) noexcept
    {
        const auto g = (float) gain;
        value = g > value ? g : value * 0.9999f;
    }
};

/** An attack and a release time with their coefficients at a sample rate. Setters (message
    thread) compute the coefficients and publish them atomically; the audio thread reads them once
    per block. The coefficient law is given by the owner (the limiter's differs). */
class AttackRelease
{
public:
    enum class Law
    {
        exponential, // exp (-1000 / (ms x rate)), times below 0.01 ms raised to 0.01 ms
        limiter      // 0.01 ^ (1000 / (ms x rate)), times not above 0 give an instant move
    };

    AttackRelease (Law law, double attackMs, double releaseMs, double sampleRate) noexcept;

    void setAttack (double ms) noexcept;
    void setRelease (double ms) noexcept;

    /** Recomputes both coefficients; message thread, not while the audio thread renders. */
    void setSampleRate (double newSampleRate) noexcept;

    double getAttack() const noexcept { return attackMs.load (std::memory_order_relaxed); }
    double getRelease() const noexcept { return releaseMs.load (std::memory_order_relaxed); }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    double getAttackCoefficient() const noexcept { return attackCoefficient.load (std::memory_order_relaxed); }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient.load (std::memory_order_relaxed); }

    /** The coefficient of a time at a rate under a law. */
    static double coefficient (Law law, double ms, double sampleRate) noexcept;

private:
    double clampTime (double ms) const noexcept;

    const Law law;
    std::atomic<double> attackMs, releaseMs, sampleRate;
    std::atomic<double> attackCoefficient { 0.0 }, releaseCoefficient { 0.0 };
};

/** What the gate and the compressor share: attack and release times with the exponential law, and
    an envelope that starts at the denormal offset. Threads as Gate. */
class EnvelopeSection
{
public:
    EnvelopeSection (double attackMs, double releaseMs) noexcept
        : times (AttackRelease::Law::exponential, attackMs, releaseMs, 44100.0)
    {
    }

    AttackRelease& getTimes() noexcept { return times; }
    const AttackRelease& getTimes() const noexcept { return times; }

    void reset() noexcept
    {
        envelope = dcOffset;
        lastGain = 1.0;
    }

    /** The gain factor applied to the last pair, by either path; 1 before any pair and after a
        reset. Rendering thread. */
    double getLastGain() const noexcept { return lastGain; }

    /** False once an input that is no finite number has run the envelope off; a reset mends it. */
    bool hasFiniteState() const noexcept { return std::isfinite (envelope) && std::isfinite (lastGain); }

protected:
    /** Multiplies both channels by gainForKey (max (|L|, |R|)) sample by sample; every gain goes
        to the meter, the last one is kept. */
    template <class GainForKey>
    void applyKeyedGain (float* left, float* right, int numSamples, GainMeter& meter, GainForKey&& gainForKey) noexcept
    {
        double g = lastGain;

        for (int i = 0; i < numSamples; ++i)
        {
            const double l = left[i], r = right[i];
            g = gainForKey (std::max (std::abs (l), std::abs (r)));
            left[i] = (float) (l * g);
            right[i] = (float) (r * g);
            meter.push (g);
        }

        lastGain = g;
    }

    /** One pair of the same computation in double precision, for callers that feed a sample
        at a time. */
    template <class GainForKey>
    void applyKeyedGainToPair (double& left, double& right, GainForKey&& gainForKey) noexcept
    {
        const double g = gainForKey (std::max (std::abs (left), std::abs (right)));
        left *= g;
        right *= g;
        lastGain = g;
    }

    AttackRelease times;
    double envelope = dcOffset;
    double lastGain = 1.0;
};

/** A stereo gate keyed by the louder channel: the gain heads for 1 while the key lies above the
    threshold, else for 0, with the attack and release times. Starts at threshold 0 dB, attack
    1 ms, release 100 ms, 44100 Hz.

    Threads: setters on the message thread; process and reset on the audio thread (reset also
    while it is stopped). */
class Gate : public EnvelopeSection
{
public:
    Gate() noexcept : EnvelopeSection (1.0, 100.0) {}

    /** In decibels; used as the factor 10^(dB / 20). */
    void setThreshold (double dB) noexcept;
    double getThreshold() const noexcept { return thresholdDb.load (std::memory_order_relaxed); }

    /** Gates both channels in place; every gain goes to the meter. */
    void process (float* left, float* right, int numSamples, GainMeter& meter) noexcept;

    /** One pair in place: the same result, narrowed to float, as a block of that one pair. */
    void processPair (double& left, double& right) noexcept;

private:
    /** The settings of one block (or pair), read once; the step of one key. */
    struct Step
    {
        explicit Step (const Gate& g) noexcept;
        double operator() (double key, double& env) const noexcept;

        double threshold, attack, release;
    };

    std::atomic<double> thresholdDb { 0.0 }, thresholdFactor { 1.0 };

    JUCE_DECLARE_NON_COPYABLE (Gate)
};

/** A stereo compressor keyed by the louder channel, working in decibels: above the threshold the
    level changes by (ratio - 1) dB per dB, where ratio is the slope of the output (1 no change,
    0.25 for 4:1, 2 expands). Starts at threshold 0 dB, ratio 1, attack 10 ms, release 100 ms,
    44100 Hz. Threads as Gate. */
class Compressor : public EnvelopeSection
{
public:
    Compressor() noexcept : EnvelopeSection (10.0, 100.0) {}

    void setThreshold (double dB) noexcept { thresholdDb.store (dB, std::memory_order_relaxed); }
    double getThreshold() const noexcept { return thresholdDb.load (std::memory_order_relaxed); }

    /** The slope above the threshold: 1 / n for n:1. */
    void setRatio (double slope) noexcept { ratio.store (slope, std::memory_order_relaxed); }
    double getRatio() const noexcept { return ratio.load (std::memory_order_relaxed); }

    void process (float* left, float* right, int numSamples, GainMeter& meter) noexcept;

    /** One pair in place: the same result, narrowed to float, as a block of that one pair. */
    void processPair (double& left, double& right) noexcept;

private:
    struct Step
    {
        explicit Step (const Compressor& c) noexcept;
        double operator() (double key, double& env) const noexcept;

        double threshold, slope, attack, release;
    };

    std::atomic<double> thresholdDb { 0.0 }, ratio { 1.0 };

    JUCE_DECLARE_NON_COPYABLE (Compressor)
};

/** A stereo look-ahead limiter: the signal is delayed by the look-ahead while the envelope of the
    held peak of the key (never below the threshold) rises to meet it, so the gain threshold /
    envelope stays at most 1 in steady state. The look-ahead follows the attack time at the sample
    rate present when the attack is set (at most 4095 samples); a later change of rate keeps it.
    Starts at threshold 0 dB, attack 1 ms (44 samples), release 10 ms, 44100 Hz. Its two rings of
    4096 samples are allocated by the constructor. Threads as Gate. */
class Limiter
{
public:
    static constexpr int ringSize = 4096;
    static constexpr int maxLookAhead = ringSize - 1;

    Limiter();

    void setThreshold (double dB) noexcept;
    double getThreshold() const noexcept { return thresholdDb.load (std::memory_order_relaxed); }

    /** Times not above 0.02 ms become 0.02 ms; sets the look-ahead at the present rate. */
    void setAttack (double ms) noexcept;
    void setRelease (double ms) noexcept { times.setRelease (ms); }
    double getAttack() const noexcept { return times.getAttack(); }
    double getRelease() const noexcept { return times.getRelease(); }

    /** The times keep their milliseconds; the look-ahead keeps its samples. */
    void setSampleRate (double newSampleRate) noexcept { times.setSampleRate (newSampleRate); }

    int getLookAhead() const noexcept { return lookAhead.load (std::memory_order_relaxed); }

    /** Envelope and held peak back to the threshold, rings silent. */
    void reset() noexcept;

    void process (float* left, float* right, int numSamples, GainMeter& meter) noexcept;

    /** One pair in place: the same result, narrowed to float, as a block of that one pair. */
    void processPair (double& left, double& right) noexcept;

    /** The gain factor applied to the last pair; 1 before any pair and after a reset. */
    double getLastGain() const noexcept { return lastGain; }

    /** False once an input that is no finite number has run the envelope off; a reset mends it. */
    bool hasFiniteState() const noexcept { return std::isfinite (envelope) && std::isfinite (heldPeak) && std::isfinite (lastGain); }

private:
    /** The settings of one block (or pair), read once, and the running state, kept in locals
        while a block runs. */
    struct Step
    {
        explicit Step (const Limiter& l) noexcept;

        double threshold, attack, release;
        int delay;
    };

    struct Run
    {
        double envelope, heldPeak;
        int holdCount;
        unsigned int writeIndex;
    };

    Run load() const noexcept { return { envelope, heldPeak, holdCount, (unsigned int) writeIndex }; }
    void store (const Run& r) noexcept;

    /** Advances the run by one pair in place and answers the gain it applied. */
    double step (const Step& s, Run& r, double& left, double& right) noexcept;

    AttackRelease times;
    std::atomic<double> thresholdDb { 0.0 }, thresholdFactor { 1.0 };
    std::atomic<int> lookAhead { 44 };

    double envelope = 1.0, heldPeak = 1.0;
    int holdCount = 0;
    int writeIndex = 0;
    double lastGain = 1.0;
    std::vector<double> ringLeft, ringRight;

    JUCE_DECLARE_NON_COPYABLE (Limiter)
};

} // namespace ovra::dynamics
