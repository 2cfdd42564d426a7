// Truncated and corrupted streams: refused with a clear error, never read out of bounds (this
// file is meant to run under AddressSanitizer too).
#include "codec/zorv/CodecSampleBuffer.h"
#include "codec/zorv/OvraLosslessAudioFormatReader.h"
#include "codec/zorv/ZorvMemoryMappedAudioFormatReader.h"
#include "codec/zorv/ZorvSubSectionReader.h"
#include "tests/codec/zorv/ZorvTestHelpers.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace zorvCorruptStreamTest
{

using namespace zorv;
using namespace zorv::test;

namespace
{
/** Reads everything every way a caller can; returns false when any read reported a failure. */
bool readEverything (juce::AudioFormatReader& reader)
{
    // A damaged stream can claim almost any length, so the cap keeps the buffers below small. It
    // is applied in 64 bits, before the cast, so that a huge length cannot wrap.
    const int length = (int) juce::jmin ((juce::int64) 40000, reader.lengthInSamples);
    const int channels = juce::jmax (1, (int) reader.numChannels);
    bool allOk = true;

    juce::AudioBuffer<float> f (channels, length + 110);
    // Ten samples more than length, so a stream under the cap is also read past its end. The &=
    // does not short-circuit: the later reads still run after one has failed.
    allOk &= reader.read (&f, 0, length + 10, 0, true, true);
    allOk &= reader.read (&f, 0, 100, length / 2 + 1, true, true);

    if (auto* codec = dynamic_cast<OvraLosslessAudioFormatReader*> (&reader))
    {
        // The output type is state of the reader, so it is set to 16-bit for the integer read and
        // put to float again after it.
        codec->setTargetAudioDataType (false);
        std::vector<int> l ((size_t) length + 10), r ((size_t) length + 10);
        int* dest[] = { l.data(), r.data(), nullptr };
        allOk &= reader.read (dest, 2, 3, length + 7, false);
        codec->setTargetAudioDataType (true);

        CodecSampleBuffer target (false, 2, length + 10);
        // The start of -3 asks for samples before the stream. 5 + (length + 5) ends exactly at the
        // target's last sample, so writing one sample too many would overrun it.
        allOk &= codec->getDecoder().readIntoSampleBuffer (target, channels, 5, -3, length + 5);
        CodecSampleBuffer floats (true, 2, 300);
        // Samples 4000 to 4289 cross the block boundary at 4096, and 10 + 290 again ends flush
        // with the target.
        allOk &= codec->getDecoder().readIntoSampleBuffer (floats, channels, 10, 4000, 290);
    }

    return allOk;
}

std::vector<juce::MemoryBlock> sampleStreams()
{
    std::vector<juce::MemoryBlock> streams;
    streams.push_back (encodeWithWriter (makeSignal (2, 9000, 21)));
    streams.push_back (encodeWithWriter (makeSignal (1, 4096 + 300, 22, 300.0)));

    // Every hand-made form in one mono stream.
    ChannelBlockBuilder cb (true, 0x00040000);
    std::vector<int16_t> raw (64), anchors (257);
    // These values run from -200 to 367 and fit the 10-bit width used below; the anchors, -1400 to
    // 1416, fit 12 bits.
    for (int i = 0; i < 64; ++i) raw[(size_t) i] = (int16_t) (i * 9 - 200);
    for (int i = 0; i < 257; ++i) anchors[(size_t) i] = (int16_t) (i * 11 - 1400);
    // The sample counts must add up to one block: 64 + 64 + 64 + 1024 + 2880 = 4096. The Diff
    // sub-block's 1024 are its 257 anchors and 767 residuals.
    cb.plain (0x20 | 10, raw).plain (0x00 | 2, { 1, -1, 0, 1 }, 64).plain (0x00, {}, 64)
      .diffBlock (12, 2, 10, anchors, std::vector<int16_t> (767, 1))
      .plain (0x20 | 14, std::vector<int16_t> (2880, 5000));
    StreamBuilder sb;
    sb.blocks.push_back (cb.get());
    streams.push_back (sb.build());
    return streams;
}
} // namespace

TEST (ZorvCorruptStreams, TruncatedStreamsAreRefusedOrFailTheirRead)
{
    for (const auto& stream : sampleStreams())
    {
        // The intact stream has to pass first, or the failures expected below would say nothing
        // about the cut.
        ASSERT_TRUE (readEverything (*makeReader (stream)));

        // Lengths up to 64 are tried one by one, which cuts the header at each of its bytes; after
        // that, steps of 37 keep the test short.
        for (size_t length = 0; length < stream.getSize(); length += (length < 64 ? 1 : 37))
        {
            // The cut stream is a copy of its own with nothing behind it, so AddressSanitizer can
            // catch a read just past the end.
            juce::MemoryBlock cut (stream.getData(), length);
            auto reader = makeReader (cut);
            if (reader == nullptr)
                continue;

            // The streams are all shorter than 40000 samples, so readEverything covers them from
            // start to end and has to meet the cut in at least one read.
            EXPECT_FALSE (readEverything (*reader)) << "length " << length << " of " << stream.getSize();
            auto* codec = static_cast<OvraLosslessAudioFormatReader*> (reader.get());
            EXPECT_TRUE (codec->getLastError().startsWith ("Corrupt codec stream"));
        }
    }
}

TEST (ZorvCorruptStreams, RandomlyCorruptedStreamsNeverCrash)
{
    juce::Random r (1234);
    int refused = 0, failedReads = 0;

    for (const auto& stream : sampleStreams())
    {
        for (int iteration = 0; iteration < 400; ++iteration)
        {
            juce::MemoryBlock bad (stream);
            auto* bytes = static_cast<uint8_t*> (bad.getData());
            const int flips = 1 + r.nextInt (6);

            // Two changes may hit the same byte, and a random byte may equal the old one, so a
            // stream can come out unchanged.
            for (int k = 0; k < flips; ++k)
            {
                // Mostly hit the headers and sub-block headers, where corruption matters most.
                const int pos = r.nextBool() ? r.nextInt (juce::jmin (64, (int) bad.getSize())) : r.nextInt ((int) bad.getSize());
                bytes[pos] = r.nextBool() ? (uint8_t) r.nextInt (256) : (uint8_t) (bytes[pos] ^ (1 << r.nextInt (8)));
            }

            auto reader = makeReader (bad);
            if (reader == nullptr)
            {
                ++refused;
                continue;
            }

            // Neither result is an error by itself, since changed sample data may still decode;
            // the outcomes are only counted.
            failedReads += readEverything (*reader) ? 0 : 1;
        }
    }

    // Both kinds of refusal happen; the rest decode into something harmless.
    EXPECT_GT (refused, 0);
    EXPECT_GT (failedReads, 0);
}

TEST (ZorvCorruptStreams, SpecificFaultsGiveClearErrors)
{
    auto oneBlock = [] (std::function<void (ChannelBlockBuilder&)> fill)
    {
        ChannelBlockBuilder cb;
        fill (cb);
        StreamBuilder sb;
        sb.blocks.push_back (cb.get());
        return sb.build();
    };

    struct Case { const char* name; juce::MemoryBlock stream; const char* error; };
    std::vector<Case> cases;
    // 4096 values of 3 bits would take 1536 bytes, so the 2048 zeros are enough data and the width
    // is the only fault.
    cases.push_back ({ "unknown width", oneBlock ([] (auto& cb) { cb.out.writeByte (0x20 | 3); cb.out.writeShort (4096); cb.out.writeRepeatedByte (0, 2048); }), "unknown packer width 3" });
    cases.push_back ({ "diff too short", oneBlock ([] (auto& cb) { cb.out.writeByte ((char) 0xC0); cb.out.writeShort (4); cb.plain (0x20, {}, 4096); }), "Diff sub-block of 2^4" });
    cases.push_back ({ "too many samples", oneBlock ([] (auto& cb) { cb.plain (0x20, {}, 4000).plain (0x20, {}, 200); }), "more than a block" });
    cases.push_back ({ "empty sub-block", oneBlock ([] (auto& cb) { cb.plain (0x20, {}, 0).plain (0x20, {}, 4096); }), "empty sub-block" });
    // 4096 values of 16 bits need 8192 bytes, but only 100 follow.
    cases.push_back ({ "runs past block", oneBlock ([] (auto& cb) { cb.out.writeByte (0x20 | 16); cb.out.writeShort (4096); cb.out.writeRepeatedByte (0, 100); }), "runs past the end of its block" });

    for (auto& c : cases)
    {
        auto reader = makeReader (c.stream);
        // These faults lie in the block data, so the reader still opens and the error appears with
        // the first read.
        ASSERT_NE (reader, nullptr) << c.name;
        juce::AudioBuffer<float> b (1, 4096);
        b.applyGain (0.0f);
        // A marker in the caller's buffer: it turns into 0 only if the failed read really writes
        // silence over it.
        b.setSample (0, 4000, 0.5f);
        EXPECT_FALSE (reader->read (&b, 0, 4096, 0, true, true)) << c.name;
        EXPECT_EQ (b.getSample (0, 4000), 0.0f) << c.name; // the failed block reads as silence
        const auto error = static_cast<OvraLosslessAudioFormatReader&> (*reader).getLastError();
        EXPECT_TRUE (error.contains (c.error)) << c.name << ": " << error;
    }

    // Header faults: no reader at all.
    ChannelBlockBuilder cb;
    cb.plain (0x20, {}, 4096);
    StreamBuilder sb;
    sb.blocks = { cb.get(), cb.get() };
    const auto good = sb.build();

    // Overwrites four bytes of a copy of the good stream, lowest byte first. With two blocks the
    // header has its block count at byte 7 and the block offsets at 11 and 15.
    auto withWord = [&] (size_t pos, uint32_t value)
    {
        juce::MemoryBlock b (good);
        auto* p = static_cast<uint8_t*> (b.getData()) + pos;
        for (int i = 0; i < 4; ++i)
            p[i] = (uint8_t) (value >> (8 * i));
        return b;
    };

    EXPECT_NE (makeReader (good), nullptr);
    EXPECT_EQ (makeReader (withWord (7, 0x7FFFFFFF)), nullptr);       // block count beyond the file
    EXPECT_EQ (makeReader (withWord (11, 4)), nullptr);               // first offset not 0
    EXPECT_EQ (makeReader (withWord (15, 100000)), nullptr);          // offset outside the file
    juce::MemoryBlock noChannels (good);
    // Byte 6 holds the channel count from bit 2 upwards, so 0x01 leaves that count at 0.
    static_cast<uint8_t*> (noChannels.getData())[6] = 0x01;           // 0 channels
    EXPECT_EQ (makeReader (noChannels), nullptr);
}

TEST (ZorvCorruptStreams, MemoryMappedReadersOfCorruptFilesStayInBounds)
{
    ovra::test::ScopedTempDir tmp;
    juce::Random r (77);
    const auto stream = encodeWithWriter (makeSignal (2, 12000, 31));
    OvraLosslessAudioFormat format;
    int failedReads = 0;

    for (int iteration = 0; iteration < 60; ++iteration)
    {
        // Every third file is cut to a random length, which may be 0; the others keep their full
        // size.
        juce::MemoryBlock bad (stream.getData(), (size_t) (iteration % 3 == 0 ? r.nextInt ((int) stream.getSize()) : (int) stream.getSize()));
        auto* bytes = static_cast<uint8_t*> (bad.getData());
        // The size is tested before nextInt is called, because nextInt needs a bound above 0.
        for (int k = 0; k < 3 && bad.getSize() > 0; ++k)
            bytes[r.nextInt ((int) bad.getSize())] = (uint8_t) r.nextInt (256);

        const auto file = tmp.dir.getChildFile ("f" + juce::String (iteration) + ".pfv1");
        file.replaceWithData (bad.getData(), bad.getSize());

        std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader (format.createMemoryMappedReader (file));
        if (reader == nullptr)
            continue;

        auto* zorvReader = static_cast<ZorvMemoryMappedAudioFormatReader*> (reader.get());
        if (! reader->mapEntireFile())
            continue;

        // A read either succeeds or fails with the decoder's corrupt-stream error; it never
        // touches memory outside the mapping (the address sanitizer build checks that part).
        auto expectCorruptOnFailure = [&] (bool ok, const char* what) {
            if (ok)
                return;

            ++failedReads;
            EXPECT_TRUE (zorvReader->getDecoder().getLastError().startsWith ("Corrupt codec stream"))
                << what << " in iteration " << iteration << ": " << zorvReader->getDecoder().getLastError();
        };

        juce::AudioBuffer<float> b (2, 5000);
        expectCorruptOnFailure (reader->read (&b, 0, 5000, 3000, true, true), "mapped read");
        // The section covers samples 2000 to 10999 of the 12000. It borrows the reader, which must
        // outlive it.
        ZorvSubSectionReader section (reader.get(), 2000, 9000);
        CodecSampleBuffer target (false, 2, 9000);
        expectCorruptOnFailure (section.readIntoSampleBuffer (target, 0, 9000, 0), "section read");
        zorvReader->setTargetAudioDataType (false);
        expectCorruptOnFailure (section.readIntoSampleBuffer (target, 100, 500, 8000), "16-bit section read");
    }

    // Without at least one failure, the error check in the lambda would never have been reached.
    EXPECT_GT (failedReads, 0);
}
} // namespace zorvCorruptStreamTest
