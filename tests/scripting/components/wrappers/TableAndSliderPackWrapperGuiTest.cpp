// The table and slider-pack wrappers against real interface scripts in a window: mouse edits read
// back from the script's tables and data, the popup texts (the script's function, its failure, a
// busy script lock), curve percentages, snap values, looks by pixels, and the pack's range,
// resizing, colours and control callback.
#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"

#include "scripting/api/ScriptDataObjects.h"
#include "scripting/components/wrappers/SliderPackWrapper.h"
#include "scripting/components/wrappers/TableWrapper.h"
#include "tests/support/MessageLoop.h"
#include "vq_core/threading/LockHelpers.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace TableAndSliderPackWrapperGuiTest
{
using namespace ovra;
using namespace ovra::test;
using ScriptCreatedComponentWrappers::SliderPackWrapper;
using ScriptCreatedComponentWrappers::TableWrapper;
using ST = ScriptingApi::Content::ScriptTable;
using SP = ScriptingApi::Content::ScriptSliderPack;

/** A table of 200 x 100 at (10, 10). */
const juce::String tableScript = "const var T = Content.addTable(\"T\", 10, 10);\nT.set(\"width\", 200); T.set(\"height\", 100);\n";

TableEditor* editorOf (ShownInterface& t) { return t.control<TableEditor> (0); }
TableWrapper* tableWrapperOf (ShownInterface& t) { return t.wrapper<TableWrapper> (0); }

// ------------------------------------------------------------------------------------ table

TEST (TableWrapper, EditingAPointWritesTheTableTheScriptShows)
{
    const struct
    {
        const char* name;
        const char* setUp;
        const char* readMiddle; ///< the script's own read of the curve at x 0.5
    } cases[] = {
        { "own table", "", "T.getTableValue(64)" },
        { "referred data", "const var td = Engine.createAndRegisterTableData(0);\nT.referToData(td);\n", "td.getTableValueNormalised(0.5)" },
        { "processor's table", "Engine.createAndRegisterTableData(0);\nT.set(\"processorId\", \"Script\");\n", "T.getTableValue(256)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ShownInterface t (tableScript + c.setUp);

        auto* editor = editorOf (t);
        ASSERT_NE (editor, nullptr);
        auto* st = t.component<ST> (0);
        ASSERT_EQ (editor->getEditedTable(), st->getTable());

        if (juce::String (c.name) == "processor's table")
        {
            EXPECT_EQ (st->getTable(), &t.p->getOrCreateTableData (0)->getTable());
        }

        // A press on the rising line adds a point there and grabs it; the drag lifts it to 0.8.
        MouseDriver mouse (*t.cc);
        mouse.press (*editor, { 100, 50 });
        mouse.drag (*editor, { 100, 20 });
        mouse.release (*editor, { 100, 20 });

        const auto points = st->getTable()->getCurvePoints();
        ASSERT_EQ (points.size(), 3);
        EXPECT_NEAR (points[1].x, 0.5f, 0.01f);
        EXPECT_NEAR (points[1].y, 0.8f, 0.01f);
        EXPECT_NEAR ((double) t.eval (c.readMiddle), 0.8, 0.02) << t.lastResult.getErrorMessage();
    }
}

TEST (TableWrapper, PopupTextsComeFromTheScriptOrTheEditorsDefault)
{
    const struct
    {
        const char* function;
        const char* expected; ///< null: the editor's "x | y"
    } cases[] = {
        { "", nullptr },
        { "T.setTablePopupFunction(function(x, y) { return \"at \" + Math.round(x * 100) + \"/\" + Math.round(y * 100); });", "at 50/50" },
        // Each call of itself runs deeper until the interpreter gives up with an error.
        { "inline function popup(x, y) { return popup(x, y); }\nT.setTablePopupFunction(popup);", nullptr },
        { "T.setTablePopupFunction(5);", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.function);
        TiledInterface t (tableScript + c.function);
        t.tick();
        auto* editor = editorOf (t);
        auto* w = tableWrapperOf (t);
        ASSERT_NE (w, nullptr);

        MouseDriver mouse (*t.tile);
        mouse.press (*editor, { 100, 50 });

        const auto text = w->getTextForValuePopup();
        const auto defaultText = editor->getPointText (0.5f, 0.5f);
        EXPECT_TRUE (defaultText.contains (" | ")) << defaultText;
        EXPECT_EQ (text, c.expected != nullptr ? juce::String (c.expected) : defaultText);

        // The popup shows it in the tile, 20 pixels above the grabbed point.
        auto* popup = w->getCurrentPopup();
        ASSERT_NE (popup, nullptr);
        popup->updateText();
        EXPECT_EQ (popup->getShownText(), text);
        const auto grabbed = editor->getGrabbedPoint();
        ASSERT_NE (grabbed, nullptr);
        EXPECT_EQ (popup->getPosition(), t.tile->getLocalPoint (editor, grabbed->getPosition().translated (0, -20)));

        // A move asks for the text again, the release lets the popup go 200 ms later.
        mouse.drag (*editor, { 100, 30 });
        EXPECT_EQ (w->getTextForValuePopup(), c.expected != nullptr ? juce::String ("at 50/70") : editor->getPointText (0.5f, 0.7f));
        mouse.release (*editor, { 100, 30 });
        EXPECT_TRUE (w->getValuePopupHandler().isTimerRunning());
        EXPECT_EQ (w->getValuePopupHandler().getTimerInterval(), 200);
    }
}

/** Holds the script lock on a thread of its own from construction until release(). */
struct ScriptLockHolder
{
    explicit ScriptLockHolder (MainController& mc)
        : thread ([this, &mc]
                  {
                      auto& lock = LockHelpers::getLockUnchecked (&mc, LockHelpers::ScriptLock);
                      lock.enter();
                      std::unique_lock<std::mutex> l (m);
                      held = true;
                      cv.notify_all();
                      // A minute at the most: whatever waited for the lock returns only after it.
                      cv.wait_for (l, std::chrono::seconds (60), [this] { return mayRelease; });
                      released = true;
                      lock.exit();
                  })
    {
        std::unique_lock<std::mutex> l (m);
        cv.wait (l, [this] { return held; });
    }

    ~ScriptLockHolder() { release(); }

    void release()
    {
        {
            const std::lock_guard<std::mutex> l (m);
            mayRelease = true;
        }
        cv.notify_all();

        if (thread.joinable())
            thread.join();
    }

    std::mutex m;
    std::condition_variable cv;
    bool held = false, mayRelease = false;
    std::atomic<bool> released { false };
    std::thread thread;
};

TEST (TableWrapper, WhileAnotherThreadHoldsTheScriptLockAGrabShowsTheDefaultTextWithoutWaiting)
{
    TiledInterface t (tableScript + "T.setTablePopupFunction(function(x, y) { return \"scripted\"; });");
    t.tick();
    auto* editor = editorOf (t);
    auto* w = tableWrapperOf (t);
    MouseDriver mouse (*t.tile);

    {
        ScriptLockHolder holder (t.mc);
        mouse.press (*editor, { 100, 50 });
        EXPECT_FALSE (holder.released.load()) << "the grab returned while the lock was held";
        EXPECT_EQ (w->getTextForValuePopup(), editor->getPointText (0.5f, 0.5f));
        EXPECT_NE (w->getCurrentPopup(), nullptr);
    }

    // Once the lock is free the script answers again.
    mouse.drag (*editor, { 100, 40 });
    EXPECT_EQ (w->getTextForValuePopup(), "scripted");
    mouse.release (*editor, { 100, 40 });
}

TEST (TableWrapper, BendingASegmentShowsItsCurveAtTheMiddleAndThePopupGoesAfter200Ms)
{
    TiledInterface t (tableScript);
    auto* editor = editorOf (t);
    auto* w = tableWrapperOf (t);
    MouseDriver mouse (*t.tile);

    ASSERT_EQ (editor->getNumDragPoints(), 2);
    const auto a = editor->getDragPoint (0)->getBounds().getCentre(), b = editor->getDragPoint (1)->getBounds().getCentre();
    const juce::Point<int> middle (juce::jmin (a.x, b.x) + std::abs (a.x - b.x) / 2, juce::jmin (a.y, b.y) + std::abs (a.y - b.y) / 2);

    // Each turn reaches the editor twice (as the component and as its own listener): 0.1 per
    // half unit. The second turn lands on the popup the first one showed.
    for (auto [delta, text] : { std::pair<float, juce::String> { 0.5f, "60%" }, { -0.5f, "50%" } })
    {
        mouse.wheel (*editor, { 110, 55 }, delta);
        EXPECT_EQ (w->getTextForValuePopup(), text);
        auto* popup = w->getCurrentPopup();
        ASSERT_NE (popup, nullptr);
        EXPECT_EQ (popup->getPosition(), t.tile->getLocalPoint (editor, middle)) << "not moved up";
        EXPECT_TRUE (w->getValuePopupHandler().isTimerRunning());
        EXPECT_EQ (w->getValuePopupHandler().getTimerInterval(), 200);
    }

    EXPECT_FLOAT_EQ (t.component<ST> (0)->getTable()->getCurvePoints()[1].curve, 0.5f);

    // The handler's tick ends the popup.
    w->getValuePopupHandler().timerCallback();
    EXPECT_EQ (w->getCurrentPopup(), nullptr);
}

TEST (TableWrapper, SnapValuesFollowTheScriptWithoutAProperty)
{
    ShownInterface t (tableScript);
    auto* editor = editorOf (t);
    EXPECT_EQ (editor->snapToGrid (47), 47);

    ASSERT_TRUE (t.run ("T.setSnapValues([0.25, 0.75]);").wasOk());
    t.tick();
    EXPECT_EQ (editor->snapToGrid (47), 50);
    EXPECT_EQ (editor->snapToGrid (153), 150);
    EXPECT_EQ (editor->snapToGrid (100), 100);

    // The snap message rebuilds nothing: a point added before stays where it is.
    MouseDriver mouse (*t.cc);
    mouse.click (*editor, { 100, 50 });
    ASSERT_EQ (editor->getNumDragPoints(), 3);
    auto* added = editor->getDragPoint (1);
    ASSERT_TRUE (t.run ("T.setSnapValues([0.5]);").wasOk());
    t.tick();
    EXPECT_EQ (editor->getDragPoint (1), added);
    EXPECT_EQ (editor->snapToGrid (93), 100);

    // New values while another thread holds the script lock are copied once it is free.
    ASSERT_TRUE (t.run ("T.setSnapValues([0.9]);").wasOk());
    {
        ScriptLockHolder holder (t.mc);
        t.tick();
        EXPECT_FALSE (holder.released.load());
        EXPECT_EQ (editor->snapToGrid (177), 177);
    }
    EXPECT_TRUE (pumpUntil ([&] { return editor->snapToGrid (177) == 180; }));
}

/** The editor's pixels at its own size. */
juce::Image snapshot (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }

TEST (TableWrapper, CustomColoursSwitchToTheFlatLookInTheScriptsColours)
{
    ShownInterface t (tableScript + "T.set(\"bgColour\", 0xFF0000FF); T.set(\"itemColour\", 0xFF00FF00); T.set(\"itemColour2\", 0xFFFF0000);\n");
    auto* editor = editorOf (t);
    const auto defaultLook = snapshot (*editor);
    EXPECT_NE (dynamic_cast<TableEditor::OvraTableLookAndFeel*> (&editor->getLookAndFeel()), nullptr);

    ASSERT_TRUE (t.run ("T.set(\"customColours\", true);").wasOk());
    t.tick();
    EXPECT_NE (dynamic_cast<TableEditor::FlatTableLookAndFeel*> (&editor->getLookAndFeel()), nullptr);
    const auto flat = snapshot (*editor);
    writePng (flat, "TableWrapper-flat");

    // Above the rising line the background, below it the fill; the default look shows neither.
    EXPECT_EQ (flat.getPixelAt (40, 20).getARGB(), 0xFF0000FFu);
    EXPECT_EQ (flat.getPixelAt (160, 80).getARGB(), 0xFF00FF00u);
    EXPECT_NE (defaultLook.getPixelAt (40, 20).getARGB(), 0xFF0000FFu);
    EXPECT_NE (defaultLook.getPixelAt (160, 80).getARGB(), 0xFF00FF00u);

    ASSERT_TRUE (t.run ("T.set(\"customColours\", false);").wasOk());
    t.tick();
    EXPECT_NE (dynamic_cast<TableEditor::OvraTableLookAndFeel*> (&editor->getLookAndFeel()), nullptr);
}

TEST (TableWrapper, AScriptPathFunctionDrawsTheCurveAndThePointsKeepTheEditorsLook)
{
    const juce::String laf = "const var laf = Engine.createGlobalScriptLookAndFeel();\n"
                             "laf.registerFunction(\"drawTablePath\", function(g, obj) { g.fillAll(0xFF00FF00); });\n";
    ShownInterface plain (tableScript);
    const auto ownPoint = snapshot (*editorOf (plain)->getDragPoint (0));

    ShownInterface t (laf + tableScript, false);
    ASSERT_TRUE (pumpUntil ([&] { return t.mc.isGlobalLookAndFeelScripted(); }));
    t.show();
    auto* editor = editorOf (t);
    const auto scripted = snapshot (*editor);
    writePng (scripted, "TableWrapper-scripted-path");

    EXPECT_EQ (scripted.getPixelAt (150, 20).getARGB(), 0xFF00FF00u);
    EXPECT_EQ (scripted.getPixelAt (40, 80).getARGB(), 0xFF00FF00u);

    // No point function: the first point draws as the editor's own look draws it.
    const auto point = snapshot (*editor->getDragPoint (0));
    ASSERT_EQ (point.getBounds(), ownPoint.getBounds());
    for (int y = 0; y < point.getHeight(); ++y)
        for (int x = 0; x < point.getWidth(); ++x)
            ASSERT_EQ (point.getPixelAt (x, y).getARGB(), ownPoint.getPixelAt (x, y).getARGB()) << x << ", " << y;

    // The script object goes: the global look-and-feel is replaced (the old one deleted) while
    // the editor lives on, which then draws in its own look.
    t.mc.setCurrentScriptLookAndFeel (nullptr);
    ASSERT_FALSE (t.mc.isGlobalLookAndFeelScripted());
    const auto after = snapshot (*editor);
    EXPECT_NE (after.getPixelAt (150, 20).getARGB(), 0xFF00FF00u);
    EXPECT_EQ (after.getPixelAt (150, 20).getARGB(), snapshot (*editorOf (plain)).getPixelAt (150, 20).getARGB());
}

// ------------------------------------------------------------------------------------ slider pack

/** A pack of 16 bars of 10 pixels at (10, 10). */
const juce::String packScript = "const var S = Content.addSliderPack(\"S\", 10, 10);\nS.set(\"width\", 160); S.set(\"height\", 100);\n";

SliderPack* packOf (ShownInterface& t) { return t.control<SliderPack> (0); }

TEST (SliderPackWrapper, MovingTheFourthSliderMakesTheValue3AndRunsTheCallbackOnce)
{
    ShownInterface t (packScript);
    auto* pack = packOf (t);
    ASSERT_NE (pack, nullptr);
    ASSERT_EQ (pack->getNumSliders(), 16);
    EXPECT_EQ (pack->getData(), t.component<SP> (0)->getSliderPackData());
    t.p->probe.clear();

    MouseDriver mouse (*t.cc);
    mouse.press (*pack, { 35, 30 });
    mouse.release (*pack, { 35, 30 });

    ASSERT_TRUE (t.waitForRecords (1));
    ScopedWindow::pump (100);
    EXPECT_EQ (t.p->probe.size(), 1);
    EXPECT_EQ ((int) t.p->probe.get().getLast().value, 3);
    EXPECT_NEAR ((double) t.eval ("S.getSliderValueAt(3)"), 0.7, 0.02);
}

TEST (SliderPackWrapper, TheRangeFollowsMinMaxAndStepUnlessAProcessorHoldsTheData)
{
    {
        ShownInterface t (packScript);
        auto* data = packOf (t)->getData();
        ASSERT_TRUE (t.run ("S.set(\"min\", 2); S.set(\"max\", 1); S.set(\"stepSize\", 0.5);").wasOk());
        t.tick();
        EXPECT_EQ (data->getRange(), juce::Range<double> (2.0, 2.0));
        EXPECT_DOUBLE_EQ (data->getStepSize(), 0.5);

        ASSERT_TRUE (t.run ("S.set(\"max\", 8);").wasOk());
        t.tick();
        EXPECT_EQ (data->getRange(), juce::Range<double> (2.0, 8.0));
        EXPECT_DOUBLE_EQ (packOf (t)->getSlider (0)->getMaximum(), 8.0) << "the bars follow";
    }

    ShownInterface t (packScript, false);
    auto& held = t.p->getOrCreateSliderPackData (0)->getSliderPackData();
    held.setRange (-1.0, 4.0, 1.0);
    t.recompile (packScript + "S.set(\"processorId\", \"Script\");\n");
    t.show();
    auto* pack = packOf (t);
    ASSERT_EQ (pack->getData(), &held);

    ASSERT_TRUE (t.run ("S.set(\"min\", 0); S.set(\"max\", 10); S.set(\"stepSize\", 0.1);").wasOk());
    t.tick();
    EXPECT_EQ (held.getRange(), juce::Range<double> (-1.0, 4.0));
    EXPECT_DOUBLE_EQ (held.getStepSize(), 1.0);
}

TEST (SliderPackWrapper, ADataSizeThatDiffersRebuildsTheBarsUnlessTheDataIsEmpty)
{
    const struct
    {
        int numValues, expectedBars;
    } cases[] = { { 8, 8 }, { 0, 16 }, { 16, 16 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numValues);
        ShownInterface t (packScript);
        auto* pack = packOf (t);
        auto* w = t.wrapper<SliderPackWrapper> (0);
        ASSERT_EQ (pack->getNumSliders(), 16);

        // Resized without the pack hearing of it (its own message is still on the way).
        pack->getData()->setNumSliders (c.numValues);
        pack->getData()->setValue (0, 0.25f, juce::dontSendNotification);
        w->updateValue (0);

        EXPECT_EQ (pack->getNumSliders(), c.expectedBars);

        if (c.numValues == 16)
        {
            EXPECT_DOUBLE_EQ (pack->getSlider (0)->getValue(), 0.25) << "same size: new values only";
        }
    }
}

TEST (SliderPackWrapper, ColoursLandOnThePackAndEveryBar)
{
    ShownInterface t (packScript + "S.set(\"bgColour\", 0xFF0000FF); S.set(\"itemColour\", 0xFFFF0000);\n"
                                   "S.set(\"itemColour2\", 0xFFFFFF00); S.set(\"textColour\", 0xFF00FF00);\n");
    auto* pack = packOf (t);
    ASSERT_TRUE (t.run ("S.setAllValues(0.5);").wasOk());
    ASSERT_TRUE (pumpUntil ([&] { return pack->getSlider (5)->getValue() == 0.5; })) << "the values arrive with the data's message";

    const struct
    {
        int id;
        juce::uint32 colour;
        bool onBars;
    } ids[] = {
        { juce::Slider::thumbColourId, 0xFFFF0000, true },
        { juce::Slider::textBoxOutlineColourId, 0xFFFFFF00, false },
        { juce::Slider::backgroundColourId, 0xFF0000FF, false },
        { juce::Slider::trackColourId, 0xFF00FF00, true },
    };

    for (const auto& c : ids)
    {
        EXPECT_EQ (pack->findColour (c.id).getARGB(), c.colour) << juce::String::toHexString (c.id);

        for (int i = 0; c.onBars && i < pack->getNumSliders(); ++i)
            EXPECT_EQ (pack->getSlider (i)->findColour (c.id).getARGB(), c.colour) << i;
    }

    const auto image = snapshot (*pack);
    writePng (image, "SliderPackWrapper-colours");

    // Bar 5 (x 50 to 60): red in its filled lower half, its outline green, the pack blue above.
    const auto filled = image.getPixelAt (55, 80);
    EXPECT_GT (filled.getRed(), 0xC0);
    EXPECT_LT (filled.getGreen(), 0x20);
    EXPECT_LT (filled.getBlue(), 0x20);
    EXPECT_EQ (image.getPixelAt (50, 80).getARGB(), 0xFF00FF00u);
    EXPECT_EQ (image.getPixelAt (55, 20).getARGB(), 0xFF0000FFu);
}
} // namespace TableAndSliderPackWrapperGuiTest
