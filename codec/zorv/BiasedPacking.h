#pragma once

#include <cstdint>

// The shared scheme of the biased packers (6, 10, 12 and 14 bits): groups of G values biased by
// 2^(W-1) - 1, their W-bit codes written most significant bit first and cut into 16-bit words
// stored little-endian; values that do not fill a group follow as raw 16-bit values.
namespace zorv::BitCompressors::detail
{
inline void writeLE16 (uint8_t* p, uint16_t v) noexcept
{
    p[0] = (uint8_t) (v & 0xFF);
    p[1] = (uint8_t) (v >> 8);
}

inline uint16_t readLE16 (const uint8_t* p) noexcept
{
    return (uint16_t) (p[0] | (p[1] << 8));
}

template <int W, int G>
struct Biased
{
    static constexpr int bias = (1 << (W - 1)) - 1;
    static constexpr int groupBits = W * G;
    static constexpr int groupWords = groupBits / 16;
    static constexpr int groupBytes = groupBits / 8;
    static constexpr uint32_t mask = (1u << W) - 1u;

    static void compress (uint8_t* dst, const int16_t* src, int32_t n) noexcept
    {
        const int32_t groups = n / G;

        for (int32_t g = 0; g < groups; ++g)
        {
            unsigned __int128 acc = 0;

            for (int i = 0; i < G; ++i)
                acc = (acc << W) | (((uint32_t) (uint16_t) (src[i] + bias)) & mask);

            for (int k = 0; k < groupWords; ++k)
                writeLE16 (dst + 2 * k, (uint16_t) (acc >> (groupBits - 16 * (k + 1))));

            src += G;
            dst += groupBytes;
        }

        for (int32_t i = 0; i < n - groups * G; ++i)
            writeLE16 (dst + 2 * i, (uint16_t) src[i]);
    }

    static void decompressGroup (int16_t* dst, const uint8_t* src) noexcept
    {
        unsigned __int128 acc = 0;

        for (int k = 0; k < groupWords; ++k)
            acc = (acc << 16) | readLE16 (src + 2 * k);

        for (int i = 0; i < G; ++i)
            dst[i] = (int16_t) (uint16_t) ((uint32_t) (acc >> (groupBits - W * (i + 1))) & mask) - bias;
    }

    /** Unpacks groups firstGroup.. and then the raw tail. */
    static void decompressFrom (int16_t* dst, const uint8_t* src, int32_t firstGroup, int32_t n) noexcept
    {
        const int32_t groups = n / G;

        for (int32_t g = firstGroup; g < groups; ++g)
            decompressGroup (dst + g * G, src + g * groupBytes);

        const uint8_t* tail = src + groups * groupBytes;

        for (int32_t i = groups * G; i < n; ++i)
            dst[i] = (int16_t) readLE16 (tail + 2 * (i - groups * G));
    }
};

using SixBitScheme = Biased<6, 8>;
using TenBitScheme = Biased<10, 8>;
using TwelveBitScheme = Biased<12, 4>;
using FourteenBitScheme = Biased<14, 8>;
} // namespace zorv::BitCompressors::detail
