#pragma once

#include "ui/widgets/CopyPasteTarget.h"
#include "ui/widgets/WeakListenerList.h"
#include "vq_core/data/MidiTable.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ovra
{
class Processor;

/** Shows and edits one Table: its points as draggable children, its curve, a ruler at the
    table's current input value and a value popup while a point is dragged. A press on empty
    space adds a point, a drag moves it, a right-click or ctrl-click removes one, a double-click
    removes one without undo, and the wheel bends the segment under the mouse. Every edit is
    written into the Table at once, optionally through an undo manager.

    The Table stays the truth: the editor rebuilds its points from it on every resize, on every
    change message of the Table (those it sends itself on mouse up and wheel included) and after
    a paste. All drawing goes through LookAndFeelMethods.

    Owned by whoever shows it (the script table wrapper, editor panels). Message thread only. */
class TableEditor : public juce::Component,
                    public juce::SettableTooltipClient,
                    public SafeChangeListener,
                    public CopyPasteTarget,
                    public Table::Updater::Listener
{
public:
    enum ColourIds
    {
        backgroundColourId = 1024,       ///< background (flat look)
        lineColourId = 1025,             ///< curve line and points (flat look)
        fillColourId = 1026,             ///< area under the curve (flat look)
        rulerColourId = 1027,            ///< ruler line (flat look)
        overlayTextColourId = 1028,      ///< value popup text and frame
        overlayBackgroundColourId = 1029 ///< value popup background
    };

    /** Kinds of TableAction. */
    enum EditAction
    {
        AddPoint = 0,
        MovePoint = 2,
        BendCurve = 3
    };

    /** The drawing of the editor, its points and its ruler. The flat and the default table
        look-and-feels implement it; so can a global look-and-feel (see setDrawingMethods). */
    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods();
        virtual void drawTablePath (juce::Graphics&, TableEditor&, juce::Path& path, juce::Rectangle<float> area,
                                    float lineThickness) = 0;
        virtual void drawTablePoint (juce::Graphics&, TableEditor&, juce::Rectangle<float> pointArea, bool isEdge,
                                     bool isHover, bool isDragged) = 0;
        virtual void drawTableRuler (juce::Graphics&, TableEditor&, juce::Rectangle<float> area, float lineThickness,
                                     double rulerPosition) = 0;
    };

    /** Fills with colour 1024, fills the curve with 1026, strokes it with 1025; rounded points in
        1025; the ruler line in 1027 (colours of the editor). */
    class FlatTableLookAndFeel : public juce::LookAndFeel_V3,
                                 public LookAndFeelMethods
    {
    public:
        void drawTablePath (juce::Graphics&, TableEditor&, juce::Path&, juce::Rectangle<float>, float) override;
        void drawTablePoint (juce::Graphics&, TableEditor&, juce::Rectangle<float>, bool, bool, bool) override;
        void drawTableRuler (juce::Graphics&, TableEditor&, juce::Rectangle<float>, float, double) override;
    };

    /** The framework's look in fixed colours: the curve drawn with borders (drawPathWithBorders),
        translucent rounded points, and a faint band with a thin line as the ruler. */
    class OvraTableLookAndFeel : public juce::LookAndFeel_V3,
                                 public LookAndFeelMethods
    {
    public:
        void drawTablePath (juce::Graphics&, TableEditor&, juce::Path&, juce::Rectangle<float>, float) override;
        void drawTablePoint (juce::Graphics&, TableEditor&, juce::Rectangle<float>, bool, bool, bool) override;
        void drawTableRuler (juce::Graphics&, TableEditor&, juce::Rectangle<float>, float, double) override;
    };

    /** Told about edits made with the mouse. position is the top-left corner of the point's
        component in the editor, x and y its normalised values. Message thread. */
    class Listener
    {
    public:
        virtual ~Listener();
        virtual void pointGrabbed (juce::Point<int> position, float x, float y);
        virtual void pointReleased();
        virtual void pointMoved (juce::Point<int> position, float x, float y);
        virtual void segmentCurveChanged (juce::Point<int> position, float curve);

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** An ancestor that shows the grabbed point's values itself (the script interface, through
        the listeners): the editor then draws no value popup. */
    class ValuePopupHost
    {
    public:
        virtual ~ValuePopupHost();
    };

    /** One graph point: a square child centred on the point's pixel position. */
    class DragPoint : public juce::Component
    {
    public:
        DragPoint (bool isStart, bool isEnd, float curve, juce::Rectangle<int> editorArea);
        ~DragPoint() override;

        /** Takes new edge flags, curve and editor area (a rebuild that reuses the point). */
        void reset (bool isStart, bool isEnd, float curve, juce::Rectangle<int> editorArea);

        /** Edge points keep their x; y becomes 1 - y / recorded height; re-centres. */
        void moveTo (juce::Point<int> newPosition);
        /** Centres the component on the normalised position in the recorded area. */
        void updatePosition();

        bool isStartOrEnd() const noexcept { return isStart || isEnd; }

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        bool isStart, isEnd;
        juce::Rectangle<int> editorArea;
        float normalisedX = 0.0f, normalisedY = 0.0f;
        float curve = 0.5f;
        bool hover = false;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragPoint)
    };

    /** A child that covers the editor, lets every click through and marks the input value. */
    class Ruler : public juce::Component
    {
    public:
        Ruler();
        ~Ruler() override;

        void paint (juce::Graphics&) override;

        double getValue() const noexcept { return value; }
        /** Stores the value and repaints when it differs; false when it did not. */
        bool setValue (double newValue);

    private:
        double value = 0.0;
        juce::uint32 lastValueChange = 0, lastRepaint = 0; // milliseconds, set at construction

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Ruler)
    };

    /** An undoable edit of the editor's points. perform and undo do nothing and report false once
        the editor is gone. Neither size nor coalescing. */
    class TableAction : public juce::UndoableAction
    {
    public:
        TableAction (TableEditor* editor, int kind, int index, int x, int y, int oldX, int oldY, float curve,
                     float oldCurve);

        bool perform() override;
        bool undo() override;

    private:
        juce::Component::SafePointer<TableEditor> editor;
        const int kind, index, x, y, oldX, oldY;
        const float curve, oldCurve;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableAction)
    };

    using ValueTextFunction = std::function<juce::String (float x, float y)>;

    /** undoManager and table may be null; without a table the editor edits its stand-by table. */
    TableEditor (juce::UndoManager* undoManager, Table* table);
    ~TableEditor() override;

    /** A new flat (true) or default (false) table look-and-feel, owned in place of the old one and
        used for drawing unless drawing methods were supplied from outside. */
    void setUseFlatDesign (bool useFlat);

    /** Drawing methods supplied from outside (the global look-and-feel when it implements them);
        setUseFlatDesign leaves them alone afterwards. Null goes back to the own look-and-feel. */
    void setDrawingMethods (LookAndFeelMethods* methods);
    LookAndFeelMethods* getDrawingMethods() const noexcept { return drawingMethods; }

    void setValueTextFunction (ValueTextFunction f) { valueTextFunction = std::move (f); }

    /** Edits another table (registering with it; the previous one is not unregistered from). */
    void setTable (Table* newTable);
    Table* getEditedTable() const noexcept { return editedTable.get(); }

    /** Moves the ruler with the processor's table reads; null disconnects. */
    void connectToProcessor (Processor* p);

    /** Replaces the snap positions with the array's elements as floats; no array: untouched. */
    void setSnapPositions (const juce::var& positions);

    void addEditListener (Listener* l);
    void removeEditListener (Listener* l);

    /** Moves the ruler to the input value (repaints the ruler only when it changed). */
    void setDisplayedIndex (float value);
    void displayIndexChanged (float value) override { setDisplayedIndex (value); }
    double getDisplayedIndex() const noexcept { return ruler->getValue(); }

    void createDragPointsFromTable();
    void refreshGraph();

    void insertPoint (int x, int y, float curve, bool isStart, bool isEnd, bool useUndo);
    void deletePoint (DragPoint* p);
    void movePoint (int index, int x, int y, bool useUndo);
    void bendSegment (int x, int y, float delta, bool useUndo);
    void writePointsToTable (bool refillLookupTable);

    int snapToGrid (int x) const;
    DragPoint* findPointAt (int x, int y) const;
    DragPoint* findSegmentEndAt (int x) const;

    /** The Table's x and y texts joined by " | ". */
    juce::String getPointText (float x, float y) const;

    /** The text a paste would restore, checked: empty (the default table) or whole points, at
        least two and at most maxPoints, every value finite and within 0..1. */
    static juce::Result checkTableData (const juce::String& text, int maxPoints);

    juce::String getCopyTypeName() const override { return "Table Data"; }
    void copyToClipboard() override;
    /** Restores the clipboard text into the Table when checkTableData accepts it; refused text
        leaves the Table as it is (getLastPasteResult says why). Then rebuilds. */
    void pasteFromClipboard() override;
    juce::Result getLastPasteResult() const { return lastPasteResult; }

    void changeListenerCallback (SafeChangeBroadcaster* b) override;

    void setUseMouseWheel (bool shouldBend) noexcept { useMouseWheel = shouldBend; }
    void setLineThickness (float t) noexcept { lineThickness = t; }
    float getLineThickness() const noexcept { return lineThickness; }
    void setFont (const juce::Font& f) { font = f; }
    const juce::Font& getFont() const noexcept { return font; }

    int getNumDragPoints() const noexcept { return dragPoints.size(); }
    DragPoint* getDragPoint (int index) const noexcept { return dragPoints[index]; }
    DragPoint* getGrabbedPoint() const noexcept { return grabbedPoint.getComponent(); }
    const juce::Path& getDrawnPath() const noexcept { return drawnPath; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    bool canHandleMouse() const;
    void sendTableChangeMessage();
    void paintValuePopup (juce::Graphics& g, const DragPoint& p);

    // Declared first, destroyed last: the children still draw through it while they go.
    std::unique_ptr<juce::LookAndFeel> ownLookAndFeel;

    ValueTextFunction valueTextFunction;
    bool externalDrawing = false;
    LookAndFeelMethods* drawingMethods = nullptr;
    juce::WeakReference<Table> editedTable;
    MidiTable standByTable;
    juce::Font font;
    bool useMouseWheel = true;
    juce::WeakReference<Processor> connectedProcessor;
    juce::Path drawnPath;
    juce::OwnedArray<DragPoint> dragPoints;
    juce::Component::SafePointer<DragPoint> grabbedPoint;
    juce::UndoManager* undoManager;
    std::unique_ptr<Ruler> ruler;
    float lineThickness = 2.0f;
    juce::Array<float> snapPositions;
    WeakListenerList<Listener> listeners;
    juce::Result lastPasteResult = juce::Result::ok();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableEditor)
};
} // namespace ovra
