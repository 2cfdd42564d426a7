// Send and receive nodes in real networks built from their trees: exact sample values against a
// sample-by-sample model of the exchange places (buffer and frame slot) for the layouts that
// matter (send before or after receive, in place or added, blocks, frames, the two mixed, a send
// inside a fixed-block container), at block sizes 1, 7, 64 and 512; how the link follows
// "Connection" and the nodes' lives; a bypassed send; the "Feedback" setter; blocks and frames
// wider or longer than the receive node was prepared for; allocation-free rendering.
#include <gtest/gtest.h>

#include "tests/nodegraph/support/CompiledTestNetwork.h"
#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/routing/SendReceiveTestRig.h"

#include <cmath>
#include <limits>

namespace SendReceiveNodesTest
{
using namespace vennet;
using namespace vennet::routingtest;

constexpr double sampleRate = 44100.0;
constexpr int length = 1536;

/** A container node of that path holding the trees, two channels. */
juce::ValueTree container (const juce::String& id, const juce::String& path, std::initializer_list<juce::ValueTree> children)
{
    auto tree = nodeTree (id, path);
    tree.setProperty (PropertyIds::NumChannels, 2, nullptr);
    auto nodes = tree.getOrCreateChildWithName (PropertyIds::Nodes, nullptr);

    for (auto c : children)
        nodes.appendChild (c, nullptr);

    return tree;
}

/** A whole network built from its tree at once, as a stored network is (every node made, then
    each asked whether it must be bound again). */
struct BuiltNetwork
{
    explicit BuiltNetwork (std::initializer_list<juce::ValueTree> rootChildren)
    {
        juce::ValueTree tree (PropertyIds::Network);
        tree.setProperty (PropertyIds::ID, "n", nullptr);
        tree.appendChild (container ("n", "container.chain", rootChildren), nullptr);
        network = new DspNetwork (&holder, tree, false);
    }

    NodeBase* node (const juce::String& id) const { return network->findNode (id); }

    /** Renders x in blocks of that size through the network's audio entry. */
    Signal render (const Signal& x, int blockSize)
    {
        auto y = x;

        for (int start = 0; start < (int) x[0].size(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, (int) x[0].size() - start);
            float* channels[] = { y[0].data() + start, y[1].data() + start };
            juce::AudioSampleBuffer view (channels, 2, n);
            EXPECT_TRUE (network->process (view, nullptr));
        }

        return y;
    }

