/*
 * Runs nodes, the per-voice store, the factories and the id list through their rules. Most tests
 * build a NetworkRig, add nodes by path or make them from a value tree, and then compare the same
 * state from several sides: the C++ object, its tree and the result of a script expression run by
 * the rig. Tree changes and bypass requests may take effect later, so a test pumps the message
 * loop or calls the updater's timer callback before it reads the new state. Work that depends on
 * the calling thread goes through an audio-thread helper whose call has finished by the time the
 * result is read.
 */
#include "tests/nodegraph/NodeGraphTestHelpers.h"

#include "nodegraph/editor/NodeComponent.h"
#include "vq_core/data/VariantBuffer.h"

#include <gtest/gtest.h>

namespace NodeBaseTest
{
using namespace vennet;
using namespace vennet::test;

// ---------------------------------------------------------------------------------- node base

TEST (NodeBase, DefaultsAreWrittenOnlyWhereTheTreeHasNone)
{
    NetworkRig t;
    auto tree = nodeTree ("g", "test.gain");
    // Both values differ from what a new node would get, so a default written over them would show
    // up below.
    tree.setProperty ("NumChannels", 1, nullptr);
    tree.setProperty ("Comment", "kept", nullptr);
    auto* g = t.network().createNodesFromTree (false, tree, false);
    ASSERT_NE (g, nullptr);

    // A ValueTree is a shared handle, so what the node wrote into its tree is visible through this
    // local variable.
    EXPECT_EQ ((int) tree["NumChannels"], 1);
    EXPECT_EQ (tree["Comment"].toString(), "kept");
    // A missing property also converts to false, so only the hasProperty check that follows proves
    // that the default was really stored.
    EXPECT_EQ ((bool) tree["LockNumChannels"], false);
    EXPECT_TRUE (tree.hasProperty ("LockNumChannels"));
    EXPECT_EQ ((int) tree["NodeColour"], 0);
    EXPECT_EQ ((int) tree["CommentWidth"], 300);
    EXPECT_TRUE (tree.getChildWithName ("Properties").isValid());
}

TEST (NodeBase, TheFirstEightPropertiesBecomeConstantsNamedAndValuedByTheirIds)
{
    NetworkRig t;
    auto tree = nodeTree ("p", "test.probe");
    auto properties = tree.getOrCreateChildWithName ("Properties", nullptr);

    // Ten properties, Setting0 to Setting9 with the values 0 to 9, are two more than the constants
    // can take. Setting7 is therefore the last one with a constant and Setting8 the first without.
    for (int i = 0; i < 10; ++i)
    {
        juce::ValueTree p ("Property");
        p.setProperty ("ID", "Setting" + juce::String (i), nullptr);
        p.setProperty ("Value", i, nullptr);
        properties.appendChild (p, nullptr);
    }

    auto* node = t.network().createNodesFromTree (false, tree, false);
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->getNumConstants(), 8);
    EXPECT_EQ (node->getConstantNames().size(), 8);
    // The value of a constant is its own id as text, not the stored number: Setting7 gives
    // "Setting7", although its property holds 7.
    EXPECT_EQ (node->getConstantValue (node->getConstantIndex ("Setting7")).toString(), "Setting7");
    EXPECT_EQ (node->getConstantIndex ("Setting8"), -1);

    // get and set through the script reach the property values; unknown ones nothing.
    t.root().addNode (node);
    EXPECT_EQ ((int) t.eval ("n.get(\"p\").get(\"Setting3\")"), 3);
    EXPECT_EQ (t.errorOf ("n.get(\"p\").set(\"Setting3\", 30); n.get(\"p\").set(\"Nothing\", 1);"), "");
    // The script's set went to the stored property, 3 becoming 30, while the constants keep naming
    // the ids.
    EXPECT_EQ ((int) node->getNodeProperty ("Setting3"), 30);
    EXPECT_TRUE (t.eval ("n.get(\"p\").get(\"Nothing\")").isVoid());
    // Setting an unknown name neither raises an error nor appends a property, so the count stays
    // at ten.
    EXPECT_EQ (properties.getNumChildren(), 10);
}

