/*
 * Tests how a script processor compiles its snippets, on which thread and in which kill state that
 * happens, and what becomes of control values and saved state across compiles. Scripts write to
 * the processor's probe while they run, and the tests read values, thread, lock and order back
 * from it. Tests with running audio must keep rendering blocks while they wait, since a compile
 * starts only once the audio has suspended. Most tests clear the probe between steps, because each
 * compile runs onInit again and adds its entries.
 */
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

#include "tests/support/MessageLoop.h"
#include "vq_core/chains/MidiProcessorChain.h"

#include <thread>

namespace JavascriptProcessorTest
{
using namespace ovra;
using namespace ovra::test;
using KSH = MainController::KillStateHandler;

// Records the knob's value from inside onInit, which shows whether a kept value was in place
// before the rest of the script ran or was only set afterwards.
const juce::String knobInit = "const var knob = Content.addKnob(\"Knob\", 0, 0);\nProbe.record(knob.getValue());\n";

/** A controller whose audio thread has rendered, so that audio counts as running. */
struct RunningAudio
{
    RunningAudio()
    {
        mc.prepareToPlay (44100.0, 512);
        at.block (512);
    }

    /** Renders until the condition holds (the compile task waits for the audio to suspend). */
    bool renderUntil (std::function<bool()> condition) { return at.renderUntil (std::move (condition), 512, 4000); }

    // Declared before the audio thread, which is built from it and has to be destroyed first.
    AudioTestController mc;
    HostAudioThread at { mc };
};

TEST (ScriptCompile, WithAudioStoppedTheCompileFinishesOnTheCallingThread)
{
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);
    p.snippetAt (TestScriptProcessor::onInit)->replaceText ("Probe.record(1);");

    // Plain flags are enough here: the callback has run by the time requestCompile returns, so the
    // checks below need no wait.
    bool called = false;
    bool calledOnMessageThread = false;
    p.requestCompile ([&] (const JavascriptProcessor::CompileOutcome& o)
                      {
                          // A snippetIndex equal to numCallbacks means that no snippet failed;
                          // after a failure it is the index of the failing one.
                          called = o.result.wasOk() && o.snippetIndex == TestScriptProcessor::numCallbacks;
                          calledOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                      });

    EXPECT_TRUE (called);
    EXPECT_TRUE (calledOnMessageThread);
    ASSERT_EQ (p.probe.size(), 1);
    EXPECT_EQ (p.probe.get()[0].threadKind, (int) KSH::MessageThread);
    EXPECT_TRUE (p.probe.get()[0].scriptLockHeld);
    EXPECT_TRUE (p.wasLastCompileSuccessful());
}

TEST (ScriptCompile, WithAudioRunningTheCompileRunsOnTheScriptThreadWhileAudioIsSuspended)
{
    RunningAudio audio;
    TestScriptProcessor p (&audio.mc);
    p.snippetAt (TestScriptProcessor::onInit)->replaceText ("Probe.record(1);");

    std::atomic<bool> called { false };
    bool calledOnMessageThread = false;
    p.requestCompile ([&] (const JavascriptProcessor::CompileOutcome& o)
                      {
                          // Written before the atomic flag is set. The test reads this plain bool
                          // only after it has seen the flag, so swapping the two lines would let
                          // it read too early.
                          calledOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                          called = o.result.wasOk();
                      });

    // No block has been rendered since the request, so the audio had no chance to suspend and the
    // compile can't have finished.
    EXPECT_FALSE (called.load());
    ASSERT_TRUE (audio.renderUntil ([&] { return called.load(); }));
    EXPECT_TRUE (calledOnMessageThread);

    ASSERT_EQ (p.probe.size(), 1);
    const auto e = p.probe.get()[0];
    EXPECT_EQ (e.threadKind, (int) KSH::ScriptingThread);
    EXPECT_EQ (e.killState, (int) KSH::State::Suspended);
    EXPECT_TRUE (e.scriptLockHeld);

    // The ticket is gone once the compile queue is empty: audio renders again.
    EXPECT_TRUE (audio.renderUntil ([&] { return audio.mc.getKillStateHandler().getState() == KSH::State::Clear; }));
}

