#pragma once

// A minimal SoundFont 2 writer, so that a SoundFont player can render the very recordings the
// engine streams: one preset (bank 0, programme 0) of one instrument with a zone per recording
// channel, each zone over the recording's key range at its root key, looped from its loop points
// where it has them. Stereo recordings become a linked left/right pair panned hard apart.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace ovra::bench
{
struct SoundFontRecording
{
    juce::String name;
    std::vector<std::vector<int16_t>> channels; // one (mono) or two (left, right) of equal length
    uint32_t sampleRate = 44100;
    int rootKey = 60, lowKey = 0, highKey = 127;
    int loopStart = 0, loopEnd = 0; // frames of the recording; equal when it has no loop
};

namespace soundFontDetail
{
inline void put16 (juce::MemoryOutputStream& out, int v) { out.writeShort ((short) v); }
inline void put32 (juce::MemoryOutputStream& out, juce::int64 v) { out.writeInt ((int) (uint32_t) v); }

/** A fixed-size name field, cut to size - 1 characters and padded with zeros. */
inline void putName (juce::MemoryOutputStream& out, const juce::String& name, size_t size)
{
    std::vector<char> field (size, 0);
    auto ascii = name.toStdString();
    for (size_t i = 0; i < ascii.size() && i + 1 < size; ++i)
        field[i] = ascii[i];
    out.write (field.data(), size);
}

inline void putChunk (juce::MemoryOutputStream& out, const char* id, const juce::MemoryBlock& body)
{
    out.write (id, 4);
    put32 (out, (juce::int64) body.getSize());
    out.write (body.getData(), body.getSize());
    if (body.getSize() % 2 != 0)
        out.writeByte (0);
}

inline juce::MemoryBlock list (const char* type, const juce::MemoryBlock& chunks)
{
    juce::MemoryOutputStream out;
    out.write (type, 4);
    out.write (chunks.getData(), chunks.getSize());
    return out.getMemoryBlock();
}

/** A generator: its operator and a 16-bit amount (a key range packs low and high bytes). */
inline void putGenerator (juce::MemoryOutputStream& out, int oper, int amount)
{
    put16 (out, oper);
    put16 (out, amount);
}

constexpr int genPan = 17, genInstrument = 41, genKeyRange = 43, genSampleId = 53, genSampleModes = 54, genRootKey = 58;
constexpr int typeMono = 1, typeRight = 2, typeLeft = 4;
constexpr int pointsAfterSample = 46; // zero points the format asks for after each sample
} // namespace soundFontDetail

/** Writes the recordings as a SoundFont 2 file; false with a reason when they do not fit one. */
inline bool writeSoundFont (const juce::File& file, const juce::String& name, const std::vector<SoundFontRecording>& recordings,
                            juce::String& error)
{
    using namespace soundFontDetail;

    juce::MemoryOutputStream smpl, ibag, igen, shdr;
    int numZones = 0, numGenerators = 0;
    juce::int64 position = 0;

    for (const auto& r : recordings)
    {
        const auto numChannels = r.channels.size();
        if (numChannels < 1 || numChannels > 2 || (numChannels == 2 && r.channels[0].size() != r.channels[1].size()))
        {
            error = "recording " + r.name + " has neither one nor two channels of equal length";
            return false;
        }

        const auto length = (juce::int64) r.channels[0].size();
        const bool looped = r.loopEnd > r.loopStart && r.loopStart >= 0 && r.loopEnd <= length;
        if (r.lowKey < 0 || r.highKey > 127 || r.lowKey > r.highKey || r.rootKey < 0 || r.rootKey > 127 || length == 0)
        {
            error = "recording " + r.name + " has a key range or root key outside 0..127, or no frames";
            return false;
        }

        for (size_t c = 0; c < numChannels; ++c)
        {
            const int sampleIndex = numZones;
            const int type = numChannels == 1 ? typeMono : (c == 0 ? typeLeft : typeRight);

            putName (shdr, r.name + (numChannels == 1 ? "" : (c == 0 ? "L" : "R")), 20);
            put32 (shdr, position);
            put32 (shdr, position + length);
            put32 (shdr, position + (looped ? r.loopStart : 0));
            put32 (shdr, position + (looped ? r.loopEnd : length));
            put32 (shdr, r.sampleRate);
            shdr.writeByte ((char) r.rootKey);
            shdr.writeByte (0);
            put16 (shdr, numChannels == 1 ? 0 : (c == 0 ? sampleIndex + 1 : sampleIndex - 1));
            put16 (shdr, type);

            for (auto v : r.channels[c])
                put16 (smpl, v);
            for (int i = 0; i < pointsAfterSample; ++i)
                put16 (smpl, 0);
            position += length + pointsAfterSample;

            // The key range must come first and the sample last (the format's order).
            put16 (ibag, numGenerators);
            put16 (ibag, 0);
            putGenerator (igen, genKeyRange, r.lowKey | (r.highKey << 8));
            putGenerator (igen, genRootKey, r.rootKey);
            putGenerator (igen, genSampleModes, looped ? 1 : 0);
            putGenerator (igen, genPan, numChannels == 1 ? 0 : (c == 0 ? -500 : 500));
            putGenerator (igen, genSampleId, sampleIndex);
            numGenerators += 5;
            ++numZones;
        }
    }

    if (position > 0x7fffffff || numGenerators > 0xffff)
    {
        error = "too many sample points or zones for one SoundFont";
        return false;
    }

    // The terminal records every list of the "pdta" ends with.
    put16 (ibag, numGenerators);
    put16 (ibag, 0);
    putGenerator (igen, 0, 0);
    putName (shdr, "EOS", 20);
    for (int i = 0; i < 5; ++i)
        put32 (shdr, 0);
    shdr.writeByte (0);
    shdr.writeByte (0);
    put16 (shdr, 0);
    put16 (shdr, 0);

    juce::MemoryOutputStream phdr, pbag, pmod, pgen, inst, imod;
    const auto putPreset = [&phdr] (const juce::String& presetName, int bag) {
        putName (phdr, presetName, 20);
        put16 (phdr, 0); // programme
        put16 (phdr, 0); // bank
        put16 (phdr, bag);
        put32 (phdr, 0);
        put32 (phdr, 0);
        put32 (phdr, 0);
    };
    putPreset (name, 0);
    putPreset ("EOP", 1);
    put16 (pbag, 0);
    put16 (pbag, 0);
    put16 (pbag, 1);
    put16 (pbag, 0);
    putGenerator (pgen, genInstrument, 0);
    putGenerator (pgen, 0, 0);
    for (int i = 0; i < 5; ++i)
        put16 (pmod, 0);
    putName (inst, name, 20);
    put16 (inst, 0);
    putName (inst, "EOI", 20);
    put16 (inst, numZones);
    for (int i = 0; i < 5; ++i)
        put16 (imod, 0);

    juce::MemoryOutputStream infoChunks, sdtaChunks, pdtaChunks;
    {
        juce::MemoryOutputStream version;
        put16 (version, 2);
        put16 (version, 1);
        putChunk (infoChunks, "ifil", version.getMemoryBlock());
        putChunk (infoChunks, "isng", juce::MemoryBlock ("EMU8000", 8));
        // Text chunks end with one or two zeros, so that their size is even.
        juce::MemoryBlock title (name.toRawUTF8(), name.getNumBytesAsUTF8());
        title.append ("\0\0", title.getSize() % 2 == 0 ? 2 : 1);
        putChunk (infoChunks, "INAM", title);
    }
    putChunk (sdtaChunks, "smpl", smpl.getMemoryBlock());
    putChunk (pdtaChunks, "phdr", phdr.getMemoryBlock());
    putChunk (pdtaChunks, "pbag", pbag.getMemoryBlock());
    putChunk (pdtaChunks, "pmod", pmod.getMemoryBlock());
    putChunk (pdtaChunks, "pgen", pgen.getMemoryBlock());
    putChunk (pdtaChunks, "inst", inst.getMemoryBlock());
    putChunk (pdtaChunks, "ibag", ibag.getMemoryBlock());
    putChunk (pdtaChunks, "imod", imod.getMemoryBlock());
    putChunk (pdtaChunks, "igen", igen.getMemoryBlock());
    putChunk (pdtaChunks, "shdr", shdr.getMemoryBlock());

    juce::MemoryOutputStream body;
    body.write ("sfbk", 4);
    putChunk (body, "LIST", list ("INFO", infoChunks.getMemoryBlock()));
    putChunk (body, "LIST", list ("sdta", sdtaChunks.getMemoryBlock()));
    putChunk (body, "LIST", list ("pdta", pdtaChunks.getMemoryBlock()));

    juce::MemoryOutputStream riff;
    riff.write ("RIFF", 4);
    put32 (riff, (juce::int64) body.getDataSize());
    riff.write (body.getData(), body.getDataSize());

    file.deleteFile();
    if (! file.replaceWithData (riff.getData(), riff.getDataSize()))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace ovra::bench
