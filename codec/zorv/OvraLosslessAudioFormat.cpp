/*
 * Decides which files the codec accepts and builds its readers and writers. Each reader is made
 * first and asked whether its header is valid, and only a valid one is handed out. Stream
 * ownership passes to the reader on construction, so the failure paths differ in who deletes the
 * stream. Writers share one large offset table, whose reference count tells whether it is free.
 */
#include "codec/zorv/OvraLosslessAudioFormat.h"

#include "codec/zorv/OvraLosslessAudioFormatReader.h"
#include "codec/zorv/OvraLosslessAudioFormatWriter.h"
#include "codec/zorv/ZorvConstants.h"
#include "codec/zorv/ZorvMemoryMappedAudioFormatReader.h"

namespace zorv
{
OvraLosslessAudioFormat::OvraLosslessAudioFormat()
    : juce::AudioFormat (formatName, juce::StringArray (".zorv", ".pfv1", ".pfv2", ".pfv3", ".pfv4", ".pfv5"))
{
}

OvraLosslessAudioFormat::~OvraLosslessAudioFormat() = default;

bool OvraLosslessAudioFormat::canHandleFile (const juce::File& file)
{
    const auto extension = file.getFileExtension();
    // Matches any extension that contains "pfv", not just the numbered ones given to the base
    // class.
    return extension == ".zorv" || extension.contains ("pfv");
}

juce::Array<int> OvraLosslessAudioFormat::getPossibleSampleRates()
{
    return { 11025, 22050, 32000, 44100, 48000, 88200, 96000 };
}

juce::Array<int> OvraLosslessAudioFormat::getPossibleBitDepths()
{
    return { 16 };
}

juce::StringArray OvraLosslessAudioFormat::getQualityOptions()
{
    // Names the metadata key that createWriterFor reads; the quality index passed there is
    // ignored.
    return { "EncodeMode" };
}

juce::AudioFormatReader* OvraLosslessAudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    auto reader = std::make_unique<OvraLosslessAudioFormatReader> (sourceStream);

    if (reader->isHeaderValid())
        return reader.release();

    // The reader would delete its stream when it is destroyed, so the stream is taken back first
    // and the caller's flag decides its fate.
    auto* stream = reader->releaseInput();

    if (deleteStreamIfOpeningFails)
        delete stream;

    return nullptr;
}

juce::MemoryMappedAudioFormatReader* OvraLosslessAudioFormat::createMemoryMappedReader (const juce::File& file)
{
    return createMemoryMappedReader (file.createInputStream().release());
}

juce::MemoryMappedAudioFormatReader* OvraLosslessAudioFormat::createMemoryMappedReader (juce::FileInputStream* fin)
{
    if (fin == nullptr)
        return nullptr;

    if (! fin->openedOk())
    {
        delete fin;
        return nullptr;
    }

    // Copied before details takes the stream over, since the mapped reader needs the file as well.
    const auto file = fin->getFile();
    OvraLosslessAudioFormatReader details (fin); // owns fin from here on

    // Returning here destroys details and with it fin, so no separate delete is needed.
    if (! details.isHeaderValid())
        return nullptr;

    auto reader = std::make_unique<ZorvMemoryMappedAudioFormatReader> (file, details);
    return reader->isHeaderValid() ? reader.release() : nullptr;
}

juce::AudioFormatWriter* OvraLosslessAudioFormat::createWriterFor (juce::OutputStream* streamToWriteTo, double sampleRateToUse,
                                                                   unsigned int numberOfChannels, int bitsPerSample,
                                                                   const juce::StringPairArray& metadataValues, int qualityOptionIndex)
{
    juce::ignoreUnused (bitsPerSample, qualityOptionIndex);

    if (streamToWriteTo == nullptr || numberOfChannels < 1 || numberOfChannels > 2)
        return nullptr;

    const int mode = metadataValues.getValue ("EncodeMode", "Diff") == "Block" ? 0 : 2;

    std::shared_ptr<BlockOffsetTable> table;

    // A count of 1 means that only this format holds the table, so old offsets may be cleared.
    // Clearing at a higher count would wipe the offsets a live writer still needs for its header.
    if (blockOffsets == nullptr)
        blockOffsets = std::make_shared<BlockOffsetTable> (constants::maxBlocks);
    else if (blockOffsets.use_count() == 1)
        blockOffsets->clear();

    // The shared table is in use by a live writer: this one gets its own.
    table = blockOffsets.use_count() == 1 ? blockOffsets : std::make_shared<BlockOffsetTable> (constants::maxBlocks);

    // The writer's copy raises the count to 2 until that writer is destroyed, which is what the
    // next call tests.
    return new OvraLosslessAudioFormatWriter (mode, streamToWriteTo, sampleRateToUse, (int) numberOfChannels, std::move (table));
}
} // namespace zorv
