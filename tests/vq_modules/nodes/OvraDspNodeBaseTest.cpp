// The wrapped node template in real networks: the order in which a node is built, stored and
// missing parameter trees, initialisation checks, the stored bypass state, the modulation step
// after each operation, the type tables, displays and restorable objects, values of polyphonic
// objects after prepare, hostile parameter values, and allocation-free processing.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace OvraDspNodeBaseTest
{
using namespace vennet;
using namespace vennet::nodetest;

TEST (OvraDspNodeBase, BuildsInOrderKeepsStoredParameterTreesAndMakesMissingOnesWithTheirDefault)
{
    // The holder owns the network and n is a plain reference into it, so the holder is declared
    // first; locals go in reverse order, which destroys the nodes before the network they were
    // built with.
    Holder h;
    auto& n = *h.findOrCreateNetwork ("n");
    auto tree = nodeTree ("r", "test.recorder");
    juce::ValueTree parameters (PropertyIds::Parameters);
    // B alone is stored, with 7.0 in a range of 0 to 10. The object also describes A and a third
    // parameter, so one construction exercises both a tree that must be kept and two that must be
    // made.
    parameters.appendChild (parameterTree ("B", 7.0, 0.0, 10.0), nullptr);
    tree.appendChild (parameters, nullptr);

    NodeBase::Ptr node (new RecorderNode (&n, tree));
    // The log is compared as a whole further down, so an additional setter call or a changed order
    // fails the test just as a missing entry does. "ramp=missing" followed by "ramp=20.0" places
    // the writing of the default between the two calls.
    auto& r = dynamic_cast<RecorderNode&> (*node).getObject();

    // The object is bound before the ramp default and "Parameters" exist; it describes its
    // parameters after both; each setter then runs once with the stored or default value.
    const std::vector<juce::String> expected { "initialise ramp=missing parameters=present", "addParameters ramp=20.0 parameters=present",
                                               "A=0.25", "B=7" };
    // "Parameters" was stored with the tree; a tree without it is tested below.
    EXPECT_EQ (r.log, expected);
    EXPECT_EQ (r.initialisations, 1);

    // Parameters are numbered in the order the object describes them, not in the order of the
    // stored tree: A is parameter 0 here although B is child 0 of "Parameters" below. Matching a
    // stored tree to its parameter therefore has to go by ID, not by index.
    ASSERT_EQ (node->getNumParameters(), 3);
    EXPECT_EQ (node->getParameter (0)->getId(), "A");
    EXPECT_EQ (node->getParameter (1)->getId(), "B");
    EXPECT_DOUBLE_EQ (node->getParameter (1)->getValue(), 7.0);
    EXPECT_EQ (node->getParameter (2)->valueNames, juce::StringArray ({ "Off", "On" }));

    // The stored tree stays first and unchanged; the missing ones are appended with defaults.
    const auto stored = tree.getChildWithName (PropertyIds::Parameters);
    ASSERT_EQ (stored.getNumChildren(), 3);
    EXPECT_EQ (stored.getChild (0).getProperty (PropertyIds::ID).toString(), "B");
    EXPECT_DOUBLE_EQ ((double) stored.getChild (0).getProperty (PropertyIds::Value), 7.0);
    EXPECT_EQ (stored.getChild (1).getProperty (PropertyIds::ID).toString(), "A");
    EXPECT_DOUBLE_EQ ((double) stored.getChild (1).getProperty (PropertyIds::Value), 0.25);
    EXPECT_DOUBLE_EQ ((double) tree.getProperty (PropertyIds::BypassRampTimeMs), 20.0);

    // A bare tree gets "Parameters" between the object's binding and its description; a stored
    // ramp time stays.
    auto bare = nodeTree ("s", "test.recorder");
    bare.setProperty (PropertyIds::BypassRampTimeMs, 50.0, nullptr);
    NodeBase::Ptr second (new RecorderNode (&n, bare));
    const auto& log = dynamic_cast<RecorderNode&> (*second).getObject().log;
    // The size is asserted first because both entries are then read by index.
    ASSERT_GE (log.size(), 2u);
    EXPECT_EQ (log[0], "initialise ramp=present parameters=missing");
    EXPECT_EQ (log[1], "addParameters ramp=50.0 parameters=present");
    EXPECT_DOUBLE_EQ ((double) bare.getProperty (PropertyIds::BypassRampTimeMs), 50.0);

    // The network is prepared once before the node joins and once after. The second call is the
    // one that reaches the new node, and its wrapper must then hold the stored 50.0, not the
    // default of 20.0.
    n.prepareToPlay (44100.0, 64);
    dynamic_cast<NodeContainer*> (n.getRootNode())->addNode (second);
    n.prepareToPlay (44100.0, 64);
    EXPECT_DOUBLE_EQ (dynamic_cast<RecorderNode&> (*second).getWrapper().rampTimeMs, 50.0);
}

TEST (OvraDspNodeBase, InitialisesOnceOrAgainForAsLongAsTheObjectAsks)
{
    Holder h;
    auto& n = *h.findOrCreateNetwork ("n");

    for (const int trueAnswers : { 0, 1, 3 })
    {
        auto tree = nodeTree ("r" + juce::String (trueAnswers), "test.recorder");
        // The count has to be in the tree before the node is built, because the constructor
        // already runs the first initialisation.
        tree.setProperty ("TrueAnswers", trueAnswers, nullptr);
        NodeBase::Ptr node (new RecorderNode (&n, tree));
        auto& r = dynamic_cast<RecorderNode&> (*node).getObject();

        // Six checks are more than the largest number of true answers, so the answers run out
        // inside the loop. With 3 of them, the first three checks initialise again and the last
        // three change nothing: 1 + 3 = 4 initialisations.
        for (int i = 0; i < 6; ++i)
            node->checkInitialise();

        EXPECT_EQ (r.initialisations, 1 + trueAnswers) << trueAnswers << " true answers";
        EXPECT_FALSE (r.needsInitialise());
    }
}

TEST (OvraDspNodeBase, AStoredBypassStartsAtGainZeroAndTheObjectIsNeverCalled)
{
    Holder h;
    auto& n = *h.findOrCreateNetwork ("n");
    n.prepareToPlay (32768.0, 64);
    auto tree = nodeTree ("r", "test.recorder");
    // Stored before the node exists, the bypass is a starting state and not a change, so there is
    // nothing to fade from.
    tree.setProperty (PropertyIds::Bypassed, true, nullptr);
    auto* node = addNode<RecorderNode> (n, tree);
    auto* sink = addNode<SinkNode> (n, nodeTree ("sink", "test.sink"));
    node->addModulationTarget (sink->getParameter (0));
    n.prepareToPlay (32768.0, 64);
    // Taken after the last prepare, so that setter calls made while connecting and preparing are
    // not counted as modulation.
    const int sinkCalls = sink->getObject().calls;

    EXPECT_TRUE (node->getWrapper().bypassed);
    EXPECT_FALSE (node->getWrapper().isRamping());
    // An exact comparison is right here: the gain has to be placed on zero, not approach it over a
    // ramp.
    EXPECT_EQ (node->getWrapper().gain.getCurrentValue(), 0.0f);

    // The channels carry the same sine one sample apart, so swapped channels, silence or a scaled
    // signal would all show up in the comparison.
    juce::AudioSampleBuffer b (2, 64), original (2, 64);

    for (int i = 0; i < 64; ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, std::sin (0.1f * (float) (i + c)));

    original.makeCopyOf (b);

    for (int block = 0; block < 4; ++block)
        ASSERT_TRUE (n.process (b, nullptr));

    // The bytes are compared, which is stricter than comparing floats: even a multiplication by
    // 1.0 that turned out inexact, or a zero with its sign changed, would fail.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (b.getReadPointer (c), original.getReadPointer (c), 64 * sizeof (float)), 0);

    // These two are compared with zero and not with an earlier reading, so they also cover the
    // construction and both prepares.
    auto& r = node->getObject();
    EXPECT_EQ (r.blocks, 0);
    EXPECT_EQ (r.modulationQuestions, 0);
    EXPECT_EQ (sink->getObject().calls, sinkCalls);
}

TEST (OvraDspNodeBase, BypassChangesBeforePrepareApplyAtOnceAndAfterItWaitForTheRenderer)
{
    Holder h;
    auto& n = *h.findOrCreateNetwork ("n");
    auto tree = nodeTree ("r", "test.recorder");
    NodeBase::Ptr node (new RecorderNode (&n, tree));
    auto& w = dynamic_cast<RecorderNode&> (*node).getWrapper();

    // No prepare has happened yet, so no renderer can be in the middle of a block and the wrapper
    // takes the value up within this call.
    tree.setProperty (PropertyIds::Bypassed, true, nullptr);
    EXPECT_TRUE (w.bypassed);

    // The first prepare completes a change made before it.
    dynamic_cast<NodeContainer*> (n.getRootNode())->addNode (node);
    n.prepareToPlay (44100.0, 512);
    EXPECT_FALSE (w.isRamping());
    EXPECT_EQ (w.gain.getCurrentValue(), 0.0f);
    // From the first prepare on, the property change is just left waiting. The flag keeps its old
    // value until the next process call, which also starts the ramp.
    tree.setProperty (PropertyIds::Bypassed, false, nullptr);
    EXPECT_TRUE (w.bypassed) << "a prepared node takes it up at its next call";

    juce::AudioSampleBuffer b (2, 512);
    b.clear();
    ASSERT_TRUE (n.process (b, nullptr));
    EXPECT_FALSE (w.bypassed);
    EXPECT_TRUE (w.isRamping()) << "882 steps, 512 done";
    // The default ramp of 20 ms is 882 steps at 44100 Hz. The first block of 512 leaves 370, and
    // this second block is long enough to finish them.
    ASSERT_TRUE (n.process (b, nullptr));
    EXPECT_FALSE (w.isRamping());
}

TEST (OvraDspNodeBase, TheModulationValueGoesOutAfterEachOperationWithItsSampleCount)
{
    // At 32768 Hz the signal history advances by one value per sample, so its write position
    // shows the sample count each value went out with (0: to the targets only).
    enum Operation
    {
        block,
        frame,
        event,
        resetInVoice,
        resetOutsideVoices,
        blockWhileBypassed,
        blockWhileRampingToBypass
    };

    struct Case
    {
        const char* name;
        bool polyphonic;
        Operation operation;
        bool sends;
        // How far the write position of the signal history moves, which is also the sample count
        // the value was sent with.
        int historyAdvance;
    };

    // A block counts its 64 samples and a frame counts 1. Events and resets take no time, so the
    // value they send moves the history by 0 and is visible at the target alone. A node that is
    // bypassed, or on its way there, sends nothing even though it is given a full block.
    for (const auto& c : { Case { "block", false, block, true, 64 }, Case { "frame", false, frame, true, 1 },
                           Case { "event", false, event, true, 0 }, Case { "mono reset", false, resetInVoice, false, 0 },
                           Case { "poly reset while a voice renders", true, resetInVoice, true, 0 },
                           Case { "poly reset outside voice rendering", true, resetOutsideVoices, false, 0 },
                           Case { "poly block of voice 0", true, block, true, 64 },
                           Case { "bypassed", false, blockWhileBypassed, false, 0 },
                           Case { "ramping to bypassed", false, blockWhileRampingToBypass, false, 0 } })
    {
        SCOPED_TRACE (c.name);
        Holder h (c.polyphonic);
        auto& n = *h.findOrCreateNetwork ("n");
        auto tree = nodeTree ("r", "test.recorder");

        if (c.operation == blockWhileBypassed)
            tree.setProperty (PropertyIds::Bypassed, true, nullptr);

        auto* node = addNode<RecorderNode> (n, tree);
        auto* sink = addNode<SinkNode> (n, nodeTree ("sink", "test.sink"));
        node->addModulationTarget (sink->getParameter (0));
        n.prepareToPlay (32768.0, 64);
        // Without this check a lost connection would let the cases that expect no value pass for
        // the wrong reason.
        ASSERT_EQ (node->getNumModulationTargets(), 1);

        if (c.operation == blockWhileRampingToBypass)
        {
            tree.setProperty (PropertyIds::Bypassed, true, nullptr);
            // After prepare the property change waits for a processing call. Applying it by hand
            // starts the ramp before the counters are read, so the block below falls entirely
            // inside it: 20 ms at 32768 Hz is about 655 steps, and the block uses 64.
            node->getWrapper().applyPendingChanges();
            ASSERT_TRUE (node->getWrapper().isRamping());
        }

        auto& r = node->getObject();
        // Building and preparing may already have moved these counters, so the checks below look
        // at differences.
        const int questionsBefore = r.modulationQuestions;
        const int callsBefore = sink->getObject().calls;
        const int historyBefore = node->getHistoryWriteIndex();

        juce::AudioSampleBuffer b (2, 64);
        b.clear();
        Block blockData (b);
        std::array<float, 2> frameData { 0.0f, 0.0f };
        ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);

        switch (c.operation)
        {
            case block:
            case blockWhileBypassed:
            case blockWhileRampingToBypass:
            {
                // The setter has to be a named object that lives until the end of this scope,
                // since the voice must stay selected during process. A polyphonic case renders
                // voice 0; a mono one passes the index the network already has and so changes
                // nothing.
                const DspNetwork::ScopedVoiceSetter voice (n, c.polyphonic ? 0 : n.getVoiceIndex());
                node->process (blockData.d);
                break;
            }
            case frame: node->processFrame (frameData.data(), 2); break;
            case event: n.handleVoiceEvent (e); break;
            // Voice 3 is an arbitrary voice other than the first; the mono network uses index 0.
            // The -1 of the next case stands for no voice at all, and that is the sole difference
            // between the two polyphonic resets.
            case resetInVoice: n.resetVoice (c.polyphonic ? 3 : 0); break;
            case resetOutsideVoices: n.resetVoice (-1); break;
        }

        if (c.operation == event)
        {
            EXPECT_EQ (r.events, 1);
        }

        EXPECT_EQ (r.modulationQuestions - questionsBefore, c.sends ? 1 : 0);
        // Set on this thread (the message thread), a target's value reaches every voice record,
        // each one a setter call: what counts is whether any came.
        EXPECT_EQ (sink->getObject().calls > callsBefore, c.sends);

        if (c.sends)
        {
            // The recorder's value grows by 0.01 with each question, so after three questions the
            // target must hold 0.03. This ties the received value to the latest question and would
            // expose one left over from an earlier call.
            EXPECT_NEAR (sink->getObject().received, 0.01 * r.modulationQuestions, 1e-12);
        }

        // A plain difference is enough as long as the write position does not wrap between the two
        // readings.
        EXPECT_EQ (node->getHistoryWriteIndex() - historyBefore, c.historyAdvance);
    }
}

