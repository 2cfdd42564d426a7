/*
 * Runs small scripts in a test processor and checks the script timers, panels and Lottie
 * animations they create, mostly through the values a Probe object records. Most tests compile on
 * the calling thread with audio stopped, so callbacks run on the message thread and timers need
 * the message loop to be pumped. Tests about queued callbacks use a controller whose audio thread
 * has rendered, which moves the callbacks to the scripting thread. Where nothing may happen, a
 * test waits a fixed time and then checks that the record is still empty. The animation tests are
 * skipped where the player library cannot be loaded.
 */
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

#include "scripting/components/ScriptPanel.h"
#include "scripting/objects/TimerObject.h"

namespace ScriptPanelTest
{
using namespace ovra;
using namespace ovra::test;
using KSH = MainController::KillStateHandler;
using Task = JavascriptThreadPool::Task;
using Panel = ScriptingApi::Content::ScriptPanel;

/** The tests' script kind with a "Test" object: Timer objects ("Test.createTimer()"), mouse events
    for a panel ("Test.click(name)"), and a switch that makes it count as a MIDI script processor.
    Its Probe may record into a list that outlives the processor. */
class PanelScriptProcessor : public TestScriptProcessor
{
public:
    // Without an external list the reference is bound to the processor's own probe. A list passed
    // in must outlive the processor, since only a reference is kept.
    PanelScriptProcessor (MainController* mc, bool midi, ProbeRecord* external = nullptr)
        : TestScriptProcessor (mc), midiKind (midi), record (external != nullptr ? *external : probe)
    {
    }

    // Timer objects depend on this answer: with true they go on ticking, with false they stop at
    // their first tick.
    bool isMidiScriptProcessor() const override { return midiKind; }

    void registerApiObjects() override
    {
        // The Probe writes to the chosen list. With an external one the inherited probe member
        // stays empty, so a test has to read its own list.
        getScriptEngine()->registerApiClass (new ProbeObject (*getMainController(), record));
        getScriptEngine()->registerApiClass (new TestObject (*this));
    }

    // Gives null when no component has that name or when it is not a panel.
    Panel* panel (const juce::String& name) const { return dynamic_cast<Panel*> (component (name)); }

private:
    // The script functions are lambdas without captures that receive the API object as a base
    // pointer. They cast it back to reach the owner, which is why the owner is a member here.
    struct TestObject : public ApiClass
    {
        explicit TestObject (PanelScriptProcessor& p) : ApiClass (0), owner (p)
        {
            addFunction ("createTimer", [] (ApiClass* a) -> juce::var
                         {
                             auto& o = static_cast<TestObject*> (a)->owner;
                             // The var counts as a reference to the new timer, so the timer lives
                             // as long as a script variable or the Probe holds it.
                             return juce::var (new ScriptingObjects::TimerObject (&o, o.getMainController()));
                         });
            // The thrown text ends the running script code with an error, which lets a test make a
            // callback fail at a chosen moment.
            addFunction ("fail", [] (ApiClass*) -> juce::var { throw juce::String ("failed on purpose"); });
            addFunction ("click", [] (ApiClass* a, juce::var name) -> juce::var
                         {
                             // Calls the panel from inside running script code, so a mouse event
                             // can arrive while onInit is still busy. An unknown name is ignored.
                             if (auto* p = static_cast<TestObject*> (a)->owner.panel (name.toString()))
                                 p->mouseCallback (juce::var ("click"));
                             return juce::var::undefined();
                         });
        }

        juce::Identifier getObjectName() const override { return "Test"; }
        PanelScriptProcessor& owner;
    };

    const bool midiKind;
    // A reference and not a copy: an external list can still be read after the processor has been
    // destroyed.
    ProbeRecord& record;
};

/** A controller whose audio thread has rendered, so that callbacks are queued for the
    "Javascript Thread" instead of running at once. */
struct RunningAudio
{
    // Preparing comes first, because the block needs a sample rate and a size; the rendered block
    // is what makes audio count as running.
    RunningAudio()
    {
        mc.prepareToPlay (44100.0, 512);
        at.block (512);
    }

