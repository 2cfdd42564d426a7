#pragma once

#include <cstdint>

// Unpacking kernels of the biased packers, scalar and vector forms side by side. The packers pick
// the vector form at run time when the processor has SSSE3 and SSE4.1; tests call both forms to
// check that they give identical values. Both read exactly getNumBytesForValues (n) bytes.
namespace zorv::BitCompressors::kernels
{
void decompressSixBitScalar (int16_t* dst, const uint8_t* src, int32_t n) noexcept;
void decompressTenBitScalar (int16_t* dst, const uint8_t* src, int32_t n) noexcept;
void decompressTwelveBitScalar (int16_t* dst, const uint8_t* src, int32_t n) noexcept;
void decompressFourteenBitScalar (int16_t* dst, const uint8_t* src, int32_t n) noexcept;

void decompressSixBitVector (int16_t* dst, const uint8_t* src, int32_t n) noexcept;
void decompressTenBitVector (int16_t* dst, const uint8_t* src, int32_t n) noexcept;
void decompressTwelveBitVector (int16_t* dst, const uint8_t* src, int32_t n) noexcept;
void decompressFourteenBitVector (int16_t* dst, const uint8_t* src, int32_t n) noexcept;
} // namespace zorv::BitCompressors::kernels
