#include "vq_modules/nodes/containers/SingleSampleBlock.h"

namespace vennet
{
template <int N>
SingleSampleBlock<N>::SingleSampleBlock (DspNetwork* n, const juce::ValueTree& d) : BypassSwitchedContainer (n, d)
{
}

template <int N>
SingleSampleBlock<N>::~SingleSampleBlock() = default;

template <int N>
void SingleSampleBlock<N>::prepare (PrepareSpecs specs)
{
    const ScopedNetworkLock sl (*this);
    BypassSwitchedContainer::prepare (specs);

    // Sized for the enclosing block whatever the bypass state, so that switching it later needs
    // no allocation on the way back.
    if (const int missing = N - juce::jmax (0, specs.numChannels); missing > 0)
        spareChannels.setSize (missing, juce::jmax (0, specs.blockSize), false, false, true);
    else
        spareChannels = juce::AudioBuffer<float>();
}

template <int N>
void SingleSampleBlock<N>::process (ProcessBlockData& d)
{
    if (isSwitchedOff())
    {
        serialProcessor.process (d);
        return;
    }

    const int own = juce::jlimit (0, N, d.numChannels);
    const int missing = N - own;
    float* table[N] = {};

    for (int c = 0; c < own; ++c)
        table[c] = d.data[c];

    if (missing == 0)
    {
        processFrames (table, d.numSamples);
        return;
    }

    const int pieceLength = spareChannels.getNumSamples();

    if (spareChannels.getNumChannels() < missing || pieceLength == 0)
    {
        if (d.numSamples > 0)
            numUnfitBlocks.fetch_add (1);

        return;
    }

    // The spare channels hold one prepared block: a longer one is run in pieces of that length,
    // each starting from cleared spare channels, never past their end.
    for (int start = 0; start < d.numSamples; start += pieceLength)
    {
        const int n = juce::jmin (pieceLength, d.numSamples - start);

        for (int i = 0; i < missing; ++i)
        {
            table[own + i] = spareChannels.getWritePointer (i);
            juce::FloatVectorOperations::clear (table[own + i], n);
        }

        processFrames (table, n);

        for (int c = 0; c < own; ++c)
            table[c] += n;
    }
}

template <int N>
void SingleSampleBlock<N>::processFrames (float* const* table, int numSamples) noexcept
{
    float frame[N];

    for (int s = 0; s < numSamples; ++s)
    {
        for (int c = 0; c < N; ++c)
            frame[c] = table[c][s];

        serialProcessor.processFrame (frame, N);

        for (int c = 0; c < N; ++c)
            table[c][s] = frame[c];
    }
}

template <int N>
void SingleSampleBlock<N>::processFrame (float* frame, int numChannels)
{
    if (numChannels >= N)
    {
        serialProcessor.processFrame (frame, N);
        return;
    }

    // The children read and write N values: a shorter frame is not theirs to overrun.
    float full[N] = {};
    const int given = juce::jmax (0, numChannels);

    for (int c = 0; c < given; ++c)
        full[c] = frame[c];

    serialProcessor.processFrame (full, N);

    for (int c = 0; c < given; ++c)
        frame[c] = full[c];
}

template class SingleSampleBlock<1>;
template class SingleSampleBlock<2>;
} // namespace vennet
