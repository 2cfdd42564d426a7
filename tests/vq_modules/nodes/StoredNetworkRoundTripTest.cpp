// Networks a script builds, saved and loaded again as a host restore does (the processor's
// networks written into a state and read back, then the same onInit run again): connections
// made in onInit stay one per target with the range the user edited, a stored open gate plays,
// a send named before its receive connects
// once the receive exists, and a network too deep to load again is refused while it is built.
#include "tests/scripting/api/ScriptApiTestHelpers.h"
#include "tests/support/MessageLoop.h"

#include "nodegraph/core/DspNetwork.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/routing/SendNode.h"

#include <cmath>

namespace StoredNetworkRoundTripTest
{
using namespace vennet;

/** Saves the processor's networks and reads them back, as a reload of its state does. */
void reload (ovra::test::ApiScriptTree& rig)
{
    // The state stays in memory as a tree and is not turned into bytes. Callers look their network
    // up again afterwards instead of keeping a pointer from before the reload.
    juce::ValueTree state ("Processor");
    rig.p->writeNetworks (state);
    rig.p->readNetworks (state);
}

int countTrees (const juce::ValueTree& root, const juce::Identifier& type)
{
    int n = 0;
    ovra::valuetree::forEach (root, [&] (juce::ValueTree& v)
    {
        n += v.hasType (type) ? 1 : 0;
        // Returning false lets the walk go on; the count needs the whole tree.
        return false;
    });
    return n;
}

// Reads channels 0 and 1, so the buffer must be stereo.
double peakOf (const juce::AudioSampleBuffer& b)
{
    return (double) juce::jmax (b.getMagnitude (0, 0, b.getNumSamples()), b.getMagnitude (1, 0, b.getNumSamples()));
}

TEST (StoredNetworkRoundTrip, ReloadsKeepOneModulationTargetPerConnectionWithItsEditedRange)
{
    ovra::test::ApiScriptTree rig;
    // The script is kept in a string because the same text is compiled seven times: once to build
    // the network and once after each of the six reloads.
    const juce::String onInit = "const var n = Engine.createDspNetwork(\"net\");\n"
                                "const var r = n.create(\"core.ramp\", \"r\");\n"
                                "r.setParent(n, -1);\n"
                                "const var g = n.create(\"core.gain\", \"g\");\n"
                                "g.setParent(n, -1);\n"
                                "g.getParameterReference(\"Gain\").addConnectionFrom(\"r\");\n";
    ASSERT_TRUE (rig.compile (onInit).result.wasOk());

    // The network is looked up on each call, since a reload may replace it. With several targets
    // the last one visited would be returned, which is why their number is checked separately.
    auto targetOf = [&rig]
    {
        juce::ValueTree found;
        ovra::valuetree::forEach (rig.p->findOrCreateNetwork ("net")->getValueTree(), [&] (juce::ValueTree& v)
        {
            if (v.hasType (PropertyIds::ModulationTarget))
                found = v;
            return false;
        });
        return found;
    };

    ASSERT_TRUE (targetOf().isValid());
    // This stands for the user's edit. If addConnectionFrom made the target anew on a later
    // compile, the -16 would be lost.
    targetOf().setProperty (PropertyIds::MaxValue, -16.0, nullptr);

    // A target added on every run would give two after the first reload and seven after the sixth.
    for (int i = 1; i <= 6; ++i)
    {
        SCOPED_TRACE ("reload " + juce::String (i));
        reload (rig);
        ASSERT_TRUE (rig.compile (onInit).result.wasOk());
        const auto tree = rig.p->findOrCreateNetwork ("net")->getValueTree();
        EXPECT_EQ (countTrees (tree, PropertyIds::ModulationTarget), 1);
        EXPECT_EQ ((double) targetOf().getProperty (PropertyIds::MaxValue), -16.0);
    }
}

TEST (StoredNetworkRoundTrip, AStoredOpenGatePlaysFromTheFirstBlockAfterLoad)
{
    ovra::test::ApiScriptTree rig;
    ASSERT_TRUE (rig.compile ("const var n = Engine.createDspNetwork(\"net\");\n"
                              "const var e = n.create(\"core.ramp_envelope\", \"e\");\n"
                              "e.setParent(n, -1);\n"
                              "e.getParameterReference(\"Gate\").setValueAndStoreAsync(1.0);\n")
                     .result.wasOk());
    // The script's value reaches the tree asynchronously. Saving before it is there would store
    // the gate's earlier value, so the message loop runs until the tree reads 1.
    ovra::test::runMessageLoopUntil ([&] { return (double) rig.p->findOrCreateNetwork ("net")->findNode ("e")->getParameter (0)->data["Value"] == 1.0; });
    reload (rig);

    // The script is not run again after the reload, so an open gate can only come from the stored
    // value.
    auto* network = rig.p->getActiveNetwork();
    ASSERT_NE (network, nullptr);
    network->prepareToPlay (44100.0, 512.0);
    juce::AudioSampleBuffer b (2, 512);

    // Four blocks of 512 samples last about 46 ms, and only the last is measured, which leaves the
    // envelope time to rise. The input is refilled each time because processing overwrites it.
    for (int block = 0; block < 4; ++block)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.5f, 512);

