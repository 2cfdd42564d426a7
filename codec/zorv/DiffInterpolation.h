#pragma once

#include <cstdint>

// The interpolation of the "Diff" sub-block form, shared by encoder and decoder so both use the
// same rounding. n is a power of two from 32 to 4096; there are n/4 + 1 anchors (x[0], x[4], ...,
// x[n-8], x[n-4], x[n-1]) and n - n/4 - 1 residuals at the other positions. Allocation-free.
namespace zorv::diff
{
inline constexpr int numAnchors (int n) noexcept { return n / 4 + 1; }
inline constexpr int numResiduals (int n) noexcept { return n - n / 4 - 1; }

/** Collects the anchors of n samples. */
void gatherAnchors (int16_t* anchors, const int16_t* x, int n) noexcept;

/** Interpolates the anchors into out[0..n) and, when residuals is not null, subtracts them at
    the non-anchor positions (16-bit wrap-around). Picks the vector form when available. */
void reconstruct (int16_t* out, const int16_t* anchors, const int16_t* residuals, int n) noexcept;
void reconstructScalar (int16_t* out, const int16_t* anchors, const int16_t* residuals, int n) noexcept;
void reconstructVector (int16_t* out, const int16_t* anchors, const int16_t* residuals, int n) noexcept;

/** Residuals y - x at the non-anchor positions, given the interpolation y of x's anchors. */
void computeResiduals (int16_t* residuals, const int16_t* interpolated, const int16_t* x, int n) noexcept;

/** Scalar interpolation of the regular groups [firstGroup, n/4 - 1) and the final group. */
void reconstructTail (int16_t* out, const int16_t* anchors, const int16_t* residuals, int n, int firstGroup) noexcept;
} // namespace zorv::diff
