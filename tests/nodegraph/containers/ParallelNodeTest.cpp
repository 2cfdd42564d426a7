/*
 * Checks the two containers that run their children side by side: the split, which sums what its
 * children make of the same input, and the multi, which gives its children separate runs of
 * channels. Tests build a rig, add children of known effect (a gain of 0.5, a one-pole, a
 * recorder) and compare the output with a model in double or with the recorder's log. Events show
 * the main difference between the two: a split passes one event object along its children, a multi
 * copies it for each.
 */
#include "tests/nodegraph/containers/ContainerTestHelpers.h"

using namespace vennet;
using namespace vennet::test;

namespace
{
/** Sets every event's id to 99: shows whether the next child sees the same event object. */
struct EventChanger : public NodeBase
{
    using NodeBase::NodeBase;
    void prepare (PrepareSpecs) override {}
    void reset() override {}
    void process (ProcessBlockData&) override {}
    void handleEvent (ovra::OvraEvent& e) override { e.setEventId (99); }
};

NodeBase* addEventChanger (NetworkRig& t, NodeContainer& c)
{
    NodeBase::Ptr n (new EventChanger (&t.network(), nodeTree ("changer", "test.none")));
    t.network().addNodeObject (n.get());
    c.addNode (n);
    return n.get();
}

void setBypassed (NodeBase& n, bool b) { n.getValueTree().setProperty ("Bypassed", b, nullptr); }

/** The double one-pole of the tests' node set (a = 0.25) over testSignal, per channel. */
std::vector<std::vector<double>> onePoleModel (int numChannels, int length)
{
    std::vector<std::vector<double>> y ((size_t) numChannels, std::vector<double> ((size_t) length));

    for (int c = 0; c < numChannels; ++c)
    {
        // Each channel starts from rest and its state runs over the whole length without regard to
        // blocks, so a node matches only if it carries its state from block to block. An input of
        // 1, 1 gives 0.25, then 0.25 + 0.25 * 0.75 = 0.4375.
        double s = 0.0;

        for (int i = 0; i < length; ++i)
            y[(size_t) c][(size_t) i] = s = s + 0.25 * (testSignal (i, c) - s);
    }

    return y;
}
} // namespace

TEST (SplitNode, SumsItsChildrenAsADoubleModelAtEveryBlockSize)
{
    const int length = 6000;
    const auto lp = onePoleModel (2, length);

    for (int blockSize : { 1, 7, 64, 512, 4096 })
    {
        NetworkRig t;
        auto& split = addContainer<SplitNode> (t, "container.split", "s");
        addTo (t, split, "test.onepole", "lp");
        addTo (t, split, "test.gain", "g");
        // Two gains in series inside one child give 0.5 * 0.5 = 0.25. If the split let children
        // work on each other's output instead of the input, the sum would differ.
        auto& inner = *addTo<ChainNode> (t, split, "container.chain", "inner");
        addTo (t, inner, "test.gain", "g2");
        addTo (t, inner, "test.gain", "g3");
        t.network().prepareToPlay (44100.0, blockSize);

        auto b = testInput (2, length);
        ASSERT_TRUE (renderInBlocks (t.network(), b, blockSize));

        // lp(x) + 0.5 x + 0.25 x
        EXPECT_LT (maxError (b, [&] (int c, int i) { return lp[(size_t) c][(size_t) i] + 0.75 * testSignal (i, c); }), 1e-5)
            << "block size " << blockSize;
        EXPECT_EQ (split.getNumOversizedBlocks(), 0);
    }
}

TEST (SplitNode, BypassCasesAndAnEmptySplit)
{
    struct Row
    {
        int numChildren;
        int bypassedChild; ///< -1: none, -2: the split itself
        double factor;
    };

    // An active child adds 0.5 of the input, so three give 1.5. A bypassed first child leaves the
    // input itself in the sum (1 + 0.5 = 1.5), while a bypassed second child adds nothing (0.5).
    // With the split bypassed or empty the input comes out once, at 1.
    const Row rows[] = { { 3, -1, 1.5 }, { 2, 0, 1.5 }, { 2, 1, 0.5 }, { 2, -2, 1.0 }, { 0, -1, 1.0 } };

    for (const auto& r : rows)
    {
        NetworkRig t;
        auto& split = addContainer<SplitNode> (t, "container.split", "s");

        for (int i = 0; i < r.numChildren; ++i)
        {
            auto* g = addTo (t, split, "test.gain", "g" + juce::String (i));

            if (i == r.bypassedChild)
                setBypassed (*g, true);
        }

        if (r.bypassedChild == -2)
            setBypassed (split, true);

        t.network().prepareToPlay (44100.0, 64);
        auto b = testInput (1, 64);
        ASSERT_TRUE (t.network().process (b, nullptr));
        EXPECT_LT (maxError (b, [&] (int c, int i) { return r.factor * testSignal (i, c); }), 1e-6)
            << r.numChildren << " children, bypassed " << r.bypassedChild;

        // Frames as blocks of one.
        if (r.bypassedChild < 0)
        {
            float frame = 1.0f;
            split.processFrame (&frame, 1);
            EXPECT_FLOAT_EQ (frame, (float) r.factor);
        }
    }

    // A bypassed split still hands events on; every child sees the same event object.
    NetworkRig t;
    auto& split = addContainer<SplitNode> (t, "container.split", "s");
    // Has to be added ahead of the recorder: it turns id 1 into 99, and the recorder sees 99 only
    // because the split passes the same reference on.
    addEventChanger (t, split);
    auto* rec = addTo<RecorderNode> (t, split, "test.recorder", "r");
    setBypassed (split, true);
    auto e = event (1, 0);
    split.handleEvent (e);
    EXPECT_EQ (rec->describe(), "event 99");
}

