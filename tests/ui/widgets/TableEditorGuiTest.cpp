// The table editor driven through a real window under Xvfb: presses, drags, clicks, double-clicks
// and wheel events go into the window's peer and reach the editor as JUCE delivers them (twice on
// the editor's own area, once through a point), with the Table read back after each step. Then
// undo and redo, the listeners, the pixels of both looks, the value popup, the copy-paste outline
// and the clipboard, hostile clipboard texts included.
#include "tests/support/GuiTestSupport.h"
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"

#include "ui/widgets/TableEditor.h"
#include "vq_core/data/DataBase64.h"
#include "vq_core/processor/LookupTableProcessor.h"

#include <cmath>

namespace TableEditorTest
{
using namespace ovra;
using ovra::test::MouseDriver;
using Points = juce::Array<Table::CurvePoint>;

Points points (std::initializer_list<Table::CurvePoint> p)
{
    return Points (p);
}

void setPoints (Table& t, const Points& p)
{
    t.setCurvePoints (p);
    t.fillLookUpTable();
    t.sendSynchronousChangeMessage();
}

/** Equal within float rounding (a bend and its undo add and take 0.1 in floats). */
::testing::AssertionResult near (const Points& a, const Points& b)
{
    bool same = a.size() == b.size();
    for (int i = 0; same && i < a.size(); ++i)
        same = std::abs (a[i].x - b[i].x) < 1.0e-5f && std::abs (a[i].y - b[i].y) < 1.0e-5f
               && std::abs (a[i].curve - b[i].curve) < 1.0e-5f;
    if (same)
        return ::testing::AssertionSuccess();
    juce::String s;
    for (const auto* list : { &a, &b })
    {
        for (const auto& cp : *list)
            s << "(" << cp.x << ", " << cp.y << ", " << cp.curve << ") ";
        s << "/ ";
    }
    return ::testing::AssertionFailure() << s;
}

std::string describe (const Points& p)
{
    juce::String s;
    for (const auto& cp : p)
        s << "(" << cp.x << ", " << cp.y << ", " << cp.curve << ") ";
    return s.toStdString();
}

/** An editor of 200 x 100 at (10, 10) in a window of 220 x 120. */
struct Rig
{
    explicit Rig (juce::UndoManager* um = nullptr) : editor (um, &table)
    {
        parent.addAndMakeVisible (editor);
        editor.setBounds (10, 10, 200, 100);
        window = std::make_unique<test::ScopedWindow> (parent, 220, 120);
    }

    MidiTable table;
    test::WheelRecordingParent parent;
    TableEditor editor;
    std::unique_ptr<test::ScopedWindow> window;
    MouseDriver mouse { parent };
};

struct RecordingListener : public TableEditor::Listener
{
    void pointGrabbed (juce::Point<int> p, float x, float y) override { log.add ("grab " + text (p, x, y)); }
    void pointReleased() override { log.add ("release"); }
    void pointMoved (juce::Point<int> p, float x, float y) override { log.add ("move " + text (p, x, y)); }
    void segmentCurveChanged (juce::Point<int> p, float curve) override
    {
        log.add ("curve " + p.toString() + " " + juce::String (curve, 2));
    }

    static juce::String text (juce::Point<int> p, float x, float y)
    {
        return p.toString() + " " + juce::String (x, 3) + " " + juce::String (y, 3);
    }

    int count (const juce::String& prefix) const
    {
        int n = 0;
        for (auto& s : log)
            n += s.startsWith (prefix) ? 1 : 0;
        return n;
    }

