#include "vq_modules/nodes/dynamics/DynamicsNodes.h"

#include "vq_modules/nodes/ModulationSourceDisplays.h"

#include <cmath>
#include <type_traits>

namespace vennet::dynamics
{
namespace
{
using ovra::dynamics::Compressor;
using ovra::dynamics::Gate;
using ovra::dynamics::Limiter;

template <class K>
constexpr bool isLimiter = std::is_same_v<K, Limiter>;

/** A range whose centre value sits in the middle of the slider. */
juce::NormalisableRange<double> rangeWithCentre (double start, double end, double centre)
{
    juce::NormalisableRange<double> r (start, end, 0.1);
    r.setSkewForCentre (centre);
    return r;
}
} // namespace

template <class K>
void dynamics_wrapper<K>::addParameters (ParameterDataArray& data)
{
    struct Row
    {
        const char* id;
        double start, end, centre, defaultValue;
        void (dynamics_wrapper::*setter) (double) noexcept;
    };

    for (const auto& row : { Row { "Threshhold", minThreshold, maxThreshold, -12.0, 0.0, &dynamics_wrapper::setThreshold },
                             Row { "Attack", 0.0, maxTime, 50.0, 50.0, &dynamics_wrapper::setAttack },
                             Row { "Release", 0.0, maxTime, 50.0, 50.0, &dynamics_wrapper::setRelease },
                             Row { "Ratio", minRatio, maxRatio, 4.0, 1.0, &dynamics_wrapper::setRatio } })
    {
        ParameterData p (row.id, rangeWithCentre (row.start, row.end, row.centre));
        p.setDefaultValue (row.defaultValue);
        p.setCallback ([this, setter = row.setter] (double v) { (this->*setter) (v); });
        data.add (std::move (p));
    }
}

template <class K>
void dynamics_wrapper<K>::prepare (PrepareSpecs specs)
{
    // A rate of 0 (never prepared by a host) would give coefficients that freeze the envelope.
    if (! (specs.sampleRate > 0.0) || ! std::isfinite (specs.sampleRate))
        return;

    if constexpr (isLimiter<K>)
        kit.setSampleRate (specs.sampleRate);
    else
        kit.getTimes().setSampleRate (specs.sampleRate);

    // The limiter's look-ahead is counted in samples at the rate its attack was set with: the
    // node sends every value again after this, which moves it to the new rate.
}

template <class K>
void dynamics_wrapper<K>::setThreshold (double decibels) noexcept
{
    if (std::isnan (decibels))
        return;

    // Held at the range: far outside it the limiter's threshold factor turns 0 or infinite, and
    // its gain (threshold over envelope) no number.
    kit.setThreshold (juce::jlimit (minThreshold, maxThreshold, decibels));
}

template <class K>
void dynamics_wrapper<K>::setAttack (double milliseconds) noexcept
{
    if (std::isnan (milliseconds))
        return;

    const double ms = juce::jlimit (0.0, maxTime, milliseconds);

    if constexpr (isLimiter<K>)
        kit.setAttack (ms);
    else
        kit.getTimes().setAttack (ms);
}

template <class K>
void dynamics_wrapper<K>::setRelease (double milliseconds) noexcept
{
    if (std::isnan (milliseconds))
        return;

    const double ms = juce::jlimit (0.0, maxTime, milliseconds);

    if constexpr (isLimiter<K>)
        kit.setRelease (ms);
    else
        kit.getTimes().setRelease (ms);
}

template <class K>
void dynamics_wrapper<K>::setRatio (double ratio) noexcept
{
    if constexpr (std::is_same_v<K, Compressor>)
    {
        // Not above 0 or not a number: 1:1 rather than a division by zero or a slope that is no
        // number; below 1 (an expander's slope) is held at 1 like the rest of the range.
        const double r = ratio > 0.0 ? juce::jlimit (minRatio, maxRatio, ratio) : 1.0;
        kit.setRatio (1.0 / r);
    }
    else
    {
        juce::ignoreUnused (ratio);
    }
}

template <class K>
void dynamics_wrapper<K>::process (ProcessBlockData& d) noexcept
{
    if (d.numChannels <= 0 || d.numSamples <= 0 || d.data == nullptr)
        return;

    float* left = d.data[0];

    if (d.numChannels == 1)
    {
        for (int i = 0; i < d.numSamples; ++i)
        {
            float copy = left[i];
            processPair (left[i], copy);
        }

        mendState();
        return;
    }

    float* right = d.data[1];

    for (int i = 0; i < d.numSamples; ++i)
        processPair (left[i], right[i]);

    mendState();
}

template <class K>
void dynamics_wrapper<K>::processFrame (float* frame, int numChannels) noexcept
{
    if (numChannels <= 0 || frame == nullptr)
        return;

    if (numChannels == 1)
    {
        float copy = frame[0];
        processPair (frame[0], copy);
        mendState();
        return;
    }

    // As a block does: the first two values are the pair, the others pass.
    processPair (frame[0], frame[1]);
    mendState();
}

template <class K>
bool dynamics_wrapper<K>::pollModulationValue (double& v) const noexcept
{
    // Written so that a gain that is no number sends 0 instead of reaching the targets.
    const double reduction = 1.0 - kit.getLastGain();
    v = reduction > 0.0 ? (reduction < 1.0 ? reduction : 1.0) : 0.0;
    return true;
}

template <class K>
juce::Component* dynamics_wrapper<K>::createDisplay (ovra::PooledUIUpdater* updater)
{
    return ModulationSourceDisplays::createPlotter (updater);
}

template class dynamics_wrapper<Gate>;
template class dynamics_wrapper<Compressor>;
template class dynamics_wrapper<Limiter>;
} // namespace vennet::dynamics
