/*
 * Checks how values, control callbacks and listener messages travel between the script, the
 * message thread and other threads. Setting a value runs no callback by itself: changed() leaves
 * one waiting for the dispatcher's tick, or runs it before returning when called on the scripting
 * thread, while setControlValue runs it directly. Tests call tick() by hand, and where callbacks
 * are counted they first clear the probe, since the restore that ends a compile has already
 * recorded there.
 */
#include "tests/scripting/components/ComponentTestHelpers.h"

#include <thread>

namespace ComponentValueTest
{
using namespace ovra;
using namespace ovra::test;
using Component = ScriptingApi::Content::ScriptComponent;

using Values = ContentFixture;

TEST_F (Values, ControlCallbacksTakeOnlyInlineFunctionsWithTwoParameters)
{
    // One function has too few parameters and one isn't inline. Refusing them raises no script
    // error, since compile asserts success.
    compile (R"(
inline function two(component, value) { Probe.record("two"); }
inline function one(component) { Probe.record("one"); }
function ordinary(component, value) { Probe.record("ordinary"); }

const var k = Content.addKnob("K", 0, 0);
k.setControlCallback(two);
k.setControlCallback(one);
k.setControlCallback(ordinary);
k.changed();
)");

    auto* k = component ("K");
    ASSERT_FALSE (k->getCustomControlCallback().isVoid()) << "the refused ones kept the first";
    EXPECT_EQ (p->probe.values(), "two") << "the restore after onInit, nothing else";
    tick();
    EXPECT_EQ (p->probe.values(), "two") << "\"changed\" during onInit does nothing";

    p->setControlValue (content().getComponentIndex (k), 0.5f);
    EXPECT_EQ (p->probe.values(), "two two");

    // Undefined isn't refused like an unsuitable function: it removes the callback.
    k->setControlCallback (juce::var::undefined());
    EXPECT_TRUE (k->getCustomControlCallback().isVoid());
}

TEST_F (Values, ChangedRunsOnceOnTheDispatchersTick)
{
    compile ("const var k = Content.addKnob(\"K\", 0, 0);\n", recordingValues());
    p->probe.clear();
    auto* k = component ("K");
    k->setValue (0.3);

    // Both calls share one pending callback, so a single "0.3" arrives at the tick.
    k->changed();
    k->changed();
    EXPECT_EQ (p->probe.size(), 0) << "waits for the dispatcher";
    EXPECT_TRUE (k->isControlCallbackPending());

    tick();
    EXPECT_EQ (p->probe.values(), "0.3");
    EXPECT_FALSE (k->isControlCallbackPending());

    // A recompile drops a waiting callback.
    k->changed();
    // These two calls take the content through its recompile steps without running a script. No
    // restore adds a record, so the count stays at 1 unless the waiting callback survived.
    content().resetComponentsForRecompile();
    content().endInitialization();
    tick();
    EXPECT_EQ (p->probe.size(), 1);

    k->changed();
    tick();
    EXPECT_EQ (p->probe.size(), 2) << "a later call goes through again";
}

TEST_F (Values, ChangedOnTheScriptingThreadHasRunTheCallbackWhenItReturns)
{
    compile ("const var k = Content.addKnob(\"K\", 0, 0);\n", recordingValues());
    p->probe.clear();
    auto* k = component ("K");
    k->setValue (0.6);

    // Shared with the task, so it outlives the test body if the wait below fails while the task is
    // still queued. The start value -1 tells a task that didn't run from one that saw no callback.
    auto seenOnReturn = std::make_shared<std::atomic<int>> (-1);
    mc.getJavascriptThreadPool().pushToQueue (JavascriptThreadPool::Task::UrgentCallback, p,
                                              [this, k, seenOnReturn] (SuspendableProcessor*)
                                              {
                                                  k->changed();
                                                  // Read inside the task: a callback that ran only
                                                  // after changed() had returned would be missed here
                                                  // and leave 0.
                                                  seenOnReturn->store (p->probe.size());
                                                  return juce::Result::ok();
                                              });
    ASSERT_TRUE (waitForScriptThread (mc, p));
    EXPECT_EQ (seenOnReturn->load(), 1);
    EXPECT_EQ (p->probe.values(), "0.6");
    EXPECT_FALSE (k->isControlCallbackPending());
}

TEST_F (Values, SetValueRefreshesTheWidgetOnceAndRunsNoCallback)
{
    compile ("const var k = Content.addKnob(\"K\", 0, 0);\n");

    struct Widget : public SafeChangeListener
    {
        void changeListenerCallback (SafeChangeBroadcaster*) override { ++refreshes; }
        int refreshes = 0;
    } widget;

    auto* k = component ("K");
    k->addChangeListener (&widget);

    // Three changes before one tick are merged into a single refresh.
    for (double v : { 0.1, 0.2, 0.3 })
        k->setValue (v);

    tick();
    EXPECT_EQ (widget.refreshes, 1);
    EXPECT_EQ (p->probe.size(), 0);
    // The widget lives on the stack and must be unregistered before it goes.
    k->removeChangeListener (&widget);
}

struct LevelRecorder : public Component::ZLevelListener
{
    void zLevelChanged (int level) override { levels.add (juce::String (level)); }
    juce::StringArray levels;
};

TEST_F (Values, ZLevelsNotifyOnChangeOnly)
{
    // The levels are set in onControl because the recorder is attached only after the compile and
    // would miss changes made in onInit.
    compile (R"(
const var k = Content.addKnob("K", 0, 0);
)",
             "function onControl(number, value)\n{\n\tk.setZLevel(\"Front\");\n\tk.setZLevel(\"Front\");\n\tk.setZLevel(\"Top\");\n}\n");

