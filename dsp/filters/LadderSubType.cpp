/*
 * Turns frequency and Q into two coefficients shared by the channels, then filters buffers in
 * place with each channel's own stage state, so a reset clears history but keeps the tuning.
 */
#include "dsp/filters/LadderSubType.h"

#include "dsp/filters/ApproximationShape.h"

namespace ovra
{

void LadderSubType::updateCoefficients (double sampleRate, double frequency, double q, double) noexcept
{
    const auto fr = (float) juce::jlimit (FilterLimits::minFrequency, FilterLimits::maxFrequency, frequency);
    // The share of the gap to its input that each stage closes per sample: 1000 Hz at 44100 Hz
    // gives about 0.142.
    cutoff = juce::jlimit (0.0f, 0.8f, fr * 6.2831855f / (float) sampleRate);
    // The limits take over below Q 0.6 and above Q 8.
    feedbackAmount = juce::jlimit (0.3f, 4.0f, (float) q * 0.5f);
}

void LadderSubType::resetChannels (int numChannelsToReset) noexcept
{
    const auto n = juce::jlimit (0, FilterLimits::maxChannels, numChannelsToReset);

    for (int c = 0; c < n; ++c)
        state[c] = {};
}

void LadderSubType::processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const auto channels = juce::jmin (buffer.getNumChannels(), FilterLimits::maxChannels);

    for (int c = 0; c < channels; ++c)
    {
        auto* data = buffer.getWritePointer (c, startSample);
        auto s = state[c];

        for (int i = 0; i < numSamples; ++i)
            data[i] = processSample (s, data[i]);

        // Without this the next block would resume from old state.
        state[c] = s;
    }
}

juce::Identifier LadderSubType::getFilterTypeId()
{
    static const juce::Identifier id ("ladder");
    return id;
}

juce::StringArray LadderSubType::getModes()
{
    return { "LP24" };
}

juce::Array<int> LadderSubType::getApproximationShapes()
{
    return { ApproximationShape::LowPass };
}

} // namespace ovra