    juce::StringArray log;
};

//==================================================================================================

TEST (TableEditor, APressOnEmptySpaceAddsASnappedPointAndGrabsIt)
{
    Rig rig;
    RecordingListener listener;
    rig.editor.addEditListener (&listener);
    rig.editor.setSnapPositions (juce::Array<juce::var> { 0.5 });

    // The first delivery adds the point at the snapped x, the second grabs it.
    rig.mouse.press (rig.editor, { 95, 30 });
    ASSERT_EQ (rig.table.getNumCurvePoints(), 3);
    const auto added = rig.table.getCurvePoints()[1];
    EXPECT_FLOAT_EQ (added.x, 0.5f);
    EXPECT_FLOAT_EQ (added.y, 0.7f);
    EXPECT_FLOAT_EQ (added.curve, 0.5f);
    ASSERT_NE (rig.editor.getGrabbedPoint(), nullptr);
    EXPECT_EQ (rig.editor.getGrabbedPoint(), rig.editor.getDragPoint (1));
    EXPECT_EQ (listener.log, juce::StringArray ("grab 93, 23 0.500 0.700"));

    // The drag moves the new point (snapped again at 100), the release keeps it.
    rig.mouse.drag (rig.editor, { 98, 60 });
    rig.mouse.release (rig.editor, { 98, 60 });
    ASSERT_EQ (rig.table.getNumCurvePoints(), 3) << describe (rig.table.getCurvePoints());
    EXPECT_FLOAT_EQ (rig.table.getCurvePoints()[1].x, 0.5f);
    EXPECT_FLOAT_EQ (rig.table.getCurvePoints()[1].y, 0.4f);
    EXPECT_EQ (rig.editor.getGrabbedPoint(), nullptr);
    EXPECT_EQ (rig.editor.getNumDragPoints(), 3);
}

TEST (TableEditor, DragsAreLimitedShiftKeepsXAndSnapsCatchTenPixelsToTheLeftOnly)
{
    struct Case
    {
        const char* what;
        juce::Point<int> to;
        bool shift;
        float x, y; // the table's middle point after the release
    };
    const Case cases[] = {
        { "beyond the left edge", { -50, 50 }, false, 1.0f / 200.0f, 0.5f },
        { "beyond the right edge", { 500, 50 }, false, 199.0f / 200.0f, 0.5f },
        { "above the top", { 60, -40 }, false, 0.3f, 1.0f },
        { "below the bottom", { 60, 300 }, false, 0.3f, 0.0f },
        { "with shift", { 140, 70 }, true, 0.3f, 0.3f },
        { "into the snap at 90", { 90, 50 }, false, 0.5f, 0.5f },
        { "into the snap at 109", { 109, 50 }, false, 0.5f, 0.5f },
        { "past the snap at 110", { 110, 50 }, false, 0.55f, 0.5f },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.editor.setSnapPositions (juce::Array<juce::var> { 0.5 });
        rig.mouse.press (rig.editor, { 60, 50 });
        rig.mouse.setKeys (c.shift ? juce::ModifierKeys::shiftModifier : 0);
        rig.mouse.drag (rig.editor, c.to);
        rig.mouse.release (rig.editor, c.to);
        rig.mouse.setKeys ({});

        ASSERT_EQ (rig.table.getNumCurvePoints(), 3) << c.what;
        const auto p = rig.table.getCurvePoints()[1];
        EXPECT_NEAR (p.x, c.x, 1.0e-6) << c.what;
        EXPECT_NEAR (p.y, c.y, 1.0e-6) << c.what;
    }

    // The catch of the snap position 0.5 on 200 pixels: x 90 to 109.
    Rig rig;
    rig.editor.setSnapPositions (juce::Array<juce::var> { 0.5 });
    for (int x = 80; x <= 120; ++x)
        EXPECT_EQ (rig.editor.snapToGrid (x), x >= 90 && x < 110 ? 100 : x) << x;

    // A var that is no array leaves the positions as they are.
    rig.editor.setSnapPositions (juce::var (0.25));
    EXPECT_EQ (rig.editor.snapToGrid (95), 100);
}

TEST (TableEditor, EdgePointsKeepTheirX)
{
    Rig rig;

    // The start point's square (20 pixels) around (0, 100), the end point's around (200, 0).
    rig.mouse.press (rig.editor, { 3, 97 });
    rig.mouse.drag (rig.editor, { 50, 47 });
    rig.mouse.release (rig.editor, { 50, 47 });
    rig.mouse.press (rig.editor, { 197, 3 });
    rig.mouse.drag (rig.editor, { 150, 23 });
    rig.mouse.release (rig.editor, { 150, 23 });

    const auto p = rig.table.getCurvePoints();
    ASSERT_EQ (p.size(), 2) << describe (p);
    EXPECT_FLOAT_EQ (p[0].x, 0.0f);
    EXPECT_FLOAT_EQ (p[0].y, 0.53f);
    EXPECT_FLOAT_EQ (p[1].x, 1.0f);
    EXPECT_FLOAT_EQ (p[1].y, 0.77f);
}

TEST (TableEditor, RightOrCtrlClickRemovesAMiddlePointButNeverAnEdgeWhichStillRebuilds)
{
    struct Case
    {
        const char* what;
        bool right;
        juce::Point<int> at;
        int pointsAfter;
        float endY; // the end point after the click
    };
    // Removing a point writes the editor's own points (the stale end point among them) before
    // the rebuild; a click on an edge removes nothing and only rebuilds.
    const Case cases[] = {
        { "right-click on the start point", true, { 3, 97 }, 2, 0.75f },
        { "ctrl-click on the end point", false, { 197, 3 }, 2, 0.75f },
        { "right-click on the middle point", true, { 100, 50 }, 1, 1.0f },
        { "ctrl-click on the middle point", false, { 100, 50 }, 1, 1.0f },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        setPoints (rig.table, points ({ { 0, 0, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 1, 1, 0.5f } }));

        // The table changes behind the editor's back: the end point's y goes to 0.75. The editor
        // shows it only once it rebuilds.
        auto p = rig.table.getCurvePoints();
        p.getReference (2).y = 0.75f;
        rig.table.setCurvePoints (p);
        ASSERT_EQ (rig.editor.getDragPoint (2)->getBounds().getCentre(), juce::Point<int> (200, 0));

        rig.mouse.setKeys (c.right ? 0 : juce::ModifierKeys::ctrlModifier);
        rig.mouse.click (rig.editor, c.at, c.right);
        rig.mouse.setKeys ({});

        EXPECT_EQ (rig.table.getNumCurvePoints(), c.pointsAfter + 1) << c.what;
        const auto* end = rig.editor.getDragPoint (rig.editor.getNumDragPoints() - 1);
        EXPECT_EQ (end->getBounds().getCentre(), juce::Point<int> (200, (int) (100.0f * (1.0f - c.endY)))) << c.what;
        EXPECT_FLOAT_EQ (rig.table.getCurvePoints().getLast().y, c.endY) << c.what;
    }
}

TEST (TableEditor, ADoubleClickDeletesAMiddlePointWithoutUndoOrListenerCall)
{
    juce::UndoManager um;
    Rig rig (&um);
    RecordingListener listener;
    setPoints (rig.table, points ({ { 0, 0, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 1, 1, 0.5f } }));
    rig.editor.addEditListener (&listener);
    um.clearUndoHistory();

    // On an edge point nothing goes.
    rig.mouse.doubleClick (rig.editor, { 3, 97 });
    EXPECT_EQ (rig.table.getNumCurvePoints(), 3);

    listener.log.clear();
    rig.mouse.doubleClick (rig.editor, { 100, 50 });
    EXPECT_EQ (rig.table.getNumCurvePoints(), 2) << describe (rig.table.getCurvePoints());
    EXPECT_EQ (rig.editor.getNumDragPoints(), 2);
    EXPECT_FALSE (um.canUndo());

    // The listener hears only the two presses and releases of the double-click, nothing of the
    // deletion itself.
    EXPECT_EQ (listener.count ("grab"), 2) << listener.log.joinIntoString (", ");
    EXPECT_EQ (listener.count ("release"), 2);
    EXPECT_EQ (listener.count ("move"), 0);
    EXPECT_EQ (listener.count ("curve"), 0);
}

TEST (TableEditor, TheWheelBendsTwiceOnTheOwnAreaAndPassesToTheParentWhenItMayNot)
{
    Rig rig;
    RecordingListener listener;
    setPoints (rig.table, points ({ { 0, 0, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 1, 1, 0.5f } }));
    rig.editor.addEditListener (&listener);

    // Between the middle point (100, 50) and the end point (200, 0): the end point's curve,
    // 0.1 per unit, once as the component and once as its own listener.
    rig.mouse.wheel (rig.editor, { 150, 20 }, 0.5f);
    EXPECT_NEAR (rig.table.getCurvePoints()[2].curve, 0.6f, 1.0e-6);
    EXPECT_NEAR (rig.table.getCurvePoints()[1].curve, 0.5f, 1.0e-6);
    EXPECT_EQ (listener.log, juce::StringArray ({ "curve 150, 25 0.55", "curve 150, 25 0.60" }));
    EXPECT_EQ (rig.parent.wheelEvents, 0);

    // The first segment: the middle point's curve, downwards.
    rig.mouse.wheel (rig.editor, { 50, 80 }, -1.0f);
    EXPECT_NEAR (rig.table.getCurvePoints()[1].curve, 0.3f, 1.0e-6);

    // Without the wheel flag only ctrl bends; otherwise the parent scrolls (the same event
    // twice, one per delivery).
    rig.editor.setUseMouseWheel (false);
    rig.mouse.wheel (rig.editor, { 150, 20 }, 1.0f);
    EXPECT_NEAR (rig.table.getCurvePoints()[2].curve, 0.6f, 1.0e-6);
    EXPECT_EQ (rig.parent.wheelEvents, 2);

    rig.mouse.setKeys (juce::ModifierKeys::ctrlModifier);
    rig.mouse.wheel (rig.editor, { 150, 20 }, 1.0f);
    rig.mouse.setKeys ({});
    EXPECT_NEAR (rig.table.getCurvePoints()[2].curve, 0.8f, 1.0e-6);
    EXPECT_EQ (rig.parent.wheelEvents, 2);

    // Hostile deltas bend nothing.
    rig.editor.bendSegment (150, 20, std::numeric_limits<float>::quiet_NaN(), false);
    rig.editor.bendSegment (150, 20, std::numeric_limits<float>::infinity(), false);
    EXPECT_NEAR (rig.table.getCurvePoints()[2].curve, 0.8f, 1.0e-6);
}

//==================================================================================================

TEST (TableEditor, UndoAndRedoRestoreAddMoveAndBend)
{
    juce::UndoManager um;
    Rig rig (&um);
    const auto original = rig.table.getCurvePoints();

    um.beginNewTransaction();
    rig.mouse.click (rig.editor, { 60, 50 });
    const auto added = rig.table.getCurvePoints();
    ASSERT_EQ (added.size(), 3);

    um.beginNewTransaction();
    rig.mouse.press (rig.editor, { 60, 50 });
    rig.mouse.drag (rig.editor, { 120, 30 });
    rig.mouse.release (rig.editor, { 120, 30 });
    const auto moved = rig.table.getCurvePoints();
    EXPECT_FLOAT_EQ (moved[1].x, 0.6f);
    EXPECT_FLOAT_EQ (moved[1].y, 0.7f);

    um.beginNewTransaction();
    rig.mouse.wheel (rig.editor, { 160, 20 }, 1.0f);
    const auto bent = rig.table.getCurvePoints();
    EXPECT_NEAR (bent[2].curve, 0.7f, 1.0e-6);

    EXPECT_TRUE (um.undo());
    EXPECT_TRUE (near (rig.table.getCurvePoints(), moved));
    EXPECT_TRUE (um.undo());
    EXPECT_TRUE (near (rig.table.getCurvePoints(), added));
    EXPECT_TRUE (um.undo());
    EXPECT_TRUE (near (rig.table.getCurvePoints(), original));
    EXPECT_EQ (rig.editor.getNumDragPoints(), 2);

    EXPECT_TRUE (um.redo());
    EXPECT_TRUE (near (rig.table.getCurvePoints(), added));
    EXPECT_TRUE (um.redo());
    EXPECT_TRUE (near (rig.table.getCurvePoints(), moved));
    EXPECT_TRUE (um.redo());
    EXPECT_TRUE (near (rig.table.getCurvePoints(), bent));
}

TEST (TableEditor, UndoOfABendClampedAtOneDoesNotRestoreTheOldCurve)
{
    juce::UndoManager um;
    Rig rig (&um);
    setPoints (rig.table, points ({ { 0, 0, 0.5f }, { 1, 1, 0.95f } }));
    um.clearUndoHistory();

    // Two deliveries of 0.05: 0.95 -> 1.0 -> 1.0 (clamped). Undo takes 0.05 off each: 0.9.
    rig.mouse.wheel (rig.editor, { 100, 50 }, 0.5f);
    EXPECT_FLOAT_EQ (rig.table.getCurvePoints()[1].curve, 1.0f);
    EXPECT_TRUE (um.undo());
    EXPECT_NEAR (rig.table.getCurvePoints()[1].curve, 0.9f, 1.0e-6);
}

TEST (TableEditor, UndoAfterTheEditorIsDeletedReportsFalseAndChangesNothing)
{
    juce::UndoManager um;
    MidiTable table;
    auto editor = std::make_unique<TableEditor> (&um, &table);
    editor->setSize (200, 100);
    editor->insertPoint (60, 50, 0.5f, false, false, true);
    ASSERT_EQ (table.getNumCurvePoints(), 3);

    TableEditor::TableAction orphan (editor.get(), TableEditor::MovePoint, 1, 10, 10, 60, 50, 0.0f, 0.0f);
    editor = nullptr;

    EXPECT_FALSE (orphan.perform());
    EXPECT_FALSE (orphan.undo());

    // The undo manager hears the failure and drops its history.
    um.undo();
    EXPECT_EQ (table.getNumCurvePoints(), 3);
    EXPECT_FALSE (um.canUndo());
    EXPECT_FALSE (um.canRedo());
}

TEST (TableEditor, ListenersHearGrabMoveAndReleaseInOrderWithTheTopLeftCorners)
{
    Rig rig;
    RecordingListener listener;
    setPoints (rig.table, points ({ { 0, 0, 0.5f }, { 0.5f, 0.5f, 0.5f }, { 1, 1, 0.5f } }));
    rig.editor.addEditListener (&listener);
    rig.editor.addEditListener (&listener); // once only

    // On the point (a 14-pixel square centred on (100, 50)) each event arrives once.
    rig.mouse.press (rig.editor, { 100, 50 });
    rig.mouse.drag (rig.editor, { 120, 60 });
    rig.mouse.release (rig.editor, { 120, 60 });
    EXPECT_EQ (listener.log, juce::StringArray ({ "grab 93, 43 0.500 0.500", "move 113, 53 0.600 0.400", "release" }));

    // A removed listener hears nothing; one that died is dropped.
    rig.editor.removeEditListener (&listener);
    {
        RecordingListener gone;
        rig.editor.addEditListener (&gone);
    }
    listener.log.clear();
    rig.mouse.click (rig.editor, { 120, 60 });
    EXPECT_TRUE (listener.log.isEmpty());
}

//==================================================================================================

TEST (TableEditor, TheFlatLookPaintsBackgroundFillLineAndRulerInTheEditorColours)
{
    MidiTable table;
    TableEditor editor (nullptr, &table);
    editor.setUseFlatDesign (true);
    editor.setColour (TableEditor::backgroundColourId, juce::Colour (0xff400000));
    editor.setColour (TableEditor::lineColourId, juce::Colour (0xff00ff00));
    editor.setColour (TableEditor::fillColourId, juce::Colour (0xff0000ff));
    editor.setColour (TableEditor::rulerColourId, juce::Colour (0xffffff00));
    editor.setSize (200, 100);
    editor.setDisplayedIndex (0.25f);
    EXPECT_EQ (editor.getDisplayedIndex(), 0.25);

    const auto image = test::paintComponent (editor);
    // The line runs from (0, 100) to (200, 0); the ruler stands at x 50.
    EXPECT_LE (test::colourDistance (image.getPixelAt (150, 8), juce::Colour (0xff400000)), 2);
    EXPECT_LE (test::colourDistance (image.getPixelAt (150, 70), juce::Colour (0xff0000ff)), 2);
    EXPECT_LE (test::colourDistance (image.getPixelAt (100, 50), juce::Colour (0xff00ff00)), 40);
    EXPECT_LE (test::colourDistance (image.getPixelAt (50, 10), juce::Colour (0xffffff00)), 2);
    EXPECT_LE (test::colourDistance (image.getPixelAt (46, 10), juce::Colour (0xff400000)), 2);
    // The end points: rounded squares in the line colour.
    EXPECT_LE (test::colourDistance (image.getPixelAt (196, 3), juce::Colour (0xff00ff00)), 2);
}

TEST (TableEditor, TheRulerFollowsTheReadsOfTheEditedTableOnly)
{
    struct Tables : public LookupTableProcessor
    {
        Table* getTable (int index) override { return index == 0 ? &edited : &other; }
        MidiTable edited, other;
    } tables;

    TableEditor editor (nullptr, &tables.edited);
    editor.setSize (200, 100);
    tables.getTableChangeBroadcaster().addChangeListener (&editor);

    tables.reportTableRead (true, &tables.edited, 0.3f);
    EXPECT_FLOAT_EQ ((float) editor.getDisplayedIndex(), 0.3f);
    tables.reportTableRead (true, &tables.other, 0.8f);
    EXPECT_FLOAT_EQ ((float) editor.getDisplayedIndex(), 0.3f);

    // The table's own read-position listener moves it as well.
    editor.displayIndexChanged (0.6f);
    EXPECT_FLOAT_EQ ((float) editor.getDisplayedIndex(), 0.6f);
    tables.getTableChangeBroadcaster().removeChangeListener (&editor);
}

TEST (TableEditor, TheDefaultLookDrawsThePathWithBordersAndARulerBand)
{
    MidiTable table;
    TableEditor editor (nullptr, &table);
    editor.setSize (200, 100);

    struct Case
    {
        float position;
        int inBand, outsideBand; // x of a pixel inside and one outside the band
    };
    const Case cases[] = { { 0.0f, 3, 7 }, { 0.5f, 96, 93 }, { 0.5f, 104, 106 } };

    for (const auto& c : cases)
    {
        editor.setDisplayedIndex (c.position);
        const auto image = test::paintComponent (editor);

        // The band: 0x0cd3d3d3, 5 pixels at position 0, else 10 centred on the line.
        EXPECT_NEAR (image.getPixelAt (c.inBand, 12).getAlpha(), 0x0c, 2) << c.position << " " << c.inBand;
        EXPECT_EQ (image.getPixelAt (c.outsideBand, 12).getAlpha(), 0) << c.position << " " << c.outsideBand;

        // Under the curve the white gradient from 0x88 at the top to 0x11 at the bottom.
        // Under the curve the white gradient from 0x88 at the top to 0x11 at the bottom, with the
        // glow (0x33, blurred by 5 pixels) over it.
        const auto under = image.getPixelAt (150, 90);
        const int gradient = 0x88 - (0x88 - 0x11) * 90 / 100;
        EXPECT_NEAR (under.getAlpha(), gradient + 0x33 * (255 - gradient) / 255, 6);
        EXPECT_GT (under.getRed(), 0xf0);
        // The stroke of the curve in 0xccd3d3d3 over the fill.
        EXPECT_GE (image.getPixelAt (140, 30).getAlpha(), 0x80);
    }

    // The outline of the whole area in 0x19d3d3d3.
    const auto image = test::paintComponent (editor);
    EXPECT_NEAR (image.getPixelAt (150, 0).getAlpha(), 0x19 * 2 - 0x19 * 0x19 / 255, 3); // drawn twice
}

TEST (TableEditor, NoTableOnceTheTableIsGoneAndTheStandByTableOtherwise)
{
    auto table = std::make_unique<MidiTable>();
    TableEditor editor (nullptr, table.get());
    editor.setSize (200, 100);
    table = nullptr;

    const auto image = test::paintComponent (editor);
    EXPECT_GT (test::maxAlpha (image, { 70, 40, 60, 20 }), 0x40);
    EXPECT_LE (test::maxAlpha (image, { 0, 0, 200, 100 }), 0x7f);
    // (The points and the ruler, children of their own, stay in the corners and at x 0.)
    EXPECT_FALSE (test::anyPainted (image, { 12, 0, 48, 100 }));
    EXPECT_FALSE (test::anyPainted (image, { 140, 12, 48, 76 }));

    // Edits touch only the points; a resize does nothing.
    editor.setSize (150, 80);
    editor.writePointsToTable (true);

    // Without a table the editor edits its own, reaching no other object.
    juce::UndoManager um;
    TableEditor standBy (&um, nullptr);
    ASSERT_NE (standBy.getEditedTable(), nullptr);
    EXPECT_EQ (standBy.getComponentID(), "TableEditor");
    EXPECT_EQ (standBy.getEditedTable()->getCurvePoints(), Table::getDefaultPoints());
    EXPECT_EQ (standBy.findColour (TableEditor::overlayTextColourId), juce::Colour (0xdd000000));
    EXPECT_EQ (standBy.findColour (TableEditor::overlayBackgroundColourId), juce::Colour (0xbbffffff));
    EXPECT_EQ (standBy.getLineThickness(), 2.0f);
    EXPECT_NE (dynamic_cast<TableEditor::OvraTableLookAndFeel*> (&standBy.getLookAndFeel()), nullptr);
    standBy.setSize (200, 100);
    standBy.insertPoint (50, 50, 0.5f, false, false, true);
    EXPECT_EQ (standBy.getEditedTable()->getNumCurvePoints(), 3);
}

TEST (TableEditor, TheValuePopupStaysInsideTheEditorAtTheTopAndBothSides)
{
    struct Case
    {
        const char* what;
        juce::Point<int> press;
        bool left; // the box touches the left edge (else the right)
    };
    const Case cases[] = { { "top left", { 3, 2 }, true }, { "top right", { 196, 2 }, false } };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.editor.setColour (TableEditor::overlayBackgroundColourId, juce::Colour (0xffff00ff));
        rig.editor.setColour (TableEditor::overlayTextColourId, juce::Colour (0xff00ffff));
        rig.editor.setDisplayedIndex (0.5f); // the ruler, a child drawn over the popup, away from its edges
        rig.mouse.press (rig.editor, c.press);
        ASSERT_NE (rig.editor.getGrabbedPoint(), nullptr) << c.what;

        const auto* grabbed = rig.editor.getGrabbedPoint();
        const auto text = rig.table.getXValueText (grabbed->normalisedX) + " | " + rig.table.getYValueText (grabbed->normalisedY);
        const auto image = test::paintComponent (rig.editor);
        rig.mouse.release (rig.editor, c.press);

        // The box: its frame at y 0 and at the editor's border, its background within.
        const auto font = rig.editor.getFont();
        const int boxWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 10;
        const int boxHeight = (int) font.getHeight() + 10;
        const int boxX = c.left ? 0 : 200 - boxWidth;
        const int inner = c.left ? boxWidth - 3 : boxX + 2;

        EXPECT_LE (test::colourDistance (image.getPixelAt (inner, 0), juce::Colour (0xff00ffff)), 2) << c.what;
        EXPECT_LE (test::colourDistance (image.getPixelAt (inner, boxHeight - 1), juce::Colour (0xff00ffff)), 2) << c.what;
        EXPECT_LE (test::colourDistance (image.getPixelAt (c.left ? 0 : 199, boxHeight - 3), juce::Colour (0xff00ffff)), 2)
            << c.what;
        EXPECT_LE (test::colourDistance (image.getPixelAt (inner, 2), juce::Colour (0xffff00ff)), 2) << c.what;
        EXPECT_NE (image.getPixelAt (inner, boxHeight + 1), juce::Colour (0xffff00ff)) << c.what;
    }
}

