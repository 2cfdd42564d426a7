// A script panel's drawing: where its paint routine runs for each kind of thread that asks for a
// repaint, what stops a paint, the repaint after a connected parameter changes, images loaded from
// files through the image pool, the fixed image of setImage and the mouse cursor. What a paint
// shows is read from the panel's draw-action handler.
#include "tests/scripting/processors/PanelDrawingRig.h"

#include "tests/pools/PoolTestHelpers.h"
#include "tests/support/AllocationCounter.h"

namespace ScriptPanelDrawingTest
{
using namespace ovra;
using namespace ovra::test;
using KSH = MainController::KillStateHandler;
using Task = JavascriptThreadPool::Task;
using Panel = ScriptingApi::Content::ScriptPanel;
using Handler = DrawActions::Handler;
using Rig = PanelRig;
using ImageRig = PanelImageRig;

//==============================================================================
TEST (PanelPaint, TheAudioThreadOnlyQueuesWithoutAllocatingAndTheScriptingThreadPaints)
{
    // Audio runs in this rig, so a repaint has to travel from the audio thread to the scripting
    // thread and every result below has to be waited for.
    Rig rig (true);
    ASSERT_TRUE (rig.compile (paintRecorder));
    auto* panel = rig.panel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getNumPaintRoutineCalls(), 0) << "setting the routine inside onInit paints nothing";

    // The first push of a thread makes the queue's producer for it; steady state starts after it.
    rig.at.call ([&] { panel->repaint(); });
    // The count goes up as the routine starts; its record and the published drawing follow.
    ASSERT_TRUE (pumpUntil ([&] { return panel->getNumPaintRoutineCalls() == 1 && rig.p->probe.size() == 1 && rig.current().size() == 1; }));

    // The wait above covers three conditions because the call count alone would let this read come
    // before the record or the published list exists.
    const auto e = rig.p->probe.get()[0];
    EXPECT_EQ (e.threadName, "Javascript Thread");
    EXPECT_EQ (e.threadKind, (int) KSH::ScriptingThread);
    EXPECT_EQ (e.taskKind, (int) Task::RegularCallback);
    EXPECT_TRUE (e.scriptLockHeld);
    ASSERT_EQ (rig.current().size(), 1);
    EXPECT_NE (dynamic_cast<ScriptedDrawActions::fillAll*> (rig.current()[0].get()), nullptr) << "the paint was published";

    // Both values start at -1, which neither check below accepts, so the test cannot pass on
    // values the audio thread did not write. They are filled there and compared here, which keeps
    // the test macros out of the counted stretch.
    int allocations = -1, callsSeenThere = -1;
    rig.at.call ([&]
                 {
                     // Counting lasts as long as this object lives, so the total is read inside
                     // the same block, after the eight repaints and before anything else.
                     ScopedAllocationCount counting;

                     for (int i = 0; i < 8; ++i)
                         panel->repaint();

                     allocations = allocationCount.load();
                     callsSeenThere = panel->getNumPaintRoutineCalls();
                 });

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (callsSeenThere, 1) << "nothing is painted on the audio thread";
    // One paint came from the first request and eight from the loop, 1 + 8 = 9, so requests
    // waiting in the queue are not merged into one.
    ASSERT_TRUE (pumpUntil ([&] { return panel->getNumPaintRoutineCalls() == 9; })) << "one paint per request";

    // The ninth routine may have started without having recorded yet, so this loop checks the
    // records that are there and does not demand nine of them.
    for (const auto& entry : rig.p->probe.get())
        EXPECT_EQ (entry.threadName, "Javascript Thread");
}

TEST (PanelPaint, OnTheMessageThreadWithAudioStoppedItPaintsAtOnceThere)
{
    // No audio runs here, so the paint happens inside the repaint call and nothing needs to be
    // pumped or waited for.
    Rig rig (false);
    ASSERT_TRUE (rig.compile (paintRecorder));
    auto* panel = rig.panel();

    panel->repaint();
    ASSERT_EQ (rig.p->probe.size(), 1) << "painted within the call";
    const auto e = rig.p->probe.get()[0];
    EXPECT_EQ (e.threadKind, (int) KSH::MessageThread);
    EXPECT_EQ (e.taskKind, (int) Task::RegularCallback) << "through a task of the pool";
    EXPECT_TRUE (e.scriptLockHeld);
    EXPECT_EQ (rig.current().size(), 1);
}

