/*
 * Supplies the codec tests with input signals, encoded streams and a uniform way to read samples
 * back. Signals consist of exact 16-bit values, so the result of encodeWithWriter() and
 * makeReader() can be compared through readInt16() and expected16() without a tolerance.
 * StreamBuilder and ChannelBlockBuilder bypass the encoder and write the bytes directly, which
 * lets a test choose the sub-block forms itself. The version given to the first must agree with
 * the normalisation flag given to the second.
 */
#pragma once

#include "codec/zorv/BitCompressors.h"
#include "codec/zorv/OvraLosslessAudioFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace zorv::test
{
using BitCompressors::PackerTable;

/** Float samples that are exact 16-bit values (v / 32767), so a round trip must give v back. */
inline juce::AudioBuffer<float> makeInt16Buffer (int channels, int n, const std::function<int (int channel, int index)>& value)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, (float) value (c, i) / 32767.0f);
    return b;
}

/** A musical-ish test signal: two partials and a little noise, in 16-bit values. */
inline juce::AudioBuffer<float> makeSignal (int channels, int n, int seed = 1, double amplitude = 12000.0)
{
    // The noise is drawn in the order in which makeInt16Buffer visits the samples, channel 0
    // first. The same seed and size therefore always give the same signal.
    juce::Random r (seed);
    return makeInt16Buffer (channels, n, [&] (int c, int i)
    {
        // The first partial is 220 Hz in channel 0 and 330 Hz in channel 1, so swapped channels do
        // not compare equal.
        const double t = (double) i / 44100.0;
        const double v = amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * c) * t)
                         + 0.2 * amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 1375.0 * t)
                         + (r.nextInt (65) - 32);
        // The peak is at most 1.2 * amplitude + 32, which is 14432 by default. Amplitudes above
        // about 27000 could leave the 16-bit range.
        return (int) std::lround (v);
    });
}

/** Encodes through the JUCE writer interface, in pieces of the given lengths (one piece when
    empty). */
inline juce::MemoryBlock encodeWithWriter (const juce::AudioBuffer<float>& buffer, double sampleRate = 44100.0,
                                           const juce::StringPairArray& metadata = {}, std::vector<int> pieces = {})
{
    juce::MemoryBlock out;
    OvraLosslessAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (out, false), sampleRate,
                                                                             (unsigned int) buffer.getNumChannels(), 16, metadata, 0));
    if (pieces.empty())
        pieces.push_back (buffer.getNumSamples());

    // The pieces follow one another without gaps, so { 100, 50 } writes samples 0 to 99 and then
    // 100 to 149. Their sum must not exceed the length of the buffer.
    int pos = 0;
    for (int len : pieces)
    {
        writer->writeFromAudioSampleBuffer (buffer, pos, len);
        pos += len;
    }

    // The writer owns the stream that fills the block. Both must be gone before the return, since
    // the block gets its final size only when the stream is destroyed.
    writer.reset();
    return out;
}

/** The 16-bit value a reader gives for sample i of channel c of b (0 past its end). */
inline int expected16 (const juce::AudioBuffer<float>& b, int c, juce::int64 i)
{
    return i < b.getNumSamples() ? (int) std::lround (b.getSample (c, (int) i) * 32767.0f) : 0;
}

// The reader gets its own copy of the bytes, so data may be a temporary. Returns null when the
// format does not accept the stream.
inline std::unique_ptr<juce::AudioFormatReader> makeReader (const juce::MemoryBlock& data)
{
    OvraLosslessAudioFormat format;
    // An empty block is not copied (JUCE would hand memcpy a null pointer).
    auto* stream = data.isEmpty() ? new juce::MemoryInputStream (nullptr, 0, false) : new juce::MemoryInputStream (data, true);
    // With true the format deletes the stream if it makes no reader, so a refused stream does not
    // leak.
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (stream, true));
}

/** Reads 16-bit values: JUCE's integer read for 16-bit readers, floats turned back for float
    readers. */
