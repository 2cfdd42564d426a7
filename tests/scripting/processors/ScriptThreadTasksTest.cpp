/*
 * Checks on which thread, and in what order, script work runs when C++ code asks for it: weak
 * callbacks, panel repaints, timer ticks, compiles and the stopping of the pool. Whether audio
 * runs decides the path. Without rendering, a call from the message thread runs at once and the
 * test reads the result straight after it; with RunningAudio the work is queued for the scripting
 * thread and the test pumps until the result appears. The probe is the shared record: scripts
 * write values to it, it notes thread, task kind and state beside them, and it keeps the function
 * that a script hands over. Tests clear it between steps so that its size counts the latest calls
 * alone.
 */
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

#include "scripting/processors/WeakCallbackHolder.h"
#include "vq_core/chains/MidiProcessorChain.h"

#include <thread>

namespace ScriptThreadTasksTest
{
using namespace ovra;
using namespace ovra::test;
using KSH = MainController::KillStateHandler;
using Task = JavascriptThreadPool::Task;

// Leaves an anonymous function in probe.kept, for a test to wrap in a holder. The argument it is
// called with ends up in the record.
const juce::String keepRecorder = "Probe.keep(function(a) { Probe.record(a); });\n";

/** A controller whose audio thread has rendered, so that audio counts as running. */
struct RunningAudio
{
    RunningAudio()
    {
        mc.prepareToPlay (44100.0, 512);
        at.block (512);
    }

    /** Compiles with audio running (the compile waits on the "Javascript Thread" for the
        suspension the rendering gives it). */
    bool compile (TestScriptProcessor& p, const juce::StringArray& texts)
    {
        // Empty entries are skipped, so their snippets keep the text they had.
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i].isNotEmpty())
                p.snippetAt (i)->replaceText (texts[i]);

        // Shared with the completion callback, which may still come after renderUntil has given up
        // and this frame is gone. A failed compile also leaves the flag false, so it shows as a
        // wait that ran out.
        auto done = std::make_shared<std::atomic<bool>> (false);
        p.requestCompile ([done] (const JavascriptProcessor::CompileOutcome& o) { done->store (o.result.wasOk()); });
        return at.renderUntil ([done] { return done->load(); }, 512, 4000);
    }

    // Must be declared before the audio thread object, which is built from it and has to be
    // destroyed first.
    AudioTestController mc;
    HostAudioThread at { mc };
};

TEST (WeakCallbackHolder, ACallQueuesAnUrgentOrARegularTaskByItsPriority)
{
    RunningAudio audio;
    TestScriptProcessor p (&audio.mc);
    ASSERT_TRUE (audio.compile (p, { keepRecorder }));

    for (const bool high : { false, true })
    {
        p.probe.clear();
        WeakCallbackHolder holder (&p, p.probe.kept, 1);

        if (high)
            holder.setHighPriority();

        const juce::var args[] = { juce::var (high ? "urgent" : "regular") };
        // Returns before the script function has run, since audio is running. The result has to be
        // waited for, and the recorded thread and task kind tell which way the call went.
        holder.call (args, 1);

        ASSERT_TRUE (pumpUntil ([&] { return p.probe.size() == 1; })) << high;
        const auto e = p.probe.get()[0];
        EXPECT_EQ (e.value.toString(), high ? "urgent" : "regular");
        EXPECT_EQ (e.threadKind, (int) KSH::ScriptingThread) << "queued, not run on the message thread";
        EXPECT_EQ (e.taskKind, high ? (int) Task::UrgentCallback : (int) Task::RegularCallback);
        EXPECT_TRUE (e.scriptLockHeld);
    }

    // Too few arguments: the call still goes, with the arguments given.
    p.probe.clear();
    WeakCallbackHolder holder (&p, p.probe.kept, 2);
    const juce::var one[] = { juce::var (7) };
    // The holder was set up for two arguments and gets one. It keeps one message about the
    // mismatch, and the function still records the 7.
    holder.call (one, 1);
    EXPECT_EQ (holder.getArgumentMessages().size(), 1);
    ASSERT_TRUE (pumpUntil ([&] { return p.probe.size() == 1; }));
    EXPECT_EQ (p.probe.values(), "7");

    // On the audio thread nothing is queued.
    p.probe.clear();
    audio.at.call ([&] { holder.call (one, 1); });
    // That nothing happens cannot be waited for with pumpUntil. The test therefore lets the script
    // thread finish its work and sleeps a little longer, so that a task queued by mistake would
    // have had time to record.
    ASSERT_TRUE (waitForScriptThread (audio.mc, &p));
    juce::Thread::sleep (20);
    EXPECT_EQ (p.probe.size(), 0);
}

