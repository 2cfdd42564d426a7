#pragma once

#include "vq_core/events/OvraEvent.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>

namespace ovra
{
class OvraEventBuffer;
}

namespace vennet
{
class DspNetwork;

/** What a node processes: channel pointers into the caller's buffer (processed in place), the
    number of channels and samples, the block's events (none on the voice paths) and the flag a
    node sets to ask that the voice being rendered end. */
struct ProcessBlockData
{
    float** channels = nullptr;
    int numChannels = 0;
    int numSamples = 0;
    const ovra::OvraEventBuffer* events = nullptr;
    bool resetRequested = false;

    /** Called by a node during process: the voice being rendered should end. */
    void requestVoiceReset() noexcept { resetRequested = true; }
};

/** One value per voice (256 slots): the slot of the network's current voice while a voice is
    being rendered, slot 0 otherwise. A store outside a voice sets every slot. */
class PolyValue
{
public:
    static constexpr int numSlots = 256;

    explicit PolyValue (double initial = 0.0) noexcept { setAll (initial); }

    double get (int voiceIndex) const noexcept { return values[slot (voiceIndex)].load (std::memory_order_relaxed); }

    void store (int voiceIndex, double v) noexcept
    {
        if (voiceIndex < 0)
            setAll (v);
        else
            values[slot (voiceIndex)].store (v, std::memory_order_relaxed);
    }

    void setAll (double v) noexcept
    {
        for (auto& x : values)
            x.store (v, std::memory_order_relaxed);
    }

private:
    static size_t slot (int voiceIndex) noexcept { return (size_t) juce::jlimit (0, numSlots - 1, voiceIndex); }

    std::array<std::atomic<double>, numSlots> values;
};

/** A processing node of a network. Nodes are created on the message or script thread and
    processed on the audio thread; process, handleEvent and reset are audio-thread calls that
    must not allocate. Per-voice state is chosen by the network's current voice index. */
class NodeBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<NodeBase>;

    /** A parameter of a node: its "Parameter" tree (property "ID") and its value per voice. */
    struct Parameter
    {
        Parameter (const juce::ValueTree& d, double initial) : data (d), value (initial) {}

        juce::ValueTree data;
        PolyValue value;
    };

    NodeBase (DspNetwork& network, const juce::ValueTree& data);
    ~NodeBase() override;

    virtual void prepare (double sampleRate, int blockSize, int numChannels) { juce::ignoreUnused (sampleRate, blockSize, numChannels); }
    virtual void process (ProcessBlockData& d) = 0;
    virtual void handleEvent (ovra::OvraEvent& e) { juce::ignoreUnused (e); }
    virtual void reset() {}

    /** Adds a parameter with that id (message or script thread, before rendering uses it). */
    Parameter& addParameter (const juce::String& id, double initialValue = 0.0);

    int getNumParameters() const noexcept { return parameters.size(); }
    Parameter* getParameter (int index) const noexcept { return parameters[index]; }

    /** The value of a parameter for the network's current voice (0 out of range). */
    double getParameterValue (int index) const noexcept;

    const juce::ValueTree& getValueTree() const noexcept { return data; }
    DspNetwork& getRootNetwork() const noexcept { return network; }

private:
    DspNetwork& network;
    juce::ValueTree data;
    juce::OwnedArray<Parameter> parameters;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeBase)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeBase)
};

/** "container.chain": its children process the same data one after the other, and every event
    and reset reaches each of them in order. */
class ChainNode : public NodeBase
{
public:
    ChainNode (DspNetwork& network, const juce::ValueTree& data);

    /** Appends a node (message or script thread, under the network's lock). */
    void addNode (NodeBase::Ptr node);
    int getNumNodes() const noexcept { return nodes.size(); }
    NodeBase* getNode (int index) const noexcept { return nodes[index].get(); }

    void prepare (double sampleRate, int blockSize, int numChannels) override;
    void process (ProcessBlockData& d) override;
    void handleEvent (ovra::OvraEvent& e) override;
    void reset() override;

private:
    juce::ReferenceCountedArray<NodeBase> nodes;
};
} // namespace vennet
