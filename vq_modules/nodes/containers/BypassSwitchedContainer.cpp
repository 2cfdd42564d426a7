#include "vq_modules/nodes/containers/BypassSwitchedContainer.h"

namespace vennet
{
BypassSwitchedContainer::BypassSwitchedContainer (DspNetwork* n, const juce::ValueTree& d) : ProcessorSerialNode (n, d)
{
    initListeners();
    switchedOff.store ((bool) data.getProperty (PropertyIds::Bypassed));

    // Attaching announces the current value once; unprepared, that call changes nothing.
    bypassListener.setCallback (data, { PropertyIds::Bypassed }, ovra::valuetree::AsyncMode::Synchronously,
                                [this] (const juce::Identifier&, const juce::var&) { bypassChanged(); });
}

BypassSwitchedContainer::~BypassSwitchedContainer() = default;

void BypassSwitchedContainer::prepare (PrepareSpecs specs)
{
    const ScopedNetworkLock sl (*this);

    // The tree, not the node's mirror: this may run inside the tree's own change notification,
    // before the mirror has heard of it.
    switchedOff.store ((bool) data.getProperty (PropertyIds::Bypassed), std::memory_order_relaxed);
    lastNumChannels = specs.numChannels;
    prepareNodes (specs);
}

void BypassSwitchedContainer::bypassChanged()
{
    const ScopedNetworkLock sl (*this);

    if (! canPrepareAgain())
        return;

    PrepareSpecs specs;
    specs.numChannels = readNumChannels();

    if (specs.numChannels == 0)
        specs.numChannels = lastNumChannels;

    specs.blockSize = getStoredBlockSize();
    specs.sampleRate = getStoredSampleRate();
    specs.voiceIndex = storedVoiceIndex;
    prepare (specs);
}
} // namespace vennet
