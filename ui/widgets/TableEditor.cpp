/*
 * Turns mouse input on a component into edits of a sorted list of point components, and writes
 * that list back into the edited table. An edit that asks for undo is wrapped in a TableAction,
 * whose perform calls the same edit method again with undo switched off, so both routes end in one
 * piece of code. The curve is not computed here: refreshGraph fetches a path from the table, so
 * points must be written to the table before it runs. In the other direction, change messages,
 * resizes and pastes rebuild the points through createDragPointsFromTable. Point positions are
 * held as fractions of the editor's size and converted to pixels on demand, so nothing can be
 * built before the editor has an area.
 */
#include "ui/widgets/TableEditor.h"

#include "ui/look_and_feel/ComponentColours.h"
#include "vq_core/data/DataBase64.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_core/processor/Processor.h"

#include <cmath>

namespace ovra
{
namespace
{
constexpr int bytesPerPoint = 12; // x, y and curve as 32-bit floats

// Comparator for OwnedArray::sort. Points with equal x compare as 0, and the callers pass true for
// retaining order, so such points keep their sequence.
struct ByNormalisedX
{
    static int compareElements (const TableEditor::DragPoint* a, const TableEditor::DragPoint* b) noexcept
    {
        // Compares instead of subtracting: a difference such as 0.3 would be cut to 0 in an int
        // result and count as equal.
        return a->normalisedX < b->normalisedX ? -1 : (b->normalisedX < a->normalisedX ? 1 : 0);
    }
};
} // namespace

//==================================================================================================

TableEditor::LookAndFeelMethods::~LookAndFeelMethods() = default;

TableEditor::Listener::~Listener()
{
    // Turns weak references to this listener null, so a holder of one sees that the listener is
    // gone instead of calling into it.
    masterReference.clear();
}

// The callbacks have empty bodies, so a listener overrides just those it needs.
void TableEditor::Listener::pointGrabbed (juce::Point<int>, float, float) {}
void TableEditor::Listener::pointReleased() {}
void TableEditor::Listener::pointMoved (juce::Point<int>, float, float) {}
void TableEditor::Listener::segmentCurveChanged (juce::Point<int>, float) {}

TableEditor::ValuePopupHost::~ValuePopupHost() = default;

//==================================================================================================

void TableEditor::FlatTableLookAndFeel::drawTablePath (juce::Graphics& g, TableEditor& editor, juce::Path& path,
                                                       juce::Rectangle<float>, float lineThickness)
{
    // Background, fill, then stroke: each step paints over the one before, which keeps the line
    // visible on top of the filled area.
    g.fillAll (editor.findColour (backgroundColourId));
    g.setColour (editor.findColour (fillColourId));
    g.fillPath (path);
    g.setColour (editor.findColour (lineColourId));
    g.strokePath (path, juce::PathStrokeType (lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void TableEditor::FlatTableLookAndFeel::drawTablePoint (juce::Graphics& g, TableEditor& editor,
                                                        juce::Rectangle<float> area, bool, bool, bool)
{
    // Three pixels go on each side, hence the 6 below. A 20 pixel edge point gives a 14 pixel
    // square with a corner radius of 2.8, a 14 pixel point gives 8 and 1.6.
    const auto inner = area.reduced (3.0f);
    g.setColour (editor.findColour (lineColourId));
    g.fillRoundedRectangle (inner, (area.getWidth() - 6.0f) * 0.2f);
}

void TableEditor::FlatTableLookAndFeel::drawTableRuler (juce::Graphics& g, TableEditor& editor,
                                                        juce::Rectangle<float> area, float lineThickness,
                                                        double rulerPosition)
{
    const auto x = area.getX() + (float) rulerPosition * area.getWidth();
    g.setColour (editor.findColour (rulerColourId));
    g.drawLine (x, area.getY(), x, area.getBottom(), lineThickness);
}

void TableEditor::OvraTableLookAndFeel::drawTablePath (juce::Graphics& g, TableEditor&, juce::Path& path,
                                                       juce::Rectangle<float> area, float)
{
    g.setColour (juce::Colour (0x19d3d3d3));
    g.drawRect (area, 1.0f);
    drawPathWithBorders (g, path, (float) (int) area.getWidth(), (float) (int) area.getHeight(), true);
}

void TableEditor::OvraTableLookAndFeel::drawTablePoint (juce::Graphics& g, TableEditor&, juce::Rectangle<float> area,
                                                        bool, bool isHover, bool)
{
    // The lower limit keeps the square from getting a negative size when the component is narrower
    // than 6 pixels.
    const auto s = juce::jmax (0.0f, area.getWidth() - 6.0f);
    const juce::Rectangle<float> square (area.getX() + 3.0f, area.getY() + 3.0f, s, s);
    g.setColour (juce::Colour (0x4cffffff));
    g.drawRoundedRectangle (square, s * 0.2f, isHover ? 2.0f : 1.0f);
    g.setColour (juce::Colour (0x33ffffff));
    g.fillRoundedRectangle (square, s * 0.2f);
}

void TableEditor::OvraTableLookAndFeel::drawTableRuler (juce::Graphics& g, TableEditor&, juce::Rectangle<float> area,
                                                        float, double rulerPosition)
{
    const auto x = (float) rulerPosition * area.getWidth();
    // The band is 10 pixels wide and centred on the line: a line at 100 gets a band from 95 to
    // 105. At exactly 0 the left half would lie outside the area, so just the right half of 5
    // pixels is drawn.
    const auto bandWidth = rulerPosition == 0.0 ? 5.0f : 10.0f;
    g.setColour (juce::Colour (0x0cd3d3d3));
    g.fillRect (juce::Rectangle<float> (area.getX() + juce::jmax (0.0f, x - 5.0f), area.getY(), bandWidth, area.getHeight()));
    g.setColour (juce::Colour (0x99ffffff));
    g.drawLine (area.getX() + x, area.getY(), area.getX() + x, area.getBottom(), 0.5f);
}

//==================================================================================================

TableEditor::DragPoint::DragPoint (bool start, bool end, float c, juce::Rectangle<int> area)
    : isStart (start), isEnd (end)
{
    // Goes through reset so that a new point and a reused one get the same clamped curve and the
    // same size.
    reset (start, end, c, area);
}

TableEditor::DragPoint::~DragPoint() = default;

// Leaves the normalised values and the centre alone. As setSize keeps the top-left corner, the
// caller must set the values and then call updatePosition, or the point sits off its position.
void TableEditor::DragPoint::reset (bool start, bool end, float c, juce::Rectangle<int> area)
{
    isStart = start;
    isEnd = end;
    curve = juce::jlimit (0.0f, 1.0f, c);
    editorArea = area;

    const int size = isStartOrEnd() ? 20 : 14;
    setSize (size, size);
}

// Screen y grows downwards while the value grows upwards, hence 1 - y. In a 200 x 100 area, the
// values 0.5 and 0.25 put the centre at (100, 75).
void TableEditor::DragPoint::updatePosition()
{
    setCentrePosition ((int) ((float) editorArea.getWidth() * normalisedX),
                       (int) ((float) editorArea.getHeight() * (1.0f - normalisedY)));
}

void TableEditor::DragPoint::moveTo (juce::Point<int> p)
{
    if (! isStartOrEnd())
        normalisedX = (float) p.x / (float) editorArea.getWidth();

    normalisedY = 1.0f - (float) p.y / (float) editorArea.getHeight();
    updatePosition();
}

void TableEditor::DragPoint::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void TableEditor::DragPoint::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void TableEditor::DragPoint::paint (juce::Graphics& g)
{
    if (auto* editor = findParentComponentOfClass<TableEditor>())
        if (auto* methods = editor->getDrawingMethods())
            methods->drawTablePoint (g, *editor, getLocalBounds().toFloat(), isStartOrEnd(), hover, false);
}

//==================================================================================================

TableEditor::Ruler::Ruler()
{
    // The ruler covers the whole editor. If it took clicks, it would be the component hit on free
    // space, and getComponentAt would return it there instead of the editor.
    setInterceptsMouseClicks (false, false);
    lastValueChange = lastRepaint = juce::Time::getMillisecondCounter();
}

TableEditor::Ruler::~Ruler() = default;

bool TableEditor::Ruler::setValue (double newValue)
{
    // An exact comparison: a repeated reading of the same value costs no repaint.
    if (newValue == value)
        return false;

    value = newValue;
    lastValueChange = juce::Time::getMillisecondCounter();
    repaint();
    return true;
}

void TableEditor::Ruler::paint (juce::Graphics& g)
{
    lastRepaint = juce::Time::getMillisecondCounter();

    if (auto* editor = findParentComponentOfClass<TableEditor>())
        if (auto* methods = editor->getDrawingMethods())
            methods->drawTableRuler (g, *editor, getLocalBounds().toFloat(), editor->getLineThickness(), value);
}

//==================================================================================================

TableEditor::TableAction::TableAction (TableEditor* e, int k, int i, int newX, int newY, int oX, int oY, float c,
                                       float oC)
    : editor (e), kind (k), index (i), x (newX), y (newY), oldX (oX), oldY (oY), curve (c), oldCurve (oC)
{
}

namespace
{
/** What follows adding or removing a point by undo or redo. */
bool finishAddAction (TableEditor& e)
{
    // The table gets the points first, because refreshGraph builds its path from the table and not
    // from the components.
    e.writePointsToTable (false);
    e.refreshGraph();
    e.repaint();
    return true;
}
} // namespace

// Calls the edit methods with useUndo false; true would make them create a further action from
// inside this one.
bool TableEditor::TableAction::perform()
{
    auto* e = editor.getComponent();

    if (e == nullptr)
        return false;

    switch (kind)
    {
        case AddPoint:
            e->insertPoint (x, y, curve, false, false, false);
            return finishAddAction (*e);
        case MovePoint: e->movePoint (index, x, y, false); return true;
        case BendCurve: e->bendSegment (x, y, curve, false); return true;
        default: return false;
    }
}

// The added point is looked up by its pixel position, since a rebuild may have replaced the
// component that perform created. A bend is taken back by bending with the negated delta: within
// the 0..1 limits, 0.5 raises the curve by 0.05 and -0.5 lowers it by 0.05.
bool TableEditor::TableAction::undo()
{
    auto* e = editor.getComponent();

    if (e == nullptr)
        return false;

    switch (kind)
    {
        case AddPoint:
            if (auto* p = e->findPointAt (x, y))
                e->deletePoint (p);
            return finishAddAction (*e);
        case MovePoint: e->movePoint (index, oldX, oldY, false); return true;
        case BendCurve: e->bendSegment (x, y, oldCurve, false); return true;
        default: return false;
    }
}

//==================================================================================================

TableEditor::TableEditor (juce::UndoManager* um, Table* table)
    : editedTable (table), font (14.0f), undoManager (um)
{
    // Filled here so that the stand-by table has its values before it may become the edited table
    // below.
    standByTable.fillLookUpTable();
    // Sets drawingMethods before the ruler and the points exist, as both draw through it.
    setUseFlatDesign (false);
    setComponentID ("TableEditor");

    if (editedTable == nullptr)
        editedTable = &standByTable;

    ruler = std::make_unique<Ruler>();
    addAndMakeVisible (*ruler);

    font = juce::Font (14.0f);
    setColour (backgroundColourId, juce::Colour (0x00000000));
    setColour (lineColourId, juce::Colour (0xffffffff));
    setColour (fillColourId, juce::Colour (0x33ffffff));
    setColour (rulerColourId, juce::Colour (0xffffffff));
    setColour (overlayTextColourId, juce::Colour (0xdd000000));
    setColour (overlayBackgroundColourId, juce::Colour (0xbbffffff));

    // No points are built yet, because the editor has no size. The first resize does that.
    if (auto* t = editedTable.get())
        t->addChangeListener (this);

    valueTextFunction = [this] (float x, float y) { return getPointText (x, y); };
}

// Both registrations are undone through weak references, which are null when the table or
// processor went first. The ruler and the points are deleted while the editor is still whole, and
// the look-and-feel is detached before its owner member destroys it.
TableEditor::~TableEditor()
{
    if (auto* t = editedTable.get())
        t->removeChangeListener (this);

    if (auto* p = dynamic_cast<LookupTableProcessor*> (connectedProcessor.get()))
        p->getTableChangeBroadcaster().removeChangeListener (this);

    snapPositions.clear();
    ruler = nullptr;
    dragPoints.clear();
    setLookAndFeel (nullptr);
}

void TableEditor::setUseFlatDesign (bool useFlat)
{
    std::unique_ptr<juce::LookAndFeel> newLaf;

    if (useFlat)
        newLaf = std::make_unique<FlatTableLookAndFeel>();
    else
        newLaf = std::make_unique<OvraTableLookAndFeel>();

    if (&getLookAndFeel() != newLaf.get())
        setLookAndFeel (newLaf.get());

    // The object is held as a juce::LookAndFeel, which knows nothing of LookAndFeelMethods, so a
    // dynamic_cast has to cross from one base class to the other.
    if (! externalDrawing)
        drawingMethods = dynamic_cast<LookAndFeelMethods*> (newLaf.get());

    ownLookAndFeel = std::move (newLaf); // the old one goes only once nothing refers to it
    repaint();
}

// The pointer is stored without taking ownership: the caller must keep the object alive until
// other methods, or null, are set.
void TableEditor::setDrawingMethods (LookAndFeelMethods* methods)
{
    externalDrawing = methods != nullptr;
    drawingMethods = methods != nullptr ? methods : dynamic_cast<LookAndFeelMethods*> (ownLookAndFeel.get());
    repaint();
}

// Unlike in the constructor, null is not replaced by the stand-by table; paint then shows its "No
// table" text.
void TableEditor::setTable (Table* newTable)
{
    editedTable = newTable;

    if (auto* t = editedTable.get())
    {
        t->addChangeListener (this);
        createDragPointsFromTable();
        refreshGraph();
    }
}

// The early return for the processor already connected keeps the editor from registering with its
// broadcaster a second time.
void TableEditor::connectToProcessor (Processor* p)
{
    if (p == connectedProcessor.get())
        return;

    if (auto* old = dynamic_cast<LookupTableProcessor*> (connectedProcessor.get()))
        old->getTableChangeBroadcaster().removeChangeListener (this);

    // Dropped before the type check, so a processor that is not a LookupTableProcessor leaves the
    // editor disconnected rather than tied to the old one.
    connectedProcessor = nullptr;

    if (p == nullptr)
    {
        createDragPointsFromTable();
        refreshGraph();
        return;
    }

    if (auto* ltp = dynamic_cast<LookupTableProcessor*> (p))
    {
        connectedProcessor = p;

        if (auto* mc = p->getMainController())
            font = mc->getFontFromString ("Default", 14.0f);

        ltp->getTableChangeBroadcaster().addChangeListener (this);
    }
}

// Positions are fractions of the editor's width, the unit snapToGrid compares in, so they stay
// valid after a resize. Their order matters where two lie close together, as the first match wins.
void TableEditor::setSnapPositions (const juce::var& positions)
{
    if (auto* a = positions.getArray())
    {
        snapPositions.clear();

        for (const auto& v : *a)
            snapPositions.add ((float) v);
    }
}

void TableEditor::addEditListener (Listener* l)
{
    listeners.add (l);
}

void TableEditor::removeEditListener (Listener* l)
{
    listeners.remove (l);
}

void TableEditor::setDisplayedIndex (float value)
{
    ruler->setValue ((double) value);
}

//==================================================================================================

void TableEditor::createDragPointsFromTable()
{
    // Copies from the table to the components and writes nothing back. Depending on the number of
    // points it either updates the existing components or builds them anew.
    auto* t = editedTable.get();
    const int w = getWidth(), h = getHeight();
    juce::Array<Table::CurvePoint> points;

    if (t != nullptr)
        points = t->getCurvePoints();

    // A table without its two end points, or an editor without an area (whose pixel positions
    // would divide by zero), gives no points; the next resize or change message builds them.
    if (points.size() < 2 || w <= 0 || h <= 0)
    {
        dragPoints.clear();
        return;
    }

    const auto last = points.size() - 1;

    if (dragPoints.size() == points.size())
    {
        // Same number of points: the components stay (JUCE delivers a double-click only to the
        // component that survives its mouse-up) and take the table's values as new points would.
        for (int i = 0; i <= last; ++i)
        {
            const auto& cp = points.getReference (i);
            auto* p = dragPoints.getUnchecked (i);
            p->reset (i == 0, i == last, cp.curve, getLocalBounds());
            // Cuts the position to whole pixels, just as the int arguments of insertPoint do, so
            // reused and new points end up with equal values. At a width of 300, an x of 0.3333
            // gives pixel 99 and is stored as 0.33.
            p->normalisedX = (float) (int) ((float) w * cp.x) / (float) w;
            p->normalisedY = 1.0f - (float) (int) ((1.0f - cp.y) * (float) h) / (float) h;
            p->updatePosition();
        }

        // This path fills the list by index, without the sorted insertion of insertPoint, so it
        // has to establish the order itself.
        ByNormalisedX order;
        dragPoints.sort (order, true);
        return;
    }

    // Deletes the components. If one of them was grabbed, grabbedPoint turns null, and a running
    // drag stops moving anything.
    dragPoints.clear();

    for (int i = 0; i <= last; ++i)
    {
        const auto& cp = points.getReference (i);
        // Added in table order, so points that share an x keep their sequence. Undo is off because
        // a rebuild is not an edit.
        insertPoint ((int) ((float) w * cp.x), (int) ((1.0f - cp.y) * (float) h), cp.curve, i == 0, i == last, false);
    }
}

void TableEditor::refreshGraph()
{
    // The table's path comes in its own coordinates and is stretched to fill the editor.
    if (auto* t = editedTable.get())
        t->createPath (drawnPath);

    const auto bounds = drawnPath.getBounds();

    // A path without width or height would divide by zero below and is left unscaled. Otherwise
    // its own origin is moved to 0: with bounds from x 2 to 6 in an editor of 400 pixels, the
    // scale is 100 and the offset -200, so 2 maps to 0 and 6 to 400.
    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
    {
        const auto sx = (float) getWidth() / bounds.getWidth();
        const auto sy = (float) getHeight() / bounds.getHeight();
        drawnPath.applyTransform (juce::AffineTransform (sx, 0.0f, -bounds.getX() * sx, 0.0f, sy, -bounds.getY() * sy));
    }

    repaint();
}

void TableEditor::insertPoint (int x, int y, float curve, bool isStart, bool isEnd, bool useUndo)
{
    // The undo manager takes ownership of the action and performs it at once, which comes back
    // here with useUndo false. Without an undo manager the edit is made directly. Either way this
    // method does not write to the table: finishAddAction or the caller does.
    if (useUndo && undoManager != nullptr)
    {
        undoManager->perform (new TableAction (this, AddPoint, -1, x, y, -1, -1, curve, -1.0f));
        return;
    }

    const int w = getWidth(), h = getHeight();

    if (w <= 0 || h <= 0)
        return;

    auto* p = new DragPoint (isStart, isEnd, curve, getLocalBounds());
    p->normalisedX = (float) x / (float) w;
    p->normalisedY = 1.0f - (float) y / (float) h;
    p->updatePosition();
    // Being a child does not make the editor its owner. Ownership passes to dragPoints with the
    // insertion below.
    addAndMakeVisible (p);

    // Binary search; an equal x goes after the points already there.
    int lo = 0, hi = dragPoints.size();

    // With points at 0, 0.5, 0.5 and 1, a new 0.5 is compared with index 2, then with index 3, and
    // goes in at 3, before the right edge.
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;

        if (dragPoints.getUnchecked (mid)->normalisedX <= p->normalisedX)
            lo = mid + 1;
        else
            hi = mid;
    }

    dragPoints.insert (lo, p);

    // A new inner point ends the current grab, and a later mouseDown has to pick it up. Edge
    // points come from rebuilds and leave the grab alone.
    if (! isStart && ! isEnd)
        grabbedPoint = nullptr;
}

void TableEditor::deletePoint (DragPoint* p)
{
    // Edge points are refused, because the table needs both its ends. A pointer that is not in the
    // list is refused by comparison alone, without being followed beyond the edge test.
    if (p == nullptr || p->isStartOrEnd() || ! dragPoints.contains (p))
        return;

    // Deletes the component, so the caller's pointer is dead from here on. No undo action is
    // recorded.
    dragPoints.removeObject (p);
    writePointsToTable (true);
    refreshGraph();
    repaint();
}

void TableEditor::movePoint (int index, int x, int y, bool useUndo)
{
    // Also catches the -1 that indexOf returns for a point no longer in the list.
    if (! juce::isPositiveAndBelow (index, dragPoints.size()))
        return;

    auto* p = dragPoints.getUnchecked (index);

    if (useUndo && undoManager != nullptr)
    {
        // The centre is stored, not the corner, because moveTo sets the centre. With the corner,
        // undo would put a 14 pixel point 7 pixels too far up and left.
        const auto old = p->getBounds().getCentre();
        undoManager->perform (new TableAction (this, MovePoint, index, x, y, old.x, old.y, 0.0f, 0.0f));
        return;
    }

    p->moveTo ({ x, y });
    // The lookup table is not refilled at each step of a drag; mouseUp does it once at the end.
    writePointsToTable (false);
    refreshGraph();
    repaint();
}

void TableEditor::bendSegment (int x, int y, float delta, bool useUndo)
{
    // A segment's curve is stored in the point at its right end, so that is the point changed.
    auto* end = findSegmentEndAt (x);

    // A NaN would pass through jlimit unchanged and reach the table, so it is stopped here.
    if (end == nullptr || ! std::isfinite (delta))
        return;

    if (useUndo && undoManager != nullptr)
    {
        undoManager->perform (new TableAction (this, BendCurve, -1, x, y, x, y, delta, -delta));
        return;
    }

    // A tenth of the delta is applied: 0.5 takes a curve from 0.5 to 0.55, and one at 0.98 stops
    // at 1.
    end->curve = juce::jlimit (0.0f, 1.0f, end->curve + delta * 0.1f);
    writePointsToTable (true);
    refreshGraph();
}

void TableEditor::writePointsToTable (bool refillLookupTable)
{
    ByNormalisedX order;
    // A drag can carry a point past its neighbour, so the list is sorted before its order becomes
    // the table's. Indices taken before this call may then mean other points.
    dragPoints.sort (order, true);

    // Fewer than two points (an editor that never had an area) would break the table.
    if (dragPoints.size() < 2)
        return;

    juce::Array<Table::CurvePoint> points;
    points.ensureStorageAllocated (dragPoints.size());

    for (auto* p : dragPoints)
        points.add ({ p->normalisedX, p->normalisedY, p->curve });

    if (auto* t = editedTable.get())
    {
        t->setCurvePoints (points);

        if (refillLookupTable)
            t->fillLookUpTable();
    }
}

int TableEditor::snapToGrid (int x) const
{
    const auto w = (float) getWidth();

    if (w <= 0.0f)
        return x;

    const auto nx = (float) x / w;

    for (auto c : snapPositions)
    {
        // The catch range is 10 pixels to either side. In an editor 200 wide with a position at
        // 0.5, it runs from about 0.45 to 0.55: x 95 becomes 100, x 115 stays as it is.
        const auto lo = c - 10.0f / w;

        if (nx >= lo && nx < juce::jmax (c + 10.0f / w, lo))
            return (int) (w * c);
    }

    return x;
}

TableEditor::DragPoint* TableEditor::findPointAt (int x, int y) const
{
    // getComponentAt is not const in JUCE; it only reads.
    auto* c = const_cast<TableEditor*> (this)->getComponentAt (x, y);

    // Matching against the list filters out hits on the editor itself, which yield null.
    for (auto* p : dragPoints)
        if (p == c)
            return p;

    return nullptr;
}

TableEditor::DragPoint* TableEditor::findSegmentEndAt (int x) const
{
    // Segments are bounded by the left edges of the point components. An x on a shared bound
    // belongs to the segment on its left, and one outside the bounds gives null, which callers
    // treat as no segment.
    for (int i = 0; i < dragPoints.size() - 1; ++i)
        if (dragPoints.getUnchecked (i)->getX() <= x && x <= dragPoints.getUnchecked (i + 1)->getX())
            return dragPoints.getUnchecked (i + 1);

    return nullptr;
}

juce::String TableEditor::getPointText (float x, float y) const
{
    auto* t = editedTable.get();
    // Without a table the plain numbers are shown with two decimals, 0.5 as 0.50.
    const auto xText = t != nullptr ? t->getXValueText (x) : juce::String (x, 2);
    const auto yText = t != nullptr ? t->getYValueText (y) : juce::String (y, 2);
    return xText + " | " + yText;
}

//==================================================================================================

juce::Result TableEditor::checkTableData (const juce::String& text, int maxPoints)
{
    if (text.isEmpty())
        return juce::Result::ok();

    // JUCE's base64 carries 6 bits a character after the "<size>." prefix: a longer text cannot
    // hold maxPoints points, and is refused before anything is decoded.
    const auto maxBytes = (juce::int64) juce::jmax (0, maxPoints) * bytesPerPoint;

    // For 512 points this allows 6144 bytes, thus 8192 characters plus 24, together 8216. The
    // product is formed in 64 bits, so a large maxPoints does not overflow.
    if ((juce::int64) text.length() > maxBytes * 8 / 6 + 24)
        return juce::Result::fail ("Table data with more than " + juce::String (maxPoints) + " points");

    juce::MemoryBlock block;

    if (! DataBase64::decode (text, block))
        return juce::Result::fail ("Not table data");

    // 30 bytes, for example, are two points and 6 bytes left over, and are refused.
    if (block.getSize() % bytesPerPoint != 0)
        return juce::Result::fail ("Table data with a truncated point");

    const auto numPoints = (juce::int64) (block.getSize() / bytesPerPoint);

    if (numPoints < 2)
        return juce::Result::fail ("Table data with fewer than two points");

    // The length test above is only approximate: 513 points encode to 8208 characters and a prefix
    // of 5, which stays under its limit of 8216 for 512 points. The exact count is checked here.
    if (numPoints > maxPoints)
        return juce::Result::fail ("Table data with more than " + juce::String (maxPoints) + " points");

    // The stream reads the block in place, without a copy, so the block must outlive it.
    juce::MemoryInputStream in (block, false);

    for (juce::int64 i = 0; i < numPoints * 3; ++i)
    {
        const auto v = in.readFloat();

        // NaN needs the isfinite test, because both range comparisons are false for it. The point
        // number in the message counts from 0: value 7 belongs to point 2.
        if (! std::isfinite (v) || v < 0.0f || v > 1.0f)
            return juce::Result::fail ("Table data with a value outside 0..1 in point " + juce::String (i / 3));
    }

    return juce::Result::ok();
}

void TableEditor::copyToClipboard()
{
    if (auto* t = editedTable.get())
        juce::SystemClipboard::copyTextToClipboard (t->exportData());
}

void TableEditor::pasteFromClipboard()
{
    if (auto* t = editedTable.get())
    {
        const auto text = juce::SystemClipboard::getTextFromClipboard();
        // The number of points accepted is limited by the size of the table that would receive
        // them.
        lastPasteResult = checkTableData (text, t->getTableSize());

        if (lastPasteResult.wasOk())
            t->restoreData (text);
    }
    else
    {
        lastPasteResult = juce::Result::fail ("No table");
    }

    // Runs after a refused paste too, and does not wait for a change message from the table.
    createDragPointsFromTable();
    refreshGraph();
}

void TableEditor::changeListenerCallback (SafeChangeBroadcaster* b)
{
    // Only the sender's type is tested, as the rebuild reads editedTable and not the sender.
    if (dynamic_cast<Table*> (b) != nullptr)
    {
        createDragPointsFromTable();
        refreshGraph();
    }
    else if (auto* tcb = dynamic_cast<LookupTableProcessor::TableChangeBroadcaster*> (b))
    {
        // The processor reports the table it read last. An index read from another table must not
        // move this ruler.
        if (auto* t = editedTable.get(); t != nullptr && tcb->getLastTable().get() == t)
            setDisplayedIndex (tcb->getLastIndex());
    }
}

void TableEditor::sendTableChangeMessage()
{
    // The editor listens to this table as well, so the call can rebuild the points. Do not use a
    // DragPoint pointer obtained before it without checking.
    if (auto* t = editedTable.get())
        t->sendSynchronousChangeMessage();
}

//==================================================================================================

bool TableEditor::canHandleMouse() const
{
    return isEnabled(); // false as well when any parent is disabled
}

void TableEditor::mouseDown (const juce::MouseEvent& event)
{
    if (! canHandleMouse())
        return;

    takeCopyPasteFocus();

    // Presses on a point arrive in that point's coordinates, through the listener registered in
    // resized, and are converted to the editor's.
    const auto e = event.getEventRelativeTo (this);
    const auto pos = e.getMouseDownPosition();
    auto* p = findPointAt (pos.x, pos.y);

    if (! (e.mods.isRightButtonDown() || e.mods.isCtrlDown()))
    {
        if (p != nullptr)
        {
            grabbedPoint = p;
            // The values are copied first, so that the calls do not depend on the point surviving
            // what a listener does.
            const auto topLeft = p->getPosition();
            const auto nx = p->normalisedX, ny = p->normalisedY;
            listeners.call ([&] (Listener& l) { l.pointGrabbed (topLeft, nx, ny); });
        }
        else
        {
            // Handled twice on the editor's own area: the first call adds the point, the
            // second finds it under the mouse and grabs it.
            insertPoint (snapToGrid (pos.x), pos.y, 0.5f, false, false, true);
        }
    }
    else if (p != nullptr)
    {
        // Deletes p unless it is an edge point, so p must not be used below.
        deletePoint (p);
        sendTableChangeMessage();
    }

    // Without an undo manager, insertPoint has merely added a component, and this call is what
    // brings the new point into the table.
    writePointsToTable (false);
    refreshGraph();
    repaint();
}

void TableEditor::mouseDrag (const juce::MouseEvent& event)
{
    if (! canHandleMouse())
        return;

    auto* p = grabbedPoint.getComponent();

    if (p == nullptr)
        return;

    const auto e = event.getEventRelativeTo (this);
    const auto down = e.getMouseDownPosition();
    // Shift holds x at the place of the press, for a purely vertical drag.
    int x = e.mods.isShiftDown() ? down.x : down.x + e.getDistanceFromDragStartX();
    int y = down.y + e.getDistanceFromDragStartY();

    // Before snapping, x is limited to 1..width - 1 and y to 0..height: in an editor 200 wide, x
    // lies between 1 and 199. A y of 0 gives the value 1, a y equal to the height gives 0.
    x = juce::jmin (x, getWidth() - 1);
    y = juce::jmin (y, getHeight());
    y = juce::jmax (y, 0);
    x = juce::jmax (x, 1);
    x = snapToGrid (x);

    // The index is looked up for each move, since the previous one may have reordered the list.
    // The editor begins no undo transaction itself, so how the steps of a drag are grouped is up
    // to the owner of the undo manager.
    movePoint (dragPoints.indexOf (p), x, y, true);

    // Read again through the safe pointer, as the move may have led to a rebuild that deleted the
    // point.
    if (auto* moved = grabbedPoint.getComponent())
    {
        const auto topLeft = moved->getPosition();
        const auto nx = moved->normalisedX, ny = moved->normalisedY;
        listeners.call ([&] (Listener& l) { l.pointMoved (topLeft, nx, ny); });
    }
}

void TableEditor::mouseUp (const juce::MouseEvent&)
{
    if (! canHandleMouse())
        return;

    grabbedPoint = nullptr;
    // The lookup table is refilled before the message goes out, so listeners of the table find the
    // finished curve.
    writePointsToTable (true);
    sendTableChangeMessage();
    repaint();
    listeners.call ([] (Listener& l) { l.pointReleased(); });
}

void TableEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (! canHandleMouse())
        return;

    const auto pos = event.getEventRelativeTo (this).getMouseDownPosition();
    auto* c = getComponentAt (pos.x, pos.y);

    if (c != this)
    {
        if (auto* p = findPointAt (pos.x, pos.y); p != nullptr && ! p->isStartOrEnd())
        {
            // The component deleted here may be the one the event came from, so neither it nor the
            // event is used afterwards.
            dragPoints.removeObject (p);
            writePointsToTable (true);
        }
    }

    writePointsToTable (false);
    refreshGraph();
    repaint();
}

void TableEditor::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (! canHandleMouse())
        return;

    const auto e = event.getEventRelativeTo (this);
    const auto pos = e.getMouseDownPosition();
    auto* end = findSegmentEndAt (pos.x);

    // With wheel bending switched off, holding Ctrl still bends. Otherwise the event goes on to
    // the parent, in the parent's coordinates, so a surrounding view can scroll.
    if (end == nullptr || (! useMouseWheel && ! e.mods.isCtrlDown()))
    {
        if (auto* parent = getParentComponent())
            parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);

        return;
    }

