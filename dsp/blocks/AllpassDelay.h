#pragma once

#include <cmath>

namespace ovra
{
/** A first-order allpass (z^-1 - k) / (1 - k z^-1): a phase shift that leaves the magnitude
    alone. Two floats, the coefficient and the state; the owner writes the coefficient directly
    and sets the state to 0 to reset. Single precision throughout, no locks: owned by one voice of
    one node, which renders it on the audio thread. */
struct AllpassDelay
{
    /** One step: y = s - k x, then s = k y + x. */
    float process (float x) noexcept
    {
        const float y = state - coefficient * x;
        state = coefficient * y + x;
        return y;
    }

    void processBlock (float* data, int numSamples) noexcept
    {
        // Local copies so the compiler keeps the recursion in registers.
        const float k = coefficient;
        float s = state;

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = data[i];
            const float y = s - k * x;
            s = k * y + x;
            data[i] = y;
        }

        // A sample that is not finite would stay in the recursion for good.
        state = std::isfinite (s) ? s : 0.0f;
    }

    void clear() noexcept { state = 0.0f; }

    float coefficient = 0.0f;
    float state = 0.0f;
};
} // namespace ovra
