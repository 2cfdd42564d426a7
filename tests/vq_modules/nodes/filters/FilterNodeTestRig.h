#pragma once

// A network with filter nodes for the filter-node tests and benchmarks: node trees with stored
// parameter values, rendering through the network's audio entry (the whole network or one
// voice), and a bare ovra::MultiChannelFilter driven the way a node drives its filter.

#include "tests/support/JobThread.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "vq_modules/nodes/filters/FilterNodeBase.h"

#include <vector>

namespace vennet::filtertest
{
using namespace vennet::nodetest;

constexpr double sampleRate = 44100.0;
constexpr int numChannels = 2;

using Signal = std::vector<std::vector<float>>;

/** The five parameter values of a filter node, in their declared order. */
struct Settings
{
    double frequency = 1000.0, q = 1.0, gainDb = 0.0, smoothing = 0.01, mode = 0.0;
};

inline juce::ValueTree filterTree (const juce::String& id, const juce::String& nodeId, const Settings& s)
{
    auto tree = nodeTree (id, "filters." + nodeId);
    juce::ValueTree p (PropertyIds::Parameters);
    const std::pair<const char*, double> values[] = {
        { "Frequency", s.frequency }, { "Q", s.q }, { "Gain", s.gainDb }, { "Smoothing", s.smoothing }, { "Mode", s.mode }
    };

    for (const auto& [name, value] : values)
        p.appendChild (parameterTree (name, value, -100.0, 20000.0), nullptr);

    tree.appendChild (p, nullptr);
    return tree;
}

/** The calls a node makes on its filter: the stored values while it is built, channel count and
    rate at prepare, then the stored values again. */
template <class Filter>
void driveLikeANode (Filter& f, const Settings& s, int channels = numChannels)
{
    auto apply = [&]
    {
        f.setFrequency (s.frequency);
        f.setQ (s.q);
        f.setGain (s.gainDb > -100.0 ? std::pow (10.0, s.gainDb * 0.05) : 0.0);
        f.setSmoothingTime (s.smoothing);
        f.setType ((int) s.mode);
    };

    apply();
    f.setNumChannels (channels);
    f.setSampleRate (sampleRate);
    apply();
}

inline Signal noise (int numSamples, int seed = 3)
{
    juce::Random r (seed);
    Signal x ((size_t) numChannels, std::vector<float> ((size_t) numSamples));

    for (auto& channel : x)
        for (auto& v : channel)
            v = r.nextFloat() * 2.0f - 1.0f;

    return x;
}

struct Rig
{
    explicit Rig (bool polyphonic = false) : holder (polyphonic), network (*holder.findOrCreateNetwork ("n")) {}

    NodeContainer& root() { return *dynamic_cast<NodeContainer*> (network.getRootNode()); }

    /** The node the network's factories make for the tree, appended to the container (the root
        when null). */
    NodeBase* add (const juce::ValueTree& tree, NodeContainer* container = nullptr)
    {
        auto* node = network.createNodesFromTree (true, tree, true);

        if (node != nullptr)
            (container != nullptr ? *container : root()).addNode (node);

        return node;
    }

    /** Renders x in place in blocks: through the network's process, or as one voice on a
        thread of its own (the audio thread of a polyphonic network) when voice >= 0. */
    void render (Signal& x, int blockSize, int voice = -1)
    {
        auto run = [&]
        {
            const int length = (int) x[0].size();

            for (int start = 0; start < length; start += blockSize)
            {
                const int n = juce::jmin (blockSize, length - start);
                float* channels[numChannels] = { x[0].data() + start, x[1].data() + start };
                juce::AudioSampleBuffer view (channels, numChannels, n);

                if (voice < 0)
                {
                    EXPECT_TRUE (network.process (view, nullptr));
                }
                else
                {
                    Block d (view);
                    EXPECT_TRUE (network.renderVoice (d.d, voice));
                }
            }
        };

        if (voice < 0)
            run();
        else
            audio.call (run);
    }

    Holder holder;
    DspNetwork& network;
    ovra::test::JobThread audio { "voices" };
};
} // namespace vennet::filtertest
