/*
 * Adapts one serial chain of children to three ways of rendering: at control rate beside the
 * audio, in pieces split at events, or frame by frame. Each class decides how a block is cut up
 * and leaves running the children to serialProcessor. Bypass differs between them: the modulation
 * chain stops running its children, while the other two still run them on the undivided block.
 */
#include "nodegraph/containers/SerialChains.h"

#include "nodegraph/containers/ControlRateBlock.h"
#include "nodegraph/editor/ContainerComponent.h"

namespace vennet
{
// ---------------------------------------------------------------------------------- modchain

ModulationChainNode::ModulationChainNode (DspNetwork* n, const juce::ValueTree& d) : ProcessorSerialNode (n, d)
{
    initListeners();
}

void ModulationChainNode::prepare (PrepareSpecs specs)
{
    const ScopedNetworkLock sl (*this);
    ProcessorSerialNode::prepare (specs);
    // Sized after the base prepare, because getStoredBlockSize answers from the stored specs.
    controlBuffer.setSize (1, ControlRateBlock::getControlSize (getStoredBlockSize()));
}

void ModulationChainNode::process (ProcessBlockData& d)
{
    if (isBypassedForRendering())
        return;

    // The chain is given the control block c and not the audio block d. A false result is counted
    // as an oversized block.
    if (! ControlRateBlock::process (controlBuffer, d, [this] (ProcessBlockData& c) { serialProcessor.process (c); }))
        numOversizedBlocks.fetch_add (1);
}

// The frame parameters are unnamed because the audio passes through untouched.
void ModulationChainNode::processFrame (float*, int)
{
    if (isBypassedForRendering())
        return;

    // Tested after the bypass, so bypassed frames do not reach frameCounter.
    if (! ControlRateBlock::isFrameDue (frameCounter))
        return;

    // A local value serves as the chain's single channel, and whatever the children write to it is
    // dropped.
    float silent = 0.0f;
    serialProcessor.processFrame (&silent, 1);
}

void ModulationChainNode::reset()
{
    serialProcessor.reset();
    // Restarts the spacing of control frames together with the state of the children.
    frameCounter = 0;
}

juce::Component* ModulationChainNode::createEditorComponent()
{
    return new ModChainNodeComponent (this);
}

// ---------------------------------------------------------------------------------- midichain

MidiChainNode::MidiChainNode (DspNetwork* n, const juce::ValueTree& d) : ProcessorSerialNode (n, d)
{
    initListeners();
}

void MidiChainNode::process (ProcessBlockData& d)
{
    if (isBypassedForRendering())
        serialProcessor.process (d);
    else
        serialProcessor.processSplitAtEvents (d);
}

// ---------------------------------------------------------------------------------- framex

SingleSampleBlockX::SingleSampleBlockX (DspNetwork* n, const juce::ValueTree& d) : ProcessorSerialNode (n, d)
{
    initListeners();
}

void SingleSampleBlockX::process (ProcessBlockData& d)
{
    if (isBypassedForRendering())
    {
        serialProcessor.process (d);
        return;
    }

    constexpr int maxChannels = DynamicSerialProcessor::maxChannels;
    // Keeps the copies inside the fixed array; channels above the limit stay as they are in the
    // block.
    const int numChannels = juce::jlimit (0, maxChannels, d.numChannels);
    float frame[maxChannels] = {};

    // Turns the channel layout round for each sample: a stereo block of 64 samples becomes 64
    // calls, each with the left and right value of one position, written back before the next is
    // read.
    for (int i = 0; i < d.numSamples; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
            frame[c] = d.data[c][i];

        serialProcessor.processFrame (frame, numChannels);

        for (int c = 0; c < numChannels; ++c)
            d.data[c][i] = frame[c];
    }
}
} // namespace vennet