TEST (OvraDspNodeBase, ABlockDuringACrossfadeReachesTheObjectWithoutEventsAndEventsStillReachIt)
{
    Holder h;
    auto& n = *h.findOrCreateNetwork ("n");
    auto tree = nodeTree ("r", "test.recorder");
    auto* node = addNode<RecorderNode> (n, tree);
    n.prepareToPlay (44100.0, 64);
    auto& r = node->getObject();

    ovra::OvraEventBuffer events;
    events.addEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 60, 100, 1));

    juce::AudioSampleBuffer b (2, 64);
    b.clear();
    Block d (b);
    // The block data holds a pointer to the buffer, so events must stay alive for all the process
    // calls below.
    d.d.eventBuffer = &events;
    node->process (d.d);
    EXPECT_TRUE (r.lastBlockHadEvents);

    tree.setProperty (PropertyIds::Bypassed, true, nullptr);
    // This call takes up the waiting bypass and begins the crossfade. The same data with the same
    // event buffer is passed in as before, so the missing events are the wrapper's doing and not
    // the caller's.
    node->process (d.d);
    EXPECT_FALSE (r.lastBlockHadEvents);

    // Fully bypassed, the object still hears events.
    for (int i = 0; i < 20; ++i)
        node->process (d.d);

    // The first block after the change and the twenty of the loop make 21 * 64 = 1344 samples,
    // more than the 882 of the ramp. The fade is over by now, and one more block must leave the
    // object's count as it is.
    const int blocks = r.blocks;
    node->process (d.d);
    EXPECT_EQ (r.blocks, blocks);

    ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
    node->handleEvent (e);
    // One in total: the events that came with the blocks above went to the object inside the block
    // data and did not count as separate event calls.
    EXPECT_EQ (r.events, 1);
}