TEST (PanelPaint, ARoutineSetAfterOnInitPaintsOnceAtOnceOnTheScriptingThread)
{
    Rig rig (true);
    // The outer function is kept and not run, which moves setPaintRoutine out of onInit. Inside
    // onInit the same call would paint nothing, as the first test shows.
    ASSERT_TRUE (rig.compile ("const var P = Content.addPanel(\"P\", 0, 0);\n"
                              "Probe.keep(function() {\n"
                              "    P.setPaintRoutine(function(g) { Probe.record(\"paint\"); });\n"
                              "    Probe.record(\"set\");\n"
                              "});\n"));

    // The kept function takes no arguments, hence the 0 here and the null argument list in the
    // call. Audio runs, so the call is queued and the test waits for both records.
    WeakCallbackHolder holder (rig.p, rig.p->probe.kept, 0);
    holder.call (nullptr, 0);
    ASSERT_TRUE (pumpUntil ([&] { return rig.p->probe.size() == 2; }));
    // The order is the proof: a paint that was queued and not run within setPaintRoutine would
    // give "set paint".
    EXPECT_EQ (rig.p->probe.values(), "paint set") << "the paint ran within setPaintRoutine";

    for (const auto& e : rig.p->probe.get())
        EXPECT_EQ (e.threadKind, (int) KSH::ScriptingThread);

    EXPECT_EQ (rig.panel()->getNumPaintRoutineCalls(), 1);
}

TEST (PanelPaint, HiddenOrFlatPanelsAndNoRoutineNeverPaint)
{
    // Each line is appended to the recording script and takes away one condition for painting:
    // visibility, width, height, being shown as a popup, or the routine itself, which the number 5
    // replaces with something that cannot be called.
    const char* cases[] = {
        "P.set(\"visible\", false);",
        "P.set(\"width\", 0);",
        "P.set(\"height\", 0);",
        "P.set(\"isPopupPanel\", true);",
        "P.setPaintRoutine(5);",
    };

    for (auto* line : cases)
    {
        // A fresh rig per case starts the counters at zero and keeps one case's property from
        // stopping the paint of the next.
        Rig rig (false);
        ASSERT_TRUE (rig.compile (paintRecorder + line)) << line;
        auto* panel = rig.panel();
        // Read after the compile because setting a property in onInit can ask for a repaint too;
        // the check below therefore looks at the difference and not at the total.
        const int requests = panel->getNumRepaintRequests();

        panel->repaint();
        // The request is counted even though nothing is painted. This tells a paint that was
        // refused from a repaint call that had no effect at all.
        EXPECT_EQ (panel->getNumRepaintRequests(), requests + 1) << line;
        EXPECT_EQ (panel->getNumPaintRoutineCalls(), 0) << line;
        EXPECT_EQ (rig.p->probe.size(), 0) << line;
    }

    // A child panel of a hidden panel is hidden too.
    Rig rig (false);
    // C keeps its own visibility and default size and has a routine, so the hidden parent is the
    // one thing that can stop its paint.
    ASSERT_TRUE (rig.compile ("const var P = Content.addPanel(\"P\", 0, 0);\n"
                              "const var C = Content.addPanel(\"C\", 0, 0);\n"
                              "C.set(\"parentComponent\", \"P\");\n"
                              "C.setPaintRoutine(function(g) { Probe.record(\"paint\"); });\n"
                              "P.set(\"visible\", false);\n"));
    rig.panel ("C")->repaint();
    EXPECT_EQ (rig.panel ("C")->getNumPaintRoutineCalls(), 0);
}

