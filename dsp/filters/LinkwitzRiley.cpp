#include "dsp/filters/LinkwitzRiley.h"

#include "dsp/filters/ApproximationShape.h"

#include <cmath>

namespace ovra
{

void LinkwitzRiley::updateCoefficients (double sampleRate, double frequency, double, double) noexcept
{
    const auto pi = juce::MathConstants<double>::pi;
    const auto sqrt2 = juce::MathConstants<double>::sqrt2;

    // The transcendental part stays outside the lock.
    const auto wc = 2.0 * pi * frequency;
    const auto k = wc / std::tan (pi * frequency / sampleRate);
    const auto wc2 = wc * wc, wc4 = wc2 * wc2;
    const auto k2 = k * k, k4 = k2 * k2;
    const auto t1 = sqrt2 * wc2 * wc * k;
    const auto t2 = sqrt2 * wc * k2 * k;
    const auto d = 4.0 * wc2 * k2 + 2.0 * t1 + k4 + 2.0 * t2 + wc4;

    const juce::SpinLock::ScopedLockType sl (lock);

    b1 = 4.0 * (wc4 + t1 - k4 - t2) / d;
    b2 = (6.0 * wc4 - 8.0 * wc2 * k2 + 6.0 * k4) / d;
    b3 = 4.0 * (wc4 - t1 + t2 - k4) / d;
    b4 = (k4 - 2.0 * t1 + wc4 - 2.0 * t2 + 4.0 * wc2 * k2) / d;

    lowA[0] = wc4 / d;
    lowA[1] = 4.0 * wc4 / d;
    lowA[2] = 6.0 * wc4 / d;
    lowA[3] = 4.0 * wc4 / d;
    lowA[4] = wc4 / d;

    highA[0] = k4 / d;
    highA[1] = -4.0 * k4 / d;
    highA[2] = 6.0 * k4 / d;
    highA[3] = -4.0 * k4 / d;
    highA[4] = k4 / d;
}

void LinkwitzRiley::resetChannels (int numChannelsToReset) noexcept
{
    const auto n = juce::jlimit (0, FilterLimits::maxChannels, numChannelsToReset);
    const juce::SpinLock::ScopedLockType sl (lock);

    for (int c = 0; c < n; ++c)
    {
        highState[c] = {};
        lowState[c] = {};
    }
}

void LinkwitzRiley::processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const auto m = mode;
    const auto channels = juce::jmin (buffer.getNumChannels(), FilterLimits::maxChannels);

    for (int c = 0; c < channels; ++c)
    {
        auto* data = buffer.getWritePointer (c, startSample);

        for (int i = 0; i < numSamples; ++i)
            data[i] = processSample (m, c, data[i]);
    }
}

juce::Identifier LinkwitzRiley::getFilterTypeId()
{
    static const juce::Identifier id ("linkwitzriley");
    return id;
}

juce::StringArray LinkwitzRiley::getModes()
{
    return { "LP", "HP", "AP" };
}

juce::Array<int> LinkwitzRiley::getApproximationShapes()
{
    using S = ApproximationShape;
    return { S::DefaultLowPass, S::HighPass, S::AllPass };
}

} // namespace ovra
