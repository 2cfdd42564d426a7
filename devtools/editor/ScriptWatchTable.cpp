/*
 * Keeps three lists in step for a table of script values. `rows` holds a text copy of the
 * provider's entries at the same indices, `shownRows` maps a visible line to an index in `rows`,
 * and `changedRows` carries one mark per visible line. A rebuild fills `rows`, filtering then
 * derives the other two, and the timer updates values and marks in between. Cell text is painted
 * from the copies, while clicks go back to the provider with the mapped index, so the numbering of
 * `rows` must match the provider's.
 */
#include "devtools/editor/ScriptWatchTable.h"

#include "ui/look_and_feel/PresetBrowserLookAndFeel.h"
#include "vq_core/fonts/EmbeddedFonts.h"

namespace ovra
{
namespace
{
const juce::Colour changedValueColour (0xffff4500);

juce::Font oxygen (float height) { return EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular, height); }
} // namespace

ScriptWatchTable::ScriptWatchTable() : ApiComponentBase (nullptr)
{
    setName ("Watch Script Variable");

    searchField = std::make_unique<juce::TextEditor>();
    searchField->setColour (juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    searchField->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
    searchField->setFont (oxygen (13.0f));
    searchField->addListener (this);
    addAndMakeVisible (*searchField);

    list = std::make_unique<juce::TableListBox>();
    list->setModel (this);
    list->setColour (juce::ListBox::backgroundColourId, juce::Colour (0x04ffffff));
    list->getViewport()->setScrollBarsShown (true, false);
    // The second argument includes nested children, so clicks that land on the list's row
    // components also reach mouseDown and mouseDoubleClick here.
    list->addMouseListener (this, true);

    auto& header = list->getHeader();
    header.setLookAndFeel (&headerLookAndFeel);
    list->setHeaderHeight (headerHeight);
    header.setStretchToFitActive (true);

    const int flags = juce::TableHeaderComponent::visible;
    // The ids 1 to 4 are what paintCell and layOutColumns go by. The first two columns have equal
    // minimum and maximum widths and so stay fixed; -1 means no upper limit.
    header.addColumn ("Type", 1, 30, 30, 30, flags);
    header.addColumn ("Data Type", 2, 100, 100, 100, flags);
    header.addColumn ("Name", 3, 100, 60, -1, flags);
    header.addColumn ("Value", 4, 180, 150, -1, flags);

    addAndMakeVisible (*list);

    rebuildLines();
}

ScriptWatchTable::~ScriptWatchTable()
{
    // Both callback sources are stopped first, because either one would use the list and search
    // field released below.
    stopTimer();
    rebuilder.cancelPendingUpdate();

    if (list != nullptr)
    {
        list->removeMouseListener (this);
        // The header holds a pointer to a look and feel that is a member of this object, so the
        // link is cut before either goes away.
        list->getHeader().setLookAndFeel (nullptr);
        list->setModel (nullptr);
    }

    list.reset();
    searchField.reset();
    deregisterAtHolder();
}

ApiProviderBase* ScriptWatchTable::getProvider() const
{
    if (auto* h = getHolder())
        return h->getProviderBase();

    return nullptr;
}

void ScriptWatchTable::setHolder (ApiProviderBase::Holder* newHolder)
{
    // Deregistering has to come before the assignment, since afterwards the old holder is no
    // longer reachable through the member.
    deregisterAtHolder();
    holder = newHolder;
    registerAtHolder();

    setName ("Watch Script Variable");

    if (newHolder != nullptr)
    {
        rebuildLines();
        startTimer (refreshIntervalMs);
    }
    else
    {
        rows.clear();
        shownRows.clear();
        changedRows.clear();
        // The lists are emptied before this call because it makes the list ask getNumRows again,
        // which now answers 0.
        list->updateContent();
        stopTimer();
        repaint();
    }

    if (auto* parent = getParentComponent())
        parent->repaint();
}

void ScriptWatchTable::rebuildLines()
{
    rows.clear();

    auto* provider = getProvider();

    if (provider == nullptr)
    {
        shownRows.clear();
        changedRows.clear();
        list->updateContent();
        return;
    }

    const int n = provider->getNumDebugObjects();
    // A negative count would turn into a huge size in the cast, so it is raised to 0 first.
    rows.reserve ((size_t) juce::jmax (0, n));

    for (int i = 0; i < n; ++i)
    {
        Row r;

        if (auto* info = provider->getDebugInformation (i))
        {
            r.kind = info->getType();
            r.dataType = info->getTextForDataType();
            r.name = info->getTextForName();
            r.value = info->getTextForValue();
        }

        // An entry without information still gets a blank row. Leaving it out would shift the
        // later rows, and refreshes and clicks would then reach the wrong provider entry.
        rows.push_back (std::move (r));
    }

    applySearchTerm();
}

void ScriptWatchTable::applySearchTerm()
{
    const auto term = searchField->getText();

    shownRows.clear();

    for (int i = 0; i < (int) rows.size(); ++i)
        if (term.isEmpty() || rows[(size_t) i].name.contains (term))
            shownRows.push_back (i);

    // The marks belong to shown-row numbers, which have just changed meaning.
    changedRows.assign (shownRows.size(), false);

    list->updateContent();
    layOutColumns();

    // The 24 is the search strip above the list, as in resized. Three rows of 22 pixels give 22 +
    // 66 + 24 = 112.
    if (fitToContent)
        setBounds (getX(), getY(), getWidth(), headerHeight + (int) shownRows.size() * list->getRowHeight() + 24);

    repaint();
}

// Compares fresh value texts with the copies in `rows` and stores the new ones, so a mark means
// "differs from the last read". Rows hidden by the filter are not read; they keep their old text
// and are compared with it once they are shown again. Kind, data type and name change only in
// rebuildLines.
void ScriptWatchTable::refreshChangedValues()
{
    auto* provider = getProvider();

    if (provider == nullptr)
        return;

    const auto previous = changedRows;
    std::vector<bool> changed (shownRows.size(), false);
    bool any = false;

    for (size_t i = 0; i < shownRows.size(); ++i)
    {
        const int m = shownRows[i];

        if (! juce::isPositiveAndBelow (m, (int) rows.size()))
            continue;

        if (auto* info = provider->getDebugInformation (m))
        {
            auto value = info->getTextForValue();
            auto& row = rows[(size_t) m];

            if (value != row.value)
            {
                row.value = std::move (value);
                changed[i] = true;
                any = true;
            }
        }
    }

    changedRows = std::move (changed);

    // Both conditions are needed. If a value goes from 1 to 2 and then stays, the first pass
    // repaints because of `any`; the second finds no change, but the mark has gone and the normal
    // colour must be drawn. A value that changes in two passes running leaves equal marks, yet its
    // new text needs painting.
    if (any || changedRows != previous)
        repaint();
}

// The pointer refers into `rows` and is valid only until the next rebuild. Null means that the
// line is out of range, which callers must check.
const ScriptWatchTable::Row* ScriptWatchTable::getShownRow (int shownIndex) const
{
    if (! juce::isPositiveAndBelow (shownIndex, (int) shownRows.size()))
        return nullptr;

    const int m = shownRows[(size_t) shownIndex];
    return juce::isPositiveAndBelow (m, (int) rows.size()) ? &rows[(size_t) m] : nullptr;
}

bool ScriptWatchTable::isShownRowChanged (int shownIndex) const noexcept
{
    return juce::isPositiveAndBelow (shownIndex, (int) changedRows.size()) && changedRows[(size_t) shownIndex];
}

void ScriptWatchTable::timerCallback()
{
    if (list != nullptr)
        refreshChangedValues();
}

void ScriptWatchTable::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
{
    if (rowNumber % 2 == 1)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x0c));

    // The selection colour is translucent and drawn second, so the stripe of odd rows still shows
    // through.
    if (rowIsSelected)
        g.fillAll (juce::Colour (0x44000000));
}