TEST (TableEditor, NoValuePopupInsideAnAncestorThatShowsItsOwn)
{
    struct Host : public juce::Component,
                  public TableEditor::ValuePopupHost
    {
    };
    Host host;
    MidiTable table;
    TableEditor editor (nullptr, &table);
    host.addAndMakeVisible (editor);
    host.setSize (200, 100);
    editor.setSize (200, 100);
    editor.setColour (TableEditor::overlayBackgroundColourId, juce::Colour (0xffff00ff));
    editor.insertPoint (100, 2, 0.5f, false, false, false);
    editor.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 100.0f, 2.0f }, {}, 0.0f,
                                        0.0f, 0.0f, 0.0f, 0.0f, &editor, &editor, juce::Time(), { 100.0f, 2.0f },
                                        juce::Time(), 1, false));
    ASSERT_NE (editor.getGrabbedPoint(), nullptr);

    const auto image = test::paintComponent (editor);
    for (int x = 0; x < 200; ++x)
        ASSERT_NE (image.getPixelAt (x, 5), juce::Colour (0xffff00ff)) << x;
}

//==================================================================================================

struct Handler : public CopyPasteTarget::Handler
{
};

/** Sets the process-wide handler function for one test and clears it after, also on failure. */
struct ScopedHandlerFunction
{
    explicit ScopedHandlerFunction (Handler& h) { CopyPasteTarget::setHandlerFunction ([&h] (juce::Component*) { return &h; }); }
    ~ScopedHandlerFunction() { CopyPasteTarget::setHandlerFunction ({}); }
};

