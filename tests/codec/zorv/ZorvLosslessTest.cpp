// Every 16-bit value, -32768 to 32767, through every way of writing a codec stream and every way
// of reading one: the codec is lossless only if each of them gives back exactly what it was given.

#include "codec/zorv/CodecSampleBuffer.h"
#include "codec/zorv/OvraLosslessAudioFormatReader.h"
#include "codec/zorv/OvraLosslessAudioFormatWriter.h"
#include "codec/zorv/SampleConversions.h"
#include "codec/zorv/ZorvMemoryMappedAudioFormatReader.h"
#include "codec/zorv/ZorvSubSectionReader.h"
#include "tests/codec/zorv/ZorvTestHelpers.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::test;

namespace
{
// One sample for each 16-bit value, which also fills exactly 16 blocks of 4096.
constexpr int numValues = 65536;

/** Channel 0 holds every value in ascending order, channel 1 (stereo) every value descending. */
std::vector<std::vector<int>> everyValue (int channels)
{
    std::vector<std::vector<int>> v ((size_t) channels, std::vector<int> (numValues));

    for (int i = 0; i < numValues; ++i)
    {
        v[0][(size_t) i] = i - 32768;
        if (channels > 1)
            v[1][(size_t) i] = 32767 - i;
    }

    return v;
}

// The scale decides which float convention the values are in; the test calls this once with the
// codec's factor and once with 1 / 32768.
juce::AudioBuffer<float> asFloats (const std::vector<std::vector<int>>& values, float scale)
{
    juce::AudioBuffer<float> b ((int) values.size(), numValues);

    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < numValues; ++i)
            b.setSample (c, i, (float) values[(size_t) c][(size_t) i] * scale);

    return b;
}

/** A 16-bit WAV of the values in memory: a third-party integer reader. */
juce::MemoryBlock asWav (const std::vector<std::vector<int>>& values)
{
    juce::MemoryBlock wav;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (new juce::MemoryOutputStream (wav, false), 44100.0,
                                                                        (unsigned) values.size(), 16, {}, 0));
    std::vector<std::vector<int>> upper (values);
    std::vector<const int*> channels;

    for (auto& ch : upper)
    {
        // JUCE's integer samples are left-justified in 32 bits, so the 16-bit value moves to the
        // top half: -1 becomes 0xFFFF0000. Going through unsigned types avoids shifting a negative
        // number.
        for (auto& v : ch)
            v = (int) ((uint32_t) (uint16_t) v << 16);
        channels.push_back (ch.data());
    }

    // JUCE expects the list of channel pointers to end with a null.
    channels.push_back (nullptr);
    w->write (channels.data(), numValues);
    return wav;
}

using Writing = std::function<void (juce::AudioFormatWriter&)>;

juce::MemoryBlock writeStream (int channels, bool compressed, const Writing& write)
{
    juce::MemoryBlock out;
    OvraLosslessAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::MemoryOutputStream (out, false), 44100.0, (unsigned) channels, 16, {}, 0));

    // The options are changed before the first sample is written, so the whole stream is made
    // without compression.
    if (! compressed)
    {
        auto options = ZorvEncoder::getWriterOptions();
        options.compress = false;
        static_cast<OvraLosslessAudioFormatWriter&> (*writer).setOptions (options);
    }

    write (*writer);
    // The writer owns the output stream, and destroying it finishes writing into out. This has to
    // happen before out is returned, or the block could still be incomplete.
    writer.reset();
    return out;
}

