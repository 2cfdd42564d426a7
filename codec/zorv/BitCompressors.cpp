/*
 * Packs runs of signed 16-bit values at ten fixed widths and unpacks them again. An encoder goes
 * from getRequiredBitWidth through PackerTable to a packer's compress; a decoder starts from a
 * stored width and goes straight to decompress. Widths 6, 10, 12 and 14 use shared schemes, and
 * their unpacking runs through a kernel chosen for the processor; the other widths are coded here
 * directly. The packers do not check that values fit, so the width must come from the values being
 * packed.
 */
#include "codec/zorv/BitCompressors.h"

#include "codec/zorv/BiasedPacking.h"
#include "codec/zorv/BitCompressorKernels.h"
#include "codec/zorv/CpuFeatures.h"

#include <cstring>

namespace zorv
{
// One pass collects three facts, then the narrowest fitting width wins. From 2 bits up the range
// is symmetric, so a peak of 7 gives 4 and a peak of 8 gives 5; -8 also needs 5, although two's
// complement would fit it in 4. An empty run counts as all zero and returns 0.
uint8_t getRequiredBitWidth (const int16_t* values, int32_t n) noexcept
{
    bool allZero = true, onlyZeroOne = true;
    int32_t maxMagnitude = 0;

    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t v = values[i];
        allZero = allZero && v == 0;
        onlyZeroOne = onlyZeroOne && (v == 0 || v == 1);
        // Widened to 32 bits first, so -32768 becomes 32768 instead of overflowing; no k up to 15
        // holds it and the result is 16.
        const int32_t m = v < 0 ? -v : v;
        maxMagnitude = m > maxMagnitude ? m : maxMagnitude;
    }

    if (allZero)
        return 0;

    if (onlyZeroOne)
        return 1;

    for (uint8_t k = 2; k <= 15; ++k)
        if (maxMagnitude <= (1 << (k - 1)) - 1)
            return k;

    return 16;
}

namespace BitCompressors
{
namespace
{
using detail::readLE16;
using detail::writeLE16;

using Kernel = void (*) (int16_t*, const uint8_t*, int32_t) noexcept;

Kernel pick (Kernel scalar, Kernel vector) noexcept
{
    return cpu::hasVectorCodecSupport() ? vector : scalar;
}

// Chosen once, on first use, so no static-initialisation order matters.
void sixBitKernel (int16_t* d, const uint8_t* s, int32_t n) noexcept
{
    // A function-local static is initialised once even when several threads arrive together; later
    // calls cost one indirect call.
    static const Kernel k = pick (kernels::decompressSixBitScalar, kernels::decompressSixBitVector);
    k (d, s, n);
}

void tenBitKernel (int16_t* d, const uint8_t* s, int32_t n) noexcept
{
    static const Kernel k = pick (kernels::decompressTenBitScalar, kernels::decompressTenBitVector);
    k (d, s, n);
}

void twelveBitKernel (int16_t* d, const uint8_t* s, int32_t n) noexcept
{
    static const Kernel k = pick (kernels::decompressTwelveBitScalar, kernels::decompressTwelveBitVector);
    k (d, s, n);
}

void fourteenBitKernel (int16_t* d, const uint8_t* s, int32_t n) noexcept
{
    static const Kernel k = pick (kernels::decompressFourteenBitScalar, kernels::decompressFourteenBitVector);
    k (d, s, n);
}
} // namespace

namespace kernels
{
// The third argument is the group to start from. These forms do the whole run from group 0; the
// vector forms call the same decompressFrom with a later group to finish what their 16-byte loads
// cannot cover.
void decompressSixBitScalar (int16_t* d, const uint8_t* s, int32_t n) noexcept { detail::SixBitScheme::decompressFrom (d, s, 0, n); }
void decompressTenBitScalar (int16_t* d, const uint8_t* s, int32_t n) noexcept { detail::TenBitScheme::decompressFrom (d, s, 0, n); }
void decompressTwelveBitScalar (int16_t* d, const uint8_t* s, int32_t n) noexcept { detail::TwelveBitScheme::decompressFrom (d, s, 0, n); }
void decompressFourteenBitScalar (int16_t* d, const uint8_t* s, int32_t n) noexcept { detail::FourteenBitScheme::decompressFrom (d, s, 0, n); }
} // namespace kernels

//==============================================================================
uint8_t ZeroBit::getBitWidth() const noexcept { return 0; }
bool ZeroBit::compress (uint8_t*, const int16_t*, int32_t) const noexcept { return true; }
bool ZeroBit::decompress (int16_t* d, const uint8_t*, int32_t n) const noexcept
{
    // A negative n cast to size_t would become a huge length, so the clear runs for positive
    // counts alone.
    if (n > 0)
        std::memset (d, 0, sizeof (int16_t) * (size_t) n);
    return true;
}
int32_t ZeroBit::getNumBytesForValues (int32_t) const noexcept { return 0; }

//==============================================================================
uint8_t OneBit::getBitWidth() const noexcept { return 1; }
bool OneBit::compress (uint8_t* d, const int16_t* s, int32_t n) const noexcept
{
    for (int32_t i = 0; i < n; i += 8)
    {
        uint8_t byte = 0;
        // The second bound ends the last byte early and leaves its unused high bits zero. The
        // first value takes the lowest bit: 1, 0, 1 packs to 5.
        for (int32_t b = 0; b < 8 && i + b < n; ++b)
            byte |= (uint8_t) ((s[i + b] & 1) << b);
        d[i / 8] = byte;
    }
    return true;
}
bool OneBit::decompress (int16_t* d, const uint8_t* s, int32_t n) const noexcept
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = (int16_t) ((s[i >> 3] >> (i & 7)) & 1);
    return true;
}
int32_t OneBit::getNumBytesForValues (int32_t n) const noexcept { return (n + 7) / 8; }

