// The plug-in's MPE state with real gestures in a sine generator: switching, connecting, the
// "MPEData" tree and its restore job, and all of it while the audio thread renders.

#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "tests/vq_core/threading/ThreadingTestHelpers.h"

#include "frontend/automation/MacroManager.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_modules/modulators/envelopes/MPEModulator.h"

#include <gtest/gtest.h>

namespace mpeDataTest
{

using namespace ovra;
using namespace ovra::test;
using MPEData = MidiControllerAutomationHandler::MPEData;

MPEData& mpeOf (MainController& mc) { return mc.getMacroManager().getMidiControlAutomationHandler()->getMPEData(); }

/** Records every call, with the thread it came on. */
struct Recorder : MpeListener
{
    explicit Recorder (MainController& m) : mc (m) {}

    void mpeModeChanged (bool isEnabled) override
    {
        modes.add (isEnabled);
        // Kept once true: adding the recorder already reports the mode on the test's own thread,
        // and later calls must not wipe the flag.
        modeChangedOnLoadingThread = modeChangedOnLoadingThread
                                     || mc.getKillStateHandler().getCurrentThread() == MainController::KillStateHandler::SampleLoadingThread;
    }

    void mpeModulatorAssigned (MPEModulator* m, bool wasAssigned) override { assignments.add ({ m, wasAssigned }); }

    void mpeDataReloaded() override
    {
        ++reloads;
        reloadedOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    void mpeModulatorAmountChanged() override { ++amountChanges; }

    MainController& mc;
    juce::Array<bool> modes;
    juce::Array<std::pair<MPEModulator*, bool>> assignments;
    // Atomic, as tests poll these while other threads run. The two arrays above are not guarded,
    // and the tests read them only where no audio thread runs.
    std::atomic<int> reloads { 0 }, amountChanges { 0 };
    std::atomic<bool> modeChangedOnLoadingThread { false }, reloadedOnMessageThread { false };
};

/** A controller with two gestures in the generator's gain chain. */
struct Gestures
{
    explicit Gestures (AudioTestController& c) : mc (c)
    {
        // The order gives the indices the tests use: mods[0] is MPEPress, mods[1] is MPESlideUp.
        for (auto* id : { "MPEPress", "MPESlideUp" })
        {
            auto* m = new MPEModulator (&mc, id, 8, Modulation::Mode::Gain);
            mc.synth->getGainModulatorChain()->getHandler()->add (m, nullptr);
            // The chain holds the gesture from here on. This pointer is only for the tests to use,
            // and goes stale once a test removes the gesture from the chain.
            mods.push_back (m);
        }
    }

    AudioTestController& mc;
    std::vector<MPEModulator*> mods;
};

TEST (MPEData, SwitchingQueuesTheResetsEveryTimeAndTellsEveryListener)
{
    AudioTestController mc;
    auto& mpe = mpeOf (mc);
    Recorder a (mc), b (mc);
    mpe.addListener (&a);
    mpe.addListener (&b);
    mpe.addListener (&a); // once only
    // Adding a listener reports the current mode to it at once, so the second add of a leaves a
    // second entry although a is registered once. Each switch below then adds one entry to a, not
    // two: two entries from adding and two from switching make four.
    EXPECT_EQ (a.modes, juce::Array<bool> ({ false, false }));

    for (int i = 0; i < 2; ++i)
    {
        mpe.setMpeMode (true);
        EXPECT_TRUE (mc.consumeAllNotesOffRequest()) << "call " << i;
    }

    EXPECT_TRUE (mpe.isMpeEnabled());
    EXPECT_EQ (a.modes, juce::Array<bool> ({ false, false, true, true }));
    EXPECT_EQ (b.modes, juce::Array<bool> ({ false, true, true }));

    juce::MidiBuffer queued;
    mc.getKeyboardState().processNextMidiBuffer (queued, 0, 512, true);
    juce::StringArray bytes;

    for (const auto m : queued)
        bytes.add (juce::String::toHexString (m.data, m.numBytes));

    // Each of the two calls queued the same pair, a controller message and a pitch wheel message,
    // so the pair appears twice.
    EXPECT_EQ (bytes, juce::StringArray ({ "b0 4a 40", "e0 00 40", "b0 4a 40", "e0 00 40" }));

    mpe.removeListener (&a);
    mpe.removeListener (&b);
}

TEST (MPEData, ANoteThatSoundedIsReleasedAtTheNextBlock)
{
    AudioTestController mc;
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread audio (mc);

    audio.block (512, midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));
    ASSERT_EQ (mc.synth->getNumActiveVoices(), 1);

