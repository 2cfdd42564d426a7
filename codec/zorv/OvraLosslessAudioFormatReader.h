#pragma once

#include "codec/zorv/ZorvDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace zorv
{
/** Stream reader of codec files: compressed streams through its decoder, uncompressed ones
    (version 0 or 1) straight from the frames. A stream whose header fails its checks gives a
    reader of 0 channels and 0 samples (the format does not hand such readers out).

    Like every JUCE reader it owns its stream and serves one read at a time; reads may come from
    any thread that owns the reader (usually the sample-loading thread). */
class OvraLosslessAudioFormatReader : public juce::AudioFormatReader
{
public:
    explicit OvraLosslessAudioFormatReader (juce::InputStream* sourceStream);
    ~OvraLosslessAudioFormatReader() override;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    /** Float output (also JUCE's floating-point flag) or 16-bit output. */
    void setTargetAudioDataType (bool floatOutput) noexcept;

    bool isHeaderValid() const noexcept { return decoder.getHeader().isValid(); }
    bool isUncompressed() const noexcept { return uncompressed; }
    /** The header's error, or the last decode error. */
    juce::String getLastError() const;

    ZorvDecoder& getDecoder() noexcept { return decoder; }

    /** Gives the stream back to the caller (used when a reader is refused). */
    juce::InputStream* releaseInput() noexcept;

private:
    bool readUncompressed (int* const* dest, int numDest, int offset, juce::int64 start, int count);

    ZorvDecoder decoder;
    bool uncompressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvraLosslessAudioFormatReader)
};
} // namespace zorv
