#pragma once

#include "dsp/blocks/Smoother.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>

namespace ovra
{

/** The output of the controller-like modulators: a target that events set, and the value written
    per control step, which glides towards it through the smoother until the two are within
    0.001 and then holds the exact target. The target is read anew for every value, since another
    thread may set it. Audio thread, allocation-free. */
struct SmoothedTarget
{
    static constexpr float settledDistance = 0.001f;

    /** Writes numValues values to out; current is the last value written before. */
    static void render (Smoother& smoother, const std::atomic<float>& target, float& current, float* out, int numValues) noexcept
    {
        if (std::abs (target.load() - current) > settledDistance)
        {
            for (int i = 0; i < numValues; ++i)
            {
                current = smoother.smooth (target.load (std::memory_order_relaxed));
                out[i] = current;
            }
        }
        else
        {
            current = target.load();
            juce::FloatVectorOperations::fill (out, current, numValues);
        }
    }
};

} // namespace ovra
