#pragma once

namespace vennet
{
/** The running phase of one voice of a periodic source. The phase is never wrapped by its
    owners that count table positions: it grows until reset, and the increment is multiplied by
    the multiplier at each step. */
struct OscData
{
    double phase = 0.0;
    double increment = 0.0;
    double multiplier = 1.0;

    /** The phase before the step; the phase then moves on by increment times multiplier. */
    double tick() noexcept
    {
        const double p = phase;
        phase += increment * multiplier;
        return p;
    }
};
} // namespace vennet
