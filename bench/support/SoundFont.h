#pragma once

// Reads the sample data of a SoundFont 2 file for benchmarks that need real recordings: the
// 16-bit sample chunk and the sample headers (where each recording lies, its rate and root key).

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace ovra::bench
{
struct SoundFontSample
{
    juce::String name;
    uint32_t start = 0, end = 0, loopStart = 0, loopEnd = 0, sampleRate = 0;
    int rootKey = 0, pitchCorrectionCents = 0, type = 0; // type 1 mono, 2 right, 4 left

    /** The root key of each instrument zone that plays this sample: the zone's overriding root
        key where it has one, else the header's; with the zone's tuning in cents. */
    std::vector<std::pair<int, int>> zoneKeysAndTuning;
};

struct SoundFont
{
    std::vector<int16_t> samples;       // the "smpl" chunk
    std::vector<SoundFontSample> headers; // the "shdr" records, without the terminal one
};

/** The SoundFont that the benchmarks read: OVRA_BENCH_SF2, or the General MIDI set of Debian's
    fluid-soundfont-gm. */
inline juce::File soundFontFile()
{
    const auto env = juce::SystemStats::getEnvironmentVariable ("OVRA_BENCH_SF2", {});
    return env.isNotEmpty() ? juce::File (env) : juce::File ("/usr/share/sounds/sf2/FluidR3_GM.sf2");
}

/** Both chunks of a SoundFont; empty when the file is not one. */
inline SoundFont readSoundFont (const juce::File& file)
{
    SoundFont result;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return result;

    std::vector<uint16_t> bagGenerators;          // first generator of each instrument zone
    std::vector<std::pair<uint16_t, int>> generators; // operator, amount

    const auto readId = [&in] {
        char id[5] = {};
        in.read (id, 4);
        return juce::String (id);
    };

    const auto riff = readId();
    in.readInt();
    if (riff != "RIFF" || readId() != "sfbk")
        return result;

    while (! in.isExhausted())
    {
        const auto chunk = readId();
        const auto size = (juce::int64) (uint32_t) in.readInt();
        const auto next = in.getPosition() + size + (size & 1);

        if (chunk == "LIST")
        {
            const auto type = readId();
            const auto end = in.getPosition() + size - 4;

            while ((type == "sdta" || type == "pdta") && in.getPosition() + 8 <= end)
            {
                const auto sub = readId();
                const auto subSize = (juce::int64) (uint32_t) in.readInt();
                const auto subNext = in.getPosition() + subSize + (subSize & 1);

                if (sub == "smpl")
                {
                    result.samples.resize ((size_t) (subSize / 2));
                    in.read (result.samples.data(), (int) (result.samples.size() * 2));
                }
                else if (sub == "ibag")
                {
                    for (juce::int64 r = 0; r < subSize / 4; ++r)
                    {
                        bagGenerators.push_back ((uint16_t) in.readShort());
                        in.readShort();
                    }
                }
                else if (sub == "igen")
                {
                    for (juce::int64 r = 0; r < subSize / 4; ++r)
                    {
                        const auto op = (uint16_t) in.readShort();
                        generators.push_back ({ op, (int16_t) in.readShort() });
                    }
                }
                else if (sub == "shdr")
                {
                    for (juce::int64 r = 0; r + 1 < subSize / 46; ++r)
                    {
                        char name[21] = {};
                        in.read (name, 20);
                        SoundFontSample s;
                        s.name = juce::String (name);
                        s.start = (uint32_t) in.readInt();
                        s.end = (uint32_t) in.readInt();
                        s.loopStart = (uint32_t) in.readInt();
                        s.loopEnd = (uint32_t) in.readInt();
                        s.sampleRate = (uint32_t) in.readInt();
                        s.rootKey = (uint8_t) in.readByte();
                        s.pitchCorrectionCents = (int8_t) in.readByte();
                        in.readShort(); // linked sample
                        s.type = (uint16_t) in.readShort();
                        result.headers.push_back (s);
                    }
                }
                in.setPosition (subNext);
            }
        }
        in.setPosition (next);
    }

    // Zones: generators [bag i, bag i + 1); 53 names the sample, 58 overrides its root key,
    // 51 and 52 tune it in semitones and cents.
    for (size_t bag = 0; bag + 1 < bagGenerators.size(); ++bag)
    {
        int sampleId = -1, rootKey = -1, cents = 0;
        for (size_t g = bagGenerators[bag]; g < bagGenerators[bag + 1] && g < generators.size(); ++g)
        {
            const auto [op, amount] = generators[g];
            if (op == 53)
                sampleId = (uint16_t) amount;
            else if (op == 58)
                rootKey = amount;
            else if (op == 51)
                cents += 100 * amount;
            else if (op == 52)
                cents += amount;
        }
        if (sampleId >= 0 && (size_t) sampleId < result.headers.size())
        {
            auto& h = result.headers[(size_t) sampleId];
            h.zoneKeysAndTuning.push_back ({ rootKey >= 0 ? rootKey : h.rootKey, cents });
        }
    }

    return result;
}
} // namespace ovra::bench
