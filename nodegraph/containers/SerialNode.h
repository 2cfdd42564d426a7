#pragma once

#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "vq_core/events/OvraEventBuffer.h"

#include <array>

namespace vennet
{
/** The base of the containers whose children run one after another on the same signal: each
    child works in place on the output of the one before. Gives them the serial editor component
    and canvas layout; processing, prepare and reset are the concrete container's. */
class SerialNode : public NodeBase,
                   public NodeContainer
{
public:
    /** The DSP object every serial container runs its children with: each call goes to every
        child of the container in list order, with the same block, frame or event (so a change a
        child makes reaches the ones after it). No bypass test here: every child honours its own.
        A listed child that no longer exists is skipped. Rendering thread, no allocation. */
    class DynamicSerialProcessor : public OvraDspBase
    {
    public:
        static constexpr int maxChannels = 16;

        void addParameters (ParameterDataArray&) override {}

        /** Binds the container whose children it runs (null when the node is none). */
        void initialise (NodeBase* node) override { parent = dynamic_cast<NodeContainer*> (node); }

        void handleEvent (ovra::OvraEvent& e) override;

        void process (ProcessBlockData& d);
        void processFrame (float* frame, int numChannels);
        void reset();

        /** Splits the block at its events: the children process the samples up to an event, then
            receive a copy of it, then go on. Ignored events are neither split at nor handed on;
            an event beyond the block arrives after the rest. The split pieces carry no events;
            a block without events is processed whole. At most 16 channels are split. */
        void processSplitAtEvents (ProcessBlockData& d);

        /** Cuts the block into chunks of N samples (the last one shorter), without events; a block
            shorter than N is processed whole with its events. At most 16 channels. */
        template <int N>
        void processFixedBlocks (ProcessBlockData& d)
        {
            static_assert (N == 8 || N == 16 || N == 32 || N == 64 || N == 128 || N == 256, "a fixed block of 8 to 256 samples");

            if (d.numSamples < N)
            {
                process (d);
                return;
            }

            Chunks chunks (d);

            for (int remaining = d.numSamples; remaining > 0;)
            {
                const int n = juce::jmin (remaining, N);
                chunks.process (*this, n);
                remaining -= n;
            }
        }

        NodeContainer* getParent() const noexcept { return parent; }

    private:
        /** A copy of a block's channel pointers that advances chunk by chunk. */
        struct Chunks
        {
            explicit Chunks (const ProcessBlockData& d) noexcept;
            void process (DynamicSerialProcessor& p, int numSamples);

            std::array<float*, maxChannels> channels {};
            int numChannels = 0;
        };

        NodeContainer* parent = nullptr;
    };

    SerialNode (DspNetwork* network, const juce::ValueTree& data);

    NodeBase& asNode() override { return *this; }
    juce::String getCppClass (bool isOuterClass) override { return createCppClass (isOuterClass); }

    juce::Component* createEditorComponent() override;
    juce::Rectangle<int> getCanvasBounds (juce::Point<int> topLeft) const override;

protected:
    /** The children stacked top to bottom from (10, 10), each in its display bounds; at least
        minWidth wide (the serial layout: 100 per parameter + 50, at least 128). */
    juce::Rectangle<int> getSerialLayout (juce::Point<int> topLeft, int minWidth) const;
};
/** A serial container that runs its children through its own DynamicSerialProcessor: it prepares
    them under the network lock with the block size and rate it chooses, and hands every frame,
    event and reset to each child. The modulation, MIDI and frame chains build on it. */
class ProcessorSerialNode : public SerialNode
{
public:
    ProcessorSerialNode (DspNetwork* network, const juce::ValueTree& data);

    void prepare (PrepareSpecs specs) override;
    void processFrame (float* frame, int numChannels) override { serialProcessor.processFrame (frame, numChannels); }
    void handleEvent (ovra::OvraEvent& e) override { serialProcessor.handleEvent (e); }
    void reset() override { serialProcessor.reset(); }

protected:
    DynamicSerialProcessor serialProcessor;
};
} // namespace vennet
