#include "vq_modules/nodes/routing/ReceiveNode.h"

#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/routing/SendBaseComponent.h"
#include "vq_modules/nodes/routing/SendNode.h"

#include <cmath>

namespace vennet::routing
{
// ---------------------------------------------------------------------------------- link changes

ScopedLinkChange::ScopedLinkChange (DspNetwork* network) : networkLock (network != nullptr ? &network->getNetworkLock() : nullptr)
{
    if (networkLock != nullptr)
        networkLock->enter();

    getDisplayLock().enter();
}

ScopedLinkChange::~ScopedLinkChange()
{
    getDisplayLock().exit();

    if (networkLock != nullptr)
        networkLock->exit();
}

juce::CriticalSection& ScopedLinkChange::getDisplayLock() noexcept
{
    static juce::CriticalSection lock;
    return lock;
}

// ---------------------------------------------------------------------------------- receive node

namespace
{
/** An opaque colour of its own for every receive node. */
juce::Colour drawColour()
{
    return juce::Colour ((juce::uint32) juce::Random::getSystemRandom().nextInt64()).withAlpha ((juce::uint8) 0xff);
}
} // namespace

ReceiveNode::ReceiveNode() : colour (drawColour()) {}

ReceiveNode::~ReceiveNode()
{
    // Every send node's link reads empty before the buffer goes, and no block is rendering
    // through one meanwhile.
    const ScopedLinkChange change (network.get());
    masterReference.clear();
}

void ReceiveNode::addParameters (ParameterDataArray& data)
{
    ParameterData p ("Feedback", { 0.0, 1.0, 0.01 });
    p.setDefaultValue (0.0);
    p.setCallback ([this] (double v) { setFeedback (v); });
    data.add (std::move (p));

    // Inside a compiled network the property binds only once the network has registered this
    // object, which it does while it collects the parameters: the retry.
    addToSignal.initialise (nullptr, nullptr);
}

void ReceiveNode::initialise (NodeBase* node)
{
    if (node != nullptr)
        network = node->getRootNetwork();

    addToSignal.initialise (node, this);
}

void ReceiveNode::prepare (PrepareSpecs specs)
{
    const int numChannels = juce::jlimit (0, DspNetwork::maxChannels, specs.numChannels);
    const int blockSize = juce::jmax (0, specs.blockSize);

    if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() < blockSize)
        buffer.setSize (numChannels, blockSize);

    reset();

    // A send named before this node existed links now: a node added to a prepared network is
    // prepared alone, so the sends' own prepares do not come again.
    if (auto* n = network.get())
        for (auto& w : n->getListOfNodesWithType<OvraDspNodeBase<SendNode>>())
            if (auto* send = dynamic_cast<OvraDspNodeBase<SendNode>*> (w.get()))
                send->getObject().linkWhileUnlinked();
}

juce::Component* ReceiveNode::createDisplay (ovra::PooledUIUpdater* updater)
{
    return new SendBaseComponent (this, updater);
}

void ReceiveNode::setFeedback (double value) noexcept
{
    if (! std::isfinite (value))
        return;

    gain.store ((float) juce::jlimit (0.0, 1.0, value), std::memory_order_relaxed);
}

void ReceiveNode::process (ProcessBlockData& d) noexcept
{
    if (! connected.load (std::memory_order_relaxed))
        return;

    const float g = getGain();
    const bool add = addToSignal.getValue();
    const int storedChannels = buffer.getNumChannels();
    const int storedLength = buffer.getNumSamples();

    // What lies beyond the buffer's channels and length counts as zeros.
    forEachChannel (d.numChannels,
                    [&] (int c)
                    {
                        float* out = d.data[c];
                        const int n = c < storedChannels ? juce::jmin (d.numSamples, storedLength) : 0;

                        if (n > 0)
                        {
                            const float* in = buffer.getReadPointer (c);

                            if (add)
                                juce::FloatVectorOperations::addWithMultiply (out, in, g, n);
                            else
                                juce::FloatVectorOperations::copyWithMultiply (out, in, g, n);
                        }

                        if (! add && d.numSamples > n)
                            juce::FloatVectorOperations::clear (out + n, d.numSamples - n);
                    });
}

void ReceiveNode::processFrame (float* frame, int numChannels) noexcept
{
    const float g = getGain();
    const bool add = addToSignal.getValue();
    numChannels = juce::jlimit (0, numFrameChannels, numChannels);

    for (int i = 0; i < numChannels; ++i)
        frame[i] = add ? frame[i] + frameSlot[(size_t) i] * g : frameSlot[(size_t) i] * g;
}

void ReceiveNode::reset() noexcept
{
    frameSlot.fill (0.0f);
    buffer.clear();
}

// ---------------------------------------------------------------------------------- choices

juce::StringArray getReceiveNodeIds (NodeBase* node)
{
    juce::StringArray ids;
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr)
        return ids;

    for (const auto& r : network->getListOfNodesWithType<OvraDspNodeBase<ReceiveNode>>())
        if (auto* n = r.get())
            ids.add (n->getValueTree().getProperty (PropertyIds::ID).toString());

    return ids;
}
} // namespace vennet::routing