    const auto endIndex = dragPoints.indexOf (end);
    auto* before = endIndex > 0 ? dragPoints.getUnchecked (endIndex - 1) : nullptr;

    bendSegment (pos.x, pos.y, wheel.deltaY, true);

    if (before != nullptr)
    {
        const auto a = before->getBounds().getCentre(), b = end->getBounds().getCentre();
        // The middle between the two centres: (100, 80) and (200, 20) give (150, 50).
        const juce::Point<int> middle (juce::jmin (a.x, b.x) + std::abs (a.x - b.x) / 2,
                                       juce::jmin (a.y, b.y) + std::abs (a.y - b.y) / 2);
        const auto curve = end->curve;
        listeners.call ([&] (Listener& l) { l.segmentCurveChanged (middle, curve); });
    }

    // Sent last, because the resulting rebuild may delete the points that before and end refer to.
    sendTableChangeMessage();
}

//==================================================================================================

void TableEditor::paint (juce::Graphics& g)
{
    // The weak reference turns null when the table is deleted elsewhere, so this can happen to an
    // editor that had a table.
    if (editedTable == nullptr)
    {
        g.setFont (juce::Font (14.0f));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x7f));
        g.drawText ("No table", getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    if (drawingMethods != nullptr)
        drawingMethods->drawTablePath (g, *this, drawnPath, getLocalBounds().toFloat(), lineThickness);

    // Drawn in paint, so the popup lies beneath the point components, which are painted later.
    if (auto* p = grabbedPoint.getComponent(); p != nullptr && findParentComponentOfClass<ValuePopupHost>() == nullptr)
        paintValuePopup (g, *p);
}

