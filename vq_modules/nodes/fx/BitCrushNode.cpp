/*
 * Rounds audio onto a grid of levels whose fineness comes from a bit depth stored for each voice.
 * The parameter callback limits and stores the depth; block and frame rendering read it once per
 * call and run the same span function in place. No output sample depends on an earlier one, so
 * nothing has to be cleared between notes.
 */
#include "vq_modules/nodes/fx/BitCrushNode.h"

#include "vq_modules/nodes/core/VoiceUpdates.h"

#include <cmath>

namespace vennet::fx
{
// With a bitDepth of 2, c is 4 and half is 0.125, so 0.3 becomes ceil (1.2) = 2 and then 0.5 -
// 0.125 = 0.375.
void bitcrushSpan (float* data, int numValues, float bitDepth) noexcept
{
    const float c = std::pow (2.0f, bitDepth);
    const float d = 1.0f / c;
    const float half = 0.5f * d;
    const int blocks = numValues & ~3;

    // Written four wide so the compiler turns it into one vector ceiling per step.
    for (int i = 0; i < blocks; i += 4)
    {
        float* x = data + i;
        const float a0 = std::ceil (c * x[0]), a1 = std::ceil (c * x[1]), a2 = std::ceil (c * x[2]), a3 = std::ceil (c * x[3]);
        x[0] = a0 * d - half;
        x[1] = a1 * d - half;
        x[2] = a2 * d - half;
        x[3] = a3 * d - half;
    }

    for (int i = blocks; i < numValues; ++i)
        data[i] = std::ceil (c * data[i]) * d - half;
}

template <int NV>
bitcrush_impl<NV>::bitcrush_impl()
{
    for (int v = 0; v < NV; ++v)
        bitDepths[v] = 16.0f;
}

template <int NV>
void bitcrush_impl<NV>::addParameters (ParameterDataArray& data)
{
    ParameterData p ("Bit Depth", { 4.0, 16.0, 0.1 });
    p.setDefaultValue (16.0);
    p.setCallback ([this] (double v) { setBitDepth (v); });
    data.add (std::move (p));
}

template <int NV>
void bitcrush_impl<NV>::setBitDepth (double v) noexcept
{
    if (std::isnan (v))
        return;

    // The inner limit acts on the double, so a huge or infinite value fits a float before the
    // cast; 40 ends as 16.
    const float b = juce::jlimit (1.0f, 16.0f, (float) juce::jlimit (-1.0e6, 1.0e6, v));
    bitDepths.forCurrentOrAll (voice::SetValue<float> { b });
}

template <int NV>
void bitcrush_impl<NV>::process (ProcessBlockData& d) noexcept
{
    const float b = bitDepths.get();

    for (int c = 0; c < d.numChannels; ++c)
        bitcrushSpan (d.data[c], d.numSamples, b);
}

template <int NV>
void bitcrush_impl<NV>::processFrame (float* frame, int numChannels) noexcept
{
    // The channels of a frame lie side by side, so the frame is itself a span.
    bitcrushSpan (frame, numChannels, bitDepths.get());
}

// The header declares both instantiations extern, so without these lines its users would not link.
template class bitcrush_impl<1>;
template class bitcrush_impl<256>;
} // namespace vennet::fx
