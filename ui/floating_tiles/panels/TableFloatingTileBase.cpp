/*
 * Shows a list of mapped parameters as a table in which the range and direction of each row can be
 * edited. A derived class supplies the rows, texts and ranges; this base builds the columns, the
 * cell components and the editing rules. The table asks for a cell component, which is filled from
 * the row's current data and remembers its row. A user's edit travels back from the cell to the
 * owner, which checks it, stores it through the derived class and, for a slider, returns the value
 * to show. Columns and header exist only after initTable has run.
 */
#include "ui/floating_tiles/panels/TableFloatingTileBase.h"

#include "vq_core/fonts/EmbeddedFonts.h"

#include <cmath>

namespace ovra
{
namespace
{
const juce::Colour selectedRowColour (0x33ffa500u);
const juce::Colour defaultRowTextColour (0x19ffffffu);
const juce::Colour defaultItemColour (0x7fffffffu);

constexpr int headerHeight = 22;
constexpr int sliderTextBoxWidth = 80, sliderTextBoxHeight = 20;

/** A full range a slider can take: a degenerate or non-finite one (a processor may report
    anything) shows 0 to 1 instead of tripping the slider's own checks. */
juce::NormalisableRange<double> sliderRangeFor (juce::NormalisableRange<double> r)
{
    // A range from 20 to 20 fails the last test and is replaced, as is one with an infinite end.
    if (! std::isfinite (r.start) || ! std::isfinite (r.end) || ! (r.end > r.start))
        return TableFloatingTileBase::unmappedRange();

    // An interval of 0 means continuous values, without steps.
    if (! std::isfinite (r.interval) || r.interval < 0.0)
        r.interval = 0.0;

    // A skew factor must be above 0; 1 is the linear scale.
    if (! std::isfinite (r.skew) || ! (r.skew > 0.0))
        r.skew = 1.0;

    return r;
}
} // namespace

//================================================================================= slider column

TableFloatingTileBase::ValueSliderColumn::ValueSliderColumn (TableFloatingTileBase& o)
    : owner (o), slider (std::make_unique<juce::Slider>())
{
    laf.setLabelFont (owner.getTableFont());

    addAndMakeVisible (*slider);
    slider->setLookAndFeel (&laf);
    slider->setSliderStyle (juce::Slider::LinearBar);
    slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, sliderTextBoxWidth, sliderTextBoxHeight);
    slider->setTextBoxIsEditable (true);
    slider->setColour (juce::Slider::backgroundColourId, juce::Colour (0x38ffffffu));
    slider->setColour (juce::Slider::thumbColourId, juce::Colour (0xffeb9463u));
    slider->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff000000u));
    slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x38ffffffu));
    slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff000000u));
    slider->addListener (this);
}

TableFloatingTileBase::ValueSliderColumn::~ValueSliderColumn()
{
    // The slider lets go of the look-and-feel and is deleted here in the body, so it never
    // outlives the laf member it points to, whatever the order of the members.
    slider->removeListener (this);
    slider->setLookAndFeel (nullptr);
    slider.reset();
}

void TableFloatingTileBase::ValueSliderColumn::setRowAndColumn (int newRow, int newColumnId, double value,
                                                                juce::NormalisableRange<double> fullRange)
{
    // The table reuses cell components for other rows while it scrolls, so the position is stored
    // anew on each refresh. An edit goes to the row stored last.
    row = newRow;
    columnId = newColumnId;

    const auto r = sliderRangeFor (fullRange);
    // Range before value: the slider clamps a value to its current range, so the old row's range
    // could cut off the new row's value.
    slider->setRange (r.start, r.end, r.interval);
    slider->setSkewFactor (r.skew, false);
    // Silent, because a notification would reach sliderValueChanged and treat a mere refresh as an
    // edit by the user.
    slider->setValue (value, juce::dontSendNotification);
}

void TableFloatingTileBase::ValueSliderColumn::resized()
{
    slider->setBounds (getLocalBounds().reduced (1));
}

void TableFloatingTileBase::ValueSliderColumn::sliderValueChanged (juce::Slider*)
{
    const double v = slider->getValue();
    // The owner decides what the slider shows. An accepted edit returns v itself, a refused one a
    // different value, which is then written back silently so that this callback does not run
    // again.
    const double shown = owner.applyRangeEdit (row, columnId, v);

    if (shown != v)
        slider->setValue (shown, juce::dontSendNotification);
}

