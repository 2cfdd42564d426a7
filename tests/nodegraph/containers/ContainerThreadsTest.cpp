/*
 * Renders a network on a second thread while the test thread keeps editing it, and checks that
 * rendering neither stops, allocates nor yields bad samples. The network holds one container of
 * each main kind with children, so the edits reach serial, parallel, multichannel, modulation and
 * MIDI processing. After each round of edits the test waits for further blocks, which makes the
 * two threads overlap on each new state. The counters belong to the rendering thread and are
 * judged after it has stopped.
 */
#include "tests/nodegraph/containers/ContainerTestHelpers.h"
#include "tests/nodegraph/support/RenderingThread.h"

#include <thread>

using namespace vennet;
using namespace vennet::test;

TEST (ContainerThreads, AddingMovingAndBypassingChildrenWhileRenderingNeitherWaitsNorAllocatesOnTheAudioThread)
{
    NetworkRig t;
    auto& chain = addContainer<ChainNode> (t, "container.chain", "c");
    addTo (t, chain, "test.gain", "g");
    auto& split = *addTo<SplitNode> (t, chain, "container.split", "s");
    addTo (t, split, "test.onepole", "lp");
    auto* half = addTo (t, split, "test.gain", "half");
    auto& multi = *addTo<MultiChannelNode> (t, chain, "container.multi", "m");
    addTo (t, multi, "test.gain", "mg");
    addTo (t, multi, "test.sine", "ms");
    multi.getValueTree().setProperty ("NumChannels", 2, nullptr);
    auto& mod = *addTo<ModulationChainNode> (t, chain, "container.modchain", "mod");
    addTo (t, mod, "test.sine", "lfo");
    auto& midi = *addTo<MidiChainNode> (t, chain, "container.midichain", "midi");
    addTo (t, midi, "test.recorder", "rec");

    auto& n = t.network();
    n.setNumChannels (2);
    n.prepareToPlay (44100.0, 64);

    const auto events = eventsOf ({ event (1, 10), event (2, 40) });
    RenderingThread audio (n,
                           [] (juce::AudioSampleBuffer& block)
                           {
                               // Two channels and 64 samples repeat the values given to
                               // setNumChannels() and prepareToPlay() above; change them together.
                               for (int c = 0; c < 2; ++c)
                                   for (int i = 0; i < 64; ++i)
                                       block.setSample (c, i, (float) testSignal (i, c));
                           },
                           {}, &events);

    for (int round = 0; round < 30; ++round)
    {
        // A new child, a move to the front, a bypass with its fade, a child bypassed in the split,
        // a new ramp time and a new distribution of the multi's channels.
        ASSERT_EQ (t.errorOf ("n.create(\"test.gain\", \"\").setParent(\"c\", -1);"), "");
        ASSERT_EQ (t.errorOf ("n.get(\"m\").setParent(\"c\", 0);"), "");
        chain.getValueTree().setProperty ("Bypassed", round % 2 == 0, nullptr);
        half->getValueTree().setProperty ("Bypassed", round % 3 == 0, nullptr);
        // The ramp grows from 5 to 34 ms. At 44100 Hz even 5 ms is about 220 samples, more than
        // three blocks of 64, so the next round's edits can arrive while a fade is still running.
        chain.getValueTree().setProperty ("BypassRampTimeMs", 5.0 + round, nullptr);
        multi.getValueTree().setProperty ("NumChannels", round % 2 == 0 ? 2 : 4, nullptr);

        // Waiting for at least three more blocks makes sure that the edits of this round get
        // rendered before the next ones replace them.
        const int before = audio.blocks.load();
        ASSERT_TRUE (ovra::test::pumpUntil ([&] { return audio.blocks.load() > before + 2; }, 10000));
    }

    // An edit that holds the lock: the renderer goes on (its blocks stay dry) instead of waiting.
    {
        const juce::ScopedLock sl (n.getNetworkLock());
        // Read with the lock already held, so the growth that follows comes from blocks that met
        // the held lock.
        const int busy = n.getNumBusyBlocks();
        ASSERT_TRUE (ovra::test::pumpUntil ([&] { return n.getNumBusyBlocks() > busy + 3; }, 10000));
    }

    audio.stop();
    EXPECT_EQ (audio.allocations.load(), 0);
    EXPECT_EQ (audio.badSamples.load(), 0);
    // Five children from the setup plus one per round: 5 + 30. Moving "m" to the front changes the
    // order but not the count.
    EXPECT_EQ (chain.getNumChildNodes(), 35);
    EXPECT_EQ (chain.getChildNode (0), &multi);
}
