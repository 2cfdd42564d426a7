#include "vq_core/util/RampHelpers.h"

#include <cmath>

namespace ovra
{

void setTargetAndRampLength (LinearSmoothedValue& value, float target, double sampleRate, double seconds) noexcept
{
    const int steps = (int) std::floor (sampleRate * seconds);

    if (target == value.getTargetValue() && steps == value.stepsToTarget)
        return;

    value.stepsToTarget = steps;

    const float current = value.getCurrentValue();

    // reset() stores the step count (and snaps to the old target); put the current value back and
    // ramp from there, as JUCE's setTargetValue does with that step count.
    value.reset (steps);
    value.setCurrentAndTargetValue (current);

    if (steps > 0)
        value.setTargetValue (target);
    else
        value.setCurrentAndTargetValue (target);
}

} // namespace ovra