//================================================================================= mode button

TableFloatingTileBase::InvertedButton::InvertedButton (TableFloatingTileBase& o)
    : owner (o), button (std::make_unique<juce::TextButton> ("Inverted"))
{
    laf.setLabelFont (owner.getTableFont());

    addAndMakeVisible (*button);
    button->setLookAndFeel (&laf);
    button->setButtonText ("Inverted");
    button->setTooltip ("Direction Type");
    button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    button->setClickingTogglesState (true);
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x88000000u));
    button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffeb9463u));
    button->setColour (juce::TextButton::textColourOnId, juce::Colour (0xaa000000u));
    button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffeb9463u));
    button->addListener (this);
}

TableFloatingTileBase::InvertedButton::~InvertedButton()
{
    button->removeListener (this);
    button->setLookAndFeel (nullptr);
    button.reset();
}

namespace
{
juce::String modeText (bool inverted) { return inverted ? "Inverted" : "Normal"; }
} // namespace

void TableFloatingTileBase::InvertedButton::setRowAndValue (int newRow, bool inverted)
{
    row = newRow;
    // Silent for the same reason as in the slider cell: only a real click may reach
    // setRowInverted.
    button->setToggleState (inverted, juce::dontSendNotification);
    button->setButtonText (modeText (inverted));
}

void TableFloatingTileBase::InvertedButton::resized()
{
    button->setBounds (getLocalBounds().reduced (1));
}

void TableFloatingTileBase::InvertedButton::buttonClicked (juce::Button*)
{
    // The button toggles itself before it reports the click, so this is already the new state.
    const bool on = button->getToggleState();
    button->setButtonText (modeText (on));
    owner.setRowInverted (row, on);
}

//================================================================================= the table

TableFloatingTileBase::TableFloatingTileBase (FloatingTile* parent)
    : FloatingTileContent (parent),
      table (juce::String(), nullptr),
      tableFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular, 13.0f))
{
}

TableFloatingTileBase::~TableFloatingTileBase()
{
    // The header must drop its look-and-feel before that object is deleted with the other members,
    // and the table must not call a model that is being destroyed.
    table.getHeader().setLookAndFeel (nullptr);
    table.setModel (nullptr);
}

// To be called once, from the derived class and not from this constructor: attaching the model
// makes the table ask for its row count, a virtual call that cannot reach a derived class while
// the base is being built. A second call would add the columns again.
void TableFloatingTileBase::initTable()
{
    addAndMakeVisible (table);
    table.setModel (this);

    rowTextColour = defaultRowTextColour;
    setDefaultPanelColour (bgColour, juce::Colours::transparentBlack);
    setDefaultPanelColour (itemColour1, defaultItemColour);
    setDefaultPanelColour (itemColour2, defaultItemColour);
    setDefaultPanelColour (itemColour3, defaultItemColour);
    setDefaultPanelColour (textColour, defaultRowTextColour);

    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    table.setOutlineThickness (0);

    headerLookAndFeel = std::make_unique<TableHeaderLookAndFeel>();
    table.getHeader().setLookAndFeel (headerLookAndFeel.get());
    table.getHeader().setSize (getWidth(), headerHeight);
    table.setHeaderHeight (headerHeight);

    // Vertical bar only; the wheel may still scroll vertically when the bar is hidden.
    table.getViewport()->setScrollBarsShown (true, false, true, false);

    // The columns are fixed: no resizing, moving or sorting by the user.
    table.getHeader().setInterceptsMouseClicks (false, false);
    table.setMultipleSelectionEnabled (false);

    const auto indexName = getIndexColumnName();
    // Wide enough for the title plus 20 pixels; passing the same width as minimum and maximum
    // fixes the column.
    const int indexWidth = (int) tableFont.getStringWidthFloat (indexName) + 20;
    const int flags = juce::TableHeaderComponent::defaultFlags;
    auto& header = table.getHeader();

    header.addColumn (indexName, Index, indexWidth, indexWidth, indexWidth, flags);
    // The only column without a maximum width (-1), so it takes the space the fixed ones leave.
    // With a header 500 wide and an index column of 50, that is 500 - 50 - 50 - 70 - 70 = 260.
    header.addColumn ("Destination", Destination, 70, 30, -1, flags);
    header.addColumn ("Mode", Mode, 50, 50, 50, flags);
    header.addColumn ("Minimum", Minimum, 70, 70, 70, flags);
    header.addColumn ("Maximum", Maximum, 70, 70, 70, flags);

    header.setStretchToFitActive (true);
}

