#pragma once

namespace ovra
{

/** The constant-power pan law: pan in percent (-100 full left, +100 full right); the squared gains
    of both channels always add up to 2, and a centred pan is exactly 1. Pure, any thread. */
struct ConstantPowerPan
{
    static float getGain (float pan, bool leftChannel) noexcept;
};

} // namespace ovra
