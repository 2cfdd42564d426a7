/*
 * Computes a gain per stereo pair from the louder channel and multiplies both channels by it.
 * Setters turn times and decibels into coefficients and factors and publish them through relaxed
 * atomics; each process call copies those into a Step, so one block runs on one set of settings.
 * The running envelope lives in the section, is advanced in a local during a block and written
 * back at its end. The limiter also carries a held peak and two delay rings. Block and single-pair
 * calls share the same state and step code, so they can alternate on one stream.
 */
#include "dsp/dynamics/DynamicsKit.h"

#include <algorithm>
#include <cmath>

namespace ovra::dynamics
{

// ------------------------------------------------------------------------------ attack and release

AttackRelease::AttackRelease (Law l, double attack, double release, double rate) noexcept
    : law (l), attackMs (clampTime (attack)), releaseMs (clampTime (release)), sampleRate (rate)
{
    // Fills in both coefficients from the times already clamped above. clampTime reads law, so law
    // must stay declared before the times.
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

// The result is the share of the distance to the target that remains after one sample, so 0 means
// an instant move. At 44.1 kHz, 10 ms under the exponential law gives exp (-1 / 441), about
// 0.9977, leaving 1/e after 10 ms; the limiter law leaves 1 % after its time, about 0.9008 for 1
// ms.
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
    // The decibel value only serves the getter; the audio side compares keys with the factor, 0.1
    // for -20 dB.
    thresholdDb.store (dB, std::memory_order_relaxed);
    thresholdFactor.store (std::exp (dB * nepersPerDecibel), std::memory_order_relaxed);
}

Gate::Step::Step (const Gate& g) noexcept
    : threshold (g.thresholdFactor.load (std::memory_order_relaxed)),
      attack (g.times.getAttackCoefficient()),
      release (g.times.getReleaseCoefficient())
{
}

double Gate::Step::operator() (double key, double& env) const noexcept
{
    // The comparison is strict, so a key exactly at the threshold closes the gate. From closed,
    // the first open sample at the default 1 ms attack reaches a gain of about 0.022.
    const double target = (key > threshold ? 1.0 : 0.0) + dcOffset;
    env = target + (target > env ? attack : release) * (env - target);
    return env - dcOffset;
}

void Gate::process (float* left, float* right, int numSamples, GainMeter& meter) noexcept
{
    const Step step (*this);
    double env = envelope;
    applyKeyedGain (left, right, numSamples, meter, [&] (double key) noexcept { return step (key, env); });
    // Without this the next block would start again from the old envelope.
    envelope = env;
}

void Gate::processPair (double& left, double& right) noexcept
{
    const Step step (*this);
    applyKeyedGainToPair (left, right, [&] (double key) noexcept { return step (key, envelope); });
}

// ------------------------------------------------------------------------------------ compressor

Compressor::Step::Step (const Compressor& c) noexcept
    : threshold (c.thresholdDb.load (std::memory_order_relaxed)),
      slope (c.ratio.load (std::memory_order_relaxed)),
      attack (c.times.getAttackCoefficient()),
      release (c.times.getReleaseCoefficient())
{
}

// The offset keeps the logarithm finite for a key of 0: it reads about -500 dB, which the maximum
// turns into 0 dB over the threshold.
double Compressor::Step::operator() (double key, double& env) const noexcept
{
    // The level in dB above the threshold, smoothed, then (slope - 1) dB per dB of it.
    const double over = std::max (std::log (key + dcOffset) * decibelsPerNeper - threshold, 0.0) + dcOffset;
    env = over + (over > env ? attack : release) * (env - over);
    // With threshold -20 dB, slope 0.25 and a steady key of 1, the envelope settles at 20 dB and
    // the gain at -15 dB, about 0.178.
    return std::exp ((slope - 1.0) * (env - dcOffset) * nepersPerDecibel);
}

void Compressor::process (float* left, float* right, int numSamples, GainMeter& meter) noexcept
{
    const Step step (*this);
    double env = envelope;
    applyKeyedGain (left, right, numSamples, meter, [&] (double key) noexcept { return step (key, env); });
    envelope = env;
}

void Compressor::processPair (double& left, double& right) noexcept
{
    const Step step (*this);
    applyKeyedGainToPair (left, right, [&] (double key) noexcept { return step (key, envelope); });
}

// --------------------------------------------------------------------------------------- limiter

Limiter::Limiter()
    : times (AttackRelease::Law::limiter, 1.0, 10.0, 44100.0),
      ringLeft ((size_t) ringSize, 0.0),
      ringRight ((size_t) ringSize, 0.0)
{
    // Sets the look-ahead by the same rule as later calls: 44100 x 1 / 1000 = 44.1, cut to 44
    // samples.
    setAttack (1.0);
}

void Limiter::setThreshold (double dB) noexcept
{
    thresholdDb.store (dB, std::memory_order_relaxed);
    // The running envelope is not touched; it moves to a new threshold at the attack or release
    // speed, while reset puts it there at once.
    thresholdFactor.store (std::pow (10.0, dB / 20.0), std::memory_order_relaxed);
}

void Limiter::setAttack (double ms) noexcept
{
    // Written as "not above" so that a NaN also becomes 0.02 ms.
    if (! (ms > 0.02))
        ms = 0.02;

    times.setAttack (ms);
    const double samples = times.getSampleRate() * ms / 1000.0;
    // The limit is tested on the double, before the cast, because a value too large for an int has
    // no defined conversion. 100 ms at 44.1 kHz is 4410 samples and becomes 4095.
    lookAhead.store (samples >= (double) maxLookAhead ? maxLookAhead : juce::jmax (0, (int) samples),
                     std::memory_order_relaxed);
}

void Limiter::reset() noexcept
{
    // Envelope equal to threshold makes the first gain 1 for a signal below the threshold.
    envelope = heldPeak = thresholdFactor.load (std::memory_order_relaxed);
    holdCount = 0;
    writeIndex = 0;
    lastGain = 1.0;
    std::fill (ringLeft.begin(), ringLeft.end(), 0.0);
    std::fill (ringRight.begin(), ringRight.end(), 0.0);
}

Limiter::Step::Step (const Limiter& l) noexcept
    : threshold (l.thresholdFactor.load (std::memory_order_relaxed)),
      attack (l.times.getAttackCoefficient()),
      release (l.times.getReleaseCoefficient()),
      delay (l.lookAhead.load (std::memory_order_relaxed))
{
}

// Covers just the fields of Run; step writes the rings and lastGain straight to the members.
void Limiter::store (const Run& r) noexcept
{
    envelope = r.envelope;
    heldPeak = r.heldPeak;
    holdCount = r.holdCount;
    writeIndex = (int) r.writeIndex;
}

double Limiter::step (const Step& s, Run& r, double& left, double& right) noexcept
{
    constexpr unsigned int mask = (unsigned int) ringSize - 1u;
    const double l = left, rr = right;
    // Flooring the key at the threshold lets the envelope settle no lower than that, so quiet
    // input settles at gain 1 rather than being raised.
    const double key = std::max ({ std::abs (l), std::abs (rr), s.threshold });

    // A higher key takes over at once; otherwise the peak is held while it travels through the
    // delay. With a delay of 44, a peak written at sample 0 is held through sample 43 and replaced
    // by the current key at sample 44, as it leaves the ring.
    if (++r.holdCount >= s.delay || key > r.heldPeak)
    {
        r.heldPeak = key;
        r.holdCount = 0;
    }

    // At the default 1 ms attack, 44 steps bring the envelope to within about 1 % of the distance
    // to a held peak.
    r.envelope = r.heldPeak + (r.heldPeak > r.envelope ? s.attack : s.release) * (r.envelope - r.heldPeak);
    const double gain = s.threshold / r.envelope;

    // Written before the delayed sample is read, so that a look-ahead of 0 passes the current
    // sample instead of the one a whole ring earlier.
    const unsigned int w = r.writeIndex;
    ringLeft[w] = l;
    ringRight[w] = rr;
    // The unsigned difference wraps and the mask brings it back into the ring, which needs
    // ringSize to be a power of two: w = 10 with delay 44 reads index 4062.
    const unsigned int readIndex = (w - (unsigned int) s.delay) & mask;
    r.writeIndex = (w + 1u) & mask;

    // The gain goes to the delayed pair, not to the one that has just set the key.
    left = gain * ringLeft[readIndex];
    right = gain * ringRight[readIndex];
    lastGain = gain;
    return gain;
}

void Limiter::process (float* left, float* right, int numSamples, GainMeter& meter) noexcept
{
    const Step s (*this);
    Run r = load();

    for (int i = 0; i < numSamples; ++i)
    {
        double l = left[i], rr = right[i];
        meter.push (step (s, r, l, rr));
        left[i] = (float) l;
        right[i] = (float) rr;
    }

    store (r);
}

void Limiter::processPair (double& left, double& right) noexcept
{
    const Step s (*this);
    Run r = load();
    step (s, r, left, right);
    store (r);
}

} // namespace ovra::dynamics
