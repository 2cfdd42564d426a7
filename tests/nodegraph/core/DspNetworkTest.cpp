/*
 * Builds small node networks in a test rig, drives them through their holder, their own calls and
 * the script engine, and compares the outcome with values known in advance. Saved state leaves
 * through writeNetworks as a "Networks" child and comes back through readNetworks, so the
 * round-trip and damaged-input tests edit or build such trees by hand. Rendering has an order:
 * prepareToPlay sets the block size, and only then does a block get through. Calls that reach a
 * probe node are counted in probeLog(), which lives outside the rig and is therefore cleared
 * before a render whose count is checked.
 */
#include "tests/nodegraph/NodeGraphTestHelpers.h"

#include "pools/ValueTreeConverters.h"
#include "vq_core/data/VariantBuffer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace DspNetworkTest
{
using namespace vennet;
using namespace vennet::test;

// Turns a thrown juce::String into a return value, so a test can compare the message. An empty
// result means that f returned normally; an exception of another type is not caught here and
// passes on to the caller.
juce::String errorOfCall (std::function<void()> f)
{
    try
    {
        f();
    }
    catch (const juce::String& s)
    {
        return s;
    }

    return {};
}

// ---------------------------------------------------------------------------------- holder

TEST (NetworkHolder, FindsNetworksByIdAndTheLastCreatedStaysActive)
{
    // The rig arrives with the network "fx" already created and active, which is why the list at
    // the end starts with "fx" although this test only creates "a" and "b".
    NetworkRig t;
    auto& h = *t.p;
    auto* fx = h.getActiveNetwork();
    ASSERT_NE (fx, nullptr);
    EXPECT_EQ (h.findOrCreateNetwork ("fx"), fx);

    auto* a = h.findOrCreateNetwork ("a");
    auto* b = h.findOrCreateNetwork ("b");
    EXPECT_EQ (h.getActiveNetwork(), b);
    EXPECT_EQ (h.findOrCreateNetwork ("a"), a);
    EXPECT_EQ (h.getActiveNetwork(), b) << "a lookup leaves the active network";
    // The list keeps the order of creation: looking "a" up again neither moved it nor added a
    // second entry.
    EXPECT_EQ (h.listNetworkIds(), juce::StringArray ({ "fx", "a", "b" }));
}

TEST (NetworkHolder, WritesNoChildWithoutNetworksAndAnEmptyChildRemovesThemAll)
{
    // This test needs a holder with no network at all, so it compiles an empty script instead of
    // using NetworkRig, which brings "fx" along.
    ovra::test::ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());

    juce::ValueTree state ("State");
    t.p->writeNetworks (state);
    EXPECT_EQ (state.getNumChildren(), 0);

    // Gives the two reads below something to keep or to remove; with an empty holder both would
    // pass without proving anything.
    t.p->findOrCreateNetwork ("x");
    juce::ValueTree keep ("State");
    t.p->readNetworks (keep);
    EXPECT_EQ (t.p->getNumNetworks(), 1) << "a state without networks keeps them";

    juce::ValueTree empty ("State");
    // A "Networks" child that is present but empty stands for a saved state of zero networks and
    // clears the holder, whereas a missing child says nothing about networks and changes nothing.
    empty.appendChild (juce::ValueTree ("Networks"), nullptr);
    t.p->readNetworks (empty);
    EXPECT_EQ (t.p->getNumNetworks(), 0);
    EXPECT_EQ (t.p->getActiveNetwork(), nullptr);
}

