#pragma once

#include "ui/floating_tiles/FloatingTileContent.h"
#include "ui/presets/PresetBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
/** "PresetBrowser": the user-preset browser over the whole panel, configured from the panel's
    JSON (buttons, notes, favourites, the expansion column, the number of columns and their width
    ratios) and given the panel's colours and font. The panel draws nothing itself and shows no
    title bar. When the main controller's look-and-feel is scripted at the moment the panel is
    made, the browser draws through the script's functions for the panel's whole life; a script
    look-and-feel made later does not reach it. Owned by its tile; message thread only. */
class PresetBrowserPanel : public FloatingTileContent,
                           public juce::Component
{
public:
    enum PresetBrowserPropertyId
    {
        ShowFolderButton = numPanelProperties,
        ShowSaveButton,
        ShowNotes,
        ShowEditButtons,
        ShowFavoriteIcon,
        ShowExpansionsAsColumn,
        NumColumns,
        ColumnWidthRatio,
        numPresetBrowserProperties
    };

    explicit PresetBrowserPanel (FloatingTile* parent);
    ~PresetBrowserPanel() override;

    static juce::Identifier getPanelId() { return "PresetBrowser"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    bool wantsTitleBar() const override { return false; }

    /** The panel keys, then all eight own keys, each always, also at its default;
        "ColumnWidthRatio" as an array. */
    juce::var toDynamicObject() const override;

    /** Reads the panel keys and the eight own ones (a "ColumnWidthRatio" that is no array keeps
        the ratios held; a "NumColumns" that is no finite whole-number range value keeps the count
        held and says so on the console), takes the colours and the font, and hands all of it to
        the browser. */
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override { return numPresetBrowserProperties; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    /** The browser takes the whole panel and is given the options again. */
    void resized() override;

    PresetBrowser& getBrowser() noexcept { return *browser; }
    const PresetBrowser::Options& getOptions() const noexcept { return options; }

    /** The script look-and-feel the browser was given at creation, or null. */
    juce::LookAndFeel* getScriptLookAndFeel() const noexcept { return lookAndFeel.get(); }

    static constexpr int initialWidth = 810;
    static constexpr int initialHeight = 500;

private:
    // Declared before the browser so that the browser goes first and never outlives the
    // look-and-feel it draws with.
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    PresetBrowser::Options options;
    std::unique_ptr<PresetBrowser> browser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserPanel)
};
} // namespace ovra
