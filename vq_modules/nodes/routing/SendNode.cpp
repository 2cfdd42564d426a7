#include "vq_modules/nodes/routing/SendNode.h"

#include "nodegraph/export/HardcodedNode.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/routing/SendBaseComponent.h"

namespace vennet::routing
{
// ---------------------------------------------------------------------------------- "Connection"

SendNode::ConnectionNodeProperty::ConnectionNodeProperty (SendNode& owner)
    : NodeProperty (PropertyIds::Connection, juce::String(), false), sendNode (owner)
{
}

SendNode::ConnectionNodeProperty::~ConnectionNodeProperty() = default;

void SendNode::ConnectionNodeProperty::postInit (NodeBase*)
{
    listener.setCallback (d, { PropertyIds::Value }, ovra::valuetree::AsyncMode::Synchronously,
                          [this] (const juce::Identifier& id, const juce::var& value) { updateConnection (id, value); });
}

void SendNode::ConnectionNodeProperty::updateConnection (const juce::Identifier&, const juce::var& newValue)
{
    auto* parent = sendNode.parentNode.get();
    const auto text = newValue.toString();
    OvraDspBase* target = nullptr;

    if (parent != nullptr)
    {
        // Inside a compiled network the receive node is one of its registered objects.
        if (auto* compiled = parent->asHardcodedNode())
            target = compiled->findRegisteredNode (text);
        else if (auto* network = parent->getRootNetwork())
            if (auto* r = dynamic_cast<OvraDspNodeBase<ReceiveNode>*> (network->findNode (text)))
                target = &r->getObject();
    }

    sendNode.connectTo (target);

    if (target != nullptr || text.isEmpty() || parent == nullptr)
        return;

    // While a stored network is being built its receive node may simply come later; in a
    // running network the name is a mistake or a step ahead, and either way the author hears it.
    if (auto* network = parent->getRootNetwork(); network != nullptr && network->isPrepared() && parent->asHardcodedNode() == nullptr)
        network->log (parent->readId() + ": no receive node \"" + text + "\" yet; the send connects once one exists");
}

void SendNode::ConnectionNodeProperty::retry()
{
    if (! d.isValid())
        return;

    const auto value = d.getProperty (PropertyIds::Value);

    if (value.toString().isNotEmpty())
    {
        auto* parent = sendNode.parentNode.get();
        auto* network = parent != nullptr ? parent->getRootNetwork() : nullptr;
        OvraDspBase* target = nullptr;

        if (parent != nullptr && parent->asHardcodedNode() != nullptr)
            target = parent->asHardcodedNode()->findRegisteredNode (value.toString());
        else if (network != nullptr)
            if (auto* r = dynamic_cast<OvraDspNodeBase<ReceiveNode>*> (network->findNode (value.toString())))
                target = &r->getObject();

        if (target != nullptr)
            sendNode.connectTo (target);
    }
}

// ---------------------------------------------------------------------------------- send node

SendNode::SendNode() = default;

SendNode::~SendNode()
{
    {
        const ScopedLinkChange change (getNetwork());

        if (auto* r = receive.get())
            r->connected.store (false, std::memory_order_relaxed);

        receive = nullptr;
    }

    masterReference.clear();
}

void SendNode::addParameters (ParameterDataArray&)
{
    // Inside a compiled network the property binds only once the network has registered this
    // object, which it does while it collects the parameters: the retry.
    connection.initialise (nullptr, nullptr);
}

void SendNode::initialise (NodeBase* node)
{
    if (node != nullptr)
        parentNode = node;

    connection.initialise (node, this);
}

void SendNode::prepare (PrepareSpecs)
{
    linkWhileUnlinked();
}

void SendNode::linkWhileUnlinked()
{
    if (receive.get() == nullptr)
        connection.retry();
}

juce::Component* SendNode::createDisplay (ovra::PooledUIUpdater* updater)
{
    return new SendBaseComponent (this, updater);
}

DspNetwork* SendNode::getNetwork() const
{
    auto* parent = parentNode.get();
    return parent != nullptr ? parent->getRootNetwork() : nullptr;
}

void SendNode::connectTo (OvraDspBase* target)
{
    auto* r = dynamic_cast<ReceiveNode*> (target);
    const ScopedLinkChange change (getNetwork());

    if (auto* old = receive.get())
        old->connected.store (false, std::memory_order_relaxed);

    receive = r;

    if (r != nullptr)
        r->connected.store (true, std::memory_order_relaxed);
}

ReceiveNode* SendNode::getReceiveNode() const
{
    const juce::ScopedLock sl (ScopedLinkChange::getDisplayLock());
    return receive.get();
}

bool SendNode::isConnected() const
{
    return getReceiveNode() != nullptr;
}

juce::Colour SendNode::getColour() const
{
    const juce::ScopedLock sl (ScopedLinkChange::getDisplayLock());

    if (auto* r = receive.get())
        return r->getColour();

    return juce::Colour (0x00000000);
}

// The rendering thread holds the network lock, under which alone the link changes.

void SendNode::process (ProcessBlockData& d) noexcept
{
    auto* r = receive.get();

    if (r == nullptr)
        return;

    auto& b = r->buffer;
    const int numChannels = juce::jmin (d.numChannels, b.getNumChannels());
    const int n = juce::jmin (d.numSamples, b.getNumSamples());

    if (n <= 0)
        return;

    forEachChannel (numChannels, [&] (int c) { juce::FloatVectorOperations::copy (b.getWritePointer (c), d.data[c], n); });
}

void SendNode::processFrame (float* frame, int numChannels) noexcept
{
    auto* r = receive.get();

    if (r == nullptr)
        return;

    numChannels = juce::jlimit (0, ReceiveNode::numFrameChannels, numChannels);

    for (int i = 0; i < numChannels; ++i)
        r->frameSlot[(size_t) i] = frame[i];
}
} // namespace vennet::routing
