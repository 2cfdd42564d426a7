#pragma once

// Small damaged files (a few hundred bytes each), made the same way every run: images cut short,
// FLAC streams with damaged frames or a header that lies about their length, pool data holding
// such a stream, sample archives holding one or missing a part. The table tests feed them through
// the pools, the pool data, the archiver and the installer; the fuzz corpora hold the same bytes
// (DamagedFiles.WriteFuzzCorpus writes them).

#include "pools/PoolBase.h"
#include "tools/samplefixtures/ArchiveFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <utility>
#include <vector>

namespace ovra::test::damaged
{
/** A 100 x 100 PNG: a red square on white (about 300 bytes). */
inline juce::MemoryBlock validPng()
{
    juce::Image image (juce::Image::RGB, 100, 100, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::red);
    g.fillRect (20, 20, 60, 60);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock validJpeg()
{
    juce::Image image (juce::Image::RGB, 100, 100, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::blue);
    g.fillEllipse (10.0f, 10.0f, 80.0f, 80.0f);
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.5f);
    jpeg.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock cut (juce::MemoryBlock b, size_t newSize)
{
    b.setSize (juce::jmin (newSize, b.getSize()));
    return b;
}

/** The PNG cut by 40 bytes (inside its pixel data). */
inline juce::MemoryBlock pngCutBy40() { auto b = validPng(); return cut (b, b.getSize() - 40); }
/** The PNG without its last 12 bytes (the end chunk). */
inline juce::MemoryBlock pngWithoutEnd() { auto b = validPng(); return cut (b, b.getSize() - 12); }
/** The JPEG cut at 200 bytes (just after its tables). */
inline juce::MemoryBlock jpegCutAt200() { return cut (validJpeg(), 200); }

/** FLAC of a quiet sine (JUCE's encoder, with its MD5 signature). */
inline juce::MemoryBlock flacSine (int numFrames, int bitsPerSample = 16)
{
    juce::AudioBuffer<float> audio (1, numFrames);

    for (int i = 0; i < numFrames; ++i)
        audio.setSample (0, i, 0.25f * std::sin ((float) i * 0.03f));

    juce::MemoryBlock bytes;
    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (new juce::MemoryOutputStream (bytes, false), 44100.0, 1, (unsigned int) bitsPerSample, {}, 8));

    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, numFrames);

    writer.reset();
    return bytes;
}

/** Sets the 36-bit frame count of the STREAMINFO block that follows "fLaC" at offset. */
inline void setFlacFrameCount (juce::MemoryBlock& data, size_t offset, juce::uint64 frames)
{
    auto* b = static_cast<juce::uint8*> (data.getData()) + offset + 8 + 13;
    b[0] = (juce::uint8) ((b[0] & 0xf0) | ((frames >> 32) & 0x0f));
    b[1] = (juce::uint8) (frames >> 24);
    b[2] = (juce::uint8) (frames >> 16);
    b[3] = (juce::uint8) (frames >> 8);
    b[4] = (juce::uint8) frames;
}

/** Flips three bytes in the middle of a FLAC stream's frames. */
inline juce::MemoryBlock flipThreeBytes (juce::MemoryBlock b)
{
    for (auto i : { b.getSize() / 2, b.getSize() / 2 + 9, b.getSize() / 2 + 31 })
        b[i] = (char) (b[i] ^ 0x5a);
    return b;
}

/** A pool data stream of the given items (reference text and chunk), the chunks as they are. */
inline juce::MemoryBlock poolData (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& items)
{
    return createPoolData (items);
}

/** The pool data an audio pool writes for one item of 300 frames (24-bit FLAC), whose FLAC header
    then claims 100,000,000 frames. */
inline juce::MemoryBlock poolDataWithLyingAudioHeader (const juce::String& reference)
{
    juce::AudioBuffer<float> audio (1, 300);
    for (int i = 0; i < 300; ++i)
        audio.setSample (0, i, 0.25f * std::sin ((float) i * 0.03f));

    juce::MemoryOutputStream chunk;
    PoolBase::DataProvider::Compressor().writeAudio (chunk, audio, {});
    auto flac = chunk.getMemoryBlock();
    setFlacFrameCount (flac, 0, 100000000);
    return poolData ({ { reference, flac } });
}

inline const juce::String archiveMetadata = R"({"Name":"Orvenilde3","Version":"3.0.0","Company":"Quenthal","BitDepth":16})";

/** One entry over the given parts (splits are offsets into the FLAC data). */
inline juce::Array<juce::File> writeArchive (const juce::File& folder, const juce::String& baseName, const juce::String& entryName,
                                             const juce::MemoryBlock& flac, std::vector<size_t> splits = {})
{
    fixtures::ArchiveEntry e;
    e.name = entryName;
    e.flac = flac;
    e.splitAt = std::move (splits);
    folder.createDirectory();
    return fixtures::writeArchive (folder, baseName, archiveMetadata, { e });
}

/** The archives: one entry whose FLAC has three flipped bytes; one whose FLAC header states
    100,000 frames more than it holds; one split over three parts whose middle part is gone. */
enum class ArchiveKind
{
    flippedFlacBytes,
    lyingFrameCount,
    missingMiddlePart
};

inline juce::Array<juce::File> writeDamagedArchive (ArchiveKind kind, const juce::File& folder, const juce::String& baseName,
                                                    const juce::String& entryName)
{
    const auto flac = flacSine (600);

    switch (kind)
    {
        case ArchiveKind::flippedFlacBytes:
            return writeArchive (folder, baseName, entryName, flipThreeBytes (flac));

        case ArchiveKind::lyingFrameCount:
        {
            auto lying = flac;
            setFlacFrameCount (lying, 0, 600 + 100000);
            return writeArchive (folder, baseName, entryName, lying);
        }

        case ArchiveKind::missingMiddlePart:
        default:
        {
            auto parts = writeArchive (folder, baseName, entryName, flac, { flac.getSize() / 3, 2 * flac.getSize() / 3 });
            parts[1].deleteFile();
            parts.remove (1);
            return parts;
        }
    }
}
} // namespace ovra::test::damaged
