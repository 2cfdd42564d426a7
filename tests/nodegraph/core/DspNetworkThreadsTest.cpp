#include "tests/nodegraph/NodeGraphTestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

namespace DspNetworkThreadsTest
{
using namespace vennet;
using namespace vennet::test;

/** A rendering thread as the audio callback is one: it try-locks the audio lock per block and
    renders the holder's active network, whole blocks and voices, with events of rising ids. */
struct RenderingThread
{
    RenderingThread (ovra::MainController& mc, DspNetwork::Holder& h, bool withEvents) : mc (mc), holder (h), events (withEvents)
    {
        thread = std::thread ([this] { run(); });
    }

    ~RenderingThread() { stop(); }

    void stop()
    {
        quit = true;

        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        juce::AudioSampleBuffer block (2, 64);
        juce::AudioSampleBuffer voice (2, 64);
        float* channels[2] = { voice.getWritePointer (0), voice.getWritePointer (1) };

        while (! quit)
        {
            const juce::ScopedTryLock sl (mc.getLock());

            if (! sl.isLocked())
                continue;

            auto* n = holder.getActiveNetwork();

            if (n == nullptr)
                continue;

            const int v = blocks % 8;

            if (events && n->getNumPendingEvents() < 500 && sent < 60000)
            {
                ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
                e.setEventId ((juce::uint16) ++sent);
                n->handleVoiceEvent (e, v);
            }

            n->resetVoice (v);

            ProcessBlockData d;
            d.data = channels;
            d.numChannels = 2;
            d.numSamples = 64;
            n->renderVoice (d, v);
            n->process (block, nullptr);
            ++blocks;

            // Paced as blocks come, so an edit meets a few dozen events rather than a million.
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    }

    ovra::MainController& mc;
    DspNetwork::Holder& holder;
    const bool events;
    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 };
    int sent = 0;
    std::thread thread;
};

TEST (DspNetworkThreads, EditsNeverMakeTheRenderingThreadWaitAndNoEventIsLost)
{
    NetworkRig t;
    t.add ("test.probe", "probe");
    auto& n = t.network();
    n.prepareToPlay (44100.0, 64);
    probeLog().clear();

    RenderingThread audio (t.mc, *t.p, true);

    for (int round = 0; round < 20; ++round)
    {
        // An edit holds the network while the rendering thread goes on.
        {
            const juce::ScopedLock sl (n.getNetworkLock());
            const int busyBefore = n.getNumBusyBlocks();
            ASSERT_TRUE (ovra::test::pumpUntil ([&] { return n.getNumBusyBlocks() > busyBefore + 3; }, 10000));
        }

        // Edits through the script interface.
        ASSERT_EQ (t.errorOf ("n.create(\"test.gain\", \"\").setParent(n, -1);"), "");
    }

    const int blocksBefore = audio.blocks.load();
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return audio.blocks.load() > blocksBefore + 10; }, 10000));
    audio.stop();

    // The last block handed on what was queued; nothing was dropped and the order held.
    EXPECT_EQ (n.getNumPendingEvents(), 0);
    EXPECT_EQ (n.getNumDroppedEvents(), 0);
    EXPECT_EQ (probeLog().events.load(), audio.sent);
    EXPECT_EQ (probeLog().outOfOrder.load(), 0);
    EXPECT_GT (audio.sent, 0);
    EXPECT_EQ (t.root().getNumChildNodes(), 21);
}

TEST (DspNetworkThreads, ReadingNetworksWhileTheRenderingThreadRendersReplacesThemWhole)
{
    NetworkRig t;
    t.add ("test.gain", "g");
    t.network().prepareToPlay (44100.0, 64);
    juce::ValueTree state ("State");
    t.p->writeNetworks (state);

    RenderingThread audio (t.mc, *t.p, false);

    for (int i = 0; i < 30; ++i)
    {
        t.p->readNetworks (state);
        t.p->getActiveNetwork()->prepareToPlay (44100.0, 64);
    }

    const int blocksBefore = audio.blocks.load();
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return audio.blocks.load() > blocksBefore + 10; }, 10000));
    audio.stop();

    EXPECT_EQ (t.p->getNumNetworks(), 1);
    EXPECT_NE (t.p->getActiveNetwork()->findNode ("g"), nullptr);
}
} // namespace DspNetworkThreadsTest