TEST (NodeBase, SetBypassedIsSeenAfterThePooledUpdate)
{
    NetworkRig t;
    auto* g = t.add ("test.gain", "g");

    EXPECT_EQ (t.errorOf ("n.get(\"g\").setBypassed(true);"), "");
    EXPECT_FALSE ((bool) t.eval ("n.get(\"g\").isBypassed()")) << "until the update the old state holds";
    // The request is held outside the tree until the update, so neither the script nor a tree
    // listener can see it early.
    EXPECT_FALSE (g->getValueTree().hasProperty ("Bypassed"));

    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return g->isBypassed(); }));
    EXPECT_TRUE ((bool) g->getValueTree()["Bypassed"]);
    EXPECT_TRUE (g->isBypassedForRendering());

    // The rendering thread sees the mirror: a bypassed gain leaves the block as it is.
    t.network().prepareToPlay (44100.0, 16);
    // One channel filled with 1.0 makes the result easy to read: 1.0 means the gain was skipped,
    // 0.5 that it ran once.
    juce::AudioSampleBuffer b (1, 16);
    juce::FloatVectorOperations::fill (b.getWritePointer (0), 1.0f, 16);
    t.at.call ([&] { t.network().process (b, nullptr); });
    EXPECT_EQ (b.getSample (0, 3), 1.0f);

    g->setBypassed (false);
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return ! g->isBypassed(); }));
    // The same buffer goes through again without a refill. The bypassed pass left it at 1.0, so
    // one active pass gives 1.0 * 0.5 = 0.5.
    t.at.call ([&] { t.network().process (b, nullptr); });
    EXPECT_EQ (b.getSample (0, 3), 0.5f);
}

TEST (NodeBase, TheLastBypassRequestBeforeTheUpdateWins)
{
    NetworkRig t;
    auto* g = t.add ("test.gain", "g");
    // Calling the timer callback directly runs the update at a chosen moment, so the test controls
    // exactly which requests fall before it.
    auto* updater = t.network().getUIUpdater();

    g->setBypassed (true);
    g->setBypassed (false);
    updater->timerCallback();
    EXPECT_FALSE ((bool) g->getValueTree()["Bypassed"]) << "a request taken back before the update";

    g->requestBypass (true);
    updater->timerCallback();
    EXPECT_TRUE ((bool) g->getValueTree()["Bypassed"]);

    // A tree changed behind the requests' back (an undo) is followed by the next request.
    g->getValueTree().setProperty ("Bypassed", false, nullptr);
    // This repeats the value of the last request, so comparing with that request alone would drop
    // it. The tree now says false, and that is what has to be brought back to true.
    g->requestBypass (true);
    updater->timerCallback();
    EXPECT_TRUE ((bool) g->getValueTree()["Bypassed"]);
}

TEST (NodeBase, SetParentMovesNodesAndRefusesWhatItCannotFind)
{
    NetworkRig t;
    auto* a = t.add ("test.gain", "a");
    auto* b = t.add ("test.gain", "b");
    auto* inner = dynamic_cast<ChainNode*> (t.add ("container.chain", "inner"));
    ASSERT_NE (inner, nullptr);
    auto& root = t.root();

    // b was added after a, so index 0 moves it to the front and the root's order becomes b, a,
    // inner.
    EXPECT_EQ (t.errorOf ("n.get(\"b\").setParent(n, 0);"), "");
    EXPECT_EQ (root.getChildNode (0), b) << "the network stands for its root";
    EXPECT_EQ (b->getIndexInParent(), 0);

    EXPECT_EQ (t.errorOf ("n.get(\"a\").setParent(\"inner\", -1);"), "");
    EXPECT_EQ (inner->getNumChildNodes(), 1);
    EXPECT_EQ (a->findParentNode(), inner);

    EXPECT_EQ (t.errorOf ("n.get(\"a\").setParent(\"\", 0);"), "");
    EXPECT_EQ (inner->getNumChildNodes(), 0);
    // Taken out of inner, a belongs to no container, yet the network still finds it by name; the
    // later move back into inner relies on that.
    EXPECT_FALSE (a->getValueTree().getParent().isValid());

    // The error does not leave b where it was: after the failed lookup it has no parent, unlike
    // the refused container move below, which changes nothing.
    EXPECT_EQ (t.errorOf ("n.get(\"b\").setParent(\"nowhere\", 0);"), "parent node nowhere not found.");
    EXPECT_FALSE (b->getValueTree().getParent().isValid()) << "outside every container";

    // A container moved into itself or below itself: refused before anything moves.
    EXPECT_EQ (t.errorOf ("n.get(\"a\").setParent(\"inner\", 0);"), "");
    EXPECT_TRUE (t.errorOf ("n.get(\"inner\").setParent(\"inner\", 0);").contains ("into itself"));
    // Comparing ValueTrees asks whether both refer to the same node data, so this proves that
    // inner still hangs in the root's own "Nodes" child.
    EXPECT_EQ (inner->getValueTree().getParent(), root.getValueTree().getChildWithName ("Nodes"));
    EXPECT_EQ (inner->getNumChildNodes(), 1);
}

