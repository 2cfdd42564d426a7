#include "dsp/filters/StaticBiquadSubType.h"

#include "dsp/filters/ApproximationShape.h"

namespace ovra
{

void StaticBiquadSubType::updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept
{
    using C = juce::IIRCoefficients;
    const auto g = static_cast<float> (gain);

    switch (mode)
    {
        case LowPass:   coefficients = C::makeLowPass (sampleRate, frequency); break;
        case HighPass:  coefficients = C::makeHighPass (sampleRate, frequency); break;
        case LowShelf:  coefficients = C::makeLowShelf (sampleRate, frequency, q, g); break;
        case HighShelf: coefficients = C::makeHighShelf (sampleRate, frequency, q, g); break;
        case Peak:      coefficients = C::makePeakFilter (sampleRate, frequency, q, g); break;
        case ResoLow:   coefficients = C::makeLowPass (sampleRate, frequency, 3.0 * q); break;
        default:        break; // an unknown mode keeps the last coefficients
    }

    for (int c = 0; c < numChannels; ++c)
        filters[c].setCoefficients (coefficients);
}

void StaticBiquadSubType::setType (int newMode) noexcept
{
    mode = newMode;
    resetChannels (numChannels);
}

void StaticBiquadSubType::resetChannels (int numChannelsToReset) noexcept
{
    numChannels = juce::jlimit (0, FilterLimits::maxChannels, numChannelsToReset);

    for (int c = 0; c < numChannels; ++c)
        filters[c].reset();
}

void StaticBiquadSubType::processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const auto channels = juce::jmin (buffer.getNumChannels(), FilterLimits::maxChannels);

    for (int c = 0; c < channels; ++c)
        filters[c].processSamples (buffer.getWritePointer (c, startSample), numSamples);
}

juce::Identifier StaticBiquadSubType::getFilterTypeId()
{
    static const juce::Identifier id ("biquad");
    return id;
}

juce::StringArray StaticBiquadSubType::getModes()
{
    return { "LowPass", "High Pass", "Low Shelf", "High Shelf", "Peak", "Reso Low" };
}

juce::Array<int> StaticBiquadSubType::getApproximationShapes()
{
    using S = ApproximationShape;
    return { S::DefaultLowPass, S::HighPass, S::LowShelf, S::HighShelf, S::Peak, S::LowPass };
}

} // namespace ovra
