/*
 * Gives preset columns and a modal window a parent that implements the browser operations, so that
 * a test can drive them and compare what they asked for as text. The test puts its own column
 * pointers into the columns array, acts on the interface and then calls takeLog, which empties the
 * log for the next step. An open request is logged and then passed on to the real modal window,
 * while rename and delete requests are logged and touch no file. The two free functions build
 * preset documents and write them to disk for the columns to find.
 */
#pragma once

// A stand-in for the preset browser that the columns and the modal window reach through their
// child base: it records every browser operation they call, owns a modal window and shares one
// favourites database, and hands "add" requests on to the columns it was given.
#include "frontend/presets/UserPresetFiles.h"
#include "ui/presets/PresetBrowser.h"
#include "ui/presets/PresetBrowserColumn.h"

#include <memory>

namespace ovra::test
{
struct RecordingBrowser : public juce::Component,
                          public PresetBrowserChildComponentBase::DefaultLookAndFeelOwner,
                          public PresetBrowserChildComponentBase::BrowserOperations,
                          public PresetBrowserColumn::ColumnListModel::Listener
{
    RecordingBrowser()
    {
        setLookAndFeel (&laf);
        modal = std::make_unique<PresetBrowser::ModalWindow> (this);
        addChildComponent (*modal);
    }

    ~RecordingBrowser() override
    {
        // The modal window goes while its parent is still whole. The look-and-feel must be
        // detached here because laf, a member, is destroyed before the Component base that would
        // still refer to it.
        modal.reset();
        setLookAndFeel (nullptr);
    }

    DefaultPresetBrowserLookAndFeel& getDefaultPresetBrowserLookAndFeel() override { return laf; }
    void paint (juce::Graphics& g) override { laf.drawPresetBrowserBackground (g, this); }

    void openModalAction (int action, const juce::String& text, const juce::File& file, int column, int row) override
    {
        log.add ("open " + juce::String (action) + " " + text + " " + file.getFileName() + " " + juce::String (column) + " "
                 + juce::String (row));

        // A delete needs the file itself, so it takes its own call; the other actions carry text,
        // column and row, and their file appears in the log alone.
        if (action == PresetBrowser::ModalWindow::Delete)
            modal->confirmDelete (column, file);
        else
            modal->addActionToStack ((PresetBrowser::ModalWindow::ActionType) action, text, column, row);
    }

    void confirmReplace (const juce::File& oldFile, const juce::File& newFile) override { modal->confirmReplacement (oldFile, newFile); }
    PresetBrowserModalWindow* getModalWindow() override { return modal.get(); }

    void renameEntry (int column, int row, const juce::String& name) override
    {
        log.add ("rename " + juce::String (column) + " " + juce::String (row) + " [" + name + "]");
    }

    void deleteEntry (int column, const juce::File& f) override { log.add ("delete " + juce::String (column) + " " + f.getFileName()); }

    void addEntryToColumn (int column, const juce::String& name) override
    {
        log.add ("add " + juce::String (column) + " [" + name + "]");

        // juce::Array returns a null pointer for an index out of range, so an unset or unknown
        // column is logged and nothing more.
        if (auto* c = columns[column])
            c->addEntry (name);
    }

    void rebuildAllPresets() override { log.add ("rebuild"); }
    void showLoadedPreset() override { log.add ("show"); }
    bool isShowingFavoritesButton() const override { return showFavorites; }
    juce::var getFavoriteDatabase() const override { return database; }

    void selectionChanged (int column, int row, const juce::File& f, bool doubleClick) override
    {
        log.add ("select " + juce::String (column) + " " + juce::String (row) + " " + f.getFileName() + (doubleClick ? " double" : ""));
    }

    /** The log since the last call. */
    juce::String takeLog()
    {
        const auto s = log.joinIntoString (", ");
        log.clear();
        return s;
    }

    DefaultPresetBrowserLookAndFeel laf;
    std::unique_ptr<PresetBrowser::ModalWindow> modal;
    // A var holding a DynamicObject shares it by reference count, so the copies handed out lead to
    // the same favourites.
    juce::var database { new juce::DynamicObject() };
    juce::Array<PresetBrowserColumn*> columns { nullptr, nullptr, nullptr };
    bool showFavorites = true;
    juce::StringArray log;
};

/** A preset document with tags, notes and required expansions (each left out when empty). */
inline juce::String presetText (const juce::String& tags = {}, const juce::String& notes = {}, const juce::String& required = {})
{
    juce::ValueTree p ("Preset");
    p.setProperty ("Version", "3.0.0", nullptr);
    if (tags.isNotEmpty())
        p.setProperty ("Tags", tags, nullptr);
    if (notes.isNotEmpty())
        p.setProperty ("Notes", notes, nullptr);
    if (required.isNotEmpty())
        p.setProperty ("RequiredExpansions", required, nullptr);
    p.appendChild (juce::ValueTree ("Content"), nullptr);
    return UserPresetFiles::createDocument (p);
}

inline juce::File writeFile (const juce::File& f, const juce::String& text)
{
    // The folder has to exist before the text can be written into it.
    f.getParentDirectory().createDirectory();
    f.replaceWithText (text, false, false, nullptr);
    return f;
}
} // namespace ovra::test