TEST (PanelPaint, ARoutinePastItsLimitEndsWithTheTimeOutAndWhatItDrewIsShown)
{
    Rig rig (false);
    // The fill comes before the endless loop, so there is one recorded action to publish when the
    // time-out breaks the routine off. Without a time limit this test would hang.
    ASSERT_TRUE (rig.compile ("const var P = Content.addPanel(\"P\", 0, 0);\n"
                              "P.setPaintRoutine(function(g) { g.fillAll(0xFFFF0000); while (true) {} });\n"));
    auto* panel = rig.panel();
    auto* engine = rig.p->getScriptEngine();
    // Taken before the paint, to show below that the limit used for painting does not stay behind
    // in the engine for later callbacks.
    const double limitBefore = engine->executionTimeLimit;

    // The paint task is wrapped and called by hand because callWithResult returns the result,
    // whose error text the checks need.
    const auto result = Task (Task::RegularCallback, rig.p, panel->createPaintTask()).callWithResult (rig.mc.getJavascriptThreadPool());

    ASSERT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("Execution timed out")) << result.getErrorMessage();
    ASSERT_EQ (rig.current().size(), 1) << "the fill recorded before the time-out is published";
    EXPECT_NE (dynamic_cast<ScriptedDrawActions::fillAll*> (rig.current()[0].get()), nullptr);
    EXPECT_EQ (engine->executionTimeLimit, limitBefore) << "the paint's limit is its own";
    EXPECT_TRUE (containsLine (rig.console(), "Execution timed out"));

    // A task whose panel went does nothing and succeeds.
    ScriptingApi::Content::ScriptComponent::Ptr gone (new Panel (rig.p, rig.p->getContent(), "Gone", 0, 0));
    // The task has to be made while the panel exists. Setting the pointer to null then drops the
    // reference held here, so the task must notice by itself that its panel is gone and must not
    // use it.
    const auto goneTask = dynamic_cast<Panel*> (gone.get())->createPaintTask();
    gone = nullptr;
    EXPECT_TRUE (goneTask (rig.p).wasOk());
}

TEST (PanelPaint, AConnectedPanelRepaintsAfterItsParameterIsSetButNeverOnTheAudioThread)
{
    Rig rig (true);
    ASSERT_TRUE (rig.compile (paintRecorder));
    auto* panel = rig.panel();
    // The connection needs both properties. The parameter's name is looked up from index 0, so
    // that getAttribute (0) below reads the very parameter the panel controls.
    panel->applyScriptObjectProperty ("processorId", "Sine", juce::sendNotification);
    panel->applyScriptObjectProperty ("parameterId", rig.mc.synth->getIdentifierForParameterIndex (0).toString(),
                                      juce::sendNotification);
    ASSERT_NE (panel->getConnectedProcessor(), nullptr);

    // The value is checked right after the call without a wait, so the parameter is set within it;
    // the repaint alone comes later.
    rig.p->controlCallback (panel, 0.5);
    EXPECT_FLOAT_EQ (rig.mc.synth->getAttribute (0), 0.5f);
    // The count goes up as the routine starts; its record follows.
    ASSERT_TRUE (pumpUntil ([&] { return panel->getNumPaintRoutineCalls() == 1 && rig.p->probe.size() == 1; }));
    EXPECT_EQ (rig.p->probe.get()[0].threadKind, (int) KSH::ScriptingThread) << "audio runs: queued for the scripting thread";

    // The repaint path of a control change does nothing on the audio thread, not even a deferral.
    rig.at.call ([&] { rig.mc.getJavascriptThreadPool().requestPanelRepaint (panel); });
    // A request that was put off would still be counted here and could paint later. Zero shows
    // that it was dropped.
    EXPECT_EQ (rig.mc.getJavascriptThreadPool().getNumDeferredPaintJobs(), 0);
    ASSERT_TRUE (waitForScriptThread (rig.mc, rig.p));
    // The condition is always false, so this is a plain wait of 600 ms that keeps delivering
    // messages; a late paint would show in the count below.
    pumpUntil ([] { return false; }, 600); // longer than one pass of the scripting thread
    EXPECT_EQ (panel->getNumPaintRoutineCalls(), 1);

    // A control change made on the audio thread (a host's automation) sets the parameter there
    // at once, in its block; the repaint it asks for is dropped there like any other.
    rig.at.call ([&] { rig.p->controlCallback (panel, 0.25); });
    // 0.25 differs from the 0.5 set before, so the check cannot pass on the old value.
    EXPECT_FLOAT_EQ (rig.mc.synth->getAttribute (0), 0.25f);
    // No deferred change may be left, or the parameter would be set a second time after the block.
    EXPECT_EQ (rig.p->getNumDeferredControlChanges(), 0);
    ASSERT_TRUE (waitForScriptThread (rig.mc, rig.p));
    EXPECT_EQ (panel->getNumPaintRoutineCalls(), 1);
    EXPECT_EQ (rig.p->probe.size(), 1);
}

