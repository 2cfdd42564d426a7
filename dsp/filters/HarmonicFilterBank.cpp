/*
 * Filters the left channel through a chain of bell bands at the multiples of one base frequency
 * and writes the result to both channels. tune places the bands and limits how many run,
 * setBandGain shapes one of them, and process runs the active ones in series. setNumBands only
 * leaves a request, which the next tune or process takes up.
 */
#include "dsp/filters/HarmonicFilterBank.h"

#include <cmath>

namespace ovra
{

void HarmonicFilterBand::updateCoefficients() noexcept
{
    // The gain at a band's centre is 1 + m1 / k = A * A, so with A from setBandGain 12 dB gives
    // about 3.98. At 0 dB m1 is 0 and the band passes its input unchanged.
    k = 1.0f / (A * q);
    m1 = (A * A - 1.0f) * k;
    a1 = 1.0f / ((k + g) * g + 1.0f);
    a2 = a1 * g;
    a3 = a2 * g;
}

void HarmonicFilterBank::setNumBands (int n) noexcept
{
    const int clamped = juce::jlimit (1, maxBands, n);
    numBands.store (clamped, std::memory_order_relaxed);
    // Published last with release order, so whoever takes the request also sees numBands. The
    // clamp keeps it at 1 or more, which leaves -1 free to mean no request.
    pendingBands.store (clamped, std::memory_order_release);
}

void HarmonicFilterBank::applyPendingBandCount() noexcept
{
    const int n = pendingBands.exchange (-1, std::memory_order_acquire);

    if (n < 0)
        return;

    numActiveBands.store (n, std::memory_order_relaxed);

    for (int i = 0; i < n; ++i)
        bands[(size_t) i].ic1eq = bands[(size_t) i].ic2eq = 0.0f;
}

void HarmonicFilterBank::tune (double frequency) noexcept
{
    applyPendingBandCount();

    const double rate = sampleRate.load (std::memory_order_relaxed);
    baseFrequency = frequency;

    // Round to nearest with ties to even, as the default floating-point rounding mode does.
    const int n = juce::jlimit (1, maxBands, (int) std::nearbyint (rate * 0.4 / frequency));
    // A base of 1000 Hz at 44100 Hz gives 17.64, hence 18 bands up to 18 kHz if maxBands and
    // numBands allow it.
    numActiveBands.store (juce::jmin (n, numBands.load (std::memory_order_relaxed)), std::memory_order_relaxed);

    const auto bankQ = (float) q.load (std::memory_order_relaxed);

    for (int i = 0; i < maxBands; ++i)
    {
        auto& b = bands[(size_t) i];
        const double f = frequency * (i + 1);
        b.g = std::tan (juce::MathConstants<float>::pi * (float) (f / rate));
        b.q = bankQ;
        b.updateCoefficients();
    }
}

void HarmonicFilterBank::setBandGain (int band, float decibels) noexcept
{
    if (! juce::isPositiveAndBelow (band, maxBands))
        return;

    auto& b = bands[(size_t) band];

    if (decibels == b.gainDecibels)
        return;

    b.gainDecibels = decibels;
    b.A = std::pow (10.0f, decibels / 40.0f);
    b.updateCoefficients();
}

void HarmonicFilterBank::clearState() noexcept
{
    const int n = numActiveBands.load (std::memory_order_relaxed);

    for (int i = 0; i < n; ++i)
        bands[(size_t) i].ic1eq = bands[(size_t) i].ic2eq = 0.0f;
}

void HarmonicFilterBank::process (juce::AudioSampleBuffer& buffer, int startSample, int numSamples) noexcept
{
    applyPendingBandCount();

    if (buffer.getNumChannels() < 2)
        return;

    buffer.setNotClear();
    float* l = buffer.getWritePointer (0, startSample);
    float* r = buffer.getWritePointer (1, startSample);
    const int n = numActiveBands.load (std::memory_order_relaxed);

    for (int s = 0; s < numSamples; ++s)
    {
        float x = l[s];

        for (int i = 0; i < n; ++i)
        {
            auto& b = bands[(size_t) i];
            const float v3 = x - b.ic2eq;
            const float v1 = b.a1 * b.ic1eq + b.a2 * v3;
            const float v2 = b.ic2eq + b.a2 * b.ic1eq + b.a3 * v3;
            b.ic1eq = 2.0f * v1 - b.ic1eq;
            b.ic2eq = 2.0f * v2 - b.ic2eq;
            // The sum is the next band's input, so the gains of overlapping bands multiply.
            x = x + b.m1 * v1;
        }

        l[s] = r[s] = x;
    }
}

} // namespace ovra
