#pragma once

namespace ovra
{

/** The per-sample work of a sine synthesiser voice: the pitch ratio of its two modes, the phase
    increment of a note, and rendering from the shared 2048-entry sine table (one cycle, read with
    linear interpolation).

    The phase counts table entries and is kept in 0 .. 2048 while rendering, so that a note held for
    hours keeps its precision and its table index never overflows; wrapping by whole cycles changes
    no sample. Stateless: the voice owns phase and increment. render is called on the audio thread
    and allocates nothing. */
struct SineVoiceCore
{
    static constexpr int tableSize = 2048;
    static constexpr int tableMask = tableSize - 1;

    /** Musical mode: 2^(octave + semitones / 12). Harmonic mode, with c = coarse - 1: 1 + fine for
        c = 0, coarse + fine above, 2^c + fine below, 1 when c is not a number. */
    static double computeFrequencyRatio (bool useFrequencyRatio, int octaveTranspose, int semiTones,
                                         float coarseRatio, float fineRatio) noexcept;

    /** Table entries per sample for a note (note number plus transpose) at the sample rate. */
    static double computePhaseIncrement (double noteNumber, double sampleRate, double frequencyRatio,
                                         double globalPitchFactor) noexcept;

    /** The phase a note starts at: its start offset in the block, taken as table entries. */
    static double getStartPhase (int startOffset) noexcept;

    /** Writes numSamples interpolated table values to out and advances phase by increment per
        sample, times pitchValues[i] when pitchValues is not null. */
    static void render (const float* sineTable, double& phase, double increment, const float* pitchValues,
                        float* out, int numSamples) noexcept;

    SineVoiceCore() = delete;
};

/** The sine synthesiser's wave shaper x -> (1 + k) x / (1 + k |x|) with k = 2a / (1 - a), and the
    128-point picture of one shaped period for its display.

    The audio path takes the amount as set, except that the shaper's denominator must stay positive
    for every |x| <= 1: amounts of 1 or more play as 0.99 (k = 198), and negative amounts switch the
    shaper off. The display caps the amount at 0.999 and at 0. Any thread; process allocates
    nothing. */
struct SineShaper
{
    static constexpr int displaySize = 128;
    static constexpr float maximumAudioAmount = 0.99f;
    static constexpr float maximumDisplayAmount = 0.999f;

    /** The amount the audio path shapes with (0: leave the samples untouched). */
    static float getAudioAmount (float amount) noexcept;

    /** k for an amount that getAudioAmount or getDisplayAmount returned. */
    static float getCoefficient (float safeAmount) noexcept;

    static float getDisplayAmount (float amount) noexcept;

    /** Shapes numSamples samples in place; does nothing for an amount of 0. */
    static void process (float* data, int numSamples, float amount) noexcept;

    /** Entry i = (k + 1) s / (|s| k + 1) with s = sin (i pi / 64), for displaySize entries. */
    static void fillDisplayTable (float* table, float displayCoefficient) noexcept;

    SineShaper() = delete;
};

} // namespace ovra
