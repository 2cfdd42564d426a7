#pragma once

#include "codec/zorv/ZorvDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace zorv
{
class CodecSampleBuffer;

/** Reads a codec file through a memory mapping: compressed streams are decoded from the mapped
    bytes, uncompressed ones copied straight from them. The monolith code maps each file once and
    hands out one sub-section reader per sample; they all share this reader's decoder, so reads
    through them must not overlap in time (they run on the sample-loading thread). */
class ZorvMemoryMappedAudioFormatReader : public juce::MemoryMappedAudioFormatReader
{
public:
    /** details: a stream reader on the same file that supplies rate, channels and length. */
    ZorvMemoryMappedAudioFormatReader (const juce::File& file, const juce::AudioFormatReader& details);
    ~ZorvMemoryMappedAudioFormatReader() override;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** Maps the bytes of the blocks that hold the range (compressed) or the frames (uncompressed);
        false when nothing could be mapped. */
    bool mapSectionOfFile (juce::Range<juce::int64> samplesToMap) override;

    /** Per-sample access is not supported: always 0. */
    void getSample (juce::int64 sampleIndex, float* result) const noexcept override;

    /** Float output sets JUCE's floating-point flag; 16-bit output clears it. */
    void setTargetAudioDataType (bool floatOutput) noexcept;

    /** Uncompressed files only: copies mapped frames [start, start + count) into the target;
        false when they are not mapped. */
    bool copyToSampleBuffer (CodecSampleBuffer& target, int offsetInTarget, int targetChannels,
                             juce::int64 start, int sourceChannels, int count);

    ZorvDecoder& getDecoder() noexcept { return decoder; }
    bool isUncompressed() const noexcept { return uncompressed; }
    bool isHeaderValid() const noexcept { return decoder.getHeader().isValid(); }
    juce::int64 getDataStart() const noexcept { return dataChunkStart; }

private:
    const uint8_t* mappedBytesAt (juce::int64 filePosition) const noexcept;

    std::unique_ptr<juce::MemoryInputStream> memoryStream;
    ZorvDecoder decoder;
    bool uncompressed = false;
    juce::int64 fileSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvMemoryMappedAudioFormatReader)
};
} // namespace zorv