TEST (TableEditor, TheSelectedCopyPasteTargetPaintsItsOutline)
{
    Handler handler;
    auto scoped = std::make_unique<ScopedHandlerFunction> (handler);

    Rig rig;
    TableEditor other (nullptr, nullptr);
    for (auto* e : { &rig.editor, &other })
    {
        e->setUseFlatDesign (true);
        for (int id = TableEditor::backgroundColourId; id <= TableEditor::rulerColourId; ++id)
            e->setColour (id, juce::Colours::transparentBlack);
    }
    other.setSize (200, 100);

    EXPECT_FALSE (test::anyPainted (test::paintComponent (rig.editor), { 0, 20, 200, 60 }));

    // Any button takes the focus.
    rig.mouse.click (rig.editor, { 100, 50 }, true);
    EXPECT_TRUE (rig.editor.isSelectedCopyPasteTarget());
    EXPECT_EQ (handler.getCurrentCopyPasteTarget(), &rig.editor);

    const auto image = test::paintComponent (rig.editor);
    const juce::Colour outline (CopyPasteTarget::outlineColour);
    for (auto p : { juce::Point<int> (0, 50), juce::Point<int> (199, 50), juce::Point<int> (100, 0), juce::Point<int> (50, 99) })
        EXPECT_LE (test::colourDistance (image.getPixelAt (p.x, p.y), outline), 2) << p.toString();
    EXPECT_FALSE (test::anyPainted (image, { 1, 20, 198, 60 }));

    // Another target takes the focus from it.
    other.takeCopyPasteFocus();
    EXPECT_FALSE (rig.editor.isSelectedCopyPasteTarget());
    EXPECT_TRUE (other.isSelectedCopyPasteTarget());
    EXPECT_FALSE (test::anyPainted (test::paintComponent (rig.editor), { 0, 20, 200, 60 }));

    // Without a handler function nothing is selected.
    scoped = nullptr;
    TableEditor third (nullptr, nullptr);
    third.takeCopyPasteFocus();
    EXPECT_FALSE (third.isSelectedCopyPasteTarget());
}

