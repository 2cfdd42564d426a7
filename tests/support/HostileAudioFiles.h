#pragma once

// WAV files of a few hundred bytes whose headers claim what the bytes cannot hold (65535 channels,
// a data chunk of 0xFFFFFFF0 bytes, an RF64 length of 2^40, 50 MB in 244 bytes) and impulses whose
// header states 10 Hz or 1 Hz. The audio-file and convolution tests feed them through the pool and
// the convolution effect; the fuzz corpus of the AudioFile target holds the same bytes
// (AudioFileHeader.WriteFuzzCorpus writes them).

#include <juce_core/juce_core.h>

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

struct File
{
    const char* name;
    juce::MemoryBlock bytes;
    const char* reason; // part of the refusal
    bool isImpulse;     // a sound file the pool loads; the convolution refuses its rate
};

inline std::vector<File> files()
{
    return { { "channels-65535.wav", wave (65535, 44100, 4096, 4096), "channels", false },
             { "channels-65.wav", wave (65, 44100, 130 * 8, 130 * 8), "channels", false },
             { "data-0xfffffff0-in-4k.wav", wave (2, 44100, 0xfffffff0u, 4000), "bytes", false },
             { "244-bytes-claiming-50mb.wav", wave (1, 44100, 50u * 1024u * 1024u, 200), "bytes", false },
             { "rf64-claiming-2-40.wav", wave (2, 44100, (juce::uint64) 1 << 40, 400, true), "bytes", false },
             { "impulse-10hz.wav", wave (1, 10, 400, 400, false, true), "sample rate", true },
             { "impulse-1hz.wav", wave (1, 1, 400, 400, false, true), "sample rate", true } };
}
} // namespace ovra::test::hostileAudio