void ScriptWatchTable::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x19));
    g.drawHorizontalLine (0, 0.0f, (float) width);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (oxygen (13.0f));

    const auto* row = getShownRow (rowNumber);
    auto* provider = getProvider();

    if (row == nullptr || provider == nullptr)
        return;

    if (columnId == 1)
    {
        juce::Colour colour;
        char letter = 0;
        provider->getColourAndLetterForType (row->kind, colour, letter);

        // The badge is a square with 2 pixels free above and below when the height is the smaller
        // side. A cell of 30 by 22 gives a size of 18 and a left edge of (30 - 18) / 2 = 6.
        const float size = (float) juce::jmin (width, height) - 4.0f;

        if (size <= 0.0f)
            return;

        const juce::Rectangle<float> badge (((float) width - size) * 0.5f, 2.0f, size, size);
        g.setColour (colour);
        g.fillRoundedRectangle (badge, 5.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        g.drawRoundedRectangle (badge, 5.0f, 1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
        // Plain char may be signed, so the cast through an unsigned byte keeps letters above 127
        // from becoming wrong character codes.
        g.drawText (juce::String::charToString ((juce::juce_wchar) (juce::uint8) letter), badge, juce::Justification::centred, false);
        return;
    }

    const juce::String* text = nullptr;

    switch (columnId)
    {
        case 2: text = &row->dataType; break;
        case 3: text = &row->name; break;
        case 4: text = &row->value; break;
        default: return;
    }

    // The mark belongs to the whole line, so data type and name change colour together with the
    // value; the badge has already returned above.
    g.setColour (isShownRowChanged (rowNumber) ? changedValueColour : juce::Colours::white);
    g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::SourceCodeProRegular, 14.0f));
    g.drawText (*text, juce::Rectangle<int> (5, 0, width - 10, height), juce::Justification::centredLeft, true);
}

