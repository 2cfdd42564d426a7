#pragma once

#include "nodegraph/compiled/CompiledContainers.h"

#include <juce_dsp/juce_dsp.h>

#include <limits>
#include <memory>

namespace vennet::container
{
/** Serial at N times the rate (N = 2, 4, 8, 16): the children run on the long block of JUCE's
    oversampler (log2 N half-band polyphase IIR stages, latency neither reported nor compensated),
    prepared for N times the rate and block size. Without an oversampler (prepared for no samples
    or no channels) blocks pass untouched; a block longer than prepared goes in pieces of the
    prepared size; channels beyond those prepared leave the block untouched. A frame goes as a
    one-sample block. */
template <int N, class... Nodes>
class oversample : public chain<Nodes...>
{
public:
    static_assert (N == 2 || N == 4 || N == 8 || N == 16, "an oversampling factor of 2 to 16");
    static constexpr int numStages = N == 2 ? 1 : N == 4 ? 2 : N == 8 ? 3 : 4;
    static constexpr int maxChannels = 16;

    void prepare (PrepareSpecs specs)
    {
        const int channels = juce::jlimit (0, maxChannels, specs.numChannels);
        const int blockSize = juce::jmax (0, specs.blockSize);
        oversampler.reset();
        readyBlockSize = 0;
        readyChannels = 0;

        if (channels > 0)
        {
            oversampler = std::make_unique<Oversampler> ((size_t) channels, (size_t) numStages, Oversampler::filterHalfBandPolyphaseIIR, false);

            if (blockSize > 0)
            {
                oversampler->initProcessing ((size_t) blockSize);
                readyBlockSize = blockSize;
                readyChannels = channels;
            }
        }

        auto childSpecs = specs;
        childSpecs.sampleRate = specs.sampleRate * N;
        childSpecs.blockSize = juce::jlimit (0, std::numeric_limits<int>::max() / N, specs.blockSize) * N;
        chain<Nodes...>::prepare (childSpecs);
    }

    void process (ProcessBlockData& d) noexcept
    {
        if (oversampler == nullptr || readyBlockSize == 0 || d.numSamples <= 0 || d.numChannels <= 0)
            return;

        const int channels = juce::jmin (d.numChannels, maxChannels);

        if (channels > readyChannels)
            return;

        for (int start = 0; start < d.numSamples; start += readyBlockSize)
        {
            juce::dsp::AudioBlock<float> block (d.data, (size_t) channels, (size_t) start, (size_t) juce::jmin (readyBlockSize, d.numSamples - start));
            auto up = oversampler->processSamplesUp (block);
            float* table[maxChannels] = {};

            for (int c = 0; c < channels; ++c)
                table[c] = up.getChannelPointer ((size_t) c);

            ProcessBlockData longBlock;
            longBlock.data = table;
            longBlock.numChannels = channels;
            longBlock.numSamples = (int) up.getNumSamples();
            chain<Nodes...>::process (longBlock);
            oversampler->processSamplesDown (block);
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        float* channels[maxChannels] = {};
        const int n = juce::jlimit (0, maxChannels, numChannels);

        for (int c = 0; c < n; ++c)
            channels[c] = frame + c;

        ProcessBlockData d;
        d.data = channels;
        d.numChannels = n;
        d.numSamples = 1;
        process (d);
    }

    void reset() noexcept
    {
        if (oversampler != nullptr && readyBlockSize > 0)
            oversampler->reset();

        chain<Nodes...>::reset();
    }

private:
    using Oversampler = juce::dsp::Oversampling<float>;

    std::unique_ptr<Oversampler> oversampler;
    int readyBlockSize = 0;
    int readyChannels = 0;
};

template <class... Nodes>
using oversample2x = oversample<2, Nodes...>;
template <class... Nodes>
using oversample4x = oversample<4, Nodes...>;
template <class... Nodes>
using oversample8x = oversample<8, Nodes...>;
template <class... Nodes>
using oversample16x = oversample<16, Nodes...>;
} // namespace vennet::container