#include "tests/support/AllocationCounter.h"

namespace DspNetworkThreadsTest
{
TEST (DspNetworkThreads, TheAudioEntriesAllocateNothingAlsoWhileAnEditHoldsTheLock)
{
    NetworkRig t;
    t.add ("test.gain", "g");
    t.add ("test.probe", "p");
    auto& n = t.network();
    n.prepareToPlay (44100.0, 64);

    juce::AudioSampleBuffer block (2, 64);
    float* channels[2] = { block.getWritePointer (0), block.getWritePointer (1) };
    ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
    int allocations = -1;

    auto render = [&]
    {
        const ovra::test::ScopedAllocationCount count;
        ProcessBlockData d;
        d.data = channels;
        d.numChannels = 2;
        d.numSamples = 64;
        n.handleVoiceEvent (e, 3);
        n.resetVoice (3);
        n.renderVoice (d, 3, true);
        n.process (block, nullptr);
        allocations = ovra::test::allocationCount.load();
    };

    t.at.call (render);
    EXPECT_EQ (allocations, 0);

    {
        const juce::ScopedLock sl (n.getNetworkLock());
        t.at.call (render);
        EXPECT_EQ (allocations, 0) << "queueing allocates nothing either";
        EXPECT_EQ (n.getNumPendingEvents(), 2);
    }

    t.at.call (render);
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (n.getNumPendingEvents(), 0);
}
} // namespace DspNetworkThreadsTest

#include "nodegraph/parameters/MacroParameter.h"

namespace DspNetworkThreadsTest
{
juce::ValueTree addRootParameter (NetworkRig& t, const juce::String& id)
{
    juce::ValueTree macro ("Parameter");
    macro.setProperty ("ID", id, nullptr);
    macro.setProperty ("MaxValue", 127.0, nullptr);
    t.root().getValueTree().getOrCreateChildWithName ("Parameters", nullptr).appendChild (macro, nullptr);
    return macro;
}

TEST (DspNetworkThreads, RootParameterValuesWaitForNoEditOnTheAudioThreadAndMeetNoneHalfDone)
{
    NetworkRig t;
    t.add ("test.gain", "g");
    addRootParameter (t, "Macro");
    auto& n = t.network();
    n.prepareToPlay (44100.0, 64);
    auto& handler = n.getParameterHandler();
    t.at.block (64); // the rendering thread is the audio thread from its first callback on

    // While an edit holds the lock, the audio thread queues the value instead of waiting, and the
    // next audio entry that gets the lock stores it.
    handler.setParameter (0, 10.0f);
    juce::AudioSampleBuffer block (2, 64);
    {
        const juce::ScopedLock sl (n.getNetworkLock());
        t.at.call ([&] { handler.setParameter (0, 20.0f); });
        EXPECT_EQ (n.getNumPendingEvents(), 1);
        EXPECT_FLOAT_EQ (handler.getParameter (0), 10.0f);
    }

    t.at.call ([&] { n.process (block, nullptr); });
    EXPECT_EQ (n.getNumPendingEvents(), 0);
    EXPECT_FLOAT_EQ (handler.getParameter (0), 20.0f);

    // Another thread writes values while the message thread adds and removes root parameters: the
    // list never changes under a write (AddressSanitizer and ThreadSanitizer see the rest).
    std::atomic<bool> quit { false };
    std::atomic<int> writes { 0 };
    std::thread writer ([&]
                        {
                            for (int i = 0; ! quit; ++i)
                            {
                                handler.setParameter (i % 3, (float) (i % 128));
                                ++writes;
                            }
                        });

    for (int round = 0; round < 200; ++round)
    {
        auto extra = addRootParameter (t, "Extra" + juce::String (round));
        auto second = addRootParameter (t, "Second" + juce::String (round));
        extra.getParent().removeChild (extra, nullptr);
        second.getParent().removeChild (second, nullptr);
    }

    const int seen = writes.load();
    ovra::test::pumpUntil ([&] { return writes.load() > seen + 100; });
    quit = true;
    writer.join();

    EXPECT_EQ (handler.getNumParameters(), 1);
    handler.setParameter (0, 64.0f);
    EXPECT_FLOAT_EQ (handler.getParameter (0), 64.0f);
}
} // namespace DspNetworkThreadsTest
