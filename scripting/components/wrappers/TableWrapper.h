#pragma once

#include "scripting/components/ScriptTable.h"
#include "scripting/components/wrappers/ScriptCreatedComponentWrapper.h"
#include "ui/widgets/TableEditor.h"

#include <memory>

namespace ovra
{
namespace ScriptCreatedComponentWrappers
{
/** Shows a script table in a table editor: the table of the data object it refers to, else its
    own or connected table; colours, flat look, snap positions and the connected processor's ruler
    follow the properties. Grabbing or moving a point and bending a segment show the value popup
    with the script's popup text (or the editor's own "x | y"), which goes 200 ms after the edit.

    When the global look-and-feel draws table editors, the editor draws through it, asked anew at
    every drawing: the global look-and-feel may be replaced (and deleted) while the editor lives.

    Message thread only. */
class TableWrapper : public ScriptCreatedComponentWrapper,
                     public TableEditor::Listener
{
public:
    using ScriptTable = ScriptingApi::Content::ScriptTable;

    TableWrapper (ScriptContentComponent* contentComponent, ScriptTable* table, int index);
    ~TableWrapper() override;

    void updateComponent (int propertyIndex, juce::var newValue) override;
    void updateComponent() override;

    /** How long a copy of the snap values waits for a busy script lock before it tries again. */
    static constexpr int snapRetryMs = 30;

    /** Connects the editor to the current processor, snap values and table. */
    void updateConnectedTable();

    /** The script's snap values into the editor (later, when the script lock is busy). */
    void updateSnapPositions();

    /** The script's popup text for a point (x, y normalised), or the editor's default text when
        there is no popup function, the script lock is busy or the call failed. Never waits for
        the script lock. */
    juce::String getTextForTablePopup (float x, float y);

    void pointGrabbed (juce::Point<int> position, float x, float y) override;
    void pointMoved (juce::Point<int> position, float x, float y) override;
    void pointReleased() override;
    void segmentCurveChanged (juce::Point<int> position, float curve) override;

    juce::Point<int> getValuePopupPosition (juce::Rectangle<int> controlBounds) const override;
    juce::String getTextForValuePopup() override { return popupText; }

    TableEditor* getEditor() const;

private:
    /** Forwards to the global look-and-feel's table drawing while it has one, else to the
        editor's own look-and-feel. */
    class GlobalTableDrawing;

    ScriptTable* getScriptTable() const;

    juce::String popupText;
    juce::Point<int> popupPosition;
    std::unique_ptr<GlobalTableDrawing> globalDrawing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableWrapper)
};
} // namespace ScriptCreatedComponentWrappers
} // namespace ovra
