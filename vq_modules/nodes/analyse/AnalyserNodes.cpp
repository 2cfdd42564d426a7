#include "vq_modules/nodes/analyse/AnalyserNodes.h"

namespace vennet::analyse
{
namespace Helpers
{
AnalyserDataProvider::~AnalyserDataProvider()
{
    masterReference.clear();
}
} // namespace Helpers

template <class H>
void analyse_base<H>::push (float* left, float* right, int numSamples) noexcept
{
    float* channels[2] = { left, right };
    // Refers to the samples in place: two channel pointers fit the buffer's own space, so this
    // allocates nothing.
    const juce::AudioBuffer<float> view (channels, 2, numSamples);
    ringBuffer.pushSamples (view, 0, numSamples);
}

template <class H>
void analyse_base<H>::process (ProcessBlockData& d) noexcept
{
    if (d.numChannels < 1 || d.numSamples < 1)
        return;

    push (d.data[0], d.data[d.numChannels > 1 ? 1 : 0], d.numSamples);
}

template <class H>
void analyse_base<H>::processFrame (float* frame, int numChannels) noexcept
{
    if (numChannels < 1)
        return;

    push (frame, frame + (numChannels > 1 ? 1 : 0), 1);
}

template class analyse_base<Helpers::FFT>;
template class analyse_base<Helpers::Oscilloscope>;
} // namespace vennet::analyse
