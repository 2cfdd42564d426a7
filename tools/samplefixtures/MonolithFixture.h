#pragma once

#include "tools/samplefixtures/SoundFontSamples.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <vector>

namespace ovra::fixtures
{
/** One recording for a fixture: exact 16-bit values (v / 32767 as floats) with its mapping. */
struct Recording
{
    juce::String name;
    juce::AudioBuffer<float> audio;
    double sampleRate = 44100.0;
    int rootNote = 60;
    int loopStart = 0, loopEnd = 0; // frames of the recording; equal when it has no loop

    int16_t value (int channel, int frame) const { return (int16_t) std::lround (audio.getSample (channel, frame) * 32767.0f); }
};

/** The first recordings of the SoundFont that suit a fixture: numMono mono samples and
    numStereo left/right pairs, each looped, between minLength and maxLength frames, preferring
    different sample rates. Empty (with a reason) when the file has too few. */
std::vector<Recording> pickRecordings (const SoundFontSamples& soundFont, int numMono, int numStereo, juce::String& error,
                                       int minLength = 6000, int maxLength = 120000);

/** A monolith set on disk and the sample-map tree that records it. */
struct MonolithSet
{
    juce::Array<juce::File> files;
    juce::ValueTree sampleMap;
    /** Per part, the recording of each sample (nullptr where a split part has no such sample),
        and its frame offset in that part's file. */
    std::vector<std::vector<const Recording*>> contents;
    std::vector<std::vector<juce::int64>> offsets;
};

/** How the samples are spread over the files. */
enum class MonolithLayout
{
    onePart,       ///< every recording back to back in one file (all mono or all stereo)
    microphones,   ///< one file per channel: part 1 the left channels (mono), part 2 the whole recordings
    split          ///< recordings alternate between two files ("MonolithSplitAmount" 2)
};

/** Writes the recordings with the codec writer into reference.pfv1, .pfv2, ... ("/" in the
    reference becomes "_") in folder, and builds the "samplemap" tree (SaveMode 2) with one
    "sample" child per recording: "FileName", "Root", key range, loop, "SampleRate",
    "MonolithOffset" and "MonolithLength", and "MonolithSplitIndex" for split sets. With normalise,
    the writer scales quiet 1024-sample chunks up (normalisation per chunk). */
MonolithSet writeMonolithSet (const std::vector<Recording>& recordings, const juce::File& folder, const juce::String& reference,
                              MonolithLayout layout, bool normalise = false);

/** A WAV file of one recording (16-bit), as an ordinary sample file. */
juce::File writeWavFile (const Recording& recording, const juce::File& file);
} // namespace ovra::fixtures
