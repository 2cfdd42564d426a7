#pragma once

#include "vq_core/util/TempoNames.h"

#include <juce_core/juce_core.h>

namespace ovra
{
/** The 19 note values that every tempo-synchronised parameter selects by index ("1/1" ... "1/64T"),
    each a duration in quarter notes. The table is process-wide and constant; the main controller's
    construction asks for it once so that it exists before any processor reads it. Any thread. */
class TempoSyncer
{
public:
    enum Tempo
    {
        Whole = 0,
        HalfDuet,
        Half,
        HalfTriplet,
        QuarterDuet,
        Quarter,
        QuarterTriplet,
        EighthDuet,
        Eighth,
        EighthTriplet,
        SixteenthDuet,
        Sixteenth,
        SixteenthTriplet,
        ThirtyTwoDuet,
        ThirtyTwo,
        ThirtyTwoTriplet,
        SixtyForthDuet,
        SixtyForth,
        SixtyForthTriplet,
        numTempos
    };

    /** Makes sure the table exists (the main controller's construction calls it). */
    static void initTempoData() noexcept;

    /** The duration of an index in quarter notes (an index above 18, or negative, counts as "1/4"). */
    static float getTempoFactor (int tempoIndex) noexcept;

    static juce::String getTempoName (int tempoIndex) { return ovra::getTempoName (tempoIndex); }
    static juce::StringArray getTempoNames();

    /** 60 / bpm x 1000 x factor, with 120 bpm when bpm is not above 0. */
    static float getTempoInMilliSeconds (double bpm, int tempoIndex) noexcept;

    /** The index whose duration at bpm is nearest to timeMs (computed in floats; of two equal
        distances the lower index wins; 5 when none is nearer than 200,000 ms). */
    static int getTempoIndexForTime (double bpm, double timeMs) noexcept;
};

/** Samples of one quarter note at bpm (0 counts as 120), truncated, computed in floats. */
int getTempoInSamples (double bpm, double sampleRate) noexcept;
} // namespace ovra