    Holder holder;
    DspNetwork::Ptr network;
};

// ------------------------------------------------------------------------------------- exchange

enum class Path
{
    blocks,
    frames,    ///< inside frame2_block
    subBlocks  ///< inside fix16_block
};

const char* containerPath (Path p)
{
    return p == Path::frames ? "container.frame2_block" : "container.fix16_block";
}

struct Case
{
    const char* name;
    Path sendPath, receivePath; ///< both frames: the two share one frame container
    bool receiveFirst;
    bool linked; ///< "Connection" names the receive node (else it is empty)
    bool addToSignal;
    std::optional<double> feedback;
    float expectedGain;
};

const Case cases[] = {
    { "send, then receive adding", Path::blocks, Path::blocks, false, true, true, 0.5, 0.5f },
    { "send, then receive in place", Path::blocks, Path::blocks, false, true, false, 0.75, 0.75f },
    { "receive, then send: the previous block comes back", Path::blocks, Path::blocks, true, true, true, 0.75, 0.75f },
    { "receive, then send, at full feedback", Path::blocks, Path::blocks, true, true, true, 1.0, 1.0f },
    { "Feedback 2 is held at 1", Path::blocks, Path::blocks, false, true, true, 2.0, 1.0f },
    { "Feedback -1 is held at 0", Path::blocks, Path::blocks, false, true, false, -1.0, 0.0f },
    { "the default Feedback 0, in place, is silence", Path::blocks, Path::blocks, false, true, false, {}, 0.0f },
    { "an unlinked receive leaves its block, even in place", Path::blocks, Path::blocks, false, false, false, 0.5, 0.5f },
    { "an unlinked receive in frames: its zero slot in place", Path::blocks, Path::frames, false, false, false, 0.5, 0.5f },
    { "an unlinked receive in frames: its zero slot added", Path::blocks, Path::frames, false, false, true, 0.5, 0.5f },
    { "frames: send, then receive", Path::frames, Path::frames, false, true, true, 0.5, 0.5f },
    { "frames: receive, then send", Path::frames, Path::frames, true, true, true, 0.75, 0.75f },
    { "a block send does not reach a frame receive", Path::blocks, Path::frames, false, true, false, 0.5, 0.5f },
    { "a frame send does not reach a block receive", Path::frames, Path::blocks, false, true, false, 0.5, 0.5f },
    { "a send in 16-sample blocks writes each to the buffer's start", Path::subBlocks, Path::blocks, false, true, true, 0.5, 0.5f },
};

/** The network of the case: the two nodes at the root, each in its own container, or both in
    one frame container, in the case's order. */
BuiltNetwork* build (const Case& k)
{
    const auto send = sendTree ("s", k.linked ? "r" : "");
    const auto receive = receiveTree ("r", k.feedback, k.addToSignal);
    auto first = k.receiveFirst ? receive : send;
    auto second = k.receiveFirst ? send : receive;
    const auto pathOf = [&] (const juce::ValueTree& t) { return t == send ? k.sendPath : k.receivePath; };

    if (k.sendPath == Path::frames && k.receivePath == Path::frames)
        return new BuiltNetwork ({ container ("f", containerPath (Path::frames), { first, second }) });

    const auto placed = [&] (const juce::ValueTree& t, const char* id)
    { return pathOf (t) == Path::blocks ? t : container (id, containerPath (pathOf (t)), { t }); };

    return new BuiltNetwork ({ placed (first, "c1"), placed (second, "c2") });
}

/** What the network must give: the two exchange places played through sample by sample, in
    float with one rounding for the product and one for the sum, as the nodes compute. */
Signal model (const Case& k, const Signal& x, int blockSize)
{
    auto y = x;
    const float g = k.expectedGain;
    Signal buffer (2, std::vector<float> ((size_t) blockSize, 0.0f));
    float slot[2] = { 0.0f, 0.0f };

    const auto receive = [&] (float in, float stored)
    {
        const float p = stored * g;
        return k.addToSignal ? in + p : p;
    };

    for (int start = 0; start < length; start += blockSize)
    {
        const int n = juce::jmin (blockSize, length - start);

        for (int c = 0; c < 2; ++c)
        {
            auto* in = x[(size_t) c].data() + start;
            auto* out = y[(size_t) c].data() + start;
            auto& stored = buffer[(size_t) c];

            if (k.receivePath == Path::frames)
            {
                // The send reaches the slot only from the same frame container.
                const bool exchange = k.linked && k.sendPath == Path::frames;

                for (int i = 0; i < n; ++i)
                {
                    if (exchange && ! k.receiveFirst)
                        slot[c] = in[i];

                    out[i] = receive (in[i], slot[c]);

                    if (exchange && k.receiveFirst)
                        slot[c] = out[i];
                }

                continue;
            }

            if (! k.linked)
                continue;

            // The block path: a frame send writes nothing here; a send in sub-blocks writes each
            // to the start.
            const int piece = k.sendPath == Path::subBlocks ? 16 : n;
            const auto write = [&] (const float* from)
            {
                if (k.sendPath != Path::frames)
                    for (int j = 0; j < n; j += piece)
                        std::copy (from + j, from + juce::jmin (n, j + piece), stored.begin());
            };

            if (! k.receiveFirst)
                write (in);

            for (int i = 0; i < n; ++i)
                out[i] = receive (in[i], stored[(size_t) i]);

            if (k.receiveFirst)
                write (out);
        }
    }

    return y;
}

TEST (SendReceiveNodes, ExchangedSamplesFollowTheModelInEveryLayoutAtEveryBlockSize)
{
    const auto x = exactSignal (2, length);

    for (const auto& k : cases)
        for (const int blockSize : { 1, 7, 64, 512 })
        {
            if (k.sendPath == Path::subBlocks && blockSize % 16 != 0)
                continue;

            SCOPED_TRACE (juce::String (k.name) + ", block size " + juce::String (blockSize));
            std::unique_ptr<BuiltNetwork> net (build (k));
            auto* send = sendObject (net->node ("s"));
            auto* receive = receiveObject (net->node ("r"));
            ASSERT_TRUE (send != nullptr && receive != nullptr);
            EXPECT_EQ (send->getReceiveNode(), k.linked ? receive : nullptr);
            EXPECT_EQ (receive->isConnected(), k.linked);
            EXPECT_EQ (receive->getGain(), k.expectedGain);

            net->network->prepareToPlay (sampleRate, blockSize);
            const auto y = net->render (x, blockSize);
            const auto expected = model (k, x, blockSize);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (y[(size_t) c][(size_t) i], expected[(size_t) c][(size_t) i]) << "channel " << c << " sample " << i;
        }
}

// ------------------------------------------------------------------------------------- links

TEST (SendReceiveNodes, TheLinkFollowsConnectionAndTheLivesOfBothNodes)
{
    // The send comes first in the tree: it finds its receive node once the network has built
    // every node.
    BuiltNetwork net ({ sendTree ("s", "a"), receiveTree ("a", 1.0), receiveTree ("b", 1.0), nodeTree ("g", "core.gain") });
    auto* s = sendObject (net.node ("s"));
    auto* a = receiveObject (net.node ("a"));
    auto* b = receiveObject (net.node ("b"));
    ASSERT_TRUE (s != nullptr && a != nullptr && b != nullptr);
    EXPECT_EQ (s->getReceiveNode(), a);
    EXPECT_TRUE (s->isConnected() && a->isConnected() && ! b->isConnected());
    EXPECT_FALSE (s->needsInitialise());
    EXPECT_EQ (s->getColour(), a->getColour());
    EXPECT_EQ (a->getColour().getAlpha(), 0xff);
    EXPECT_NE (a->getColour(), b->getColour());

    auto connection = connectionTree (net.node ("s"));
    net.network->prepareToPlay (sampleRate, 64);
    const auto x = exactSignal (2, 64);

    const auto bufferHolds = [] (const routing::ReceiveNode* r, const Signal& expected)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                if (r->getBuffer().getSample (c, i) != expected[(size_t) c][(size_t) i])
                    return false;

        return true;
    };

