#pragma once

#include "codec/zorv/Int16ChannelBuffer.h"
#include "codec/zorv/NormalisationMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace zorv
{
/** One or two channels of samples, as floats or as 16-bit values with their normalisation
    tables and map. The codec decodes into it; disk streaming keeps sample data in it and turns
    16-bit contents into floats while rendering (convertToFloat applies the map).

    No locks: whoever owns the buffer at a time (loading thread or audio thread) uses it. Reading,
    converting and decoding into a prepared buffer allocate nothing. */
class CodecSampleBuffer
{
public:
    /** Float mode, no channels, size 0. */
    CodecSampleBuffer();
    CodecSampleBuffer (bool isFloatingPoint, int numChannels, int size);
    /** 16-bit buffer over borrowed arrays (channels[1] used when numChannels >= 2). */
    CodecSampleBuffer (int16_t** channels, int numChannels, int size);
    /** Float buffer over borrowed arrays; null channels are allowed and receive nothing. */
    CodecSampleBuffer (float* const* channels, int numChannels, int size);
    /** A 16-bit view of another 16-bit buffer from a sample offset (tables and map empty). A float
        source gives an empty 16-bit buffer. */
    CodecSampleBuffer (CodecSampleBuffer& other, int offset);

    /** Takes the samples, channels and tables; the map stays as it was. */
    CodecSampleBuffer& operator= (CodecSampleBuffer&& other) noexcept;

    void setSize (int numChannels, int size);
    void clear();
    void clear (int start, int n);
    void copyFrom (const CodecSampleBuffer& source, int dstStart, int srcStart, int n);
    void add (const CodecSampleBuffer& other, int n);

    const void* getReadPointer (int channel, int sample = 0) const noexcept;
    void* getWritePointer (int channel, int sample = 0) noexcept;

    Int16ChannelBuffer& getChannelBuffer (int channel) noexcept { return channel == 0 ? leftChannel : rightChannel; }
    NormalisationTable& getNormalisationTable (int channel) noexcept { return getChannelBuffer (channel).getTable(); }
    juce::AudioBuffer<float>& getFloatBuffer() noexcept { return floatData; }
    NormalisationMap& getNormalisationMap() noexcept { return normalisationMap; }
    const NormalisationMap& getNormalisationMap() const noexcept { return normalisationMap; }

    void applyGainRamp (int channel, int n, float startGain, float endGain);
    void reverse (int n);

    /** 16-bit buffers: converts [start, start + n) into dst with C1 and applies the map. */
    void convertToFloat (float** dst, int numDstChannels, int start, int n) const noexcept;

    /** Sizes the tables for a decode that starts at startInSource (a file position). */
    void allocateNormalisationTables (int64_t startInSource);
    /** Rebuilds the map over [0, n) from the tables; returns the entry count. */
    int flushNormalisationInfo (int n);
    void clearNormalisation (juce::Range<int> range);
    /** Takes over the map of a view that starts at offset. */
    void copyNormalisationFrom (const CodecSampleBuffer& part, int offset);
    /** Applies the map to the 16-bit samples and drops it. */
    void flattenNormalisation();

    bool isFloatingPointBuffer() const noexcept { return isFloatingPoint; }
    int getNumChannels() const noexcept { return numChannels; }
    int getNumSamples() const noexcept { return size; }
    bool isMonoBuffer() const noexcept { return isMono; }
    void setMono (bool shouldBeMono) noexcept { isMono = shouldBeMono; }

private:
    /** Float channels when the buffer borrows float arrays (juce::AudioBuffer cannot hold null
        channels). */
    float* borrowedFloat[2] = { nullptr, nullptr };
    bool borrowsFloat = false;

    bool isMono = false;
    NormalisationMap normalisationMap;
    int32_t numChannels = 0;
    int32_t size = 0;
    bool isFloatingPoint = true;
    juce::AudioBuffer<float> floatData;
    Int16ChannelBuffer leftChannel, rightChannel;

    float* floatChannel (int channel) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CodecSampleBuffer)
};
} // namespace zorv
