#pragma once

namespace ovra
{

/** Whether every one of the samples is a finite number. x - x is 0 for a finite x and NaN for an
    infinity or a NaN, so the sum stays 0 exactly when all are finite: one subtraction and one add
    a sample, with no branch, cheap enough for a check on every block. Any thread. */
inline bool allFinite (const float* data, int numSamples) noexcept
{
    float check = 0.0f;

    for (int i = 0; i < numSamples; ++i)
        check += data[i] - data[i];

    return check == 0.0f;
}

} // namespace ovra