TEST (ScriptCompile, ARequestOnTheAudioThreadIsDropped)
{
    RunningAudio audio;
    TestScriptProcessor p (&audio.mc);
    p.snippetAt (TestScriptProcessor::onInit)->replaceText ("Probe.record(1);");

    std::atomic<bool> called { false };
    audio.at.call ([&] { p.requestCompile ([&] (const JavascriptProcessor::CompileOutcome&) { called = true; }); });

    // Renders and runs the message loop in turn, which gives a compile that had been queued after
    // all the chance to show up before the checks that nothing happened.
    for (int i = 0; i < 20; ++i)
    {
        audio.at.block (512);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    EXPECT_FALSE (called.load());
    EXPECT_EQ (p.probe.size(), 0);
    EXPECT_FALSE (p.wasLastCompileSuccessful());
}

TEST (ScriptCompile, AFailingSnippetStopsTheCompileAtItsIndex)
{
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);

    // One compile: the snippet texts in callback order, the snippetIndex expected back, and the
    // probe's values joined with blanks.
    struct Case
    {
        const char* name;
        juce::StringArray texts;
        int index;
        juce::String recorded;
    };

    // In the first case onInit has run and left "0", and the third snippet is never reached. In
    // the second nothing is recorded, although Probe.record(0) stands before the error: a text is
    // parsed as a whole before any of it runs. In the last the 1 is missing because executing
    // onNoteOn's snippet only defines the function.
    const Case cases[] = {
        { "second snippet fails", { "Probe.record(0);", "function onNoteOn() { var = ; }", "Probe.record(2);\nfunction onNoteOff() {}" }, 1, "0" },
        { "onInit fails", { "Probe.record(0);\nvar = ;", "", "Probe.record(2);\nfunction onNoteOff() {}" }, 0, "" },
        { "all good", { "Probe.record(0);", "function onNoteOn() { Probe.record(1); }", "Probe.record(2);\nfunction onNoteOff() {}" }, 4, "0 2" },
    };

    for (auto& c : cases)
    {
        p.probe.clear();
        // An empty text leaves its snippet as it is, so without this the broken onNoteOn of the
        // first case would still be there in the second.
        p.snippetAt (TestScriptProcessor::onNoteOn)->replaceText (p.snippetAt (TestScriptProcessor::onNoteOn)->getTemplateText());
        const auto outcome = p.compileNow (c.texts);

        EXPECT_EQ (outcome.snippetIndex, c.index) << c.name;
        EXPECT_EQ (outcome.result.wasOk(), c.index == TestScriptProcessor::numCallbacks) << c.name;
        EXPECT_EQ (p.wasLastCompileSuccessful(), outcome.result.wasOk()) << c.name;
        EXPECT_EQ (p.getLastCompileResult().getErrorMessage(), outcome.result.getErrorMessage()) << c.name;
        EXPECT_EQ (p.probe.values(), c.recorded) << c.name;
    }
}

TEST (ScriptCompile, TheTimeLimitIsNeverBelowTwoSeconds)
{
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);

    // A missing setting, a value below the limit and a negative one all end at 2.0; 2.0 itself is
    // the boundary and 7.5 passes unchanged.
    const std::pair<juce::var, double> cases[] = { { juce::var(), 2.0 }, { 0.5, 2.0 }, { -3, 2.0 }, { 2.0, 2.0 }, { 7.5, 7.5 } };

    for (auto& [setting, expected] : cases)
    {
        // The init capture is there because C++17 lambdas can't capture a structured binding by
        // name. The limit is looked up by a compile, so each new reader needs one before the
        // engine shows it.
        p.setGlobalSettingReader ([setting = setting] (const juce::Identifier& key)
                                  { return key == juce::Identifier ("CompileTimeout") ? setting : juce::var(); });
        ASSERT_TRUE (p.compileNow ({}).result.wasOk());
        EXPECT_DOUBLE_EQ (p.getScriptEngine()->executionTimeLimit, expected) << setting.toString();
    }
}

