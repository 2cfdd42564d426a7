/*
 * Turns panel type ids into panels and type numbers into icons. A factory holds three parallel
 * lists (ids, numbers, creation functions), filled by the register methods from one static table.
 * A registry shared by the whole process supplies creation functions for panels built elsewhere;
 * it is read while table rows are registered, so a function for such a type has to be set before
 * that. Both create methods look up a position and meet in create, which also tries the registry
 * for ids the factory does not hold and otherwise falls back to a substitute panel.
 */
#include "ui/floating_tiles/FloatingTileContentFactory.h"

#include "ui/floating_tiles/EmptyComponent.h"
#include "ui/floating_tiles/FloatingTabComponent.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/ResizableFloatingTileContainer.h"
#include "ui/floating_tiles/SpacerPanel.h"

#include <map>
#include <mutex>

namespace ovra
{
using Factory = FloatingTileContent::Factory;

namespace
{
// One panel type as the table lists it. A row may have no built-in function; the type is then
// registered anyway and depends on the registry for one.
struct PanelTypeRow
{
    // The enum value that getPanelTypeNumber returns and makeIcon switches on; it is kept apart
    // from the row's position.
    int number;
    // The text looked up for "Type" in layouts. It can differ from the enum name, as in the
    // GlobalConnector row, so neither can be derived from the other.
    const char* id;
    Factory::CreateFunction builtIn; ///< the panels of this folder; the others come from the registry
};

// The one table of panel types, in registration order.
const PanelTypeRow panelTypeTable[Factory::numPanelTypes] = {
    { Factory::Spacer, "Spacer", &Factory::createPanel<SpacerPanel> },
    { Factory::VisibilityToggleBar, "VisibilityToggleBar", nullptr },
    { Factory::HorizontalTile, "HorizontalTile", &Factory::createPanel<HorizontalTile> },
    { Factory::VerticalTile, "VerticalTile", &Factory::createPanel<VerticalTile> },
    { Factory::Tabs, "Tabs", &Factory::createPanel<FloatingTabComponent> },
    { Factory::Note, "Note", nullptr },
    { Factory::RLottieDevPanel, "RLottieDevPanel", nullptr },
    { Factory::ExpansionEditBar, "ExpansionEditBar", nullptr },
    { Factory::ImagePool, "ImagePool", nullptr },
    { Factory::MidiFilePool, "MidiFilePool", nullptr },
    { Factory::AudioFilePool, "AudioFilePool", nullptr },
    { Factory::SampleMapPool, "SampleMapPool", nullptr },
    { Factory::Empty, "Empty", &Factory::createPanel<EmptyComponent> },
    { Factory::PresetBrowser, "PresetBrowser", nullptr },
    { Factory::AboutPagePanel, "AboutPagePanel", nullptr },
    { Factory::Keyboard, "Keyboard", nullptr },
    { Factory::PerformanceLabel, "PerformanceLabel", nullptr },
    { Factory::MidiOverlayPanel, "MidiOverlayPanel", nullptr },
    { Factory::ActivityLed, "ActivityLed", nullptr },
    { Factory::CustomSettings, "CustomSettings", nullptr },
    { Factory::MidiSources, "MidiSources", nullptr },
    { Factory::MidiChannelList, "MidiChannelList", nullptr },
    { Factory::TooltipPanel, "TooltipPanel", nullptr },
    { Factory::MidiLearnPanel, "MidiLearnPanel", nullptr },
    { Factory::FrontendMacroPanel, "FrontendMacroPanel", nullptr },
    { Factory::AudioAnalyser, "AudioAnalyser", nullptr },
    { Factory::Waveform, "Waveform", nullptr },
    { Factory::FilterDisplay, "FilterDisplay", nullptr },
    { Factory::DraggableFilterPanel, "DraggableFilterPanel", nullptr },
    { Factory::MPEPanel, "MPEPanel", nullptr },
    { Factory::AHDSRGraph, "AHDSRGraph", nullptr },
    { Factory::MarkdownPanel, "MarkdownPanel", nullptr },
    { Factory::PopupButton, "PopupButton", nullptr },
    { Factory::InterfacePanel, "InterfacePanel", nullptr },
    { Factory::SampleMapBrowser, "SampleMapBrowser", nullptr },
    { Factory::GlobalConnector, "GlobalConnectorStreamingSampler", nullptr },
    { Factory::TableEditor, "TableEditor", nullptr },
    { Factory::SliderPackEditor, "SliderPackEditor", nullptr },
    { Factory::Plotter, "Plotter", nullptr },
};

// The table's sections.
constexpr int firstLayoutRow = 0, lastLayoutRow = 4, firstFrontendRow = 12, lastFrontendRow = 31;

// The process-wide map from id text to creation function; its users here hold the lock while they
// touch the map.
struct Registry
{
    std::mutex lock;
    std::map<juce::String, Factory::CreateFunction> functions;

