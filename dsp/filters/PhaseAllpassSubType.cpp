/*
 * Turns frequency and Q into the two values per channel that the header's processSample reads, and
 * runs it over a block, one channel after the other. The count set by resetChannels bounds both
 * loops, so channels beyond it are neither updated nor processed here.
 */
#include "dsp/filters/PhaseAllpassSubType.h"

#include "dsp/filters/ApproximationShape.h"

namespace ovra
{

void PhaseAllpassSubType::updateCoefficients (double sampleRate, double frequency, double q, double) noexcept
{
    if (sampleRate <= 0.0)
        return;

    // A fraction of half the sample rate: 12000 Hz at 48000 Hz gives 0.5, from which processSample
    // makes the all-pass coefficient 0.5 / 1.5 = 0.333.
    const auto delay = (float) (frequency / (sampleRate * 0.5));
    // Linear in Q: 0.3 gives no feedback, 5.1 gives 0.495.
    const auto feedback = (float) juce::jmin (maxFeedback, (q - 0.3) * 0.99 / 9.6);

    for (int c = 0; c < numChannels; ++c)
    {
        channels[c].delay = delay;
        channels[c].feedback = feedback;
    }
}

void PhaseAllpassSubType::resetChannels (int numChannelsToReset) noexcept
{
    // Only the count: the stage memories keep ringing.
    numChannels = juce::jlimit (0, FilterLimits::maxChannels, numChannelsToReset);
}

void PhaseAllpassSubType::processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const auto n = juce::jmin (numChannels, buffer.getNumChannels());

    for (int c = 0; c < n; ++c)
    {
        auto* data = buffer.getWritePointer (c, startSample);
        auto& ch = channels[c];

        for (int i = 0; i < numSamples; ++i)
            data[i] = processSample (ch, data[i]);
    }
}

juce::Identifier PhaseAllpassSubType::getFilterTypeId()
{
    static const juce::Identifier id ("allpass");
    return id;
}

juce::StringArray PhaseAllpassSubType::getModes()
{
    return { "All Pass" };
}

juce::Array<int> PhaseAllpassSubType::getApproximationShapes()
{
    return { ApproximationShape::AllPass };
}

} // namespace ovra
