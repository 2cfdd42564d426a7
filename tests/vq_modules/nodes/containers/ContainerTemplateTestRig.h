#pragma once

// The fixed-block and frame containers in real networks: a probe that records every call it
// gets, per-sample test objects (a one-pole low-pass) to compare containers with the unwrapped
// chain, a modulation source that steps once per block, and a rig that builds the nodes by path
// and renders signals through the network's audio entry.

#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "vq_modules/nodes/core/GainNode.h"

#include <atomic>
#include <vector>

namespace vennet::containertest
{
using namespace vennet::nodetest;

/** Records each block (samples, events of its buffer or -1 without one, the block size of the
    last prepare), keeps the specs of the last prepare, counts prepares, resets and frames, and adds 1 to every sample. In the frame
    path it records the second element and then overwrites it with 5, to show what becomes of
    it. Recording stops at the reserved size, so it never allocates while rendering; blocks longer
    than the last prepare are counted. */
struct Probe : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "probe"; }

    struct Call
    {
        int samples, events, preparedBlockSize;
        bool operator== (const Call& o) const { return samples == o.samples && events == o.events && preparedBlockSize == o.preparedBlockSize; }
    };

    Probe()
    {
        calls.reserve (4096);
        secondElements.reserve (4096);
    }

    void addParameters (ParameterDataArray&) override {}

    void prepare (PrepareSpecs specs) override
    {
        ++prepares;
        preparedBlockSize = specs.blockSize;
        preparedChannels = specs.numChannels;
        preparedSampleRate = specs.sampleRate;
    }

    void process (ProcessBlockData& d) noexcept
    {
        if (calls.size() < calls.capacity())
            calls.push_back ({ d.numSamples, d.eventBuffer != nullptr ? d.eventBuffer->getNumUsed() : -1, preparedBlockSize });

        if (d.numSamples > preparedBlockSize)
            oversized.fetch_add (1);

        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::add (d.data[c], 1.0f, d.numSamples);
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        ++frames;
        frameChannels = numChannels;
        frame[0] += 1.0f;

        if (numChannels > 1)
        {
            if (secondElements.size() < secondElements.capacity())
                secondElements.push_back (frame[1]);

            frame[1] = 5.0f;
        }
    }

    void reset() noexcept { ++resets; }

    std::vector<Call> calls;
    std::vector<float> secondElements;
    int prepares = 0, resets = 0, frames = 0, frameChannels = 0;
    int preparedBlockSize = 0, preparedChannels = -1;
    double preparedSampleRate = 0.0;
    std::atomic<int> oversized { 0 };
};

/** A one-pole low-pass per channel, one multiply-add per sample, in the block path and the frame
    path alike (so the two give the same floats). */
struct OnePole : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "test_one_pole"; }

    void addParameters (ParameterDataArray&) override {}

    float tick (int c, float x) noexcept
    {
        state[c] += 0.25f * (x - state[c]);
        return state[c];
    }

    void process (ProcessBlockData& d) noexcept
    {
        for (int c = 0; c < juce::jmin (16, d.numChannels); ++c)
            for (int s = 0; s < d.numSamples; ++s)
                d.data[c][s] = tick (c, d.data[c][s]);
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        for (int c = 0; c < juce::jmin (16, numChannels); ++c)
            frame[c] = tick (c, frame[c]);
    }

    void reset() noexcept
    {
        for (auto& s : state)
            s = 0.0f;
    }

    float state[16] {};
};

/** A modulation source that sends -0.5 dB times the number of blocks it has processed. */
struct Stepper : public OvraDspBase
{
    static constexpr bool emitsModulation = true;
    static juce::Identifier getStaticId() { return "stepper"; }

    void addParameters (ParameterDataArray&) override {}
    void process (ProcessBlockData&) noexcept { ++steps; }
    void processFrame (float*, int) noexcept { ++steps; }
    void reset() noexcept {}

    bool handleModulation (double& v) noexcept
    {
        v = -0.5 * (double) steps;
        return true;
    }

    int steps = 0;
};

using ProbeNode = OvraDspNodeBase<Probe>;
using OnePoleNode = OvraDspNodeBase<OnePole>;
using StepperNode = OvraDspNodeBase<Stepper>;
using GainNode = OvraDspNodeBase<core::gain_impl<1>>;

using Signal = std::vector<std::vector<float>>;

