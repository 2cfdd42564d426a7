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