TEST (NetworkHolder, SaveLoadSaveKeepsTheTreesWithTheirDefaultsAndTheRenamedRoot)
{
    NetworkRig t;
    t.add ("test.gain", "g");
    t.network ("second");

    juce::ValueTree first ("State");
    t.p->writeNetworks (first);
    const auto stored = first.getChildWithName ("Networks");
    ASSERT_EQ (stored.getNumChildren(), 2);

    // The first index picks the network "fx", the second its root node. The root carries the ID
    // "fx1", so that it differs from the ID of its network.
    const auto root = stored.getChild (0).getChild (0);
    EXPECT_EQ (root["ID"].toString(), "fx1");
    EXPECT_EQ ((int) root["NumChannels"], 2);
    EXPECT_EQ ((int) root["CommentWidth"], 300);
    EXPECT_TRUE (root.hasProperty ("Comment"));
    EXPECT_DOUBLE_EQ ((double) root["BypassRampTimeMs"], 20.0);

    // Reading into the same holder replaces its networks. If they were added instead, the second
    // save would hold four of them and the comparison below would fail.
    t.p->readNetworks (first);
    EXPECT_EQ (t.p->getActiveNetwork()->getId(), "second") << "the last network read is active";

    juce::ValueTree second ("State");
    t.p->writeNetworks (second);
    // isEquivalentTo compares types, properties and children all the way down. Defaults must
    // therefore be in the tree by the first save; one that was only added on loading would make
    // the second save larger.
    EXPECT_TRUE (second.isEquivalentTo (first)) << second.toXmlString();
}

TEST (NetworkHolder, XmlTextValuesReadAsTheNumbersAndStatesTheySpell)
{
    NetworkRig t;
    t.add ("test.gain", "g");
    juce::ValueTree state ("State");
    t.p->writeNetworks (state);

    auto xml = state.toXmlString();
    // Adds the bypass state as text, the way a stored XML file would carry it. The match includes
    // both quotes, so longer IDs that merely begin with g stay untouched.
    xml = xml.replace ("ID=\"g\"", "ID=\"g\" Bypassed=\"1\"");
    juce::Result r = juce::Result::ok();
    const auto back = readNetworkTree (xml, r);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    // Makes sure the premise holds: after the trip through XML the channel count is the string
    // "2", not an int. Without this the checks below could pass on a value that was a number all
    // along.
    ASSERT_TRUE (back.getChildWithName ("Networks").getChild (0).getChild (0)["NumChannels"].isString());

    t.p->readNetworks (back);
    auto& n = *t.p->getActiveNetwork();
    EXPECT_EQ (n.getRootNode()->readNumChannels(), 2);
    auto* g = n.findNode ("g");
    ASSERT_NE (g, nullptr);
    EXPECT_TRUE (g->isBypassed());
    EXPECT_TRUE (g->isBypassedForRendering());

    n.prepareToPlay (44100.0, 64);
    // The count is parsed at the root but checked at the gain inside it, which shows that
    // preparing the network hands the two channels down to the child.
    EXPECT_EQ (dynamic_cast<GainNode*> (g)->prepared.numChannels, 2);
}

// ---------------------------------------------------------------------------------- IDs, create and get

TEST (DspNetwork, UniqueIdsIncreaseTheTrailingNumber)
{
    NetworkRig t;
    auto& n = t.network();

    for (auto id : { "gain", "gain1", "gain9", "gain0", "x-3" })
        ASSERT_NE (t.add ("test.gain", id), nullptr) << id;

    struct Case
    {
        const char* id;
        const char* expected;
    };

    // Counting starts at the number that ends the ID and goes up to the first free one. "gain" has
    // none, "gain1" is taken, so it becomes "gain2"; "gain9" moves to 10. In "x-3" the minus
    // belongs to the number, and -3 + 1 gives "x-2". The 0 of "gain0" is treated as part of the
    // name, so a 1 is appended. "fx" skips "fx1", the ID of the root.
    const Case cases[] = { { "gain", "gain2" }, { "gain1", "gain2" }, { "gain9", "gain10" },
                           { "gain0", "gain01" }, { "x-3", "x-2" }, { "free", "free" }, { "fx", "fx2" } };

    for (const auto& c : cases)
    {
        juce::StringArray used;
        EXPECT_EQ (n.makeUniqueId (c.id, used), c.expected) << c.id;
    }

    // The network itself holds "gain" and "gain1", and the list adds "gain2", so 3 is the first
    // number free in both places.
    juce::StringArray used { "gain2" };
    EXPECT_EQ (n.makeUniqueId ("gain", used), "gain3") << "IDs handed out before are taken too";
}

