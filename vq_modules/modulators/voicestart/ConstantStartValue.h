#pragma once

namespace ovra
{

/** The constant modulator's value: 0 in a gain chain, so that the voice gain becomes
    1 - intensity, and 1 in a pitch or pan chain, where the contribution is the intensity itself.
    No attributes and no stored state. Any thread. */
struct ConstantStartValue
{
    /** modulationMode: 0 gain, 1 pitch, 2 pan. */
    static constexpr float compute (int modulationMode) noexcept { return modulationMode == 0 ? 0.0f : 1.0f; }
};

} // namespace ovra
