/*
 * Checks how a chain runs its children one after another, and how its bypass fades. The first
 * tests call the serial processor directly and read a recorder's log to see how blocks are cut at
 * events or into fixed sizes. The later ones drive a chain holding a gain of 0.5 or a recorder and
 * compare its output with a crossfade model in double, then sample for sample with a wrapped DSP
 * object given the same input and switches. A bypass or ramp time written to the chain's tree has
 * to be delivered before the next block acts on it.
 */
#include "tests/nodegraph/containers/ContainerTestHelpers.h"

using namespace vennet;
using namespace vennet::test;

namespace
{
/** A chain "c" with a recorder "r" in the rig's network, prepared for 512 samples. */
struct RecorderChain
{
    RecorderChain()
    {
        recorder = addTo<RecorderNode> (t, chain, "test.recorder", "r");
        t.network().prepareToPlay (44100.0, 4096);
        processor.initialise (&chain);
        recorder->clear();
    }

    /** Runs the processor's call on a silent block of that length (channels) with the events. */
    template <typename F>
    juce::String run (int numSamples, const ovra::OvraEventBuffer* events, F&& call, int numChannels = 1)
    {
        juce::AudioSampleBuffer b (numChannels, numSamples);
        b.clear();
        BlockView v (b, 0, numSamples, events);
        v.d.numChannels = numChannels;
        // The block's channel pointers are replaced by this table, so numChannels may be at most
        // 32, and the data is valid only during the call.
        std::array<float*, 32> wide {};

        for (int c = 0; c < numChannels; ++c)
            wide[(size_t) c] = b.getWritePointer (c);

        v.d.data = wide.data();
        recorder->clear();
        call (v.d);
        return recorder->describe();
    }

    // The rig has to be declared first: the chain's initialiser below adds to it, and members are
    // initialised in order of declaration.
    NetworkRig t;
    ChainNode& chain = addContainer<ChainNode> (t, "container.chain", "c");
    RecorderNode* recorder = nullptr;
    SerialNode::DynamicSerialProcessor processor;
};
} // namespace

TEST (SerialChildProcessor, SplitsBlocksAtEventsInTheirOrder)
{
    RecorderChain r;

    struct Row
    {
        int numSamples;
        std::initializer_list<ovra::OvraEvent> events;
        const char* expected;
    };

    // An event at 0 comes before any samples and one at 511 leaves a last piece of 1. Events at
    // the same position share a cut, and the one made with true is passed over. Events past the
    // end, 600 and 700 in a block of 512, cause no cut and follow the whole block.
    const Row rows[] = {
        { 512, { event (1, 100) }, "process 100, event 1, process 412" },
        { 512, { event (1, 100), event (2, 100) }, "process 100, event 1, event 2, process 412" },
        { 512, { event (1, 100, true), event (2, 200) }, "process 200, event 2, process 312" },
        { 512, { event (1, 600), event (2, 700) }, "process 512, event 1, event 2" },
        { 512, { event (1, 0), event (2, 511) }, "event 1, process 511, event 2, process 1" },
        { 256, { event (1, 0), event (2, 100), event (3, 100) }, "event 1, process 100, event 2, event 3, process 156" },
        { 512, {}, "process 512" },
    };

    for (const auto& row : rows)
    {
        const auto events = eventsOf (row.events);
        EXPECT_EQ (r.run (row.numSamples, &events, [&] (ProcessBlockData& d) { r.processor.processSplitAtEvents (d); }), row.expected);

        for (int i = 0; i < r.recorder->size(); ++i)
        {
            // The events are handed over as calls of their own, so a piece that also carried the
            // buffer would bring them a second time. This holds too for the row whose events lie
            // past the end and whose block stays whole.
            if ((*r.recorder)[i].call == RecorderNode::Call::process && row.events.size() > 0)
            {
                EXPECT_FALSE ((*r.recorder)[i].hadEvents) << row.expected;
            }
        }
    }

    // Without events the whole block keeps its buffer; a split block is cut to 16 channels.
    const auto none = eventsOf ({});
    EXPECT_EQ (r.run (64, &none, [&] (ProcessBlockData& d) { r.processor.processSplitAtEvents (d); }), "process 64");
    EXPECT_TRUE ((*r.recorder)[0].hadEvents);

    const auto one = eventsOf ({ event (1, 10) });
    r.run (64, &one, [&] (ProcessBlockData& d) { r.processor.processSplitAtEvents (d); }, 20);
    EXPECT_EQ ((*r.recorder)[0].numChannels, 16);
}