TEST (DspNetwork, ATreeWhoseNodesShareIdsIsBuiltWithTheIdsASearchFromNothingGives)
{
    // A restored tree's IDs in tree order for its children's IDs: each child takes the first free
    // number after its own while earlier children, and IDs given before, stay taken.
    struct Case
    {
        std::vector<const char*> ids, expected;
    };

    // In the fourth row the second g5 becomes g6, the second g becomes g1, and the last g5 finds 5
    // and 6 taken and ends as g7. In the second row g2 keeps its own ID, so the last g passes over
    // 1 and 2 to g3.
    const Case cases[] = {
        { { "g", "g", "g", "g" }, { "g", "g1", "g2", "g3" } },
        { { "g", "g", "g2", "g" }, { "g", "g1", "g2", "g3" } },
        { { "g1", "g1", "g", "g", "g" }, { "g1", "g2", "g", "g3", "g4" } },
        { { "g5", "g5", "g", "g", "g5" }, { "g5", "g6", "g", "g1", "g7" } },
        { { "g0", "g0", "x-3", "x-3", "x-3" }, { "g0", "g01", "x-3", "x-2", "x-1" } },
    };

    for (const auto& c : cases)
    {
        // Each row gets a fresh network, because IDs handed out for an earlier row would still be
        // taken and shift the numbers.
        NetworkRig t;
        auto chain = nodeTree ("c", "container.chain");
        auto nodes = chain.getOrCreateChildWithName (PropertyIds::Nodes, nullptr);

        for (auto id : c.ids)
            nodes.appendChild (nodeTree (id, "test.gain"), nullptr);

        // The IDs are corrected in the tree passed in, not in a copy, so the loop below can read
        // the results straight from nodes.
        ASSERT_NE (t.network().createNodesFromTree (false, chain, true), nullptr);

        juce::StringArray built, expected;

        for (const auto& child : nodes)
            built.add (child.getProperty (PropertyIds::ID).toString());

        for (auto id : c.expected)
            expected.add (id);

        EXPECT_EQ (built.joinIntoString (","), expected.joinIntoString (","));
    }

    // Children are built before their container, so a container sharing their ID comes after them.
    NetworkRig t;
    // Three nodes ask for "g": the first child keeps it, the second becomes g1, and the container,
    // built last, gets g2.
    auto outer = nodeTree ("g", "container.chain");
    auto nodes = outer.getOrCreateChildWithName (PropertyIds::Nodes, nullptr);
    nodes.appendChild (nodeTree ("g", "test.gain"), nullptr);
    nodes.appendChild (nodeTree ("g", "test.gain"), nullptr);

    ASSERT_NE (t.network().createNodesFromTree (false, outer, true), nullptr);
    EXPECT_EQ (outer.getProperty (PropertyIds::ID).toString(), "g2");
    EXPECT_EQ (nodes.getChild (1).getProperty (PropertyIds::ID).toString(), "g1");
}

