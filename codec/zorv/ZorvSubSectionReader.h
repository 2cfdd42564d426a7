#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace zorv
{
class CodecSampleBuffer;
class OvraLosslessAudioFormatReader;
class ZorvDecoder;
class ZorvMemoryMappedAudioFormatReader;

/** A reader limited to one range of a codec reader (one sample of a monolith file). It can fill
    a CodecSampleBuffer directly in 16 bits with its normalisation. The source (a memory-mapped or
    a stream codec reader) is not owned and must outlive it; all sub-sections of one file share
    the source's decoder, so their reads must not overlap in time. */
class ZorvSubSectionReader : public juce::AudioFormatReader
{
public:
    /** length is cut to what the source holds after start. Any other kind of source gives an
        empty reader. */
    ZorvSubSectionReader (juce::AudioFormatReader* source, juce::int64 startSample, juce::int64 length);
    ~ZorvSubSectionReader() override;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    using juce::AudioFormatReader::readMaxLevels;
    void readMaxLevels (juce::int64 startSample, juce::int64 numSamples, juce::Range<float>* results, int numChannelsToRead) override;

    /** Reads count samples from start (in the section) into the target at offset. Reads are kept
        inside the section: the part of a request beyond its end is cleared. */
    bool readIntoSampleBuffer (CodecSampleBuffer& target, int offsetInTarget, int count, juce::int64 startInSection);

    /** Whether readIntoSampleBuffer writes every frame of every channel of the target in the
        range it is given (the decoded samples, silence where the section ends or a block does not
        decode), so that the caller need not clear the range first. Not so for uncompressed
        sources, or a source with fewer channels than the target. */
    bool fillsEveryFrame (const CodecSampleBuffer& target) const noexcept;

    juce::int64 getSectionStart() const noexcept { return sectionStart; }

private:
    juce::AudioFormatReader* source = nullptr;
    ZorvMemoryMappedAudioFormatReader* mappedSource = nullptr;
    OvraLosslessAudioFormatReader* streamSource = nullptr;
    ZorvDecoder* decoder = nullptr;
    bool uncompressed = false;
    juce::int64 sectionStart = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvSubSectionReader)
};
} // namespace zorv
