/*
 * Runs the children in series behind a bypass wrapper: each block first takes the property changes
 * the listener delivered, then checks that a running fade fits the prepared crossfade size.
 */
#include "nodegraph/containers/ChainNode.h"

#include "nodegraph/core/DspNetwork.h"

namespace vennet
{
ChainNode::ChainNode (DspNetwork* n, const juce::ValueTree& d) : SerialNode (n, d)
{
    initListeners();
    smoothedProcessor.initialise (this);
    setPropertyIfMissing (PropertyIds::BypassRampTimeMs, 20.0);

    bypassListener.setCallback (data, { PropertyIds::Bypassed, PropertyIds::BypassRampTimeMs },
                                ovra::valuetree::AsyncMode::Asynchronously,
                                [this] (const juce::Identifier& id, const juce::var& value) { smoothedProcessor.onPropertyChange (id, value); });
}

ChainNode::~ChainNode() = default;

void ChainNode::prepare (PrepareSpecs specs)
{
    // Held until the wrapper is prepared too, so no block meets newly prepared children with the
    // wrapper's old state.
    const ScopedNetworkLock sl (*this);

    prepareNodes (specs);

    // The level counts the containers above this chain, so one nested in another fading chain uses
    // a different buffer.
    if (auto* n = getRootNetwork())
        smoothedProcessor.useScratch (n->getCrossfadeScratch(), getCrossfadeLevel (*this));

    smoothedProcessor.prepare (specs);
}

void ChainNode::process (ProcessBlockData& d)
{
    auto& w = smoothedProcessor;
    w.applyPendingChanges();

    // With 512 samples prepared, a block of 600 during a fade returns here and the children skip
    // it.
    if (w.isRamping() && w.getCrossfadeLength() > 0
        && (d.numSamples > w.getCrossfadeLength() || d.numChannels > w.getCrossfadeChannels()))
    {
        numOversizedBlocks.fetch_add (1);
        return;
    }

    // The changes were taken above: taking them again would look at the mailbox twice a block.
    w.processWithChangesTaken (d);
}

void ChainNode::processFrame (float* frame, int numChannels)
{
    smoothedProcessor.processFrame (frame, numChannels);
}

void ChainNode::handleEvent (ovra::OvraEvent& e)
{
    smoothedProcessor.handleEvent (e);
}

void ChainNode::reset()
{
    smoothedProcessor.reset();
}
} // namespace vennet