TEST (DspNetwork, CreateDerivesRefusesAndReusesIds)
{
    NetworkRig t;
    auto& n = t.network();
    // The network already holds its root, so the later checks count from here instead of from
    // zero.
    const int before = n.getNumNodes();

    // With no ID given, the part of the path after the dot serves as one: "test.gain" gives
    // "gain", and the next request finds that taken and gives "gain1".
    auto* first = dynamic_cast<NodeBase*> (n.create ("test.gain", "").getObject());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->readId(), "gain");
    EXPECT_FALSE (first->getValueTree().getParent().isValid()) << "a created node stands free";

    auto* second = dynamic_cast<NodeBase*> (n.create ("test.gain", "").getObject());
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->readId(), "gain1");

    EXPECT_EQ (n.create ("test.probe", "gain").getObject(), first) << "a taken ID gives its node, whatever the path";

    // The ID "z" is free, so a null result can only come from the path: an unknown factory, a
    // missing or empty node name, an empty path or an unknown node. The unchanged count shows that
    // a refused create leaves no node behind.
    for (auto path : { "nope.gain", "test", "test.", "", "test.unknown" })
    {
        EXPECT_EQ (n.create (path, "z").getObject(), nullptr) << path;
        EXPECT_EQ (n.getNumNodes(), before + 2) << path;
    }
}

TEST (DspNetwork, GetAnswersTheRootForItsOwnIdAndNodesAsThey)
{
    NetworkRig t;
    auto* g = t.add ("test.gain", "g");
    auto& n = t.network();

    // The network is called "fx" and its root "fx1"; both names lead to the root.
    EXPECT_EQ (n.get ("fx").getObject(), n.getRootNode());
    EXPECT_EQ (n.get ("fx1").getObject(), n.getRootNode());
    EXPECT_EQ (n.get (juce::var (g)).getObject(), g);
    EXPECT_TRUE (n.get ("").isVoid());
    EXPECT_TRUE (n.get ("unknown").isVoid());

    // The same through the script.
    EXPECT_EQ (t.eval ("n.get(\"g\")").getObject(), g);
    EXPECT_TRUE (t.eval ("n.get(\"\")").isVoid());
}

// ---------------------------------------------------------------------------------- the script interface

/** A network "fx" with a gain of 0.5, prepared by the script for 128 samples. */
struct ScriptRenderRig : public NetworkRig
{
    // Uses EXPECT because the fatal ASSERT macros return from the enclosing function, which Google
    // Test does not allow inside a constructor.
    ScriptRenderRig()
    {
        add ("test.gain", "g");
        EXPECT_EQ (errorOf ("n.prepareToPlay(44100.0, 128);"), "");
    }
};

TEST (DspNetworkScript, ProcessBlockRendersTheRootOnTheBuffersAsTheClosedFormSays)
{
    ScriptRenderRig t;
    ASSERT_EQ (t.errorOf ("const var a = Buffer.create(128); const var b = Buffer.create(128);"
                          "for (i = 0; i < 128; i++) { a[i] = Math.sin(0.05 * i); b[i] = 1.0 - i / 64.0; }"
                          "n.processBlock([a, b]);"),
               "");

    // These are the script's own buffers. processBlock writes its output over its input, so the
    // halved signal is found here without a return value.
    auto* a = juce::VariantBuffer::getBuffer (t.eval ("a"));
    auto* b = juce::VariantBuffer::getBuffer (t.eval ("b"));
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    double worst = 0.0;

    for (int i = 0; i < 128; ++i)
    {
        worst = std::max (worst, std::abs (a->getReadPointer()[i] - 0.5 * std::sin (0.05 * i)));
        worst = std::max (worst, std::abs (b->getReadPointer()[i] - 0.5 * (1.0 - i / 64.0)));
    }

    // The expected values are computed in double while the buffers hold floats, so the bound
    // leaves room for float rounding, which is below 1e-7 for samples up to 1.
    EXPECT_LT (worst, 1e-6);
}

