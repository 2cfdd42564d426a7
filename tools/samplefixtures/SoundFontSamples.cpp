/*
 * Reads a SoundFont 2 file: open walks its RIFF chunks once and keeps the sample headers, presets,
 * instruments and zones in memory, but of the sample points only their place in the file. The
 * points are fetched on demand by opening the file again, so it must stay in place and unchanged
 * after open. getPresetZones joins the preset and the instrument level into zones with final
 * ranges, root, tuning and level. open has to succeed before any of the other reading methods is
 * used.
 */
#include "tools/samplefixtures/SoundFontSamples.h"

#include <algorithm>

#include <sys/stat.h>

namespace ovra::fixtures
{
namespace
{
// A short read gives an empty id, which matches no chunk name.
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

// Drops the results of an earlier call first, so one object can open several files in turn. On
// failure the reason is in error.
bool SoundFontSamples::open (const juce::File& f)
{
    file = f;
    headers.clear();
    presets.clear();
    instruments.clear();
    presetZones.clear();
    instrumentZones.clear();
    pointsStart = numPoints = 0;

    // Only a regular file is opened: a FIFO would block the reader for ever.
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
    {
        error = "cannot open " + file.getFullPathName() + " (no such regular file)";
        return false;
    }

    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        error = "cannot open " + file.getFullPathName();
        return false;
    }

    const auto fileSize = in.getTotalLength();

    // The comma steps over the RIFF size between the two ids. It is evaluated only when the first
    // id matched.
    if (readChunkId (in) != "RIFF" || (in.readInt(), readChunkId (in)) != "sfbk")
    {
        error = file.getFullPathName() + " is no SoundFont 2 file";
        return false;
    }

    // A chunk that claims more than the file holds means the file was cut: nothing of it is read.
    const auto truncated = [&] (const juce::String& chunk)
    {
        error = file.getFullPathName() + " is truncated: its \"" + chunk + "\" chunk claims more bytes than the file holds";
        return false;
    };

    // Bags and generators are indexes and raw lists that mean something only together. They are
    // gathered here and joined into zones once the whole file has been read.
    std::vector<std::pair<uint16_t, int16_t>> presetGenerators, instrumentGenerators;
    std::vector<uint16_t> presetBags, instrumentBags; // first generator of each zone

    // A bag record is 4 bytes: the generator index and the modulator index.
    const auto readBags = [&in] (std::vector<uint16_t>& bags, juce::int64 size)
    {
        for (juce::int64 i = 0; i < size / 4; ++i)
        {
            bags.push_back ((uint16_t) in.readShort());
            in.readShort(); // modulators are not used
        }
    };
    const auto readGenerators = [&in] (std::vector<std::pair<uint16_t, int16_t>>& generators, juce::int64 size)
    {
        for (juce::int64 i = 0; i < size / 4; ++i)
        {
            // Amounts are kept signed, as tuning and pan need them. Ids and ranges are cast back
            // to uint16_t where they are used.
            const auto op = (uint16_t) in.readShort();
            generators.push_back ({ op, (int16_t) in.readShort() });
        }
    };
    const auto readName = [&in]
    {
        // The name field is 20 bytes and may be full without an ending zero; the 21st byte ends
        // the string in that case.
        char name[21] = {};
        in.read (name, 20);
        return juce::String (name).trim();
    };

