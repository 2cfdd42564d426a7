/*
 * Sets up and runs two filter structures that share the band and low state arrays: a trapezoidal
 * one for LP, HP, BP and Notch, and a separate all-pass. updateCoefficients fills the set of the
 * current mode, and the block and frame paths then pass each sample to the matching header
 * function. So setType must be followed by updateCoefficients when it moves into or out of
 * Allpass. The other four modes share c1 to c4 and damping, and differ in the output they pick.
 */
#include "dsp/filters/StateVariableFilterSubType.h"

#include "dsp/filters/ApproximationShape.h"

#include <cmath>

namespace ovra
{

void StateVariableFilterSubType::updateCoefficients (double sampleRate, double frequency, double q, double) noexcept
{
    if (mode == Allpass)
    {
        const auto g = std::tan (3.1415927f * (float) frequency / (float) sampleRate);
        const auto r = 1.0f / (2.0f * (float) q);
        allpassG = g;
        allpassR = r;
        // With Q 0.5 at a quarter of the sample rate, g and r are about 1, the feedback 3 and the
        // norm 1/4.
        allpassFeedback = 2.0f * r + g;
        allpassNorm = 1.0f / (1.0f + 2.0f * r * g + g * g);
        // The trapezoidal set keeps its last values.
        return;
    }

    const auto g = (float) std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
    const auto resonance = juce::jlimit (0.0f, 9.999f, (float) q * 0.1f);
    // Higher Q means less damping: Q 5 gives 0.505 and Q 10 gives 0.01.
    damping = 1.0f - 0.99f * resonance;
    // With g = 1 and damping 0.505, c1 is 1 / 2.505 = 0.399, c2 is 1.202, c3 is 0.399 and c4 is
    // 0.798.
    c1 = g / ((damping + g) * g + 1.0f);
    c2 = 2.0f * (damping + g) * c1;
    c3 = c1 * g;
    c4 = 2.0f * c1;
}

void StateVariableFilterSubType::resetChannels (int numChannelsToReset) noexcept
{
    const auto n = juce::jlimit (0, FilterLimits::maxChannels, numChannelsToReset);

    // Clears both structures, as the all-pass keeps its two integrators in band and low.
    for (int c = 0; c < n; ++c)
        previousInput[c] = band[c] = low[c] = 0.0f;
}

// The mode is a template argument, so it is chosen once per block and not tested for each sample.
template <int M>
void StateVariableFilterSubType::processBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const auto channels = juce::jmin (buffer.getNumChannels(), FilterLimits::maxChannels);

    for (int c = 0; c < channels; ++c)
    {
        auto* data = buffer.getWritePointer (c, startSample);

        for (int i = 0; i < numSamples; ++i)
        {
            if constexpr (M == Allpass)
                data[i] = processAllpass (c, data[i]);
            else
                data[i] = processTrapezoidal<M> (c, data[i]);
        }
    }
}

void StateVariableFilterSubType::processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    switch (mode)
    {
        case LP:      processBlock<LP> (buffer, startSample, numSamples); break;
        case HP:      processBlock<HP> (buffer, startSample, numSamples); break;
        case BP:      processBlock<BP> (buffer, startSample, numSamples); break;
        case Notch:   processBlock<Notch> (buffer, startSample, numSamples); break;
        case Allpass: processBlock<Allpass> (buffer, startSample, numSamples); break;
        default:      break; // an unknown mode leaves the audio untouched
    }
}

void StateVariableFilterSubType::processFrame (float* frame, int numFrameChannels) noexcept
{
    // Uses the same per-sample functions as the block path, so both give the same samples from the
    // same state.
    for (int c = 0; c < numFrameChannels; ++c)
    {
        switch (mode)
        {
            case LP:      frame[c] = processTrapezoidal<LP> (c, frame[c]); break;
            case HP:      frame[c] = processTrapezoidal<HP> (c, frame[c]); break;
            case BP:      frame[c] = processTrapezoidal<BP> (c, frame[c]); break;
            case Notch:   frame[c] = processTrapezoidal<Notch> (c, frame[c]); break;
            case Allpass: frame[c] = processAllpass (c, frame[c]); break;
            default:      return;
        }
    }
}

juce::Identifier StateVariableFilterSubType::getFilterTypeId()
{
    static const juce::Identifier id ("svf");
    return id;
}

juce::StringArray StateVariableFilterSubType::getModes()
{
    return { "LP", "HP", "BP", "Notch", "Allpass" };
}

juce::Array<int> StateVariableFilterSubType::getApproximationShapes()
{
    using S = ApproximationShape;
    // One entry per mode in enum order; BandPass stands for both BP and Notch.
    return { S::LowPass, S::HighPass, S::BandPass, S::BandPass, S::AllPass };
}

} // namespace ovra