TEST (OvraDspNodeBase, TheTypeTablesAnswerByNodeIdAndMonoAndPolyAgree)
{
    // The template answers the table's row for its node id ("ramp" here), whatever the object.
    Holder mono, poly (true);
    auto& m = *mono.findOrCreateNetwork ("m");
    auto& p = *poly.findOrCreateNetwork ("p");
    NodeBase::Ptr one (new VoiceNode<1> (&m, nodeTree ("v", "test.ramp")));
    NodeBase::Ptr many (new VoiceNode<256> (&p, nodeTree ("v", "test.ramp")));

    // The two nodes are different instances of the template, and WrapperNode is the base through
    // which both can be asked the same questions.
    for (auto* node : { dynamic_cast<WrapperNode*> (one.get()), dynamic_cast<WrapperNode*> (many.get()) })
    {
        EXPECT_TRUE (node->isModulationSource());
        EXPECT_EQ (node->getDisplayWidth(), 0);
        EXPECT_EQ (node->getDisplayHeight(), 60);
    }

    EXPECT_FALSE (one->isPolyphonic());
    EXPECT_TRUE (many->isPolyphonic());

    // A type without a row answers its own declaration and its object's size.
    NodeBase::Ptr sink (new SinkNode (&m, nodeTree ("s", "test.sink")));
    NodeBase::Ptr recorder (new RecorderNode (&m, nodeTree ("r", "test.recorder")));
    EXPECT_FALSE (dynamic_cast<WrapperNode&> (*sink).isModulationSource());
    EXPECT_TRUE (dynamic_cast<WrapperNode&> (*recorder).isModulationSource());

    // Every wrapped node type the library registers answers its row, in both network kinds.
    auto factories = NodeFactoryRegistry::getLibraryFactories();

    for (auto* network : { &m, &p })
    {
        for (auto create : factories)
        {
            std::unique_ptr<NodeFactory> factory (create (network));

            for (const auto& path : factory->getModuleList())
            {
                // The network's own kind is passed on, so the loop builds each type in its mono
                // form for m and in its polyphonic form for p.
                std::unique_ptr<NodeBase> node (factory->createNode (nodeTree ("x", path), network->isPolyphonic()));
                auto* w = dynamic_cast<WrapperNode*> (node.get());

                // Node types that are not built on the wrapper have no such answers to compare and
                // are skipped.
                if (w == nullptr)
                    continue;

                // The table is keyed by the part after the first dot: a path such as "test.ramp"
                // is looked up as "ramp".
                const auto* row = NodeTypeTable::find (path.fromFirstOccurrenceOf (".", false, false));
                SCOPED_TRACE (path);
                // For a type without a row this demands false, so a registered type that declares
                // itself a modulation source must also have a row.
                EXPECT_EQ (w->isModulationSource(), row != nullptr && row->isModulationSource);

                if (row != nullptr)
                {
                    EXPECT_EQ (w->getDisplayWidth(), row->displayWidth);
                    EXPECT_EQ (w->getDisplayHeight(), row->displayHeight);
                }
            }
        }
    }

    // The rows: twelve modulation sources, and the displays the editor sizes nodes around.
    juce::StringArray sources;

    for (const auto& row : NodeTypeTable::getAll())
        if (row.isModulationSource)
            sources.add (row.nodeId);

    // The arrays are compared element by element, so this fixes the order of the rows as well as
    // their number. A new source has to be inserted here at its place in the table.
    EXPECT_EQ (sources, juce::StringArray ({ "smoother", "midi", "timer", "tempo_sync", "peak", "ramp", "table", "seq", "ovra_mod",
                                             "limiter", "comp", "gate" }));

    struct Size
    {
        const char* id;
        int width, height;
    };

    for (const auto& s : { Size { "midi", 256, 40 }, Size { "tempo_sync", 0, 24 }, Size { "smoother", 0, 25 }, Size { "seq", 512, 100 },
                           Size { "simple_jit", 384, 50 }, Size { "convolution", 256, 100 }, Size { "svf", 0, 60 },
                           Size { "gate", 0, 30 }, Size { "fft", 512, 128 }, Size { "oscillator", 0, 50 }, Size { "matrix", 0, 200 },
                           Size { "receive", 0, 5 }, Size { "send", 64, 5 } })
    {
        const auto* row = NodeTypeTable::find (s.id);
        // An assertion and not an expectation, because the row is dereferenced right after it.
        ASSERT_NE (row, nullptr) << s.id;
        EXPECT_EQ (row->displayWidth, s.width) << s.id;
        EXPECT_EQ (row->displayHeight, s.height) << s.id;
    }

    EXPECT_EQ (NodeTypeTable::find ("fm"), nullptr) << "answers its object's size";
    EXPECT_EQ (NodeTypeTable::find (""), nullptr);
}

