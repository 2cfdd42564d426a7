/*
 * Turns the phase of up to two channels with one recursive allpass stage per channel and voice.
 * The setter derives a coefficient from the frequency and half the sample rate and writes it to
 * both stages, which rendering then runs in place. Prepare renews only the rate, so the frequency
 * has to be set again afterwards for the coefficient to match it.
 */
#include "vq_modules/nodes/fx/PhaseDelayNode.h"

#include "vq_modules/nodes/core/VoiceUpdates.h"

#include <cmath>

namespace vennet::fx
{
template <int NV>
void phase_delay_impl<NV>::addParameters (ParameterDataArray& data)
{
    // 1000 Hz in the middle of the slider.
    juce::NormalisableRange<double> range (20.0, 20000.0, 0.1);
    range.setSkewForCentre (1000.0);
    ParameterData p ("Frequency", range);
    p.setDefaultValue (400.0);
    p.setCallback ([this] (double v) { setFrequency (v); });
    data.add (std::move (p));
}

template <int NV>
void phase_delay_impl<NV>::prepare (PrepareSpecs specs)
{
    // The divisor in setFrequency must stay above 0, so an unusable rate leaves the previous one
    // in force.
    if (specs.sampleRate > 0.0)
        halfSampleRate = specs.sampleRate * 0.5;

    left.prepare (specs.voiceIndex);
    right.prepare (specs.voiceIndex);
}

template <int NV>
void phase_delay_impl<NV>::setFrequency (double hz) noexcept
{
    // Written as a negated comparison so that NaN is turned away too.
    if (! (hz > 0.0))
        return;

    // At a sample rate of 44100, 11025 Hz gives r = 0.5 and k = 0.5 / 1.5, about 0.333; at 22050
    // Hz k is 0, and above that it turns negative.
    const float r = (float) (hz / halfSampleRate);
    const float k = (1.0f - r) / (1.0f + r);

    // An infinite frequency passes the first test but makes k infinity over infinity, which is
    // NaN.
    if (! std::isfinite (k))
        return;

    // The choice between one voice and every voice is made once, on the left stage, so both
    // stages always hold the same coefficient.
    if (left.isMonophonicOrInsideVoiceRendering())
    {
        left.get().coefficient = k;
        right.get().coefficient = k;
        return;
    }

    left.forEachSlot ([k] (ovra::AllpassDelay& a) { a.coefficient = k; });
    right.forEachSlot ([k] (ovra::AllpassDelay& a) { a.coefficient = k; });
}

template <int NV>
void phase_delay_impl<NV>::reset() noexcept
{
    if (left.isMonophonicOrInsideVoiceRendering())
    {
        left.get().clear();
        right.get().clear();
        return;
    }

    left.forEachSlot (voice::ClearAllpassState {});
    right.forEachSlot (voice::ClearAllpassState {});
}

template <int NV>
void phase_delay_impl<NV>::process (ProcessBlockData& d) noexcept
{
    if (d.numChannels > 0)
        left.get().processBlock (d.data[0], d.numSamples);

    if (d.numChannels > 1)
        right.get().processBlock (d.data[1], d.numSamples);
}

template <int NV>
void phase_delay_impl<NV>::processFrame (float* frame, int numChannels) noexcept
{
    auto step = [] (ovra::AllpassDelay& a, float& x)
    {
        // The output is written before the state is checked, so a clear takes effect from the next
        // frame on.
        x = a.process (x);

        // A value that is not finite would stay in the recursion for good.
        if (! std::isfinite (a.state))
            a.clear();
    };

    if (numChannels > 0)
        step (left.get(), frame[0]);

    if (numChannels > 1)
        step (right.get(), frame[1]);
}

template class phase_delay_impl<1>;
template class phase_delay_impl<256>;
} // namespace vennet::fx
