#pragma once

#include "codec/zorv/NormalisationTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>

namespace zorv
{
/** One channel of 16-bit samples with its normalisation table: either an owned, 16-byte aligned
    and zero-filled block, or borrowed samples (a view), which take precedence and are never
    freed. Used by the thread that owns the enclosing buffer. */
class Int16ChannelBuffer
{
public:
    Int16ChannelBuffer() = default;
    /** Owned, zeroed samples; size becomes 0 when the allocation fails. */
    explicit Int16ChannelBuffer (int size);
    /** A view over borrowed samples. */
    Int16ChannelBuffer (int16_t* data, int size) noexcept;
    /** A view of another channel from offset; no data when offset is not below its size. */
    Int16ChannelBuffer (const Int16ChannelBuffer& other, int offset, int size) noexcept;
    /** Encoder side: channel 0 of source converted by the mode and threshold. */
    Int16ChannelBuffer (const juce::AudioBuffer<float>& source, NormalisationTable::Mode mode, uint8_t threshold);

    Int16ChannelBuffer (Int16ChannelBuffer&& other) noexcept;
    Int16ChannelBuffer& operator= (Int16ChannelBuffer&& other) noexcept;
    ~Int16ChannelBuffer();

    int getSize() const noexcept { return size; }
    int16_t* getData() noexcept { return externalData != nullptr ? externalData : ownedData; }
    const int16_t* getData() const noexcept { return externalData != nullptr ? externalData : ownedData; }
    NormalisationTable& getTable() noexcept { return table; }
    const NormalisationTable& getTable() const noexcept { return table; }

    void copyFrom (const Int16ChannelBuffer& other, int dstStart, int srcStart, int n) noexcept;
    /** sample = trunc (sample * gain), gain stepping by (end - start) / (n - 1). */
    void applyGainRamp (int n, float startGain, float endGain) noexcept;
    /** Reverses [0, n) and fades the last min (n - 1, 500) samples to 0. */
    void reverse (int n) noexcept;

private:
    void freeOwned() noexcept;

    int32_t size = 0;
    int16_t* ownedData = nullptr;
    int16_t* externalData = nullptr;
    NormalisationTable table;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Int16ChannelBuffer)
};
} // namespace zorv
