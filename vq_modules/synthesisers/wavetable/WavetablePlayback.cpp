/*
 * Plays one looping cycle from a stack of tables, blending the two tables around the position and
 * scaling by their blended peaks and the slider gain. start() sets the sound and rewinds the
 * phase; each render() with a sound continues from the phase the last one stored. A null sound
 * renders silence.
 */
#include "vq_modules/synthesisers/wavetable/WavetablePlayback.h"

#include "vq_modules/synthesisers/wavetable/WavetableGainCache.h"

#include <cmath>

namespace ovra
{

void WavetablePlayback::start (const WavetableData* s, double phaseIncrement) noexcept
{
    sound = s;
    phase = 0.0;
    increment = phaseIncrement;
    displayTableIndex.store (0, std::memory_order_relaxed);
}

void WavetablePlayback::render (float* out, int numSamples, const float* pitch, const float* positions,
                                float constantPosition, WavetableGainCache& gain) noexcept
{
    if (sound == nullptr)
    {
        juce::FloatVectorOperations::clear (out, numSamples);
        return;
    }

    const auto numTables = sound->getNumTables();
    const auto size = sound->getSamplesPerTable();
    const auto cycle = (double) size;
    const auto lastTable = numTables - 1;
    const auto normalise = 1.0f / sound->getMaximumPeak();
    auto p = phase;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = positions != nullptr ? positions[i] : constantPosition;
        const auto x = juce::jlimit (0.0f, 1.0f, v);
        const auto pos = (float) lastTable * x;
        const auto lo = (int) pos;
        // With 64 tables, x = 0.5 gives pos 31.5: tables 31 and 32, u = 0.5. At x = 1 hi stays on
        // the last table, so no read passes the stack.
        const auto hi = lo + 1 < lastTable ? lo + 1 : lastTable;
        const auto u = pos - (float) lo;

        const auto n = (int) p;
        const auto i0 = n < size ? n : 0;
        // The sample after the last is the first, since a table is one closed cycle.
        const auto i1 = i0 + 1 < size ? i0 + 1 : 0;

        if (i0 + 1 >= size)
            displayTableIndex.store (juce::roundToInt ((float) lastTable * x), std::memory_order_relaxed);

        // Tables are stored at a peak of 1, so the blended peaks bring back their levels.
        const auto g = gain.getGain (v) * (sound->getPeak (lo) * (1.0f - u) + sound->getPeak (hi) * u);

        const auto f = (float) (p - (double) n);
        const auto* tLo = sound->getTable (lo);
        const auto a = (1.0f - f) * tLo[i0] + f * tLo[i1];
        auto w = a;

        if (hi != lo)
        {
            const auto* tHi = sound->getTable (hi);
            const auto b = (1.0f - f) * tHi[i0] + f * tHi[i1];
            w = b * u + (1.0f - u) * a;
        }

        out[i] = normalise * (w * g);

        // With 2048 samples per table, phase 2047.5 plus 1 wraps to 0.5; keeping the fraction
        // keeps the pitch exact.
        p += pitch != nullptr ? (double) pitch[i] * increment : increment;

        if (p >= cycle)
            p -= cycle;

        // More than a cycle per sample, a negative or a non-finite pitch: the next read must still
        // land inside the table.
        if (! (p >= 0.0 && p < cycle))
            p = std::isfinite (p) ? p - cycle * std::floor (p / cycle) : 0.0;
    }

    phase = p;
}

} // namespace ovra
