/*
 * Turns a display shape number into coefficients through the matching JUCE builder and keeps no
 * state; nothing is clamped here, so the caller supplies a rate, frequency and Q that JUCE
 * accepts.
 */
#include "dsp/filters/ApproximationShape.h"

namespace ovra
{

juce::IIRCoefficients makeApproximation (int shape, double sampleRate, double frequency, double q, double gain) noexcept
{
    constexpr double butterworthQ = 0.7071067811865475;
    // JUCE takes the gain as a linear float factor, so 1 leaves a peak or shelf flat; the pass
    // shapes ignore it.
    const auto gainFactor = static_cast<float> (gain);

    switch (shape)
    {
        case LowPass:    return juce::IIRCoefficients::makeLowPass (sampleRate, frequency, q);
        case HighPass:   return juce::IIRCoefficients::makeHighPass (sampleRate, frequency, q);
        case BandPass:   return juce::IIRCoefficients::makeBandPass (sampleRate, frequency, butterworthQ);
        case Peak:       return juce::IIRCoefficients::makePeakFilter (sampleRate, frequency, q, gainFactor);
        case LowShelf:   return juce::IIRCoefficients::makeLowShelf (sampleRate, frequency, q, gainFactor);
        case HighShelf:  return juce::IIRCoefficients::makeHighShelf (sampleRate, frequency, q, gainFactor);
        case AllPass:    return juce::IIRCoefficients::makeAllPass (sampleRate, frequency, q);
        case DefaultLowPass:
        default:         return juce::IIRCoefficients::makeLowPass (sampleRate, frequency, butterworthQ);
    }
}

} // namespace ovra