namespace
{
// Inherits the restorable interface directly, so the node is expected to hand out the object
// itself.
struct Restorable : public OvraDspBase, public RestorableNode
{
    static juce::Identifier getStaticId() { return "restorable"; }
    void addParameters (ParameterDataArray&) override {}
    // The template needs these functions to compile; the test does not process any audio with this
    // type, so they stay empty.
    void process (ProcessBlockData&) noexcept {}
    void processFrame (float*, int) noexcept {}
    void reset() noexcept {}
};

struct Compiled : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "compiled"; }
    void addParameters (ParameterDataArray&) override {}
    // The second way to be restorable: the object is not a RestorableNode itself but points to a
    // member that is. The pointer is valid for as long as this object lives.
    HardcodedNode* asHardcodedNode() override { return &compiled; }
    void process (ProcessBlockData&) noexcept {}
    void processFrame (float*, int) noexcept {}
    void reset() noexcept {}

    HardcodedNode compiled;
};

// Derives from Sink to get a complete object and replaces just its id and its display.
struct WithDisplay : public Sink
{
    static juce::Identifier getStaticId() { return "withdisplay"; }
    int getDisplayWidth() const override { return 200; }
    int getDisplayHeight() const override { return 40; }
    // The caller takes ownership of the new component.
    juce::Component* createDisplay (ovra::PooledUIUpdater*) override { return new juce::Component ("display"); }
};
} // namespace