void TableFloatingTileBase::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    table.setColour (juce::ListBox::backgroundColourId, getPanelColour (bgColour));
    accentColour = getPanelColour (itemColour1);
    rowTextColour = getPanelColour (textColour);
    tableFont = getFont();

    // Null until initTable has made it.
    if (headerLookAndFeel != nullptr)
    {
        headerLookAndFeel->font = tableFont;
        headerLookAndFeel->bgColour = getPanelColour (itemColour1);
        headerLookAndFeel->textColour = getPanelColour (textColour);
    }

    table.getHeader().repaint();
    table.repaint();
}

void TableFloatingTileBase::paintRowBackground (juce::Graphics& g, int, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (selectedRowColour);
}

void TableFloatingTileBase::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    g.setColour (rowTextColour);
    g.setFont (tableFont);
    g.drawText (getCellText (row, columnId), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

juce::Component* TableFloatingTileBase::refreshComponentForCell (int row, int columnId, bool,
                                                                 juce::Component* existing)
{
    // The table owns the component returned. An existing one that is not returned must be deleted
    // here, or it leaks. The cast gives null both for a missing component and for one of another
    // type, and deleting null does nothing.
    if (columnId == Minimum || columnId == Maximum)
    {
        auto* c = dynamic_cast<ValueSliderColumn*> (existing);

        if (c == nullptr)
        {
            delete existing;
            c = new ValueSliderColumn (*this);
        }

        const auto range = getRangeForRow (row);
        const auto full = getFullRangeForRow (row);
        auto& s = c->getSlider();
        // Set on every refresh, not just on creation, so a reused cell picks up the current panel
        // colours.
        s.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
        s.setColour (juce::Slider::thumbColourId, accentColour);
        s.setColour (juce::Slider::textBoxTextColourId, rowTextColour);
        c->setRowAndColumn (row, columnId, columnId == Maximum ? range.end : range.start, full);
        return c;
    }

    if (columnId == Mode)
    {
        auto* b = dynamic_cast<InvertedButton*> (existing);

        if (b == nullptr)
        {
            delete existing;
            b = new InvertedButton (*this);
        }

        auto& button = b->getButton();
        button.setColour (juce::TextButton::buttonOnColourId, accentColour);
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button.setColour (juce::TextButton::textColourOnId, rowTextColour);
        button.setColour (juce::TextButton::textColourOffId, rowTextColour);
        b->setRowAndValue (row, isRowInverted (row));
        return b;
    }

    // The text columns have none; one handed back for them is ours to delete.
    delete existing;
    return nullptr;
}

double TableFloatingTileBase::applyRangeEdit (int row, int columnId, double v)
{
    if (columnId != Minimum && columnId != Maximum)
        return v;

    // Read afresh so that the limit not being edited is written back unchanged.
    auto range = getRangeForRow (row);
    const bool isMinimum = columnId == Minimum;
    const double stored = isMinimum ? range.start : range.end;

    // A row without a mapping that may be edited keeps what it shows from its source.
    if (! isRowInUse (row) || ! std::isfinite (v))
        return stored;

    if (isMinimum)
    {
        // Equal limits are refused too, so a stored edit leaves the minimum below the maximum.
        // With 0.2 to 0.6, a minimum of 0.9 returns 0.6 for the slider and stores nothing; 0.4
        // goes on to be stored as 0.4 to 0.6.
        if (v >= range.end)
            return range.end;

        range.start = v;
    }
    else
    {
        // The mirrored rule: with 0.2 to 0.6, a maximum of 0.1 returns 0.2 and stores nothing.
        if (v <= range.start)
            return range.start;

        range.end = v;
    }

    // When the derived class refuses the range, the slider goes back to the limit read above.
    return setRangeForRow (row, range) ? v : stored;
}

void TableFloatingTileBase::deleteKeyPressed (int lastRowSelected)
{
    if (isRowInUse (lastRowSelected))
        removeRow (lastRowSelected);

    refreshTable();
}

void TableFloatingTileBase::refreshTable()
{
    // Rereads the row count and refreshes the cell components through refreshComponentForCell; a
    // repaint alone would leave sliders and buttons at their old values.
    table.updateContent();
    repaint();
}

void TableFloatingTileBase::resized()
{
    table.setBounds (0, 0, getWidth(), getHeight());
}
} // namespace ovra
