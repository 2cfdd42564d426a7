/*
 * Turns pan into an angle from 0 to a quarter turn: pan 50 gives about 0.54 left and 1.31 right.
 */
#include "dsp/blocks/ConstantPowerPan.h"

#include <algorithm>
#include <cmath>

namespace ovra
{

float ConstantPowerPan::getGain (float pan, bool leftChannel) noexcept
{
    if (pan == 0.0f)
        return 1.0f;

    const auto p = std::clamp (pan / 100.0f, -1.0f, 1.0f);
    const auto angle = (p + 1.0f) * 3.1415927f * 0.25f;
    return (leftChannel ? std::cos (angle) : std::sin (angle)) * 1.4142135f;
}

} // namespace ovra