TEST (NodeBase, ModulationSignalsNeedAModulationNodeAndABufferOfItsSize)
{
    NetworkRig t;
    t.add ("test.gain", "g");

    // The three calls show the order of the checks: first the argument's type, then its size, and
    // only then whether the node is a modulation node. The gain fails the last one even with a
    // buffer of the right size.
    EXPECT_EQ (t.errorOf ("n.get(\"g\").writeModulationSignal(3);"), "the argument is not a buffer.");
    EXPECT_EQ (t.errorOf ("n.get(\"g\").writeModulationSignal(Buffer.create(1024));"), "buffer size mismatch. Expected: 65536");
    EXPECT_EQ (t.errorOf ("n.get(\"g\").writeModulationSignal(n.get(\"g\").createRingBuffer());"), "No modulation node");

    // The var holds the buffer: a pointer taken from a temporary one would outlive it.
    const auto ringVar = t.eval ("n.get(\"g\").createRingBuffer()");
    auto* ring = juce::VariantBuffer::getBuffer (ringVar);
    ASSERT_NE (ring, nullptr);
    EXPECT_EQ (ring->getNumSamples(), 65536);
}

TEST (NodeBase, ParameterReferencesByTextAndIndex)
{
    NetworkRig t;
    auto* g = t.add ("test.gain", "g");

    // The text and the index must lead to the very same object, hence the comparison of pointers
    // and not of names or values.
    EXPECT_EQ (t.eval ("n.get(\"g\").getParameterReference(\"Gain\")").getObject(), g->getParameter (0));
    EXPECT_EQ (t.eval ("n.get(\"g\").getParameterReference(0)").getObject(), g->getParameter (0));

    // The gain has one parameter, so -1 and 1 lie just outside its range. The name is case
    // sensitive, and the square root of -1 is NaN, which is no index.
    for (auto arg : { "-1", "1", "\"gain\"", "Math.sqrt(-1)" })
        EXPECT_TRUE (t.eval ("n.get(\"g\").getParameterReference(" + juce::String (arg) + ")").isVoid()) << arg;
}

TEST (NodeBase, BoundsFramesAndTheEditorComponent)
{
    NetworkRig t;
    auto* g = t.add ("test.gain", "g");

    EXPECT_EQ (g->getCanvasBounds ({}), juce::Rectangle<int> (10, 10, 108, 28));
    g->getValueTree().setProperty ("Folded", true, nullptr);
    // Folding replaces the size, 108 x 28 becoming 128 x 24, and keeps the position that was
    // passed in.
    EXPECT_EQ (g->getDisplayBounds ({ 5, 6, 108, 28 }), juce::Rectangle<int> (5, 6, 128, 24));
    EXPECT_FALSE (g->isVisibleInGraph());
    EXPECT_EQ (g->getCppClass (false), "test::gain");

    // The default frame processing is a block of one sample.
    float frame[2] = { 1.0f, -2.0f };
    // The two floats are two channels of one sample, each halved in place: 1.0 to 0.5 and -2.0 to
    // -1.0.
    g->processFrame (frame, 2);
    EXPECT_EQ (frame[0], 0.5f);
    EXPECT_EQ (frame[1], -1.0f);

    // The caller owns the component. Being declared after the rig, it is destroyed first, before
    // the network and the node it shows.
    std::unique_ptr<juce::Component> c (g->createEditorComponent());
    auto* view = dynamic_cast<NodeComponent*> (c.get());
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->getNode(), g);
    g->getValueTree().setProperty ("NodeColour", "0xff102030", nullptr);
    EXPECT_TRUE (ovra::test::pumpUntil ([view] { return view->getHeader().getColour() == juce::Colour (0xff102030); }));
}

// ---------------------------------------------------------------------------------- per-voice store