TEST (PanelImages, LoadImageKeepsOneEntryPerNameAndReportsMissingFiles)
{
    ImageRig r;
    // The widths differ, 200 against 800, so the width alone tells which file an entry holds.
    const auto tall = r.write ("tall.png", 200, 800);
    const auto wide = r.write ("wide.png", 800, 100);
    ASSERT_TRUE (r.compile ("const var P = Content.addPanel(\"P\", 0, 0);\n"));
    auto* panel = r.panel();
    PoolEventRecorder events;
    r.pool().addListener (&events);

    // Same file and same name twice in one run: the second call has to find the entry and leave
    // the pool alone.
    ASSERT_TRUE (r.run ("P.loadImage(\"" + tall + "\", \"bg\");\nP.loadImage(\"" + tall + "\", \"bg\");"));
    // The pool's events arrive as messages, so they must be delivered before the recorder's counts
    // mean anything.
    deliverPoolMessages();
    EXPECT_EQ (panel->getNumLoadedImages(), 1);
    EXPECT_EQ (events.added, 1);
    EXPECT_EQ (events.changed, 0) << "the second call did not ask the pool again";
    EXPECT_EQ (panel->getLoadedImage ("bg").getWidth(), 200);

    ASSERT_TRUE (r.run ("P.loadImage(\"" + wide + "\", \"bg\");"));
    EXPECT_EQ (panel->getNumLoadedImages(), 1);
    EXPECT_EQ (panel->getLoadedImage ("bg").getWidth(), 800) << "another reference replaced the entry's image";

    // The lines so far are read and dropped, so that the message checked below can only come from
    // the next run.
    r.console();
    const auto missing = r.temp.dir.getChildFile ("missing.png").getFullPathName();
    ASSERT_TRUE (r.run ("P.loadImage(\"" + missing + "\", \"other\");"));
    // A missing file under a new name adds no entry, so the count stays at 1 and a lookup of
    // "other" gives an invalid image.
    EXPECT_EQ (panel->getNumLoadedImages(), 1);
    EXPECT_FALSE (panel->getLoadedImage ("other").isValid());
    EXPECT_TRUE (containsLine (r.console(), "Image " + missing + " not found. "));

    // Under a name that is there, a missing file empties the entry.
    ASSERT_TRUE (r.run ("P.loadImage(\"" + missing + "\", \"bg\");"));
    // The entry stays and only its image goes, so the count alone does not tell whether a name has
    // a usable image.
    EXPECT_EQ (panel->getNumLoadedImages(), 1);
    EXPECT_FALSE (panel->getLoadedImage ("bg").isValid());
    // The recorder is destroyed before the rig, which was declared ahead of it, so it leaves the
    // listener list while both still exist.
    r.pool().removeListener (&events);
}