TEST (ScriptCompile, AnInactiveSnippetIsNotExecuted)
{
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);

    // Equal to the template apart from blanks, tabs and line breaks: the compile runs the template.
    auto* noteOn = p.snippetAt (TestScriptProcessor::onNoteOn);
    noteOn->replaceText ("function onNoteOn()\r\n{\r\n\t \t\r\n}");
    ASSERT_TRUE (p.compileNow ({ "Probe.record(0);" }).result.wasOk());
    EXPECT_FALSE (noteOn->isSnippetActive());

    // The same text with one statement is executed and so defines the callback.
    noteOn->replaceText ("function onNoteOn()\r\n{\r\n\tProbe.record(1);\r\n}");
    ASSERT_TRUE (p.compileNow ({}).result.wasOk());
    EXPECT_TRUE (noteOn->isSnippetActive());

    // The compile above ran onInit again, which recorded 0; cleared so that only the direct call
    // below counts.
    p.probe.clear();
    juce::Result r = juce::Result::ok();
    {
        // executeCallback is called here without the processor's own path around it, so the test
        // takes the script lock itself.
        LockHelpers::SafeLock sl (&mc, LockHelpers::ScriptLock);
        p.getScriptEngine()->executeCallback (TestScriptProcessor::onNoteOn, &r);
    }
    EXPECT_EQ (p.probe.values(), "1");
}

TEST (ScriptCompile, ControlValuesSurviveRecompilesAndFailedCompilesKeepTheLastGoodValues)
{
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);
    const juce::String failingNoteOn = "function onNoteOn() { var = ; }";

    ASSERT_TRUE (p.compileNow ({ knobInit }).result.wasOk());
    p.setControlValue (0, 0.7f);

    // A plain recompile: onInit already sees the value the user left.
    p.probe.clear();
    ASSERT_TRUE (p.compileNow ({}).result.wasOk());
    EXPECT_FLOAT_EQ (p.getControlValue (0), 0.7f);
    ASSERT_EQ (p.probe.size(), 1);
    EXPECT_FLOAT_EQ ((float) (double) p.probe.get()[0].value, 0.7f);

    // A failed compile, then a change of the half-built interface, then a good compile: the values
    // of the last good compile come back.
    ASSERT_TRUE (p.compileNow ({ "", failingNoteOn }).result.failed());
    // onInit had passed before onNoteOn failed, so the knob exists and can be set. This 0.2 must
    // not replace the 0.7 kept from the last good compile.
    p.setControlValue (0, 0.2f);
    ASSERT_TRUE (p.compileNow ({ "", p.snippetAt (1)->getTemplateText() }).result.wasOk());
    EXPECT_FLOAT_EQ (p.getControlValue (0), 0.7f);
}

TEST (ScriptCompile, RestoredValuesAreAppliedAfterOnInitOfTheNextGoodCompile)
{
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);
    ASSERT_TRUE (p.compileNow ({ knobInit, "", "", recordingOnControl() }).result.wasOk());
    p.setControlValue (0, 0.9f);

    juce::ValueTree state ("Processor");
    juce::ValueTree content ("Content");
    juce::ValueTree control ("Control");
    control.setProperty ("type", "ScriptSlider", nullptr);
    control.setProperty ("id", "Knob", nullptr);
    control.setProperty ("value", 0.25, nullptr);
    content.appendChild (control, nullptr);
    state.appendChild (content, nullptr);

    // The knob already exists, so the value is applied to it at once, without a compile.
    p.restoreContentValues (state);
    EXPECT_FLOAT_EQ (p.getControlValue (0), 0.25f);

    // Restored values, not the current ones, are what the next compile starts with; after onInit
    // the control callback runs with them.
    p.setControlValue (0, 0.5f);
    p.probe.clear();
    ASSERT_TRUE (p.compileNow ({}).result.wasOk());
    EXPECT_FLOAT_EQ (p.getControlValue (0), 0.5f) << "a compile after a successful one keeps the current values";

    // The failed compile in between must not use up the restored values: they have to wait for the
    // next one that succeeds.
    p.restoreContentValues (state);
    ASSERT_TRUE (p.compileNow ({ "", "function onNoteOn() { var = ; }" }).result.failed());
    p.probe.clear();
    ASSERT_TRUE (p.compileNow ({ "", p.snippetAt (1)->getTemplateText() }).result.wasOk());
    EXPECT_FLOAT_EQ (p.getControlValue (0), 0.25f);
    // The order is the point: onInit records 0.25, so the value was there before it ran, and only
    // then does onControl record the control's name.
    EXPECT_EQ (p.probe.values(), "0.25 Knob");
}

