#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace ovra
{

/** A band-limited oscillator for the wave synthesiser's voices: nine shapes built from naive
    waveforms plus polynomial corrections over two samples on either side of every step (PolyBLEP)
    and every corner (PolyBLAMP), so that their aliasing stays far below the harmonics.

    The owner drives it: it reads and writes the public members directly and advances the phase
    itself (getSample never moves the phase). The increment sets the width of the corrections.
    When the base frequency is a quarter of the sample rate or more, every shape plays a plain sine,
    because the corrections no longer fit between two edges.

    Owned by one voice; getSample is called on the audio thread and allocates nothing. */
class PolyBlepOscillator
{
public:
    /** The shape codes, in the order of the wave synthesiser's waveform values 1 to 9. */
    enum Shape
    {
        Sine = 0,
        Triangle,
        Sawtooth,
        Rectangle,
        WhiteNoise,
        TriangularPulse,
        ModifiedSquare,
        FixedTrapezoid,
        VariableTrapezoid,
        numShapes
    };

    /** Amplitude 1, phase 0, shape sine, pulse width 0.5, a randomly seeded noise generator. */
    PolyBlepOscillator (double sampleRate, double frequencyHz);

    /** The value at the current phase, times the amplitude. The noise shape draws the next number
        of its generator. Audio thread. */
    double getSample() noexcept;

    /** Sets base and effective increment from a frequency in Hz at the stored sample rate. */
    void setFrequency (double frequencyHz) noexcept;

    /** Reseeds the noise generator (tests and reproducible renders). */
    void setNoiseSeed (std::uint64_t seed) noexcept;

    /** One step of the 48-bit noise generator: the next state and its upper 32 bits as -1 .. 1. */
    static double nextNoise (std::uint64_t& state) noexcept;

    double sampleRate;
    double baseIncrement;  // frequency in cycles per sample before pitch modulation
    double increment;      // cycles per sample the owner advances the phase by
    double pulseWidth = 0.5;
    double phase = 0.0;    // 0 .. 1
    double amplitude = 1.0;
    int shape = Sine;

private:
    std::uint64_t noiseState = 0;

    JUCE_LEAK_DETECTOR (PolyBlepOscillator)
};

} // namespace ovra