    // Compiles through the queue while blocks go on being rendered. The flag is set to true by a
    // successful compile alone, so false stands for an error as well as for running out of time.
    bool compile (TestScriptProcessor& p, const juce::String& onInit)
    {
        p.snippetAt (0)->replaceText (onInit);
        // The flag is shared and atomic because the callback may run on another thread, or after
        // this function has given up waiting and returned.
        auto done = std::make_shared<std::atomic<bool>> (false);
        p.requestCompile ([done] (const JavascriptProcessor::CompileOutcome& o) { done->store (o.result.wasOk()); });
        return at.renderUntil ([done] { return done->load(); }, 512, 4000);
    }

    AudioTestController mc;
    // Declared after the controller it uses, so it is created later and destroyed earlier.
    HostAudioThread at { mc };
};

// Compiles at once on the calling thread and turns the outcome into text, "ok" or the error
// message, so that one comparison covers both.
juce::String compileError (TestScriptProcessor& p, const juce::String& onInit)
{
    const auto outcome = p.compileNow ({ onInit });
    return outcome.result.wasOk() ? juce::String ("ok") : outcome.result.getErrorMessage();
}

//==============================================================================
TEST (TimerObject, RefusesShortIntervalsAndCallbacksThatAreNoScriptFunctions)
{
    AudioTestController mc (false);
    PanelScriptProcessor p (&mc, true);

    const juce::String make = "const var t = Test.createTimer();\n";
    const juce::String callbackMessage = "You need to pass in a function for the timer callback";

    // The limit lies between 10 and 11, and 10.9 is refused just like 10. The accepted timer is
    // stopped at once so that it does not tick into the next case. An inline function is refused
    // as a callback, an ordinary one is taken.
    const std::pair<const char*, juce::String> cases[] = {
        { "t.startTimer(10);", "Go easy on the timer" },
        { "t.startTimer(10.9);", "Go easy on the timer" },
        { "t.startTimer(11); t.stopTimer();", "ok" },
        { "t.setTimerCallback(5);", callbackMessage },
        { "t.setTimerCallback(\"f\");", callbackMessage },
        { "inline function f() { Probe.record(1); }\nt.setTimerCallback(f);", callbackMessage },
        { "t.setTimerCallback(function() {});", "ok" },
    };

    for (const auto& [line, expected] : cases)
    {
        const auto error = compileError (p, make + line);
        // Success has to match exactly, while an error only has to contain the expected text,
        // since the message may carry more around it.
        EXPECT_TRUE (expected == "ok" ? error == "ok" : error.contains (expected)) << line << ": " << error;
    }

    EXPECT_EQ (compileError (p, make + "Probe.record(t.exists());"), "ok");
    EXPECT_EQ (p.probe.values(), "0") << "a live timer answers false";
}

TEST (TimerObject, RunsInAMidiScriptProcessorAndStopsOnAFailureOrInAnyOtherKind)
{
    AudioTestController mc (false);

    // Audio stopped: each tick runs the callback at once, inside the tick, on the message thread.
    const juce::String script = "const var t = Test.createTimer();\n"
                                "reg n = 0;\n"
                                "t.setTimerCallback(function() { n++; Probe.record(n); if (n == 2) Test.fail(); });\n"
                                "t.startTimer(15);\n";

    {
        // Each processor lives in a block of its own, so the first one and its timer are gone
        // before the second one starts.
        PanelScriptProcessor midi (&mc, true);
        ASSERT_EQ (compileError (midi, script), "ok");
        ASSERT_TRUE (pumpUntil ([&] { return midi.probe.size() >= 2; }));
        // At 15 ms per tick, 100 ms leave room for about six more, so a timer that survived the
        // failure would record a 3.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        EXPECT_EQ (midi.probe.values(), "1 2") << "the failing callback stopped its timer";
        EXPECT_EQ (midi.probe.get()[0].threadKind, (int) KSH::MessageThread);
    }

    {
        PanelScriptProcessor other (&mc, false);
        // The timer is handed to the Probe so that the test can look at it from outside; the
        // callback records nothing here that could show its state.
        ASSERT_EQ (compileError (other, script + "Probe.keep(t);"), "ok");
        auto* timer = dynamic_cast<ScriptingObjects::TimerObject*> (other.probe.kept.getObject());
        ASSERT_NE (timer, nullptr);
        // The timer did start, so the wait is for its first tick, which finds the wrong kind of
        // processor and stops it without calling the script.
        ASSERT_TRUE (pumpUntil ([&] { return ! timer->isTimerRunning(); }, 2000)) << "stopped at its first tick";
        EXPECT_EQ (other.probe.size(), 0);
    }
}

TEST (TimerObject, TicksQueuedWhenTheProcessorGoesRunNothing)
{
    // With audio running, a tick only queues its callback, which makes it possible to destroy the
    // processor between the two.
    RunningAudio audio;
    // Declared before the processor and outside it, so that it can be read after the reset.
    ProbeRecord record;
    auto p = std::make_unique<PanelScriptProcessor> (&audio.mc, true, &record);
    ASSERT_TRUE (audio.compile (*p, "const var t = Test.createTimer();\n"
                                    "t.setTimerCallback(function() { Probe.record(1); });\n"
                                    "Probe.keep(t);\n"));

    // A plain pointer that holds no reference; it stays usable as long as the script's own
    // variable keeps the timer.
    auto* timer = dynamic_cast<ScriptingObjects::TimerObject*> (record.kept.getObject());
    ASSERT_NE (timer, nullptr);
    // The record outlives the processor and would keep the timer alive with it. Emptying it leaves
    // the script as the owner, so that the timer goes when the processor does.
    record.kept = juce::var();

    {
        // The pool thread cannot run them while the script lock is held here; the pause lets it
        // take the first task and wait for the lock with it while the processor goes.
        const juce::ScopedLock sl (audio.mc.getJavascriptThreadPool().getLock());
        // The script never starts the timer, so these two calls are the only ticks, and both are
        // queued before the processor goes.
        timer->tick();
        timer->tick();
        juce::Thread::sleep (50);
        // Destroyed while the lock is still held, so no queued callback can have got into the
        // script before this point.
        p.reset();
    }

    // The lock is free again, and this gives the pool thread time to work through what was queued.
    // A callback that still ran would leave a 1 in the record.
    juce::Thread::sleep (100);
    EXPECT_EQ (record.size(), 0);
}

//==============================================================================
TEST (ScriptPanel, ChildPanelsPopupsAndVisibility)
{
    AudioTestController mc (false);
    PanelScriptProcessor p (&mc, false);
    ASSERT_EQ (compileError (p, "const var P = Content.addPanel(\"P\", 0, 0);\n"
                                "const var Q = Content.addPanel(\"Q\", 10, 20);\n"
                                "const var a = P.addChildPanel();\n"
                                "const var b = P.addChildPanel();\n"
                                "const var list = P.getChildPanelList();\n"
                                "Probe.record(a != b);\n"
                                "Probe.record(list.length);\n"
                                "Probe.record(list[0] == P && list[1] == a && list[2] == b);\n"
                                "Probe.record(a.getParentPanel() == P && b.getParentPanel() == P);\n"
                                "Probe.record(isDefined(P.getParentPanel()));\n"
                                "Probe.record(a.removeFromParent());\n"
                                "Probe.record(a.removeFromParent());\n"
                                "Probe.record(P.getChildPanelList().length);\n"
                                "Probe.record(isDefined(a.getParentPanel()));\n"),
              "ok");
    // The list holds the panel itself first and then its children, so two children give 3 and one
    // gives 2. The second removal answers 0 because the panel has no parent any more, and a parent
    // that is not there counts as undefined.
    EXPECT_EQ (p.probe.values(), "1 3 1 1 0 1 0 2 0");

    auto* P = p.panel ("P");
    auto* Q = p.panel ("Q");
    ASSERT_TRUE (P != nullptr && Q != nullptr);
    // This counts the children alone, 1, where the script's list of the same moment has length 2.
    EXPECT_EQ (P->getNumChildPanels(), 1);

    // Positions of the add-method; defaults of a new panel.
    EXPECT_EQ ((int) Q->getScriptObjectProperty (ScriptingApi::Content::ScriptComponent::x), 10);
    EXPECT_EQ ((int) Q->getScriptObjectProperty (ScriptingApi::Content::ScriptComponent::y), 20);
    EXPECT_EQ ((double) P->getScriptObjectProperty (Panel::borderSize), 2.0);
    EXPECT_EQ ((double) P->getScriptObjectProperty (Panel::borderRadius), 6.0);
    EXPECT_EQ (P->getScriptObjectProperty (Panel::allowCallbacks).toString(), "No Callbacks");
    EXPECT_EQ ((int) P->getScriptObjectProperty (Panel::selectedPopupIndex), -1);
    EXPECT_EQ ((int) P->getScriptObjectProperty (ScriptingApi::Content::ScriptComponent::width), 100);
    EXPECT_EQ ((int) P->getScriptObjectProperty (ScriptingApi::Content::ScriptComponent::height), 50);

    // Popups: showing one with closeOthers closes the other; a popup panel is visible only while shown.
    p.probe.clear();
    // The compile keeps the panels of the same name, so the pointers P and Q taken above are still
    // used after it.
    ASSERT_EQ (compileError (p, "const var P = Content.addPanel(\"P\", 0, 0);\n"
                                "const var Q = Content.addPanel(\"Q\", 0, 0);\n"
                                "P.set(\"isPopupPanel\", true);\n"
                                "P.showAsPopup(false);\n"
                                "Q.showAsPopup(true);\n"
                                "Probe.record(P.isVisibleAsPopup());\n"
                                "Probe.record(Q.isVisibleAsPopup());\n"),
              "ok");
    // P was shown first and then closed by Q's call, whose argument asks for the others to be
    // closed.
    EXPECT_EQ (p.probe.values(), "0 1");
    EXPECT_FALSE (P->isVisibleWithParents (true)) << "a popup panel that is not shown";
    P->showAsPopup (false);
    EXPECT_TRUE (P->isVisibleWithParents (true));
    P->closeAsPopup();
    EXPECT_FALSE (P->isVisibleWithParents (true));
    EXPECT_TRUE (Q->isVisibleWithParents (true)) << "an ordinary panel is visible either way";

    // Setting "visible" to the value it has repaints nothing; a change repaints the panel.
    const int before = Q->getNumRepaintRequests();
    // Q is visible already, so this sets the value it has and must add no request.
    Q->applyScriptObjectProperty ("visible", true, juce::sendNotification);
    EXPECT_EQ (Q->getNumRepaintRequests(), before);
    Q->applyScriptObjectProperty ("visible", false, juce::sendNotification);
    // Only a rise is asked for, since the number of requests one change makes is not part of the
    // rule.
    EXPECT_GT (Q->getNumRepaintRequests(), before);
}

TEST (ScriptPanel, PopupDataRefusesABadRectangleButKeepsTheObject)
{
    AudioTestController mc (false);
    PanelScriptProcessor p (&mc, false);

    // The rectangle has three numbers, which ends the script with an error after the object has
    // been stored. The panel added by the failed script is still there to be asked.
    const auto error = compileError (p, "const var P = Content.addPanel(\"P\", 0, 0);\n"
                                        "P.setPopupData({\"Type\": \"Keyboard\"}, [1, 2, 3]);\n");
    EXPECT_TRUE (error.contains ("Rectangle array needs 4 elements")) << error;
    ASSERT_NE (p.panel ("P"), nullptr);
    EXPECT_EQ (p.panel ("P")->getPopupData()["Type"].toString(), "Keyboard");

    EXPECT_EQ (compileError (p, "const var P = Content.addPanel(\"P\", 0, 0);\n"
                                "P.setPopupData({}, [1, 2, 3, 4]);\n"),
               "ok");
    // The four numbers are read as x, y, width and height.
    EXPECT_EQ (p.panel ("P")->getPopupBounds(), juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_TRUE (compileError (p, "const var P = Content.addPanel(\"P\", 0, 0);\nP.setPopupData({}, 5);\n")
                     .contains ("Rectangle data is not an array"));
}

TEST (ScriptPanel, ARecompileEmptiesDataAndStopsTheTimer)
{
    AudioTestController mc (false);
    PanelScriptProcessor p (&mc, false);
    // The routine reads the data through this, so a recorded 5 shows both that the timer ran and
    // that it ran with the right panel.
    ASSERT_EQ (compileError (p, "const var P = Content.addPanel(\"P\", 0, 0);\n"
                                "P.data.x = 5;\n"
                                "P.setTimerCallback(function() { Probe.record(this.data.x); });\n"
                                "P.startTimer(20);\n"),
              "ok");

    auto* P = p.panel ("P");
    ASSERT_NE (P, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return p.probe.size() > 0; })) << "the timer routine runs with the panel as this";
    EXPECT_EQ (p.probe.get()[0].value.toString(), "5");

