/*
 * Computes target coefficients from the parameters and filters blocks while the smoothed set
 * glides towards them. updateCoefficients writes the targets and clears settled when one has
 * changed; the block paths call glide() once per sample index, not per channel, so the glide takes
 * equally long for any channel count. setType stores the mode alone, so a new mode is heard after
 * the next updateCoefficients.
 */
#include "dsp/filters/StateVariableEqSubType.h"

#include "dsp/filters/ApproximationShape.h"

#include <cmath>

namespace ovra
{

void StateVariableEqSubType::updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept
{
    // Gain is a linear factor, and the floor of -100 dB keeps zero or negative gain out of the
    // logarithm. A is the square root of the gain: a gain of 4 is about 12.04 dB, so A is 2 and A
    // * A is 4 again.
    const auto dB = gain > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (gain)) : -100.0;
    const auto A = std::pow (10.0, dB / 40.0);
    shelfGain = A;
    shelfGainRoot = std::sqrt (A);

    // Taken before the mode's mix below overwrites them: compared after, a new mode's mix
    // would look unchanged and a settled glide would never move to it.
    const double previous[numCoefficients] = { target[0], target[1], target[2], target[3], target[4], target[5] };

    auto g = std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
    auto k = 1.0 / q;

    switch (mode)
    {
        case LowPass:   target[0] = 0.0; target[1] = 0.0; target[2] = 1.0; break;
        case HighPass:  target[0] = 1.0; target[1] = -k; target[2] = -1.0; break;
        // At DC the low-pass output v2 equals the input, so the mix gives 1 + (A * A - 1) = A * A,
        // the full gain. The high shelf gives A * A + (1 - A * A) = 1 there.
        case LowShelf:
            g /= shelfGainRoot;
            target[0] = 1.0; target[1] = k * (A - 1.0); target[2] = A * A - 1.0;
            break;
        case HighShelf:
            g *= shelfGainRoot;
            target[0] = A * A; target[1] = k * (1.0 - A) * A; target[2] = 1.0 - A * A;
            break;
        case Peak:
            // k must be replaced before the mix and target[3] use it. At the centre v1 is the
            // input divided by k, so the mix gives 1 + (A * A - 1), the full gain.
            k = 1.0 / (A * q);
            target[0] = 1.0; target[1] = k * (A * A - 1.0); target[2] = 0.0;
            break;
        default: break; // an unknown mode keeps the previous mix targets
    }

    // The solved feedback loop of the two integrators: at a quarter of the sample rate g is 1, and
    // with k = 1 all three values are 1/3.
    target[3] = 1.0 / (1.0 + g * (g + k));
    target[4] = g * target[3];
    target[5] = g * target[4];

    // Repeating the same parameters leaves settled as it is, so the fast path goes on.
    for (int i = 0; i < numCoefficients; ++i)
        if (! sameBits (previous[i], target[i]))
            settled = false;
}

void StateVariableEqSubType::resetChannels (int numChannelsToReset) noexcept
{
    const auto n = juce::jlimit (0, FilterLimits::maxChannels, numChannelsToReset);

    // Clears the integrators but not the smoothed coefficients, so a glide under way continues.
    for (int c = 0; c < n; ++c)
        channels[c] = {};
}

template <int numFixedChannels>
void StateVariableEqSubType::processFixed (float* const* data, int startSample, int numSamples) noexcept
{
    ChannelState local[numFixedChannels];
    float* out[numFixedChannels];

    for (int c = 0; c < numFixedChannels; ++c)
    {
        local[c] = channels[c];
        out[c] = data[c];
    }

    int i = startSample;
    const int end = startSample + numSamples;

    // Runs until the glide settles or the block ends, and not at all if it had settled earlier.
    // The coefficients move at each index, so Mix is rebuilt each time.
    for (; i < end && ! settled; ++i)
    {
        glide();
        const Mix k (smoothed);

        for (int c = 0; c < numFixedChannels; ++c)
            out[c][i] = processSample (local[c], k, out[c][i]);
    }

    // The glide has ended: the same coefficients for the rest of the block.
    const Mix k (smoothed);

    for (; i < end; ++i)
        for (int c = 0; c < numFixedChannels; ++c)
            out[c][i] = processSample (local[c], k, out[c][i]);

    // The locals hold the newest integrator values; without this copy the next block would start
    // from the old state.
    for (int c = 0; c < numFixedChannels; ++c)
        channels[c] = local[c];
}

void StateVariableEqSubType::processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const auto numBufferChannels = juce::jmin (buffer.getNumChannels(), FilterLimits::maxChannels);
    auto* const* data = buffer.getArrayOfWritePointers();

    if (numBufferChannels == 1)
        return processFixed<1> (data, startSample, numSamples);

    if (numBufferChannels == 2)
        return processFixed<2> (data, startSample, numSamples);

    // Any other channel count. With no channels the coefficients still glide, as time passes for
    // them all the same.
    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        glide();

        for (int c = 0; c < numBufferChannels; ++c)
            data[c][i] = processSample (channels[c], data[c][i]);
    }
}

juce::Identifier StateVariableEqSubType::getFilterTypeId()
{
    static const juce::Identifier id ("svf_eq");
    return id;
}

juce::StringArray StateVariableEqSubType::getModes()
{
    return { "LowPass", "HighPass", "LowShelf", "HighShelf", "Peak" };
}

juce::Array<int> StateVariableEqSubType::getApproximationShapes()
{
    using S = ApproximationShape;
    return { S::LowPass, S::HighPass, S::LowShelf, S::HighShelf, S::Peak };
}

} // namespace ovra
