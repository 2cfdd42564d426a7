#include "dsp/filters/SimpleOnePoleSubType.h"

#include "dsp/filters/ApproximationShape.h"

#include <cmath>

namespace ovra
{

void SimpleOnePoleSubType::updateCoefficients (double sampleRate, double frequency, double, double) noexcept
{
    const auto x = std::exp (-2.0 * juce::MathConstants<double>::pi * frequency / sampleRate);
    a0 = (float) (1.0 - x);
    b1 = (float) -x;
}

void SimpleOnePoleSubType::resetChannels (int numChannelsToReset) noexcept
{
    const auto n = juce::jlimit (0, FilterLimits::maxChannels, numChannelsToReset);

    for (int c = 0; c < n; ++c)
        lastOutput[c] = 0.0f;
}

void SimpleOnePoleSubType::processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    numChannels = juce::jmin (buffer.getNumChannels(), FilterLimits::maxChannels);
    const auto m = mode;

    if (m != LP && m != HP)
        return; // an unknown mode bypasses and keeps the state

    // The state and coefficients live in locals over the loop: the samples could alias the
    // members, so the compiler would otherwise store and reload them every sample. Both paths
    // take their arithmetic from step().
    const auto ca0 = a0, cb1 = b1;

    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = buffer.getWritePointer (c, startSample);
        auto y = lastOutput[c];

        if (m == LP)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                y = step (ca0, cb1, data[i], y);
                data[i] = y;
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                y = step (ca0, cb1, data[i], y);
                data[i] -= y;
            }
        }

        lastOutput[c] = y;
    }
}

juce::Identifier SimpleOnePoleSubType::getFilterTypeId()
{
    static const juce::Identifier id ("one_pole");
    return id;
}

juce::StringArray SimpleOnePoleSubType::getModes()
{
    return { "LP", "HP" };
}

juce::Array<int> SimpleOnePoleSubType::getApproximationShapes()
{
    using S = ApproximationShape;
    return { S::DefaultLowPass, S::HighPass };
}

} // namespace ovra
