/*
 * Connects a table editor widget to the table a script component currently refers to, and moves
 * listeners over when that table changes. Property changes arrive by index, while a full refresh
 * only renews the connection. Snap values and popup text belong to the script, so they are read
 * under the script lock, which is only ever tried and never waited for. A busy lock leads to a
 * later retry for the snap values and to the editor's own text for the popup. Edit callbacks store
 * a text and a position first, and the value popup then picks both up from the wrapper.
 */
#include "scripting/components/wrappers/TableWrapper.h"

#include "devtools/profiler/RealPaintProfiler.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/engine/ScriptCallArguments.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "ui/floating_tiles/ColourFromVar.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_core/threading/LockHelpers.h"

namespace ovra::ScriptCreatedComponentWrappers
{
using ST = ScriptingApi::Content::ScriptTable;

class TableWrapper::GlobalTableDrawing : public TableEditor::LookAndFeelMethods
{
public:
    explicit GlobalTableDrawing (MainController& m) : mc (m) {}

    void drawTablePath (juce::Graphics& g, TableEditor& e, juce::Path& path, juce::Rectangle<float> area, float thickness) override
    {
        if (auto* m = methodsFor (e))
            m->drawTablePath (g, e, path, area, thickness);
    }

    void drawTablePoint (juce::Graphics& g, TableEditor& e, juce::Rectangle<float> area, bool isEdge, bool isHover, bool isDragged) override
    {
        if (auto* m = methodsFor (e))
            m->drawTablePoint (g, e, area, isEdge, isHover, isDragged);
    }

    void drawTableRuler (juce::Graphics& g, TableEditor& e, juce::Rectangle<float> area, float thickness, double position) override
    {
        if (auto* m = methodsFor (e))
            m->drawTableRuler (g, e, area, thickness, position);
    }

private:
    // Looked up again for each drawing call, so no pointer to a look-and-feel is kept that could
    // be deleted in between. The comparison with this object prevents endless recursion in case
    // the editor's look-and-feel were this forwarder. A null result means the drawing call does
    // nothing.
    TableEditor::LookAndFeelMethods* methodsFor (TableEditor& e) const
    {
        if (auto* global = dynamic_cast<TableEditor::LookAndFeelMethods*> (&mc.getGlobalLookAndFeel()))
            return global;

        auto* own = dynamic_cast<TableEditor::LookAndFeelMethods*> (&e.getLookAndFeel());
        return own != this ? own : nullptr;
    }

