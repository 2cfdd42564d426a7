#pragma once

#include "ui/floating_tiles/FloatingTileContent.h"
#include "ui/look_and_feel/PopupLookAndFeel.h"
#include "ui/look_and_feel/VqPropertyPanelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
/** The base of the panels that list parameter mappings in a table: an index text, the
    destination, a Normal/Inverted button and two range sliders per row. It owns the table, draws
    the text cells, builds the editing components and turns their edits into the operations below;
    the subclasses say what the rows are and how an edit reaches the engine. Colours and font come
    from the panel's JSON ("ColourData", "Font", "FontSize").

    A subclass constructor sets its component name and calls initTable last. Message thread only:
    the operations below are only called from this class, on the message thread. */
class TableFloatingTileBase : public FloatingTileContent,
                              public juce::Component,
                              public juce::TableListBoxModel
{
public:
    enum ColumnId
    {
        Index = 1,
        Destination,
        Mode,
        Minimum,
        Maximum,
        numColumns = Maximum
    };

    /** One of the range sliders ("Minimum" or "Maximum") of a row. */
    class ValueSliderColumn : public juce::Component,
                              public juce::Slider::Listener
    {
    public:
        explicit ValueSliderColumn (TableFloatingTileBase& owner);
        ~ValueSliderColumn() override;

        /** Shows value inside the full range for the row and column, without notification. */
        void setRowAndColumn (int row, int columnId, double value, juce::NormalisableRange<double> fullRange);

        int getRow() const noexcept { return row; }
        int getColumnId() const noexcept { return columnId; }
        juce::Slider& getSlider() noexcept { return *slider; }

        void resized() override;
        void sliderValueChanged (juce::Slider*) override;

    private:
        TableFloatingTileBase& owner;
        VqPropertyPanelLookAndFeel laf;
        std::unique_ptr<juce::Slider> slider;
        int row = -1;
        int columnId = Minimum;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueSliderColumn)
    };

    /** The "Mode" button of a row: "Normal" or "Inverted". */
    class InvertedButton : public juce::Component,
                           public juce::Button::Listener
    {
    public:
        explicit InvertedButton (TableFloatingTileBase& owner);
        ~InvertedButton() override;

        /** Shows the flag without notification. */
        void setRowAndValue (int row, bool inverted);

        int getRow() const noexcept { return row; }
        juce::TextButton& getButton() noexcept { return *button; }

        void resized() override;
        void buttonClicked (juce::Button*) override;
        void buttonStateChanged (juce::Button*) override {}

    private:
        TableFloatingTileBase& owner;
        VqPropertyPanelLookAndFeel laf;
        std::unique_ptr<juce::TextButton> button;
        int row = -1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InvertedButton)
    };

    explicit TableFloatingTileBase (FloatingTile* parent);
    ~TableFloatingTileBase() override;

    // ------------------------------------------------------------------- what a subclass supplies

    /** Removes the row's mapping from its source. */
    virtual void removeRow (int row) = 0;
    /** Stores a new range; false when the row has no mapping. */
    virtual bool setRangeForRow (int row, juce::NormalisableRange<double> newRange) = 0;
    /** The mapping's range; 0 to 1 without a mapping. */
    virtual juce::NormalisableRange<double> getRangeForRow (int row) const = 0;
    /** Whether the row has a mapping that may be edited. */
    virtual bool isRowInUse (int row) const = 0;
    virtual bool isRowInverted (int row) const = 0;
    /** The full range of the mapped parameter; 0 to 1 without a mapping. */
    virtual juce::NormalisableRange<double> getFullRangeForRow (int row) const = 0;
    virtual void setRowInverted (int row, bool inverted) = 0;
    /** The header text of column 1. */
    virtual juce::String getIndexColumnName() const = 0;
    /** The text of a cell; empty for the component columns. */
    virtual juce::String getCellText (int row, int columnId) const = 0;

    // ------------------------------------------------------------------- panel and table

    void fromDynamicObject (const juce::var& object) override;

    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void deleteKeyPressed (int lastRowSelected) override;

    void resized() override;

    /** A slider moved to v in a range column of row: stores what may be stored and answers the
        value the slider has to show (v when the edit was taken). A minimum at or above the
        maximum, a maximum at or below the minimum, a value that is not finite and any edit of a
        row that is not in use store nothing and answer the stored bound of that column. */
    double applyRangeEdit (int row, int columnId, double v);

    juce::TableListBox& getTable() noexcept { return table; }
    const juce::Font& getTableFont() const noexcept { return tableFont; }
    juce::Colour getRowTextColour() const noexcept { return rowTextColour; }
    juce::Colour getAccentColour() const noexcept { return accentColour; }

    /** The range a row without a mapping answers: 0 to 1, interval 0, skew 1. */
    static juce::NormalisableRange<double> unmappedRange() { return { 0.0, 1.0, 0.0, 1.0, false }; }

    /** Refreshes every row from the source and repaints. */
    void refreshTable();

protected:
    /** Colours, header and columns; the subclass constructor calls it once, last. */
    void initTable();

private:
    juce::Colour rowTextColour { 0x19ffffffu };
    juce::Colour accentColour { 0x7fffffffu };

    // Declared before the table, so that it outlives it: the header never draws with a deleted
    // look-and-feel.
    std::unique_ptr<TableHeaderLookAndFeel> headerLookAndFeel;
    juce::TableListBox table;
    juce::Font tableFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TableFloatingTileBase)
};
} // namespace ovra