    LevelRecorder recorder;
    auto* k = component ("K");
    k->addZLevelListener (&recorder);
    // Three calls in the script give two messages: "Front" arrives as 2, its repetition is silent,
    // and "Top" arrives as -1.
    p->setControlValue (0, 1.0f);

    EXPECT_EQ (recorder.levels.joinIntoString (" "), "2 -1");
    EXPECT_EQ (k->getZLevel(), -1);
    k->removeZLevelListener (&recorder);
}

TEST_F (Values, UndoAfterSetValueWithUndoRestoresThroughTheCallback)
{
    compile ("const var a = Content.addKnob(\"A\", 0, 0);\nconst var k = Content.addKnob(\"K\", 0, 0);\n",
             "function onControl(number, value)\n{\n\tif (number == k) Probe.record(value);\n}\n");
    p->probe.clear();
    auto* k = component ("K");
    k->setValue (0.25);
    auto& undo = *mc.getControlUndoManager();
    // Leaves the change to 0.75 as the only thing to undo, so the undo must lead back to 0.25.
    undo.clearUndoHistory();

    k->setValueWithUndo (0.75);
    EXPECT_DOUBLE_EQ ((double) k->getValue(), 0.75);

    undo.beginNewTransaction();
    ASSERT_TRUE (undo.undo());
    EXPECT_DOUBLE_EQ ((double) k->getValue(), 0.25);
    // Setting with undo and undoing both run the callback; the plain setValue of 0.25 recorded
    // nothing.
    EXPECT_EQ (p->probe.values(), "0.75 0.25");
}

TEST_F (Values, VisibilityFollowsTheParents)
{
    compile (R"(
const var panel = Content.addPanel("P", 0, 0);
const var k = Content.addKnob("K", 0, 0);
k.set("parentComponent", "P");
panel.showControl(false);
)");

    // The knob itself isn't hidden, so the answer turns false only when its parent panel is taken
    // into account.
    EXPECT_TRUE (component ("K")->isVisibleWithParents (false));
    EXPECT_FALSE (component ("K")->isVisibleWithParents (true));
}

// Run under ThreadSanitizer too: readers on audio-like threads while the message thread writes.
TEST_F (Values, ReadersOnOtherThreadsSeeEachValueWhole)
{
    compile ("const var k = Content.addKnob(\"K\", 0, 0);\n");
    auto* k = component ("K");

    // Eight equal numbers: a value mixed from two writes would show unequal elements or a wrong
    // size.
    auto makeValue = [] (int n)
    {
        juce::Array<juce::var> a;

        for (int i = 0; i < 8; ++i)
            a.add (n);

        return juce::var (a);
    };

    // Set before the readers start, as the knob's initial number is no array and would count as
    // torn.
    k->setValue (makeValue (0));
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 }, reads { 0 };

    auto reader = [&]
    {
        while (! stop.load())
        {
            // The local var shares ownership of the array, so it stays alive during the check even
            // if the writer replaces the value meanwhile.
            const auto v = k->getValue();
            auto* a = v.getArray();

            if (a == nullptr || a->size() != 8)
            {
                ++torn;
                continue;
            }

            for (auto& e : *a)
                if (! (e == a->getFirst()))
                    ++torn;

            ++reads;
        }
    };

    std::thread r1 (reader), r2 (reader);

    for (int n = 1; n < 3000; ++n)
        k->setValue (makeValue (n));

    // The writes may be over before the readers have done much, so the test waits for a minimum of
    // complete reads.
    while (reads.load() < 1000)
        std::this_thread::yield();

    stop = true;
    // Both threads must be joined before the final count is read and before their std::thread
    // objects are destroyed.
    r1.join();
    r2.join();

    EXPECT_EQ (torn.load(), 0);
}
} // namespace ComponentValueTest

namespace ComponentValueTest
{
struct ChildRecorder : public Component::SubComponentListener
{
    void subComponentAdded (Component* c) override { events.add ("+" + c->getName().toString()); }
    void subComponentRemoved (Component* c) override { events.add ("-" + c->getName().toString()); }
    juce::StringArray events;
};

TEST_F (Values, SubComponentMessagesArriveLaterOnTheMessageThreadWhileBothExist)
{
    compile ("const var panel = Content.addPanel(\"P\", 0, 0);\nconst var k = Content.addKnob(\"K\", 0, 0);\n");
    ChildRecorder recorder;
    auto* panel = component ("P");
    panel->addSubComponentListener (&recorder);

    // Both messages are only queued here; the recorder stays empty until the message loop is
    // pumped, and then gets them in the order they were sent.
    panel->sendSubComponentChangeMessage (component ("K"), true);
    panel->sendSubComponentChangeMessage (component ("K"), false);
    EXPECT_TRUE (recorder.events.isEmpty());
    EXPECT_TRUE (pumpUntil ([&] { return recorder.events.size() == 2; }));
    EXPECT_EQ (recorder.events.joinIntoString (" "), "+K -K");

    // A child that went by the time the message runs: nothing.
    juce::ReferenceCountedObjectPtr<Component> gone (new ScriptingApi::Content::ScriptSlider (p, &content(), "Gone", 0, 0));
    panel->sendSubComponentChangeMessage (gone.get(), true);
    // Drops the last reference while the message is still waiting.
    gone = nullptr;
    // The condition can't come true, so the loop is pumped for the whole wait and a late message
    // would have had its chance to arrive.
    pumpUntil ([] { return false; }, 50);
    EXPECT_EQ (recorder.events.size(), 2);
    panel->removeSubComponentListener (&recorder);
}
} // namespace ComponentValueTest
