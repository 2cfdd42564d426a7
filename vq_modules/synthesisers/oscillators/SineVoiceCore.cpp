/*
 * Turns note and tuning settings into a step through a one-cycle sine table, reads the table with
 * linear interpolation and bends finished samples with a saturating curve. The tuning ratio goes
 * into the phase increment, which feeds the render loop together with a start phase; the caller
 * keeps the phase between blocks. The shaper is a separate stage: it limits the amount first and
 * only then derives k, because k divides by 1 - a.
 */
#include "vq_modules/synthesisers/oscillators/SineVoiceCore.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace ovra
{

double SineVoiceCore::computeFrequencyRatio (bool useFrequencyRatio, int octaveTranspose, int semiTones,
                                             float coarseRatio, float fineRatio) noexcept
{
    if (! useFrequencyRatio)
        return std::pow (2.0, (double) octaveTranspose + (double) semiTones / 12.0);

    const auto c = (double) coarseRatio - 1.0;

    if (std::isnan (c))
        return 1.0;

    if (c == 0.0)
        return 1.0 + fineRatio;

    if (c > 0.0)
        return (c + 1.0) + fineRatio;

    // Coarse values below 1 act as octaves down: coarse 0 gives c = -1 and so 0.5 + fine.
    return std::pow (2.0, c) + fineRatio;
}

double SineVoiceCore::computePhaseIncrement (double noteNumber, double sampleRate, double frequencyRatio,
                                             double globalPitchFactor) noexcept
{
    // Note 69 at 44100 Hz with both factors at 1 steps 440 / 44100 * 2048, about 20.4 entries.
    return std::pow (2.0, (noteNumber - 69.0) / 12.0) * 440.0 / sampleRate * (double) tableSize * frequencyRatio
           * globalPitchFactor;
}

double SineVoiceCore::getStartPhase (int startOffset) noexcept
{
    return (double) (startOffset & tableMask);
}

void SineVoiceCore::render (const float* table, double& phase, double increment, const float* pitch, float* out,
                            int numSamples) noexcept
{
    constexpr auto cycle = (double) tableSize;
    auto p = phase;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto n = (int) p;
        const auto f = (float) (p - (double) n);
        // The mask makes entry 0 follow entry 2047, so the table needs no extra guard value.
        out[i] = (1.0f - f) * table[n & tableMask] + f * table[(n + 1) & tableMask];

        p += pitch != nullptr ? (double) pitch[i] * increment : increment;

        if (p >= cycle)
            p -= cycle;
    }

    // An increment beyond a whole cycle per sample (extreme pitch modulation) leaves more than one
    // cycle to take off; the mask kept the reads in the table meanwhile.
    if (! (p >= 0.0 && p < cycle))
        p = std::isfinite (p) ? p - cycle * std::floor (p / cycle) : 0.0;

    phase = p;
}

float SineShaper::getAudioAmount (float amount) noexcept
{
    // NaN fails both comparisons and ends up as 0, which leaves the samples untouched.
    if (amount >= 1.0f)
        return maximumAudioAmount;

    return amount > 0.0f ? amount : 0.0f;
}

float SineShaper::getCoefficient (float a) noexcept
{
    return (a + a) / (1.0f - a);
}

float SineShaper::getDisplayAmount (float amount) noexcept
{
    return juce::jlimit (0.0f, maximumDisplayAmount, amount);
}

void SineShaper::process (float* data, int numSamples, float amount) noexcept
{
    const auto a = getAudioAmount (amount);

    if (a == 0.0f)
        return;

    const auto k = getCoefficient (a);
    // The gain 1 + k keeps full scale where it is: for a = 0.5, k is 2, so 1 stays 1 while 0.5
    // becomes 1.5 / 2 = 0.75.
    const auto gain = 1.0f + k;

    for (int i = 0; i < numSamples; ++i)
        data[i] = gain * data[i] / (1.0f + k * std::abs (data[i]));
}

void SineShaper::fillDisplayTable (float* table, float k) noexcept
{
    for (int i = 0; i < displaySize; ++i)
    {
        const auto s = std::sin ((float) i * juce::MathConstants<float>::pi / 64.0f);
        table[i] = (k + 1.0f) * s / (std::abs (s) * k + 1.0f);
    }
}

} // namespace ovra