TEST (SplitNode, ABlockLongerOrWiderThanPreparedPassesAndIsCounted)
{
    NetworkRig t;
    auto& split = addContainer<SplitNode> (t, "container.split", "s");
    addTo (t, split, "test.gain", "g");
    t.network().prepareToPlay (44100.0, 64);
    t.network().setNumChannels (2);

    // Each case breaks one limit by one, 65 samples over 64 or 3 channels over 2, so the count
    // reaches 2 only if both are tested.
    for (auto [channels, samples] : { std::pair<int, int> { 2, 65 }, { 3, 64 } })
    {
        juce::AudioSampleBuffer b (channels, samples);
        juce::FloatVectorOperations::fill (b.getWritePointer (0), 1.0f, samples);
        split.process (BlockView (b).get());
        EXPECT_EQ (b.getSample (0, samples - 1), 1.0f);
    }

    EXPECT_EQ (split.getNumOversizedBlocks(), 2);
}

// ---------------------------------------------------------------------------------- multi

TEST (MultiChannelNode, SharesChannelsAmongUnlockedChildren)
{
    struct Row
    {
        const char* name;
        int total;
        std::vector<int> locked; ///< per child: its locked count, or -1 when unlocked
        int changedChild;        ///< -1: the multi's own count is set
        int changedTo;
        std::vector<int> expected;
    };

    // Locked counts come off the total first and the rest is divided in whole numbers among the
    // unlocked children. 5 over two gives 2 each and leaves one channel unused; 6 less the locked
    // 4 leaves 2, so 1 each. Locked children alone keep 3 and 1 although the total is 8.
    const Row rows[] = {
        { "4 over two", 4, { -1, -1 }, -1, 0, { 2, 2 } },
        { "5 over two", 5, { -1, -1 }, -1, 0, { 2, 2 } },
        { "6 with a locked 4", 6, { 4, -1, -1 }, -1, 0, { 4, 1, 1 } },
        { "8, the first set to 4", 8, { -1, -1, -1 }, 0, 4, { 4, 2, 2 } },
        { "only locked", 8, { 3, 1 }, -1, 0, { 3, 1 } },
    };

    for (const auto& r : rows)
    {
        NetworkRig t;
        auto& multi = addContainer<MultiChannelNode> (t, "container.multi", "m");
        std::vector<NodeBase*> children;

        for (size_t i = 0; i < r.locked.size(); ++i)
        {
            auto* g = addTo (t, multi, "test.gain", "g" + juce::String ((int) i));

            if (r.locked[i] >= 0)
            {
                g->getValueTree().setProperty ("NumChannels", r.locked[i], nullptr);
                g->getValueTree().setProperty ("LockNumChannels", true, nullptr);
            }

            children.push_back (g);
        }

        if (r.changedChild < 0)
        {
            multi.getValueTree().setProperty ("NumChannels", r.total, nullptr);
        }
        else
        {
            // The total is in place before the child changes. The changed child then keeps its 4
            // without being locked, and the 4 left over go to the other two, 2 each.
            multi.getValueTree().setProperty ("NumChannels", r.total, nullptr);
            children[(size_t) r.changedChild]->getValueTree().setProperty ("NumChannels", r.changedTo, nullptr);
        }

        // Sharing writes its result into the children's own NumChannels property, so that is where
        // it is read back.
        std::vector<int> counts;

        for (auto* c : children)
            counts.push_back ((int) c->getValueTree()["NumChannels"]);

        EXPECT_EQ (counts, r.expected) << r.name;
    }

    // No children: nothing to share, nothing breaks.
    NetworkRig t;
    auto& empty = addContainer<MultiChannelNode> (t, "container.multi", "m");
    empty.getValueTree().setProperty ("NumChannels", 4, nullptr);
    EXPECT_EQ (empty.getNumChildNodes(), 0);
}