TEST (OvraDspNodeBase, RestorableNodesAndDisplaysComeFromTheObjectWhileTheNetworksOwnerLives)
{
    auto h = std::make_unique<Holder>();
    // A counted pointer in place of the usual reference: it keeps the network alive after the
    // holder is destroyed further down, as a script would.
    DspNetwork::Ptr n (h->findOrCreateNetwork ("n"));

    NodeBase::Ptr plain (new SinkNode (n.get(), nodeTree ("p", "test.sink")));
    NodeBase::Ptr restorable (new OvraDspNodeBase<Restorable> (n.get(), nodeTree ("r", "test.restorable")));
    NodeBase::Ptr compiled (new OvraDspNodeBase<Compiled> (n.get(), nodeTree ("c", "test.compiled")));

    EXPECT_EQ (plain->asRestorableNode(), nullptr);
    EXPECT_EQ (plain->asHardcodedNode(), nullptr);
    EXPECT_EQ (restorable->asRestorableNode(), &dynamic_cast<OvraDspNodeBase<Restorable>&> (*restorable).getObject());
    auto& c = dynamic_cast<OvraDspNodeBase<Compiled>&> (*compiled).getObject();
    EXPECT_EQ (compiled->asHardcodedNode(), &c.compiled);
    // Both questions must end at the same member, so restoring acts on the node that holds the
    // compiled code's state and not on its wrapper object.
    EXPECT_EQ (compiled->asRestorableNode(), &c.compiled);

    NodeBase::Ptr shown (new OvraDspNodeBase<WithDisplay> (n.get(), nodeTree ("d", "test.withdisplay")));
    auto& w = dynamic_cast<WrapperNode&> (*shown);
    EXPECT_EQ (w.getDisplayWidth(), 200);
    EXPECT_EQ (w.getDisplayHeight(), 40);
    // An object that makes no display gives null, which callers have to expect even while the
    // owner is alive.
    EXPECT_EQ (dynamic_cast<WrapperNode&> (*plain).createDisplay(), nullptr);
    std::unique_ptr<juce::Component> display (w.createDisplay());
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (display->getName(), "display");

    // The owner goes while a script still holds the network: no display any more.
    h.reset();
    // Makes sure that the owner is really gone; otherwise the null below could not be put down to
    // it. The reference w is still good, because shown holds the node.
    ASSERT_EQ (n->getParentHolder(), nullptr);
    EXPECT_EQ (w.createDisplay(), nullptr);
}

