#pragma once

#include "nodegraph/containers/NodeContainer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace vennet
{
/** The base of the containers whose children work side by side: the parallel editor component and
    canvas layout (children left to right). */
class ParallelNode : public NodeBase,
                     public NodeContainer
{
public:
    static constexpr int maxChannels = 16;

    ParallelNode (DspNetwork* network, const juce::ValueTree& data);

    NodeBase& asNode() override { return *this; }
    juce::String getCppClass (bool isOuterClass) override { return createCppClass (isOuterClass); }
    juce::String emitCppClass (CppSection section) override { return emitCppClassOfSignalContainer (section); }

    juce::Component* createEditorComponent() override;
    juce::Rectangle<int> getCanvasBounds (juce::Point<int> topLeft) const override;
};

/** "container.split": every child processes its own copy of the input, and the outputs are added
    with unit gain (the first child works on the block itself). A bypassed split passes the block
    and runs no child; a bypassed child adds nothing (a bypassed first child leaves the input). A
    block longer or wider than the last prepare passes unchanged and is counted. */
class SplitNode : public ParallelNode
{
public:
    SplitNode (DspNetwork* network, const juce::ValueTree& data);

    static juce::Identifier getStaticId() { return "split"; }

    void prepare (PrepareSpecs specs) override;
    void process (ProcessBlockData& d) override;
    void processFrame (float* frame, int numChannels) override;
    void handleEvent (ovra::OvraEvent& e) override;
    void reset() override { resetNodes(); }

    int getNumOversizedBlocks() const noexcept { return numOversizedBlocks.load(); }

private:
    /** Channels 0 to n - 1: the saved input; n to 2n - 1: the copy the child being run works on. */
    juce::AudioBuffer<float> splitBuffer;
    std::atomic<int> numOversizedBlocks { 0 };
};

/** "container.multi": the block's channels are divided among the children, each taking the next
    "NumChannels" channels in place, without events; channels no child covers pass unchanged. A
    child whose range would end beyond the block is skipped, as are children past the 16th and
    children of more than 16 channels. Changing the multi's or a child's "NumChannels" shares the
    multi's channels among the children whose count is not locked.

    The children's counts are cached under the network lock whenever the list or a count changes:
    the rendering thread reads no tree. */
class MultiChannelNode : public ParallelNode
{
public:
    static constexpr int maxChildren = 16;

    MultiChannelNode (DspNetwork* network, const juce::ValueTree& data);

    static juce::Identifier getStaticId() { return "multi"; }

    void prepare (PrepareSpecs specs) override;
    void process (ProcessBlockData& d) override;
    void processFrame (float* frame, int numChannels) override;
    void handleEvent (ovra::OvraEvent& e) override;
    void reset() override { resetNodes(); }

    void channelLayoutChanged (NodeBase* changedChild) override;

    /** A child's share of the channels is its own "NumChannels". */
    PrepareSpecs getChildSpecs (const NodeBase& child) const override;

    /** Every list change shares the channels out again. */
    bool childSpecsFollowTheList() const override { return true; }

    struct Range
    {
        int start = 0, end = 0;
    };

    Range getChannelRange (int childIndex) const noexcept { return channelRanges[(size_t) juce::jlimit (0, maxChildren - 1, childIndex)]; }

private:
    /** The raw "NumChannels" of a child (0 when missing). */
    static int readChannelCount (const NodeBase& n);
    void cacheChannelCounts();

    std::array<float*, maxChannels> currentChannelData {};
    std::array<Range, maxChildren> channelRanges {};
    std::array<int, maxChildren> cachedCounts {};
    int numCachedCounts = 0;
};
} // namespace vennet
