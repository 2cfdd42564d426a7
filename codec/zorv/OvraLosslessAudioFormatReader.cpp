/*
 * Reads the header on construction, sets the JUCE stream properties from it and then serves reads
 * by one of two paths. Compressed streams go to the decoder, while uncompressed ones are read in
 * small chunks and converted here. Both paths share the input stream, and each uncompressed read
 * seeks to its own position first.
 */
#include "codec/zorv/OvraLosslessAudioFormatReader.h"

#include "codec/zorv/UncompressedStreamCopy.h"
#include "codec/zorv/ZorvConstants.h"

namespace zorv
{
OvraLosslessAudioFormatReader::OvraLosslessAudioFormatReader (juce::InputStream* sourceStream)
    : juce::AudioFormatReader (sourceStream, "ZORV")
{
    decoder.reset();
    auto& header = decoder.getHeader();

    if (input != nullptr)
        header.read (*input);

    // Follows the header read, because the header size marks where the decoder's data begins.
    decoder.setInput (input, header.getHeaderSize());

    if (header.isValid())
    {
        sampleRate = header.getSampleRate();
        numChannels = (unsigned int) header.getNumChannels();
        bitsPerSample = (unsigned int) header.getBitsPerSample();
        uncompressed = header.isUncompressed();

        // One version byte precedes the 16-bit frames: a stereo stream of 4001 bytes holds 4000 /
        // 2 / 2 = 1000 frames. A compressed length is a whole number of blocks.
        if (uncompressed)
            lengthInSamples = juce::jmax ((juce::int64) 0, (input->getTotalLength() - 1) / (juce::int64) numChannels / 2);
        else
            lengthInSamples = (juce::int64) header.getNumBlocks() * constants::blockSize;
    }
    else
    {
        sampleRate = constants::uncompressedSampleRate;
        numChannels = 0;
        bitsPerSample = 16;
        lengthInSamples = 0;
    }

    setTargetAudioDataType (true);
}

OvraLosslessAudioFormatReader::~OvraLosslessAudioFormatReader() = default;

juce::InputStream* OvraLosslessAudioFormatReader::releaseInput() noexcept
{
    auto* s = input;
    // Cleared so that the base class destructor does not delete a stream the caller now owns; the
    // decoder has to let go of it too.
    input = nullptr;
    decoder.setInput (nullptr, 0);
    return s;
}

void OvraLosslessAudioFormatReader::setTargetAudioDataType (bool floatOutput) noexcept
{
    // The JUCE flag and the decoder's output type must agree, or callers would read floats as
    // integers or the reverse.
    usesFloatingPointData = floatOutput;
    decoder.setFloatOutput (floatOutput);
}

juce::String OvraLosslessAudioFormatReader::getLastError() const
{
    if (! decoder.getHeader().isValid())
        return "Invalid codec stream: " + decoder.getHeader().getError();

    return decoder.getLastError();
}

bool OvraLosslessAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                                 juce::int64 startSampleInFile, int numSamples)
{
    // Also keeps readUncompressed from dividing by a frame size of 0.
    if (numChannels == 0 || input == nullptr)
        return false;

    if (uncompressed)
        return readUncompressed (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);

    return decoder.readSamples (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
}

bool OvraLosslessAudioFormatReader::readUncompressed (int* const* dest, int numDest, int offset, juce::int64 start, int count)
{
    // Zeroes the part of the request past the end and lowers count to what is left, which can be 0
    // or less.
    clearSamplesBeyondAvailableLength (dest, numDest, offset, start, count, lengthInSamples);

    if (count <= 0 || start < 0)
        return true;

    const int channels = (int) numChannels;
    const int frameBytes = 2 * channels;

    // Skips the version byte: stereo frame 100 starts at byte 4 * 100 + 1 = 401.
    if (! input->setPosition (frameBytes * start + 1))
        return false;

    uint8_t chunk[constants::uncompressedChunkBytes];
    const int framesPerChunk = constants::uncompressedChunkBytes / frameBytes;

    while (count > 0)
    {
        const int frames = juce::jmin (count, framesPerChunk);
        const int wanted = frames * frameBytes;
        const int got = juce::jmax (0, input->read (chunk, wanted));

        // A short or failed read becomes silence, and count still falls by the full chunk, so the
        // loop ends.
        if (got < wanted)
            std::memset (chunk + got, 0, (size_t) (wanted - got));

        uncompressed::framesToDestinations (chunk, channels, frames, dest, numDest, offset, usesFloatingPointData);
        offset += frames;
        count -= frames;
    }

    return true;
}
} // namespace zorv