    mpeOf (mc).setMpeMode (true);
    // The switch leaves a request for the notes to stop, and the next block carries it out in
    // full: no voice is active when it ends.
    audio.block (512);
    EXPECT_EQ (mc.synth->getNumActiveVoices(), 0);
}

TEST (MPEData, ConnectingTwiceNotifiesNobodyAndRemovingAStrangerOnlyCountsIt)
{
    AudioTestController mc;
    Gestures g (mc);
    auto& mpe = mpeOf (mc);
    mpe.setMpeMode (true);
    Recorder r (mc);
    mpe.addListener (&r);

    auto* press = g.mods[0];
    auto* slide = g.mods[1];
    EXPECT_TRUE (press->isBypassed());

    mpe.addConnection (press);
    pumpMessages (50);
    EXPECT_FALSE (press->isBypassed()) << "the gesture switched itself on";
    ASSERT_EQ (r.assignments.size(), 1);
    EXPECT_EQ (r.assignments[0].first, press);
    EXPECT_EQ (mpe.getNumConnected(), 1);
    EXPECT_EQ (mpe.getModulator (0), press);
    EXPECT_EQ (mpe.getModulator (1), nullptr);

    // Counted from here, since the first connection may have sent amount changes of its own. The
    // two calls below together add a single one and no assignment.
    const int amounts = r.amountChanges.load();
    mpe.addConnection (press);
    mpe.removeConnection (slide);
    pumpMessages (50);
    EXPECT_EQ (r.assignments.size(), 1);
    EXPECT_EQ (r.amountChanges.load(), amounts + 1);
    EXPECT_EQ (mpe.getNumConnected(), 1);

    EXPECT_EQ (mpe.getListOfUnconnectedModulators (false), juce::StringArray ({ "MPESlideUp" }));
    EXPECT_EQ (mpe.getListOfUnconnectedModulators (true), juce::StringArray ({ "Slide Up" }));
    EXPECT_EQ (mpe.findMPEModulator ("MPESlideUp"), slide);
    EXPECT_EQ (mpe.findMPEModulator ("Sine"), nullptr) << "a processor of another type";

    // Deleting a connected gesture takes it off the list and tells the others.
    mc.synth->getGainModulatorChain()->getHandler()->remove (press);
    pumpMessages (50);
    EXPECT_EQ (mpe.getNumConnected(), 0);
    // Only the flag is compared; the pointer stored beside it belongs to a gesture that is gone.
    EXPECT_EQ (r.assignments.getLast().second, false);
    mpe.removeListener (&r);
}

// Gives the tree of a controller that no longer exists, so a restore can use nothing but what the
// tree stores. Slide and 50 differ from the defaults, Press and 200, so a restored gesture can't
// be mistaken for a reset one.
juce::ValueTree exportedState()
{
    AudioTestController mc;
    Gestures g (mc);
    auto& mpe = mpeOf (mc);
    mpe.setMpeMode (true);
    g.mods[0]->setAttribute (MPEModulator::GestureCC, MPEModulator::Slide, juce::dontSendNotification);
    g.mods[0]->setAttribute (MPEModulator::SmoothingTime, 50.0f, juce::dontSendNotification);
    g.mods[0]->getTable (0)->setTablePoint (1, 1.0f, 0.5f, 0.5f);
    mpe.addConnection (g.mods[0]);
    return mpe.exportAsValueTree();
}

TEST (MPEData, TheTreeKeepsTheIdBypassAndOwnPropertiesOfEachConnectedGesture)
{
    const auto v = exportedState();
    EXPECT_EQ (v.getType().toString(), "MPEData");
    EXPECT_TRUE ((bool) v.getProperty ("Enabled"));
    ASSERT_EQ (v.getNumChildren(), 1);

    const auto child = v.getChild (0);
    EXPECT_EQ (child.getProperty ("ID").toString(), "MPEPress");
    EXPECT_FALSE ((bool) child.getProperty ("Bypassed"));
    EXPECT_EQ ((double) child.getProperty ("GestureCC"), (double) MPEModulator::Slide);
    EXPECT_EQ ((double) child.getProperty ("SmoothingTime"), 50.0);
    EXPECT_TRUE (child.getProperty ("Table").toString().isNotEmpty());
    EXPECT_EQ (child.getNumChildren(), 0) << "no editor states, no child processors";
    // Without a stored intensity a restore has to set its own: the next test puts 0.25 on the
    // gesture and finds 1.0 afterwards.
    EXPECT_FALSE (child.hasProperty ("Type"));
    EXPECT_FALSE (child.hasProperty ("Intensity"));
}

TEST (MPEData, ARestoreReconnectsByIdAndResetsTheOthers)
{
    const auto v = exportedState();
    // A ValueTree is a handle to shared data, so a plain assignment would later compare the tree
    // with itself.
    const auto before = v.createCopy();

    AudioTestController mc;
    Gestures g (mc);
    auto& mpe = mpeOf (mc);
    auto* press = g.mods[0];
    auto* slide = g.mods[1];

    // The gesture the tree does not name was connected and changed before.
    mpe.addConnection (slide);
    slide->setAttribute (MPEModulator::SmoothingTime, 10.0f, juce::dontSendNotification);
    press->setIntensity (0.25f);

    Recorder r (mc);
    mpe.addListener (&r);
    mpe.restoreFromValueTree (v);
    pumpMessages (50);

    EXPECT_TRUE (mpe.isMpeEnabled());
    EXPECT_TRUE (mpe.contains (press));
    EXPECT_FALSE (mpe.contains (slide));
    EXPECT_FALSE (press->isBypassed());
    EXPECT_EQ (press->getAttribute (MPEModulator::GestureCC), (float) MPEModulator::Slide);
    EXPECT_EQ (press->getAttribute (MPEModulator::SmoothingTime), 50.0f);
    EXPECT_EQ (press->getIntensity(), 1.0f);
    EXPECT_NEAR (press->getTable (0)->getTableValue (511), 0.5f, 0.002f) << "the stored table";

    EXPECT_TRUE (slide->isBypassed());
    EXPECT_EQ (slide->getAttribute (MPEModulator::SmoothingTime), 200.0f) << "reset to its defaults";

    EXPECT_TRUE (r.assignments.isEmpty()) << "only the gesture itself heard of its connection";
    // Listeners get one reload call in place of an assignment for each gesture, so whoever shows
    // connections has to read them again at that call.
    EXPECT_EQ (r.reloads.load(), 1);
    EXPECT_TRUE (v.isEquivalentTo (before)) << "the caller's tree is left as it was";
    mpe.removeListener (&r);

    // A tree that names nobody leaves every gesture bypassed and reset.
    juce::ValueTree nobody ("MPEData");
    nobody.setProperty ("Enabled", true, nullptr);
    juce::ValueTree stranger ("Processor");
    stranger.setProperty ("ID", "NotThere", nullptr);
    nobody.appendChild (stranger, nullptr);
    // The checks follow without pumping: with no audio running, the gestures are in their new
    // state when the call returns.
    mpe.restoreFromValueTree (nobody);

    for (auto* m : g.mods)
    {
        EXPECT_TRUE (m->isBypassed());
        EXPECT_EQ (m->getAttribute (MPEModulator::GestureCC), (float) MPEModulator::Press);
    }

    EXPECT_EQ (mpe.getNumConnected(), 0);
}

TEST (MPEData, ARestoreWhileAudioRunsWaitsForTheLoadingThread)
{
    const auto v = exportedState();
    AudioTestController mc;
    mc.prepareToPlay (44100.0, 512);
    Gestures g (mc);
    HostAudioThread audio (mc);
    audio.block (512, midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));

