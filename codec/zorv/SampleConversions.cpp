#include "codec/zorv/SampleConversions.h"

#include "codec/zorv/CpuFeatures.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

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

void int16ToFixedPoint (int* dst, const int16_t* src, int n) noexcept
{
    int i = 0;

#if defined(__SSE2__)
    // Interleaving zeros below the samples puts each one in the upper half of a 32-bit lane.
    const __m128i zero = _mm_setzero_si128();

    for (; i + 8 <= n; i += 8)
    {
        const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + i), _mm_unpacklo_epi16 (zero, v));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + i + 4), _mm_unpackhi_epi16 (zero, v));
    }
#endif

    for (; i < n; ++i)
        dst[i] = (int) ((uint32_t) (uint16_t) src[i] << 16);
}

void floatToInt16 (int16_t* dst, const float* src, int n) noexcept
{
    // The rule of JUCE's float to 16-bit little-endian converter, without its deprecated entry
    // point, except that it keeps -32768: JUCE clamps to +-32767, which would lose the one value
    // C1 maps below -1.
    constexpr double scale = 32767.0;

    for (int i = 0; i < n; ++i)
        dst[i] = (int16_t) juce::roundToInt (juce::jlimit (-32768.0, 32767.0, scale * (double) src[i]));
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

FloatScale detectFloatScale (const float* samples, int n) noexcept
{
    // The largest |k| whose C1 float is never an exact k' / 32768: C1 of v is
    // (v + v / 32768) / 32768 rounded to 24 bits, which lands on a whole k' only for |v| >= 32736.
    constexpr float largestUnsharedValue = 32735.0f;
    bool fixedOnly = false;

    for (int i = 0; i < n; ++i)
    {
        const float k = samples[i] * 32768.0f; // exact: a power of two

        if (! (k >= -32768.0f && k <= 32767.0f) || k != (float) (int) k)
            return FloatScale::codec;

        const float magnitude = std::abs (k);
        fixedOnly = fixedOnly || (magnitude >= 1.0f && magnitude <= largestUnsharedValue);
    }

    return fixedOnly ? FloatScale::fixedPoint : FloatScale::unknown;
}

void fixedPointToCodecScale (float* data, int n) noexcept
{
    const float k = int16ToFloatFactor();

    for (int i = 0; i < n; ++i)
        data[i] = (float) (int) (data[i] * 32768.0f) * k;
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
