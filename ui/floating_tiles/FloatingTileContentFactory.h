#pragma once

#include "ui/floating_tiles/FloatingTileContent.h"

namespace ovra
{
/** Every tile's content factory: the panel ids with their type numbers (also the numbers of their
    icons) and create functions, in the order of the one table of panel types. A tile fills its
    factory at construction (registerAllPanelTypes) and builds its panels through it.

    The panel classes live in several folders; each folder hands its create functions to the
    process-wide registry (setCreateFunction) from its registration function at start-up, and a
    factory takes them from there when it is filled. An id whose class is not registered keeps its
    place in the table with no create function: asking for it, or for an id the factory does not
    hold, gives a spacer and the console line "Panel type <id> is not available".

    Filling and creating: message thread. The registry: any thread. */
class FloatingTileContent::Factory
{
public:
    /** Makes a new panel for the parent tile; the caller owns it. */
    using CreateFunction = FloatingTileContent* (*) (FloatingTile* parent);

    /** The numbers of the panel types (and of their icons). The numbers between them are free. */
    enum PanelTypes
    {
        Empty = 1,
        Spacer = 2,
        VisibilityToggleBar = 3,
        HorizontalTile = 5,
        VerticalTile = 6,
        Tabs = 7,
        Note = 8,
        MidiLearnPanel = 11,
        Keyboard = 12,
        MidiOverlayPanel = 13,
        FrontendMacroPanel = 14,
        PresetBrowser = 15,
        GlobalConnector = 16,
        InterfacePanel = 24,
        TableEditor = 25,
        SliderPackEditor = 26,
        Plotter = 27,
        AudioAnalyser = 28,
        RLottieDevPanel = 31,
        ExpansionEditBar = 37,
        ImagePool = 41,
        AudioFilePool = 42,
        SampleMapPool = 44,
        MidiFilePool = 45,
        PopupButton = 46,
        PerformanceLabel = 47,
        ActivityLed = 48,
        CustomSettings = 51,
        TooltipPanel = 52,
        MidiSources = 53,
        MidiChannelList = 54,
        AboutPagePanel = 55,
        SampleMapBrowser = 56,
        Waveform = 57,
        AHDSRGraph = 58,
        MarkdownPanel = 61,
        FilterDisplay = 62,
        DraggableFilterPanel = 63,
        MPEPanel = 64
    };

    /** The number of entries a filled factory holds. */
    static constexpr int numPanelTypes = 39;

    // ---------------------------------------------------------------------------- the registry

    /** Process-wide: the create function for the panel class with that id, which factories filled
        afterwards use. Returns the function it replaces (null when there was none); a null
        function takes the id's class out again. */
    static CreateFunction setCreateFunction (const juce::Identifier& id, CreateFunction f);

    /** The registered create function of an id, or null. The built-in panels ("Empty",
        "Spacer") need no registration. */
    static CreateFunction getCreateFunction (const juce::Identifier& id);

    /** setCreateFunction for a panel class with a static getPanelId and a constructor taking the
        parent tile. */
    template <class PanelClass>
    static void registerPanelClass()
    {
        setCreateFunction (PanelClass::getPanelId(), &createPanel<PanelClass>);
    }

    template <class PanelClass>
    static FloatingTileContent* createPanel (FloatingTile* parent)
    {
        return new PanelClass (parent);
    }

    // ---------------------------------------------------------------------------- one factory

    /** Appends an entry (the function may be null: the id is known, its class is not here). */
    void registerType (const juce::Identifier& id, int typeNumber, CreateFunction f);

    template <class PanelClass>
    void registerType (int typeNumber)
    {
        registerType (PanelClass::getPanelId(), typeNumber, &createPanel<PanelClass>);
    }

    /** Every panel type, in the table's order (39 entries). */
    void registerAllPanelTypes();

    /** The containers and the spacer: the first five entries of the table. */
    void registerLayoutPanelTypes();

    /** The twenty panel types from "Empty" to "MarkdownPanel", in the table's order; their ids are
        the panel choices of the scripted floating-tile component. */
    void registerFrontendPanelTypes();

    /** A new panel of that id for the parent; a spacer (with the console line) for an id that is
        not held or whose class is not registered. The panel has read no JSON. */
    FloatingTileContent* createFromId (const juce::Identifier& id, FloatingTile* parent) const;

    /** The same for a "Type" text from layout JSON. A text the factory does not hold becomes no
        identifier (those are kept for the life of the process) and is shortened in the console
        line. */
    FloatingTileContent* createFromTypeText (const juce::String& typeText, FloatingTile* parent) const;

    /** The type number of the tile's panel: 1 without a panel, 0 when its id is not held. */
    int getPanelTypeNumber (const FloatingTile* tile) const;

    /** The icon of a type number, or an empty path for a number without one. */
    static juce::Path getPath (int typeNumber);

    const juce::Array<juce::Identifier>& getIdList() const noexcept { return ids; }
    int getNumEntries() const noexcept { return ids.size(); }
    int getTypeNumber (int position) const { return typeNumbers[position]; }

    /** Whether the entry at that position can make its panel. */
    bool isAvailable (int position) const { return functions[position] != nullptr; }

private:
    /** The panel of the entry at that position (-1: none held); idText names it on the console. */
    FloatingTileContent* create (int position, const juce::String& idText, FloatingTile* parent) const;

    /** Appends the table's rows from first to last (inclusive). */
    void registerTableRows (int first, int last);

    juce::Array<juce::Identifier> ids;
    juce::Array<int> typeNumbers;
    juce::Array<CreateFunction> functions;
};
} // namespace ovra
