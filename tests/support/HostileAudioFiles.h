#pragma once

// Audio files of a few hundred bytes to 4 KB whose headers claim what the bytes cannot hold (65535
// channels, a data chunk of 0xFFFFFFF0 bytes, an RF64 length of 2^40, 50 MB in 244 bytes, 42-byte
// FLAC streams claiming 1e8 and 2^36 frames, an AIFF marker chunk claiming 65,535 markers, a rate
// of 2^31 - 1), float files holding NaN, infinities and 1e30, and impulses whose header states 10 Hz
// or 1 Hz, a RIFF file of another type than WAVE and a broken FLAC stream, both holding MPEG frame headers. The audio-file, sampler, script and convolution tests feed them through every reader;
// the fuzz corpus of the AudioFile target holds the same bytes (AudioFileHeader.WriteFuzzCorpus
// writes them).

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace ovra::test::hostileAudio
{
/** A 16-bit PCM WAV whose fmt and data chunks say what the arguments say; the bytes present after
    the data header are payloadBytes zeros (or a quiet ramp with ramp). rf64 writes a "ds64" chunk
    with the 64-bit data length instead. */
inline juce::MemoryBlock wave (int channels, juce::uint32 sampleRate, juce::uint64 claimedDataBytes, int payloadBytes, bool rf64 = false,
                               bool ramp = false)
{
    juce::MemoryOutputStream out;
    const auto u16 = [&out] (int v) { out.writeShort ((short) v); };
    const auto u32 = [&out] (juce::uint32 v) { out.writeInt ((int) v); };

    out.write (rf64 ? "RF64" : "RIFF", 4);
    u32 (rf64 ? 0xffffffffu : (juce::uint32) (36 + payloadBytes));
    out.write ("WAVE", 4);

    if (rf64)
    {
        out.write ("ds64", 4);
        u32 (28);
        out.writeInt64 ((juce::int64) (claimedDataBytes + 36));
        out.writeInt64 ((juce::int64) claimedDataBytes);
        out.writeInt64 ((juce::int64) (claimedDataBytes / (juce::uint64) juce::jmax (1, 2 * channels)));
        u32 (0);
    }

    out.write ("fmt ", 4);
    u32 (16);
    u16 (1);
    u16 (channels);
    u32 (sampleRate);
    u32 (sampleRate * (juce::uint32) channels * 2u);
    u16 (channels * 2);
    u16 (16);
    out.write ("data", 4);
    u32 (rf64 ? 0xffffffffu : (juce::uint32) claimedDataBytes);

    for (int i = 0; i < payloadBytes / 2; ++i)
        out.writeShort (ramp ? (short) (1000 - 10 * (i % 100)) : (short) 0);

    if (payloadBytes % 2 != 0)
        out.writeByte (0);

    return out.getMemoryBlock();
}

/** A 32-bit float WAV (format 3) of one channel holding the given samples. */
inline juce::MemoryBlock floatWave (const std::vector<float>& samples, juce::uint32 sampleRate = 44100)
{
    juce::MemoryOutputStream out;
    const auto bytes = (juce::uint32) (samples.size() * 4);
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + bytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (3);
    out.writeShort (1);
    out.writeInt ((int) sampleRate);
    out.writeInt ((int) (sampleRate * 4));
    out.writeShort (4);
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt ((int) bytes);

    for (auto v : samples)
        out.writeFloat (v);

    return out.getMemoryBlock();
}

/** A FLAC stream of 42 bytes: "fLaC" and a STREAMINFO block (stereo, 16 bits, 44.1 kHz) that
    claims totalFrames (36 bits), and no audio frames. */
inline juce::MemoryBlock flacClaiming (juce::uint64 totalFrames)
{
    juce::MemoryOutputStream out;
    out.write ("fLaC", 4);
    out.writeByte ((char) 0x80); // the last metadata block, STREAMINFO
    out.writeByte (0);
    out.writeByte (0);
    out.writeByte (34);
    out.writeShortBigEndian (4096); // block sizes
    out.writeShortBigEndian (4096);

    for (int i = 0; i < 6; ++i)
        out.writeByte (0); // frame sizes unknown

    const juce::uint64 packed = ((juce::uint64) 44100 << 44) | ((juce::uint64) 1 << 41) | ((juce::uint64) 15 << 36)
                                | (totalFrames & 0xfffffffffull);
    out.writeInt64BigEndian ((juce::int64) packed);

    for (int i = 0; i < 16; ++i)
        out.writeByte (0); // no MD5 signature

    return out.getMemoryBlock();
}

/** A 16-bit mono AIFF of 4 KB: 100 frames, then a MARK chunk that fills the rest and claims
    claimedMarkers markers, of which the bytes hold a few. */
inline juce::MemoryBlock aiffWithMarkers (int claimedMarkers)
{
    constexpr int totalBytes = 4096;
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    out.writeIntBigEndian (totalBytes - 8);
    out.write ("AIFF", 4);

    out.write ("COMM", 4);
    out.writeIntBigEndian (18);
    out.writeShortBigEndian (1);
    out.writeIntBigEndian (100);
    out.writeShortBigEndian (16);
    const unsigned char rate[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 }; // 44100 as an 80-bit float
    out.write (rate, 10);

    out.write ("SSND", 4);
    out.writeIntBigEndian (8 + 200);
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);

    for (int i = 0; i < 100; ++i)
        out.writeShortBigEndian ((short) (i * 10));

    const auto markStart = (int) out.getPosition();
    out.write ("MARK", 4);
    out.writeIntBigEndian (totalBytes - markStart - 8);
    out.writeShortBigEndian ((short) claimedMarkers);

    // Markers of an empty name (a length byte and a pad byte), as many as fit.
    for (int id = 1; (int) out.getPosition() + 8 <= totalBytes; ++id)
    {
        out.writeShortBigEndian ((short) id);
        out.writeIntBigEndian (id % 100);
        out.writeByte (0);
        out.writeByte (0);
    }

    while ((int) out.getPosition() < totalBytes)
        out.writeByte (0);

    return out.getMemoryBlock();
}

