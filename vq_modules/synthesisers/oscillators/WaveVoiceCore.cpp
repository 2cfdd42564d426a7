/*
 * Computes tuning, renders two oscillators side by side and folds them into a stereo pair. A note
 * start fixes each oscillator's base increment, and rendering derives the effective increment from
 * that base, so pitch modulation does not accumulate. Sampling an oscillator leaves its phase
 * alone, so the render loop advances and wraps it. With both oscillators active, the loop's left
 * and right buffers carry one oscillator each; the mix step weights, pans and sums such a pair.
 */
#include "vq_modules/synthesisers/oscillators/WaveVoiceCore.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace ovra
{

double WaveVoiceCore::computeFrequencyFactor (int octaveTranspose, float detuneCents) noexcept
{
    return std::pow (2.0, (double) octaveTranspose) * std::pow (2.0, (double) detuneCents / 1200.0);
}

double WaveVoiceCore::computeNoteFrequency (double noteNumber, double globalPitchFactor) noexcept
{
    return std::pow (2.0, (noteNumber - 69.0) / 12.0) * 440.0 * globalPitchFactor;
}

void WaveVoiceCore::startOscillator (PolyBlepOscillator& osc, double noteFrequency, double frequencyFactor) noexcept
{
    osc.baseIncrement = noteFrequency * frequencyFactor / osc.sampleRate;
    osc.increment = osc.baseIncrement;
}

void WaveVoiceCore::changeSampleRate (PolyBlepOscillator& osc, double newSampleRate) noexcept
{
    // The ratio needs the old rate, so the new one is stored last. Going from 44100 to 88200 Hz
    // halves both increments.
    const auto ratio = osc.sampleRate / newSampleRate;
    osc.baseIncrement *= ratio;
    osc.increment *= ratio;
    osc.sampleRate = newSampleRate;
}

void WaveVoiceCore::renderOscillators (PolyBlepOscillator& osc1, PolyBlepOscillator& osc2, bool osc2Active,
                                       bool hardSync, const Pitch& pitch, float* left, float* right,
                                       int numSamples) noexcept
{
    const auto perSample = pitch.values != nullptr || pitch.osc2Values != nullptr;

    // Without per-sample modulation the increments hold for the whole call and are set once, ahead
    // of the loop.
    if (! perSample)
    {
        osc1.increment = (double) pitch.factor * osc1.baseIncrement;
        osc2.increment = (double) (pitch.factor * pitch.osc2Constant) * osc2.baseIncrement;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (perSample)
        {
            const auto p1 = pitch.values != nullptr ? pitch.factor * pitch.values[i] : pitch.factor;
            osc1.increment = (double) p1 * osc1.baseIncrement;

            // Oscillator 2 builds on p1, so the voice's pitch modulation moves both oscillators
            // and its own modulation comes on top.
            const auto p2 = pitch.osc2Values != nullptr ? p1 * pitch.osc2Values[i] : p1 * pitch.osc2Constant;
            osc2.increment = (double) p2 * osc2.baseIncrement;
        }

        const auto v1 = (float) osc1.getSample();
        left[i] = v1;

        if (osc2Active)
        {
            right[i] = (float) osc2.getSample();
            osc2.phase = fractionalPart (osc2.phase + osc2.increment);

            const auto next = fractionalPart (osc1.phase + osc1.increment);

            // A smaller next phase means oscillator 1 wrapped: 0.98 + 0.05 gives 0.03. This relies
            // on an increment below one cycle per sample. The reset comes after oscillator 2's own
            // advance, which would otherwise move it off 0 again.
            if (hardSync && next < osc1.phase)
                osc2.phase = 0.0;

            osc1.phase = next;
        }
        else
        {
            right[i] = v1;
            osc1.phase = fractionalPart (osc1.phase + osc1.increment);
        }
    }
}

void WaveVoiceCore::getPanGains (float pan, float& leftGain, float& rightGain) noexcept
{
    if (pan == 0.0f)
    {
        leftGain = rightGain = 1.0f;
        return;
    }

    // Pan -100 gives angle 0, so left gets sqrt 2 and right 0; pan 100 gives a quarter turn and
    // the reverse.
    const auto x = juce::jlimit (-1.0f, 1.0f, pan / 100.0f);
    const auto angle = (x + 1.0f) * juce::MathConstants<float>::pi / 4.0f;
    leftGain = juce::MathConstants<float>::sqrt2 * std::cos (angle);
    rightGain = juce::MathConstants<float>::sqrt2 * std::sin (angle);
}

void WaveVoiceCore::mix (float* s0, float* s1, float* m, float constantMix, float pan1, float pan2, float* left,
                         float* right, int numSamples) noexcept
{
    using V = juce::FloatVectorOperations;

    if (m != nullptr)
    {
        // Oscillator 2 must be weighted before m is turned into 1 - m for oscillator 1. A value of
        // 0.25 leaves a quarter of s1 and three quarters of s0.
        V::multiply (s1, m, numSamples);
        V::negate (m, m, numSamples);
        V::add (m, 1.0f, numSamples);
        V::multiply (s0, m, numSamples);
    }
    else
    {
        V::multiply (s1, constantMix, numSamples);
        V::multiply (s0, 1.0f - constantMix, numSamples);
    }

    float l1, r1, l2, r2;
    getPanGains (pan1, l1, r1);
    getPanGains (pan2, l2, r2);

    // The first two calls overwrite the outputs and the next two add to them, so left and right
    // must not share memory with s0 or s1.
    V::multiply (left, s0, l1, numSamples);
    V::multiply (right, s0, r1, numSamples);
    V::addWithMultiply (left, s1, l2, numSamples);
    V::addWithMultiply (right, s1, r2, numSamples);
}

} // namespace ovra
