#include "codec/zorv/SampleConversions.h"

#include "codec/zorv/CpuFeatures.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zorv::conversions
{
float int16ToFloatFactor() noexcept
{
    return 1.0f / 32767.0f;
}

void int16ToFloatScalar (float* dst, const int16_t* src, int n) noexcept
{
    const float k = int16ToFloatFactor();
    for (int i = 0; i < n; ++i)
        dst[i] = (float) src[i] * k;
}

void int16ToFloat (float* dst, const int16_t* src, int n) noexcept
{
    const bool aligned = ((reinterpret_cast<uintptr_t> (dst) | reinterpret_cast<uintptr_t> (src)) & 15) == 0;

    if (aligned && cpu::hasVectorCodecSupport())
        int16ToFloatVector (dst, src, n);
    else
        int16ToFloatScalar (dst, src, n);
}

void floatToInt16 (int16_t* dst, const float* src, int n) noexcept
{
    // The rule of JUCE's float to 16-bit little-endian converter, without its deprecated entry point.
    constexpr double maxValue = 32767.0;

    for (int i = 0; i < n; ++i)
        dst[i] = (int16_t) juce::roundToInt (juce::jlimit (-maxValue, maxValue, maxValue * (double) src[i]));
}

void floatToInt16WithShift (int16_t* dst, const float* src, int n, uint8_t shift) noexcept
{
    if (shift == 0)
        return;

    const float scale = (float) (1 << shift);

    for (int i = 0; i < n; ++i)
    {
        const float v = (scale * src[i]) * 32767.0f;
        // Clamp only to keep the conversion defined; in-range chunks never get near the limits.
        const float limited = juce::jlimit (-2147483520.0f, 2147483520.0f, v);
        dst[i] = (int16_t) (uint16_t) (uint32_t) (int32_t) limited;
    }
}

void int16ToFloatWithShift (float* dst, const int16_t* src, int n, uint8_t shift) noexcept
{
    if (shift == 0)
    {
        int16ToFloat (dst, src, n);
        return;
    }

    const float divisor = (float) (1 << shift) * 32767.0f;

    for (int i = 0; i < n; ++i)
        dst[i] = (float) src[i] / divisor;
}

void undoShift (float* data, int n, uint8_t shift) noexcept
{
    if (shift != 0 && n > 0)
        juce::FloatVectorOperations::multiply (data, 1.0f / (float) (1 << shift), n);
}

void flattenToInt16 (int16_t* dst, const float* src, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float limited = juce::jlimit (-2147483520.0f, 2147483520.0f, src[i] * 32767.0f);
        dst[i] = (int16_t) (uint16_t) (uint32_t) (int32_t) limited;
    }
}

int16_t trueInt16Value (int16_t stored, uint8_t shift) noexcept
{
    if (shift == 0)
        return stored;

    float x;
    int16ToFloatWithShift (&x, &stored, 1, shift);
    int16_t v;
    floatToInt16 (&v, &x, 1);
    return v;
}
} // namespace zorv::conversions
