#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace ovra::fixtures
{
/** One sample header of a SoundFont ("shdr"): positions are sample points of the file's "smpl"
    chunk, loop points included. */
struct SoundFontSample
{
    juce::String name;
    uint32_t start = 0, end = 0, loopStart = 0, loopEnd = 0, sampleRate = 0;
    uint8_t originalPitch = 60;
    int8_t pitchCorrection = 0;
    uint16_t link = 0, type = 0;

    static constexpr uint16_t monoType = 1, rightType = 2, leftType = 4;

    /** The root key of each instrument zone that plays this sample (the zone's overriding root key
        where it has one, else the header's), with the zone's tuning in cents. */
    std::vector<std::pair<int, int>> zoneKeysAndTuning;

    int getLength() const noexcept { return (int) (end - start); }
    bool hasLoop() const noexcept { return loopEnd > loopStart && loopStart >= start && loopEnd <= end; }
};

/** One playable region of a preset as the SoundFont lays it out: a preset zone joined with one
    of its instrument's zones (global zones applied), with the generators the sampler can use. */
struct SoundFontZone
{
    int sampleIndex = -1;              ///< into getHeaders()
    int loKey = 0, hiKey = 127, loVel = 0, hiVel = 127;
    int rootKey = 60;                  ///< the zone's overriding root key, else the header's
    int tuningCents = 0;               ///< coarse and fine tuning of both levels, with the header's correction
    int attenuationCentibels = 0;      ///< initial attenuation of both levels
    int pan = 0;                       ///< -500 (left) to 500 (right), both levels
    bool loops = false;                ///< sample modes 1 or 3
};

/** Reads the 16-bit recordings of a SoundFont 2 file: the sample headers and, on request, the
    points of one sample, and the zones of its presets. Used to make test fixtures, benchmark
    corpora and the product's sample archive from real instrument recordings (Debian's
    fluid-soundfont-gm). */
class SoundFontSamples
{
public:
    /** FluidR3_GM.sf2 of fluid-soundfont-gm, or the file named by OVRA_FIXTURE_SF2. */
    static juce::File getDefaultFile();

    /** False (with getError()) when the file is no SoundFont 2 with samples. */
    bool open (const juce::File& file);
    const juce::String& getError() const noexcept { return error; }

    const std::vector<SoundFontSample>& getHeaders() const noexcept { return headers; }
    /** The 16-bit points of the "smpl" chunk. */
    juce::int64 getNumPoints() const noexcept { return numPoints; }
    /** Sample points [start, start + count) of the "smpl" chunk. */
    std::vector<int16_t> readPoints (juce::int64 start, int count) const;
    std::vector<int16_t> readSample (const SoundFontSample& s) const { return readPoints (s.start, s.getLength()); }
    /** Every sample point of the file. */
    std::vector<int16_t> readAllPoints() const;

    /** The zones of preset (bank, program) and its name; empty (with a reason in error) when the
        file has no such preset, or a zone names an instrument or a sample it does not hold. */
    std::vector<SoundFontZone> getPresetZones (int bank, int program, juce::String& name, juce::String& error) const;

    /** One zone's generators: operator and amount, in file order. */
    using Generators = std::vector<std::pair<uint16_t, int16_t>>;

private:
    struct Header
    {
        juce::String name;
        int program = 0, bank = 0, firstZone = 0;
    };

    juce::File file;
    juce::int64 pointsStart = 0, numPoints = 0;
    std::vector<SoundFontSample> headers;
    std::vector<Header> presets, instruments; // each with its terminal record
    std::vector<Generators> presetZones, instrumentZones;
    juce::String error;
};
} // namespace ovra::fixtures