    const Signal silence (2, std::vector<float> (64, 0.0f));

    // From A to B in one step.
    connection.setProperty (PropertyIds::Value, "b", nullptr);
    EXPECT_EQ (s->getReceiveNode(), b);
    EXPECT_TRUE (! a->isConnected() && b->isConnected());
    EXPECT_EQ (s->getColour(), b->getColour());
    net.render (x, 64);
    EXPECT_TRUE (bufferHolds (b, x));
    EXPECT_TRUE (bufferHolds (a, silence));

    // Texts that name no receive node: empty, unknown, another node type, the network itself.
    for (const char* text : { "", "nothing", "g", "n" })
    {
        SCOPED_TRACE (juce::String ("Connection \"") + text + "\"");
        net.network->prepareToPlay (sampleRate, 64);
        connection.setProperty (PropertyIds::Value, text, nullptr);
        EXPECT_EQ (s->getReceiveNode(), nullptr);
        EXPECT_TRUE (s->needsInitialise());
        EXPECT_TRUE (! a->isConnected() && ! b->isConnected());
        EXPECT_EQ (s->getColour(), juce::Colour (0x00000000));
        EXPECT_EQ (net.render (x, 64), x);
        EXPECT_TRUE (bufferHolds (a, silence) && bufferHolds (b, silence));
    }

    // A receive node going: the send stops writing and asks to be bound again, which finds
    // nothing.
    connection.setProperty (PropertyIds::Value, "a", nullptr);
    ASSERT_EQ (s->getReceiveNode(), a);
    auto rootNodes = net.network->getRootNode()->getValueTree().getChildWithName (PropertyIds::Nodes);
    rootNodes.removeChild (rootNodes.getChildWithProperty (PropertyIds::ID, "a"), nullptr);
    ASSERT_TRUE (net.network->deleteIfUnused ("a"));
    EXPECT_EQ (net.node ("a"), nullptr);
    EXPECT_EQ (s->getReceiveNode(), nullptr);
    EXPECT_TRUE (s->needsInitialise());
    EXPECT_EQ (net.render (x, 64), x);
    net.node ("s")->checkInitialise();
    EXPECT_EQ (s->getReceiveNode(), nullptr);