TEST (OvraDspNodeBase, PolyphonicValuesStoredBeforePrepareReachEveryVoiceAtThePreparedRate)
{
    Holder h (true);
    auto& n = *h.findOrCreateNetwork ("n");
    auto tree = nodeTree ("v", "test.ramp");
    juce::ValueTree parameters (PropertyIds::Parameters);
    parameters.appendChild (parameterTree ("Gain", 0.5, 0.0, 2.0), nullptr);
    parameters.appendChild (parameterTree ("Time", 20.0, 0.0, 1000.0), nullptr);
    tree.appendChild (parameters, nullptr);
    auto* node = addNode<VoiceNode<256>> (n, tree);
    auto& o = node->getObject();

    // Before prepare the object has no voices: construction reached the first element only.
    EXPECT_DOUBLE_EQ (o.gain[0], 0.5);
    EXPECT_DOUBLE_EQ (o.gain[200], 0.0);
    // Until a rate is known, times are converted at 44100 Hz: 20 ms gives 882 samples.
    EXPECT_DOUBLE_EQ (o.samples[0], 20.0 * 44.1);

    n.prepareToPlay (48000.0, 64);

    // Prepare has to send the stored values again, to every voice and at the new rate. The gain
    // spreads from element 0 to all 256, and the 882 samples become 20 * 48 = 960.
    for (int v = 0; v < 256; ++v)
    {
        ASSERT_DOUBLE_EQ (o.gain[v], 0.5) << "voice " << v;
        ASSERT_DOUBLE_EQ (o.samples[v], 20.0 * 48.0) << "voice " << v;
    }

    // A value set outside voice rendering waits for the renderer and then reaches every voice.
    node->getParameter (0)->storeVoiceValue (1.5);
    EXPECT_TRUE (node->hasPendingValues());
    EXPECT_DOUBLE_EQ (o.gain[9], 0.5);

    juce::AudioSampleBuffer b (2, 64);
    b.clear();
    Block d (b);
    // Voice 9 alone is rendered, yet the waiting value has to arrive in all 256 voices. Otherwise
    // voices started later would still play with 0.5.
    ASSERT_TRUE (n.renderVoice (d.d, 9));
    EXPECT_FALSE (node->hasPendingValues());

    for (int v = 0; v < 256; ++v)
        ASSERT_DOUBLE_EQ (o.gain[v], 1.5) << "voice " << v;
}