TEST (PerVoiceData, TheElementFollowsTheVoiceIndexOnlyOnARenderingThread)
{
    ovra::test::AudioTestController mc;
    ovra::test::HostAudioThread audio { mc };
    std::atomic<int> voice { -1 };
    PerVoiceData<int> store;

    // Each slot holds its own index, so the value read back tells which slot was chosen.
    for (int i = 0; i < 256; ++i)
        store[i] = i;

    EXPECT_EQ (store.get(), 0) << "no source";
    store.prepare (&voice);

    struct Case
    {
        int index;
        int onMessageThread;
        int onAudioThread;
    };

    // On the audio thread -1, meaning no voice, reads slot 0, and an index past the end wraps
    // round the 256 slots: 300 - 256 = 44. The message thread reads slot 0 whatever the index.
    const Case cases[] = { { -1, 0, 0 }, { 0, 0, 0 }, { 5, 0, 5 }, { 255, 0, 255 }, { 300, 0, 44 } };

    for (const auto& c : cases)
    {
        voice = c.index;
        EXPECT_EQ (store.get(), c.onMessageThread) << c.index;
        // No slot holds -99, so a callback that never ran could not pass for a valid read.
        int seen = -99;
        audio.call ([&] { seen = store.get(); });
        EXPECT_EQ (seen, c.onAudioThread) << c.index;
    }
}

TEST (PerVoiceData, WritersReachOneSlotInsideVoiceRenderingAndEverySlotElsewhere)
{
    ovra::test::AudioTestController mc;
    ovra::test::HostAudioThread audio { mc };
    std::atomic<int> voice { 3 };
    PerVoiceData<int> store;

    std::vector<int> order;
    // The distance from slot 0 turns the reference back into an index, which works because the
    // slots lie next to each other.
    store.forEachSlot ([&] (int& x) { order.push_back (&x - &store[0]); });
    EXPECT_EQ (order, std::vector<int> { 0 }) << "without a source one slot";

    store.prepare (&voice);
    order.clear();
    store.forEachSlot ([&] (int& x) { order.push_back (&x - &store[0]); });
    // This has to stop the test on failure, since the loop below indexes order up to 255.
    ASSERT_EQ (order.size(), 256u);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (order[(size_t) i], i);

    int touched = 0;
    // The index is 3 and the caller is the audio thread, so this counts as voice rendering and
    // only slot 3 is written.
    audio.call ([&] { store.forCurrentOrAll ([&] (int& x) { x = 7; ++touched; }); });
    EXPECT_EQ (touched, 1);
    EXPECT_EQ (store[3], 7);
    EXPECT_EQ (store[4], 0);

    touched = 0;
    store.forCurrentOrAll ([&] (int& x) { x = 9; ++touched; });
    EXPECT_EQ (touched, 256) << "the message thread reaches every voice";

    touched = 0;
    // With no voice rendering, the audio thread is treated like the message thread and the write
    // goes to all 256 slots.
    voice = -1;
    audio.call ([&] { store.forCurrentOrAll ([&] (int&) { ++touched; }); });
    EXPECT_EQ (touched, 256) << "no voice renders";

    // An addressed voice stands in for the rendered one where every voice would be reached, on
    // either thread; inside voice rendering the rendered voice stays the one reached.
    for (const int index : { -1, 3 })
    {
        voice = index;

        for (const bool onAudio : { false, true })
        {
            const auto write = [&]
            {
                // Set inside the lambda so that it is in force on whichever thread runs the write.
                // It ends with the lambda, after store.get() has been evaluated, so that read
                // follows the address too.
                const ScopedVoiceAddress address (200);
                touched = 0;
                store.forCurrentOrAll ([&] (int& x) { x = 11; ++touched; });
                return store.get();
            };

            // Both candidate slots start at 0, so the one that was passed over can be told from
            // the one that received 11.
            store[200] = 0;
            store[3] = 0;
            int seen = -1;

            if (onAudio)
                audio.call ([&] { seen = write(); });
            else
                seen = write();

            // Of the four combinations only the audio thread with index 3 is rendering a voice,
            // and there slot 3 wins over the address. The other three write to slot 200.
            const bool rendering = onAudio && index == 3;
            EXPECT_EQ (touched, 1) << index << onAudio;
            EXPECT_EQ (store[rendering ? 3 : 200], 11) << index << onAudio;
            EXPECT_EQ (seen, 11) << index << onAudio;
            EXPECT_EQ (store[rendering ? 200 : 3], 0) << index << onAudio;
        }
    }

    EXPECT_EQ (ScopedVoiceAddress::get(), -1);
}

