/*
 * Serves samples from a memory-mapped codec file. The constructor reads the header through a
 * temporary file stream; mapSectionOfFile() must then succeed before samples can be read. For
 * compressed files it maps whole blocks and wraps them in a memory stream that feeds the decoder,
 * while uncompressed files use JUCE's own frame mapping and are copied directly. The map, the
 * memory stream and the decoder's input depend on one another and are replaced together.
 */
#include "codec/zorv/ZorvMemoryMappedAudioFormatReader.h"

#include "codec/zorv/CodecSampleBuffer.h"
#include "codec/zorv/UncompressedStreamCopy.h"
#include "codec/zorv/ZorvConstants.h"

namespace zorv
{
// The base class gets a data start of 0 and one byte per frame as provisional values, since
// compressed blocks have no fixed frame size. The uncompressed branch below and mapSectionOfFile()
// set the real layout.
ZorvMemoryMappedAudioFormatReader::ZorvMemoryMappedAudioFormatReader (const juce::File& f, const juce::AudioFormatReader& details)
    : juce::MemoryMappedAudioFormatReader (f, details, 0, details.lengthInSamples, 1)
{
    fileSize = f.getSize();
    decoder.reset();

    {
        juce::FileInputStream headerStream (f);

        if (headerStream.openedOk())
            decoder.getHeader().read (headerStream);
    }

    decoder.setInput (nullptr, decoder.getHeader().getHeaderSize());
    uncompressed = decoder.getHeader().isUncompressed();
    setTargetAudioDataType (true);

    if (uncompressed)
    {
        // Frames are interleaved 16-bit samples after the one-byte header, so stereo frame 100 is
        // at byte 1 + 100 * 4 = 401.
        bytesPerFrame = 2 * (int) numChannels;
        dataChunkStart = 1;
        dataLength = fileSize - 1;
    }
}

ZorvMemoryMappedAudioFormatReader::~ZorvMemoryMappedAudioFormatReader() = default;

// The flag tells callers whether the int pointers they pass receive floats, so it and the
// decoder's output kind must change together.
void ZorvMemoryMappedAudioFormatReader::setTargetAudioDataType (bool floatOutput) noexcept
{
    usesFloatingPointData = floatOutput;
    decoder.setFloatOutput (floatOutput);
}

void ZorvMemoryMappedAudioFormatReader::getSample (juce::int64, float* result) const noexcept
{
    for (unsigned int c = 0; c < numChannels; ++c)
        result[c] = 0.0f;
}

// A mapping may begin before the requested byte because of page alignment, so the pointer is
// computed from the range actually mapped. If byte 5000 was requested and the map starts at 4096,
// the result is 904 bytes in. The map must exist and contain the position.
const uint8_t* ZorvMemoryMappedAudioFormatReader::mappedBytesAt (juce::int64 filePosition) const noexcept
{
    return static_cast<const uint8_t*> (map->getData()) + (filePosition - map->getRange().getStart());
}

// For compressed files the range is widened to block boundaries. With 4096-sample blocks, samples
// 5000 to 9000 give startBlock 1 and endBlock 3, so blocks 1 and 2 are mapped and samples 4096 to
// 12288 are covered. If the range reaches the end of the file or endBlock does not exist, the
// mapping runs to the end of the file.
bool ZorvMemoryMappedAudioFormatReader::mapSectionOfFile (juce::Range<juce::int64> samplesToMap)
{
    const auto& header = decoder.getHeader();

    if (! header.isValid())
        return false;

    if (uncompressed)
    {
        dataChunkStart = 1;
        dataLength = fileSize - 1;
        return juce::MemoryMappedAudioFormatReader::mapSectionOfFile (samplesToMap);
    }

    const juce::int64 hs = header.getHeaderSize();
    const juce::int64 numBlocks = header.getNumBlocks();

    dataChunkStart = hs + (numBlocks > 0 ? (juce::int64) header.getBlockOffset (0) : 0);
    dataLength = fileSize - dataChunkStart;

    const juce::int64 startBlock = juce::jmax ((juce::int64) 0, samplesToMap.getStart()) >> constants::blockShift;
    // A real block never starts at 0, as the header comes before it, so 0 marks a start block that
    // does not exist; the mapping then begins at the start of the file.
    const juce::int64 first = startBlock < numBlocks ? hs + header.getBlockOffset ((uint32_t) startBlock) : 0;
    const juce::int64 endBlock = (samplesToMap.getEnd() >> constants::blockShift) + 1;
    juce::int64 last = fileSize;
    juce::int64 coveredEnd = lengthInSamples;

    if (samplesToMap.getEnd() < lengthInSamples && endBlock < numBlocks)
    {
        last = hs + header.getBlockOffset ((uint32_t) endBlock);
        coveredEnd = endBlock << constants::blockShift;
    }

    const juce::Range<juce::int64> bytes (juce::jmin (first, fileSize), juce::jmin (juce::jmax (first, last), fileSize));

    // The old stream points into the old map without owning its bytes, so both go, and the decoder
    // is detached from them. If mapping fails below, the null map makes readSamples() return
    // false.
    map.reset();
    memoryStream.reset();
    decoder.setInput (nullptr, 0);

    if (bytes.isEmpty())
        return false;

    map = std::make_unique<juce::MemoryMappedFile> (file, bytes, juce::MemoryMappedFile::readOnly);

    // A mapping shorter than requested is rejected, because the memory stream is given the full
    // requested length and would run past the mapped bytes.
    if (map->getData() == nullptr || map->getRange().getStart() > bytes.getStart() || map->getRange().getEnd() < bytes.getEnd())
    {
        map.reset();
        return false;
    }

    mappedSection = first == 0 ? juce::Range<juce::int64> (0, coveredEnd)
                               : juce::Range<juce::int64> (startBlock << constants::blockShift, coveredEnd);

    memoryStream = std::make_unique<juce::MemoryInputStream> (mappedBytesAt (bytes.getStart()), (size_t) bytes.getLength(), false);
    // Table offsets count from the end of the header, but this stream starts at the first mapped
    // byte. With a 23-byte header and a mapping from byte 1023 the base is -1000, so the block at
    // offset 1000 falls on stream position 0.
    decoder.setInput (memoryStream.get(), hs - bytes.getStart());
    return true;
}

bool ZorvMemoryMappedAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                                     juce::int64 startSampleInFile, int numSamples)
{
    if (! decoder.getHeader().isValid())
        return false;

    if (uncompressed)
    {
        // Must come before the mapping check, as it shortens numSamples to what the file holds. In
        // a file of 1000 samples, a request for 200 from 900 leaves 100 to copy and the rest
        // silent, instead of failing as unmapped.
        clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples, lengthInSamples);

        if (numSamples <= 0)
            return true;

        if (map == nullptr || startSampleInFile < 0
            || ! mappedSection.contains (juce::Range<juce::int64> (startSampleInFile, startSampleInFile + numSamples)))
            return false;

        uncompressed::framesToDestinations (mappedBytesAt (sampleToFilePos (startSampleInFile)), (int) numChannels, numSamples,
                                            destChannels, numDestChannels, startOffsetInDestBuffer, usesFloatingPointData);
        return true;
    }

    if (map == nullptr)
        return false;

    return decoder.readSamples (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
}

bool ZorvMemoryMappedAudioFormatReader::copyToSampleBuffer (CodecSampleBuffer& target, int offsetInTarget, int targetChannels,
                                                            juce::int64 start, int sourceChannels, int count)
{
    // An empty request counts as success whatever is mapped; any other request that cannot be met
    // returns false and leaves the target untouched.
    if (! uncompressed || map == nullptr || count <= 0 || start < 0
        || ! mappedSection.contains (juce::Range<juce::int64> (start, start + count)))
        return count <= 0;

    juce::ignoreUnused (sourceChannels);
    uncompressed::framesToSampleBuffer (mappedBytesAt (sampleToFilePos (start)), (int) numChannels, count, target,
                                        offsetInTarget, targetChannels);
    return true;
}
} // namespace zorv
