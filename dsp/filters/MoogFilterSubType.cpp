/*
 * Derives one coefficient set from frequency and Q and runs each channel through it in place; the
 * filter history lives in per-channel arrays, so it carries over from block to block until a
 * reset.
 */
#include "dsp/filters/MoogFilterSubType.h"

#include "dsp/filters/ApproximationShape.h"

namespace ovra
{

MoogFilterSubType::MoogFilterSubType() noexcept
{
    updateCoefficients (FilterLimits::defaultSampleRate, FilterLimits::maxFrequency, 1.0, 1.0);
}

void MoogFilterSubType::updateCoefficients (double sampleRate, double frequency, double q, double) noexcept
{
    resonance = q * 0.5;
    // Relative to half the sample rate: 20000 Hz at 44100 Hz gives about 0.907, so f is about
    // 1.052 and oneMinusF slightly negative.
    cutoffNorm = juce::jlimit (FilterLimits::minFrequency, FilterLimits::maxFrequency, frequency) / (sampleRate * 0.5);

    if (resonance > 4.0)
        resonance = 4.0;

    f = cutoffNorm * 1.16;
    f4 = (f * f) * (f * f);
    oneMinusF = 1.0 - f;
    // Feedback shrinks as f rises: resonance 0.5 with f at 1.052 gives about 0.417.
    feedback = resonance * (1.0 - 0.15 * f * f);
}

void MoogFilterSubType::resetChannels (int numChannelsToReset) noexcept
{
    const auto n = juce::jlimit (0, FilterLimits::maxChannels, numChannelsToReset);

    for (int c = 0; c < n; ++c)
        in1[c] = in2[c] = in3[c] = in4[c] = out1[c] = out2[c] = out3[c] = out4[c] = 0.0;
}

void MoogFilterSubType::processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const auto channels = juce::jmin (buffer.getNumChannels(), FilterLimits::maxChannels);

    for (int c = 0; c < channels; ++c)
    {
        auto* data = buffer.getWritePointer (c, startSample);

        for (int i = 0; i < numSamples; ++i)
            data[i] = processSample (c, data[i]);
    }
}

juce::Identifier MoogFilterSubType::getFilterTypeId()
{
    static const juce::Identifier id ("moog");
    return id;
}

juce::StringArray MoogFilterSubType::getModes()
{
    return { "One Pole", "Two Poles", "Four Poles" };
}

juce::Array<int> MoogFilterSubType::getApproximationShapes()
{
    using S = ApproximationShape;
    // Looked up by mode index, so it needs one entry for each name in getModes().
    return { S::LowPass, S::LowPass, S::LowPass };
}

} // namespace ovra