/** Every way the system reads 16-bit values from a stream, each returning channel by value. */
std::map<juce::String, std::vector<std::vector<int>>> readEveryWay (const juce::MemoryBlock& stream, int channels,
                                                                   const juce::File& folder)
{
    std::map<juce::String, std::vector<std::vector<int>>> results;

    auto fromSampleBuffer = [channels] (ZorvSubSectionReader& section, bool floats)
    {
        CodecSampleBuffer buffer (floats, channels, numValues);
        std::vector<std::vector<int>> out ((size_t) channels, std::vector<int> (numValues));

        // A failed read returns all zeros, which the caller sees as a mismatch at the first
        // sample, where -32768 or 32767 is expected.
        if (! section.readIntoSampleBuffer (buffer, 0, numValues, 0))
            return out;

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < numValues; ++i)
                out[(size_t) c][(size_t) i] = floats ? (int) std::lround (static_cast<const float*> (buffer.getReadPointer (c))[i] * 32767.0f)
                                                     : static_cast<const int16_t*> (buffer.getReadPointer (c))[i];
        return out;
    };

    for (const bool floats : { true, false })
    {
        const juce::String kind = floats ? "float" : "16-bit";

        auto stream16 = makeReader (stream);
        // The type set here stays with the reader, so it also governs the sub-section read further
        // down.
        static_cast<OvraLosslessAudioFormatReader&> (*stream16).setTargetAudioDataType (floats);
        results["stream reader, " + kind] = readInt16 (*stream16, 0, numValues);

        // The section only borrows the reader, which is still owned by stream16 and must outlive
        // it.
        ZorvSubSectionReader streamSection (stream16.get(), 0, numValues);
        results["sub-section of the stream reader into a " + kind + " sample buffer"] = fromSampleBuffer (streamSection, floats);

        // Both passes use the same file name. The mapping is released at the end of each pass,
        // before the next one replaces the file.
        const auto file = folder.getChildFile ("every-value-" + juce::String (channels) + ".pfv1");
        file.replaceWithData (stream.getData(), stream.getSize());
        OvraLosslessAudioFormat format;
        std::unique_ptr<ZorvMemoryMappedAudioFormatReader> mapped (
            static_cast<ZorvMemoryMappedAudioFormatReader*> (format.createMemoryMappedReader (file)));
        // A memory-mapped reader can only read the part of the file that has been mapped, so this
        // comes before any read.
        mapped->mapEntireFile();
        mapped->setTargetAudioDataType (floats);
        results["memory-mapped reader, " + kind] = readInt16 (*mapped, 0, numValues);

        ZorvSubSectionReader mappedSection (mapped.get(), 0, numValues);
        results["sub-section of the memory-mapped reader into a " + kind + " sample buffer"] = fromSampleBuffer (mappedSection, floats);
    }

    return results;
}
} // namespace

TEST (ZorvLossless, EveryValueComesBackThroughEveryWriterAndReader)
{
    ovra::test::ScopedTempDir tmp;

    for (const int channels : { 1, 2 })
    {
        const auto values = everyValue (channels);
        // The same values in two float forms: -32768 lies just below -1 on the codec's scale and
        // is exactly -1 on JUCE's.
        const auto codecFloats = asFloats (values, conversions::int16ToFloatFactor());
        const auto juceFloats = asFloats (values, 1.0f / 32768.0f);
        const auto wav = asWav (values);

        // A codec stream of the values read back as integers, to feed a writer from a reader.
        const auto source = writeStream (channels, true, [&] (auto& w) { w.writeFromAudioSampleBuffer (codecFloats, 0, numValues); });

        // Six ways of writing, each run compressed and uncompressed for mono and stereo, then read
        // back in eight ways: 192 combinations in all.
        const std::pair<const char*, Writing> writers[] = {
            { "floats on the codec's scale", [&] (auto& w) { w.writeFromAudioSampleBuffer (codecFloats, 0, numValues); } },
            { "floats on JUCE's scale", [&] (auto& w) { w.writeFromAudioSampleBuffer (juceFloats, 0, numValues); } },
            { "floats in pieces of 1000", [&] (auto& w) {
                  // Pieces of 1000 do not line up with blocks of 4096, so the writer has to carry
                  // samples over from one call to the next. The last piece has 536.
                  for (int pos = 0; pos < numValues; pos += 1000)
                      w.writeFromAudioSampleBuffer (codecFloats, pos, juce::jmin (1000, numValues - pos));
              } },
            { "a 16-bit WAV reader (integers)", [&] (auto& w) {
                  juce::WavAudioFormat format;
                  std::unique_ptr<juce::AudioFormatReader> r (format.createReaderFor (new juce::MemoryInputStream (wav, false), true));
                  // A failed ASSERT leaves only this lambda; the comparison further down still
                  // runs on whatever was written.
                  ASSERT_TRUE (w.writeFromAudioReader (*r, 0, numValues));
              } },
            { "the codec's 16-bit reader (integers)", [&] (auto& w) {
                  auto r = makeReader (source);
                  static_cast<OvraLosslessAudioFormatReader&> (*r).setTargetAudioDataType (false);
                  ASSERT_TRUE (w.writeFromAudioReader (*r, 0, numValues));
              } },
            { "the codec's float reader", [&] (auto& w) {
                  auto r = makeReader (source);
                  ASSERT_TRUE (w.writeFromAudioReader (*r, 0, numValues));
              } },
        };

        for (const bool compressed : { true, false })
        {
            for (const auto& [writerName, write] : writers)
            {
                const auto stream = writeStream (channels, compressed, write);

                for (const auto& [readerName, read] : readEveryWay (stream, channels, tmp.dir))
                {
                    SCOPED_TRACE (juce::String (channels) + " channel(s), " + (compressed ? "compressed" : "uncompressed")
                                  + ", written from " + writerName + ", read by the " + readerName);
                    // The channel count is checked before the loop, which indexes read by the
                    // channels of values.
                    ASSERT_EQ (read.size(), values.size());

                    for (size_t c = 0; c < values.size(); ++c)
                    {
                        const auto mismatch = std::mismatch (values[c].begin(), values[c].end(), read[c].begin());
                        // The iterators are dereferenced only when the check fails, and then the
                        // first of them is not at the end.
                        ASSERT_TRUE (mismatch.first == values[c].end())
                            << "channel " << c << ": " << *mismatch.first << " came back as " << *mismatch.second;
                    }
                }
            }
        }
    }
}