TEST (WeakCallbackHolder, EngineAndFunctionThatWentEndTheCall)
{
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);
    ASSERT_TRUE (p.compileNow ({ "function rec(a) { Probe.record(a); }\nProbe.keep(rec);" }).result.wasOk());

    // A named function: the script holds it too, so the holder holds it only weakly.
    WeakCallbackHolder named (&p, p.probe.kept, 1);
    ASSERT_TRUE (named.hasFunction() && named.hasEngine());

    // With audio stopped, a call from the message thread runs at once.
    const juce::var args[] = { juce::var (1) };
    named.call (args, 1);
    EXPECT_EQ (p.probe.values(), "1");

    // An anonymous function that only the given value holds is kept alive by the holder.
    ASSERT_TRUE (p.compileNow ({ "Probe.keep(function(a) { Probe.record(a); });" }).result.wasOk());
    // Moves the function step by step until the holder has the only reference: the local copy
    // bridges the time until the holder is built, kept is emptied before that, and the copy goes
    // last. With a weak reference in the holder the function would die at that last step.
    juce::var anonymous = p.probe.kept;
    p.probe.kept = juce::var();
    WeakCallbackHolder retained (&p, anonymous, 1);
    anonymous = juce::var();
    EXPECT_FALSE (named.hasFunction()) << "the recompile took the named function";

    p.probe.clear();
    named.call (args, 1);
    EXPECT_EQ (p.probe.size(), 0) << "nothing queued for a function that went";

    // This script puts a number into kept and defines no function, so nothing but the holder can
    // still keep the old one alive.
    ASSERT_TRUE (p.compileNow ({ "Probe.keep(0);" }).result.wasOk());
    EXPECT_TRUE (retained.hasFunction()) << "kept alive through the recompile";

    // The function lives, its interpreter went with the recompile.
    WeakCallbackHolder queuedCopy (retained);
    // Invokes the copy itself instead of going through call, because this way the Result can be
    // examined. Without an interpreter it fails and lets go of its function.
    const auto r = queuedCopy (nullptr);
    EXPECT_TRUE (r.failed());
    EXPECT_EQ (r.getErrorMessage(), "Engine is dangling");
    EXPECT_FALSE (queuedCopy.hasFunction()) << "the copy is cleared";

    // An owner that is no script processor gives no engine.
    ScriptObjectOwner plainOwner;
    WeakCallbackHolder orphan (&plainOwner, juce::var(), 0);
    EXPECT_FALSE (orphan.hasEngine());
    EXPECT_EQ (orphan (nullptr).getErrorMessage(), "Engine is dangling");
}

TEST (WeakCallbackHolder, TheThisObjectIsPassedWhileItLives)
{
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);
    ASSERT_TRUE (p.compileNow ({ "const var knob = Content.addKnob(\"Knob\", 0, 0);\n"
                                 "Probe.keep(function() { Probe.record(typeof this == \"object\" ? this.get(\"id\") : \"none\"); });" })
                    .result.wasOk());

    ScriptingApi::Content::ScriptComponent::Ptr knob (p.component ("Knob"));
    WeakCallbackHolder holder (&p, p.probe.kept, 0);
    holder.setThisObject (knob.get());
    // No arguments are passed, hence the null array with a count of 0. Audio is stopped, so the
    // record can be read right after the call.
    holder.call (nullptr, 0);
    EXPECT_EQ (p.probe.values(), "Knob");

    // A this-object that went is passed as an empty value.
    ScriptingApi::Content::ScriptComponent::Ptr gone (new ScriptingApi::Content::ScriptSlider (&p, p.getContent(), "Gone", 0, 0));
    // The slider is owned by this one pointer, so clearing it deletes the object. The holder must
    // not keep it alive, and the script then finds no object in this and records "none".
    holder.setThisObject (gone.get());
    gone = nullptr;
    p.probe.clear();
    holder.call (nullptr, 0);
    EXPECT_EQ (p.probe.values(), "none");
}