    auto& mpe = mpeOf (mc);
    Recorder r (mc);
    mpe.addListener (&r);
    mpe.restoreFromValueTree (v);

    // Rendering has to go on during the wait: the restore runs after the sounding voice was
    // killed, which takes blocks of the audio thread. The test treats the reload call as the end
    // of the restore and reads the state after it.
    ASSERT_TRUE (audio.renderUntil ([&] { return r.reloads.load() == 1; }));
    EXPECT_TRUE (r.modeChangedOnLoadingThread.load());
    EXPECT_TRUE (r.reloadedOnMessageThread.load());
    EXPECT_TRUE (mpe.contains (g.mods[0]));
    mpe.removeListener (&r);
}

TEST (MPEData, TheDelayedRestorerRestoresFromItsTimerOnce)
{
    const auto v = exportedState();
    AudioTestController mc;
    Gestures g (mc);
    auto& mpe = mpeOf (mc);

    {
        MPEData::AsyncRestorer restorer (mpe);
        restorer.restoreLater (v, 10);
        EXPECT_TRUE (restorer.isPending());
        EXPECT_FALSE (mpe.isMpeEnabled());
        ASSERT_TRUE (waitUntil ([&] { return mpe.contains (g.mods[0]); }, 2000, true));
        EXPECT_FALSE (restorer.isPending());

        // Taken off so that a restore after the restorer's end would show as a connection. The
        // restorer goes before its 20 ms are meant to run out, and the 60 ms pumped below go well
        // beyond them.
        mpe.removeConnection (g.mods[0]);
        restorer.restoreLater (v, 20);
    }

    pumpMessages (60);
    EXPECT_FALSE (mpe.contains (g.mods[0])) << "a restorer that goes restores nothing later";
}