struct File
{
    const char* name;
    juce::MemoryBlock bytes;
    const char* reason; // part of the refusal
    bool isImpulse;     // a sound file the pool loads; the convolution refuses its rate
};

/** A RIFF file of the type "RVAV" (no WAVE), its payload MPEG audio frame headers: a reader that
    is not the container's own finds frames in it. */
inline juce::MemoryBlock riffOfAnotherType()
{
    auto bytes = wave (1, 44100, 800, 800);
    auto* p = static_cast<char*> (bytes.getData());
    std::memcpy (p + 8, "RVAV", 4);
    const unsigned char frameHeader[] = { 0xff, 0xfb, 0x90, 0x44 };

    for (size_t i = 44; i + 4 <= bytes.getSize(); i += 4)
        std::memcpy (p + i, frameHeader, 4);

    return bytes;
}

/** A FLAC stream marker and a broken stream-info block, then MPEG audio frame headers: a reader
    that is not FLAC's finds frames in it. */
inline juce::MemoryBlock flacOfMpegFrames()
{
    juce::MemoryBlock bytes (400, true);
    auto* p = static_cast<unsigned char*> (bytes.getData());
    const unsigned char start[] = { 'f', 'L', 'a', 'C', 0x80, 0x00, 0xf8, 0x21, 0x2d, 0xe8, 0x35 };
    std::memcpy (p, start, sizeof (start));
    const unsigned char frameHeader[] = { 0xff, 0xfb, 0x90, 0x44 };

    for (size_t i = 16; i + 4 <= bytes.getSize(); i += 4)
        std::memcpy (p + i, frameHeader, 4);

    return bytes;
}

/** A valid 16-bit mono WAV of frames frames of silence, written as a sparse file (its header and
    a length; the file system stores no zeros): a file that is what it claims, only too large to
    load whole. */
inline juce::File sparseWave (const juce::File& file, juce::int64 frames)
{
    const auto header = wave (1, 44100, (juce::uint64) frames * 2u, 0);
    file.replaceWithData (header.getData(), header.getSize());
    juce::FileOutputStream out (file); // at the end of the header
    const bool written = out.openedOk() && out.setPosition ((juce::int64) header.getSize() + frames * 2 - 1) && out.writeByte (0);
    out.flush();
    return written && out.getStatus().wasOk() ? file : juce::File();
}

/** A valid FLAC stream of totalFrames frames of 16-bit mono silence at 44.1 kHz, written frame by
    frame as an encoder writes silence (a constant subframe per block of 16,384 frames, with both
    checksums), so that every header and frame check passes: 2^30 frames take about 900 KB. */
