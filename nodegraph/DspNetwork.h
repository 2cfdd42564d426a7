#pragma once

#include "nodegraph/NodeBase.h"
#include "vq_core/processor/ScriptParameterHandler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace vennet
{
/** A network of processing nodes with one root chain ("container.chain"). Its owner (a script
    processor, the Holder below) renders through it on the audio thread; scripts receive it as an
    object with the method setForwardControlsToParameters.

    Threads: created, changed and prepared on the message or script thread; process and the voice
    index on the audio thread. process takes the network's lock by try-lock only: while another
    thread holds it (a change of the network), the block passes unchanged. */
class DspNetwork : public juce::DynamicObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DspNetwork>;

    class Holder;
    class NetworkParameterHandler;
    class ScopedVoiceSetter;

    /** The root's parameters as the owner's parameters. */
    class NetworkParameterHandler : public ovra::ScriptParameterHandler
    {
    public:
        explicit NetworkParameterHandler (NodeBase* rootNode) : root (rootNode) {}

        juce::Identifier getParameterId (int index) const override;
        int getNumParameters() const override;
        void setParameter (int index, float newValue) override;
        float getParameter (int index) const override;

    private:
        juce::WeakReference<NodeBase> root;
    };

    /** While it lives, the network's voice index is the given voice; its end restores the previous
        index, also when the call in between throws. */
    class ScopedVoiceSetter
    {
    public:
        ScopedVoiceSetter (DspNetwork& n, int voiceIndex) noexcept : network (n), previous (n.getVoiceIndex())
        {
            network.setVoiceIndex (voiceIndex);
        }

        ~ScopedVoiceSetter() { network.setVoiceIndex (previous); }

    private:
        DspNetwork& network;
        const int previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedVoiceSetter)
    };

    /** A network from a "Network" tree (property "ID"); a root "Node" of factory path
        "container.chain" is added to the tree when it has none. */
    DspNetwork (const juce::ValueTree& networkData, bool polyphonic);
    ~DspNetwork() override;

    juce::String getId() const { return data.getProperty ("ID").toString(); }
    const juce::ValueTree& getValueTree() const noexcept { return data; }
    bool isPolyphonic() const noexcept { return polyphonic; }

    ChainNode& getRootNode() noexcept { return *root; }

    /** Held while the network is changed; process try-locks it. */
    juce::CriticalSection& getNetworkLock() noexcept { return lock; }

    /** The voice whose state the nodes use; -1 while no voice is being rendered. */
    int getVoiceIndex() const noexcept { return voiceIndex.load (std::memory_order_relaxed); }
    void setVoiceIndex (int index) noexcept { voiceIndex.store (index, std::memory_order_relaxed); }

    /** Prepares every node; does nothing for a sample rate not above 0. */
    void prepareToPlay (double sampleRate, int blockSize);
    bool isPrepared() const noexcept { return currentSampleRate > 0.0; }
    double getSampleRate() const noexcept { return currentSampleRate; }
    int getBlockSize() const noexcept { return currentBlockSize; }

    void setNumChannels (int newNumChannels);
    int getNumChannels() const noexcept { return numChannels.load(); }

    /** Processes the buffer in place (at most 16 channels) under the network's lock (try-lock);
        audio thread. Returns false when the lock was busy and nothing was processed. */
    bool process (juce::AudioSampleBuffer& buffer, const ovra::OvraEventBuffer* events) noexcept;

    /** The root's parameters. */
    int getNumParameters() const noexcept { return root->getNumParameters(); }

    /** The value for the current voice (slot 0 outside a voice); 0 out of range. */
    double getParameterValue (int index) const noexcept;

    /** Stores the value for the current voice (every voice outside one); nothing out of range. */
    void storeParameterValue (int index, double value) noexcept;

    NetworkParameterHandler& getParameterHandler() noexcept { return parameterHandler; }

    /** Whether the network's parameters stand in for the owner's interface controls. */
    bool forwardsControlsToParameters() const noexcept { return forwardControls.load(); }
    void setForwardControlsToParameters (bool shouldForward) noexcept { forwardControls.store (shouldForward); }

private:
    juce::ValueTree data;
    const bool polyphonic;
    juce::CriticalSection lock;
    juce::ReferenceCountedObjectPtr<ChainNode> root;
    NetworkParameterHandler parameterHandler;
    std::atomic<int> voiceIndex { -1 };
    std::atomic<int> numChannels { 2 };
    std::atomic<bool> forwardControls { false };
    double currentSampleRate = 0.0;
    int currentBlockSize = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DspNetwork)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DspNetwork)
};

/** The side of a processor that owns networks. It keeps them for its life; the active one is the
    network most recently found or created. Networks are found or created on the message or script
    thread; the audio thread reads the active network through getActiveNetwork. */
class DspNetwork::Holder
{
public:
    Holder();
    virtual ~Holder();

    /** Whether new networks are polyphonic (the per-voice script kinds answer true). */
    virtual bool isPolyphonic() const { return false; }

    /** The module id of the owner. */
    virtual juce::String getNetworkHolderId() const { return {}; }

    /** The network of that id, created when there is none; it becomes the active network. */
    DspNetwork* findOrCreateNetwork (const juce::String& id);

    juce::StringArray listNetworkIds() const;

    /** The active network or null; any thread. */
    DspNetwork* getActiveNetwork() const noexcept { return activeNetwork.load (std::memory_order_acquire); }

    int getNumNetworks() const noexcept { return networks.size(); }
    DspNetwork* getNetwork (int index) const noexcept { return networks[index].get(); }

    /** Writes a "Networks" child holding every network's tree (only when there is one). */
    void saveNetworks (juce::ValueTree& v) const;

    /** Recreates the networks of a "Networks" child (networks already held are kept). */
    void restoreNetworks (const juce::ValueTree& v);

private:
    juce::ReferenceCountedArray<DspNetwork> networks;
    DspNetwork::Ptr activeHolder;
    std::atomic<DspNetwork*> activeNetwork { nullptr };

    JUCE_DECLARE_WEAK_REFERENCEABLE (Holder)
    JUCE_DECLARE_NON_COPYABLE (Holder)
};
} // namespace vennet
