/*
 * Filters up to two channels with separate filter memories but one shared set of coefficients.
 * setParameter stores the value first and then calls updateCoefficients, which either hands a new
 * set to both filters or returns early and leaves the old set running. getParameter can therefore
 * report a value that the filters do not use.
 */
#include "dsp/modules/Biquad.h"

#include "dsp/filters/FilterLimits.h"
#include "dsp/modules/ModuleConstants.h"

#include <cmath>

namespace ovra::ScriptingDsp
{

namespace
{
const char* const biquadNames[] = { "Frequency", "Q", "Gain", "Mode" };
constexpr double minGainFactor = 1.0e-5;
}

Biquad::Biquad() noexcept
    : coefficients (juce::IIRCoefficients::makeLowPass (44100.0, 20000.0))
{
    left.setCoefficients (coefficients);
    right.setCoefficients (coefficients);
}

void Biquad::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    // Clears the filter memory, so that audio from an earlier run does not ring into the next one.
    left.reset();
    right.reset();
}

void Biquad::processBlock (float** data, int numChannels, int numSamples) noexcept
{
    if (data == nullptr || numChannels < 1 || numSamples < 1)
        return;

    left.processSamples (data[0], numSamples);

    if (numChannels == 2)
        right.processSamples (data[1], numSamples);
}

float Biquad::getParameter (int index) const
{
    switch (index)
    {
        case Frequency: return (float) frequency;
        case Q: return (float) q;
        case Gain: return (float) gain;
        case Mode: return (float) mode;
        default: return -1.0f;
    }
}

void Biquad::setParameter (int index, float newValue)
{
    switch (index)
    {
        case Frequency: frequency = newValue; break;
        case Q: q = newValue; break;
        case Gain: gain = newValue; break;
        // Limited before the cast, since a float outside the int range has no defined conversion.
        // The cast cuts fractions, so 2.7 selects LowShelf (2); NaN and infinities become -1,
        // which matches no case below.
        case Mode: mode = std::isfinite (newValue) ? (int) juce::jlimit (-1.0e6f, 1.0e6f, newValue) : -1; break;
        default: return;
    }

    updateCoefficients();
}

void Biquad::updateCoefficients() noexcept
{
    // Values the coefficient makers cannot take keep the filter as it was, like an unknown mode.
    if (! (sampleRate > 0.0) || ! (frequency > 0.0) || ! std::isfinite (frequency))
        return;

    // The makers need a frequency below half the sample rate: at 44100 Hz a request for 30000 Hz
    // runs at 21609 Hz, while the member keeps 30000.
    const auto f = juce::jmin (frequency, sampleRate * FilterLimits::maxFrequencyPerSampleRate);
    const bool usesQ = mode == LowShelf || mode == HighShelf || mode == Peak;

    // Checked only for the modes that use it, so a Q of 0 does not block low-pass or high-pass
    // changes. The negated comparison also catches NaN, for which q > 0.0 is false.
    if (usesQ && (! (q > 0.0) || ! std::isfinite (q)))
        return;

    // A gain factor of 0 would divide by zero in the peak filter: factors below -100 dB count as
    // -100 dB.
    const auto g = (float) juce::jmax (gain, minGainFactor);

    switch (mode)
    {
        case LowPass: coefficients = juce::IIRCoefficients::makeLowPass (sampleRate, f); break;
        case HighPass: coefficients = juce::IIRCoefficients::makeHighPass (sampleRate, f); break;
        case LowShelf: coefficients = juce::IIRCoefficients::makeLowShelf (sampleRate, f, q, g); break;
        case HighShelf: coefficients = juce::IIRCoefficients::makeHighShelf (sampleRate, f, q, g); break;
        case Peak: coefficients = juce::IIRCoefficients::makePeakFilter (sampleRate, f, q, g); break;
        default: return;
    }

    left.setCoefficients (coefficients);
    right.setCoefficients (coefficients);
}

void Biquad::getConstantName (int index, char* name, int& size) const
{
    writeConstantName (biquadNames, numParameters, index, name, size);
}

} // namespace ovra::ScriptingDsp
