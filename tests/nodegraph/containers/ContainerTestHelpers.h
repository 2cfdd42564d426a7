#pragma once

// Building container networks over the tests' node set and rendering them through the network's
// audio entry, block by block.

#include "tests/nodegraph/NodeGraphTestHelpers.h"

#include "nodegraph/containers/ChainNode.h"
#include "nodegraph/containers/ParallelNode.h"
#include "nodegraph/containers/SerialChains.h"

#include <vector>

namespace vennet::test
{
/** A node of the path and ID made in the rig's network and appended to the container. */
template <class NodeType = NodeBase>
NodeType* addTo (NetworkRig& t, NodeContainer& container, const juce::String& path, const juce::String& id)
{
    auto* node = dynamic_cast<NodeBase*> (t.network().create (path, id).getObject());

    if (node == nullptr)
        return nullptr;

    container.addNode (node);
    return dynamic_cast<NodeType*> (node);
}

/** The container of that path and ID, made in the rig's network and appended to its root. */
template <class ContainerType>
ContainerType& addContainer (NetworkRig& t, const juce::String& path, const juce::String& id)
{
    auto* c = addTo<ContainerType> (t, t.root(), path, id);
    jassert (c != nullptr);
    return *c;
}

/** An event with that id and timestamp (a note-on), optionally flagged as ignored. */
inline ovra::OvraEvent event (int id, int timestamp, bool ignored = false)
{
    ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
    e.setEventId ((juce::uint16) id);
    e.setTimestamp (timestamp);
    e.ignoreEvent (ignored);
    return e;
}

inline ovra::OvraEventBuffer eventsOf (std::initializer_list<ovra::OvraEvent> list)
{
    ovra::OvraEventBuffer b;

    for (const auto& e : list)
        b.addEvent (e);

    return b;
}

/** x[n] = 0.5 sin(0.013 n + c) + 0.25: a signal on which a gain, a one-pole and a crossfade show. */
inline double testSignal (juce::int64 n, int channel) { return 0.5 * std::sin (0.013 * (double) n + 0.7 * channel) + 0.25; }

inline juce::AudioSampleBuffer testInput (int numChannels, int numSamples)
{
    juce::AudioSampleBuffer b (numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, (float) testSignal (i, c));

    return b;
}

/** Renders the whole buffer through the network's audio entry in blocks of that size (the last one
    shorter); before each block, beforeBlock (start sample) may change the network. False when a
    block was refused. */
inline bool renderInBlocks (DspNetwork& n, juce::AudioSampleBuffer& buffer, int blockSize,
                            const std::function<void (int)>& beforeBlock = {}, const ovra::OvraEventBuffer* events = nullptr)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        if (beforeBlock)
            beforeBlock (start);

        const int len = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioSampleBuffer block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, len);

        if (! n.process (block, events))
            return false;
    }

    return true;
}

/** A block over (part of) a buffer's channels, at most 16 of them. */
struct BlockView
{
    explicit BlockView (juce::AudioSampleBuffer& b, int start = 0, int length = -1, const ovra::OvraEventBuffer* events = nullptr)
    {
        d.numChannels = juce::jmin (16, b.getNumChannels());

        for (int c = 0; c < d.numChannels; ++c)
            channels[(size_t) c] = b.getWritePointer (c, start);

        d.data = channels.data();
        d.numSamples = length < 0 ? b.getNumSamples() - start : length;
        d.eventBuffer = events;
    }

    ProcessBlockData& get() { return d; }

    std::array<float*, 16> channels {};
    ProcessBlockData d;
};

/** The largest difference between the buffer and the model over every channel and sample. */
inline double maxError (const juce::AudioSampleBuffer& b, const std::function<double (int channel, int sample)>& model)
{
    double worst = 0.0;

    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs ((double) b.getSample (c, i) - model (c, i)));

    return worst;
}
} // namespace vennet::test