    MainController& mc;
};

namespace
{
Table* tableToShow (ST* st) { return st != nullptr ? st->getTable() : nullptr; }

MainController* mainControllerOf (ScriptingApi::Content::ScriptComponent* sc)
{
    return sc != nullptr ? sc->getMainControllerOfContent() : nullptr;
}
} // namespace

// setComponent() has to come before updateConnectedTable() and initAllProperties(), because both
// work through getEditor(), which finds nothing until then. Without a main controller the editor
// gets no undo manager and no global drawing.
TableWrapper::TableWrapper (ScriptContentComponent* cc, ScriptTable* table, int i) : ScriptCreatedComponentWrapper (cc, i)
{
    auto* mc = mainControllerOf (table);
    auto* editor = new juce::RealPaintProfiler::Profiled<TableEditor> (mc != nullptr ? mc->getControlUndoManager() : nullptr, tableToShow (table));
    editor->setName (table->getName().toString());
    editor->setValueTextFunction ([this] (float x, float y) { return getTextForTablePopup (x, y); });

    // Whether the forwarding object exists is decided once, here; what it forwards to is decided
    // at every drawing.
    if (mc != nullptr && dynamic_cast<TableEditor::LookAndFeelMethods*> (&mc->getGlobalLookAndFeel()) != nullptr)
    {
        globalDrawing = std::make_unique<GlobalTableDrawing> (*mc);
        editor->setDrawingMethods (globalDrawing.get());
    }

    table->addChangeListener (editor);
    setComponent (editor);
    editor->addEditListener (this);

    updateConnectedTable();
    initAllProperties();
}

TableWrapper::~TableWrapper()
{
    if (auto* editor = getEditor())
    {
        // globalDrawing is a member of this class and is destroyed before the base class, so the
        // editor's pointer to it has to be cleared first.
        editor->setDrawingMethods (nullptr);
        editor->removeEditListener (this);

        // The editor was registered by raw pointer in the constructor, and the script table can
        // outlive it, so the registration has to end here.
        if (auto* st = getScriptTable())
            st->removeChangeListener (editor);
    }
}

TableEditor* TableWrapper::getEditor() const { return dynamic_cast<TableEditor*> (getComponent()); }

ST* TableWrapper::getScriptTable() const { return dynamic_cast<ST*> (getScriptComponent()); }

void TableWrapper::updateConnectedTable()
{
    auto* editor = getEditor();
    auto* st = getScriptTable();

    if (editor == nullptr || st == nullptr)
        return;

    // The connected processor while it lives, else the interface's own processor for a table
    // that lives elsewhere; one that is no lookup-table processor connects nothing.
    editor->connectToProcessor (dynamic_cast<Processor*> (st->getTableProcessor()));
    updateSnapPositions();

    auto* wanted = st->getTable();

    // The same table needs no new setTable(), so a refresh that changes nothing leaves the
    // editor's points alone. The processor and snap positions above are renewed in either case.
    if (wanted == editor->getEditedTable())
        return;

    // The old table would otherwise keep rebuilding the editor from the new one on its changes.
    if (auto* old = editor->getEditedTable())
        old->removeChangeListener (editor);

    // The table may be null here, which leaves the editor without one.
    editor->setTable (wanted);
}

void TableWrapper::updateComponent (int propertyIndex, juce::var newValue)
{
    ScriptCreatedComponentWrapper::updateComponent (propertyIndex, newValue);

    auto* editor = getEditor();
    auto* st = getScriptTable();

    if (editor == nullptr || st == nullptr)
        return;

    const auto setColour = [editor] (int id, const juce::var& v)
    {
        editor->setColour (id, getColourFromVar (v));
        editor->repaint();
    };

    switch (propertyIndex)
    {
        case ST::tooltip: editor->setTooltip (newValue.toString()); break;
        case ST::bgColour: setColour (TableEditor::backgroundColourId, newValue); break;
        case ST::itemColour: setColour (TableEditor::fillColourId, newValue); break;
        case ST::itemColour2: setColour (TableEditor::lineColourId, newValue); break;
        case ST::processorId:
        case ST::tableIndex: updateConnectedTable(); break;
        // The table announces new snap values (and a new popup function) under this index: no
        // snap property exists, and reconnecting would rebuild the points.
        case ST::parameterId: updateSnapPositions(); break;
        case ST::customColours: editor->setUseFlatDesign ((bool) newValue); break;
        default: break;
    }
}

// Colours, tooltip and flat design are not touched here; they reach the editor through the indexed
// overload.
void TableWrapper::updateComponent() { updateConnectedTable(); }

void TableWrapper::updateSnapPositions()
{
    auto* editor = getEditor();
    auto* st = getScriptTable();
    auto* mc = mainControllerOf (st);

    if (editor == nullptr || st == nullptr || mc == nullptr)
        return;

    // The script sets the values under the script lock, on its own thread: they are copied under
    // it too. While it is busy the copy is tried again a little later (the editor, which this
    // wrapper owns, tells whether the wrapper still exists).
    const juce::GenericScopedTryLock<juce::CriticalSection> tl (LockHelpers::getLockUnchecked (mc, LockHelpers::ScriptLock));

    if (! tl.isLocked())
    {
        juce::Component::SafePointer<TableEditor> alive (editor);
        // Each failed try schedules the next one. With a script that holds the lock for 100 ms,
        // the tries come at about 0, 30, 60, 90 and 120 ms, and the last one succeeds. The timer
        // calls back on the message thread, where the editor is deleted too, so the check and the
        // call cannot be separated by its deletion.
        juce::Timer::callAfterDelay (snapRetryMs, [this, alive]
        {
            if (alive != nullptr)
                updateSnapPositions();
        });
        return;
    }

    // The try lock stays held until the method ends, so the script cannot change the values during
    // the copy.
    const auto values = st->getSnapValues();
    editor->setSnapPositions (values);
}

juce::String TableWrapper::getTextForTablePopup (float x, float y)
{
    auto* st = getScriptTable();
    auto* editor = getEditor();
    // Captures by reference, so it must not be kept beyond this call.
    const auto defaultText = [&] { return editor != nullptr ? editor->getPointText (x, y) : juce::String(); };

    auto* jp = getConnectedJavascriptProcessor();
    auto* mc = mainControllerOf (st);

    if (st == nullptr || jp == nullptr || mc == nullptr)
        return defaultText();

    // A busy script (compiling, running a callback) keeps its lock: the editor's own text shows
    // instead of the message thread waiting, and no interpreter is entered twice. The function
    // is read under the lock too, as the script sets it under it.
    const juce::GenericScopedTryLock<juce::CriticalSection> tl (LockHelpers::getLockUnchecked (mc, LockHelpers::ScriptLock));

    if (! tl.isLocked())
        return defaultText();

    const auto function = st->getPopupFunction();
    auto* engine = jp->getScriptEngine();

    if (engine == nullptr || ! OvraJavascriptEngine::isJavascriptFunction (function))
        return defaultText();

    const juce::var args[2] = { (double) x, (double) y };
    auto r = juce::Result::ok();
    // An error in the script function ends up in r instead of being shown as popup text, and the
    // editor's default text takes its place.
    const auto result = engine->callExternalFunction (function, ScriptCallArguments (juce::var (st), args, 2), &r);

    return r.wasOk() ? result.toString() : defaultText();
}

// ------------------------------------------------------------------------------------ value popup

void TableWrapper::pointGrabbed (juce::Point<int> position, float x, float y)
{
    popupPosition = position.translated (0, -20);
    // The text is made before showValuePopup(), because a new popup asks for it in its constructor
    // and takes its size from it.
    popupText = getTextForTablePopup (x, y);

    if (getScriptTable() != nullptr)
        showValuePopup();
}

void TableWrapper::pointMoved (juce::Point<int> position, float x, float y)
{
    if (getScriptTable() != nullptr)
    {
        popupText = getTextForTablePopup (x, y);
        showValuePopup();
    }

    // Stored before the update, since getValuePopupPosition() computes from this member. Points
    // get their popup 20 pixels higher, so that it does not cover them.
    popupPosition = position.translated (0, -20);
    updateValuePopupPosition();
}

void TableWrapper::pointReleased() { hideValuePopupLater(); }

void TableWrapper::segmentCurveChanged (juce::Point<int> position, float curve)
{
    popupPosition = position;
    // The curve is shown as a rounded percentage: 0.256 becomes "26%". Hiding is requested
    // straight after showing, so the popup goes away without a pointReleased() call.
    popupText = juce::String (juce::roundToInt (curve * 100.0f)) + "%";
    showValuePopup();
    hideValuePopupLater();
}

juce::Point<int> TableWrapper::getValuePopupPosition (juce::Rectangle<int> controlBounds) const
{
    // Adds the control's origin to the stored point, which is relative to the editor. A point
    // grabbed at (40, 60) is stored as (40, 40); with the control at (100, 200) the popup goes to
    // (140, 240).
    return popupPosition + controlBounds.getTopLeft();
}
} // namespace ovra::ScriptCreatedComponentWrappers
