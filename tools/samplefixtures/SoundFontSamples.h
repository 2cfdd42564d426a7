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

/** Reads the 16-bit recordings of a SoundFont 2 file: the sample headers and, on request, the
    points of one sample. Used to make test fixtures and benchmark corpora from real
    instrument recordings (Debian's fluid-soundfont-gm). */
class SoundFontSamples
{
public:
    /** FluidR3_GM.sf2 of fluid-soundfont-gm, or the file named by OVRA_FIXTURE_SF2. */
    static juce::File getDefaultFile();

    /** False (with getError()) when the file is no SoundFont 2 with samples. */
    bool open (const juce::File& file);
    const juce::String& getError() const noexcept { return error; }

    const std::vector<SoundFontSample>& getHeaders() const noexcept { return headers; }
    /** Sample points [start, start + count) of the "smpl" chunk. */
    std::vector<int16_t> readPoints (juce::int64 start, int count) const;
    std::vector<int16_t> readSample (const SoundFontSample& s) const { return readPoints (s.start, s.getLength()); }
    /** Every sample point of the file. */
    std::vector<int16_t> readAllPoints() const;

private:
    juce::File file;
    juce::int64 pointsStart = 0, numPoints = 0;
    std::vector<SoundFontSample> headers;
    juce::String error;
};
} // namespace ovra::fixtures
