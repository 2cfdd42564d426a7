#pragma once

#include "codec/zorv/SampleConversions.h"
#include "codec/zorv/ZorvEncoder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace zorv
{
/** The block-offset table a writer fills; lent by the format to one writer at a time. */
struct BlockOffsetTable
{
    explicit BlockOffsetTable (uint32_t numEntries) : capacity (numEntries) { entries.calloc (numEntries); }
    void clear() noexcept { std::fill (entries.get(), entries.get() + capacity, 0u); }

    juce::HeapBlock<uint32_t> entries;
    uint32_t capacity;
};

/** Writes codec streams. The header (with the block-offset table) precedes the data, so the
    encoded stream is kept in a temporary store (memory, or a temporary file for very large
    streams) and copied behind the header by flush().

    Writes that do not end on a 4096-sample boundary are carried over: the partial block waits for
    the next write, and only the very end of the stream is padded. Flushing happens once (by the
    owner or the destructor); a flushed writer accepts no more samples.

    Used by one thread at a time. */
class OvraLosslessAudioFormatWriter : public juce::AudioFormatWriter
{
public:
    OvraLosslessAudioFormatWriter (int encodeMode, juce::OutputStream* output, double sampleRate, int numChannels,
                                   std::shared_ptr<BlockOffsetTable> table);
    ~OvraLosslessAudioFormatWriter() override;

    /** Float samples (the writer consumes floats), one array per channel, null-terminated.

        Every 16-bit value comes back from the stream as it was given: on the codec's own float
        scale (v * (1/32767), what its float readers return) and on the scale JUCE uses when it
        feeds integer audio to a float writer (v / 32768, writeFromAudioReader with a 16-bit
        reader). Each block is written on the scale its samples show; a block that shows neither
        (silence, or only values within 32 steps of full scale) keeps the last one seen, the
        codec's at first. Other float audio is converted as v * 32767, rounded. */
    bool write (const int** samplesToWrite, int numSamples) override;
    bool flush() override;

    /** Reserves about a third of the float size in memory, or switches to a temporary file for
        streams of 4.5 GiB of float data or more. Call before the first write. */
    void preallocateMemory (juce::int64 expectedSamplesPerChannel, int numChannelsExpected);
    /** Bytes preallocateMemory reserves, or -1 when it switches to a temporary file. */
    static juce::int64 getBytesToReserve (juce::int64 expectedSamplesPerChannel, int numChannelsExpected) noexcept;

    void setOptions (const ZorvEncoder::Options& newOptions) noexcept;
    int getEncodeMode() const noexcept { return encodeMode; }
    bool usesTemporaryFile() const noexcept { return temporaryFileUsed; }
    const juce::String& getLastError() const noexcept { return lastError; }

private:
    bool encodePending (int numSamplesInPending);
    /** Updates the scale from the channels' samples and returns it. */
    conversions::FloatScale followScale (const float* const* channels, int numChannels, int numSamples) noexcept;
    void switchToTemporaryFile();

    std::unique_ptr<juce::OutputStream> store;
    std::unique_ptr<juce::TemporaryFile> temporaryFile;
    bool temporaryFileUsed = false;
    bool nothingToFlush = true;
    bool flushed = false;
    bool flushFailed = false;

    std::shared_ptr<BlockOffsetTable> offsetTable;
    ZorvEncoder encoder;
    ZorvEncoder::Options options;
    int encodeMode = 2;
    bool flagA = false;
    uint8_t flagAValue = 0;
    bool flagB0 = true;

    juce::AudioBuffer<float> pending; // the partial block carried over between writes
    int numPending = 0;
    conversions::FloatScale scale = conversions::FloatScale::unknown;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvraLosslessAudioFormatWriter)
};
} // namespace zorv