juce::String encodePoints (const std::vector<float>& values, int extraBytes = 0)
{
    juce::MemoryOutputStream out;
    for (auto v : values)
        out.writeFloat (v);
    for (int i = 0; i < extraBytes; ++i)
        out.writeByte (0);
    return DataBase64::encode (out.getMemoryBlock());
}

TEST (TableEditor, CopyOfTheDefaultTableIsEmptyTextAndPastingItResets)
{
    MidiTable table;
    TableEditor editor (nullptr, &table);
    editor.setSize (200, 100);
    EXPECT_EQ (editor.getCopyTypeName(), "Table Data");

    juce::SystemClipboard::copyTextToClipboard ("something else");
    editor.copyToClipboard();
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "");

    setPoints (table, points ({ { 0, 0.2f, 0.5f }, { 0.4f, 0.9f, 0.3f }, { 1, 0.1f, 0.7f } }));
    const auto three = table.getCurvePoints();
    editor.copyToClipboard();
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_NE (text, "");

    juce::SystemClipboard::copyTextToClipboard ("");
    editor.pasteFromClipboard();
    EXPECT_TRUE (editor.getLastPasteResult().wasOk());
    EXPECT_EQ (table.getCurvePoints(), Table::getDefaultPoints());
    EXPECT_EQ (editor.getNumDragPoints(), 2);

    juce::SystemClipboard::copyTextToClipboard (text);
    editor.pasteFromClipboard();
    EXPECT_EQ (table.getCurvePoints(), three);
    EXPECT_EQ (editor.getNumDragPoints(), 3);
}