    // The new script touches neither the timer nor x, so whatever is reset afterwards was reset by
    // the compile. Reading x must find it undefined.
    ASSERT_EQ (compileError (p, "const var P = Content.addPanel(\"P\", 0, 0);\nProbe.record(isDefined(P.data.x));\n"), "ok");
    EXPECT_EQ (p.panel ("P"), P) << "the same panel after the recompile";
    // An interval of -1 stands for a timer that is not running.
    EXPECT_EQ (P->getTimerInterval(), -1);
    EXPECT_FALSE (P->isTimerRunning());
    EXPECT_EQ (P->getDataObject().getDynamicObject()->getProperties().size(), 0);
    // The record is not cleared between the compiles and still holds the 5s of the earlier ticks,
    // so only its last entry belongs to the new script.
    EXPECT_EQ (p.probe.get().getLast().value.toString(), "0");
}

TEST (ScriptPanel, UndoableValueTakesOldAndNewValue)
{
    AudioTestController mc (false);
    PanelScriptProcessor p (&mc, false);
    // The old value is what the caller says and not what the panel held: the call sets 0.8, and
    // undoing it writes 0.2, which no earlier line gave to the panel.
    ASSERT_EQ (compileError (p, "const var P = Content.addPanel(\"P\", 0, 0);\n"
                                "P.setValueWithUndo(0.2, 0.8, \"move\");\n"),
              "ok");
    EXPECT_FLOAT_EQ (p.getControlValue (p.indexOf ("P")), 0.8f);
    mc.getControlUndoManager()->undo();
    EXPECT_FLOAT_EQ (p.getControlValue (p.indexOf ("P")), 0.2f);
}