TEST (MPEData, PrettyNames)
{
    struct Case { const char* id; const char* pretty; };
    // One rule fits all six: a leading MPE is dropped, then a space goes before a capital that
    // follows a small letter. MPESlideUp becomes SlideUp and then Slide Up; LFOSpeed has no such
    // place, since its S follows an O.
    const Case cases[] = { { "MPEPress", "Press" }, { "Press", "Press" }, { "MPESlideUp", "Slide Up" },
                           { "myGlide", "my Glide" }, { "MPE", "" }, { "LFOSpeed", "LFOSpeed" } };

    for (const auto& c : cases)
        EXPECT_EQ (MPEData::getPrettyName (c.id), c.pretty) << c.id;
}

/** The host's audio thread, rendering as fast as it can until told to stop; counts what it
    allocates once its first blocks are behind it. */
class FreeRunningAudio : public juce::Thread
{
public:
    explicit FreeRunningAudio (MainController& c) : juce::Thread ("Free Running Audio"), mc (c)
    {
        buffer.setSize (2, 512);
        midi.ensureSize (4096);
        // Started last, because run uses both buffers, and they are sized before it so that the
        // counted blocks need not grow them.
        startThread (juce::Thread::Priority::highest);
    }

    ~FreeRunningAudio() override { stopThread (4000); }

    void run() override
    {
        for (int i = 0; i < 8; ++i)
            mc.processBlockCommon (buffer, midi);

        ScopedAllocationCount count;

        while (! threadShouldExit())
        {
            mc.processBlockCommon (buffer, midi);
            // Clearing keeps the storage and drops what the block put in, so events do not pile up
            // from block to block.
            midi.clear();
            blocks.fetch_add (1);
        }

        allocations.store (allocationCount.load());
    }

    MainController& mc;
    juce::AudioSampleBuffer buffer;
    juce::MidiBuffer midi;
    // The -1 stays until run stores its count on the way out, so a result of 0 proves that the
    // thread finished and allocated nothing while it was counted.
    std::atomic<int> blocks { 0 }, allocations { -1 };
};

TEST (MPEData, SwitchingAndRestoringDuringARenderPass)
{
    const auto v = exportedState();
    AudioTestController mc (true, false);
    mc.prepareToPlay (44100.0, 512);
    Gestures g (mc);
    auto& mpe = mpeOf (mc);
    Recorder r (mc);
    mpe.addListener (&r);

    int allocations = -1;

    {
        FreeRunningAudio audio (mc);

        for (int i = 0; i < 24; ++i)
        {
            mc.getKeyboardState().noteOn (1 + i % 3, 60 + i % 12, 0.8f);
            // Even passes switch the mode on and swap mods[1] for mods[0]; odd passes switch it
            // off and swap them back. In the first pass the gesture to remove was never connected.
            mpe.setMpeMode (i % 2 == 0);
            mpe.addConnection (g.mods[(size_t) (i % 2)]);
            g.mods[1]->setAttribute (MPEModulator::Monophonic, (float) (i % 3 == 0), juce::dontSendNotification);
            mpe.removeConnection (g.mods[(size_t) ((i + 1) % 2)]);

            if (i % 6 == 5)
            {
                // Runs at i = 5, 11, 17 and 23. The count is read before the call, so a reload
                // that comes at once is not missed, and the loop goes on after it has come.
                const int reloads = r.reloads.load();
                mpe.restoreFromValueTree (v);
                ASSERT_TRUE (waitUntil ([&] { return r.reloads.load() > reloads; }, 5000, true));
            }

            pumpMessages (5);
        }

        ASSERT_TRUE (waitUntil ([&] { return audio.blocks.load() > 20; }, 5000, true));
        audio.signalThreadShouldExit();
        audio.waitForThreadToExit (4000);
        allocations = audio.allocations.load();
    }

    EXPECT_EQ (allocations, 0);
    // Pass 23 switched the mode off and took mods[0] away, but its restore came last, and the tree
    // has the mode on and mods[0] connected.
    EXPECT_TRUE (mpe.isMpeEnabled());
    EXPECT_TRUE (mpe.contains (g.mods[0]));
    mpe.removeListener (&r);
}

} // namespace mpeDataTest
