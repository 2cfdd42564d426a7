#pragma once

#include "expansions/ExpansionHandler.h"
#include "frontend/presets/PresetMetadata.h"
#include "frontend/presets/UserPresetHandler.h"
#include "ui/presets/PresetBrowserColumn.h"
#include "ui/presets/PresetBrowserModalWindow.h"
#include "ui/presets/PresetBrowserSearchBar.h"
#include "ui/presets/TagList.h"
#include "ui/windows/QuasiModalComponent.h"
#include "vq_core/data/ControlledObject.h"

#include <memory>

namespace ovra
{
class Expansion;

/** The browser of the user presets: up to four lists side by side (expansions, banks, categories,
    presets), a search field, the tag row, the notes of the loaded preset, a favourites toggle and
    the "SAVE" and "More" buttons, with the modal window over all of it that asks for names and
    confirmations. It follows preset loads from anywhere in the plug-in (as a listener of the
    user-preset handler) and changes of the current expansion.

    Presets are ".kvx" files in bank and category folders under a root: "Quenthal Presets" in the
    application-data folder, or the user-preset folder of the chosen expansion. The favourites
    database is always the one of "Quenthal Presets" and is written back there when the browser
    goes. Message thread only; it takes no locks. */
class PresetBrowser : public juce::Component,
                      public ControlledObject,
                      public QuasiModalComponent,
                      public juce::Button::Listener,
                      public PresetBrowserColumn::ColumnListModel::Listener,
                      public juce::Label::Listener,
                      public MainController::UserPresetHandler::Listener,
                      public TagList::Listener,
                      public ExpansionHandler::Listener,
                      public PresetMetadata,
                      public PresetBrowserChildComponentBase::DefaultLookAndFeelOwner,
                      public PresetBrowserChildComponentBase::BrowserOperations
{
public:
    using ModalWindow = PresetBrowserModalWindow;

    /** What the hosting panel sets; a default-constructed one holds the defaults. */
    struct Options
    {
        juce::Colour itemColour1 { 0 };
        juce::Colour itemColour2 { 0 };
        juce::Colour itemColour3 { 0 };
        juce::Colour bgColour { 0 };
        juce::Colour textColour { 0 };
        juce::Font font;
        int numColumns = 3;
        juce::Array<juce::var> columnWidthRatios;
        bool showNotesLabel = true;
        bool showEditButtons = true;
        bool showSaveButton = true;
        bool showFolderButton = true;
        bool showFavoriteIcons = true;
        bool showExpansions = false;
    };

    /** The size arguments are what the panel passes; the browser starts at 810 x 500. */
    PresetBrowser (MainController* mc, int width = 810, int height = 500);
    ~PresetBrowser() override;

    /** Applies the options; the panel calls it on every layout, so an expansion column asked for
        is made anew each time. */
    void setOptions (const Options& newOptions);

    void rebuildAllPresets() override;
    void showLoadedPreset() override;
    void updateFavoriteButton();

    void openModalAction (int action, const juce::String& text, const juce::File& file, int columnIndex, int rowIndex) override;
    void confirmReplace (const juce::File& oldFile, const juce::File& newFile) override;
    PresetBrowserModalWindow* getModalWindow() override { return modalWindow.get(); }
    void addEntryToColumn (int columnIndex, const juce::String& name) override;
    bool isShowingFavoritesButton() const override { return showFavoritesButton; }
    juce::var getFavoriteDatabase() const override { return favoriteDatabase.data; }
    DefaultPresetBrowserLookAndFeel& getDefaultPresetBrowserLookAndFeel() override { return laf; }

    /** The browser drawing of the nearest look-and-feel, or the embedded one when it has none. */
    PresetBrowserLookAndFeelMethods& getPresetBrowserLookAndFeel();

    void setNumColumns (int newNumColumns);
    /** 1: saveButton, 0: manageButton. */
    void setShowButton (int buttonId, bool shouldBeShown);
    void setShowNotesLabel (bool shouldBeShown);
    void setShowEditButtons (bool showEditButtons);
    void setShowFavorites (bool shouldShowFavoriteIcons) { showFavoritesButton = shouldShowFavoriteIcons; }
    void setHighlightColourAndFont (juce::Colour highlight, juce::Colour background, juce::Colour second, juce::Colour third,
                                    const juce::Font& font);

    /** Loads an existing preset file through the user-preset handler and shows its notes. */
    void loadPreset (const juce::File& file);

    void selectionChanged (int columnIndex, int rowIndex, const juce::File& file, bool doubleClick) override;
    void deleteEntry (int columnIndex, const juce::File& file) override;
    void renameEntry (int columnIndex, int rowIndex, const juce::String& newName) override;
    void labelTextChanged (juce::Label* l) override;
    void presetChanged (const juce::File& newPreset) override;
    void presetListUpdated() override { rebuildAllPresets(); }
    void tagSelectionChanged (const juce::StringArray& tags) override;
    void tagCacheNeedsRebuilding() override {}
    void expansionListChanged (Expansion* currentExpansion) override;
    void currentExpansionChanged (Expansion* currentExpansion) override;
    void buttonClicked (juce::Button* b) override;

    /** The menu of manageButton for the current device type. */
    juce::PopupMenu createManageMenu() const;
    /** Carries out a chosen item of that menu (0: nothing chosen). */
    void handleManageMenuResult (int result);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // For the hosting panel and for checks.
    PresetBrowserColumn* getExpansionColumn() noexcept { return expansionColumn.get(); }
    PresetBrowserColumn& getBankColumn() noexcept { return *bankColumn; }
    PresetBrowserColumn& getCategoryColumn() noexcept { return *categoryColumn; }
    PresetBrowserColumn& getPresetColumn() noexcept { return *presetColumn; }
    PresetBrowserSearchBar& getSearchBar() noexcept { return *searchBar; }
    BetterLabel& getNoteLabel() noexcept { return *noteLabel; }
    TagList& getTagList() noexcept { return *tagList; }
    juce::ShapeButton& getCloseButton() noexcept { return *closeButton; }
    juce::ShapeButton& getFavoriteButton() noexcept { return *favoriteButton; }
    juce::TextButton& getSaveButton() noexcept { return *saveButton; }
    juce::TextButton& getManageButton() noexcept { return *manageButton; }
    const juce::Array<juce::File>& getAllPresets() const noexcept { return allPresets; }
    int getCurrentlyLoadedPreset() const noexcept { return currentlyLoadedPreset; }
    int getNumColumns() const noexcept { return numColumns; }
    bool isShowingOnlyResults() const noexcept { return showOnlyResults; }
    const juce::String& getCurrentWildcard() const noexcept { return currentWildcard; }
    const juce::File& getRootFile() const noexcept { return rootFile; }
    const juce::File& getDefaultRoot() const noexcept { return defaultRoot; }
    const juce::File& getCurrentBankFile() const noexcept { return currentBankFile; }
    const juce::File& getCurrentCategoryFile() const noexcept { return currentCategoryFile; }
    Expansion* getCurrentExpansion() const;

    static constexpr const char* presetRootName = "Quenthal Presets";

private:
    /** Carries the favourites found before a rename to the renamed entry and saves the database. */
    void keepFavourites (const juce::Array<juce::File>& favourites, const juce::File& from, const juce::File& to);

    MainController::UserPresetHandler& getHandler();
    juce::File getPresetAt (int index) const { return allPresets[index]; }
    int indexOfPreset (const juce::File& f) const;
    /** The folder the preset column lists with the current number of columns. */
    juce::File getPresetFolder() const;
    void createColumnModels();
    void setFavoriteButtonColours (juce::Colour c);

    ExpansionHandler* expansionHandler;
    DefaultPresetBrowserLookAndFeel laf;

    int numColumns = 3;
    juce::Array<juce::var> columnWidthRatios;
    juce::File defaultRoot;
    juce::File rootFile;
    juce::File currentBankFile;
    juce::File currentCategoryFile;

    std::unique_ptr<PresetBrowserSearchBar> searchBar;
    std::unique_ptr<PresetBrowserColumn> expansionColumn;
    std::unique_ptr<PresetBrowserColumn> bankColumn, categoryColumn, presetColumn;
    std::unique_ptr<BetterLabel> noteLabel;
    std::unique_ptr<TagList> tagList;
    std::unique_ptr<juce::ShapeButton> closeButton;
    std::unique_ptr<juce::ShapeButton> favoriteButton;
    std::unique_ptr<ModalWindow> modalWindow;
    std::unique_ptr<juce::TextButton> saveButton;
    std::unique_ptr<juce::TextButton> manageButton;

    juce::Array<juce::File> allPresets;
    int currentlyLoadedPreset = -1;
    bool showFavoritesButton = true;
    bool showOnlyResults = false;
    juce::String currentWildcard { "*" };
    juce::StringArray currentTagSelection;
    juce::WeakReference<ControlledObject> currentExpansion;
    FavoriteDatabase favoriteDatabase;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace ovra
