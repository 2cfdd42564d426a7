/*
 * Coarsens audio in time by capturing one value per channel and repeating it for a number of
 * samples. Each voice has its own captured values, hold length and countdown. Block and frame
 * rendering work on this same state, so a hold carries on across block borders. Prepare notes the
 * channel count that reset later uses for clearing.
 */
#include "vq_modules/nodes/fx/SampleAndHoldNode.h"

#include "vq_modules/nodes/core/VoiceUpdates.h"

#include <cmath>

namespace vennet::fx
{
template <int NV>
void sampleandhold_impl<NV>::addParameters (ParameterDataArray& data)
{
    // The default lies below the range on purpose: the setter makes a factor of 1 of it.
    ParameterData p ("Counter", { 1.0, 64.0, 1.0 });
    p.setDefaultValue (0.0);
    p.setCallback ([this] (double v) { setCounter (v); });
    data.add (std::move (p));
}

template <int NV>
void sampleandhold_impl<NV>::prepare (PrepareSpecs specs)
{
    holds.prepare (specs.voiceIndex);
    // Limited to maxChannels because reset passes this count on to the clearing of the holds.
    channelCount = juce::jlimit (0, maxChannels, specs.numChannels);
}

template <int NV>
void sampleandhold_impl<NV>::setCounter (double v) noexcept
{
    if (std::isnan (v))
        return;

    // Held before rounding, so an absurd value never meets the integer conversion.
    const int factor = (int) std::nearbyint (juce::jlimit (1.0, 44100.0, v));
    holds.forCurrentOrAll (voice::SetHoldLength { factor });
}

template <int NV>
void sampleandhold_impl<NV>::reset() noexcept
{
    const int n = channelCount;

    holds.forCurrentOrAll (voice::ClearHold { n });
}

template <int NV>
void sampleandhold_impl<NV>::process (ProcessBlockData& d) noexcept
{
    auto& r = holds.get();
    const int n = d.numSamples;
    const int m = juce::jmin (d.numChannels, maxChannels);

    // The whole block lies within the hold: a countdown of 10 and 4 samples leave 6. A countdown
    // equal to n takes the loop instead and ends at 0, so the next block starts with a capture.
    if (r.countdown > n)
    {
        for (int c = 0; c < m; ++c)
            juce::FloatVectorOperations::fill (d.data[c], r.values[c], n);

        r.countdown -= n;
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        if (r.countdown == 0)
        {
            for (int c = 0; c < m; ++c)
                r.values[c] = d.data[c][i];

            // The extra 1 is used up by the decrement for the captured sample itself. With a
            // holdFactor of 3, sample 0 is captured, samples 1 to 3 repeat it and sample 4 is
            // captured next.
            r.countdown = r.holdFactor + 1;
        }

        for (int c = 0; c < m; ++c)
            d.data[c][i] = r.values[c];

        --r.countdown;
    }
}

template <int NV>
void sampleandhold_impl<NV>::processFrame (float* frame, int numChannels) noexcept
{
    auto& r = holds.get();
    const int m = juce::jlimit (0, maxChannels, numChannels);

    if (r.countdown != 0)
    {
        std::copy (r.values, r.values + m, frame);
        --r.countdown;
        return;
    }

    std::copy (frame, frame + m, r.values);
    // No extra 1 here, since this path does not decrement after a capture; the period is
    // holdFactor + 1, as in process.
    r.countdown = r.holdFactor;
}

template class sampleandhold_impl<1>;
template class sampleandhold_impl<256>;
} // namespace vennet::fx
