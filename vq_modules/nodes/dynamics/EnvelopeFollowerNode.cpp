/*
 * Replaces audio with its envelope: for each sample the loudest channel magnitude takes one
 * smoothing step, and the result overwrites all channels. The parameter callbacks set the times
 * and prepare the rate, both on the one follower that process then steps. The envelope carries
 * over between blocks, so it is checked at the end of each one.
 */
#include "vq_modules/nodes/dynamics/EnvelopeFollowerNode.h"

#include <cmath>

namespace vennet::dynamics
{
envelope_follower::envelope_follower() noexcept
{
    // Unset until the first prepare: a release coefficient that no rate has computed yet reads -1.
    follower.attackCoefficient = -1.0;
    // While a coefficient is -1, outside 0..1, stepsStayFinite answers false.
    follower.releaseCoefficient = -1.0;
}

void envelope_follower::addParameters (ParameterDataArray& data)
{
    struct Row
    {
        const char* id;
        double defaultValue;
        void (envelope_follower::*setter) (double) noexcept;
    };

    for (const auto& row : { Row { "Attack", 20.0, &envelope_follower::setAttack }, Row { "Release", 50.0, &envelope_follower::setRelease } })
    {
        juce::NormalisableRange<double> range (0.0, maxTime, 0.1);
        // Puts 50 ms at the slider's middle, although the range runs to 1000 ms.
        range.setSkewForCentre (50.0);
        ParameterData p (row.id, range);
        p.setDefaultValue (row.defaultValue);
        p.setCallback ([this, setter = row.setter] (double v) { (this->*setter) (v); });
        data.add (std::move (p));
    }
}

void envelope_follower::prepare (PrepareSpecs specs)
{
    if (specs.sampleRate > 0.0 && std::isfinite (specs.sampleRate))
        follower.setSampleRate (specs.sampleRate);
}

void envelope_follower::setAttack (double milliseconds) noexcept
{
    if (! std::isfinite (milliseconds))
        return;

    const auto ms = (float) juce::jlimit (0.0, maxTime, milliseconds);
    follower.attack = ms;

    // Negative times were clamped to 0 above, so they take this branch too.
    if (ms == 0.0f)
        follower.attackCoefficient = 0.0;
    else
        follower.calculateCoefficients();
}

void envelope_follower::setRelease (double milliseconds) noexcept
{
    if (! std::isfinite (milliseconds))
        return;

    follower.setRelease ((float) juce::jlimit (0.0, maxTime, milliseconds));
}

void envelope_follower::process (ProcessBlockData& d) noexcept
{
    const int numChannels = d.numChannels;

    for (int i = 0; i < d.numSamples; ++i)
    {
        float level = 0.0f;

        for (int c = 0; c < numChannels; ++c)
            level = juce::jmax (level, std::abs (d.data[c][i]));

        // The level must be complete before the write-back below overwrites the channels: -0.5 and
        // 0.3 give 0.5.
        const float e = step (level);

        for (int c = 0; c < numChannels; ++c)
            d.data[c][i] = e;
    }

    mendState (d.data, numChannels, d.numSamples);
}

void envelope_follower::mendState (float* const* data, int numChannels, int numSamples) noexcept
{
    if (! restartIfSpoilt())
        return;

    // Clears the whole block, including samples written before the envelope was spoilt.
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::clear (data[c], numSamples);
}
} // namespace vennet::dynamics
