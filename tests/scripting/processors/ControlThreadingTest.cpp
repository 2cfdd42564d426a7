#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

#include "vq_core/chains/MidiProcessorChain.h"

#include <thread>

namespace ControlThreadingTest
{
using namespace ovra;
using namespace ovra::test;
using KSH = MainController::KillStateHandler;

const juce::String knobs = "Content.addKnob(\"K\", 0, 0);\nContent.addKnob(\"L\", 0, 0);\n";

/** The test processor in the sine generator's MIDI chain of a controller whose audio runs. */
struct Running : public ::testing::Test
{
    Running()
    {
        p = new TestScriptProcessor (&mc);
        mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        mc.prepareToPlay (44100.0, 512);
        at.block (512);
    }

    /** Compiles while the audio thread renders (the compile waits for the audio to suspend). */
    void compile (const juce::StringArray& texts)
    {
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i].isNotEmpty())
                p->snippetAt (i)->replaceText (texts[i]);

        std::atomic<bool> done { false };
        bool ok = false;
        p->requestCompile ([&] (const JavascriptProcessor::CompileOutcome& o)
                           {
                               ok = o.result.wasOk();
                               done = true;
                           });
        ASSERT_TRUE (at.renderUntil ([&] { return done.load(); }, 512, 4000));
        ASSERT_TRUE (ok) << p->getLastCompileResult().getErrorMessage();
        p->probe.clear();
    }

    bool waitForScript() { return waitForScriptThread (mc, p); }

    AudioTestController mc;
    HostAudioThread at { mc };
    TestScriptProcessor* p = nullptr;
};

TEST_F (Running, AMessageThreadChangeRunsOnControlOnTheScriptThreadUnderTheScriptLock)
{
    compile ({ knobs, "", "", recordingOnControl() });

    p->setControlValue (0, 0.5f);
    EXPECT_FLOAT_EQ (p->getControlValue (0), 0.5f) << "the value is set at once";
    ASSERT_TRUE (pumpUntil ([&] { return p->probe.size() == 1; }));

    const auto e = p->probe.get()[0];
    EXPECT_EQ (e.value.toString(), "K");
    EXPECT_EQ (e.threadKind, (int) KSH::ScriptingThread);
    EXPECT_TRUE (e.scriptLockHeld);
}

TEST_F (Running, AnAudioThreadChangeRunsOnControlThereAtOnceUnlessTheScriptLockIsHeld)
{
    compile ({ knobs, "", "", recordingOnControl() });

    // A host's automation takes effect in the block it came with: nothing waits for another thread.
    at.call ([&] { p->setControlValue (1, 0.75f); });
    ASSERT_EQ (p->probe.size(), 1) << "the callback ran before the call returned";
    EXPECT_FLOAT_EQ (p->getControlValue (1), 0.75f);

    auto e = p->probe.get()[0];
    EXPECT_EQ (e.value.toString(), "L");
    EXPECT_EQ (e.threadKind, (int) KSH::AudioThread);
    EXPECT_TRUE (e.scriptLockHeld);
    EXPECT_EQ (p->getNumPendingControlChanges(), 0u);
    EXPECT_EQ (p->getNumDeferredControlChanges(), 0);
    EXPECT_EQ (p->getNumQueuedScriptCallbacks(), 0);

    // A learned controller is handled inside the render, under the audio lock: the change runs
    // there at once as well (the script lock is only tried).
    at.call ([&] {
        const LockHelpers::SafeLock audio (&mc, LockHelpers::AudioLock);
        p->setControlValue (0, 0.5f);
    });
    ASSERT_EQ (p->probe.size(), 2);
    EXPECT_EQ (p->probe.get()[1].threadKind, (int) KSH::AudioThread);
    EXPECT_FLOAT_EQ (p->getControlValue (0), 0.5f);
    EXPECT_EQ (p->getNumDeferredControlChanges(), 0);
    p->probe.clear();
    p->probe.add (e);

    // While another thread is inside the interpreter the audio thread does not wait: the change
    // goes to the "Javascript Thread", is counted and the console says so.
    takeConsoleMessages (mc);
    {
        LockHelpers::SafeLock sl (&mc, LockHelpers::ScriptLock);
        at.call ([&] { p->setControlValue (0, 0.25f); });
        EXPECT_EQ (p->probe.size(), 1);
        EXPECT_EQ (p->getNumDeferredControlChanges(), 1);
    }

    ASSERT_TRUE (pumpUntil ([&] { return p->probe.size() == 2; }));
    e = p->probe.get()[1];
    EXPECT_EQ (e.value.toString(), "K");
    EXPECT_EQ (e.threadKind, (int) KSH::ScriptingThread);
    EXPECT_TRUE (e.scriptLockHeld);
    EXPECT_FLOAT_EQ (p->getControlValue (0), 0.25f);
    EXPECT_TRUE (takeConsoleMessages (mc).joinIntoString ("\n").contains ("1 control change waited for the script lock and took effect late"));
}