TEST (PanelImages, SetImageClipsAStripOfThePanelsAspectRatio)
{
    ImageRig r;
    const auto tall = r.write ("tall.png", 200, 800);
    const auto wide = r.write ("wide.png", 800, 100);

    // One setImage call: the image's name, the panel's size, the offsets, the part of the image it
    // must choose, and the console message, where null means that no complaint about offsets may
    // appear.
    struct Case
    {
        const char* name;
        int panelWidth, panelHeight, xOffset, yOffset;
        juce::Rectangle<int> expected;
        const char* message;
    };

    // With a 200x100 panel, an offset past the end is pulled back: on the tall image y 1000
    // becomes 800 - 100 = 700, on the wide one x 900 becomes 800 - 200 = 600. A negative offset
    // such as -10 is kept. Two offsets, a flat panel or an unknown name give an area of size zero.
    const Case cases[] = {
        { "tall", 200, 100, 0, 50, { 0, 50, 200, 100 }, nullptr },
        { "tall", 200, 100, 0, 1000, { 0, 700, 200, 100 }, nullptr },
        { "tall", 200, 100, 0, -10, { 0, -10, 200, 100 }, nullptr },
        { "wide", 200, 100, 900, 0, { 600, 0, 200, 100 }, nullptr },
        { "wide", 200, 100, 60, 0, { 60, 0, 200, 100 }, nullptr },
        { "tall", 200, 100, 10, 20, { 0, 20, 0, 0 }, "Can't offset both dimensions. Either x or y must be 0" },
        { "tall", 0, 100, 0, 50, { 0, 50, 0, 0 }, nullptr },
        { "tall", 200, 0, 30, 0, { 0, 0, 0, 0 }, nullptr },
        { "unknown", 200, 100, 0, 50, { 0, 50, 0, 0 }, nullptr },
    };

    for (const auto& c : cases)
    {
        const juce::String label = juce::String (c.name) + " " + juce::String (c.panelWidth) + "x" + juce::String (c.panelHeight)
                                   + " at " + juce::String (c.xOffset) + ", " + juce::String (c.yOffset);

        // A routine is set before the image on purpose, so that setImage has one to replace.
        ASSERT_TRUE (r.compile ("const var P = Content.addPanel(\"Fixed\", 0, 0);\n"
                                "P.setPaintRoutine(function(g) { Probe.record(\"paint\"); });\n"
                                "P.set(\"width\", " + juce::String (c.panelWidth) + ");\n"
                                "P.set(\"height\", " + juce::String (c.panelHeight) + ");\n"
                                "P.loadImage(\"" + tall + "\", \"tall\");\n"
                                "P.loadImage(\"" + wide + "\", \"wide\");\n"));
        r.console();

        // Setting a routine again and asking for a repaint are the two things that could bring the
        // script's drawing back; the fixed image has to survive both.
        ASSERT_TRUE (r.run ("P.setImage(\"" + juce::String (c.name) + "\", " + juce::String (c.xOffset) + ", "
                            + juce::String (c.yOffset) + ");\n"
                            "P.setPaintRoutine(function(g) { Probe.record(\"paint\"); });\n"
                            "P.repaint();"));

        const auto list = r.current ("Fixed");
        ASSERT_EQ (list.size(), 1) << label;
        auto* within = dynamic_cast<ScriptedDrawActions::drawImageWithin*> (list[0].get());
        ASSERT_NE (within, nullptr) << label;
        EXPECT_EQ (within->sourceArea, c.expected) << label;
        EXPECT_EQ (within->area, juce::Rectangle<int> (0, 0, c.panelWidth, c.panelHeight)) << label;

        // The image is that part of the loaded one (as far as it lies inside it).
        const auto inside = c.expected.getIntersection ({ 0, 0, 800, 800 });
        // Empty areas have no pixel to look at. The case with y -10 is left out too: its
        // intersection starts at 0, so the top left pixel of the strip lies outside the loaded
        // image.
        if (! c.expected.isEmpty() && inside.getY() == c.expected.getY())
        {
            ASSERT_TRUE (within->image.isValid()) << label;
            EXPECT_EQ (within->image.getBounds().getWidth(), c.expected.getWidth()) << label;
            // The test images carry each pixel's position in its colour, so one pixel proves where
            // the strip starts, for example (600, 0) for the wide image at x 900.
            EXPECT_EQ (ImageRig::positionOf (within->image.getPixelAt (0, 0)), c.expected.getPosition()) << label;
        }

        EXPECT_EQ (r.p->probe.size(), 0) << "later paint routines are never called: " << label;
        EXPECT_TRUE (r.panel ("Fixed")->usesFixedImage());

        const auto console = r.console();
        if (c.message != nullptr)
            EXPECT_TRUE (containsLine (console, c.message)) << label;
        else
            EXPECT_FALSE (containsLine (console, "Can't offset")) << label;
    }
}

