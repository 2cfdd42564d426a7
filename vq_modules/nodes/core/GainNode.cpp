#include "vq_modules/nodes/core/GainNode.h"

#include "vq_modules/nodes/core/VoiceUpdates.h"

#include <array>
#include <cmath>
#include <limits>

namespace vennet::core
{
template <int NV>
gain_impl<NV>::gain_impl() = default;

template <int NV>
gain_impl<NV>::~gain_impl() = default;

template <int NV>
void gain_impl<NV>::initialise (NodeBase* n)
{
    resetValue.initialise (n, this);
    useResetValue.initialise (n, this);
}

template <int NV>
void gain_impl<NV>::addParameters (ParameterDataArray& data)
{
    {
        // -12 dB in the middle of the slider.
        juce::NormalisableRange<double> range (-100.0, 0.0, 0.1);
        range.setSkewForCentre (-12.0);
        ParameterData p ("Gain", range);
        p.setDefaultValue (0.0);
        // Stored networks boost with it (up to +18 dB in the built-in ones); +24 dB at most.
        p.setAcceptedRange (-100.0, 24.0);
        p.setCallback ([this] (double v) { setGain (v); });
        data.add (std::move (p));
    }

    {
        // 100 ms in the middle of the slider.
        juce::NormalisableRange<double> range (0.0, 1000.0, 0.1);
        range.setSkewForCentre (100.0);
        ParameterData p ("Smoothing", range);
        p.setDefaultValue (20.0);
        p.setCallback ([this] (double v) { setSmoothing (v); });
        data.add (std::move (p));
    }

    // Inside a compiled network the properties can only bind once the network has registered
    // this object, which it does while it collects the parameters: the retry.
    resetValue.initialise (nullptr, nullptr);
    useResetValue.initialise (nullptr, nullptr);
}

template <int NV>
void gain_impl<NV>::prepare (PrepareSpecs specs)
{
    smoothers.prepare (specs.voiceIndex);
    sampleRate = specs.sampleRate;

    // The stored time itself, not a round trip through milliseconds.
    applySmoothingTime();
}

template <int NV>
void gain_impl<NV>::setGain (double decibels)
{
    double newGain = 0.0;

    if (! factorOf (decibels, newGain))
        return;

    gain = newGain;
    const float target = (float) newGain;
    smoothers.forCurrentOrAll (voice::SetRampTarget { target });
}

template <int NV>
void gain_impl<NV>::setSmoothing (double milliseconds)
{
    if (std::isnan (milliseconds))
        return;

    smoothingTime = juce::jmax (0.0, milliseconds) * 0.001;
    applySmoothingTime();
}

template <int NV>
void gain_impl<NV>::applySmoothingTime() noexcept
{
    if (! (sampleRate > 0.0))
        return;

    const int steps = getRampLength();
    smoothers.forCurrentOrAll (voice::SetRampSteps { steps });
}

template <int NV>
int gain_impl<NV>::getRampLength() const noexcept
{
    const double steps = std::floor (sampleRate * smoothingTime);
    return (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), steps);
}

template <int NV>
float gain_impl<NV>::getResetValue() const noexcept
{
    const float v = resetValue.getValue();
    return std::isfinite (v) ? v : 0.0f;
}

template <int NV>
void gain_impl<NV>::reset() noexcept
{
    if (sampleRate == 0.0)
        return;

    const float target = (float) gain;

    if (smoothers.isMonophonicOrInsideVoiceRendering())
    {
        auto& s = smoothers.get();
        s.reset (getRampLength());

        if (useResetValue.getValue() == 0.0f)
        {
            s.setCurrentAndTargetValue (target);
        }
        else
        {
            // The voice starts at the reset value and glides to the gain over the smoothing time.
            s.setCurrentAndTargetValue (getResetValue());
            s.setTargetValue (target);
        }

        return;
    }

    // Every voice at once (outside voice rendering): the ramp length comes from the rate and time
    // in single precision, as compiled networks that embed this object expect.
    const double steps = std::floor ((double) (float) smoothingTime * (double) (float) sampleRate);
    const int rampLength = (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), steps);

    smoothers.forEachSlot ([rampLength, target] (Smoother& s)
                           {
                               s.reset (rampLength);
                               s.setCurrentAndTargetValue (target);
                           });
}

template <int NV>
void gain_impl<NV>::process (ProcessBlockData& d) noexcept
{
    auto& s = smoothers.get();
    const int numSamples = d.numSamples;

    if (! s.isSmoothing())
    {
        const float v = s.getCurrentValue();

        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::multiply (d.data[c], v, numSamples);

        return;
    }

    // The ramp in pieces, prepared or not: the gains of one piece, then every channel by them.
    // The ramp runs on a local copy: written back per sample it went through memory each step.
    std::array<float, rampPieceLength> gains;
    auto ramp = s;

    for (int start = 0; start < numSamples; start += rampPieceLength)
    {
        const int n = juce::jmin (rampPieceLength, numSamples - start);

        for (int i = 0; i < n; ++i)
            gains[(size_t) i] = ramp.getNextValue();

        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::multiply (d.data[c] + start, gains.data(), n);
    }

    s = ramp;
}

template class gain_impl<1>;
template class gain_impl<256>;
} // namespace vennet::core