//==============================================================================
uint8_t TwoBit::getBitWidth() const noexcept { return 2; }
bool TwoBit::compress (uint8_t* d, const int16_t* s, int32_t n) const noexcept
{
    for (int32_t i = 0; i < n; i += 4)
    {
        uint8_t byte = 0;
        for (int32_t b = 0; b < 4 && i + b < n; ++b)
        {
            const auto v = (uint16_t) s[i + b];
            // Bit 0 is the value's low bit and bit 1 its sign: 0 gives 0, 1 gives 1 and -1 gives
            // 3. Values outside -1..1 would lose their magnitude here.
            byte |= (uint8_t) (((v & 1) | ((v >> 15) << 1)) << (2 * b));
        }
        d[i / 4] = byte;
    }
    return true;
}
bool TwoBit::decompress (int16_t* d, const uint8_t* s, int32_t n) const noexcept
{
    for (int32_t i = 0; i < n; ++i)
    {
        const int code = (s[i >> 2] >> (2 * (i & 3))) & 3;
        d[i] = (int16_t) (code == 3 ? -1 : (code & 1));
    }
    return true;
}
int32_t TwoBit::getNumBytesForValues (int32_t n) const noexcept { return (n + 3) / 4; }

//==============================================================================
namespace
{
// Sign in bit 3, magnitude in bits 0 to 2: -5 becomes 8 | 5 = 13, and nibbleValue turns 13 back
// into -5. The mask would cut magnitudes above 7, which is the peak for width 4.
inline uint8_t signMagnitudeNibble (int16_t v) noexcept
{
    const int m = v < 0 ? -v : v;
    return (uint8_t) ((m & 7) | (v < 0 ? 8 : 0));
}

inline int16_t nibbleValue (int nibble) noexcept
{
    const int m = nibble & 7;
    return (int16_t) ((nibble & 8) != 0 ? -m : m);
}
} // namespace

uint8_t FourBit::getBitWidth() const noexcept { return 4; }
bool FourBit::compress (uint8_t* d, const int16_t* s, int32_t n) const noexcept
{
    for (int32_t i = 0; i < n; i += 2)
    {
        uint8_t byte = signMagnitudeNibble (s[i]);
        if (i + 1 < n)
            byte |= (uint8_t) (signMagnitudeNibble (s[i + 1]) << 4);
        d[i / 2] = byte;
    }
    return true;
}
bool FourBit::decompress (int16_t* d, const uint8_t* s, int32_t n) const noexcept
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = nibbleValue ((s[i >> 1] >> (4 * (i & 1))) & 0xF);
    return true;
}
int32_t FourBit::getNumBytesForValues (int32_t n) const noexcept { return n / 2 + (n & 1); }

//==============================================================================
uint8_t SixBit::getBitWidth() const noexcept { return 6; }
bool SixBit::compress (uint8_t* d, const int16_t* s, int32_t n) const noexcept { detail::SixBitScheme::compress (d, s, n); return true; }
bool SixBit::decompress (int16_t* d, const uint8_t* s, int32_t n) const noexcept { sixBitKernel (d, s, n); return true; }
// Eight values fill 6 bytes, and each value left over adds 2 bytes on top of its 6 bits: 10 values
// give 60 / 8 = 7, plus 4, so 11. The vector unpacker's bytesFor repeats this formula to bound its
// loads, so the two must change together; the same goes for 10, 12 and 14 bits.
int32_t SixBit::getNumBytesForValues (int32_t n) const noexcept { return (6 * n) / 8 + 2 * (n % 8); }

//==============================================================================
uint8_t EightBit::getBitWidth() const noexcept { return 8; }
bool EightBit::compress (uint8_t* d, const int16_t* s, int32_t n) const noexcept
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = (uint8_t) (s[i] & 0xFF);
    return true;
}
bool EightBit::decompress (int16_t* d, const uint8_t* s, int32_t n) const noexcept
{
    // The step through int8_t restores the sign: byte 0xFB is 251 as it stands and -5 after the
    // cast.
    for (int32_t i = 0; i < n; ++i)
        d[i] = (int16_t) (int8_t) s[i];
    return true;
}
int32_t EightBit::getNumBytesForValues (int32_t n) const noexcept { return n; }

