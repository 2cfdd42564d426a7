#pragma once

// A network (mono or polyphonic) that renders node paths of the core factory, optionally inside
// a container, with an object that changes a parameter from inside the rendering and a sink that
// counts the modulation values a source sends. Polyphonic voices render on a thread of the
// test's own, as on the audio thread (the message thread always reaches the first voice).

#include "tests/support/JobThread.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace vennet::sourcetest
{
using namespace vennet::nodetest;

using Signal = std::vector<std::vector<float>>;

inline Signal zeros (int numChannels, int numSamples)
{
    return Signal ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f));
}

/** Sets a parameter from inside the rendering: in a frame chain when its frame counter reaches
    the next scheduled sample, in an event-split chain at each event. */
struct Changer : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "changer"; }

    void addParameters (ParameterDataArray&) override {}
    void process (ProcessBlockData&) noexcept {}

    void processFrame (float*, int) noexcept
    {
        if (next < schedule.size() && schedule[next].first == position)
            target->storeVoiceValue (schedule[next++].second);

        ++position;
    }

    void handleEvent (ovra::OvraEvent&) override
    {
        if (next < schedule.size())
            target->storeVoiceValue (schedule[next++].second);
    }

    void reset() noexcept {}

    NodeBase::Parameter* target = nullptr;
    std::vector<std::pair<int, double>> schedule;
    size_t next = 0;
    int position = 0;
};

using ChangerNode = OvraDspNodeBase<Changer>;

/** A stored parameter: id, value, and the range the object gives it. */
struct Stored
{
    const char* id;
    double value, minValue, maxValue;
};

inline juce::ValueTree withParameters (juce::ValueTree tree, std::initializer_list<Stored> values)
{
    juce::ValueTree p (PropertyIds::Parameters);

    for (const auto& v : values)
        p.appendChild (parameterTree (v.id, v.value, v.minValue, v.maxValue), nullptr);

    tree.appendChild (p, nullptr);
    return tree;
}

inline juce::ValueTree withProperty (juce::ValueTree tree, const char* id, const juce::var& value)
{
    auto properties = tree.getOrCreateChildWithName (PropertyIds::Properties, nullptr);
    juce::ValueTree t (PropertyIds::Property);
    t.setProperty (PropertyIds::ID, id, nullptr);
    t.setProperty (PropertyIds::Value, value, nullptr);
    properties.appendChild (t, nullptr);
    return tree;
}

/** The rig over a network owner of type H (constructed from the polyphonic flag). */
template <class H>
struct RigOf
{
    explicit RigOf (bool polyphonic = false) : holder (polyphonic), network (*holder.findOrCreateNetwork ("n")) {}

    NodeContainer& root() { return *dynamic_cast<NodeContainer*> (network.getRootNode()); }

    NodeBase* add (const juce::ValueTree& tree, NodeContainer* container = nullptr)
    {
        auto* node = network.createNodesFromTree (true, tree, true);

        if (node != nullptr)
            (container != nullptr ? *container : root()).addNode (node);

        // The tests read what a source records, as its display would.
        if (auto* source = dynamic_cast<ModulationSourceNode*> (node))
            source->requestHistory();

        return node;
    }

    ChangerNode* addChanger (NodeContainer& container)
    {
        auto* node = new ChangerNode (&network, nodeTree ("changer", "test.changer"));
        container.addNode (node);
        return node;
    }

    /** Renders in blocks of that size through the network's audio entry (mono) or as one voice
        on the audio thread (poly), with a note-on at each absolute sample position. */
    Signal render (const Signal& x, int blockSize, const std::vector<int>& noteOns = {}, int voice = 0)
    {
        auto y = x;
        const int numChannels = (int) x.size();
        const int length = (int) x[0].size();

        for (int start = 0; start < length; start += blockSize)
        {
            const int n = juce::jmin (blockSize, length - start);
            float* channels[2] = { y[0].data() + start, numChannels > 1 ? y[1].data() + start : nullptr };
            juce::AudioSampleBuffer view (channels, numChannels, n);
            ovra::OvraEventBuffer events;

            for (int p : noteOns)
            {
                if (p >= start && p < start + n)
                {
                    ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
                    e.setTimestamp (p - start);
                    events.addEvent (e);
                }
            }

            if (network.isPolyphonic())
            {
                // The voice path carries no events: each note-on is handled at its block start.
                audio.call ([&]
                            {
                                for (int p : noteOns)
                                    if (p >= start && p < start + n)
                                        network.handleVoiceEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 60, 100, 1), voice);

                                Block b (view);
                                EXPECT_TRUE (network.renderVoice (b.d, voice));
                            });
            }
            else if (monoOnAudioThread)
            {
                audio.call ([&] { EXPECT_TRUE (network.process (view, &events)); });
            }
            else
            {
                EXPECT_TRUE (network.process (view, &events));
            }
        }

        return y;
    }

    H holder;
    DspNetwork& network;
    /** Renders a mono network on the audio thread too, where a modulation value reaches the
        current parameter record only (the message thread writes all 256). */
    bool monoOnAudioThread = false;
    ovra::test::JobThread audio { "voices" };
};

using Rig = RigOf<Holder>;
} // namespace vennet::sourcetest
