#pragma once

#include "scripting/components/controls/TouchAndHoldComponent.h"
#include "ui/presets/PresetBrowserChildComponentBase.h"
#include "ui/presets/TagList.h"
#include "vq_core/data/ControlledObject.h"

#include <memory>

namespace ovra
{
/** One list of the preset browser: the banks of the root folder (column 0), the categories of a
    bank (1), the presets under a category (2) or the loaded expansions (-1). It owns a list box,
    the model that fills it from the file system, a strip of buttons ("CREATE", "REMOVE"; "MODIFY"
    and "RENAME" are never shown) and a refresh timer; on touch devices a touch-and-hold switches
    the rows' delete marks on when the buttons are hidden.

    The column does not decide what a chosen row means: it reports it to the model's listener (the
    browser), which gives the other columns their roots. Owned by the browser; message thread
    only, like the list box's calls into the model and both timers. */
class PresetBrowserColumn : public juce::Component,
                            public PresetBrowserChildComponentBase,
                            public TouchAndHoldComponent,
                            public juce::Button::Listener,
                            public juce::Label::Listener,
                            public TagList::Listener,
                            public juce::Timer
{
public:
    /** The rows of a bank, category or preset column, rebuilt from the file system each time the
        list box asks for their number. Folders for banks and categories, ".kvx" files for
        presets; a search text or selected tags turn the list into a flat list of every preset
        under the total root that matches both. */
    class ColumnListModel : public juce::ListBoxModel,
                            public PresetBrowserChildComponentBase,
                            public ControlledObject
    {
    public:
        /** The browser. */
        class Listener
        {
        public:
            virtual ~Listener() = default;

            /** A row was chosen (the models always pass false for doubleClick). */
            virtual void selectionChanged (int columnIndex, int rowIndex, const juce::File& file, bool doubleClick) = 0;
            virtual void deleteEntry (int columnIndex, const juce::File& file) = 0;
            virtual void renameEntry (int columnIndex, int rowIndex, const juce::String& newName) = 0;
        };

        /** The heart over a preset row: shows and toggles the preset's favourite flag in the
            model's database. Clicks elsewhere on the row reach the row. */
        class FavoriteOverlay : public juce::Component,
                                public juce::Button::Listener
        {
        public:
            FavoriteOverlay (ColumnListModel& parent, int rowIndex);
            ~FavoriteOverlay() override;

            void refreshShape();
            void buttonClicked (juce::Button* b) override;
            void resized() override;

            juce::ShapeButton& getButton() noexcept { return *button; }

            /** The heart, in its own units (non-zero winding). */
            static juce::Path createHeartPath();

        private:
            ColumnListModel& parent;
            const int index;
            std::unique_ptr<juce::ShapeButton> button;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FavoriteOverlay)
        };

        ColumnListModel (MainController* mc, juce::Component* browser, int columnIndex, Listener* listener);

        int getNumRows() override;
        void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
        juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
        void returnKeyPressed (int lastRowSelected) override;

        /** Presets are listed only when they carry every one of these tags (sets the tag data's
            match flags). */
        void setSelectedTags (const juce::StringArray& tagNames);

        void update() override {}

        /** The entry of a row, the empty file outside the list. */
        juce::File getFileForIndex (int index) const { return entries[index]; }
        const juce::Array<juce::File>& getEntries() const noexcept { return entries; }
        int getColumnIndex() const noexcept { return index; }
        Listener* getListener() const noexcept { return listener; }

        juce::String wildcard;
        juce::var database;
        juce::Array<juce::Identifier> currentlyActiveTags;
        bool allowRecursiveSearch = false;
        bool deleteOnClick = false;
        bool empty = false;
        bool showFavoritesOnly = false;
        bool editMode = false;
        bool displayDirectories = true;
        juce::File root;
        juce::File totalRoot;

    protected:
        juce::Array<juce::File> entries;
        Listener* const listener;
        const int index;

    private:
        bool isFlatMode() const noexcept { return wildcard.isNotEmpty() || ! currentlyActiveTags.isEmpty(); }
        bool matchesTags (const juce::File& f);
        void removeNonFavorites();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColumnListModel)
    };

    /** The loaded expansions by name, in the expansion handler's order; a second click on the
        chosen one chooses none. Search, tags and favourites do not apply. */
    class ExpansionColumnModel : public ColumnListModel
    {
    public:
        ExpansionColumnModel (MainController* mc, juce::Component* browser, Listener* listener);

        int getNumRows() override;
        void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& e) override;

        int selectedIndex = -1;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionColumnModel)
    };

    PresetBrowserColumn (MainController* mc, juce::Component* browser, int columnIndex, const juce::File& totalRoot,
                         ColumnListModel::Listener* listener);
    ~PresetBrowserColumn() override;

    /** Takes the model (the previous one is deleted) and lists its entries under totalRoot. */
    void setModel (ColumnListModel* newModel, const juce::File& totalRoot);

    /** Lists the folder; the selection is cleared. */
    void setNewRootDirectory (const juce::File& newRoot);

    /** Selects the file's row (no scrolling); with sendNotification the listener hears of it, with
        row -1 and the empty file when it is not listed. */
    void setSelectedFile (const juce::File& file, juce::NotificationType notification);

    void resetEditMode();

    /** A folder (bank and category columns) or a preset of the running state (preset column) of
        that name in the current root; a name that is not a single path component is ignored. */
    void addEntry (const juce::String& newName);

    void updateButtonVisibility();

    /** The index-th visible child folder of folder, sorted by path ignoring case; the empty file
        when there is none. The level is not used. */
    static juce::File getChildDirectory (const juce::File& folder, int level, int index);

    /** Row height from the font, scroll bar colours from the look-and-feel. */
    void update() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;
    void labelTextChanged (juce::Label* l) override;
    void tagSelectionChanged (const juce::StringArray& newSelection) override;
    void tagCacheNeedsRebuilding() override {}
    void timerCallback() override;
    void touchAndHold (juce::Point<int> downPosition) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Rebuilds and repaints the list (the selection stays). */
    void refreshList();

    /** The text the background shows: the prompt, "Empty", "Create a ..." or nothing. */
    juce::String getBackgroundText() const;

    ColumnListModel& getModel() noexcept { return *listModel; }
    juce::ListBox& getListBox() noexcept { return *listbox; }
    const juce::File& getCurrentRoot() const noexcept { return currentRoot; }
    juce::Rectangle<int> getListArea() const noexcept { return listArea; }
    int getColumnIndex() const noexcept { return index; }

    juce::TextButton& getEditButton() noexcept { return *editButton; }
    juce::TextButton& getAddButton() noexcept { return *addButton; }
    juce::TextButton& getRenameButton() noexcept { return *renameButton; }
    juce::TextButton& getDeleteButton() noexcept { return *deleteButton; }

    bool showButtonsAtBottom = true;
    bool isResultBar = false;

    static constexpr int refreshMilliseconds = 4000;

private:
    bool isExpansionColumn() const;
    bool isInList (const juce::MouseEvent& e) const;

    MainController* const mc;
    const int index;
    juce::Rectangle<int> listArea;
    juce::File currentRoot;

    std::unique_ptr<ColumnListModel> listModel;
    std::unique_ptr<juce::ListBox> listbox;
    std::unique_ptr<juce::TextButton> editButton, addButton, renameButton, deleteButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserColumn)
};
} // namespace ovra