TEST (PanelRepaint, ARequestOnTheAudioThreadWaitsForTheNextPass)
{
    RunningAudio audio;
    TestScriptProcessor p (&audio.mc);
    ASSERT_TRUE (audio.compile (p, { "const var panel = Content.addPanel(\"Panel\", 0, 0);" }));

    auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (p.component ("Panel"));
    ASSERT_NE (panel, nullptr);
    auto& pool = audio.mc.getJavascriptThreadPool();
    // Painting may have happened during the setup, so the checks below compare with this count
    // rather than with zero.
    const int before = panel->getNumRepaintRequests();

    int seenRightAfter = -1;
    audio.at.call ([&]
                   {
                       panel->repaint();
                       // Read within the same audio-thread call, directly after repaint has
                       // returned. Read later, the count could already include the repaint made by
                       // the next pass.
                       seenRightAfter = panel->getNumRepaintRequests();
                   });

    EXPECT_EQ (seenRightAfter, before) << "nothing is painted on the audio thread";
    EXPECT_TRUE (pumpUntil ([&] { return panel->getNumRepaintRequests() == before + 1; }, 3000))
        << "the next pass repaints it, without a wake-up";
    // The job has to leave the list once it is painted, or it would come up again with the next
    // pass.
    EXPECT_EQ (pool.getNumDeferredPaintJobs(), 0);
}

TEST (PanelRepaint, ATaskForAPanelThatWentEndsOk)
{
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);

    ScriptingApi::Content::ScriptComponent::Ptr panel (new ScriptingApi::Content::ScriptPanel (&p, p.getContent(), "Gone", 0, 0));
    ScriptingApi::Content::ScriptComponent::WeakPtr watch (panel.get());
    // Created while the panel lives and run after it went. The task may therefore hold the panel
    // only weakly; a strong reference would keep it alive and fail the check on watch. A missing
    // panel counts as done, not as an error.
    const auto task = JavascriptThreadPool::createPanelRepaintTask (panel.get());

    panel = nullptr;
    ASSERT_EQ (watch.get(), nullptr);
    EXPECT_TRUE (task (&p).wasOk());

    // A deferred job of a panel that went is skipped by the pass.
    ScriptingApi::Content::ScriptComponent::Ptr other (new ScriptingApi::Content::ScriptPanel (&p, p.getContent(), "Other", 0, 0));
    mc.getJavascriptThreadPool().addDeferredPaintJob (other.get());

    {
        // Components go under the script lock, as the content and the interpreter release them.
        LockHelpers::SafeLock sl (&mc, LockHelpers::ScriptLock);
        other = nullptr;
    }

    EXPECT_TRUE (pumpUntil ([&] { return mc.getJavascriptThreadPool().getNumDeferredPaintJobs() == 0; }, 3000));
}

// Stands in for a timer and counts how often a tick asks it to stop. The empty this-object means
// that the callback runs without one.
struct FakeTimer : public JavascriptThreadPool::TimerTickTarget
{
    void stopTimerAfterTick() override { ++stops; }
    juce::var getTimerThisObject() override { return {}; }
    int stops = 0;
};

TEST (TimerTick, AFailingTickStopsItsTimer)
{
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);

    struct Case
    {
        const char* callback;
        bool ok;
        int stops;
        const char* recorded;
    };

    // Both scripts record before anything can fail, so the recorded text is the same. The sort of
    // nested arrays then raises an error in the second, and this alone must account for the failed
    // result and the one stop.
    const Case cases[] = {
        { "function() { Probe.record(\"tick\"); }", true, 0, "tick" },
        { "function() { Probe.record(\"tick\"); [[1], [2]].sort(); }", false, 1, "tick" },
    };

    for (const auto& c : cases)
    {
        const auto compiled = p.compileNow ({ juce::String ("Probe.keep(") + c.callback + ");" });
        ASSERT_TRUE (compiled.result.wasOk()) << compiled.result.getErrorMessage();
        p.probe.clear();

        FakeTimer timer;
        // Creates the task and runs it directly on this thread, so its Result can be checked; the
        // pool is not involved.
        const auto result = JavascriptThreadPool::createTimerTickTask (&timer, p.probe.kept) (&p);
        EXPECT_EQ (result.wasOk(), c.ok) << c.callback;
        EXPECT_EQ (timer.stops, c.stops) << c.callback;
        EXPECT_EQ (p.probe.values(), c.recorded);
        // The tick puts the timer limit on the interpreter before it runs the callback, so it is
        // found there after a failing script too.
        EXPECT_DOUBLE_EQ (p.getScriptEngine()->executionTimeLimit, JavascriptThreadPool::timerCallbackTimeLimit);
    }

    // Through the pool with audio stopped the tick runs at once on the message thread.
    ASSERT_TRUE (p.compileNow ({ "Probe.keep(function() { Probe.record(\"pooled\"); });" }).result.wasOk());
    p.probe.clear();
    FakeTimer timer;
    // Returns with the tick already done, so the size is asserted without waiting.
    mc.getJavascriptThreadPool().addTimerTick (&p, &timer, p.probe.kept);
    ASSERT_EQ (p.probe.size(), 1);
    EXPECT_EQ (p.probe.get()[0].threadKind, (int) KSH::MessageThread);
    EXPECT_EQ (p.probe.get()[0].taskKind, (int) Task::RegularCallback);

    // No interpreter: the timer stops; a timer that went runs nothing.
    FakeTimer noEngine;
    EXPECT_TRUE (JavascriptThreadPool::createTimerTickTask (&noEngine, p.probe.kept) (nullptr).wasOk());
    EXPECT_EQ (noEngine.stops, 1);

    // The task is made while the timer lives and must not own it. After the reset the callback and
    // the processor are still there, so it is the missing timer alone that keeps the script from
    // running.
    auto gone = std::make_unique<FakeTimer>();
    const auto task = JavascriptThreadPool::createTimerTickTask (gone.get(), p.probe.kept);
    gone.reset();
    p.probe.clear();
    EXPECT_TRUE (task (&p).wasOk());
    EXPECT_EQ (p.probe.size(), 0);
}
} // namespace ScriptThreadTasksTest