inline std::vector<std::vector<int>> readInt16 (juce::AudioFormatReader& reader, juce::int64 start, int n)
{
    const int channels = (int) reader.numChannels;
    std::vector<std::vector<int>> raw ((size_t) channels, std::vector<int> ((size_t) n));
    std::vector<int*> ptrs;
    for (auto& ch : raw)
        ptrs.push_back (ch.data());
    ptrs.push_back (nullptr);
    const bool floats = reader.usesFloatingPointData;
    reader.read (ptrs.data(), channels, start, n, false);
    for (auto& ch : raw)
        for (auto& v : ch)
        {
            if (floats)
            {
                float f;
                // JUCE puts the bits of a float into the int array for such readers. Copying the
                // bytes recovers the float without a cast between pointer types.
                std::memcpy (&f, &v, sizeof (float));
                v = (int) std::lround (f * 32767.0f);
            }
            else
            {
                // JUCE integers use the full 32 bits, with a 16-bit sample in the upper half: 70
                // arrives as 70 * 65536.
                v >>= 16;
            }
        }
    return raw;
}

/** Builds streams by hand: a valid header over the given blocks. */
struct StreamBuilder
{
    uint8_t version = 3;
    int channels = 1;
    uint8_t rateIndex = 0;
    // One entry per block with the data of all channels, so a stereo entry is two channel-blocks
    // joined together.
    std::vector<juce::MemoryBlock> blocks;

    static constexpr uint32_t fixedCheckWord = 0x000C0304; // v = 3 * 256 + 4, product 12

    juce::MemoryBlock build() const
    {
        juce::MemoryOutputStream out;
        out.writeByte ((char) version);
        out.writeInt ((int) fixedCheckWord);
        out.writeByte (0);
        out.writeByte ((char) ((rateIndex << 6) | (channels << 2) | 1));
        out.writeInt ((int) blocks.size());
        // Offsets count from the start of the first block, not of the stream: sizes 100 and 60
        // give offsets 0 and 100.
        uint32_t offset = 0;
        for (auto& b : blocks)
        {
            out.writeInt ((int) offset);
            offset += (uint32_t) b.getSize();
        }
        for (auto& b : blocks)
            out.write (b.getData(), b.getSize());
        return out.getMemoryBlock();
    }
};

/** One channel-block: fields, then sub-blocks appended by the helpers. */
struct ChannelBlockBuilder
{
    explicit ChannelBlockBuilder (bool withNormalisationField = true, uint32_t amounts = 0)
    {
        if (withNormalisationField)
            out.writeInt ((int) amounts);
        out.writeInt ((int) StreamBuilder::fixedCheckWord);
    }

    ChannelBlockBuilder& plain (uint8_t h, const std::vector<int16_t>& values, int count = -1)
    {
        // A count larger than the number of values pads the run with zeros. With no values and
        // width 0 it makes a sub-block that is only a header.
        const int n = count >= 0 ? count : (int) values.size();
        out.writeByte ((char) h);
        out.writeShort ((short) n);
        packed (h & 0x1F, values, n);
        return *this;
    }

    ChannelBlockBuilder& diffBlock (uint8_t anchorWidth, uint8_t residualWidth, int log2n,
                                    const std::vector<int16_t>& anchors, const std::vector<int16_t>& residuals)
    {
        out.writeByte ((char) (0xC0 | anchorWidth));
        // The low byte is written first, so log2n precedes the residual width: width 4 and log2n 5
        // are stored as 05 04.
        out.writeShort ((short) ((residualWidth << 8) | log2n));
        packed (anchorWidth, anchors, (int) anchors.size());
        if (residualWidth != 0)
            packed (residualWidth, residuals, (int) residuals.size());
        return *this;
    }

    void packed (uint8_t width, const std::vector<int16_t>& values, int n)
    {
        BitCompressors::PackerTable table;
        auto* p = table.getPackerForWidth (width);
        // The buffer is sized for n, so values must not hold more than n entries. The extra byte
        // keeps the vector from being empty at width 0 and is not written out.
        std::vector<uint8_t> bytes ((size_t) p->getNumBytesForValues (n) + 1, 0);
        if (! values.empty())
            p->compress (bytes.data(), values.data(), (int) values.size());
        out.write (bytes.data(), (size_t) p->getNumBytesForValues (n));
    }

    juce::MemoryBlock get() const { return out.getMemoryBlock(); }

    juce::MemoryOutputStream out;
};
} // namespace zorv::test
