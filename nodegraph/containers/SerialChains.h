#pragma once

#include "nodegraph/containers/SerialNode.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace vennet
{
/** "container.modchain": runs its children at one eighth of the rate (prepared with rate / 8 and
    max(1, block size / 8) samples) on a silent one-channel block carrying the input's events, for
    modulation sources whose outputs drive parameters. The audio passes unchanged. Bypassed, it
    runs nothing. */
class ModulationChainNode : public ProcessorSerialNode
{
public:
    ModulationChainNode (DspNetwork* network, const juce::ValueTree& data);

    static juce::Identifier getStaticId() { return "modchain"; }

    void prepare (PrepareSpecs specs) override;
    void process (ProcessBlockData& d) override;

    /** Runs the children on a silent frame on the first call after a reset and every eighth after. */
    void processFrame (float* frame, int numChannels) override;
    void reset() override;

    int getPreparedBlockSize() const override { return juce::jmax (1, getStoredBlockSize() / 8); }
    double getPreparedSampleRate() const override { return getStoredSampleRate() * 0.125; }

    juce::Component* createEditorComponent() override;

    /** The serial layout, 128 wide at least whatever the parameters, without display bounds. */
    juce::Rectangle<int> getCanvasBounds (juce::Point<int> topLeft) const override { return getSerialLayout (topLeft, 128); }

    /** Blocks longer than the last prepare: their children ran on the prepared length only. */
    int getNumOversizedBlocks() const noexcept { return numOversizedBlocks.load(); }

private:
    juce::AudioBuffer<float> controlBuffer;
    int frameCounter = 0;
    std::atomic<int> numOversizedBlocks { 0 };
};

/** "container.midichain": splits each block at its events, so that every event reaches the
    children at its own sample. Bypassed, the children process the whole block. */
class MidiChainNode : public ProcessorSerialNode
{
public:
    MidiChainNode (DspNetwork* network, const juce::ValueTree& data);

    static juce::Identifier getStaticId() { return "midichain"; }

    void process (ProcessBlockData& d) override;
    juce::String emitCppClass (CppSection section) override { return emitCppClassOfSignalContainer (section); }
};

/** "container.framex_block": runs its children one frame (one sample of every channel, at most
    16) at a time, for whatever channel count the block has; they are prepared with block size 1.
    Bypassed, the children process the block as one (and were prepared with its size when the
    container was bypassed at its prepare). */
class SingleSampleBlockX : public ProcessorSerialNode
{
public:
    SingleSampleBlockX (DspNetwork* network, const juce::ValueTree& data);

    static juce::Identifier getStaticId() { return "framex_block"; }

    void process (ProcessBlockData& d) override;
    juce::String emitCppClass (CppSection section) override { return emitCppClassOfSignalContainer (section); }

    int getPreparedBlockSize() const override { return isBypassedForRendering() ? getStoredBlockSize() : 1; }
};
} // namespace vennet