    while (in.getPosition() + 8 <= fileSize)
    {
        const auto id = readChunkId (in);
        // The cast to uint32_t before widening keeps sizes of 2 GB and more positive.
        const auto size = (juce::int64) (uint32_t) in.readInt();
        // Chunks are padded to an even length: one of 5 bytes is followed by a pad byte, so the
        // next starts 6 bytes on.
        const auto next = in.getPosition() + size + (size & 1);

        // The pad byte is left out of the check, so a file that ends right after an odd chunk
        // still passes.
        if (in.getPosition() + size > fileSize)
            return truncated (id);

        if (id == "LIST")
        {
            const auto listType = readChunkId (in);
            // The size of a LIST includes its four-byte type, which has been read already, hence
            // the 4 less.
            const auto listEnd = in.getPosition() + size - 4;

            while (in.getPosition() + 8 <= listEnd)
            {
                const auto sub = readChunkId (in);
                const auto subSize = (juce::int64) (uint32_t) in.readInt();
                const auto subNext = in.getPosition() + subSize + (subSize & 1);

                if (in.getPosition() + subSize > listEnd)
                    return truncated (sub);

                if (listType == "sdta" && sub == "smpl")
                {
                    pointsStart = in.getPosition();
                    // A point is 16 bits, so two bytes each.
                    numPoints = subSize / 2;
                }
                else if (listType == "pdta" && (sub == "phdr" || sub == "inst"))
                {
                    const bool preset = sub == "phdr";
                    auto& list = preset ? presets : instruments;
                    // Preset records take 38 bytes and instrument records 22. The terminal record
                    // is kept here, unlike with the sample headers, because a preset's or
                    // instrument's zones end where the next record's begin.
                    for (juce::int64 i = 0; i < subSize / (preset ? 38 : 22); ++i)
                    {
                        Header h;
                        h.name = readName();
                        if (preset)
                        {
                            h.program = (uint16_t) in.readShort();
                            h.bank = (uint16_t) in.readShort();
                        }
                        h.firstZone = (uint16_t) in.readShort();
                        if (preset)
                            in.skipNextBytes (12); // library, genre, morphology
                        list.push_back (h);
                    }
                }
                else if (listType == "pdta" && sub == "pbag")
                    readBags (presetBags, subSize);
                else if (listType == "pdta" && sub == "ibag")
                    readBags (instrumentBags, subSize);
                else if (listType == "pdta" && sub == "pgen")
                    readGenerators (presetGenerators, subSize);
                else if (listType == "pdta" && sub == "igen")
                    readGenerators (instrumentGenerators, subSize);
                else if (listType == "pdta" && sub == "shdr")
                {
                    for (juce::int64 i = 0; i + 1 < subSize / 46; ++i) // the last record is the terminal "EOS"
                    {
                        SoundFontSample s;
                        s.name = readName();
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

                // Goes to the next chunk from its computed position, so unknown chunks and bytes
                // left over after the last whole record are skipped.
                in.setPosition (subNext);
            }
        }

        in.setPosition (next);
    }

    // A zone's generators run up to the next zone's first (the terminal bag closes the last).
    const auto splitZones = [] (const std::vector<uint16_t>& bags, const std::vector<std::pair<uint16_t, int16_t>>& generators)
    {
        std::vector<Generators> zones;
        // Bags { 0, 3, 5 } give two zones, generators 0 to 2 and 3 to 4.
        for (size_t zone = 0; zone + 1 < bags.size(); ++zone)
        {
            // Both ends are clamped, so an index beyond the generators, or one that runs
            // backwards, gives a shorter or empty zone and not a range outside the list.
            const auto first = juce::jmin ((size_t) bags[zone], generators.size());
            const auto last = juce::jlimit (first, generators.size(), (size_t) bags[zone + 1]);
            zones.emplace_back (generators.begin() + (std::ptrdiff_t) first, generators.begin() + (std::ptrdiff_t) last);
        }
        return zones;
    };
    // Done after the chunk loop, so that the order of the bag and generator chunks in the file
    // does not matter.
    presetZones = splitZones (presetBags, presetGenerators);
    instrumentZones = splitZones (instrumentBags, instrumentGenerators);

    // 53 names a zone's sample, 58 overrides the root key, 51 and 52 tune it in semitones and cents.
    for (const auto& zone : instrumentZones)
    {
        // Tuning adds up in cents: 1 semitone and -20 cents make 80. This looks at each instrument
        // zone by itself, without global zones or presets; a zone that names no sample leaves no
        // entry.
        int sampleId = -1, rootKey = -1, cents = 0;
        for (const auto& [op, amount] : zone)
        {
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
            // A sample played by several zones gets one entry for each of them.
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

// Uses the first preset with this bank and program. An empty result means failure, with the reason
// in errorText; name is set as soon as the preset is found, even if a later step fails.
std::vector<SoundFontZone> SoundFontSamples::getPresetZones (int bank, int program, juce::String& name, juce::String& errorText) const
{
    enum : uint16_t
    {
        pan = 17, instrument = 41, keyRange = 43, velocityRange = 44, attenuation = 48,
        coarseTune = 51, fineTune = 52, sampleId = 53, sampleModes = 54, rootKey = 58
    };

    // Returns a pointer so that a generator set to 0 differs from one that is not set. If an
    // operator occurs twice, the first counts.
    const auto find = [] (const Generators& zone, uint16_t op) -> const int16_t*
    {
        for (const auto& g : zone)
            if (g.first == op)
                return &g.second;
        return nullptr;
    };
    // The first zone of a preset or an instrument is its global zone when it names no instrument
    // or sample and more zones follow; its generators hold where a zone does not set its own.
    const auto zonesOf = [] (const std::vector<Header>& list, size_t index, const std::vector<Generators>& zones, uint16_t terminalOp,
                             const Generators*& global)
    {
        // Reads the record after index, so callers must pass an index below the terminal record;
        // the preset loop and the instrument check see to that.
        std::vector<const Generators*> result;
        global = nullptr;
        const auto first = (size_t) list[index].firstZone;
        const auto last = juce::jmin ((size_t) list[index + 1].firstZone, zones.size());

        for (size_t z = first; z < last; ++z)
        {
            const bool named = std::any_of (zones[z].begin(), zones[z].end(), [terminalOp] (const auto& g) { return g.first == terminalOp; });
            // A zone without the named operator is either the global one, at the first place, or
            // is left out.
            if (named)
                result.push_back (&zones[z]);
            else if (z == first && last - first > 1)
                global = &zones[z];
        }
        return result;
    };
    // Looks in the zone first, then in the global zone of the same level, and gives the fallback
    // when neither sets the operator.
    const auto value = [&find] (const Generators& zone, const Generators* global, uint16_t op, int fallback)
    {
        if (const auto* v = find (zone, op))
            return (int) *v;
        if (global != nullptr)
            if (const auto* v = find (*global, op))
                return (int) *v;
        return fallback;
    };
    const auto range = [&value] (const Generators& zone, const Generators* global, uint16_t op, int& lo, int& hi)
    {
        // The low byte is the lowest key or velocity, the high byte the highest: 0x3c30 means 48
        // to 60. The fallback 0x7f00 is 0 to 127 and narrows nothing within MIDI values. As lo
        // only rises and hi only falls, repeated calls intersect the ranges.
        const auto r = (uint16_t) value (zone, global, op, 0x7f00);
        lo = juce::jmax (lo, (int) (r & 0xff));
        hi = juce::jmin (hi, (int) (r >> 8));
    };

    // The last record is the terminal one, which only closes the zones of the preset before it, so
    // it is not searched.
    for (size_t p = 0; p + 1 < presets.size(); ++p)
    {
        if (presets[p].bank != bank || presets[p].program != program)
            continue;

        name = presets[p].name;
        std::vector<SoundFontZone> result;
        const Generators* presetGlobal = nullptr;

        for (const auto* presetZone : zonesOf (presets, p, presetZones, instrument, presetGlobal))
        {
            // find cannot return null here, because zonesOf hands out only zones that name an
            // instrument. The cast keeps ids above 32767 positive.
            const auto inst = (size_t) (uint16_t) *find (*presetZone, instrument);
            if (inst + 1 >= instruments.size())
            {
                errorText = "the preset " + name + " names the instrument " + juce::String ((int) inst) + ", which the file does not hold";
                return {};
            }

            const Generators* instrumentGlobal = nullptr;
            for (const auto* zone : zonesOf (instruments, inst, instrumentZones, sampleId, instrumentGlobal))
            {
                SoundFontZone z;
                z.sampleIndex = (uint16_t) *find (*zone, sampleId);
                if ((size_t) z.sampleIndex >= headers.size())
                {
                    errorText = "the instrument " + instruments[inst].name + " names the sample " + juce::String (z.sampleIndex)
                                + ", which the file does not hold";
                    return {};
                }

                // Ranges of both levels narrow each other; the other generators of the preset
                // level add to the instrument's.
                range (*zone, instrumentGlobal, keyRange, z.loKey, z.hiKey);
                range (*presetZone, presetGlobal, keyRange, z.loKey, z.hiKey);
                range (*zone, instrumentGlobal, velocityRange, z.loVel, z.hiVel);
                range (*presetZone, presetGlobal, velocityRange, z.loVel, z.hiVel);
                if (z.loKey > z.hiKey || z.loVel > z.hiVel)
                    continue; // the two levels do not overlap: nothing plays

                const auto& header = headers[(size_t) z.sampleIndex];
                // Each level falls back to its own global zone and then to 0, so a level that sets
                // nothing leaves the sum unchanged. Root key and sample modes are taken from the
                // instrument level alone.
                const auto both = [&] (uint16_t op) { return value (*zone, instrumentGlobal, op, 0) + value (*presetZone, presetGlobal, op, 0); };
                z.rootKey = value (*zone, instrumentGlobal, rootKey, header.originalPitch <= 127 ? header.originalPitch : 60);
                // Semitones, cents and the sample's own correction become one figure: 1 semitone,
                // fine tuning of 30 and -10 and a correction of 5 make 125 cents.
                z.tuningCents = 100 * both (coarseTune) + both (fineTune) + header.pitchCorrection;
                z.attenuationCentibels = both (attenuation);
                // The sum can leave the range of a single level: 400 and 300 are held at 500.
                z.pan = juce::jlimit (-500, 500, both (pan));
                // Bit 0 decides: modes 1 and 3 loop, 0 and 2 do not.
                z.loops = (value (*zone, instrumentGlobal, sampleModes, 0) & 1) != 0;
                result.push_back (z);
            }
        }

        if (result.empty())
            errorText = "the preset " + name + " has no zone that plays a sample";
        return result;
    }

    errorText = "the file holds no preset " + juce::String (program) + " in bank " + juce::String (bank);
    return {};
}

// start and count are in points, not bytes. Gives either all the points asked for or an empty
// vector. Each call opens its own stream, so calls share no read position.
std::vector<int16_t> SoundFontSamples::readPoints (juce::int64 start, int count) const
{
    std::vector<int16_t> points ((size_t) juce::jmax (0, count));
    juce::FileInputStream in (file);

    // The sum is formed in 64 bits, so a large count cannot wrap past the check.
    if (! in.openedOk() || start < 0 || count < 0 || start + count > numPoints)
        return {};

    in.setPosition (pointsStart + start * 2);
    // The file is little-endian, as this machine.
    if (in.read (points.data(), (int) (points.size() * 2)) != (int) (points.size() * 2))
        return {};
    return points;
}

std::vector<int16_t> SoundFontSamples::readAllPoints() const
{
    // The count is capped at half the int range, 1073741823 points, so that the byte count of the
    // read, twice as large, still fits an int.
    return readPoints (0, (int) juce::jmin (numPoints, (juce::int64) std::numeric_limits<int>::max() / 2));
}
} // namespace ovra::fixtures
