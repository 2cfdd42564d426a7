// Vector form of the 16-bit to float conversion. Compiled with SSSE3 and SSE4.1 enabled; called
// only after a run-time check of the processor.
#include "codec/zorv/SampleConversions.h"

#if defined(__SSE4_1__)
#include <smmintrin.h>

namespace zorv::conversions
{
void int16ToFloatVector (float* dst, const int16_t* src, int n) noexcept
{
    const __m128 k = _mm_set1_ps (int16ToFloatFactor());
    int i = 0;

    for (; i + 8 <= n; i += 8)
    {
        const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i));
        const __m128 lo = _mm_cvtepi32_ps (_mm_cvtepi16_epi32 (v));
        const __m128 hi = _mm_cvtepi32_ps (_mm_cvtepi16_epi32 (_mm_srli_si128 (v, 8)));
        _mm_storeu_ps (dst + i, _mm_mul_ps (lo, k));
        _mm_storeu_ps (dst + i + 4, _mm_mul_ps (hi, k));
    }

    int16ToFloatScalar (dst + i, src + i, n - i);
}
} // namespace zorv::conversions

#else

namespace zorv::conversions
{
void int16ToFloatVector (float* dst, const int16_t* src, int n) noexcept { int16ToFloatScalar (dst, src, n); }
} // namespace zorv::conversions

#endif