//==============================================================================
TEST (ScriptPanelCallbacks, MouseEventsBeforeTheEndOfOnInitCallNothing)
{
    AudioTestController mc (false);
    PanelScriptProcessor p (&mc, false);
    // The click comes after the callback is set, so the running onInit is the one reason why
    // nothing is recorded; the same callback answers once the compile is done.
    ASSERT_EQ (compileError (p, "const var P = Content.addPanel(\"P\", 0, 0);\n"
                                "P.setMouseCallback(function(event) { Probe.record(event); });\n"
                                "Test.click(\"P\");\n"),
              "ok");
    EXPECT_EQ (p.probe.size(), 0);

    p.panel ("P")->mouseCallback ("after");
    EXPECT_EQ (p.probe.values(), "after");
}

TEST (ScriptPanelCallbacks, MouseAndLoadingRoutinesAreUrgentTheTimerRoutineRegular)
{
    RunningAudio audio;
    PanelScriptProcessor p (&audio.mc, false);
    // The timer routine stops its own timer first, so it records once and the total stays at
    // three.
    ASSERT_TRUE (audio.compile (p, "const var P = Content.addPanel(\"P\", 0, 0);\n"
                                   "P.setMouseCallback(function(event) { Probe.record(\"mouse\"); });\n"
                                   "P.setLoadingCallback(function(isLoading) { Probe.record(isLoading); });\n"
                                   "P.setTimerCallback(function() { this.stopTimer(); Probe.record(\"timer\"); });\n"));
    auto* P = p.panel ("P");
    ASSERT_NE (P, nullptr);

    P->mouseCallback (juce::var (new juce::DynamicObject()));
    P->preloadStateChanged (true);
    P->startTimer (20);

    ASSERT_TRUE (pumpUntil ([&] { return p.probe.size() == 3; }));

    // The records are sorted by value because the order in which the three callbacks finish is
    // left open. The true of the loading routine becomes the key "1".
    std::map<juce::String, int> kinds;

    for (const auto& e : p.probe.get())
    {
        kinds[e.value.toString()] = e.taskKind;
        EXPECT_EQ (e.threadKind, (int) KSH::ScriptingThread) << e.value.toString();
        EXPECT_TRUE (e.scriptLockHeld);
    }

    EXPECT_EQ (kinds["mouse"], (int) Task::UrgentCallback);
    EXPECT_EQ (kinds["1"], (int) Task::UrgentCallback) << "the loading routine gets true";
    EXPECT_EQ (kinds["timer"], (int) Task::RegularCallback);
}