TEST (DspNetworkScript, BadBufferListsRaiseAnErrorAndLeaveTheAudioAlone)
{
    struct Case
    {
        juce::String buffers;
        juce::String error;
    };

    juce::String seventeen;

    // The buffers are equally long and shorter than the prepared block, so their number, one above
    // the limit of 16, is the only thing wrong with this list.
    for (int i = 0; i < 17; ++i)
        seventeen << (i > 0 ? ", " : "") << "Buffer.create(16)";

    // Each row breaks one rule: equal lengths, at most 16 channels, buffers only, and no more
    // samples than were prepared. Elements are counted from 0, so the 3 in the third row is
    // element 1.
    const Case cases[] = { { "Buffer.create(128), Buffer.create(128), Buffer.create(64)", "Buffer mismatch" },
                           { seventeen, "17 buffers, at most 16" },
                           { "Buffer.create(128), 3", "element 1 is not a buffer" },
                           { "Buffer.create(256)", "more than the prepared block of 128" } };

    for (const auto& c : cases)
    {
        ScriptRenderRig t;
        // Fills the buffers with 1.0 and skips the plain number in the third row, which has no
        // length. A list that was rendered in spite of the error would show 0.5 after the gain.
        ASSERT_EQ (t.errorOf ("const var list = [" + c.buffers + "];"
                              "for (b in list) { if (isDefined(b.length)) { for (i = 0; i < b.length; i++) b[i] = 1.0; } }"),
                   "");

        EXPECT_TRUE (t.errorOf ("n.processBlock(list);").contains (c.error)) << c.error;
        EXPECT_EQ (probeLog().processCalls.load(), 0);

        auto* first = juce::VariantBuffer::getBuffer (t.eval ("list[0]"));
        ASSERT_NE (first, nullptr);

        for (int i = 0; i < first->getNumSamples(); ++i)
            ASSERT_EQ (first->getReadPointer()[i], 1.0f) << c.error << " at " << i;
    }
}

TEST (DspNetworkScript, AnEmptyArrayCallsTheRootWithNoChannelsAndAnUnpreparedNetworkRefuses)
{
    NetworkRig t;
    t.add ("test.probe", "p");
    probeLog().clear();

    // Before prepareToPlay a script gets an error for trying to render, not silent output, and the
    // probe is never reached.
    EXPECT_TRUE (t.errorOf ("n.processBlock([Buffer.create(8)]);").contains ("not prepared"));
    EXPECT_EQ (probeLog().processCalls.load(), 0);

    // A fractional block size is cut down, not rounded: 511.9 becomes 511.
    EXPECT_EQ (t.errorOf ("n.prepareToPlay(44100.0, 511.9);"), "");
    EXPECT_EQ (t.network().getPreparedBlockSize(), 511);

    // An empty array is a valid call. The tree is still walked once, with 0 channels and 0
    // samples, so a node has to cope with both being zero.
    EXPECT_EQ (t.errorOf ("n.processBlock([]);"), "");
    EXPECT_EQ (probeLog().processCalls.load(), 1);
    EXPECT_EQ (probeLog().lastChannels.load(), 0);
    EXPECT_EQ (probeLog().lastSamples.load(), 0);

    EXPECT_EQ (t.errorOf ("n.processBlock(5);"), "") << "no array: nothing, no error";
    EXPECT_EQ (probeLog().processCalls.load(), 1);
}

TEST (DspNetworkScript, PrepareRefusesValuesThatAreNotSizesAndForwardingDefaultsToOn)
{
    ScriptRenderRig t;
    auto& n = t.network();
    EXPECT_TRUE (n.isForwardingControlsToParameters());

    // Zero, a negative number, NaN and infinity as the sample rate. The block size of 64 differs
    // from the prepared 128, so a call that took effect in spite of its rate would show in the
    // check below.
    for (auto args : { "0, 64", "-1, 64", "Math.sqrt(-1), 64", "1.0 / 0.0, 64" })
        EXPECT_EQ (t.errorOf ("n.prepareToPlay(" + juce::String (args) + ");"), "") << args;

    EXPECT_EQ (n.getPreparedBlockSize(), 128) << "ignored sample rates";

    t.takeConsoleMessages();

    // A size beyond the int range, a negative one and NaN. A refusal is a console message, not a
    // script error, and the earlier preparation stays in force.
    for (auto args : { "44100, 1e30", "44100, -5", "44100, Math.sqrt(-1)" })
    {
        EXPECT_EQ (t.errorOf ("n.prepareToPlay(" + juce::String (args) + ");"), "") << args;
        EXPECT_TRUE (t.consoleHas ({ "fx", "refused the block size" })) << args;
        EXPECT_EQ (n.getPreparedBlockSize(), 128) << args;
    }

    EXPECT_EQ (t.errorOf ("n.setForwardControlsToParameters(false);"), "");
    EXPECT_FALSE (n.isForwardingControlsToParameters());
}

