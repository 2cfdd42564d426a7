/*
 * Renders audio through a root chain of nodes and manages the set of networks a processor owns.
 * Parameter calls from the owner go through the handler to the network, which reads or writes the
 * slot of the current voice. Preparing holds the network's lock, and rendering skips a block
 * rather than wait for it. The holder keeps its networks by reference count and publishes the
 * active one through an atomic pointer, so ownership must be in place before the pointer is set
 * and the pointer cleared before the networks go.
 */
#include "nodegraph/DspNetwork.h"

namespace vennet
{
namespace
{
// Runs before the root chain is constructed, so that a "Node" child is there for it. A ValueTree
// is a shared handle: the added node also appears in the caller's tree, which is why the holder
// passes in a new tree or a copy.
juce::ValueTree withRootNode (juce::ValueTree networkData)
{
    if (! networkData.getChildWithName ("Node").isValid())
    {
        juce::ValueTree rootNode ("Node");
        rootNode.setProperty ("ID", networkData.getProperty ("ID"), nullptr);
        rootNode.setProperty ("FactoryPath", "container.chain", nullptr);
        networkData.appendChild (rootNode, nullptr);
    }

    return networkData;
}
} // namespace

// ---------------------------------------------------------------------------------- parameters

juce::Identifier DspNetwork::NetworkParameterHandler::getParameterId (int index) const
{
    // The root is held weakly, so once it is gone the handler answers with an empty id, a count of
    // 0 and a value of 0, and ignores writes.
    if (auto* r = root.get())
        if (auto* p = r->getParameter (index))
        {
            const auto id = p->data.getProperty ("ID").toString();

            if (id.isNotEmpty())
                return juce::Identifier (id);
        }

    return {};
}

int DspNetwork::NetworkParameterHandler::getNumParameters() const
{
    if (auto* r = root.get())
        return r->getNumParameters();

    return 0;
}

void DspNetwork::NetworkParameterHandler::setParameter (int index, float newValue)
{
    // Goes through the network instead of the parameter itself, because the network knows which
    // voice is current.
    if (auto* r = root.get())
        r->getRootNetwork().storeParameterValue (index, (double) newValue);
}

float DspNetwork::NetworkParameterHandler::getParameter (int index) const
{
    if (auto* r = root.get())
        return (float) r->getRootNetwork().getParameterValue (index);

    return 0.0f;
}

// ---------------------------------------------------------------------------------- network

DspNetwork::DspNetwork (const juce::ValueTree& networkData, bool isPoly)
    : data (withRootNode (networkData)),
      polyphonic (isPoly),
      root (new ChainNode (*this, data.getChildWithName ("Node"))),
      parameterHandler (root.get())
{
    // The lambda holds a plain pointer to this network, so it must not outlive it. A call without
    // arguments counts as false.
    setMethod ("setForwardControlsToParameters", [this] (const juce::var::NativeFunctionArgs& a) -> juce::var
               {
                   setForwardControlsToParameters (a.numArguments > 0 && (bool) a.arguments[0]);
                   return juce::var::undefined();
               });
}

DspNetwork::~DspNetwork()
{
    // Weak references are cut first, so nobody can reach the network through one while its members
    // are being destroyed.
    masterReference.clear();
    clear(); // the method refers to this network
}

void DspNetwork::prepareToPlay (double sampleRate, int blockSize)
{
    // An invalid rate leaves the previous settings in force, and a network that was never prepared
    // stays unprepared.
    if (sampleRate <= 0.0)
        return;

    // Waits for a block in progress to end; blocks that arrive during the preparation return false
    // from process.
    const juce::ScopedLock sl (lock);
    currentSampleRate = sampleRate;
    currentBlockSize = blockSize;
    root->prepare (sampleRate, blockSize, numChannels.load());
}

void DspNetwork::setNumChannels (int newNumChannels)
{
    numChannels.store (newNumChannels);

    // Before the first preparation the count is only remembered, and prepareToPlay picks it up
    // later. Afterwards the nodes are prepared again with the rate and block size already in use.
    if (isPrepared())
        prepareToPlay (currentSampleRate, currentBlockSize);
}

bool DspNetwork::process (juce::AudioSampleBuffer& buffer, const ovra::OvraEventBuffer* events) noexcept
{
    // The audio thread must not wait for a thread that is changing the network, so it only tries
    // the lock.
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
        return false;

    float* channels[16] = {};
    // A buffer of 20 channels has its first 16 processed and the other four left as they are; with
    // 2 channels, the remaining pointers stay null.
    const int n = juce::jmin (16, buffer.getNumChannels());

    for (int c = 0; c < n; ++c)
        channels[c] = buffer.getWritePointer (c);

    ProcessBlockData d;
    d.channels = channels;
    d.numChannels = n;
    d.numSamples = buffer.getNumSamples();
    d.events = events;
    // The channel array lives on this stack frame, so its address is valid only during this call.
    root->process (d);
    return true;
}

double DspNetwork::getParameterValue (int index) const noexcept
{
    if (! juce::isPositiveAndBelow (index, root->getNumParameters()))
        return 0.0;

    return root->getParameterValue (index);
}

void DspNetwork::storeParameterValue (int index, double value) noexcept
{
    if (auto* p = root->getParameter (index))
        p->value.store (getVoiceIndex(), value);
}

// ---------------------------------------------------------------------------------- holder

DspNetwork::Holder::Holder() = default;

DspNetwork::Holder::~Holder()
{
    masterReference.clear();
    // The published pointer is cleared before the networks are released, so getActiveNetwork
    // cannot return one that is already deleted.
    activeNetwork.store (nullptr);
    networks.clear();
    activeHolder = nullptr;
}

DspNetwork* DspNetwork::Holder::findOrCreateNetwork (const juce::String& id)
{
    DspNetwork* found = nullptr;

    for (auto* n : networks)
        if (n->getId() == id)
            found = n;

    if (found == nullptr)
    {
        juce::ValueTree v ("Network");
        v.setProperty ("ID", id, nullptr);
        // A new network has no sample rate yet; it must get a prepareToPlay call before isPrepared
        // answers true.
        found = networks.add (new DspNetwork (v, isPolyphonic()));
    }

    activeHolder = found;
    // The release store pairs with the acquire load in getActiveNetwork: a thread that sees the
    // pointer also sees the fully constructed network.
    activeNetwork.store (found, std::memory_order_release);
    return found;
}

juce::StringArray DspNetwork::Holder::listNetworkIds() const
{
    juce::StringArray ids;

    for (auto* n : networks)
        ids.add (n->getId());

    return ids;
}

void DspNetwork::Holder::saveNetworks (juce::ValueTree& v) const
{
    if (networks.isEmpty())
        return;

    juce::ValueTree child ("Networks");

    // A tree can have only one parent, and the copy also keeps later changes to the live network
    // out of the saved state.
    for (auto* n : networks)
        child.appendChild (n->getValueTree().createCopy(), nullptr);

    v.appendChild (child, nullptr);
}

void DspNetwork::Holder::restoreNetworks (const juce::ValueTree& v)
{
    const auto child = v.getChildWithName ("Networks");

    // Without a "Networks" child the tree is invalid and has no children, so the loop does
    // nothing.
    for (const auto& n : child)
    {
        if (! n.hasType ("Network"))
            continue;

        const auto id = n.getProperty ("ID").toString();

        // The list is read afresh for each entry, so of two saved networks with the same id only
        // the first is restored.
        if (listNetworkIds().contains (id))
            continue;

        // The copy separates the network from the saved tree. Restoring does not activate
        // anything: the active network stays as it was until findOrCreateNetwork is called.
        networks.add (new DspNetwork (n.createCopy(), isPolyphonic()));
    }
}
} // namespace vennet