// Uses the list's selection, not a mouse position, and maps it through shownRows to the provider's
// index. With nothing selected the row is -1, which the range check turns into null.
DebugInformationBase* ScriptWatchTable::getEntryOfFirstSelectedRow() const
{
    auto* provider = getProvider();

    if (provider == nullptr || list == nullptr)
        return nullptr;

    const int shown = list->getSelectedRow (0);

    if (! juce::isPositiveAndBelow (shown, (int) shownRows.size()))
        return nullptr;

    return provider->getDebugInformation (shownRows[(size_t) shown]);
}

void ScriptWatchTable::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (auto* entry = getEntryOfFirstSelectedRow())
        entry->doubleClickCallback (e, this);
}

void ScriptWatchTable::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        if (auto* entry = getEntryOfFirstSelectedRow())
            entry->rightClickCallback (e, list.get());
}

void ScriptWatchTable::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff353535));
    g.fillRect (0, 0, getWidth(), 25);
    g.setColour (juce::Colour (0xff262626));
    g.fillRect (0, 25, getWidth(), juce::jmax (0, getHeight() - 25));

    auto icon = PresetBrowserLookAndFeelMethods::createSearchIcon();
    icon.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi));
    // The rotation turns the path about the origin and so moves it out of place. The fit is
    // computed from the rotated path, which brings it back into the 16 pixel square beside the
    // search field.
    icon.applyTransform (icon.getTransformToScaleToFit (juce::Rectangle<float> (4.0f, 4.0f, 16.0f, 16.0f), true));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    g.fillPath (icon);
}

void ScriptWatchTable::layOutColumns()
{
    // The names get the width their longest one needs (at least 100, as far as the value keeps
    // its 150); the value takes the rest. Stretching all columns alike cut names while the value
    // column had room.
    const auto font = EmbeddedFonts::getFont (EmbeddedFonts::Face::SourceCodeProRegular, 14.0f);
    int needed = 100;

    for (auto m : shownRows)
        if (juce::isPositiveAndBelow (m, (int) rows.size()))
            needed = juce::jmax (needed, juce::roundToInt (font.getStringWidthFloat (rows[(size_t) m].name)) + 12);

    auto& header = list->getHeader();
    header.resizeAllColumnsToFit (getWidth());

    // With the header stretched to the width, the value column after it takes up the change.
    const int fixed = header.getColumnWidth (1) + header.getColumnWidth (2);
    // At a width of 500 the fixed columns take 130, so names may have up to 500 - 130 - 150 = 220:
    // a need of 260 is cut to 220, one of 120 is met. At 300 only 20 would remain, and the inner
    // jmax raises the limit to 60 so that it never falls below the lower bound.
    header.setColumnWidth (3, juce::jlimit (60, juce::jmax (60, getWidth() - fixed - 150), needed));
}

void ScriptWatchTable::resized()
{
    layOutColumns();
    list->setBounds (0, 24, getWidth(), juce::jmax (0, getHeight() - 24));
    searchField->setBounds (24, 0, juce::jmax (0, getWidth() - 24), 23);
}
} // namespace ovra
