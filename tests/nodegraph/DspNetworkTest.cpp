/*
 * Creates networks by ID through a small holder and checks how they are stored, prepared,
 * processed and addressed per voice. A test node under the root makes the effects visible: it
 * scales audio by the root's first parameter and notes the voice index that is current when an
 * event arrives. Parameter handler and node both take the voice from the network, where a scoped
 * setter changes it for the length of a block. The audio test adds its parameter and node first,
 * then prepares the network and processes.
 */
#include "nodegraph/DspNetwork.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace DspNetworkTest
{
using namespace vennet;

/** Multiplies by the root's parameter 0 (for the current voice) and remembers the voice index
    of its last event; throws on events when asked. */
class ScaleNode : public NodeBase
{
public:
    explicit ScaleNode (DspNetwork& n) : NodeBase (n, juce::ValueTree ("Node")) {}

    void process (ProcessBlockData& d) override
    {
        const auto g = (float) getRootNetwork().getParameterValue (0);

        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::multiply (d.channels[c], g, d.numSamples);
    }

    void handleEvent (ovra::OvraEvent&) override
    {
        // Throws before the voice is noted, so lastEventVoice keeps the value of the last event
        // that went through.
        if (throwOnEvent)
            throw std::runtime_error ("failed");

        lastEventVoice = getRootNetwork().getVoiceIndex();
    }

    void prepare (double sampleRate, int, int) override { preparedRate = sampleRate; }

    bool throwOnEvent = false;
    // Starts at a value that no test here sets as a voice index, so an event that never arrived
    // can't pass for one that did.
    int lastEventVoice = -2;
    double preparedRate = 0.0;
};

struct TestHolder : public DspNetwork::Holder
{
    // In the initialiser the outer poly is the member and the inner one the parameter.
    explicit TestHolder (bool poly = false) : poly (poly) {}
    bool isPolyphonic() const override { return poly; }
    bool poly;
};

TEST (DspNetwork, HolderFindsOrCreatesNetworksByIdAndStoresThem)
{
    TestHolder h (true);
    EXPECT_EQ (h.getActiveNetwork(), nullptr);

    auto* a = h.findOrCreateNetwork ("a");
    auto* b = h.findOrCreateNetwork ("b");
    // The network asked for last is the active one. This goes for finding as well as creating: the
    // second request for "a" returns the same object and makes it active again.
    EXPECT_EQ (h.getActiveNetwork(), b);
    EXPECT_EQ (h.findOrCreateNetwork ("a"), a);
    EXPECT_EQ (h.getActiveNetwork(), a);
    EXPECT_EQ (h.listNetworkIds(), juce::StringArray ({ "a", "b" }));
    EXPECT_TRUE (a->isPolyphonic());

    const auto rootTree = a->getValueTree().getChildWithName ("Node");
    EXPECT_EQ (rootTree.getProperty ("FactoryPath").toString(), "container.chain");

    juce::ValueTree state ("Processor");
    h.saveNetworks (state);
    ASSERT_EQ (state.getChildWithName ("Networks").getNumChildren(), 2);

    TestHolder restored;
    restored.restoreNetworks (state);
    EXPECT_EQ (restored.listNetworkIds(), juce::StringArray ({ "a", "b" }));
    // Polyphony is taken from the holder and not from the saved state: "a" was saved by a
    // polyphonic holder and comes back monophonic in this one.
    EXPECT_FALSE (restored.getNetwork (0)->isPolyphonic());

    // No network, no child.
    juce::ValueTree empty ("Processor");
    TestHolder none;
    none.saveNetworks (empty);
    EXPECT_FALSE (empty.getChildWithName ("Networks").isValid());
}

TEST (DspNetwork, ProcessesInPlaceUnlessItsLockIsHeld)
{
    TestHolder h;
    auto& n = *h.findOrCreateNetwork ("n");
    n.getRootNode().addParameter ("Gain", 0.5);
    auto* node = new ScaleNode (n);
    n.getRootNode().addNode (node);

    // A sample rate of 0 leaves the network unprepared. The call with a real rate then reaches the
    // node.
    n.prepareToPlay (0.0, 512);
    EXPECT_FALSE (n.isPrepared());
    EXPECT_EQ (node->preparedRate, 0.0);
    n.prepareToPlay (44100.0, 512);
    EXPECT_EQ (node->preparedRate, 44100.0);

    // Seven samples are far fewer than the 512 announced, and no multiple of four, so the last one
    // is checked as well as the first.
    juce::AudioSampleBuffer b (2, 7);
    b.clear();
    juce::FloatVectorOperations::fill (b.getWritePointer (0), 1.0f, 7);
    juce::FloatVectorOperations::fill (b.getWritePointer (1), -2.0f, 7);

    EXPECT_TRUE (n.process (b, nullptr));
    EXPECT_FLOAT_EQ (b.getSample (0, 6), 0.5f);
    EXPECT_FLOAT_EQ (b.getSample (1, 0), -1.0f);

    // Another thread changes the network: the block passes unchanged.
    const juce::ScopedLock sl (n.getNetworkLock());
    bool processed = true;
    // The attempt has to come from another thread, because a juce::CriticalSection lets the thread
    // that holds it enter again. join() ensures that processed is written before it is read. A
    // second pass through the node would have left 0.25 in the buffer instead of 0.5.
    std::thread ([&] { processed = n.process (b, nullptr); }).join();
    EXPECT_FALSE (processed);
    EXPECT_FLOAT_EQ (b.getSample (0, 6), 0.5f);
}

TEST (DspNetwork, ParametersHoldOneValuePerVoice)
{
    TestHolder h (true);
    auto& n = *h.findOrCreateNetwork ("n");
    auto& handler = n.getParameterHandler();

    // No parameters: nothing to read or write.
    EXPECT_EQ (handler.getNumParameters(), 0);
    EXPECT_EQ (handler.getParameter (0), 0.0f);
    handler.setParameter (0, 1.0f);
    EXPECT_EQ (handler.getParameterId (0), juce::Identifier());

    n.getRootNode().addParameter ("Cutoff", 0.25);
    EXPECT_EQ (handler.getNumParameters(), 1);
    EXPECT_EQ (handler.getParameterId (0), juce::Identifier ("Cutoff"));
    EXPECT_EQ (handler.getParameterId (-1), juce::Identifier());
    EXPECT_EQ (handler.getParameter (-1), 0.0f);

    {
        // The store reaches voice 3 alone; the first voice keeps 0.25, as the read after this
        // block shows.
        DspNetwork::ScopedVoiceSetter sv (n, 3);
        handler.setParameter (0, 0.75f);
        EXPECT_FLOAT_EQ (handler.getParameter (0), 0.75f);
    }

    // Outside a voice the first voice's value is read; a store there sets every voice.
    EXPECT_FLOAT_EQ (handler.getParameter (0), 0.25f);
    handler.setParameter (0, 0.5f);
    // Voice 3 held 0.75 until the store outside a voice replaced it with 0.5.
    DspNetwork::ScopedVoiceSetter sv (n, 3);
    EXPECT_FLOAT_EQ (handler.getParameter (0), 0.5f);
}

TEST (DspNetwork, VoiceSetterRestoresTheIndexWhenTheCallThrows)
{
    TestHolder h (true);
    auto& n = *h.findOrCreateNetwork ("n");
    auto* node = new ScaleNode (n);
    n.getRootNode().addNode (node);
    // An index set beforehand shows that the setter goes back to the previous value and not to a
    // fixed default.
    n.setVoiceIndex (2);

    {
        DspNetwork::ScopedVoiceSetter sv (n, 5);
        ovra::OvraEvent e;
        n.getRootNode().handleEvent (e);
    }

    EXPECT_EQ (node->lastEventVoice, 5);
    EXPECT_EQ (n.getVoiceIndex(), 2);

    node->throwOnEvent = true;

    EXPECT_THROW (
        {
            DspNetwork::ScopedVoiceSetter sv (n, 7);
            ovra::OvraEvent e;
            n.getRootNode().handleEvent (e);
        },
        std::runtime_error);

    // The exception left the block while sv was alive, so its destructor put back 2 during
    // unwinding.
    EXPECT_EQ (n.getVoiceIndex(), 2);
}

TEST (DspNetwork, ScriptsSwitchTheForwardingOfControls)
{
    TestHolder h;
    auto* n = h.findOrCreateNetwork ("n");
    juce::var object (n);
    EXPECT_FALSE (n->forwardsControlsToParameters());

    juce::var args[] = { true };
    // Called by name through the var, the way a script reaches it, so the method has to stay
    // registered under exactly this name.
    object.invoke ("setForwardControlsToParameters", args, 1);
    EXPECT_TRUE (n->forwardsControlsToParameters());
}
} // namespace DspNetworkTest