inline juce::MemoryBlock silentFlac (juce::uint64 totalFrames)
{
    constexpr juce::uint64 blockFrames = 16384;
    juce::MemoryOutputStream out;
    out.write ("fLaC", 4);
    out.writeByte ((char) 0x80); // the last metadata block, STREAMINFO
    out.writeByte (0);
    out.writeByte (0);
    out.writeByte (34);
    out.writeShortBigEndian ((short) blockFrames);
    out.writeShortBigEndian ((short) blockFrames);

    for (int i = 0; i < 6; ++i)
        out.writeByte (0); // frame sizes unknown

    out.writeInt64BigEndian ((juce::int64) (((juce::uint64) 44100 << 44) | ((juce::uint64) 15 << 36) | (totalFrames & 0xfffffffffull)));

    for (int i = 0; i < 16; ++i)
        out.writeByte (0); // no MD5 signature

    const auto crc8 = [] (const std::vector<juce::uint8>& bytes)
    {
        juce::uint8 crc = 0;
        for (auto b : bytes)
        {
            crc ^= b;
            for (int i = 0; i < 8; ++i)
                crc = (juce::uint8) ((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
        }
        return crc;
    };
    const auto crc16 = [] (const std::vector<juce::uint8>& bytes)
    {
        juce::uint16 crc = 0;
        for (auto b : bytes)
        {
            crc ^= (juce::uint16) (b << 8);
            for (int i = 0; i < 8; ++i)
                crc = (juce::uint16) ((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
        }
        return crc;
    };

    juce::uint64 frameNumber = 0;

    for (juce::uint64 done = 0; done < totalFrames; done += blockFrames, ++frameNumber)
    {
        const auto frames = std::min (blockFrames, totalFrames - done);
        // Sync code, fixed block size; block size as 16 bits at the end, 44.1 kHz; mono, 16 bits.
        std::vector<juce::uint8> frame { 0xFF, 0xF8, 0x79, 0x08 };

        // The frame number, coded as UTF-8 codes a character.
        if (frameNumber < 0x80)
            frame.push_back ((juce::uint8) frameNumber);
        else if (frameNumber < 0x800)
        {
            frame.push_back ((juce::uint8) (0xC0 | (frameNumber >> 6)));
            frame.push_back ((juce::uint8) (0x80 | (frameNumber & 0x3F)));
        }
        else
        {
            frame.push_back ((juce::uint8) (0xE0 | (frameNumber >> 12)));
            frame.push_back ((juce::uint8) (0x80 | ((frameNumber >> 6) & 0x3F)));
            frame.push_back ((juce::uint8) (0x80 | (frameNumber & 0x3F)));
        }

        frame.push_back ((juce::uint8) ((frames - 1) >> 8));
        frame.push_back ((juce::uint8) ((frames - 1) & 0xFF));
        frame.push_back (crc8 (frame));
        frame.insert (frame.end(), { 0x00, 0x00, 0x00 }); // a constant subframe of 0
        const auto crc = crc16 (frame);
        frame.push_back ((juce::uint8) (crc >> 8));
        frame.push_back ((juce::uint8) (crc & 0xFF));
        out.write (frame.data(), frame.size());
    }

    return out.getMemoryBlock();
}

inline std::vector<File> files()
{
    return { { "channels-65535.wav", wave (65535, 44100, 4096, 4096), "channels", false },
             { "channels-65.wav", wave (65, 44100, 130 * 8, 130 * 8), "channels", false },
             { "data-0xfffffff0-in-4k.wav", wave (2, 44100, 0xfffffff0u, 4000), "bytes", false },
             { "244-bytes-claiming-50mb.wav", wave (1, 44100, 50u * 1024u * 1024u, 200), "bytes", false },
             { "rf64-claiming-2-40.wav", wave (2, 44100, (juce::uint64) 1 << 40, 400, true), "bytes", false },
             { "flac-42-bytes-claiming-1e8.flac", flacClaiming (100000000), "bytes", false },
             { "flac-42-bytes-claiming-2-36.flac", flacClaiming (((juce::uint64) 1 << 36) - 1), "bytes", false },
             { "aiff-claiming-65535-markers.aif", aiffWithMarkers (65535), "entries", false },
             { "rate-2-31-less-1.wav", wave (1, 0x7fffffffu, 400, 400, false, true), "sample rate", false },
             { "nan.wav", floatWave ({ 0.0f, 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.0f }), "audio lies within", false },
             { "infinity.wav", floatWave ({ 0.0f, -std::numeric_limits<float>::infinity(), 0.0f }), "audio lies within", false },
             { "1e30.wav", floatWave ({ 0.25f, 1.0e30f, 0.0f }), "audio lies within", false },
             { "riff-rvav-with-mpeg-frames.wav", riffOfAnotherType(), "holds no audio", false },
             { "flac-marker-with-mpeg-frames.flac", flacOfMpegFrames(), "FLAC file can't be read", false },
             { "impulse-10hz.wav", wave (1, 10, 400, 400, false, true), "sample rate", true },
             { "impulse-1hz.wav", wave (1, 1, 400, 400, false, true), "sample rate", true } };
}
} // namespace ovra::test::hostileAudio