TEST (PanelImages, DrawImageDrawsALoadedImageOrThePlaceholder)
{
    ImageRig r;
    const auto tall = r.write ("tall.png", 200, 800);
    // The name and the area are variables, which lets the later runs change what the routine draws
    // without setting it again.
    ASSERT_TRUE (r.compile ("const var P = Content.addPanel(\"P\", 0, 0);\n"
                            "P.loadImage(\"" + tall + "\", \"tall\");\n"
                            "reg name = \"tall\";\n"
                            "reg area = [0, 0, 50, 25];\n"
                            "P.setPaintRoutine(function(g) { g.drawImage(name, area, 0, 100); });\n"));
    auto* panel = r.panel();

    panel->repaint();
    auto list = r.current();
    ASSERT_EQ (list.size(), 1);
    auto* image = dynamic_cast<ScriptedDrawActions::drawImage*> (list[0].get());
    ASSERT_NE (image, nullptr);
    // Comparing two juce::Image objects compares the pixel data they share and not the pixels, so
    // an equal copy would fail here.
    EXPECT_TRUE (image->image == panel->getLoadedImage ("tall")) << "the pooled image itself, not a copy";
    // The image is 200 wide and the area 50, which gives a factor of 4.
    EXPECT_FLOAT_EQ (image->scaleFactor, 200.0f / 50.0f);
    EXPECT_EQ (image->yOffset, 100);

    ASSERT_TRUE (r.run ("name = \"unknown\";"));
    panel->repaint();
    list = r.current();
    ASSERT_FALSE (list.isEmpty());
    // The placeholder consists of several possible actions, so the list is searched for its text
    // and not checked by position.
    bool placeholderText = false;

    for (auto* a : list)
        if (auto* text = dynamic_cast<ScriptedDrawActions::drawText*> (a))
            placeholderText = text->text == "XXX";

    EXPECT_TRUE (placeholderText);
    EXPECT_EQ (dynamic_cast<ScriptedDrawActions::drawImage*> (list[0].get()), nullptr);

    // The name is valid again, so the zero width is what stops the drawing; the scale factor would
    // otherwise be 200 divided by 0.
    ASSERT_TRUE (r.run ("name = \"tall\"; area = [0, 0, 0, 25];"));
    panel->repaint();
    EXPECT_EQ (r.current().size(), 0) << "an area of width 0 draws nothing";
}

//==============================================================================
TEST (PanelCursor, SetMouseCursorStoresAPathItsColourAndAHitPoint)
{
    Rig rig (false);
    ASSERT_TRUE (rig.compile ("const var P = Content.addPanel(\"P\", 0, 0);\n"
                              "const var icon = Content.createPath();\n"
                              "icon.startNewSubPath(0, 0);\n"
                              "icon.lineTo(1, 1);\n"));
    auto* panel = rig.panel();
    // Drops older console lines, runs the code and returns the new lines, so each check sees the
    // output of its own call.
    auto run = [&] (const juce::String& code)
    {
        rig.console();
        rig.run (code);
        return rig.console();
    };

    // Without a path the whole call is refused: the path stays empty and the colour stays white
    // although red was passed.
    EXPECT_TRUE (containsLine (run ("P.setMouseCursor(5, 0xFFFF0000, [0.5, 0.5]);"), "pathIcon is not a path"));
    EXPECT_TRUE (panel->getMouseCursor().path.isEmpty());
    EXPECT_EQ (panel->getMouseCursor().colour, juce::Colour (0xFFFFFFFF));

    // The far edge counts as outside, so y 1.0 is reported, while the 0 in the last call of this
    // test is accepted.
    EXPECT_TRUE (containsLine (run ("P.setMouseCursor(icon, 0xFFFF0000, [0.5, 1.0]);"), "hitPoint must be within [0, 0, 1, 1] area"));
    auto cursor = panel->getMouseCursor();
    EXPECT_FALSE (cursor.path.isEmpty());
    EXPECT_EQ (cursor.colour, juce::Colour (0xFFFF0000));
    EXPECT_EQ (cursor.hitPoint, juce::Point<float> (0.5f, 1.0f)) << "stored all the same";

    // One element, a bare number and three elements: none of them is a pair.
    const char* badPoints[] = { "[0.2]", "0.2", "[0.1, 0.2, 0.3]" };

    for (auto* point : badPoints)
    {
        // The colour is given as text here and is still stored, while the refused point leaves the
        // one from the earlier call in place. The arguments are thus taken over one by one.
        const auto lines = run ("P.setMouseCursor(icon, \"0xFF00FF00\", " + juce::String (point) + ");");
        EXPECT_TRUE (containsLine (lines, "hitPoint must be a [x, y] array")) << point;
        EXPECT_EQ (panel->getMouseCursor().hitPoint, juce::Point<float> (0.5f, 1.0f)) << point;
        EXPECT_EQ (panel->getMouseCursor().colour, juce::Colour (0xFF00FF00)) << point;
    }

    EXPECT_TRUE (run ("P.setMouseCursor(icon, 0xFF0000FF, [0.25, 0]);").isEmpty());
    EXPECT_EQ (panel->getMouseCursor().hitPoint, juce::Point<float> (0.25f, 0.0f));
}
} // namespace ScriptPanelDrawingTest