TEST (OvraDspNodeBase, HostileParameterValuesNeverReachTheObjectAsNaNOrInfinity)
{
    for (const bool polyphonic : { false, true })
    {
        SCOPED_TRACE (polyphonic ? "poly" : "mono");
        Holder h (polyphonic);
        auto& n = *h.findOrCreateNetwork ("n");
        auto* node = addNode<VoiceNode<256>> (n, nodeTree ("v", "test.ramp"));
        n.prepareToPlay (44100.0, 64);
        auto& o = node->getObject();

        juce::AudioSampleBuffer b (2, 64);
        // The buffer is filled anew for each step because process works in place: the output of
        // one step would otherwise be the input of the next and the gains would multiply.
        auto render = [&]
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    b.setSample (c, i, 0.5f);

            return n.process (b, nullptr);
        };

        struct Step
        {
            const char* what;
            double value, offset, multiplier;
            double expectedGain;
        };

        // (value + offset) * multiplier, held to the range 0 to 2, is what reaches the setter. A write whose result would
        // overflow is refused and the object keeps the value it had; the parameter refuses
        // non-finite inputs itself.
        for (const auto& s : { Step { "finite", 1.9, 0.0, 1.0, 1.9 }, Step { "a result overflowing to +inf keeps the last value", 1.9, 0.0, 1e308, 1.9 },
                               Step { "finite again", 0.75, 0.0, 1.0, 0.75 }, Step { "a result overflowing to -inf keeps the last value (-2.25 held at 0)", 0.75, -3.0, 1e308, 0.0 },
                               Step { "finite at the end", 0.75, 0.0, 1.0, 0.75 },
                               Step { "NaN input refused", std::nan (""), 0.0, 1.0, 0.75 },
                               Step { "inf input refused", std::numeric_limits<double>::infinity(), 0.0, 1.0, 0.75 } })
        {
            SCOPED_TRACE (s.what);

            for (int i = 0; i < node->getNumParameters(); ++i)
            {
                auto* p = node->getParameter (i);
                // The order matters. Going back to a multiplier of 1 first lets the offset and the
                // value produce a finite result that the object accepts; the huge multiplier comes
                // last and causes the overflow. Set earlier, it would have the new value refused
                // too, and the object would keep the one from the previous step.
                p->setMultiplier (1.0);
                p->setOffset (s.offset);
                p->storeVoiceValue (s.value);
                p->setMultiplier (s.multiplier);
            }

            ASSERT_TRUE (render());
            // The first and the last element stand for the whole array, in the mono network as
            // well, since the object has 256 voices in both.
            EXPECT_DOUBLE_EQ (o.gain[0], s.expectedGain);
            EXPECT_DOUBLE_EQ (o.gain[255], s.expectedGain);
            EXPECT_TRUE (std::isfinite (o.samples[0]));

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    ASSERT_TRUE (std::isfinite (b.getSample (c, i)));

            // The input is a constant 0.5, so a gain of 1.9 must give 0.95. The last sample of the
            // last channel shows that the gain held to the end of the block.
            EXPECT_FLOAT_EQ (b.getSample (1, 63), 0.5f * (float) s.expectedGain);
        }
    }
}

