#pragma once

#include <cstdint>
#include <memory>

// Fixed-width packers: each turns n signed 16-bit values into bytes at one width and back. The
// encoder picks the narrowest packer that holds a run, the block header records its width, and
// the decoder asks the table for the packer of that width. Packers are stateless; any thread may
// use them at once. Packing and unpacking allocate nothing.
namespace zorv
{
/** Smallest width that holds every value: 0 (all zero), 1 (only 0 and 1), k in 2..15 with
    |v| <= 2^(k-1) - 1, else 16. */
uint8_t getRequiredBitWidth (const int16_t* values, int32_t n) noexcept;

namespace BitCompressors
{
/** The abstract packer. Callers pass at least n values and getNumBytesForValues (n) bytes. */
class Base
{
public:
    virtual ~Base() = default;
    virtual uint8_t getBitWidth() const noexcept = 0;
    virtual bool compress (uint8_t* destination, const int16_t* source, int32_t n) const noexcept = 0;
    virtual bool decompress (int16_t* destination, const uint8_t* source, int32_t n) const noexcept = 0;
    /** Bytes that n packed values occupy in a stream (the surplus after a partial group is zero). */
    virtual int32_t getNumBytesForValues (int32_t n) const noexcept = 0;
};

#define ZORV_DECLARE_PACKER(Name)                                                                   \
    class Name final : public Base                                                                  \
    {                                                                                               \
    public:                                                                                         \
        uint8_t getBitWidth() const noexcept override;                                              \
        bool compress (uint8_t* destination, const int16_t* source, int32_t n) const noexcept override; \
        bool decompress (int16_t* destination, const uint8_t* source, int32_t n) const noexcept override; \
        int32_t getNumBytesForValues (int32_t n) const noexcept override;                          \
    };

ZORV_DECLARE_PACKER (ZeroBit)
ZORV_DECLARE_PACKER (OneBit)
ZORV_DECLARE_PACKER (TwoBit)
ZORV_DECLARE_PACKER (FourBit)
ZORV_DECLARE_PACKER (SixBit)
ZORV_DECLARE_PACKER (EightBit)
ZORV_DECLARE_PACKER (TenBit)
ZORV_DECLARE_PACKER (TwelveBit)
ZORV_DECLARE_PACKER (FourteenBit)
ZORV_DECLARE_PACKER (SixteenBit)

#undef ZORV_DECLARE_PACKER

/** Seventeen packers indexed by bit width 0..16: the entry for a width is the narrowest packer
    that holds it (3 -> FourBit, 15 -> SixteenBit). Each entry is its own instance. */
class PackerTable
{
public:
    PackerTable();
    ~PackerTable();

    static constexpr int numEntries = 17;

    /** The packer for a run's width, or null when the width is above 16. */
    const Base* getPackerForValues (const int16_t* values, int32_t n) const noexcept;
    /** The packer for a width read from a block header, or null above 16. */
    const Base* getPackerForWidth (uint8_t width) const noexcept;
    /** Packed size of n values at a width (0 for widths without a packer). */
    int32_t getNumBytesForWidth (uint8_t width, int32_t n) const noexcept;

    /** True when the width is one a block header may carry (0, 1, 2, 4, ..., 16). */
    static bool isStoredWidth (uint8_t width) noexcept;

private:
    std::unique_ptr<Base> entries[numEntries];

    PackerTable (const PackerTable&) = delete;
    PackerTable& operator= (const PackerTable&) = delete;
};
} // namespace BitCompressors
} // namespace zorv
