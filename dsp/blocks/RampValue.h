#pragma once

#include <cmath>
#include <climits>

namespace ovra
{

/** A linear parameter ramp in the layout compiled DSP code expects ("sfloat" for float,
    "sdouble" for double): value, targetValue, delta, stepDivider, numSteps, stepsToDo, in this
    order. No lock; one thread owns a ramp.
*/
template <typename FloatType>
struct RampValue
{
    FloatType value = 0;
    FloatType targetValue = 0;
    FloatType delta = 0;
    FloatType stepDivider = 0;
    int numSteps = 0;
    int stepsToDo = 0;

    /** Jumps to the target and stops the ramp. */
    void reset() noexcept
    {
        value = targetValue;
        delta = 0;
        stepsToDo = 0;
    }

    /** Ramp length: trunc (1000 / first * second) steps. A length that is not a positive number
        of steps that fits an int makes every set a jump. */
    void prepare (double first, double second) noexcept
    {
        const auto steps = 1000.0 / first * second;
        numSteps = (steps >= 1.0 && steps < (double) INT_MAX) ? (int) steps : 0;

        if (numSteps > 0)
            stepDivider = (FloatType) (1.0 / numSteps);
    }

    void set (FloatType newTarget) noexcept
    {
        if (numSteps > 0)
        {
            targetValue = newTarget;
            delta = (newTarget - value) * stepDivider;
            stepsToDo = numSteps;
        }
        else
        {
            value = targetValue = newTarget;
            stepsToDo = 0;
        }
    }

    FloatType get() const noexcept { return value; }

    /** Returns the value on entry, then takes one step. */
    FloatType advance() noexcept
    {
        const auto v = value;

        if (stepsToDo > 0)
        {
            --stepsToDo;
            value += delta;
        }

        return v;
    }
};

using RampFloat = RampValue<float>;
using RampDouble = RampValue<double>;

} // namespace ovra