//==============================================================================
uint8_t TenBit::getBitWidth() const noexcept { return 10; }
bool TenBit::compress (uint8_t* d, const int16_t* s, int32_t n) const noexcept { detail::TenBitScheme::compress (d, s, n); return true; }
bool TenBit::decompress (int16_t* d, const uint8_t* s, int32_t n) const noexcept { tenBitKernel (d, s, n); return true; }
int32_t TenBit::getNumBytesForValues (int32_t n) const noexcept { return (5 * n) / 4 + 2 * (n % 8); }

//==============================================================================
uint8_t TwelveBit::getBitWidth() const noexcept { return 12; }
bool TwelveBit::compress (uint8_t* d, const int16_t* s, int32_t n) const noexcept { detail::TwelveBitScheme::compress (d, s, n); return true; }
bool TwelveBit::decompress (int16_t* d, const uint8_t* s, int32_t n) const noexcept { twelveBitKernel (d, s, n); return true; }
// The remainder is taken modulo 4 here: 5 values give 30 / 4 = 7, plus 1, so 8.
int32_t TwelveBit::getNumBytesForValues (int32_t n) const noexcept { return (6 * n) / 4 + (n % 4); }

//==============================================================================
uint8_t FourteenBit::getBitWidth() const noexcept { return 14; }
bool FourteenBit::compress (uint8_t* d, const int16_t* s, int32_t n) const noexcept { detail::FourteenBitScheme::compress (d, s, n); return true; }
bool FourteenBit::decompress (int16_t* d, const uint8_t* s, int32_t n) const noexcept { fourteenBitKernel (d, s, n); return true; }
int32_t FourteenBit::getNumBytesForValues (int32_t n) const noexcept { return (14 * n) / 8 + 2 * (n % 8); }

//==============================================================================
uint8_t SixteenBit::getBitWidth() const noexcept { return 16; }
bool SixteenBit::compress (uint8_t* d, const int16_t* s, int32_t n) const noexcept
{
    for (int32_t i = 0; i < n; ++i)
        writeLE16 (d + 2 * i, (uint16_t) s[i]);
    return true;
}
bool SixteenBit::decompress (int16_t* d, const uint8_t* s, int32_t n) const noexcept
{
    for (int32_t i = 0; i < n; ++i)
        d[i] = (int16_t) readLE16 (s + 2 * i);
    return true;
}
int32_t SixteenBit::getNumBytesForValues (int32_t n) const noexcept { return 2 * n; }

//==============================================================================
PackerTable::PackerTable()
{
    // Widths without a packer of their own take the next wider one. A required width of 3 gets
    // FourBit, which reports 4, and 4 is the number isStoredWidth accepts.
    entries[0] = std::make_unique<ZeroBit>();
    entries[1] = std::make_unique<OneBit>();
    entries[2] = std::make_unique<TwoBit>();
    entries[3] = std::make_unique<FourBit>();
    entries[4] = std::make_unique<FourBit>();
    entries[5] = std::make_unique<SixBit>();
    entries[6] = std::make_unique<SixBit>();
    entries[7] = std::make_unique<EightBit>();
    entries[8] = std::make_unique<EightBit>();
    entries[9] = std::make_unique<TenBit>();
    entries[10] = std::make_unique<TenBit>();
    entries[11] = std::make_unique<TwelveBit>();
    entries[12] = std::make_unique<TwelveBit>();
    entries[13] = std::make_unique<FourteenBit>();
    entries[14] = std::make_unique<FourteenBit>();
    entries[15] = std::make_unique<SixteenBit>();
    entries[16] = std::make_unique<SixteenBit>();
}

PackerTable::~PackerTable() = default;

// Not null here, as getRequiredBitWidth stays within 0..16. The table owns the packer, so the
// pointer is valid only while the table lives.
const Base* PackerTable::getPackerForValues (const int16_t* values, int32_t n) const noexcept
{
    return getPackerForWidth (getRequiredBitWidth (values, n));
}

const Base* PackerTable::getPackerForWidth (uint8_t width) const noexcept
{
    return width < numEntries ? entries[width].get() : nullptr;
}

// 0 is also the true size at width 0, so a caller that must tell an unusable width apart has to
// ask getPackerForWidth.
int32_t PackerTable::getNumBytesForWidth (uint8_t width, int32_t n) const noexcept
{
    if (auto* p = getPackerForWidth (width))
        return p->getNumBytesForValues (n);
    return 0;
}

bool PackerTable::isStoredWidth (uint8_t width) noexcept
{
    // These are the widths the packers report themselves. Odd widths above 1 are refused, although
    // up to 15 getPackerForWidth would answer them with the next wider packer.
    return width == 0 || width == 1 || (width <= 16 && (width % 2) == 0);
}
} // namespace BitCompressors
} // namespace zorv