    // A send going clears its receive node's flag.
    connection.setProperty (PropertyIds::Value, "b", nullptr);
    ASSERT_TRUE (b->isConnected());
    rootNodes.removeChild (rootNodes.getChildWithProperty (PropertyIds::ID, "s"), nullptr);
    ASSERT_TRUE (net.network->deleteIfUnused ("s"));
    EXPECT_FALSE (b->isConnected());
}

TEST (SendReceiveNodes, ASendMadeBeforeItsReceiveNodeOutsideANetworkBuildWaitsForTheNextBinding)
{
    Rig rig;
    auto* sendNode = rig.add (sendTree ("s", "r"));
    auto* receiveNode = rig.add (receiveTree ("r", 0.5));
    auto* s = sendObject (sendNode);
    ASSERT_TRUE (s != nullptr && receiveNode != nullptr);
    EXPECT_EQ (s->getReceiveNode(), nullptr);
    EXPECT_TRUE (s->needsInitialise());

    sendNode->checkInitialise();
    EXPECT_EQ (s->getReceiveNode(), receiveObject (receiveNode));
    EXPECT_FALSE (s->needsInitialise());

    // Bound, a second check changes nothing; a renamed receive node keeps its send (the rename
    // reaches "Connection").
    sendNode->checkInitialise();
    receiveNode->getValueTree().setProperty (PropertyIds::ID, "renamed", nullptr);
    EXPECT_EQ (connectionTree (sendNode).getProperty (PropertyIds::Value).toString(), "renamed");
    EXPECT_EQ (s->getReceiveNode(), receiveObject (receiveNode));
}

TEST (SendReceiveNodes, ABypassedSendLeavesTheLastBlockPlayingUntilResetOrPrepare)
{
    auto send = sendTree ("s", "r");
    send.setProperty (PropertyIds::BypassRampTimeMs, 0.0, nullptr);
    BuiltNetwork net ({ send, receiveTree ("r", 1.0) });
    net.network->prepareToPlay (sampleRate, 64);

    const auto x1 = exactSignal (2, 64, 1);
    const auto plus = [] (const Signal& a, const Signal& b)
    {
        auto sum = a;

        for (size_t c = 0; c < sum.size(); ++c)
            for (size_t i = 0; i < sum[c].size(); ++i)
                sum[c][i] += b[c][i];

        return sum;
    };

    EXPECT_EQ (net.render (x1, 64), plus (x1, x1));
    send.setProperty (PropertyIds::Bypassed, true, nullptr);

    for (int seed = 2; seed < 5; ++seed)
    {
        const auto x = exactSignal (2, 64, seed);
        EXPECT_EQ (net.render (x, 64), plus (x, x1)) << "block " << seed;
    }

    const auto x = exactSignal (2, 64, 7);
    net.network->resetVoice();
    EXPECT_EQ (net.render (x, 64), x);

    send.setProperty (PropertyIds::Bypassed, false, nullptr);
    net.render (x1, 64);
    send.setProperty (PropertyIds::Bypassed, true, nullptr);
    EXPECT_EQ (net.render (x, 64), plus (x, x1));
    net.network->prepareToPlay (sampleRate, 64);
    EXPECT_EQ (net.render (x, 64), x);
}

/** A compiled network holding a send and two receive nodes as its registered inner objects. */
struct CompiledRouting : public hardcoded_base
{
    void addParameters (ParameterDataArray&) override {}

    routing::SendNode send;
    routing::ReceiveNode first, second;
};

