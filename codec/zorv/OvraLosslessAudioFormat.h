#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace zorv
{
struct BlockOffsetTable;

/** The "ZORV" audio format: recognises ".zorv" files and the monolith files ".pfv1" to ".pfv5",
    and makes stream readers, memory-mapped readers and writers of codec streams. Registered
    beside JUCE's basic formats by the format managers that need it.

    The format lends its block-offset table (1,048,576 entries) to one writer at a time; a writer
    made while another holds it gets a table of its own. Message thread or any single thread. */
class OvraLosslessAudioFormat : public juce::AudioFormat
{
public:
    OvraLosslessAudioFormat();
    ~OvraLosslessAudioFormat() override;

    bool canHandleFile (const juce::File& file) override;
    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }
    juce::StringArray getQualityOptions() override;

    /** A reader on the stream, or null when the stream's header is bad (the stream is then
        deleted only when deleteStreamIfOpeningFails is set). */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (const juce::File& file) override;
    /** Takes ownership of the stream; null when the file is not a readable codec stream. */
    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (juce::FileInputStream* fin) override;

    using juce::AudioFormat::createWriterFor;
    /** "EncodeMode" = "Block" selects mode 0, anything else (default "Diff") mode 2; both write
        the same stream. Null for a null stream or a channel count other than 1 or 2. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream* streamToWriteTo, double sampleRateToUse,
                                              unsigned int numberOfChannels, int bitsPerSample,
                                              const juce::StringPairArray& metadataValues, int qualityOptionIndex) override;

    static constexpr const char* formatName = "ZORV";

private:
    std::shared_ptr<BlockOffsetTable> blockOffsets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvraLosslessAudioFormat)
};
} // namespace zorv
