#pragma once

#include "settings/OvraSettingsData.h"
#include "ui/look_and_feel/BlackTextButtonLookAndFeel.h"
#include "ui/look_and_feel/VqPropertyPanelLookAndFeel.h"
#include "ui/windows/QuasiModalComponent.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ovra
{
/** The framework's settings dialog: every setting file the settings tree holds as one open section
    of rows, grouped by tabs, with a search field and "Save", "Cancel" and "Undo". Each edit goes
    into the tree through the window's own undo manager, is checked by validateInput and, when it
    passes, applied at once through the settings data; a refused value is questioned ("Wrong
    input") through the modal seam. Closing after "Save" writes the changed files, any other way
    of closing takes every change back.

    Shown quasi-modally (showInModalBaseWindow), after which its window owns it. The settings data
    must outlive it. Message thread only, and every change of the settings tree is expected on the
    message thread too. */
class SettingWindows : public juce::Component,
                       public juce::Button::Listener,
                       public QuasiModalComponent,
                       public juce::TextEditor::Listener,
                       public juce::ValueTree::Listener,
                       public SafeChangeListener
{
public:
    /** Draws the tab buttons: a highlighted face with a shadow strip while on, right-aligned text. */
    class TabButtonLookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool isMouseOver, bool isButtonDown) override;
    };

    /** The property panel that fills the content area. */
    class Content : public juce::Component
    {
    public:
        /** The widest the row labels get; the editors start at min (190, a third of the row). */
        static constexpr int labelWidth = 190;

        Content();
        ~Content() override;

        void resized() override;

        VqPropertyPanelLookAndFeel laf;
        juce::PropertyPanel panel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    /** The tabs in the order of their members. */
    enum Tab
    {
        ProjectTab,
        DevelopmentTab,
        DocumentationTab,
        AudioMidiTab,
        AllTab,
        numTabs
    };

    enum TextButtonIndex
    {
        SaveButton,
        CancelButton,
        UndoButton,
        numTextButtons
    };

    /** Where a setting file id is written: an empty file for ids without one. */
    using FileLookup = std::function<juce::File (const juce::Identifier& fileId)>;

    /** 800 x 650, "All" shown. */
    explicit SettingWindows (OvraSettings::Data& data);
    /** Saves the loaded files after "Save", else undoes every change (see the class comment). */
    ~SettingWindows() override;

    /** Rebuilds the panel with one section per file (in list order) for the search text. */
    void showFiles (const juce::Array<juce::Identifier>& fileIds);

    /** The setting files a tab shows. */
    juce::Array<juce::Identifier> getFilesOfTab (Tab tab) const;

    /** The error text for a value of a key; empty when it is acceptable. */
    static juce::String validateInput (const juce::Identifier& key, const juce::var& value);

    /** The text the search compares: the key's description, a blank and the key, in lower case. */
    static juce::String getSearchText (const juce::ValueTree& keyNode);

    /** Whether a row for the key node shows for a lower-case search text (empty shows all). */
    static bool matchesSearch (const juce::ValueTree& keyNode, const juce::String& lowerCaseSearch);

    /** Adds the section of one setting file (none when the tree lacks the file, or no row shows). */
    void addFileSection (const juce::Identifier& fileId, juce::PropertyPanel& panel, const juce::String& lowerCaseSearch);

    /** Creates the row of one key node and appends it to rows (which own nothing). */
    void createPropertyRow (const juce::ValueTree& keyNode, juce::Array<juce::PropertyComponent*>& rows);

    /** Writes one setting file through a temporary file. The device and general settings and ids
        without a file are passed over; a failed write keeps the old file and goes to the console
        (the other files are written all the same). True when nothing failed. */
    bool saveFile (const juce::Identifier& fileId);

    /** Replaces where saveFile writes (the global settings files by default). */
    void setFileLookup (FileLookup lookup) { fileLookup = std::move (lookup); }

    /** The child of the settings tree for a file id (invalid when it holds none). */
    juce::ValueTree getFileTree (const juce::Identifier& fileId) const;
    static juce::String getFileDisplayName (const juce::Identifier& fileId);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    void buttonClicked (juce::Button* b) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void changeListenerCallback (SafeChangeBroadcaster* b) override;

    juce::ToggleButton& getTabButton (Tab t) noexcept { return *tabButtons[t]; }
    juce::TextButton& getTextButton (TextButtonIndex i) noexcept { return *textButtons[i]; }
    juce::TextEditor& getSearchField() noexcept { return searchField; }
    Content& getContent() noexcept { return *content; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    const juce::Array<juce::Identifier>& getCurrentFileList() const noexcept { return currentFileList; }

    /** The areas the layout gives (window coordinates). */
    juce::Rectangle<int> getHeaderArea() const noexcept { return headerArea; }
    juce::Rectangle<int> getSearchRowArea() const noexcept { return searchRowArea; }
    juce::Rectangle<int> getBottomBarArea() const noexcept { return bottomBarArea; }
    juce::Rectangle<int> getTabColumnArea() const noexcept { return tabColumnArea; }

    /** The font size of the rows' help texts. */
    static constexpr float helpFontSize = 15.0f;

    /** The question asked for a refused value: its title, and the line after the error text. */
    static inline const juce::String wrongInputTitle { "Wrong input" };
    static inline const juce::String loadDefaultSuffix { "\nPress YES to load the default value, NO to keep the typed one." };

private:
    void checkAndApply (juce::ValueTree keyNode);
    /** Gives a row its help button for a help text (one place for the whole window). */
    void attachHelpButton (juce::PropertyComponent& row, const juce::String& helpText);

    OvraSettings::Data& settings;
    TabButtonLookAndFeel tabLookAndFeel;
    BlackTextButtonLookAndFeel switchLookAndFeel;
    std::unique_ptr<juce::LookAndFeel> buttonLookAndFeel;
    juce::OwnedArray<juce::ToggleButton> tabButtons;
    juce::OwnedArray<juce::TextButton> textButtons;
    std::unique_ptr<Content> content;
    juce::Array<juce::Identifier> currentFileList;
    juce::TextEditor searchField;
    bool saved = false;
    juce::UndoManager undoManager;

    FileLookup fileLookup;
    juce::Rectangle<int> headerArea, searchRowArea, searchIconArea, bottomBarArea, tabColumnArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingWindows)
};
} // namespace ovra