TEST (ScriptCompile, AStateRestoredWhileAPresetIsBuiltWaitsForTheNextCompile)
{
    AudioTestController mc;
    auto* p = new TestScriptProcessor (&mc);
    mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
    ASSERT_TRUE (p->compileNow ({ knobInit, "", "", recordingOnControl() }).result.wasOk());
    p->setControlValue (0, 0.4f);

    juce::ValueTree saved ("Processor");
    p->saveScriptState (saved);
    p->saveContentValues (saved);
    // Moves the knob away from the saved 0.4, so that the value after the compile tells the stored
    // data from the old interface's.
    p->setControlValue (0, 0.9f);

    p->probe.clear();
    mc.setPresetRestoreInProgress (true);
    p->restoreScriptState (saved);
    mc.setPresetRestoreInProgress (false);

    EXPECT_EQ (p->probe.size(), 0) << "no compile while the preset is built";
    EXPECT_TRUE (p->isUsingStoredContentData());

    ASSERT_TRUE (p->compileNow ({}).result.wasOk());
    EXPECT_FALSE (p->isUsingStoredContentData());
    EXPECT_FLOAT_EQ (p->getControlValue (0), 0.4f) << "the stored values, not the ones of the old interface";
    // Only the last entry is compared, as onInit has recorded the knob's value before it.
    EXPECT_EQ (p->probe.get().getLast().value.toString(), "Knob") << "the control callback runs after onInit";

    // Outside a preset load the restore compiles at once.
    p->probe.clear();
    p->restoreScriptState (saved);
    EXPECT_FALSE (p->isUsingStoredContentData());
    EXPECT_GT (p->probe.size(), 0);
}

