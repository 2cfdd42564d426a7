#pragma once

#include "vq_modules/synthesisers/wavetable/WavetableData.h"

#include <atomic>

namespace ovra
{

class WavetableGainCache;

/** The per-voice playback of a wavetable sound: loops one cycle (one table) at the sound's phase
    increment with linear interpolation, crossfades between the two tables around the table
    position (0 .. 1 across the stack) and restores each table's original level, scaled so that the
    loudest table of the sound reaches full scale.

    The phase counts table samples and is kept in 0 .. samples per table, so a note held for hours
    stays exact. The sound must outlive the note (the voice holds its sound). start and render run on
    the audio thread and allocate nothing; getDisplayTableIndex may be read from the message thread. */
class WavetablePlayback
{
public:
    WavetablePlayback() = default;

    /** Starts a note of sound (may be null: silence) at phase 0, advancing phaseIncrement table
        samples per output sample (the sound's increment times the global pitch factor). */
    void start (const WavetableData* sound, double phaseIncrement) noexcept;

    /** Writes numSamples samples to out. Table positions come from positions (per sample) or, when
        it is null, from constantPosition; pitchValues (may be null) scale the increment per
        sample. */
    void render (float* out, int numSamples, const float* pitchValues, const float* positions,
                 float constantPosition, WavetableGainCache& gain) noexcept;

    /** The table nearest to the position at the last end of a cycle, for the display. */
    int getDisplayTableIndex() const noexcept { return displayTableIndex.load (std::memory_order_relaxed); }

    /** The increment of the next render: the sound generator scales the note's increment by the
        pitch that holds for the whole sub-block. */
    void setPhaseIncrement (double newIncrement) noexcept { increment = newIncrement; }

    double getPhase() const noexcept { return phase; }
    double getPhaseIncrement() const noexcept { return increment; }
    const WavetableData* getSound() const noexcept { return sound; }

private:
    const WavetableData* sound = nullptr;
    double phase = 0.0;
    double increment = 0.0;
    std::atomic<int> displayTableIndex { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavetablePlayback)
};

} // namespace ovra