    static Registry& get()
    {
        // A local static is built on first use, so code that registers during static
        // initialisation in another source file finds it ready.
        static Registry registry;
        return registry;
    }
};
} // namespace

// Sets, replaces or (with null) removes the function for an id and returns the one before, null if
// there was none. Passing that result back restores the earlier state, including the absence of an
// entry.
Factory::CreateFunction Factory::setCreateFunction (const juce::Identifier& id, CreateFunction f)
{
    auto& registry = Registry::get();
    const std::lock_guard<std::mutex> sl (registry.lock);
    // Indexing inserts a null entry for a new id, which is why the previous value of an unknown id
    // reads as null.
    auto& slot = registry.functions[id.toString()];
    // Copied before the overwrite; the slot reference also dies if the entry is erased below.
    const auto previous = slot;
    slot = f;

    if (f == nullptr)
        registry.functions.erase (id.toString());

    return previous;
}

// Only the pointer is fetched under the lock. The function itself runs after the lock is released,
// so a panel being built may use the registry without blocking on it.
Factory::CreateFunction Factory::getCreateFunction (const juce::Identifier& id)
{
    auto& registry = Registry::get();
    const std::lock_guard<std::mutex> sl (registry.lock);
    const auto it = registry.functions.find (id.toString());
    return it != registry.functions.end() ? it->second : nullptr;
}

// The three lists must grow together, because one position addresses all of them. Duplicates are
// not filtered; lookups find the first.
void Factory::registerType (const juce::Identifier& id, int typeNumber, CreateFunction f)
{
    ids.add (id);
    typeNumbers.add (typeNumber);
    functions.add (f);
}

void Factory::registerTableRows (int first, int last)
{
    // The last row is included, so a range from 5 to 11 registers seven types.
    for (int i = first; i <= last; ++i)
    {
        const auto& row = panelTypeTable[i];
        const juce::Identifier id (row.id);
        auto f = getCreateFunction (id);
        // A registered function wins over the built-in one. If both are null the id is still held,
        // and create then answers it with a console line and a spacer.
        registerType (id, row.number, f != nullptr ? f : row.builtIn);
    }
}

// Registers the whole table in its own order: rows 0 to 4, 5 to 11, 12 to 31, then 32 to the end.
// The order matters, since the first entry also stands in for unknown ids; here that is the
// spacer.
void Factory::registerAllPanelTypes()
{
    registerLayoutPanelTypes();
    registerTableRows (lastLayoutRow + 1, firstFrontendRow - 1);
    registerFrontendPanelTypes();
    registerTableRows (lastFrontendRow + 1, numPanelTypes - 1);
}

void Factory::registerLayoutPanelTypes()
{
    registerTableRows (firstLayoutRow, lastLayoutRow);
}

// On a factory that holds nothing yet, this makes "Empty" the first entry and so the substitute
// for unknown ids.
void Factory::registerFrontendPanelTypes()
{
    registerTableRows (firstFrontendRow, lastFrontendRow);
}

// An id that is not held gives position -1, which create treats as unknown.
FloatingTileContent* Factory::createFromId (const juce::Identifier& id, FloatingTile* parent) const
{
    return create (ids.indexOf (id), id.toString(), parent);
}

// Compares plain texts instead of building an identifier, because the text comes from a layout and
// may be empty or no valid identifier.
FloatingTileContent* Factory::createFromTypeText (const juce::String& typeText, FloatingTile* parent) const
{
    int position = -1;

    // The position test in the condition ends the loop at the first match.
    for (int i = 0; i < ids.size() && position < 0; ++i)
        if (ids.getReference (i).toString() == typeText)
            position = i;

    return create (position, typeText, parent);
}

// A held type with a function is simply made. A held type without one, such as "Waveform" with
// nothing registered, gives a spacer, while an id that is not held tries the registry and then the
// first entry. The caller owns the result.
FloatingTileContent* Factory::create (int position, const juce::String& idText, FloatingTile* parent) const
{
    if (position >= 0 && functions[position] != nullptr)
        return functions[position] (parent);

    // A panel registered under an id of its own, outside the table of numbered types (the
    // markdown editor), is made by that id; it stays out of the numbered lists.
    if (position < 0 && idText.isNotEmpty() && juce::Identifier::isValidIdentifier (idText))
        if (auto f = getCreateFunction (juce::Identifier (idText)))
            return f (parent);

    // Without a parent there is no console to write to, and the substitute is made silently.
    if (parent != nullptr)
    {
        const auto shown = idText.length() > 64 ? idText.substring (0, 61) + "..." : idText;
        parent->writeToConsole ("Panel type " + shown + " is not available");
    }

    // An id that is not held takes the first entry's type, as stored layouts expect; a factory
    // without a usable first entry (or a class that is not built) still gives a spacer.
    if (position < 0 && ! functions.isEmpty() && functions[0] != nullptr)
        return functions[0] (parent);

    return new SpacerPanel (parent);
}

// The results 1 and 0 are special: 1 when there is no tile or no panel in it, 0 when the panel's
// type is not held by this factory.
int Factory::getPanelTypeNumber (const FloatingTile* tile) const
{
    auto* panel = tile != nullptr ? tile->getCurrentFloatingPanel() : nullptr;

    if (panel == nullptr)
        return 1;

    const int position = ids.indexOf (panel->getTypeId());
    // The position has to be translated: with only the frontend rows registered, "Empty" is at
    // position 0 but its number is still Factory::Empty.
    return position >= 0 ? typeNumbers[position] : 0;
}

// ==================================================================================== icons

namespace
{
/** The icon of a type number, drawn on a 12 by 12 grid (callers scale it to fit). */
juce::Path makeIcon (int typeNumber)
{
    juce::Path p;

    // A sheet from x 2 to 10 whose upper right corner is cut off between (7, 0) and (10, 3).
    const auto page = [&p] {
        p.startNewSubPath (2.0f, 0.0f);
        p.lineTo (7.0f, 0.0f);
        p.lineTo (10.0f, 3.0f);
        p.lineTo (10.0f, 12.0f);
        p.lineTo (2.0f, 12.0f);
        p.closeSubPath();
    };

    // A type without a case leaves the path empty, so callers have to expect an icon with nothing
    // to draw.
    switch (typeNumber)
    {
        case Factory::Spacer:
            // A dashed frame around a smaller square.
            for (int i = 0; i < 4; ++i)
            {
                // Dashes start at 1, 4, 7 and 10 and are 2 long, so the last one ends exactly on
                // the grid's edge at 12.
                const float at = 1.0f + 3.0f * (float) i;
                p.addRectangle (at, 0.0f, 2.0f, 1.0f);
                p.addRectangle (at, 11.0f, 2.0f, 1.0f);
                p.addRectangle (0.0f, at, 1.0f, 2.0f);
                p.addRectangle (11.0f, at, 1.0f, 2.0f);
            }
            p.addRectangle (4.0f, 4.0f, 4.0f, 4.0f);
            break;
        case Factory::VisibilityToggleBar:
            // A bar of three switches.
            p.addRoundedRectangle (0.0f, 4.0f, 12.0f, 4.0f, 1.0f);
            for (int i = 0; i < 3; ++i)
                p.addEllipse (1.0f + 4.0f * (float) i, 1.0f, 2.0f, 2.0f);
            break;
        case Factory::HorizontalTile:
            // Bars 3 high at 0, 4.5 and 9 fill the height of 12 with gaps of 1.5; the vertical
            // tile does the same across the width.
            for (int i = 0; i < 3; ++i)
                p.addRectangle (0.0f, 4.5f * (float) i, 12.0f, 3.0f);
            break;
        case Factory::VerticalTile:
            for (int i = 0; i < 3; ++i)
                p.addRectangle (4.5f * (float) i, 0.0f, 3.0f, 12.0f);
            break;
        case Factory::Tabs:
            p.addRectangle (0.0f, 3.0f, 8.0f, 8.0f);
            p.addRectangle (4.0f, 0.0f, 8.0f, 8.0f);
            // With the even-odd rule an area covered twice stays blank, so the overlap of the two
            // squares shows them as separate sheets.
            p.setUsingNonZeroWinding (false);
            break;
        case Factory::Note:
            page();
            for (int i = 0; i < 4; ++i)
                p.addRectangle (3.5f, 3.5f + 2.0f * (float) i, 5.0f, 0.8f);
            // The lines lie inside the page and are covered twice, which cuts them out of it.
            p.setUsingNonZeroWinding (false);
            break;
        case Factory::PresetBrowser:
            // Rows with a bullet each.
            for (int i = 0; i < 3; ++i)
            {
                p.addEllipse (0.0f, 4.0f * (float) i, 2.5f, 2.5f);
                // The offset of 0.5 centres the 1.5 high line on its 2.5 high bullet.
                p.addRectangle (4.0f, 4.0f * (float) i + 0.5f, 8.0f, 1.5f);
            }
            break;
        case Factory::GlobalConnector:
            // Two linked rings.
            p.addEllipse (0.0f, 3.0f, 6.0f, 6.0f);
            p.addEllipse (6.0f, 3.0f, 6.0f, 6.0f);
            p.addRectangle (4.0f, 5.5f, 4.0f, 1.0f);
            p.setUsingNonZeroWinding (false);
            break;
        case Factory::TableEditor:
            // A curve through a frame.
            p.addRectangle (0.0f, 0.0f, 12.0f, 12.0f);
            p.addRectangle (1.0f, 1.0f, 10.0f, 10.0f);
            p.startNewSubPath (1.0f, 11.0f);
            p.quadraticTo (3.0f, 2.0f, 11.0f, 1.0f);
            p.lineTo (11.0f, 3.0f);
            p.quadraticTo (5.0f, 4.0f, 3.0f, 11.0f);
            p.closeSubPath();
            // Even-odd again: the two rectangles leave a frame 1 wide, and the curve inside both
            // is covered three times, so it is filled.
            p.setUsingNonZeroWinding (false);
            break;
        case Factory::SliderPackEditor:
        {
            const float heights[] = { 5.0f, 9.0f, 12.0f, 7.0f };
            // The y axis points down, so each bar starts at 12 minus its height to stand on the
            // bottom edge.
            for (int i = 0; i < 4; ++i)
                p.addRectangle (3.0f * (float) i, 12.0f - heights[i], 2.5f, heights[i]);
            break;
        }
        case Factory::Plotter:
            // A wave over a base line.
            p.addRectangle (0.0f, 11.0f, 12.0f, 1.0f);
            p.startNewSubPath (0.0f, 6.0f);
            p.cubicTo (2.0f, 0.0f, 4.0f, 0.0f, 6.0f, 6.0f);
            p.cubicTo (8.0f, 12.0f, 10.0f, 12.0f, 12.0f, 6.0f);
            // The way back repeats the wave 1.5 lower, turning the line into a closed band that
            // can be filled.
            p.lineTo (12.0f, 7.5f);
            p.cubicTo (10.0f, 13.0f, 8.0f, 13.0f, 6.0f, 7.5f);
            p.cubicTo (4.0f, 1.5f, 2.0f, 1.5f, 0.0f, 7.5f);
            p.closeSubPath();
            break;
        case Factory::MarkdownPanel:
            // A page with a downward arrow (the markdown mark).
            page();
            p.addTriangle (4.0f, 6.0f, 8.0f, 6.0f, 6.0f, 9.0f);
            // The shaft ends at y 6, where the triangle begins; an overlap would be filled again
            // under the even-odd rule.
            p.addRectangle (5.3f, 3.0f, 1.4f, 3.0f);
            p.setUsingNonZeroWinding (false);
            break;
        default: break;
    }

    return p;
}

} // namespace

juce::Path Factory::getPath (int typeNumber)
{
    return makeIcon (typeNumber);
}
} // namespace ovra