namespace ScriptThreadTasksTest
{
TEST (CompileTask, ACompileWaitsWithItsTicketUntilAudioHasSuspended)
{
    RunningAudio audio;
    // Handed to the handler of the chain, which takes it over. It has to sit in the synthesiser's
    // MIDI chain, because only there does it take part in the audio callback that is to hang.
    auto* p = new TestScriptProcessor (&audio.mc);
    audio.mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
    ASSERT_TRUE (audio.compile (*p, { "Probe.record(0);" }));

    // One audio callback hangs for longer than the compile's one-second wait.
    p->audioStallMs.store (1500);
    std::atomic<bool> stop { false };
    std::thread host ([&]
                      {
                          // The first block carries a note for the processor, and this is the
                          // block that stalls. The blocks after it keep audio going, so that the
                          // suspension requested by the compile can take effect.
                          juce::MidiBuffer note;
                          note.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
                          audio.at.block (512, note);

                          while (! stop.load())
                              audio.at.block (512);
                      });

    // Waits until the stall has begun, so that the compile request surely meets an audio callback
    // in progress.
    ASSERT_TRUE (pumpUntil ([&] { return p->stalling.load(); }));

    p->probe.clear();
    std::atomic<bool> done { false };
    juce::Result result = juce::Result::fail ("not finished");
    p->snippetAt (0)->replaceText ("Probe.record(1);");
    p->requestCompile ([&] (const JavascriptProcessor::CompileOutcome& o)
                       {
                           // Written before the atomic flag is set, so whoever sees the flag also
                           // sees the finished result.
                           result = o.result;
                           done = true;
                       });

    // The limit is well above the stall of 1500 ms, which leaves time for the compile to wait more
    // than once.
    const bool finished = pumpUntil ([&] { return done.load(); }, 8000);
    // The host thread is ended and joined before the results are asserted, because a failed ASSERT
    // returns at once and destroying a thread that is still joinable terminates the program.
    stop = true;
    host.join();

    ASSERT_TRUE (finished);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    ASSERT_EQ (p->probe.size(), 1) << "the compile ran, once";
    EXPECT_EQ (p->probe.get()[0].killState, (int) KSH::State::Suspended) << "never while audio could run the interpreter";
}
} // namespace ScriptThreadTasksTest

namespace ScriptThreadTasksTest
{
TEST (ScriptThreadPool, TheServerGoesBeforeTheThreadStops)
{
    struct RecordingServer : public JavascriptThreadPool::Server
    {
        RecordingServer (JavascriptThreadPool& p, int& s) : pool (p), state (s) {}
        // Reports 1 if the pool's thread still runs at this moment and 2 if it has stopped. The
        // test starts from 0, which would mean that the server was never deleted.
        ~RecordingServer() override { state = pool.isThreadRunning() ? 1 : 2; }

        JavascriptThreadPool& pool;
        int& state;
    };

    AudioTestController mc (false);
    auto& pool = mc.getJavascriptThreadPool();
    int state = 0;
    // The unique pointer passes ownership to the pool, so the destructor's report is what remains
    // to show when the server went. Both references in it must outlive it, which holds as stop
    // deletes it within this test.
    pool.setGlobalServer (std::make_unique<RecordingServer> (pool, state));
    ASSERT_NE (pool.getGlobalServer(), nullptr);

    pool.stop();
    EXPECT_EQ (state, 1) << "deleted while the thread still ran";
    EXPECT_EQ (pool.getGlobalServer(), nullptr);
}
} // namespace ScriptThreadTasksTest