TEST (SendReceiveNodes, InsideACompiledNetworkConnectionNamesARegisteredInnerObject)
{
    Rig rig;
    CompiledRouting compiled;
    compiled.registerNode (&compiled.send, "s");
    compiled.registerNode (&compiled.first, "r1");
    compiled.registerNode (&compiled.second, "r2");
    compiled.registerNode (&compiled, "itself");
    NodeBase::Ptr host (new test::CompiledHostNode (&rig.network, test::makeNodeTree ("compiled"), &compiled));
    compiled.setNodeData (host->getValueTree(), nullptr);

    compiled.first.initialise (host.get());
    compiled.send.initialise (host.get());
    EXPECT_EQ (compiled.send.getReceiveNode(), nullptr);

    auto connection = compiled.findPropertyTree ("s.Connection");
    ASSERT_TRUE (connection.isValid());
    EXPECT_TRUE (compiled.findPropertyTree ("r1.AddToSignal").isValid());

    // By the registered ID; an object that is no receive node, or none, leaves it unlinked.
    const std::pair<const char*, routing::ReceiveNode*> steps[] = {
        { "r2", &compiled.second }, { "r1", &compiled.first }, { "itself", nullptr }, { "nothing", nullptr }, { "r2", &compiled.second }, { "", nullptr },
    };

    for (const auto& [text, expected] : steps)
    {
        connection.setProperty (PropertyIds::Value, text, nullptr);
        EXPECT_EQ (compiled.send.getReceiveNode(), expected) << text;
        EXPECT_EQ (compiled.first.isConnected(), expected == &compiled.first) << text;
        EXPECT_EQ (compiled.second.isConnected(), expected == &compiled.second) << text;
    }
}

// ------------------------------------------------------------------------------------- values and sizes

TEST (SendReceiveNodes, FeedbackIsHeldWithinZeroAndOneAndRefusesWhatIsNoNumber)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    struct Step
    {
        double value;
        float gain;
    };

    // In order: a refused value keeps the gain of the step before.
    const Step steps[] = { { 0.37, 0.37f }, { nan, 0.37f }, { -1.0, 0.0f }, { inf, 0.0f }, { 2.0, 1.0f }, { -inf, 1.0f },
                           { 1.0e30, 1.0f }, { 0.5, 0.5f }, { -1.0e30, 0.0f }, { 1.0, 1.0f }, { 0.0, 0.0f } };

    routing::ReceiveNode r;
    EXPECT_EQ (r.getGain(), 0.0f);

    for (const auto& step : steps)
    {
        r.setFeedback (step.value);
        EXPECT_EQ (r.getGain(), step.gain) << "after " << step.value;
    }

    // Through the node: the parameter as the node template declares it, and its NaN refused.
    Rig rig;
    auto* node = rig.add (receiveTree ("r", 0.25));
    ASSERT_NE (node, nullptr);
    ASSERT_EQ (node->getNumParameters(), 1);
    EXPECT_EQ (node->getParameter (0)->data.getProperty (PropertyIds::ID).toString(), "Feedback");
    EXPECT_EQ (receiveObject (node)->getGain(), 0.25f);
    node->getParameter (0)->storeVoiceValue (nan);
    EXPECT_EQ (receiveObject (node)->getGain(), 0.25f);

    // A tree without parameters and properties gets them with their defaults.
    auto* bare = rig.add (nodeTree ("bare", "routing.receive"));
    auto* bareSend = rig.add (nodeTree ("bareSend", "routing.send"));
    ASSERT_TRUE (bare != nullptr && bareSend != nullptr);
    EXPECT_EQ (receiveObject (bare)->getGain(), 0.0f);
    const auto stored = bare->getValueTree().getChildWithName (PropertyIds::Parameters).getChildWithProperty (PropertyIds::ID, "Feedback");
    EXPECT_EQ ((double) stored.getProperty (PropertyIds::Value), 0.0);
    EXPECT_TRUE ((bool) bare->getValueTree().getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "AddToSignal").getProperty (PropertyIds::Value));
    EXPECT_EQ (connectionTree (bareSend).getProperty (PropertyIds::Value).toString(), "");
    EXPECT_EQ (bareSend->getValueTree().getChildWithName (PropertyIds::Parameters).getNumChildren(), 0);
}