TEST (ZorvLossless, TheTwoFloatScalesAreToldApartBlockByBlock)
{
    using conversions::FloatScale;
    const float k = conversions::int16ToFloatFactor();

    // Over every value, C1 floats off the fixed-point grid are exactly those the scales do not share.
    for (int v = -32768; v <= 32767; ++v)
    {
        // Near full scale the two scales lie closer together than a float can resolve. 32766 /
        // 32767 and 32767 / 32768 round to the same float, so the codec's 32766 looks like JUCE's
        // 32767 and no scale can be named. The gap widens away from full scale, and below 32736
        // the floats differ.
        const float codec = (float) v * k;
        const auto scale = conversions::detectFloatScale (&codec, 1);
        const bool shared = v == 0 || (v >= 32736 && v <= 32766) || (v >= -32767 && v <= -32736);
        ASSERT_EQ (scale, shared ? FloatScale::unknown : FloatScale::codec) << v;
    }

    // One value that fits only one scale settles the array: 0.1 * 32768 = 3276.8 is off the
    // fixed-point grid, while 1000 / 32768 is on it and not shared.
    const float ordinary[] = { 0.1f, 0.0f };
    const float fixedPoint[] = { 0.0f, 1000.0f / 32768.0f, -1.0f };
    const float shared[] = { 0.0f, -1.0f, 32740.0f / 32768.0f };
    EXPECT_EQ (conversions::detectFloatScale (ordinary, 2), FloatScale::codec);
    EXPECT_EQ (conversions::detectFloatScale (fixedPoint, 3), FloatScale::fixedPoint);
    EXPECT_EQ (conversions::detectFloatScale (shared, 3), FloatScale::unknown);

    // A shared-only block follows the scale of the block before it: here JUCE's, so -1 is -32768.
    juce::AudioBuffer<float> input (1, 8192);
    // The first block holds -1000 to 999 on JUCE's scale, with plenty of values that the codec's
    // scale does not share, so its scale is certain.
    for (int i = 0; i < 4096; ++i)
        input.setSample (0, i, (float) ((i % 2000) - 1000) / 32768.0f);
    // The second block has only -1 and 0, which both scales contain, so its own samples cannot
    // decide.
    for (int i = 4096; i < 8192; ++i)
        input.setSample (0, i, i % 2 == 0 ? -1.0f : 0.0f);

    auto reader = makeReader (encodeWithWriter (input));
    const auto read = readInt16 (*reader, 0, 8192);
    EXPECT_EQ (read[0][1], -999);
    // Taken on the codec's scale, -1 would have come back as -32767, so this value shows which
    // scale was carried over.
    EXPECT_EQ (read[0][4096], -32768);
    EXPECT_EQ (read[0][4097], 0);
}