TEST (SerialChildProcessor, CutsFixedBlocks)
{
    RecorderChain r;
    const auto events = eventsOf ({ event (1, 3) });

    EXPECT_EQ (r.run (200, &events, [&] (ProcessBlockData& d) { r.processor.processFixedBlocks<64> (d); }),
               "process 64, process 64, process 64, process 8");
    EXPECT_FALSE ((*r.recorder)[0].hadEvents);

    EXPECT_EQ (r.run (128, &events, [&] (ProcessBlockData& d) { r.processor.processFixedBlocks<256> (d); }), "process 128");
    EXPECT_TRUE ((*r.recorder)[0].hadEvents) << "a short block is processed whole, with its events";

    // A length equal to the fixed size takes the cutting path although only one piece results, so
    // the events are dropped.
    EXPECT_EQ (r.run (16, &events, [&] (ProcessBlockData& d) { r.processor.processFixedBlocks<16> (d); }), "process 16");
    EXPECT_FALSE ((*r.recorder)[0].hadEvents);

    EXPECT_EQ (r.run (40, nullptr, [&] (ProcessBlockData& d) { r.processor.processFixedBlocks<8> (d); }),
               "process 8, process 8, process 8, process 8, process 8");
}

// ---------------------------------------------------------------------------------- chain

namespace
{
/** Root -> chain "c" -> gain 0.5, prepared at that rate for that block size. */
struct FadingChain
{
    FadingChain (double sampleRate, int blockSize, const juce::var& rampMs)
    {
        addTo (t, chain, "test.gain", "g");
        // The number of fade steps depends on both this time and the sample rate of the prepare
        // below: 20 ms at 44100 Hz is 882.
        chain.getValueTree().setProperty ("BypassRampTimeMs", rampMs, nullptr);
        chain.deliverPropertyChanges();
        t.network().prepareToPlay (sampleRate, blockSize);
    }

    void setBypassed (bool b)
    {
        chain.getValueTree().setProperty ("Bypassed", b, nullptr);
        chain.deliverPropertyChanges();
    }

    NetworkRig t;
    ChainNode& chain = addContainer<ChainNode> (t, "container.chain", "c");
};
} // namespace

TEST (ChainNode, FadesMatchADoubleModelAtEveryBlockSize)
{
    struct Row
    {
        juce::var ms;
        double sampleRate;
        int steps;
    };

    // Steps are rate times seconds: 44100 * 0.02 = 882. 5000 ms would be 220500 but is held to
    // 44100, and a negative time counts as 0, an immediate switch.
    const Row rows[] = { { 20.0, 44100.0, 882 }, { 20.0, 48000.0, 960 }, { 5000.0, 44100.0, 44100 }, { -20.0, 44100.0, 0 }, { 0.0, 44100.0, 0 } };

    for (const auto& row : rows)
    {
        for (int blockSize : { 1, 7, 64, 512, 4096 })
        {
            FadingChain f (row.sampleRate, blockSize, row.ms);
            // Half of this length is less than the steps of each real fade (791 of 882), so the
            // switch back catches the ramp on its way down.
            const int length = row.steps + 700;
            auto b = testInput (2, length);

            // Bypassed before the first block, back on at the first block from 'back' on.
            const int back = (length / 2 / blockSize) * blockSize;
            // The callback runs before each block with its first sample. For the 882-step fade,
            // back is 12 * 64 = 768 at block size 64. At 4096 it is 0, so both switches come
            // before the first block and the gain stays at 1.
            ASSERT_TRUE (renderInBlocks (f.t.network(), b, blockSize, [&] (int start)
                                         {
                                             if (start == 0)
                                                 f.setBypassed (true);
                                             if (start == back)
                                                 f.setBypassed (false);
                                         }));

            // The gain ramps 1 -> 0 from sample 0; from 'back' it ramps up again from where it is.
            const double s = row.steps;
            auto gainAt = [&] (int i)
            {
                if (s == 0)
                    return i < back ? 0.0 : 1.0;

                // Clamping at back - 1 freezes the gain reached when the fade turns: with 882
                // steps and back at 768 that is 1 - 768 / 882, about 0.129.
                const double down = juce::jmax (0.0, 1.0 - (juce::jmin (i, back - 1) + 1) / s);

                if (i < back)
                    return down;

                // The way up takes the full number of steps again however little is left to climb,
                // so after a turn in mid-fade its slope is flatter than on the way down.
                const double step = (1.0 - down) / s;
                return juce::jmin (1.0, down + (i - back + 1) * step);
            };

            const double error = maxError (b, [&] (int c, int i)
                                           {
                                               const double x = testSignal (i, c), g = gainAt (i);
                                               return x * (1.0 - g) + 0.5 * x * g;
                                           });

            EXPECT_LT (error, 1e-6 * (s + 10)) << row.ms.toString() << " ms at " << row.sampleRate << ", block size " << blockSize;
            EXPECT_EQ (f.chain.getNumOversizedBlocks(), 0);
        }
    }
}

