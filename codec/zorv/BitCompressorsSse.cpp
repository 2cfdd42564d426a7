// Vector unpacking of the biased packers. This file is compiled with SSSE3 and SSE4.1 enabled;
// its functions are only called after a run-time check of the processor (see CpuFeatures).
#include "codec/zorv/BiasedPacking.h"
#include "codec/zorv/BitCompressorKernels.h"

#if defined(__SSSE3__) && defined(__SSE4_1__)
#include <smmintrin.h>
#include <tmmintrin.h>

namespace zorv::BitCompressors::kernels
{
namespace
{
// Logical byte j of the most-significant-first bit sequence lives at memory byte j ^ 1, because
// every 16-bit word is stored low byte first.
constexpr int memoryIndex (int logicalByte) { return logicalByte ^ 1; }

/** Codes of up to 12 bits starting at any bit span at most two logical bytes: gather them into
    16-bit lanes, move each code to the top by a per-lane multiply and shift it down. */
template <int W, typename Scheme>
void decompress16BitLanes (int16_t* dst, const uint8_t* src, int32_t n, int32_t totalBytes) noexcept
{
    constexpr int stepBytes = W; // eight codes of W bits
    alignas (16) int8_t shuffle[16];
    alignas (16) int16_t multipliers[8];

    for (int i = 0; i < 8; ++i)
    {
        const int b = i * W, j0 = b / 8, sh = b % 8;
        shuffle[2 * i] = (int8_t) memoryIndex (j0 + 1);
        shuffle[2 * i + 1] = (int8_t) memoryIndex (j0);
        multipliers[i] = (int16_t) (1 << sh);
    }

    const __m128i shuffleMask = _mm_load_si128 (reinterpret_cast<const __m128i*> (shuffle));
    const __m128i multiplier = _mm_load_si128 (reinterpret_cast<const __m128i*> (multipliers));
    const __m128i bias = _mm_set1_epi16 ((short) Scheme::bias);

    constexpr int groupValues = Scheme::groupBits / W;
    const int32_t fullSteps = ((n / groupValues) * groupValues) / 8;
    int32_t step = 0;

    for (; step < fullSteps && step * stepBytes + 16 <= totalBytes; ++step)
    {
        const __m128i raw = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + step * stepBytes));
        __m128i lanes = _mm_shuffle_epi8 (raw, shuffleMask);
        lanes = _mm_mullo_epi16 (lanes, multiplier);
        lanes = _mm_srli_epi16 (lanes, 16 - W);
        lanes = _mm_sub_epi16 (lanes, bias);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + step * 8), lanes);
    }

    Scheme::decompressFrom (dst, src, (step * 8) / groupValues, n);
}

/** Fourteen-bit codes can span three logical bytes: gather them into 32-bit lanes instead. */
void decompress14 (int16_t* dst, const uint8_t* src, int32_t n, int32_t totalBytes) noexcept
{
    using Scheme = detail::FourteenBitScheme;
    alignas (16) int8_t shuffles[2][16];
    alignas (16) int32_t multipliers[4];

    for (int i = 0; i < 8; ++i)
    {
        const int b = i * 14, j0 = b / 8, sh = b % 8, lane = i % 4;
        int8_t* s = shuffles[i / 4];
        s[4 * lane] = (int8_t) 0x80;
        s[4 * lane + 1] = (int8_t) memoryIndex (j0 + 2);
        s[4 * lane + 2] = (int8_t) memoryIndex (j0 + 1);
        s[4 * lane + 3] = (int8_t) memoryIndex (j0);
        multipliers[lane] = 1 << sh;
    }

    const __m128i lowMask = _mm_load_si128 (reinterpret_cast<const __m128i*> (shuffles[0]));
    const __m128i highMask = _mm_load_si128 (reinterpret_cast<const __m128i*> (shuffles[1]));
    const __m128i multiplier = _mm_load_si128 (reinterpret_cast<const __m128i*> (multipliers));
    const __m128i bias = _mm_set1_epi16 ((short) Scheme::bias);

    const int32_t groups = n / 8;
    int32_t g = 0;

    for (; g < groups && g * 14 + 16 <= totalBytes; ++g)
    {
        const __m128i raw = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + g * 14));
        __m128i lo = _mm_srli_epi32 (_mm_mullo_epi32 (_mm_shuffle_epi8 (raw, lowMask), multiplier), 18);
        __m128i hi = _mm_srli_epi32 (_mm_mullo_epi32 (_mm_shuffle_epi8 (raw, highMask), multiplier), 18);
        const __m128i codes = _mm_packus_epi32 (lo, hi);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + g * 8), _mm_sub_epi16 (codes, bias));
    }

    Scheme::decompressFrom (dst, src, g, n);
}

int32_t bytesFor (int w, int32_t n) noexcept
{
    switch (w)
    {
        case 6: return (6 * n) / 8 + 2 * (n % 8);
        case 10: return (5 * n) / 4 + 2 * (n % 8);
        case 12: return (6 * n) / 4 + (n % 4);
        default: return (14 * n) / 8 + 2 * (n % 8);
    }
}
} // namespace

void decompressSixBitVector (int16_t* d, const uint8_t* s, int32_t n) noexcept
{
    decompress16BitLanes<6, detail::SixBitScheme> (d, s, n, bytesFor (6, n));
}

void decompressTenBitVector (int16_t* d, const uint8_t* s, int32_t n) noexcept
{
    decompress16BitLanes<10, detail::TenBitScheme> (d, s, n, bytesFor (10, n));
}

void decompressTwelveBitVector (int16_t* d, const uint8_t* s, int32_t n) noexcept
{
    decompress16BitLanes<12, detail::TwelveBitScheme> (d, s, n, bytesFor (12, n));
}

void decompressFourteenBitVector (int16_t* d, const uint8_t* s, int32_t n) noexcept
{
    decompress14 (d, s, n, bytesFor (14, n));
}
} // namespace zorv::BitCompressors::kernels

#else

// Built without the vector flags: the vector entry points fall back to the scalar forms.
namespace zorv::BitCompressors::kernels
{
void decompressSixBitVector (int16_t* d, const uint8_t* s, int32_t n) noexcept { decompressSixBitScalar (d, s, n); }
void decompressTenBitVector (int16_t* d, const uint8_t* s, int32_t n) noexcept { decompressTenBitScalar (d, s, n); }
void decompressTwelveBitVector (int16_t* d, const uint8_t* s, int32_t n) noexcept { decompressTwelveBitScalar (d, s, n); }
void decompressFourteenBitVector (int16_t* d, const uint8_t* s, int32_t n) noexcept { decompressFourteenBitScalar (d, s, n); }
} // namespace zorv::BitCompressors::kernels

#endif
