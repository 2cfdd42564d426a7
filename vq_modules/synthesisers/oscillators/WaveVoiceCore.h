#pragma once

#include "vq_modules/synthesisers/oscillators/PolyBlepOscillator.h"

namespace ovra
{

/** The per-sample work of a wave synthesiser voice with its two band-limited oscillators: the
    tuning factors, the note's base frequencies, rendering both oscillators with pitch modulation
    and hard sync, and the crossfade and pans that mix them into the voice's two channels.

    Stateless: the voice owns the oscillators and buffers. Everything is called on the audio thread
    (sample-rate changes in prepare) and allocates nothing. */
struct WaveVoiceCore
{
    /** The fractional part of a non-negative phase. */
    static double fractionalPart (double x) noexcept { return x - (double) (long long) x; }

    /** 2^octave * 2^(detune / 1200). */
    static double computeFrequencyFactor (int octaveTranspose, float detuneCents) noexcept;

    /** The note's frequency in Hz: note number plus transpose, times the global pitch factor. */
    static double computeNoteFrequency (double noteNumber, double globalPitchFactor) noexcept;

    /** Sets base and effective increment for a note of noteFrequency Hz with a tuning factor. */
    static void startOscillator (PolyBlepOscillator& osc, double noteFrequency, double frequencyFactor) noexcept;

    /** Keeps the frequency in Hz over a change of sample rate. */
    static void changeSampleRate (PolyBlepOscillator& osc, double newSampleRate) noexcept;

    /** What drives the oscillators for one sub-block. */
    struct Pitch
    {
        float factor = 1.0f;                  // the voice's pitch factor (event pitch and constant pitch chain)
        const float* values = nullptr;        // per-sample pitch modulation, or null
        const float* osc2Values = nullptr;    // per-sample modulation of oscillator 2, or null
        float osc2Constant = 1.0f;            // oscillator 2's constant modulation when osc2Values is null
    };

    /** Renders numSamples samples: with oscillator 2 active, left holds oscillator 1 and right
        oscillator 2; without, both hold oscillator 1. Phases stay in 0 .. 1; with hard sync,
        oscillator 2 restarts whenever oscillator 1 completes a cycle. */
    static void renderOscillators (PolyBlepOscillator& osc1, PolyBlepOscillator& osc2, bool osc2Active,
                                   bool hardSync, const Pitch& pitch, float* left, float* right,
                                   int numSamples) noexcept;

    /** Gains of a pan position -100 .. 100 (0: both 1; else a sine/cosine law with sqrt 2 at the
        sides and 1 in the centre). */
    static void getPanGains (float pan, float& leftGain, float& rightGain) noexcept;

    /** Mixes oscillator 1 (s0) and oscillator 2 (s1, both scratch copies that are overwritten)
        into left and right. mixValues (per sample, overwritten with 1 - m) or, when null,
        constantMix give oscillator 2's share. */
    static void mix (float* s0, float* s1, float* mixValues, float constantMix, float pan1, float pan2, float* left,
                     float* right, int numSamples) noexcept;

    WaveVoiceCore() = delete;
};

} // namespace ovra