TEST (ScriptCompile, AStateRestoredWhileTheLastRestoresCompileRunsWaitsForItAndStaysWhole)
{
    RunningAudio audio;
    auto* p = new TestScriptProcessor (&audio.mc);
    audio.mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);

    // Two scripts with controls of their own. Each tells the test when its compile has begun and
    // then holds a moment before it makes its controls, so the next restore meets it.
    auto stateOf = [&] (const juce::String& prefix)
    {
        // Shared with the callback, so the flag outlives this function even if the wait times out
        // first. It is set only by a good compile; a failed one makes the wait fail.
        auto done = std::make_shared<std::atomic<bool>> (false);
        p->snippetAt (TestScriptProcessor::onInit)
            ->replaceText ("Probe.record(\"" + prefix + "\");\nProbe.pause(50);\n"
                           "for (var i = 0; i < 20; i++)\n    Content.addKnob(\"" + prefix + "\" + i, i * 10, 0);\n");
        p->requestCompile ([done] (const JavascriptProcessor::CompileOutcome& o) { done->store (o.result.wasOk()); });
        EXPECT_TRUE (audio.renderUntil ([done] { return done->load(); }));
        juce::ValueTree saved ("Processor");
        p->saveScriptState (saved);
        return saved;
    };

    const auto a = stateOf ("A");
    const auto b = stateOf ("B");

    for (int round = 0; round < 3; ++round)
    {
        p->probe.clear();
        p->restoreScriptState (b);
        // The probe entry is written before the pause and before the first addKnob, so at this
        // moment b's compile is under way with no controls made.
        ASSERT_TRUE (audio.renderUntil ([&] { return p->probe.size() > 0; })) << "the compile of the first restore began";

        // The compile of b runs (its interpreter made, its controls not yet): the restore of a
        // replaces the snippets and the interface data it works on.
        p->restoreScriptState (a);

        // "B A" means that b's compile ran once and a's came after it. The Clear state is asked
        // for too, since a's entry appears while its compile is still running.
        ASSERT_TRUE (audio.renderUntil ([&]
                                        { return audio.mc.getKillStateHandler().getState() == KSH::State::Clear
                                                 && p->probe.values() == "B A"; }))
            << p->probe.values();
        EXPECT_TRUE (p->wasLastCompileSuccessful());
        // Exactly 20 controls, with A's last one present and B's first one absent, rules out a
        // mixture of both scripts.
        EXPECT_EQ (p->getContent()->getNumComponents(), 20);
        EXPECT_NE (p->component ("A19"), nullptr);
        EXPECT_EQ (p->component ("B0"), nullptr);
        EXPECT_TRUE (p->snippetAt (TestScriptProcessor::onInit)->getSnippetText().startsWith ("Probe.record(\"A\")"));
    }

    // With the audio running as a host runs it, restores meet compiles asked for just before, at
    // every point of their way; the last restore is what stays.
    std::atomic<bool> stop { false };
    std::thread host ([&] {
        while (! stop.load())
            audio.at.block (64);
    });

    for (int i = 0; i < 20; ++i)
    {
        p->requestCompile();
        // Even rounds restore b and odd ones a, so the last round, 19, leaves a: that is why the
        // wait below looks for A19.
        p->restoreScriptState (i % 2 == 0 ? b : a);
    }

    // Only pumps messages, because the host thread already renders; the result is kept instead of
    // asserted at once.
    const bool settled = pumpUntil ([&] { return audio.mc.getKillStateHandler().getState() == KSH::State::Clear
                                                 && p->component ("A19") != nullptr; });
    // Stop and join come before the assertion: a failed ASSERT returns from the test, and
    // destroying a std::thread that is still joinable ends the whole program.
    stop.store (true);
    host.join();
    ASSERT_TRUE (settled);
    EXPECT_TRUE (p->wasLastCompileSuccessful());
    EXPECT_EQ (p->getContent()->getNumComponents(), 20);
    EXPECT_EQ (p->component ("B0"), nullptr);
}

TEST (ScriptCompile, StateRoundTripsTheScriptAndTheInterfaceData)
{
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);
    ASSERT_TRUE (p.compileNow ({ knobInit, "function onNoteOn()\n{\n\tProbe.record(1);\n}\n" }).result.wasOk());

    juce::ValueTree saved ("Processor");
    p.saveScriptState (saved);
    p.saveContentValues (saved);

    // The snippets are saved as one text in callback order, with onInit's code directly followed
    // by onNoteOn's.
    EXPECT_TRUE (saved.getProperty ("Script").toString().startsWith (knobInit + "function onNoteOn()"));
    ASSERT_TRUE (saved.getChildWithName ("UIData").isValid());
    EXPECT_EQ (saved.getChildWithName ("UIData").getChild (0).getProperty ("DeviceType").toString(), "Desktop");
    EXPECT_EQ (saved.getChildWithName ("UIData").getChild (0).getChild (0).getProperty ("id").toString(), "Knob");

    TestScriptProcessor q (&mc, "Other");
    q.restoreScriptState (saved);
    EXPECT_EQ (q.getContent()->getNumComponents(), 1) << "the components are rebuilt from the interface data";
    EXPECT_TRUE (q.compileNow ({}).result.wasOk());

    juce::String a, b;
    // Comparing the joined texts covers every snippet at once, including those that were never
    // edited.
    p.joinSnippets (a, {});
    q.joinSnippets (b, {});
    EXPECT_EQ (a, b);
}
} // namespace JavascriptProcessorTest
