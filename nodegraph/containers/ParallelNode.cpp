/*
 * Runs containers whose children work side by side on one block: the split gives its children
 * copies of the input and sums them, the multi hands each child a range of the block's own
 * channels. Preparing sizes the split's buffer and fixes the multi's ranges under the network
 * lock, and rendering then works from that stored state. The multi keeps its layout twice: cached
 * counts, which process walks, and ranges from the last prepare, which processFrame uses. Editing
 * a channel count goes through channelLayoutChanged, which rewrites the children's trees and then
 * refreshes the cached counts.
 */
#include "nodegraph/containers/ParallelNode.h"

#include "nodegraph/containers/SplitCopies.h"

#include "nodegraph/editor/ContainerComponent.h"

namespace vennet
{
ParallelNode::ParallelNode (DspNetwork* n, const juce::ValueTree& d) : NodeBase (n, d) {}

juce::Component* ParallelNode::createEditorComponent()
{
    return new ParallelNodeComponent (this);
}

// Places the children from x = 10 with a gap of 10 after each. Two children 100 wide move
// position.x to 120 and then 230, which becomes the width. The 138 stands only while there are no
// children.
juce::Rectangle<int> ParallelNode::getCanvasBounds (juce::Point<int> topLeft) const
{
    const int top = (bool) data.getProperty (PropertyIds::ShowParameters) ? 134 : 58;
    juce::Point<int> position (10, top);
    int bottom = top;
    int width = 138;

    forEachChild ([&] (NodeBase& child)
                  {
                      const auto r = child.getDisplayBounds (child.getCanvasBounds (position));
                      bottom = juce::jmax (bottom, r.getBottom());
                      position.x += r.getWidth() + 10;
                      width = position.x;
                  });

    return { topLeft.x, topLeft.y, width, bottom + 34 };
}

// ---------------------------------------------------------------------------------- split

SplitNode::SplitNode (DspNetwork* n, const juce::ValueTree& d) : ParallelNode (n, d)
{
    // Called here and not in ParallelNode's constructor, because a virtual call made while a base
    // class is being constructed does not reach the overrides of the derived class.
    initListeners();
}

void SplitNode::prepare (PrepareSpecs specs)
{
    // Held over both steps, so the renderer cannot run between the preparation of the children and
    // the resizing of splitBuffer. The lock is re-entrant, so nested locking on this thread does
    // not block.
    const ScopedNetworkLock sl (*this);
    prepareNodes (specs);

    // Room for the saved input and one working copy: a stereo block needs 4 channels, and a
    // request for 20 channels is limited to 16 and gets 32.
    const int numChannels = 2 * juce::jlimit (0, maxChannels, specs.numChannels);

    if (splitBuffer.getNumChannels() != numChannels || splitBuffer.getNumSamples() < specs.blockSize)
        splitBuffer.setSize (numChannels, specs.blockSize);
}

void SplitNode::process (ProcessBlockData& d)
{
    if (isBypassedForRendering())
        return;

    // Made before any child runs, because the first child overwrites the block that the later
    // copies are taken from.
    SplitCopies copies (splitBuffer, d);

    if (! copies.holdsBlock())
    {
        // Returning before the first child leaves the block as it came. The counter is atomic
        // because it can be read while rendering goes on.
        numOversizedBlocks.fetch_add (1);
        return;
    }

    bool first = true;

    forEachChild ([&] (NodeBase& child)
                  {
                      // The first place is used up before the bypass test. With a bypassed first
                      // child the block therefore keeps the input, and the second child still
                      // works on a copy that is added to it.
                      const bool isFirst = std::exchange (first, false);

                      if (child.isBypassedForRendering())
                          return;

                      if (isFirst)
                          child.process (copies.getInput());
                      else
                          copies.processCopy ([&] (ProcessBlockData& copy) { child.process (copy); });
                  });
}

void SplitNode::processFrame (float* frame, int numChannels)
{
    if (isBypassedForRendering())
        return;

    SplitFrameCopies copies (frame, numChannels);
    bool first = true;

    forEachChild ([&] (NodeBase& child)
                  {
                      if (std::exchange (first, false))
                          child.processFrame (frame, copies.getNumValues());
                      else
                          copies.processCopy ([&] (float* copy, int n) { child.processFrame (copy, n); });
                  });
}

void SplitNode::handleEvent (ovra::OvraEvent& e)
{
    forEachChild ([&] (NodeBase& child) { child.handleEvent (e); });
}

// ---------------------------------------------------------------------------------- multi

MultiChannelNode::MultiChannelNode (DspNetwork* n, const juce::ValueTree& d) : ParallelNode (n, d)
{
    initListeners();
}

int MultiChannelNode::readChannelCount (const NodeBase& n)
{
    const auto v = n.getValueTree().getProperty (PropertyIds::NumChannels);
    const double d = (double) v;

    if (! std::isfinite (d))
        return 0;

    // Limited before the cast, since converting a double beyond the range of int is undefined. The
    // bound also keeps sums over 16 children far from overflow.
    return (int) juce::jlimit (-1.0e6, 1.0e6, d);
}

// Collects the counts in a local array and locks only to publish them. An expired child still
// takes a slot, filled with -1, so that slots stay aligned with list positions; process skips a
// negative count.
void MultiChannelNode::cacheChannelCounts()
{
    std::array<int, maxChildren> counts {};
    int numCounts = 0;

    for (int i = 0; i < juce::jmin (getNumChildNodes(), maxChildren); ++i)
        if (auto* child = getChildNode (i))
            counts[(size_t) numCounts++] = readChannelCount (*child);
        else
            counts[(size_t) numCounts++] = -1;

    const ScopedNetworkLock sl (*this);
    cachedCounts = counts;
    numCachedCounts = numCounts;
}

void MultiChannelNode::prepare (PrepareSpecs specs)
{
    const ScopedNetworkLock sl (*this);
    // Comes before the loop because getChildSpecs answers from the specs stored here.
    initPrepareSpecs (specs);
    cacheChannelCounts();
    // Cleared first, so a child skipped below is left with an empty range, which processFrame
    // passes over.
    channelRanges = {};

    int start = 0;

    for (int i = 0; i < juce::jmin (getNumChildNodes(), maxChildren); ++i)
    {
        auto* child = getChildNode (i);

        if (child == nullptr)
            continue;

        const int count = readChannelCount (*child);

        if (count > maxChannels)
        {
            // The child is not prepared but still occupies its channels. Counts of 2, 20 and 1
            // give the ranges 0 to 2, empty, and 22 to 23, with the end exclusive.
            start += count;
            continue;
        }

        child->prepare (getChildSpecs (*child));
        channelRanges[(size_t) i] = { start, juce::jmax (start, start + count) };
        start += count;
    }
}

PrepareSpecs MultiChannelNode::getChildSpecs (const NodeBase& child) const
{
    auto specs = NodeContainer::getChildSpecs (child);
    // A negative count in the tree reaches the child as zero channels.
    specs.numChannels = juce::jmax (0, readChannelCount (child));
    return specs;
}

// Walks the list and the cached counts in step. With 4 channels and counts of 2, 1 and 3, the
// children get channels 0 and 1, then channel 2, while the third would need 6 channels and is
// skipped.
void MultiChannelNode::process (ProcessBlockData& d)
{
    int start = 0;
    int index = 0;

    for (const auto& w : getChildNodes())
    {
        if (index >= numCachedCounts)
            break;

        const int count = cachedCounts[(size_t) index++];
        const juce::WeakReference<NodeBase> ref (w);
        auto* child = ref.get();

        if (child != nullptr && count >= 0 && count <= maxChannels && start >= 0 && start + count <= d.numChannels)
        {
            // Only pointers are gathered, so the child writes straight into the block's channels.
            for (int c = 0; c < count; ++c)
                currentChannelData[(size_t) c] = d.data[start + c];

            ProcessBlockData part;
            part.data = currentChannelData.data();
            part.numChannels = count;
            part.numSamples = d.numSamples;
            child->process (part);
        }

        start += count;
    }
}

void MultiChannelNode::processFrame (float* frame, int numChannels)
{
    int index = 0;

    for (const auto& w : getChildNodes())
    {
        if (index >= maxChildren)
            break;

        const auto r = channelRanges[(size_t) index++];
        const juce::WeakReference<NodeBase> ref (w);

        if (auto* child = ref.get(); child != nullptr && r.end > r.start && r.end <= numChannels)
            child->processFrame (frame + r.start, r.end - r.start);
    }
}

void MultiChannelNode::handleEvent (ovra::OvraEvent& e)
{
    forEachChild ([&] (NodeBase& child)
                  {
                      // A fresh copy for each child keeps its changes to the event from its
                      // siblings and from the caller.
                      auto copy = e;
                      child.handleEvent (copy);
                  });
}

// Locked children take their counts off the total first, and the rest is divided evenly, rounding
// down. With 8 channels, one child locked at 2 and three flexible ones, each flexible child gets
// 2.
void MultiChannelNode::channelLayoutChanged (NodeBase* changedChild)
{
    int total = readChannelCount (*this);
    int flexible = getNumChildNodes();

    forEachChild ([&] (NodeBase& child)
                  {
                      if (child.isNumChannelsLocked())
                      {
                          total -= readChannelCount (child);
                          --flexible;
                      }
                  });

    if (flexible > 0)
    {
        const int share = total / flexible;

        forEachChild ([&] (NodeBase& child)
                      {
                          if (child.isNumChannelsLocked())
                              return;

                          // The changed child may have taken more than its share. With 8 channels
                          // and two flexible children, a first child just set to 6 leaves 2, so
                          // the second gets 2 and not 4.
                          int value = juce::jmin (share, total);

                          if (value < 1)
                              value = 0;

                          // The changed child keeps the count it was given; writing the share here
                          // would undo that edit.
                          if (&child != changedChild)
                              child.getValueTree().setProperty (PropertyIds::NumChannels, value, child.getUndoManager());

                          total -= readChannelCount (child);
                      });
    }

    // Last, because the loop above may have rewritten the counts that process reads from the
    // cache.
    cacheChannelCounts();
}
} // namespace vennet