TEST (ChainNode, FadingChildrenGetNoEventsAndAFadeEndingMidBlockMixesTheRest)
{
    NetworkRig t;
    auto& chain = addContainer<ChainNode> (t, "container.chain", "c");
    auto* r = addTo<RecorderNode> (t, chain, "test.recorder", "r");
    chain.getValueTree().setProperty ("BypassRampTimeMs", 0.0, nullptr);
    chain.getValueTree().setProperty ("Bypassed", true, nullptr);
    chain.deliverPropertyChanges();
    t.network().prepareToPlay (44100.0, 512);

    // Ramp 0: the very next block is dry, and after un-bypassing fully processed.
    const auto events = eventsOf ({ event (1, 5) });
    juce::AudioSampleBuffer b (1, 512);
    b.clear();
    ASSERT_TRUE (t.network().process (b, &events));
    EXPECT_EQ (b.getSample (0, 511), 0.0f);
    EXPECT_EQ (r->describe(), "") << "the children did not run";
    auto e = event (1, 5);
    chain.handleEvent (e);
    EXPECT_EQ (r->describe(), "event 1") << "a bypassed chain still hands events on";

    // Both writes go out in one delivery, so the switch back already uses the 20 ms.
    chain.getValueTree().setProperty ("BypassRampTimeMs", 20.0, nullptr);
    chain.getValueTree().setProperty ("Bypassed", false, nullptr);
    chain.deliverPropertyChanges();
    r->clear();

    // 882 steps: the fade ends inside the second block, whose rest is mixed at gain 1 (the
    // recorder adds 1: fully processed) but still processed on the copy, without events.
    std::vector<bool> hadEvents;

    for (int block = 0; block < 3; ++block)
    {
        // On a cleared block the dry part is 0 and the recorder's is 1, so each output sample is
        // the gain itself.
        b.clear();
        ASSERT_TRUE (t.network().process (b, &events));

        for (int i = 0; i < r->size(); ++i)
            if ((*r)[i].call == RecorderNode::Call::process)
                hadEvents.push_back ((*r)[i].hadEvents);

        r->clear();

        if (block == 1)
        {
            // The first block used 512 steps, so this sample is step 513. Step 882, the last,
            // falls on index 369 of this block.
            EXPECT_NEAR (b.getSample (0, 0), (513.0 / 882.0), 1e-5);
            EXPECT_EQ (b.getSample (0, 881 - 512), 1.0f);
            EXPECT_EQ (b.getSample (0, 511), 1.0f);
        }
    }

    // Three entries for three blocks also show that the block in which the fade ends is processed
    // in one call.
    EXPECT_EQ (hadEvents, std::vector<bool> ({ false, false, true }));
}

TEST (ChainNode, RampTimeIsWrittenOnlyWhenMissingAndANewChainRunsItsChildren)
{
    NetworkRig t;
    auto stored = nodeTree ("kept", "container.chain");
    stored.setProperty ("BypassRampTimeMs", 7.0, nullptr);
    stored.setProperty ("Bypassed", true, nullptr);
    auto* kept = dynamic_cast<ChainNode*> (t.network().createNodesFromTree (false, stored, false));
    ASSERT_NE (kept, nullptr);
    EXPECT_DOUBLE_EQ ((double) stored["BypassRampTimeMs"], 7.0);

    auto* fresh = dynamic_cast<ChainNode*> (t.network().create ("container.chain", "fresh").getObject());
    ASSERT_NE (fresh, nullptr);
    EXPECT_DOUBLE_EQ ((double) fresh->getValueTree()["BypassRampTimeMs"], 20.0);

    // Until the first delivery the stored bypass is not applied; after it, at once (no fade).
    t.root().addNode (kept);
    addTo (t, *kept, "test.gain", "g");
    t.network().prepareToPlay (44100.0, 64);
    juce::AudioSampleBuffer b (1, 64);
    b.clear();
    juce::FloatVectorOperations::fill (b.getWritePointer (0), 1.0f, 64);
    kept->process (BlockView (b).get());
    EXPECT_EQ (b.getSample (0, 10), 0.5f);

    kept->deliverPropertyChanges();
    // The block is reused: another pass through the gain would give 0.25.
    kept->process (BlockView (b).get());
    EXPECT_EQ (b.getSample (0, 10), 0.5f) << "bypassed: unchanged";
    EXPECT_FALSE (kept->getWrapper().isRamping());
}

