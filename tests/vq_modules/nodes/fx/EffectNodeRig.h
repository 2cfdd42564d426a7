#pragma once

// Renders one node path of the library in a mono network, alone in the root, inside a frame
// chain or inside an event-split chain, with a changer that sets one of its parameters at
// scheduled samples from inside the rendering (per frame, or at the event that splits the block).
// Every block size must give the model's output.

#include "tests/vq_modules/nodes/core/SourceNodeRig.h"

#include <cmath>

namespace vennet::effecttest
{
using namespace vennet::sourcetest;

constexpr double sampleRate = 44100.0;
constexpr int blockSizes[] = { 1, 7, 64, 512 };

/** The network kinds and containers in which a parameter changes from inside the rendering. */
struct Placement
{
    const char* container;
    bool polyphonic;
};

constexpr Placement changingPlacements[] = { { "container.framex_block", false },
                                             { "container.midichain", false },
                                             { "container.framex_block", true } };

inline Signal testSignal (int numChannels, int numSamples, double offset = 0.0)
{
    Signal x ((size_t) numChannels, std::vector<float> ((size_t) numSamples));

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            x[(size_t) c][(size_t) i] = (float) (0.6 * std::sin (0.031 * i + 1.3 * c + offset) + 0.3 * std::sin (0.0071 * i * (c + 1)));

    return x;
}

/** The node on the tree rendered in blocks of that size; its first parameter takes each
    scheduled value at its sample (inside a container only: alone in the root a schedule must be
    empty). A polyphonic network renders voice 0 on the rig's audio thread, where the voice path
    carries no events: there the changes come per frame only. */
inline Signal renderNode (const juce::ValueTree& tree, const char* placement, int blockSize, const Signal& x,
                          const std::vector<std::pair<int, double>>& schedule = {}, bool polyphonic = false)
{
    Rig rig (polyphonic);
    NodeContainer* container = nullptr;
    ChangerNode* changer = nullptr;

    if (juce::String (placement).isNotEmpty())
    {
        container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", placement)));
        EXPECT_NE (container, nullptr);

        if (container == nullptr)
            return {};

        changer = rig.addChanger (*container);
    }

    auto* node = rig.add (tree.createCopy(), container);
    EXPECT_NE (node, nullptr);

    if (node == nullptr)
        return {};

    EXPECT_EQ (node->isPolyphonic(), polyphonic);

    if (changer != nullptr)
    {
        changer->getObject().target = node->getParameter (0);
        changer->getObject().schedule = schedule;
    }

    rig.network.prepareToPlay (sampleRate, blockSize);

    std::vector<int> positions;

    if (juce::String (placement) == "container.midichain")
        for (const auto& s : schedule)
            positions.push_back (s.first);

    auto y = rig.render (x, blockSize, positions);

    if (changer != nullptr)
    {
        EXPECT_EQ (changer->getObject().next, schedule.size());
    }

    return y;
}

inline double worstDifference (const Signal& y, const std::vector<std::vector<double>>& model)
{
    double worst = 0.0;

    for (size_t c = 0; c < model.size(); ++c)
        for (size_t i = 0; i < model[c].size(); ++i)
            worst = juce::jmax (worst, std::abs ((double) y[c][i] - model[c][i]));

    return worst;
}

inline std::vector<std::vector<double>> toDouble (const Signal& x)
{
    std::vector<std::vector<double>> y (x.size());

    for (size_t c = 0; c < x.size(); ++c)
        y[c].assign (x[c].begin(), x[c].end());

    return y;
}
} // namespace vennet::effecttest