TEST (SendReceiveNodes, BlocksAndFramesWiderOrLongerThanPreparedStayInsideTheExchangePlaces)
{
    BuiltNetwork net ({ sendTree ("s", "r"), receiveTree ("r", 1.0, false) });
    net.network->prepareToPlay (sampleRate, 8);
    auto* s = sendObject (net.node ("s"));
    auto* r = receiveObject (net.node ("r"));
    ASSERT_TRUE (s != nullptr && r != nullptr);
    ASSERT_EQ (r->getBuffer().getNumChannels(), 2);
    ASSERT_EQ (r->getBuffer().getNumSamples(), 8);

    const auto blockOf = [] (Signal& x)
    {
        ProcessBlockData d;
        static float* channels[16];

        for (size_t c = 0; c < x.size(); ++c)
            channels[c] = x[c].data();

        d.data = channels;
        d.numChannels = (int) x.size();
        d.numSamples = x.empty() ? 0 : (int) x[0].size();
        return d;
    };

    // Three channels of 20: the buffer takes two channels of 8, the block stays as it was.
    auto wide = exactSignal (3, 20, 1);
    const auto sent = wide;
    auto d = blockOf (wide);
    s->process (d);
    EXPECT_EQ (wide, sent);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ (r->getBuffer().getSample (c, i), sent[(size_t) c][(size_t) i]);

    // One channel of 4 replaces only those samples.
    auto narrow = exactSignal (1, 4, 2);
    d = blockOf (narrow);
    s->process (d);

    for (int i = 0; i < 8; ++i)
    {
        ASSERT_EQ (r->getBuffer().getSample (0, i), i < 4 ? narrow[0][(size_t) i] : sent[0][(size_t) i]);
        ASSERT_EQ (r->getBuffer().getSample (1, i), sent[1][(size_t) i]);
    }

    // Four channels of 20 in place: what lies beyond the buffer reads as zeros.
    auto readInPlace = exactSignal (4, 20, 3);
    d = blockOf (readInPlace);
    r->process (d);

    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ (readInPlace[(size_t) c][(size_t) i], c < 2 && i < 8 ? r->getBuffer().getSample (c, i) : 0.0f) << c << " " << i;

    // Added, beyond the buffer the block stays.
    net.node ("r")->getValueTree().getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "AddToSignal").setProperty (PropertyIds::Value, true, nullptr);
    auto added = exactSignal (4, 20, 4);
    const auto before = added;
    d = blockOf (added);
    r->process (d);

    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 20; ++i)
        {
            const float expected = c < 2 && i < 8 ? before[(size_t) c][(size_t) i] + r->getBuffer().getSample (c, i) : before[(size_t) c][(size_t) i];
            ASSERT_EQ (added[(size_t) c][(size_t) i], expected) << c << " " << i;
        }

    // Frames of 20 channels reach 16 of them, and the slot holds 16.
    float frame[20];

    for (int i = 0; i < 20; ++i)
        frame[i] = (float) i;

    s->processFrame (frame, 20);
    r->processFrame (frame, 20);

    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (frame[i], i < 16 ? 2.0f * (float) i : (float) i) << i;

    // Nothing at all, and hostile counts.
    ProcessBlockData empty;
    s->process (empty);
    r->process (empty);
    s->processFrame (frame, -3);
    r->processFrame (frame, 0);
    EXPECT_EQ (frame[0], 0.0f);
}

TEST (SendReceiveNodes, RenderingBlocksFramesAndResetsAllocatesNothing)
{
    BuiltNetwork net ({ sendTree ("s", "r"), receiveTree ("r", 0.5), container ("f", "container.frame2_block", { receiveTree ("fr", 0.5), sendTree ("fs", "fr") }),
                        container ("c", "container.fix16_block", { sendTree ("cs", "r") }) });
    net.network->prepareToPlay (sampleRate, 512);
    ASSERT_NE (sendObject (net.node ("fs"))->getReceiveNode(), nullptr);
    juce::AudioSampleBuffer b (2, 512);
    b.clear();
    for (int round = 0; round < 4; ++round)
    {
        // A new gain for the renderer to take up inside the count.
        net.node ("r")->getParameter (0)->storeVoiceValue (0.25 * round);

        const ovra::test::ScopedAllocationCount count;
        net.network->process (b, nullptr);
        net.network->resetVoice();
        net.network->process (b, nullptr);
        EXPECT_EQ (ovra::test::allocationCount.load(), 0) << "round " << round;
    }
}
} // namespace SendReceiveNodesTest