inline Signal testSignal (int numChannels, int numSamples)
{
    Signal x ((size_t) numChannels, std::vector<float> ((size_t) numSamples));

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            x[(size_t) c][(size_t) i] = (float) (0.5 * std::sin (0.031 * i + 0.9 * c) + 0.3 * std::sin (0.7 * i));

    return x;
}

/** The eight container paths with the block size each prepares its children with. */
struct ContainerKind
{
    const char* path;
    int childBlockSize;
};

inline const std::vector<ContainerKind>& allContainerKinds()
{
    static const std::vector<ContainerKind> kinds {
        { "container.fix8_block", 8 },     { "container.fix16_block", 16 },   { "container.fix32_block", 32 },
        { "container.fix64_block", 64 },   { "container.fix128_block", 128 }, { "container.fix256_block", 256 },
        { "container.frame1_block", 1 },   { "container.frame2_block", 1 },
    };

    return kinds;
}

/** A one-voice network of that many channels (the root's "NumChannels"). */
struct Rig
{
    explicit Rig (int channels = 2) : network (*holder.findOrCreateNetwork ("n")), numChannels (channels)
    {
        if (channels != 2)
            network.setNumChannels (channels);
    }

    NodeContainer& root() { return *dynamic_cast<NodeContainer*> (network.getRootNode()); }

    /** The node the network's factories make for the path, appended to the container (the root
        without one); null when no factory makes it. */
    NodeBase* add (const juce::String& path, const juce::String& id, NodeContainer* into = nullptr)
    {
        return add (nodeTree (id, path), into);
    }

    NodeBase* add (const juce::ValueTree& tree, NodeContainer* into = nullptr)
    {
        auto* node = network.createNodesFromTree (true, tree, true);

        if (node != nullptr)
            (into != nullptr ? *into : root()).addNode (node);

        return node;
    }

    /** A container made by path, with the network's channel count as its "NumChannels"; the
        test fails when there is none. */
    NodeContainer& addContainer (const juce::String& path, const juce::String& id = "c", bool bypassed = false)
    {
        auto tree = nodeTree (id, path);
        tree.setProperty (PropertyIds::NumChannels, numChannels, nullptr);

        if (bypassed)
            tree.setProperty (PropertyIds::Bypassed, true, nullptr);

        auto* c = dynamic_cast<NodeContainer*> (add (tree));
        EXPECT_NE (c, nullptr) << path;
        return c != nullptr ? *c : root();
    }

    template <class NodeType>
    NodeType* addObject (const juce::String& id, NodeContainer& into)
    {
        auto* node = new NodeType (&network, nodeTree (id, "test." + id));
        into.addNode (node);
        return node;
    }

    /** A gain node at that level, without smoothing. */
    GainNode* addGain (const juce::String& id, double decibels, NodeContainer& into)
    {
        auto tree = nodeTree (id, "core.gain");
        juce::ValueTree p (PropertyIds::Parameters);
        p.appendChild (parameterTree ("Gain", decibels, -100.0, 0.0), nullptr);
        p.appendChild (parameterTree ("Smoothing", 0.0, 0.0, 1000.0), nullptr);
        tree.appendChild (p, nullptr);
        return dynamic_cast<GainNode*> (add (tree, &into));
    }

    /** The one-pole and a -3 dB gain, in that order. */
    void addPerSampleChain (NodeContainer& into)
    {
        addObject<OnePoleNode> ("lowpass", into);
        addGain ("gain", -3.0, into);
    }

    /** Renders x in blocks of that size through the network's audio entry; each block carries
        `eventsPerBlock` note-ons at its first samples. */
    Signal render (const Signal& x, int blockSize, int eventsPerBlock = 0)
    {
        auto y = x;
        const int length = (int) x[0].size();

        for (int start = 0; start < length; start += blockSize)
        {
            const int n = juce::jmin (blockSize, length - start);
            float* channels[16] = {};

            for (size_t c = 0; c < y.size(); ++c)
                channels[c] = y[c].data() + start;

            juce::AudioSampleBuffer view (channels, (int) y.size(), n);
            ovra::OvraEventBuffer events;

            for (int e = 0; e < eventsPerBlock; ++e)
            {
                ovra::OvraEvent note (ovra::OvraEvent::Type::NoteOn, 60 + e, 100, 1);
                note.setTimestamp (juce::jmin (e, n - 1));
                events.addEvent (note);
            }

            EXPECT_TRUE (network.process (view, &events));
        }

        return y;
    }

    Holder holder;
    DspNetwork& network;
    const int numChannels;
};
} // namespace vennet::containertest