TEST (DspNetworkScript, AfterTheHolderIsGoneTheMethodsSayItsParentIsDeleted)
{
    // Both references are declared outside the inner block, so the network and the node outlive
    // the rig that made them.
    DspNetwork::Ptr kept;
    NodeBase::Ptr node;

    {
        NetworkRig t;
        node = t.add ("test.gain", "g");
        kept = t.p->getActiveNetwork();
        auto* chain = t.mc.synth->getMidiProcessorChain();
        // Removes the processor that holds the networks while the script engine still stands; from
        // here on the network has no holder to ask.
        chain->getHandler()->remove (t.p);
    }

    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getParentHolder(), nullptr);

    // The plus turns each captureless lambda into a plain function pointer. Without it the three
    // would have different types and could not share one initializer list.
    for (auto* f : { +[] (DspNetwork& n) { n.get ("g"); }, +[] (DspNetwork& n) { n.create ("test.gain", "h"); },
                     +[] (DspNetwork& n) { n.setForwardControlsToParameters (false); } })
        EXPECT_EQ (errorOfCall ([&] { f (*kept); }), "Parent of DSP Network is deleted");

    EXPECT_EQ (errorOfCall ([&] { node->isBypassed(); }), "Parent of DSP Network is deleted");
    EXPECT_EQ (errorOfCall ([&] { node->reset(); }), "") << "reset needs no holder";
}

// ---------------------------------------------------------------------------------- hostile trees

/** A "Network" tree "fx" whose root holds an unknown node with a gain inside. */
juce::ValueTree networksWithAnAlien()
{
    auto gain = nodeTree ("inner", "test.gain");
    auto alien = nodeTree ("alien", "outer.space");
    // A property that belongs to no known node type, there to show that saving keeps what the
    // loader doesn't understand.
    alien.setProperty ("Colour", "green", nullptr);
    alien.getOrCreateChildWithName ("Nodes", nullptr).appendChild (gain, nullptr);

    auto keep = nodeTree ("keep", "test.probe");
    auto root = nodeTree ("fx1", "container.chain");
    // The order matters to the tests: "keep" is child 0 and "alien" child 1, which is the position
    // the console message is expected to name.
    root.getOrCreateChildWithName ("Nodes", nullptr).appendChild (keep, nullptr);
    root.getOrCreateChildWithName ("Nodes", nullptr).appendChild (alien, nullptr);

    auto network = juce::ValueTree ("Network");
    network.setProperty ("ID", "fx", nullptr);
    network.appendChild (root, nullptr);

    juce::ValueTree state ("State");
    state.getOrCreateChildWithName ("Networks", nullptr).appendChild (network, nullptr);
    return state;
}

