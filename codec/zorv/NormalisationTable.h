#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace zorv
{
/** The normalisation amounts of one channel: one shift (0 to 8) per 1024-sample chunk of the
    codec's grid. A stored 16-bit value is the float sample times 2^shift. The amount of buffer
    position p is the byte at (offset + p) / 1024, so the chunk grid follows the 4096-sample
    blocks of the stream even when the buffer starts inside a block.

    Owned by one channel buffer; used by the thread that owns that buffer. Converting and setting
    amounts allocate nothing; allocate() may (tables for more than 16384 samples). */
class NormalisationTable
{
public:
    enum class Mode : uint8_t
    {
        Off = 0,
        PerChunk = 2
    };

    static constexpr int numInlineAmounts = 16;
    static constexpr int maxInlineSamples = numInlineAmounts * 1024;

    NormalisationTable() = default;
    ~NormalisationTable() = default;
    NormalisationTable (NormalisationTable&& other) noexcept;
    NormalisationTable& operator= (NormalisationTable&& other) noexcept;

    uint8_t* getAmounts() noexcept;
    const uint8_t* getAmounts() const noexcept;
    /** Bytes available: the heap length when a heap array exists, else 16. */
    int getNumAmounts() const noexcept;

    /** The amount of buffer position p. */
    uint8_t getAmountForPosition (int p) const noexcept;

    /** Stores position modulo 4096 (truncating remainder). */
    void setOffset (int64_t position) noexcept;
    int getOffset() const noexcept { return offset; }

    /** Sizes the table for numSamples samples (offset included). */
    void allocate (int numSamples);

    void setMode (Mode newMode, uint8_t newThreshold) noexcept;
    Mode getMode() const noexcept { return mode; }
    uint8_t getThreshold() const noexcept { return threshold; }

    bool isActive() const noexcept { return active; }
    void setActive (bool shouldBeActive) noexcept { active = shouldBeActive; }

    /** Encoder side: converts n floats into 16-bit values chunk by chunk from chunk 0, choosing
        and storing each chunk's amount by the mode and threshold. */
    void normalise (const float* source, int16_t* destination, int n);

    /** Decoder side: the four amounts of one block (lowest byte first) for the chunk holding
        position; nothing is stored when the table has no room for all four. */
    void setAmountWord (int position, int32_t word) noexcept;

    /** Writes the first four amounts (one block's normalisation field). */
    bool writeAmounts (juce::OutputStream& out) const;

    /** Converts n 16-bit values of buffer positions [start, start + n) to floats, undoing each
        chunk's shift. */
    void convertToFloat (float* destination, const int16_t* source, int start, int n) const noexcept;

    /** The conversion with a fixed shift s (C3). */
    static void convertWithShift (const float* source, int16_t* destination, int n, uint8_t s) noexcept;

    /** Zeroes all amounts (inline and heap). */
    void clearAmounts() noexcept;

private:
    uint8_t threshold = 4;
    Mode mode = Mode::Off;
    int32_t offset = 0;
    uint8_t inlineAmounts[numInlineAmounts] = {};
    juce::HeapBlock<uint8_t> heapAmounts;
    uint16_t heapLength = 0;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NormalisationTable)
};
} // namespace zorv