void TableEditor::paintValuePopup (juce::Graphics& g, const DragPoint& p)
{
    const auto text = valueTextFunction ? valueTextFunction (p.normalisedX, p.normalisedY)
                                        : getPointText (p.normalisedX, p.normalisedY);
    const int w = getWidth(), h = getHeight();
    const int boxWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 10;
    const int boxHeight = (int) font.getHeight() + 10;
    const int rw = p.editorArea.getWidth(), rh = p.editorArea.getHeight();

    // Centred on the point, then kept inside the editor: with a width of 300 and a box of 60, a
    // point at 0.95 asks for 255 and gets 240. The inner jmax keeps the upper limit from falling
    // below 0 when the box is wider than the editor.
    const int boxX = juce::jlimit (0, juce::jmax (0, w - boxWidth), (int) ((float) rw * p.normalisedX) - boxWidth / 2);
    // The box starts 20 pixels above the point's centre and is pushed down to 0 at the top, or up
    // at the bottom so that it ends within the height.
    int boxY = (int) ((float) rh * (1.0f - p.normalisedY)) - 20;
    boxY = boxY < 0 ? 0 : juce::jmin (boxY, h - boxHeight);

    const juce::Rectangle<int> box (boxX, boxY, boxWidth, boxHeight);
    g.setColour (findColour (overlayBackgroundColourId));
    g.fillRect (box);
    g.setColour (findColour (overlayTextColourId));
    g.drawRect (box.toFloat(), 1.0f);
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centred, true);

    g.setColour (juce::Colour (0x66555555));
    g.drawLine (0.0f, (float) h, (float) w, (float) h, 1.0f);
}

void TableEditor::paintOverChildren (juce::Graphics& g)
{
    // Drawn after the children, so the points and the ruler do not cover the outline.
    paintOutlineIfSelected (g);
}

void TableEditor::resized()
{
    if (editedTable == nullptr)
        return;

    // Removed first, so repeated resizes leave a single registration. The true adds the events of
    // the child components, which is how presses on points reach the editor; events on its own
    // area arrive twice as a result.
    removeMouseListener (this);
    addMouseListener (this, true);
    ruler->setBounds (getLocalBounds());
    // Points record the editor's area and whole-pixel positions, so a new size requires them to be
    // derived from the table again.
    createDragPointsFromTable();
    refreshGraph();
}
} // namespace ovra