TEST (HostileNetworkTrees, AnUnknownTypeIsNamedWhereItIsItsChildrenAreBuiltAndItSavesUnchanged)
{
    NetworkRig t;
    t.takeConsoleMessages();
    const auto state = networksWithAnAlien();
    // The indices go down from the "Networks" child through network, root and "Nodes" to the
    // alien. A ValueTree is a reference to shared data, so without createCopy a change made while
    // reading would alter the reference as well and go unnoticed.
    const auto alienBefore = state.getChild (0).getChild (0).getChild (0).getChild (0).getChild (1).createCopy();

    t.p->readNetworks (state);
    EXPECT_TRUE (t.consoleHas ({ "fx", "alien", "child path 1", "outer.space" }));

    auto& n = *t.p->getActiveNetwork();
    EXPECT_EQ (n.findNode ("alien"), nullptr);
    EXPECT_NE (n.findNode ("inner"), nullptr) << "the known child is built";
    EXPECT_NE (n.findNode ("keep"), nullptr);

    juce::ValueTree saved ("State");
    t.p->writeNetworks (saved);
    const auto alienAfter = saved.getChild (0).getChild (0).getChild (0).getChild (0).getChild (1);
    EXPECT_EQ (alienAfter.getNumProperties(), alienBefore.getNumProperties()) << "no defaults were added";

    // Together with the equal count above, comparing each property by name proves that none was
    // added, lost or changed.
    for (int i = 0; i < alienBefore.getNumProperties(); ++i)
        EXPECT_EQ (alienAfter[alienBefore.getPropertyName (i)], alienBefore[alienBefore.getPropertyName (i)]);

    EXPECT_EQ (alienAfter.getChild (0).getChild (0)["ID"].toString(), "inner");

    // Rendering goes past it.
    n.prepareToPlay (44100.0, 32);
    juce::AudioSampleBuffer b (2, 32);
    b.clear();
    probeLog().clear();
    EXPECT_TRUE (n.process (b, nullptr));
    EXPECT_EQ (probeLog().processCalls.load(), 1);
}

TEST (HostileNetworkTrees, TooDeepOrTruncatedTextIsRefusedWithItsReason)
{
    // Built in one allocation each: JUCE strings grow by exactly what is appended, which a
    // sanitizer build makes a minutes-long copy loop.
    const auto deep = juce::String::repeatedString ("<Node>", 100000) + juce::String::repeatedString ("</Node>", 100000);

    NetworkRig t;
    t.add ("test.gain", "g");
    juce::ValueTree state ("State");
    t.p->writeNetworks (state);
    const auto compressed = ovra::ValueTreeConverters::convertValueTreeToBase64 (state);

    struct Case
    {
        juce::String text;
        const char* what;
    };

    const Case cases[] = { { deep, "100,000 levels" },
                           { state.toXmlString().dropLastCharacters (20), "cut XML" },
                           { compressed.dropLastCharacters (compressed.length() / 2), "cut base64" },
                           { "12.!!!!", "not base64" } };

    // The result starts as ok, so a failure seen below was set by the reader itself. A refusal has
    // to show in both places: an invalid tree and a message.
    for (const auto& c : cases)
    {
        juce::Result r = juce::Result::ok();
        EXPECT_FALSE (readNetworkTree (c.text, r).isValid()) << c.what;
        EXPECT_TRUE (r.failed()) << c.what;
        EXPECT_TRUE (r.getErrorMessage().isNotEmpty()) << c.what;
    }

    juce::Result r = juce::Result::ok();
    // The counterpart to the cut text: the same base64 string in full gives back the saved tree,
    // so the refusals above come from the damage and not from the format.
    EXPECT_TRUE (readNetworkTree (compressed, r).isEquivalentTo (state)) << r.getErrorMessage();
}