TEST_F (Running, AQueuedControlJobOfAComponentThatWentDoesNothing)
{
    // The components are held by the content only, so a rebuild of the list deletes them.
    compile ({ knobs, "", "", recordingOnControl() });

    {
        // Hold the script thread off while the job waits, then replace the components.
        LockHelpers::SafeLock sl (&mc, LockHelpers::ScriptLock);
        p->setControlValue (0, 0.5f);
        auto* l = p->component ("L");
        at.call ([&] { p->controlCallback (l, 0.5); });

        juce::WeakReference<ConstScriptingObject> old (p->component ("K"));
        p->getContent()->rebuildComponentListFromValueTree();
        EXPECT_EQ (old.get(), nullptr);
    }

    ASSERT_TRUE (waitForScript());
    EXPECT_EQ (p->probe.size(), 0);
    EXPECT_EQ (p->getContent()->getNumComponents(), 2);
}

TEST_F (Running, AnEmptyOnControlRunsNoScript)
{
    compile ({ "Content.addKnob(\"K\", 0, 0);\nProbe.record(1);" });
    ASSERT_FALSE (p->snippetAt (TestScriptProcessor::onControl)->isSnippetActive());

    p->setControlValue (0, 0.5f);
    ASSERT_TRUE (waitForScript());
    EXPECT_EQ (p->probe.size(), 0);
    EXPECT_EQ (p->getNumQueuedScriptCallbacks(), 0) << "nothing is queued for an empty onControl";

    // The same change with code in onControl queues one callback.
    compile ({ "", "", "", recordingOnControl() });
    const int before = p->getNumQueuedScriptCallbacks();
    p->setControlValue (0, 0.25f);
    EXPECT_EQ (p->getNumQueuedScriptCallbacks(), before + 1);
    ASSERT_TRUE (pumpUntil ([&] { return p->probe.size() == 1; }));
}

TEST (ControlLockOrder, AChangeUnderALaterLockIsQueuedInsteadOfRunningWithoutTheScriptLock)
{
    AudioTestController mc;
    auto* p = new TestScriptProcessor (&mc);
    mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
    ASSERT_TRUE (p->compileNow ({ knobs, "", "", recordingOnControl() }).result.wasOk());
    p->probe.clear();

    {
        // Audio is not running, so without the lock the script would run at once right here.
        LockHelpers::SafeLock sl (&mc, LockHelpers::IteratorLock);
        p->setControlValue (0, 0.5f);
        ASSERT_TRUE (pumpUntil ([&] { return p->probe.size() == 1; }));
    }

    const auto e = p->probe.get()[0];
    EXPECT_EQ (e.threadKind, (int) KSH::ScriptingThread);
    EXPECT_TRUE (e.scriptLockHeld);
    EXPECT_FLOAT_EQ (p->getControlValue (0), 0.5f);
}

// Rendering (the processor reads its controls on the audio thread), control changes from the
// message thread, the audio thread and a worker, recompiles and rebuilds of the component list,
// all at once. Meant for the
// ThreadSanitizer build, where any race fails the run.
TEST_F (Running, RenderingControlChangesAndRecompilesInParallel)
{
    compile ({ knobs + "Content.addButton(\"B\", 0, 0).set(\"radioGroup\", 1);\n", "", "",
               "function onControl(number, value)\n{\n\tvar x = value * 2;\n}\n" });

    std::atomic<bool> stop { false };
    std::thread worker ([&]
                        {
                            for (int i = 0; ! stop.load(); ++i)
                            {
                                p->setControlValue (i % 3, (float) (i % 10) / 10.0f);
                                juce::Thread::sleep (1);
                            }
                        });

    std::atomic<int> compiles { 0 };
    const auto end = juce::Time::getMillisecondCounter() + 1500;

    for (int block = 0; juce::Time::getMillisecondCounter() < end; ++block)
    {
        auto midi = midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                              { juce::MidiMessage::noteOff (1, 60), 256 } });
        at.call ([&] { p->setControlValue (block % 3, 0.25f); });
        juce::AudioSampleBuffer buffer (2, 512);
        at.process (buffer, midi);

        p->setControlValue ((block + 1) % 3, (float) (block % 7) / 7.0f);

        if (block % 20 == 0)
            p->requestCompile ([&] (const JavascriptProcessor::CompileOutcome&) { compiles.fetch_add (1); });

        // New component objects while changes for the old ones wait and the audio thread reads.
        if (block % 30 == 15)
            p->getContent()->rebuildComponentListFromValueTree();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    stop = true;
    worker.join();

    ASSERT_TRUE (at.renderUntil ([&] { return waitForScript(); }));
    EXPECT_GT (compiles.load(), 0);
    EXPECT_TRUE (p->wasLastCompileSuccessful());
    EXPECT_GE (p->lastValueSeenByAudio.load(), 0.0f);
}
} // namespace ControlThreadingTest