TEST (TableEditor, HostileClipboardTextsAreRefusedAndTheTableIsUntouched)
{
    std::vector<float> million ((size_t) 3 * 1000000, 0.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* what;
        juce::String text;
    };
    const Case cases[] = {
        { "one point", encodePoints ({ 0, 0, 0.5f }) },
        { "NaN", encodePoints ({ 0, 0, 0.5f, 1, nan, 0.5f }) },
        { "an infinite curve", encodePoints ({ 0, 0, 0.5f, 1, 1, inf }) },
        { "x of 2", encodePoints ({ 0, 0, 0.5f, 2, 1, 0.5f }) },
        { "a negative y", encodePoints ({ 0, -0.1f, 0.5f, 1, 1, 0.5f }) },
        { "1e30", encodePoints ({ 0, 0, 0.5f, 1, 1e30f, 0.5f }) },
        { "129 points", encodePoints (std::vector<float> (3 * 129, 0.5f)) },
        { "a million points", encodePoints (million) },
        { "a truncated record", encodePoints ({ 0, 0, 0.5f, 1, 1, 0.5f }, 1) },
        { "no base64", "not a table" },
        { "a size the text cannot hold", "99999999.abc" },
    };

    MidiTable table;
    TableEditor editor (nullptr, &table);
    editor.setSize (200, 100);
    setPoints (table, points ({ { 0, 0.2f, 0.5f }, { 0.4f, 0.9f, 0.3f }, { 1, 0.1f, 0.7f } }));
    const auto before = table.getCurvePoints();
    const auto lookup = juce::Array<float> (table.getReadPointer(), table.getTableSize());

    for (const auto& c : cases)
    {
        juce::SystemClipboard::copyTextToClipboard (c.text);
        editor.pasteFromClipboard();
        EXPECT_FALSE (editor.getLastPasteResult().wasOk()) << c.what;
        EXPECT_FALSE (editor.getLastPasteResult().getErrorMessage().isEmpty()) << c.what;
        EXPECT_EQ (table.getCurvePoints(), before) << c.what;
        EXPECT_EQ (juce::Array<float> (table.getReadPointer(), table.getTableSize()), lookup) << c.what;
        EXPECT_EQ (editor.getNumDragPoints(), 3) << c.what;
    }

    // 128 points, each in range, are a table.
    std::vector<float> full;
    for (int i = 0; i < 128; ++i)
        full.insert (full.end(), { (float) i / 127.0f, 0.5f, 0.5f });
    juce::SystemClipboard::copyTextToClipboard (encodePoints (full));
    editor.pasteFromClipboard();
    EXPECT_TRUE (editor.getLastPasteResult().wasOk()) << editor.getLastPasteResult().getErrorMessage();
    EXPECT_EQ (table.getNumCurvePoints(), 128);
}

TEST (TableEditor, ATableWithoutTwoPointsGivesNoPointsAndIsNeverWrittenFromThem)
{
    MidiTable table;
    TableEditor editor (nullptr, &table);
    editor.setSize (200, 100);

    table.setCurvePoints (points ({ { 0.5f, 0.5f, 0.5f } }));
    table.sendSynchronousChangeMessage();
    EXPECT_EQ (editor.getNumDragPoints(), 0);

    // Edits without points leave the table as it is; painting works.
    editor.writePointsToTable (true);
    editor.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 50.0f, 50.0f }, {},
                                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &editor, &editor, juce::Time(),
                                             { 50.0f, 50.0f }, juce::Time(), 0, false),
                           {});
    EXPECT_EQ (table.getNumCurvePoints(), 1);
    test::paintComponent (editor);

    // An editor without an area builds no points and writes nothing.
    MidiTable other;
    TableEditor unsized (nullptr, &other);
    other.sendSynchronousChangeMessage();
    EXPECT_EQ (unsized.getNumDragPoints(), 0);
    unsized.writePointsToTable (true);
    EXPECT_EQ (other.getCurvePoints(), Table::getDefaultPoints());
}
} // namespace TableEditorTest
