/*
 * Runs a container's children in series on one shared signal and measures the stacked canvas
 * layout. Block, frame, event and reset calls all go through the container bound by initialise,
 * and do nothing while none is bound. Event splitting reuses the plain block call on successive
 * pieces, so children see shorter blocks with events delivered in between.
 */
#include "nodegraph/containers/SerialNode.h"

#include "nodegraph/editor/ContainerComponent.h"

namespace vennet
{
using Processor = SerialNode::DynamicSerialProcessor;

void Processor::handleEvent (ovra::OvraEvent& e)
{
    if (parent != nullptr)
        parent->forEachChild ([&] (NodeBase& n) { n.handleEvent (e); });
}

void Processor::process (ProcessBlockData& d)
{
    if (parent != nullptr)
        parent->forEachChild ([&] (NodeBase& n) { n.process (d); });
}

void Processor::processFrame (float* frame, int numChannels)
{
    if (parent != nullptr)
        parent->forEachChild ([&] (NodeBase& n) { n.processFrame (frame, numChannels); });
}

void Processor::reset()
{
    if (parent != nullptr)
        parent->resetNodes();
}

// Only the pointers are copied, so the children still write into the block's own samples while the
// caller's pointers stay put. With 20 channels, the last four are left untouched.
Processor::Chunks::Chunks (const ProcessBlockData& d) noexcept : numChannels (juce::jlimit (0, maxChannels, d.numChannels))
{
    for (int c = 0; c < numChannels; ++c)
        channels[(size_t) c] = d.data[c];
}

void Processor::Chunks::process (DynamicSerialProcessor& p, int numSamples)
{
    ProcessBlockData piece;
    piece.data = channels.data();
    piece.numChannels = numChannels;
    piece.numSamples = numSamples;
    p.process (piece);

    // The next piece starts where this one ended, so the lengths passed in must not add up to more
    // than the block.
    for (int c = 0; c < numChannels; ++c)
        channels[(size_t) c] += numSamples;
}

void Processor::processSplitAtEvents (ProcessBlockData& d)
{
    if (d.eventBuffer == nullptr || d.eventBuffer->isEmpty())
    {
        process (d);
        return;
    }

    Chunks chunks (d);
    int position = 0;
    int remaining = d.numSamples;

    for (const auto& e : *d.eventBuffer)
    {
        if (e.isIgnored())
            continue;

        const int timestamp = e.getTimestamp();
        // With 64 samples and events at 16 and 40, the pieces are 16, 24 and 24 long. A second
        // event at 40 gives n = 0 and is delivered without an empty piece.
        const int n = juce::jmin (timestamp - position, remaining);

        if (n > 0)
        {
            chunks.process (*this, n);
            position = timestamp;
            remaining = juce::jmax (0, remaining - n);
        }

        // Children may change the event they are handed; the copy keeps the block's buffer as it
        // was.
        auto copy = e;
        handleEvent (copy);
    }

    if (remaining > 0)
        chunks.process (*this, remaining);
}

// ---------------------------------------------------------------------------------- serial node

SerialNode::SerialNode (DspNetwork* n, const juce::ValueTree& d) : NodeBase (n, d) {}

juce::Component* SerialNode::createEditorComponent()
{
    return new SerialNodeComponent (this);
}

juce::Rectangle<int> SerialNode::getSerialLayout (juce::Point<int> topLeft, int minWidth) const
{
    int width = minWidth;
    int height = (bool) data.getProperty (PropertyIds::ShowParameters) ? 134 : 58;
    juce::Point<int> position (10, 10);

    forEachChild ([&] (NodeBase& child)
                  {
                      const auto r = child.getDisplayBounds (child.getCanvasBounds (position));
                      width = juce::jmax (width, r.getWidth());
                      height += r.getHeight() + 10;
                      position.y += r.getHeight();
                  });

    return { topLeft.x, topLeft.y, width + 20, height + 24 };
}

juce::Rectangle<int> SerialNode::getCanvasBounds (juce::Point<int> topLeft) const
{
    // No parameters give 50, raised to 128; one gives 150. The layout then adds 20 for the
    // margins.
    return getDisplayBounds (getSerialLayout (topLeft, juce::jmax (128, 100 * getNumParameters() + 50)));
}
// ---------------------------------------------------------------------------------- processor node

ProcessorSerialNode::ProcessorSerialNode (DspNetwork* n, const juce::ValueTree& d) : SerialNode (n, d)
{
    // Both bases are complete by now, which the cast from NodeBase to NodeContainer relies on.
    serialProcessor.initialise (this);
}

void ProcessorSerialNode::prepare (PrepareSpecs specs)
{
    const ScopedNetworkLock sl (*this);
    prepareNodes (specs);
}
} // namespace vennet
