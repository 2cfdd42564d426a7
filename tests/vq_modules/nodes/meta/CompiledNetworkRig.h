#pragma once

// Compiled networks in real networks: the meta nodes built from their trees inside a bare
// network, rendered through the network's audio entry in blocks of a chosen size, and the
// compiled objects inside the nodes.

#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "nodegraph/parameters/NodeParameter.h"
#include "vq_modules/nodes/meta/FilterDelay.h"
#include "vq_modules/nodes/meta/MetaFactory.h"
#include "vq_modules/nodes/meta/WidthBandpass.h"

#include <cmath>
#include <vector>

namespace vennet::metatest
{
using namespace vennet::nodetest;
using Signal = std::vector<std::vector<float>>;
using WidthBandpassNode = OvraDspNodeBase<meta::width_bandpass_impl::instance>;
using FilterDelayNode = OvraDspNodeBase<meta::filter_delay_impl::instance>;

/** A network whose root chain (two channels) holds the trees. */
struct MetaNetwork
{
    /** Prepared at once unless the rate is 0 (then prepare it later, after values set while
        unprepared reached the objects at once). */
    explicit MetaNetwork (std::initializer_list<juce::ValueTree> children, double rate = 44100.0, int blockSize = 512)
    {
        juce::ValueTree tree (PropertyIds::Network);
        tree.setProperty (PropertyIds::ID, "n", nullptr);
        auto root = nodeTree ("n", "container.chain");
        root.setProperty (PropertyIds::NumChannels, 2, nullptr);
        auto nodes = root.getOrCreateChildWithName (PropertyIds::Nodes, nullptr);

        for (auto c : children)
            nodes.appendChild (c, nullptr);

        tree.appendChild (root, nullptr);
        network = new DspNetwork (&holder, tree, false);

        if (rate > 0.0)
            network->prepareToPlay (rate, blockSize);
    }

    NodeBase* node (const juce::String& id) const { return network->findNode (id); }

    template <class NodeType>
    auto& object (const juce::String& id) const
    {
        return dynamic_cast<NodeType*> (node (id))->getObject();
    }

    void set (const juce::String& nodeId, const juce::String& parameterId, double v) const
    {
        node (nodeId)->findParameter (parameterId)->setValueAndStoreAsync (v);
    }

    /** x rendered in blocks of that size; a callback may change things before each block. */
    template <class BeforeBlock>
    Signal render (const Signal& x, int blockSize, BeforeBlock&& beforeBlock)
    {
        auto y = x;
        const int length = (int) x[0].size();

        for (int start = 0; start < length; start += blockSize)
        {
            beforeBlock (start);
            const int n = juce::jmin (blockSize, length - start);
            float* channels[] = { y[0].data() + start, y[1].data() + start };
            juce::AudioSampleBuffer view (channels, 2, n);
            EXPECT_TRUE (network->process (view, nullptr));
        }

        return y;
    }

    Signal render (const Signal& x, int blockSize)
    {
        return render (x, blockSize, [] (int) {});
    }

    Holder holder;
    DspNetwork::Ptr network;
};

/** Two channels of a deterministic noise in [-0.5, 0.5), different on each channel. */
inline Signal noise (int numSamples, int seed = 1)
{
    Signal x (2, std::vector<float> ((size_t) numSamples));
    juce::Random r (seed);

    for (auto& channel : x)
        for (auto& s : channel)
            s = r.nextFloat() - 0.5f;

    return x;
}

inline double maxDifference (const Signal& a, const Signal& b, int from = 0)
{
    double d = 0.0;

    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = (size_t) from; i < a[c].size(); ++i)
            d = std::max (d, (double) std::abs (a[c][i] - b[c][i]));

    return d;
}
} // namespace vennet::metatest
