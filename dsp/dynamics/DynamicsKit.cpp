#include "dsp/dynamics/DynamicsKit.h"

#include <algorithm>
#include <cmath>

namespace ovra::dynamics
{

// ------------------------------------------------------------------------------ attack and release

AttackRelease::AttackRelease (Law l, double attack, double release, double rate) noexcept
    : law (l), attackMs (clampTime (attack)), releaseMs (clampTime (release)), sampleRate (rate)
{
    setSampleRate (rate);
}

double AttackRelease::clampTime (double ms) const noexcept
{
    // The exponential law keeps its times at 0.01 ms at least (and reads them back so); "not at
    // least" also catches a NaN.
    if (law == Law::exponential && ! (ms >= 0.01))
        return 0.01;

    return ms;
}

double AttackRelease::coefficient (Law law, double ms, double rate) noexcept
{
    if (! (rate > 0.0))
        return 0.0;

    if (law == Law::exponential)
        return std::exp (-1000.0 / (juce::jmax (0.01, ms) * rate));

    // A limiter time of 0 or less (or NaN) moves at once instead of letting the envelope grow
    // without bound.
    if (! (ms > 0.0))
        return 0.0;

    return std::pow (0.01, 1000.0 / (ms * rate));
}

void AttackRelease::setAttack (double ms) noexcept
{
    ms = clampTime (ms);
    attackMs.store (ms, std::memory_order_relaxed);
    attackCoefficient.store (coefficient (law, ms, getSampleRate()), std::memory_order_relaxed);
}

void AttackRelease::setRelease (double ms) noexcept
{
    ms = clampTime (ms);
    releaseMs.store (ms, std::memory_order_relaxed);
    releaseCoefficient.store (coefficient (law, ms, getSampleRate()), std::memory_order_relaxed);
}

void AttackRelease::setSampleRate (double newSampleRate) noexcept
{
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
    attackCoefficient.store (coefficient (law, getAttack(), newSampleRate), std::memory_order_relaxed);
    releaseCoefficient.store (coefficient (law, getRelease(), newSampleRate), std::memory_order_relaxed);
}

// ------------------------------------------------------------------------------------------ gate

void Gate::setThreshold (double dB) noexcept
{
    thresholdDb.store (dB, std::memory_order_relaxed);
    thresholdFactor.store (std::exp (dB * nepersPerDecibel), std::memory_order_relaxed);
}

void Gate::process (float* left, float* right, int numSamples, GainMeter& meter) noexcept
{
    const double threshold = thresholdFactor.load (std::memory_order_relaxed);
    const double attack = times.getAttackCoefficient();
    const double release = times.getReleaseCoefficient();
    double env = envelope;

    applyKeyedGain (left, right, numSamples, meter, [&] (double key) noexcept {
        const double target = (key > threshold ? 1.0 : 0.0) + dcOffset;
        env = target + (target > env ? attack : release) * (env - target);
        return env - dcOffset;
    });

    envelope = env;
}

// ------------------------------------------------------------------------------------ compressor

void Compressor::process (float* left, float* right, int numSamples, GainMeter& meter) noexcept
{
    const double threshold = thresholdDb.load (std::memory_order_relaxed);
    const double slope = ratio.load (std::memory_order_relaxed);
    const double attack = times.getAttackCoefficient();
    const double release = times.getReleaseCoefficient();
    double env = envelope;

    applyKeyedGain (left, right, numSamples, meter, [&] (double key) noexcept {
        // The level in dB above the threshold, smoothed, then (slope - 1) dB per dB of it.
        const double over = std::max (std::log (key + dcOffset) * decibelsPerNeper - threshold, 0.0) + dcOffset;
        env = over + (over > env ? attack : release) * (env - over);
        return std::exp ((slope - 1.0) * (env - dcOffset) * nepersPerDecibel);
    });

    envelope = env;
}

// --------------------------------------------------------------------------------------- limiter

Limiter::Limiter()
    : times (AttackRelease::Law::limiter, 1.0, 10.0, 44100.0),
      ringLeft ((size_t) ringSize, 0.0),
      ringRight ((size_t) ringSize, 0.0)
{
    setAttack (1.0);
}

void Limiter::setThreshold (double dB) noexcept
{
    thresholdDb.store (dB, std::memory_order_relaxed);
    thresholdFactor.store (std::pow (10.0, dB / 20.0), std::memory_order_relaxed);
}

void Limiter::setAttack (double ms) noexcept
{
    if (! (ms > 0.02))
        ms = 0.02;

    times.setAttack (ms);
    const double samples = times.getSampleRate() * ms / 1000.0;
    lookAhead.store (samples >= (double) maxLookAhead ? maxLookAhead : juce::jmax (0, (int) samples),
                     std::memory_order_relaxed);
}

void Limiter::reset() noexcept
{
    envelope = heldPeak = thresholdFactor.load (std::memory_order_relaxed);
    holdCount = 0;
    writeIndex = 0;
    std::fill (ringLeft.begin(), ringLeft.end(), 0.0);
    std::fill (ringRight.begin(), ringRight.end(), 0.0);
}

void Limiter::process (float* left, float* right, int numSamples, GainMeter& meter) noexcept
{
    const double threshold = thresholdFactor.load (std::memory_order_relaxed);
    const double attack = times.getAttackCoefficient();
    const double release = times.getReleaseCoefficient();
    const int delay = lookAhead.load (std::memory_order_relaxed);
    constexpr unsigned int mask = (unsigned int) ringSize - 1u;

    double env = envelope, peak = heldPeak;
    int count = holdCount;
    unsigned int w = (unsigned int) writeIndex;
    double* ringL = ringLeft.data();
    double* ringR = ringRight.data();

    for (int i = 0; i < numSamples; ++i)
    {
        const double l = left[i], r = right[i];
        const double key = std::max ({ std::abs (l), std::abs (r), threshold });

        if (++count >= delay || key > peak)
        {
            peak = key;
            count = 0;
        }

        env = peak + (peak > env ? attack : release) * (env - peak);
        const double gain = threshold / env;

        // Written before the delayed sample is read, so that a look-ahead of 0 passes the
        // current sample instead of the one a whole ring earlier.
        ringL[w] = l;
        ringR[w] = r;
        const unsigned int readIndex = (w - (unsigned int) delay) & mask;
        w = (w + 1u) & mask;

        left[i] = (float) (gain * ringL[readIndex]);
        right[i] = (float) (gain * ringR[readIndex]);
        meter.push (gain);
    }

    envelope = env;
    heldPeak = peak;
    holdCount = count;
    writeIndex = (int) w;
}

} // namespace ovra::dynamics
