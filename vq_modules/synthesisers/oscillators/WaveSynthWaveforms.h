#pragma once

#include "vq_modules/synthesisers/oscillators/PolyBlepOscillator.h"

namespace ovra
{

/** What the wave synthesiser's waveform values 1 to 9 select: the oscillator shape and the shared
    display table (from SharedWaveformTables, which must be filled). Any other value selects
    nothing: the oscillators keep their shape and the display table is not set. */
struct WaveSynthWaveform
{
    int shape;                 // PolyBlepOscillator::Shape
    const float* displayTable; // 512 values, 0 .. 1

    static constexpr int firstValue = 1;
    static constexpr int lastValue = 9;

    /** False for values outside 1 to 9 (out is left as it was). Any thread. */
    static bool lookup (int waveformValue, WaveSynthWaveform& out) noexcept;
};

} // namespace ovra