// ---------------------------------------------------------------------------------- factories

TEST (NodeFactory, PathsFindTheirFactoryAndTheVoiceVariant)
{
    // Declared before the rig so that it is already in force when the network builds its
    // factories, and still is when the rig is destroyed.
    const ScopedTemplateCreators noTemplates (nullptr);
    NetworkRig t;
    auto& n = t.network();
    auto& factories = n.getNodeFactories();
    ASSERT_GE (factories.size(), 2);
    EXPECT_EQ (factories[0]->getId().toString(), "container") << "the container factory comes first";

    NodeFactory* container = factories[0].get();
    NodeFactory* test = nullptr;

    for (auto& f : factories)
        if (f->getId().toString() == "test")
            test = f.get();

    ASSERT_NE (test, nullptr);

    auto chain = nodeTree ("c", "container.chain");
    // createNode hands the new node to its caller, so each result that is not null is kept in a
    // unique_ptr.
    std::unique_ptr<NodeBase> made (container->createNode (chain, false));
    EXPECT_NE (dynamic_cast<ChainNode*> (made.get()), nullptr);
    EXPECT_EQ (test->createNode (chain, false), nullptr);

    // A path needs both a factory and a node name. A bare factory name, one that ends at the dot
    // and a node name without its factory all give null.
    for (auto path : { "container", "test", "container.", "chain" })
    {
        EXPECT_EQ (container->createNode (nodeTree ("x", path), false), nullptr) << path;
        EXPECT_EQ (test->createNode (nodeTree ("x", path), false), nullptr) << path;
    }

    // The flag asks for the voice variant and is no demand: test.voices has one, while test.gain
    // has none and yields its ordinary GainNode.
    std::unique_ptr<NodeBase> poly (test->createNode (nodeTree ("v", "test.voices"), true));
    std::unique_ptr<NodeBase> mono (test->createNode (nodeTree ("v", "test.voices"), false));
    std::unique_ptr<NodeBase> monoOnly (test->createNode (nodeTree ("g", "test.gain"), true));
    ASSERT_TRUE (poly != nullptr && mono != nullptr && monoOnly != nullptr);
    EXPECT_TRUE (poly->isPolyphonic());
    EXPECT_FALSE (mono->isPolyphonic());
    EXPECT_NE (dynamic_cast<GainNode*> (monoOnly.get()), nullptr);

    // Without the node library's template creators the template rows are not listed.
    EXPECT_EQ (container->getModuleList(), juce::StringArray ({ "container.chain", "container.split", "container.multi", "container.modchain",
                                                                "container.midichain", "container.framex_block" }));
    // StringArrays compare element by element, so the order of the rows is fixed here as well as
    // their names.
    EXPECT_EQ (test->getModuleList(), juce::StringArray ({ "test.gain", "test.sine", "test.onepole", "test.recorder", "test.probe", "test.voices",
                                                           "test.modsource", "test.ranged", "test.params", "test.display" }));
}

TEST (NodeFactory, APolyphonicNetworkBuildsTheVoiceVariant)
{
    // The network takes its polyphony from its holder, so overriding this one answer is enough to
    // make create choose voice variants.
    struct PolyHolder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
    {
        bool isPolyphonic() const override { return true; }
    };

    // No rig is used here, so the test nodes are supplied directly, and before the network that
    // looks them up is made.
    TestNodeLibrary library;
    PolyHolder h;
    auto& n = *h.findOrCreateNetwork ("poly");
    EXPECT_EQ (n.getVoiceIndex(), -1);
    auto* v = dynamic_cast<NodeBase*> (n.create ("test.voices", "v").getObject());
    ASSERT_NE (v, nullptr);
    EXPECT_TRUE (v->isPolyphonic());
    EXPECT_EQ (v->getCppClass (false), "test::voices_poly");
}

TEST (NodeGraphIds, AreMadeInTheirOrder)
{
    // The first, the last and one middle position pin the order: an id inserted or removed ahead
    // of "ID" would move it away from index 29.
    const auto& all = PropertyIds::getAll();
    ASSERT_EQ (all.size(), 62);
    EXPECT_EQ (all.getFirst().toString(), "Network");
    EXPECT_EQ (all[29].toString(), "ID");
    EXPECT_EQ (all.getLast().toString(), "Add");
}
} // namespace NodeBaseTest
