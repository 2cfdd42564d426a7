/*
 * Scales each sample by a gain that swings with one running sine. updateCoefficients sets the
 * sine's step and the wet share, and the block loop carries the phase on from one call to the
 * next, so blocks join without a jump.
 */
#include "dsp/filters/RingmodFilterSubType.h"

#include "dsp/filters/ApproximationShape.h"

#include <cmath>

namespace ovra
{

void RingmodFilterSubType::updateCoefficients (double sampleRate, double frequency, double q, double) noexcept
{
    // Radians per sample: 440 Hz at 48000 Hz gives about 0.0576.
    phaseIncrement = frequency / sampleRate * 2.0 * juce::MathConstants<double>::pi;
    // Q 5.1 gives 0.5, so the total gain m + d then moves between 0 and 1.
    wetAmount = juce::jlimit (0.0f, 1.0f, ((float) q - 0.3f) / (9.9f - 0.3f));
}

void RingmodFilterSubType::processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const auto channels = juce::jmin (buffer.getNumChannels(), FilterLimits::maxChannels);
    auto* const* data = buffer.getArrayOfWritePointers();
    const auto d = 1.0f - wetAmount;

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        const auto m = (float) std::sin (phase) * wetAmount;

        for (int c = 0; c < channels; ++c)
            data[c][i] = data[c][i] * m + data[c][i] * d;

        // Advanced once per sample index, outside the channel loop, so the channels stay in step.
        phase += phaseIncrement;
    }
}

juce::Identifier RingmodFilterSubType::getFilterTypeId()
{
    static const juce::Identifier id ("ring_mod");
    return id;
}

juce::StringArray RingmodFilterSubType::getModes()
{
    return { "RingMod" };
}

juce::Array<int> RingmodFilterSubType::getApproximationShapes()
{
    return { ApproximationShape::AllPass };
}

} // namespace ovra
