/*
 * Maps a waveform value to an oscillator shape and the picture shown for it, as one fixed pair per
 * value.
 */
#include "vq_modules/synthesisers/oscillators/WaveSynthWaveforms.h"

#include "dsp/blocks/SharedWaveformTables.h"

namespace ovra
{

bool WaveSynthWaveform::lookup (int value, WaveSynthWaveform& out) noexcept
{
    using T = SharedWaveformTables;
    using S = PolyBlepOscillator;

    switch (value)
    {
        case 1: out = { S::Sine, T::getSineTable() }; return true;
        case 2: out = { S::Triangle, T::getTriangleTable() }; return true;
        case 3: out = { S::Sawtooth, T::getSawTable() }; return true;
        case 4: out = { S::Rectangle, T::getSquareTable() }; return true;
        case 5: out = { S::WhiteNoise, T::getRandomTable() }; return true;
        // Values 6 to 9 reuse the picture of a basic waveform, so a table pointer does not
        // identify the shape: 2 and 6 share the triangle table.
        case 6: out = { S::TriangularPulse, T::getTriangleTable() }; return true;
        case 7: out = { S::ModifiedSquare, T::getSquareTable() }; return true;
        case 8: out = { S::FixedTrapezoid, T::getSawTable() }; return true;
        case 9: out = { S::VariableTrapezoid, T::getSawTable() }; return true;
        default: return false;
    }
}

} // namespace ovra