        ASSERT_TRUE (network->process (b, nullptr));
    }

    // Fully open, the envelope passes the constant 0.5 at a gain of one.
    EXPECT_NEAR (peakOf (b), 0.5, 1e-6);
}

// The order is the point here: the send is given the name "rx" while no such node exists, and
// nothing sets the connection again after the receive is created.
TEST (StoredNetworkRoundTrip, ASendNamedBeforeItsReceiveExistsConnectsOnceTheReceiveIsThere)
{
    ovra::test::ApiScriptTree rig;
    ASSERT_TRUE (rig.compile ("const var n = Engine.createDspNetwork(\"net\");\n"
                              "const var s = n.create(\"routing.send\", \"s\");\n"
                              "s.setParent(n, -1);\n")
                     .result.wasOk());
    auto* network = rig.p->findOrCreateNetwork ("net");
    network->prepareToPlay (44100.0, 512.0);
    ovra::test::runMessageLoopFor (50);
    rig.takeConsoleMessages();

    ASSERT_TRUE (rig.run ("s.set(\"Connection\", \"rx\");").wasOk());
    const auto said = rig.takeConsoleMessages();
    // The name that cannot be found yet is reported in exactly one line, and setting it is not a
    // script error.
    ASSERT_EQ (said.size(), 1) << said.joinIntoString ("\n");
    EXPECT_TRUE (said[0].contains ("\"rx\"")) << said[0];

    ASSERT_TRUE (rig.run ("const var x = n.create(\"routing.receive\", \"rx\");\nx.setParent(n, -1);\n"
                          "x.getParameterReference(\"Feedback\").setValueAndStoreAsync(1.0);")
                     .wasOk());
    // The cast gives null if "s" is missing or is not a send; the connection is then read from the
    // object itself, not from a property.
    auto* send = dynamic_cast<OvraDspNodeBase<routing::SendNode>*> (network->findNode ("s"));
    ASSERT_NE (send, nullptr);
    EXPECT_TRUE (send->getObject().isConnected());

    // A constant into the send comes out of the receive after it: the root chain runs the send
    // first, the receive adds what it got.
    juce::AudioSampleBuffer b (2, 512);
    double last = 0.0;

    for (int block = 0; block < 3; ++block)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.25f, 512);

        ASSERT_TRUE (network->process (b, nullptr));
        last = peakOf (b);
    }

    // The constant 0.25 passes through the chain even without a connection, so the limit lies just
    // above it. With the sent signal added in full, the peak would be near 0.5.
    EXPECT_GT (last, 0.26);
}

TEST (StoredNetworkRoundTrip, ANetworkTooDeepToLoadAgainIsRefusedWhereTheScriptBuildsIt)
{
    ovra::test::ApiScriptTree rig;
    // Each round hangs a new chain inside the one before, so the tree deepens with every step. The
    // refusal is expected at the setParent call, the script's sixth line, and not at create or at
    // a later load.
    const auto outcome = rig.compile ("const var n = Engine.createDspNetwork(\"net\");\n"
                                      "reg parent = n;\n"
                                      "for (i = 0; i < 200; i++)\n"
                                      "{\n"
                                      "    var c = n.create(\"container.chain\", \"c\" + i);\n"
                                      "    c.setParent(parent, -1);\n"
                                      "    parent = c;\n"
                                      "}\n");
    ASSERT_FALSE (outcome.result.wasOk());
    const auto message = outcome.result.getErrorMessage();
    EXPECT_TRUE (message.contains ("Line 6")) << message;
    EXPECT_TRUE (message.contains ("tree levels deep")) << message;

    // What was built before the refusal saves, passes the bounded reader and loads again whole.
    juce::ValueTree state ("Processor");
    // The failed compile leaves the network in the processor, with the chains nested up to the
    // refusal.
    rig.p->writeNetworks (state);
    // The bounded reader takes bytes, so the state is written in binary form first; this is where
    // a tree beyond its limits would be turned down.
    juce::MemoryOutputStream bytes;
    state.writeToStream (bytes);
    juce::Result read = juce::Result::ok();
    const auto parsed = ovra::BoundedTreeReader::readBinary (bytes.getData(), bytes.getDataSize(), read);
    ASSERT_TRUE (read.wasOk()) << read.getErrorMessage();
    ovra::test::ApiScriptTree other;
    ASSERT_TRUE (other.compile ("").result.wasOk());
    // Counted from the parsed tree before it is loaded, so the comparison below shows whether a
    // node was lost on the way in.
    const int built = countTrees (parsed, PropertyIds::Node);
    other.p->readNetworks (parsed);
    auto* loaded = other.p->getActiveNetwork();
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->getNumNodes(), built);
    // Without this floor, a refusal after only a few chains would satisfy the equality above just
    // as well.
    EXPECT_GT (built, 50);
}
} // namespace StoredNetworkRoundTripTest