TEST (ChainNode, OversizedFadingBlocksPassAndAnEmptyChainChangesNothing)
{
    FadingChain f (44100.0, 64, 20.0);
    f.setBypassed (true);

    juce::AudioSampleBuffer b (1, 128);
    juce::FloatVectorOperations::fill (b.getWritePointer (0), 1.0f, 128);
    f.chain.process (BlockView (b).get());
    // The fade runs over 882 steps, and at this sample a mix would give about 0.57; 1 means that
    // the block was left alone.
    EXPECT_EQ (b.getSample (0, 127), 1.0f);
    EXPECT_EQ (f.chain.getNumOversizedBlocks(), 1);

    // An empty chain: the fade advances but the block stays.
    NetworkRig t;
    auto& empty = addContainer<ChainNode> (t, "container.chain", "e");
    t.network().prepareToPlay (44100.0, 1024);
    empty.getValueTree().setProperty ("Bypassed", true, nullptr);
    empty.deliverPropertyChanges();
    // 1024 samples are more than the 882 steps of the default 20 ms, so the fade ends within this
    // one block.
    juce::AudioSampleBuffer e (1, 1024);
    juce::FloatVectorOperations::fill (e.getWritePointer (0), 0.75f, 1024);
    ASSERT_TRUE (t.network().process (e, nullptr));
    EXPECT_EQ (e.getSample (0, 500), 0.75f);
    EXPECT_FALSE (empty.getWrapper().isRamping());

    std::array<float, 2> frame { 0.75f, 0.75f };
    empty.processFrame (frame.data(), 2);
    EXPECT_EQ (frame[1], 0.75f);
}

namespace
{
/** The gain of the tests' node set as a DSP object, for the wrapper. */
struct HalfGain : public OvraDspBase
{
    void addParameters (ParameterDataArray&) override {}

    // Halving a float is exact for ordinary values, so a difference between the chain and the
    // wrapper points to the crossfade and not to the gain.
    void process (ProcessBlockData& d) noexcept
    {
        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::multiply (d.data[c], 0.5f, d.numSamples);
    }

    void processFrame (float* f, int n) noexcept
    {
        for (int c = 0; c < n; ++c)
            f[c] *= 0.5f;
    }

    void reset() noexcept {}
};
} // namespace

TEST (ChainNode, CrossfadesExactlyAsAWrappedObjectOnTheSameInput)
{
    FadingChain f (44100.0, 64, 20.0);
    bypass::smoothed<HalfGain> w;
    w.onPropertyChange ("Bypassed", false);
    w.onPropertyChange ("BypassRampTimeMs", 20.0);
    PrepareSpecs s;
    s.numChannels = 2;
    s.blockSize = 64;
    s.sampleRate = 44100.0;
    w.prepare (s);

    auto viaChain = testInput (2, 2000), viaWrapper = testInput (2, 2000);

    auto toggle = [&] (int start)
    {
        // Off at 0, on again at 448 (mid-fade: a turn), off at 1600.
        if (start == 0 || start == 448 || start == 1600)
        {
            // The switch points are multiples of the block size 64, since toggle sees only block
            // starts. Up again from 448, the ramp needs 882 samples and is done at 1330, so the
            // fade at 1600 starts from full gain.
            const bool b = start != 448;
            f.setBypassed (b);
            w.onPropertyChange ("Bypassed", b);
        }
    };

    ASSERT_TRUE (renderInBlocks (f.t.network(), viaChain, 64, toggle));

    for (int start = 0; start < 2000; start += 64)
    {
        // toggle switches both objects in either loop. The chain's output is complete by now, so
        // this second round cannot change it.
        toggle (start);
        const int len = juce::jmin (64, 2000 - start);
        w.process (BlockView (viaWrapper, start, len).get());
    }

    // Compared without tolerance: both paths have to take the same float steps through the ramp.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ (viaChain.getSample (c, i), viaWrapper.getSample (c, i)) << c << " " << i;

    // Frames too.
    std::array<float, 2> a { 1.0f, 1.0f }, b { 1.0f, 1.0f };
    f.setBypassed (false);
    w.onPropertyChange ("Bypassed", false);
    juce::AudioSampleBuffer none (2, 0);
    f.t.network().process (none, nullptr);
    f.chain.processFrame (a.data(), 2);
    w.processFrame (b.data(), 2);
    EXPECT_EQ (a, b);
}
