#include "ui/floating_tiles/panels/PresetBrowserPanel.h"

#include "scripting/graphics/ScriptedLookAndFeelLaf.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/OutsideText.h"

#include <cmath>
#include <limits>

namespace ovra
{
namespace
{
juce::Array<juce::var> equalThirds()
{
    return { 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0 };
}

/** Ratios the columns can be laid out by: numbers (not texts), finite, none below 0, not all 0.
    An empty list asks for equal columns. */
bool areUsableRatios (const juce::Array<juce::var>& ratios)
{
    double sum = 0.0;

    for (const auto& r : ratios)
    {
        if (! (r.isInt() || r.isInt64() || r.isDouble()) || ! std::isfinite ((double) r) || (double) r < 0.0)
            return false;

        sum += (double) r;
    }

    return ratios.isEmpty() || sum > 0.0;
}
} // namespace

PresetBrowserPanel::PresetBrowserPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    setDefaultPanelColour (bgColour, juce::Colour (0xf8000000u));
    setDefaultPanelColour (textColour, juce::Colour (0xffffffffu));
    setDefaultPanelColour (itemColour1, juce::Colour (0xff90ffb1u));

    auto* mc = getMainController();
    browser = std::make_unique<PresetBrowser> (mc, initialWidth, initialHeight);
    addAndMakeVisible (*browser);

    // Taken once: a script that makes its look-and-feel later restyles the panels made after it,
    // not this one.
    if (mc != nullptr && mc->isGlobalLookAndFeelScripted())
    {
        lookAndFeel = std::make_unique<ScriptingObjects::ScriptedLookAndFeel::Laf> (mc);
        browser->setLookAndFeel (lookAndFeel.get());
    }
}

PresetBrowserPanel::~PresetBrowserPanel()
{
    if (browser != nullptr)
        browser->setLookAndFeel (nullptr);

    browser.reset();
    lookAndFeel.reset();
}

juce::Identifier PresetBrowserPanel::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case ShowFolderButton: return "ShowFolderButton";
        case ShowSaveButton: return "ShowSaveButton";
        case ShowNotes: return "ShowNotes";
        case ShowEditButtons: return "ShowEditButtons";
        case ShowFavoriteIcon: return "ShowFavoriteIcon";
        case ShowExpansionsAsColumn: return "ShowExpansionsAsColumn";
        case NumColumns: return "NumColumns";
        case ColumnWidthRatio: return "ColumnWidthRatio";
        default: return index < numPanelProperties ? FloatingTileContent::getDefaultablePropertyId (index) : juce::Identifier();
    }
}

juce::var PresetBrowserPanel::getDefaultProperty (int index) const
{
    switch (index)
    {
        case ShowFolderButton: return true;
        case ShowSaveButton: return true;
        case ShowNotes: return true;
        case ShowEditButtons: return true;
        case ShowFavoriteIcon: return true;
        case ShowExpansionsAsColumn: return false;
        case NumColumns: return 3;
        case ColumnWidthRatio: return equalThirds();
        default: return index < numPanelProperties ? FloatingTileContent::getDefaultProperty (index) : juce::var();
    }
}

juce::var PresetBrowserPanel::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    // No default is handed over: every key is written, also at its default.
    storePropertyInObject (object, ShowSaveButton, options.showSaveButton);
    storePropertyInObject (object, ShowExpansionsAsColumn, options.showExpansions);
    storePropertyInObject (object, ShowFolderButton, options.showFolderButton);
    storePropertyInObject (object, ShowNotes, options.showNotesLabel);
    storePropertyInObject (object, ShowEditButtons, options.showEditButtons);
    storePropertyInObject (object, ShowFavoriteIcon, options.showFavoriteIcons);
    storePropertyInObject (object, NumColumns, options.numColumns);
    storePropertyInObject (object, ColumnWidthRatio, juce::var (options.columnWidthRatios));
    return object;
}

void PresetBrowserPanel::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    options.showSaveButton = (bool) getPropertyWithDefault (object, ShowSaveButton);
    options.showFolderButton = (bool) getPropertyWithDefault (object, ShowFolderButton);
    options.showNotesLabel = (bool) getPropertyWithDefault (object, ShowNotes);
    options.showEditButtons = (bool) getPropertyWithDefault (object, ShowEditButtons);
    options.showExpansions = (bool) getPropertyWithDefault (object, ShowExpansionsAsColumn);

    // Any whole count goes on to the browser, which clamps it; only a value that cannot become an
    // int at all (NaN, infinity, beyond the range) is refused here, where it enters.
    const auto columns = getPropertyWithDefault (object, NumColumns);
    const auto asNumber = columns.isString() ? OutsideText::toDouble (columns.toString()) : (double) columns;

    if (std::isfinite (asNumber) && asNumber >= (double) std::numeric_limits<int>::min()
        && asNumber <= (double) std::numeric_limits<int>::max())
        options.numColumns = (int) columns;
    else
        reportToConsole ("PresetBrowser: NumColumns " + describeValue (columns) + " is no number of columns, "
                         + juce::String (options.numColumns) + " kept");

    // A value that is no array keeps the ratios held; a missing key reads as its default.
    const auto ratios = getPropertyWithDefault (object, ColumnWidthRatio);

    if (auto* list = ratios.getArray())
    {
        // Ratios that lay out no column ([0, 0, 0], negative ones, texts) would draw none at all.
        if (areUsableRatios (*list))
        {
            options.columnWidthRatios = *list;
        }
        else
        {
            options.columnWidthRatios = equalThirds();
            reportToConsole ("PresetBrowser: ColumnWidthRatio " + describeValue (ratios)
                             + " lays out no columns (ratios must be numbers of at least 0, not all 0); equal columns are used");
        }
    }

    options.showFavoriteIcons = (bool) getPropertyWithDefault (object, ShowFavoriteIcon);

    options.bgColour = getPanelColour (bgColour);
    options.itemColour1 = getPanelColour (itemColour1);
    options.itemColour2 = getPanelColour (itemColour2);
    options.itemColour3 = getPanelColour (itemColour3);
    options.textColour = getPanelColour (textColour);
    options.font = getFont();

    browser->setOptions (options);
}

void PresetBrowserPanel::resized()
{
    browser->setBounds (getLocalBounds());
    browser->setOptions (options);
}
} // namespace ovra