TEST (ScriptPanelCallbacks, PreloadingReachesTheLoadingRoutineOnlyWhileOneIsSet)
{
    AudioTestController mc (false);
    PanelScriptProcessor p (&mc, false);
    auto& samples = mc.getSampleManager();

    ASSERT_EQ (compileError (p, "const var P = Content.addPanel(\"P\", 0, 0);\n"
                                "P.setLoadingCallback(function(isLoading) { Probe.record(isLoading); });\n"),
              "ok");
    auto* P = p.panel ("P");
    // The panel listens for preloading while it has a loading routine; setting 0 further down
    // takes both away.
    ASSERT_TRUE (P->isPreloadListener());

    samples.setPreloading (true);
    // The change is delivered later, so each state is waited for before the next one is set;
    // otherwise the two could not be told apart reliably.
    ASSERT_TRUE (pumpUntil ([&] { return p.probe.size() == 1; }));
    samples.setPreloading (false);
    ASSERT_TRUE (pumpUntil ([&] { return p.probe.size() == 2; }));
    EXPECT_EQ (p.probe.values(), "1 0");

    p.probe.clear();
    // A routine is set first and then replaced by 0, so this tests the removal and not a panel
    // that never had one.
    ASSERT_EQ (compileError (p, "const var P = Content.addPanel(\"P\", 0, 0);\n"
                                "P.setLoadingCallback(function(isLoading) { Probe.record(isLoading); });\n"
                                "P.setLoadingCallback(0);\n"),
              "ok");
    EXPECT_FALSE (P->isPreloadListener());
    EXPECT_FALSE (P->getLoadingRoutine().hasFunction());

    samples.setPreloading (true);
    // A call that does not come cannot be waited for, so the loop runs for a fixed time after each
    // change before the record is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
    samples.setPreloading (false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
    EXPECT_EQ (p.probe.size(), 0);
}

TEST (ScriptPanelCallbacks, AStoppedTimerSendsNoMoreTicks)
{
    AudioTestController mc (false);
    PanelScriptProcessor p (&mc, false);
    // The timer is started and stopped within onInit, so no tick may be left over from the short
    // time it ran.
    ASSERT_EQ (compileError (p, "const var P = Content.addPanel(\"P\", 0, 0);\n"
                                "P.setTimerCallback(function() { Probe.record(1); });\n"
                                "P.startTimer(50);\n"
                                "P.stopTimer();\n"),
              "ok");
    auto* P = p.panel ("P");
    EXPECT_EQ (P->getTimerInterval(), -1);
    // 200 ms would be enough for about three or four ticks of a 50 ms timer.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (p.probe.size(), 0);
}
//==============================================================================
// A red square moving over 120 frames at 30 frames per second.
const juce::String smallAnimation =
    "{\"v\":\"5.5.2\",\"fr\":30,\"ip\":0,\"op\":120,\"w\":100,\"h\":100,\"nm\":\"t\",\"ddd\":0,\"assets\":[],"
    "\"layers\":[{\"ddd\":0,\"ind\":1,\"ty\":4,\"nm\":\"s\",\"sr\":1,\"ks\":{\"o\":{\"a\":0,\"k\":100},"
    "\"r\":{\"a\":0,\"k\":0},\"p\":{\"a\":1,\"k\":[{\"t\":0,\"s\":[20,50,0],\"e\":[80,50,0],\"i\":{\"x\":[0.5],\"y\":[0.5]},"
    "\"o\":{\"x\":[0.5],\"y\":[0.5]}},{\"t\":120,\"s\":[80,50,0]}]},\"a\":{\"a\":0,\"k\":[0,0,0]},"
    "\"s\":{\"a\":0,\"k\":[100,100,100]}},\"ao\":0,\"shapes\":[{\"ty\":\"rc\",\"d\":1,\"s\":{\"a\":0,\"k\":[20,20]},"
    "\"p\":{\"a\":0,\"k\":[0,0]},\"r\":{\"a\":0,\"k\":0},\"nm\":\"r\"},{\"ty\":\"fl\",\"c\":{\"a\":0,\"k\":[1,0,0,1]},"
    "\"o\":{\"a\":0,\"k\":100},\"r\":1,\"nm\":\"f\"}],\"ip\":0,\"op\":120,\"st\":0,\"bm\":0}]}";

// Points the manager at a folder that does not exist, so the case without a player can be tested
// on machines that have one too.
struct MissingPlayer : public RLottieManager
{
    juce::File getPlayerFolder() const override { return juce::File ("/nonexistent-player-folder"); }
    juce::String getPlayerFileName() const override { return "librlottie.so.0-1"; }
};

TEST (RLottie, WithoutThePlayerAnAnimationIsEmpty)
{
    MissingPlayer m;
    // The error names the full path, built from the folder and the file name above.
    EXPECT_EQ (m.init(), "The file /nonexistent-player-folder/librlottie.so.0-1 can't be found.");
    EXPECT_FALSE (m.isReady());

    // An animation made with a manager that is not ready must still take a size and answer
    // questions; it reports zero frames and a zero rate and does not fail.
    RLottieAnimation a (&m, smallAnimation);
    a.setSize (100, 50);
    EXPECT_FALSE (a.isValid());
    EXPECT_EQ (a.getNumFrames(), 0);
    EXPECT_EQ (a.getFrameRate(), 0.0);
}

TEST (ScriptPanelAnimation, FramesAreLimitedAndAnEmptyTextRemovesTheAnimation)
{
    // The player is a library that a machine may lack, so its absence skips the test and does not
    // count as a failure.
    if (! OvraRLottieManager::getShared().isReady())
        GTEST_SKIP() << "no Lottie player: " << OvraRLottieManager::getShared().getErrorText();

    AudioTestController mc (false);
    PanelScriptProcessor p (&mc, false);
    p.probe.kept = juce::var();
    // Writing the text as JSON puts it in quotes and escapes the quotes inside it, which makes it
    // a valid string in the script.
    ASSERT_EQ (compileError (p, "const var P = Content.addPanel(\"P\", 0, 0);\n"
                                "P.setAnimation(" + juce::JSON::toString (smallAnimation) + ");\n"
                                "const var d = P.getAnimationData();\n"
                                "Probe.record(d.active);\n"
                                "Probe.record(d.numFrames);\n"
                                "Probe.record(d.frameRate);\n"
                                "P.setAnimationFrame(-5);\n"
                                "Probe.record(P.getAnimationData().currentFrame);\n"
                                "P.setAnimationFrame(1000);\n"
                                "Probe.record(P.getAnimationData().currentFrame);\n"
                                "Probe.record(P.getAnimationData() == d);\n"
                                "P.setAnimation(\"\");\n"
                                "P.getAnimationData();\n"
                                "Probe.record([d.active, d.currentFrame, d.numFrames, d.frameRate]);\n"),
              "ok");

    const auto values = p.probe.get();
    // Seven calls were recorded, the last of which holds an array of four values, so it counts as
    // one entry.
    ASSERT_EQ (values.size(), 7);
    EXPECT_TRUE ((bool) values[0].value);
    const int frames = (int) values[1].value;
    // The animation is written with 120 frames; the lower bound of 119 leaves room for how the
    // player counts the end.
    EXPECT_GE (frames, 119);
    EXPECT_EQ ((double) values[2].value, 30.0);
    // The frame -5 is raised to 0, and 1000 is lowered to the number of frames.
    EXPECT_EQ ((int) values[3].value, 0);
    EXPECT_EQ ((int) values[4].value, frames) << "the number of frames itself is allowed";
    EXPECT_TRUE ((bool) values[5].value) << "one object, changed in place";
    // The script calls getAnimationData once more after the removal because that call refreshes
    // the shared object; d then shows the empty state although it was fetched earlier.
    EXPECT_EQ (juce::JSON::toString (values[6].value, true), "[false, 0, 0, 0]") << "getAnimationData after removal";
    EXPECT_EQ (p.panel ("P")->getAnimation(), nullptr);
}

TEST (ScriptPanelAnimation, RendersAtTwiceThePanelSizeAndFollowsItsSize)
{
    if (! OvraRLottieManager::getShared().isReady())
        GTEST_SKIP() << "no Lottie player";

    AudioTestController mc (false);
    PanelScriptProcessor p (&mc, false);
    ASSERT_EQ (compileError (p, "const var P = Content.addPanel(\"P\", 0, 0);\n"
                                "P.setAnimation(" + juce::JSON::toString (smallAnimation) + ");\n"),
              "ok");
    auto* a = p.panel ("P")->getAnimation();
    ASSERT_NE (a, nullptr);
    // A new panel is 100x50, so the canvas is 200x100.
    EXPECT_EQ (a->getCanvas().getBounds(), juce::Rectangle<int> (0, 0, 200, 100));

    // The player draws the red square into the canvas (where it fits the animation in is its own
    // choice); the right edge, where the square never goes at frame 0, stays clear.
    juce::Image target (juce::Image::ARGB, 100, 50, true);
    {
        juce::Graphics g (target);
        // Rendering draws the current frame into the canvas, whose pixels are checked below; the
        // target image only has to be there to be painted on.
        a->render (g);
    }
    // Counts the pixels that are not fully transparent and, among them, the clearly red ones. The
    // limits of 200 and 50 leave room for soft edges.
    int painted = 0, red = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if (const auto c = a->getCanvas().getPixelAt (x, y); c.getAlpha() > 0)
            {
                ++painted;
                red += c.getRed() > 200 && c.getGreen() < 50 ? 1 : 0;
            }
    EXPECT_GT (painted, 100);
    // More than half is enough, since edge pixels may miss the limits for red.
    EXPECT_GT (red, painted / 2);
    EXPECT_EQ (a->getCanvas().getPixelAt (190, 50).getAlpha(), 0);

    // The pointer from before the change is used again: the same animation is resized, and a width
    // of 150 gives a canvas of 300.
    p.panel ("P")->applyScriptObjectProperty ("width", 150, juce::sendNotification);
    EXPECT_EQ (a->getCanvas().getWidth(), 300);
}
} // namespace ScriptPanelTest