TEST (HostileNetworkTrees, ChainsNestedDeeperThanTheLimitStayUnbuiltAndKept)
{
    NetworkRig t;
    t.takeConsoleMessages();
    auto state = networksWithAnAlien();
    auto nodes = state.getChild (0).getChild (0).getChild (0).getChildWithName ("Nodes");

    // Each chain goes inside the one before it, as nodes moves on to the new chain's own list. The
    // loop runs 20 past the limit, so the deepest chain is c followed by maxNodeDepth + 19, and
    // that one must stay unbuilt while c0 is built.
    for (int i = 0; i < DspNetwork::maxNodeDepth + 20; ++i)
    {
        auto chain = nodeTree ("c" + juce::String (i), "container.chain");
        nodes.appendChild (chain, nullptr);
        nodes = chain.getOrCreateChildWithName ("Nodes", nullptr);
    }

    t.p->readNetworks (state);
    auto& n = *t.p->getActiveNetwork();
    EXPECT_TRUE (t.consoleHas ({ "fx", "more than 128 containers deep" }));
    EXPECT_NE (n.findNode ("c0"), nullptr);
    EXPECT_EQ (n.findNode ("c" + juce::String (DspNetwork::maxNodeDepth + 19)), nullptr);

    juce::ValueTree saved ("State");
    t.p->writeNetworks (saved);
    // The root still lists "keep", "alien" and "c0": stopping at the depth limit drops nothing at
    // this level of the saved tree.
    EXPECT_EQ (saved.getChild (0).getChild (0).getChild (0).getChildWithName ("Nodes").getNumChildren(), 3);
}

TEST (HostileNetworkTrees, ANetworkWithoutRootPreparesAndRendersNothingAndSaysSo)
{
    NetworkRig t;
    t.takeConsoleMessages();
    juce::ValueTree state ("State");
    auto network = juce::ValueTree ("Network");
    network.setProperty ("ID", "empty", nullptr);
    state.getOrCreateChildWithName ("Networks", nullptr).appendChild (network, nullptr);

    t.p->readNetworks (state);
    // The network exists and becomes active even without a root, so callers can't take a non-null
    // network as a promise of a root node.
    auto& n = *t.p->getActiveNetwork();
    EXPECT_EQ (n.getRootNode(), nullptr);
    EXPECT_TRUE (t.consoleHas ({ "empty", "no root node" }));

    n.prepareToPlay (44100.0, 64);
    EXPECT_FALSE (n.isPrepared());
    EXPECT_TRUE (t.consoleHas ({ "empty", "no root node" }));

    juce::AudioSampleBuffer b (2, 64);
    b.clear();
    // With no root the calls still return: process reports false, the parameter count is 0 and
    // reading parameter 0 gives 0.0.
    EXPECT_FALSE (n.process (b, nullptr));
    EXPECT_EQ (n.getNumParameters(), 0);
    EXPECT_EQ (n.getParameterHandler().getParameter (0), 0.0f);
}

TEST (HostileNetworkTrees, NonFiniteValuesAreRefused)
{
    NetworkRig t;
    auto* g = t.add ("test.gain", "g");
    auto& n = t.network();

    // The two bad values end differently: NaN has no order and reads as 0 channels, while 1e30 is
    // a number that is merely too large and is limited to 16.
    n.getRootNode()->getValueTree().setProperty ("NumChannels", std::numeric_limits<double>::quiet_NaN(), nullptr);
    EXPECT_EQ (n.getRootNode()->readNumChannels(), 0);
    n.getRootNode()->getValueTree().setProperty ("NumChannels", 1e30, nullptr);
    EXPECT_EQ (n.getRootNode()->readNumChannels(), 16);

    auto* p = g->getParameter (0);
    // A refused value reports false and leaves the stored 0.5 in place, so NaN or infinity never
    // replaces a usable gain.
    EXPECT_FALSE (p->storeVoiceValue (std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE (p->storeVoiceValue (std::numeric_limits<double>::infinity()));
    EXPECT_DOUBLE_EQ (p->getValue(), 0.5);

    juce::ValueTree parameter ("Parameter");
    parameter.setProperty ("ID", "x", nullptr);
    parameter.setProperty ("Value", std::numeric_limits<double>::quiet_NaN(), nullptr);
    // Here there is no earlier value to keep, as the parameter is built straight from the tree, so
    // a NaN falls back to 0.0.
    NodeBase::Parameter fromTree (g, parameter);
    EXPECT_DOUBLE_EQ (fromTree.getValue(), 0.0);
}
} // namespace DspNetworkTest
