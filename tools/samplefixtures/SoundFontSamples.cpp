#include "tools/samplefixtures/SoundFontSamples.h"

namespace ovra::fixtures
{
namespace
{
juce::String readChunkId (juce::InputStream& in)
{
    char id[5] = {};
    return in.read (id, 4) == 4 ? juce::String (id) : juce::String();
}
} // namespace

juce::File SoundFontSamples::getDefaultFile()
{
    const auto env = juce::SystemStats::getEnvironmentVariable ("OVRA_FIXTURE_SF2", {});
    return env.isNotEmpty() ? juce::File (env) : juce::File ("/usr/share/sounds/sf2/FluidR3_GM.sf2");
}

bool SoundFontSamples::open (const juce::File& f)
{
    file = f;
    headers.clear();
    pointsStart = numPoints = 0;

    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        error = "cannot open " + file.getFullPathName();
        return false;
    }

    if (readChunkId (in) != "RIFF" || (in.readInt(), readChunkId (in)) != "sfbk")
    {
        error = file.getFullPathName() + " is no SoundFont 2 file";
        return false;
    }

    std::vector<uint16_t> zoneFirstGenerators;            // "ibag": first generator of each zone
    std::vector<std::pair<uint16_t, int16_t>> generators; // "igen": operator, amount

    while (! in.isExhausted())
    {
        const auto id = readChunkId (in);
        const auto size = (juce::int64) (uint32_t) in.readInt();
        const auto next = in.getPosition() + size + (size & 1);

        if (id == "LIST")
        {
            const auto listType = readChunkId (in);
            const auto listEnd = in.getPosition() + size - 4;

            while (in.getPosition() + 8 <= listEnd)
            {
                const auto sub = readChunkId (in);
                const auto subSize = (juce::int64) (uint32_t) in.readInt();
                const auto subNext = in.getPosition() + subSize + (subSize & 1);

                if (listType == "sdta" && sub == "smpl")
                {
                    pointsStart = in.getPosition();
                    numPoints = subSize / 2;
                }
                else if (listType == "pdta" && sub == "ibag")
                {
                    for (juce::int64 i = 0; i < subSize / 4; ++i)
                    {
                        zoneFirstGenerators.push_back ((uint16_t) in.readShort());
                        in.readShort();
                    }
                }
                else if (listType == "pdta" && sub == "igen")
                {
                    for (juce::int64 i = 0; i < subSize / 4; ++i)
                    {
                        const auto op = (uint16_t) in.readShort();
                        generators.push_back ({ op, (int16_t) in.readShort() });
                    }
                }
                else if (listType == "pdta" && sub == "shdr")
                {
                    for (juce::int64 i = 0; i + 1 < subSize / 46; ++i) // the last record is the terminal "EOS"
                    {
                        char name[21] = {};
                        in.read (name, 20);
                        SoundFontSample s;
                        s.name = juce::String (name).trim();
                        s.start = (uint32_t) in.readInt();
                        s.end = (uint32_t) in.readInt();
                        s.loopStart = (uint32_t) in.readInt();
                        s.loopEnd = (uint32_t) in.readInt();
                        s.sampleRate = (uint32_t) in.readInt();
                        s.originalPitch = (uint8_t) in.readByte();
                        s.pitchCorrection = (int8_t) in.readByte();
                        s.link = (uint16_t) in.readShort();
                        s.type = (uint16_t) in.readShort();
                        headers.push_back (s);
                    }
                }

                in.setPosition (subNext);
            }
        }

        in.setPosition (next);
    }

    // A zone's generators run up to the next zone's first; 53 names its sample, 58 overrides the
    // root key, 51 and 52 tune it in semitones and cents.
    for (size_t zone = 0; zone + 1 < zoneFirstGenerators.size(); ++zone)
    {
        int sampleId = -1, rootKey = -1, cents = 0;
        for (size_t g = zoneFirstGenerators[zone]; g < zoneFirstGenerators[zone + 1] && g < generators.size(); ++g)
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
        if (sampleId >= 0 && (size_t) sampleId < headers.size())
        {
            auto& h = headers[(size_t) sampleId];
            h.zoneKeysAndTuning.push_back ({ rootKey >= 0 ? rootKey : (int) h.originalPitch, cents });
        }
    }

    if (numPoints == 0 || headers.empty())
    {
        error = "no samples in " + file.getFullPathName();
        return false;
    }

    return true;
}

std::vector<int16_t> SoundFontSamples::readPoints (juce::int64 start, int count) const
{
    std::vector<int16_t> points ((size_t) juce::jmax (0, count));
    juce::FileInputStream in (file);

    if (! in.openedOk() || start < 0 || start + count > numPoints)
        return {};

    in.setPosition (pointsStart + start * 2);
    in.read (points.data(), (int) (points.size() * 2)); // the file is little-endian, as this machine
    return points;
}

std::vector<int16_t> SoundFontSamples::readAllPoints() const
{
    return readPoints (0, (int) juce::jmin (numPoints, (juce::int64) std::numeric_limits<int>::max() / 2));
}
} // namespace ovra::fixtures