TEST (MultiChannelNode, RunsEachChildOnItsChannelsAsADoubleModelAtEveryBlockSize)
{
    const int length = 5000;
    const auto lp = onePoleModel (4, length);

    for (int blockSize : { 1, 7, 64, 512, 4096 })
    {
        NetworkRig t;
        t.network().setNumChannels (4);
        auto& multi = addContainer<MultiChannelNode> (t, "container.multi", "m");
        addTo (t, multi, "test.gain", "g");
        addTo (t, multi, "test.onepole", "lp");
        multi.getValueTree().setProperty ("NumChannels", 4, nullptr);
        t.network().prepareToPlay (44100.0, blockSize);
        // The end is exclusive: 4 over two children gives 0 to 2 and 2 to 4, so the one-pole runs
        // on channels 2 and 3.
        EXPECT_EQ (multi.getChannelRange (1).start, 2);
        EXPECT_EQ (multi.getChannelRange (1).end, 4);

        auto b = testInput (4, length);
        ASSERT_TRUE (renderInBlocks (t.network(), b, blockSize));
        EXPECT_LT (maxError (b, [&] (int c, int i) { return c < 2 ? 0.5 * testSignal (i, c) : lp[(size_t) c][(size_t) i]; }), 1e-5)
            << "block size " << blockSize;
    }
}

TEST (MultiChannelNode, SkipsChildrenBeyondTheBlockThe16thOrSixteenChannelsAndCopiesEvents)
{
    NetworkRig t;
    auto& multi = addContainer<MultiChannelNode> (t, "container.multi", "m");
    std::vector<RecorderNode*> recorders;

    // Locked children keep the count given here, whatever the multi shares out, and their ranges
    // follow one another in the order of adding.
    auto addLocked = [&] (int count)
    {
        auto* r = addTo<RecorderNode> (t, multi, "test.recorder", "r" + juce::String ((int) recorders.size()));
        r->getValueTree().setProperty ("LockNumChannels", true, nullptr);
        r->getValueTree().setProperty ("NumChannels", count, nullptr);
        recorders.push_back (r);
    };

    addLocked (2);
    addLocked (2);
    t.network().prepareToPlay (44100.0, 64);

    juce::AudioSampleBuffer b (2, 64);
    b.clear();
    const auto events = eventsOf ({ event (1, 0) });
    multi.process (BlockView (b, 0, 64, &events).get());
    EXPECT_EQ (recorders[0]->describe(), "process 64");
    EXPECT_FALSE ((*recorders[0])[recorders[0]->size() - 1].hadEvents) << "children get no event buffer";
    EXPECT_EQ (recorders[1]->describe(), "") << "channels 2 and 3 are not there";
    EXPECT_EQ (b.getSample (1, 5), 1.0f);

    // Frames follow the ranges of the last prepare.
    std::array<float, 4> frame {};
    // This frame has the four channels the block lacked, so the second child runs too, and each
    // recorder adds 1 to its own pair.
    multi.processFrame (frame.data(), 4);
    EXPECT_EQ (recorders[1]->describe(), "frame 2");
    EXPECT_EQ (frame, (std::array<float, 4> { 1.0f, 1.0f, 1.0f, 1.0f }));

    // A child of more than 16 channels, and children past the 16th, never run.
    recorders[0]->getValueTree().setProperty ("NumChannels", 20, nullptr);
    recorders[0]->clear();
    juce::AudioSampleBuffer wide (16, 64);
    multi.process (BlockView (wide).get());
    EXPECT_EQ (recorders[0]->describe(), "");
    // prepareToPlay had given this child channels 0 to 2; the change to 20 has replaced that with
    // an empty range.
    EXPECT_EQ (multi.getChannelRange (0).end, 0) << "not prepared, no frame range";

    // With no channels needed by any child, the position in the list is the one limit left to
    // test. The loop below brings the number to 17, so index 16 is the first past the sixteenth.
    recorders[0]->getValueTree().setProperty ("NumChannels", 0, nullptr);
    recorders[1]->getValueTree().setProperty ("NumChannels", 0, nullptr);

    while (recorders.size() < 17)
        addLocked (0);

    for (auto* r : recorders)
        r->clear();

    multi.process (BlockView (wide).get());
    EXPECT_EQ (recorders[0]->describe(), "process 64");
    EXPECT_EQ (recorders[15]->describe(), "process 64") << "a count of 0 runs on no channels";
    EXPECT_EQ (recorders[16]->describe(), "");

    // Each child its own copy of an event.
    NetworkRig t2;
    auto& m2 = addContainer<MultiChannelNode> (t2, "container.multi", "m");
    // Same setup as for the split with the opposite result: the 99 lands in the changer's own
    // copy, so neither the recorder nor the caller's event sees it.
    addEventChanger (t2, m2);
    auto* rec = addTo<RecorderNode> (t2, m2, "test.recorder", "r");
    auto e = event (5, 0);
    m2.handleEvent (e);
    EXPECT_EQ (rec->describe(), "event 5");
    EXPECT_EQ (e.getEventId(), 5);
}