TEST (OvraDspNodeBase, ProcessingEventsResetsAndTakingUpValuesAllocateNothing)
{
    Holder h (true);
    auto& n = *h.findOrCreateNetwork ("n");
    auto tree = nodeTree ("r", "test.recorder");
    auto* node = addNode<RecorderNode> (n, tree);
    auto* voices = addNode<VoiceNode<256>> (n, nodeTree ("v", "test.ramp"));
    auto* sink = addNode<SinkNode> (n, nodeTree ("sink", "test.sink"));
    node->addModulationTarget (sink->getParameter (0));
    voices->addModulationTarget (sink->getParameter (0));
    n.prepareToPlay (44100.0, 512);
    // Writing log lines would allocate strings and be counted as if the wrapper had done it.
    node->getObject().logging = false;

    juce::AudioSampleBuffer b (2, 512);
    b.clear();
    Block d (b);
    std::array<float, 2> frame { 0.1f, 0.2f };
    ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);

    for (int round = 0; round < 4; ++round)
    {
        // Waiting values and a bypass toggle: what the renderer takes up inside the count.
        node->getParameter (0)->storeVoiceValue (0.1 * round);
        voices->getParameter (0)->storeVoiceValue (0.5 + 0.1 * round);
        // Changing a property may allocate, so all three changes are made before the counting
        // starts. Odd rounds bypass the recorder and even ones release it, so the counted calls
        // also meet fades in both directions.
        tree.setProperty (PropertyIds::Bypassed, round % 2 == 1, nullptr);

        // Counts until the end of the round, so the expectation reads the total while the scope is
        // still open.
        const ovra::test::ScopedAllocationCount count;
        n.renderVoice (d.d, round);
        n.process (b, nullptr);
        node->processFrame (frame.data(), 2);
        n.handleVoiceEvent (e, round);
        n.resetVoice (round);
        n.resetVoice (-1);
        EXPECT_EQ (ovra::test::allocationCount.load(), 0) << "round " << round;
    }

    // The last round stored 0.5 + 0.1 * 3 = 0.8. Finding it in voice 100, which was not rendered,
    // proves that the values were really taken up during the counted calls.
    EXPECT_DOUBLE_EQ (voices->getObject().gain[100], 0.8);
}
} // namespace OvraDspNodeBaseTest
