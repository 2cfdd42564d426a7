// Vector form of the "Diff" interpolation: four regular groups per step. Compiled with SSSE3 and
// SSE4.1 enabled; called only after a run-time check of the processor.
#include "codec/zorv/DiffInterpolation.h"

#if defined(__SSSE3__) && defined(__SSE4_1__)
#include <smmintrin.h>
#include <tmmintrin.h>

namespace zorv::diff
{
void reconstructVector (int16_t* out, const int16_t* anchors, const int16_t* residuals, int n) noexcept
{
    const int groups = n / 4;
    const int firstTruncatingGroup = groups - 8;

    // Spreads six residuals (three per group) over two groups, leaving the anchor lanes at 0.
    const __m128i spread = _mm_setr_epi8 ((char) 0x80, (char) 0x80, 0, 1, 2, 3, 4, 5,
                                          (char) 0x80, (char) 0x80, 6, 7, 8, 9, 10, 11);
    int j = 0;

    for (; j + 4 <= firstTruncatingGroup; j += 4)
    {
        const __m128i a0 = _mm_cvtepi16_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (anchors + j)));
        const __m128i a1 = _mm_cvtepi16_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (anchors + j + 1)));
        const __m128i three0 = _mm_add_epi32 (_mm_add_epi32 (a0, a0), a0);
        const __m128i three1 = _mm_add_epi32 (_mm_add_epi32 (a1, a1), a1);
        const __m128i y1 = _mm_srai_epi32 (_mm_add_epi32 (a1, three0), 2);
        const __m128i y2 = _mm_srai_epi32 (_mm_add_epi32 (a1, a0), 1);
        const __m128i y3 = _mm_srai_epi32 (_mm_add_epi32 (a0, three1), 2);

        const __m128i p = _mm_packs_epi32 (a0, y1); // a0 of groups 0-3, then y1 of groups 0-3
        const __m128i q = _mm_packs_epi32 (y2, y3);
        const __m128i lo = _mm_unpacklo_epi16 (p, q); // a0 y2 pairs
        const __m128i hi = _mm_unpackhi_epi16 (p, q); // y1 y3 pairs
        __m128i first = _mm_unpacklo_epi16 (lo, hi);  // groups j, j + 1
        __m128i second = _mm_unpackhi_epi16 (lo, hi); // groups j + 2, j + 3

        if (residuals != nullptr)
        {
            const int16_t* r = residuals + 3 * j;
            const __m128i r0 = _mm_shuffle_epi8 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (r)), spread);
            const __m128i r1 = _mm_shuffle_epi8 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (r + 6)), spread);
            first = _mm_sub_epi16 (first, r0);
            second = _mm_sub_epi16 (second, r1);
        }

        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + 4 * j), first);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + 4 * j + 8), second);
    }

    reconstructTail (out, anchors, residuals, n, j);
}
} // namespace zorv::diff

#else

namespace zorv::diff
{
void reconstructVector (int16_t* out, const int16_t* anchors, const int16_t* residuals, int n) noexcept
{
    reconstructScalar (out, anchors, residuals, n);
}
} // namespace zorv::diff

#endif
