#pragma once

#include "tools/samplefixtures/SoundFontSamples.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ovra::productsamples
{
/** One sampled instrument of the product: the sample map (and its monolith) it becomes, and the
    General MIDI preset of the SoundFont it is read from. */
struct Instrument
{
    const char* mapId;
    int bank, program;
};

/** The product's instruments: the acoustic grand piano and the string ensemble. */
inline constexpr Instrument instruments[] = { { "Piano", 0, 0 }, { "Strings", 0, 48 } };

/** The archive's file name without its part extension. */
inline constexpr const char* archiveName = "Orvenilde3Samples";

/** What a build made: the sample maps ("PoolData" with one "samplemap" child per instrument,
    the form of the product's pool file) and part 1 of the archive. */
struct Output
{
    juce::ValueTree maps;
    juce::File archive;
};

/** Reads the instruments' zones and recordings from the SoundFont, writes each instrument's
    recordings back to back into a mono monolith with the codec writer (work folder
    "monoliths"), reads every monolith back through the codec, encodes it as FLAC, and writes the
    sample archive (<archiveName>.zt1) and the maps ("SampleMaps.xml") into outputFolder. The
    two outputs are written only when everything before succeeded, each through a temporary file.
    Fails with the reason: a missing, cut or foreign file, a missing preset, a sample outside the
    file's points, or a monolith that does not read back as written. */
juce::Result build (const juce::File& soundFont, const juce::File& outputFolder, Output& output);

/** The sample map of one instrument's zones, its samples laid out as writeMonolith lays them. */
juce::ValueTree makeSampleMap (const Instrument& instrument, const fixtures::SoundFontSamples& soundFont,
                               const std::vector<fixtures::SoundFontZone>& zones);

/** The SoundFont's sample indexes the zones play, in the order of their first zone: the order
    of the recordings in the monolith. */
std::vector<int> recordingsInMonolithOrder (const std::vector<fixtures::SoundFontZone>& zones);
} // namespace ovra::productsamples
