#pragma once

#include "dsp/blocks/Smoother.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>

namespace ovra
{

/** The output of the controller-like modulators: a target that events set, and the value written
    per control step, which glides towards it through the smoother until the two are within
    0.001 and then holds the exact target. Whether a value glides or holds is decided for each
    value, never for a whole block, so the values do not depend on how long the host's blocks
    are. The target is read anew for every value, since another thread may set it. Audio thread,
    allocation-free. */
struct SmoothedTarget
{
    static constexpr float settledDistance = 0.001f;

    /** The next value after current, heading for target. */
    static float next (Smoother& smoother, float target, float current) noexcept
    {
        return std::abs (target - current) > settledDistance ? smoother.smooth (target) : target;
    }

    /** Writes numValues values to out; current is the last value written before. */
    static void render (Smoother& smoother, const std::atomic<float>& target, float& current, float* out, int numValues) noexcept
    {
        if (target.load() == current)
        {
            juce::FloatVectorOperations::fill (out, current, numValues);
            return;
        }

        for (int i = 0; i < numValues; ++i)
            out[i] = current = next (smoother, target.load (std::memory_order_relaxed), current);
    }
};

} // namespace ovra
