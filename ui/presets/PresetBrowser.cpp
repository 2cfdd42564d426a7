/*
 * Runs the preset browser: up to three columns drill down from bank to category to preset, with an
 * optional column of expansions in front and a search bar, tags and a favourites button that
 * switch to one flat result list. A click in a column arrives in selectionChanged(), which points
 * the next column at the chosen folder or, in the preset column, loads the file. allPresets lists
 * the files below rootFile and currentlyLoadedPreset is an index into it, so rebuildAllPresets()
 * has to run after files move or the root changes. Renames carry favourites along, because those
 * are keyed by path. All geometry, including which columns are visible, is decided in resized().
 */
#include "ui/presets/PresetBrowser.h"

#include "expansions/Expansion.h"
#include "frontend/presets/UserPresetFiles.h"
#include "pools/PoolFileHandler.h"
#include "ui/presets/PresetCollections.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/DeviceType.h"
#include "vq_core/util/SafeFiles.h"

namespace ovra
{
namespace
{
// The two diagonals are drawn in a unit square with a thickness of 0.15; the button scales the
// shape to its own size.
juce::Path createCrossPath()
{
    juce::Path p;
    p.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, 0.15f);
    p.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, 0.15f);
    return p;
}

/** The folder a preset of an expansion lives in: its user-preset folder. */
juce::File getExpansionPresetFolder (Expansion& e) { return e.getSubDirectory (PoolFileHandler::UserPresets); }

/** A name typed for a folder or file must stay one path component inside its parent. */
bool isUsableName (const juce::String& name) { return name.isNotEmpty() && UserPresetFiles::isSafeFileName (name); }

// Compares full paths without regard to case, so a preset is still recognised when its path
// reaches the browser with different capitals.
bool sameFile (const juce::File& a, const juce::File& b) { return a.getFullPathName().equalsIgnoreCase (b.getFullPathName()); }

/** The favourite presets at or below an entry (a preset, or a bank or category folder), found
    before it moves: a favourite is keyed by its path, so a rename would otherwise drop it. */
juce::Array<juce::File> findFavourites (const juce::var& database, const juce::File& entry)
{
    juce::Array<juce::File> found;

    if (entry.isDirectory())
    {
        // The search goes into subfolders, so renaming a bank also collects the favourites inside
        // its categories.
        for (const auto& f : SafeFiles::findChildFiles (entry, juce::File::findFiles, true, UserPresetFiles::wildcard))
            if (PresetMetadata::isFavorite (database, f))
                found.add (f);
    }
    else if (PresetMetadata::isFavorite (database, entry))
    {
        found.add (entry);
    }

    return found;
}

/** Marks the favourites found at from again at their places below to, and clears the old keys
    (a new preset made under the old name is no favourite). */
void carryFavourites (const juce::var& database, const juce::Array<juce::File>& favourites, const juce::File& from, const juce::File& to)
{
    for (const auto& f : favourites)
    {
        // A renamed preset maps straight to its new file. Below a renamed folder the rest of the
        // path is kept: with from "Root/Old" and to "Root/New", "Root/Old/Bass/Deep" becomes
        // "Root/New/Bass/Deep".
        const auto moved = f == from ? to : to.getChildFile (f.getRelativePathFrom (from));
        PresetMetadata::setFavorite (database, f, false);
        PresetMetadata::setFavorite (database, moved, true);
    }
}
} // namespace

// Builds the child components, connects their listeners, then picks the root and fills the
// columns. The order matters: setSize() runs resized(), which uses nearly all the children, and
// showLoadedPreset() needs the index that rebuildAllPresets() finds.
PresetBrowser::PresetBrowser (MainController* mc, int, int)
    : ControlledObject (mc), expansionHandler (&mc->getExpansionHandler())
{
    setName ("Preset Browser");

    rootFile = MainController::UserPresetHandler::getUserPresetRoot();
    getHandler().getTagDataBase().setRootDirectory (rootFile);
    favoriteDatabase = loadFavoriteDatabase (rootFile);
    getHandler().addListener (this);

    bankColumn = std::make_unique<PresetBrowserColumn> (mc, this, 0, rootFile, this);
    categoryColumn = std::make_unique<PresetBrowserColumn> (mc, this, 1, rootFile, this);
    presetColumn = std::make_unique<PresetBrowserColumn> (mc, this, 2, rootFile, this);
    addAndMakeVisible (*bankColumn);
    addAndMakeVisible (*categoryColumn);
    addAndMakeVisible (*presetColumn);

    searchBar = std::make_unique<PresetBrowserSearchBar> (this);
    addAndMakeVisible (*searchBar);

    closeButton = std::make_unique<juce::ShapeButton> ("Exit", juce::Colours::white.withAlpha ((juce::uint8) 0x7f),
                                                       juce::Colours::white.withAlpha ((juce::uint8) 0xcc), juce::Colours::white);
    // Added hidden. resized() reserves a line of its own for this button only while it is visible,
    // and otherwise starts the button row near the top edge.
    addChildComponent (*closeButton);

    noteLabel = std::make_unique<BetterLabel> (this);
    addAndMakeVisible (*noteLabel);
    noteLabel->addListener (this);
    // The last argument keeps the typed text when the label loses focus, so clicking elsewhere
    // commits a note through labelTextChanged() rather than dropping it.
    noteLabel->setEditable (true, true, false);
    noteLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    noteLabel->setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    noteLabel->setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    noteLabel->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    noteLabel->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    noteLabel->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    noteLabel->setJustificationType (juce::Justification::centred);

    tagList = std::make_unique<TagList> (mc, this);
    addAndMakeVisible (*tagList);

    favoriteButton = std::make_unique<juce::ShapeButton> ("I Love", juce::Colours::white, juce::Colours::white, juce::Colours::white);
    addAndMakeVisible (*favoriteButton);
    favoriteButton->addListener (this);

    modalWindow = std::make_unique<ModalWindow> (this);
    addChildComponent (*modalWindow);

    closeButton->addListener (this);
    closeButton->setShape (createCrossPath(), true, true, true);

    // Search text and tag choices each go to two listeners: the preset column, and the browser,
    // which switches between columns and the result list.
    searchBar->inputLabel->addListener (this);
    searchBar->inputLabel->addListener (presetColumn.get());
    tagList->addListener (presetColumn.get());
    tagList->addListener (this);

    presetColumn->getModel().allowRecursiveSearch = true;
    presetColumn->refreshList();
    bankColumn->setNewRootDirectory (rootFile);

    saveButton = std::make_unique<juce::TextButton> ("SAVE");
    manageButton = std::make_unique<juce::TextButton> ("More");

    for (auto* b : { saveButton.get(), manageButton.get() })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }

    // Calls resized() at once, which dereferences the save and manage buttons among others, so
    // this has to stay below their creation.
    setSize (810, 500);
    // Remembered before an expansion can replace rootFile: the favourites are saved here, and an
    // empty choice in the expansion column returns here.
    defaultRoot = rootFile;

    // An expansion chosen before the browser opened is the one whose presets it shows.
    if (auto* e = expansionHandler->getCurrentExpansion())
    {
        rootFile = getExpansionPresetFolder (*e);
        currentExpansion = e;
        createColumnModels();
    }

    // Looks up the loaded preset in the list of the final root; showLoadedPreset() then does
    // nothing to the three folder columns if the index is -1.
    rebuildAllPresets();
    showLoadedPreset();
    updateFavoriteButton();
    setOpaque (false);
    setLookAndFeel (&laf);

    if (expansionHandler->areExpansionsEnabled())
        expansionHandler->addListener (this);
}

// Saves the favourites, then disconnects the listeners before destroying what they refer to. The
// preset column listens to the search label and the tag list, so it must outlive both
// removeListener() calls that name it.
PresetBrowser::~PresetBrowser()
{
    getHandler().removeListener (this);

    // The database always belongs to the default root, whatever root is shown now.
    saveFavoriteDatabase (favoriteDatabase, defaultRoot);

    searchBar->inputLabel->removeListener (this);
    searchBar->inputLabel->removeListener (presetColumn.get());
    tagList->removeListener (this);
    tagList->removeListener (presetColumn.get());
    tagList.reset();
    closeButton->removeListener (this);
    favoriteButton->removeListener (this);

    for (auto* b : { saveButton.get(), manageButton.get() })
        b->removeListener (this);

    noteLabel->removeListener (this);
    searchBar.reset();
    expansionColumn.reset();
    bankColumn.reset();
    categoryColumn.reset();
    presetColumn.reset();
    // Components must not keep a pointer to a look and feel that is being destroyed, and laf is a
    // member of this object.
    setLookAndFeel (nullptr);
    expansionHandler->removeListener (this);
}

MainController::UserPresetHandler& PresetBrowser::getHandler() { return getMainController()->getUserPresetHandler(); }

Expansion* PresetBrowser::getCurrentExpansion() const { return dynamic_cast<Expansion*> (currentExpansion.get()); }

// Returns the look and feel in effect if it implements the browser's drawing methods, otherwise
// the browser's own. Colours and fonts set through the options are written into whichever object
// this returns, so a shared look and feel would pass them on to its other users.
PresetBrowserLookAndFeelMethods& PresetBrowser::getPresetBrowserLookAndFeel()
{
    if (auto* methods = dynamic_cast<PresetBrowserLookAndFeelMethods*> (&getLookAndFeel()))
        return *methods;

    return laf;
}

// The index is valid only until allPresets is rebuilt. It is -1 when the file is not below the
// current root, for instance when the loaded preset belongs to a different one.
int PresetBrowser::indexOfPreset (const juce::File& f) const
{
    for (int i = 0; i < allPresets.size(); ++i)
        if (sameFile (allPresets.getReference (i), f))
            return i;

    return -1;
}

// The folder that the preset column lists: the root with one column, the selected bank with two,
// the selected category with three. Renaming and deleting presets use it to refresh that column.
juce::File PresetBrowser::getPresetFolder() const
{
    if (numColumns == 1)
        return rootFile;

    return numColumns == 2 ? currentBankFile : currentCategoryFile;
}

// Applies a whole set of options, then lets each part update itself and lays everything out once
// more. The setters called on the way may already run resized(), so only the final call is sure to
// see the new column count together with the new width ratios.
void PresetBrowser::setOptions (const Options& o)
{
    if (o.showExpansions)
    {
        const auto folder = expansionHandler->getExpansionFolder();

        if (expansionColumn != nullptr)
            removeChildComponent (expansionColumn.get());

        // Column index -1 marks the expansion column; selectionChanged() tests for it to tell a
        // change of root from a choice of bank, category or preset.
        expansionColumn = std::make_unique<PresetBrowserColumn> (getMainController(), this, -1, folder, this);
        addAndMakeVisible (*expansionColumn);
        expansionColumn->setModel (new PresetBrowserColumn::ExpansionColumnModel (getMainController(), this, this), folder);
        expansionColumn->update();
        showLoadedPreset();
    }
    else
    {
        expansionColumn.reset();
    }

    setHighlightColourAndFont (o.itemColour1, o.bgColour, o.itemColour2, o.itemColour3, o.font);
    getPresetBrowserLookAndFeel().textColour = o.textColour;
    setNumColumns (o.numColumns);
    columnWidthRatios = o.columnWidthRatios;
    setShowButton (0, o.showFolderButton);
    setShowButton (1, o.showSaveButton);
    setShowEditButtons (o.showEditButtons);
    setShowNotesLabel (o.showNotesLabel);
    setShowFavorites (o.showFavoriteIcons);

    searchBar->update();
    bankColumn->update();
    categoryColumn->update();
    presetColumn->update();
    noteLabel->update();
    tagList->update();
    modalWindow->update();
    resized();
}

void PresetBrowser::setFavoriteButtonColours (juce::Colour c)
{
    const auto over = juce::Colour::fromHSV (c.getHue(), c.getSaturation(), juce::jmin (1.0f, c.getBrightness() * 0.5f), c.getFloatAlpha());
    // The pressed colour lies opposite on the colour wheel. fmod wraps the hue back into 0 to 1: a
    // hue of 0.7 gives 1.2 and ends up as 0.2.
    const auto down = juce::Colour::fromHSV (std::fmod (c.getHue() + 0.5f, 1.0f), c.getSaturation(), c.getBrightness(), c.getFloatAlpha());
    favoriteButton->setColours (c.withAlpha ((juce::uint8) 0xb3), over, down);
}

void PresetBrowser::setHighlightColourAndFont (juce::Colour highlight, juce::Colour background, juce::Colour second, juce::Colour third,
                                               const juce::Font& font)
{
    auto& l = getPresetBrowserLookAndFeel();
    l.backgroundColour = background;
    l.highlightColour = highlight;
    l.favoriteColour = second;
    l.columnColour = third;
    l.font = font;

    setFavoriteButtonColours (second);
    // An opaque component promises to cover its whole area, and JUCE then skips painting what lies
    // behind it. A translucent background must therefore clear the flag.
    setOpaque (background.isOpaque());
}

// Values outside 1 to 3 are clamped, so 0 acts as 1 and 7 as 3. An unchanged count returns early
// and leaves the columns' contents alone.
void PresetBrowser::setNumColumns (int newNumColumns)
{
    newNumColumns = juce::jlimit (1, 3, newNumColumns);

    if (newNumColumns == numColumns)
        return;

    numColumns = newNumColumns;
    resized();

    // With a single column there is no bank or category selection to supply a folder, so the
    // preset column is pointed at the root here.
    if (numColumns == 1)
    {
        presetColumn->setNewRootDirectory (rootFile);
        presetColumn->setSelectedFile (getPresetAt (currentlyLoadedPreset), juce::dontSendNotification);
    }
}

// Id 0 is the manage button and id 1 the save button; other ids only repeat the layout.
void PresetBrowser::setShowButton (int buttonId, bool shouldBeShown)
{
    if (buttonId == 1)
        saveButton->setVisible (shouldBeShown);
    else if (buttonId == 0)
        manageButton->setVisible (shouldBeShown);

    resized();
}

void PresetBrowser::setShowNotesLabel (bool shouldBeShown)
{
    if (noteLabel->isVisible() == shouldBeShown)
        return;

    noteLabel->setVisible (shouldBeShown);
    resized();
}

void PresetBrowser::setShowEditButtons (bool showEditButtons)
{
    for (auto* c : { expansionColumn.get(), bankColumn.get(), categoryColumn.get(), presetColumn.get() })
    {
        // The expansion column exists only while the options ask for it; the other three are
        // created in the constructor.
        if (c == nullptr)
            continue;

        c->showButtonsAtBottom = showEditButtons;
        c->resized();
    }

    tagList->getEditButton().setVisible (showEditButtons);
    tagList->resized();
}

// Lists the presets at all depths below rootFile and finds the loaded one again. Adding, removing
// or renaming a file can shift positions, so an index kept from before would point at a different
// preset.
void PresetBrowser::rebuildAllPresets()
{
    allPresets = SafeFiles::findChildFiles (rootFile, juce::File::findFiles, true, "*" + juce::String (UserPresetFiles::extension));
    cleanFileList (nullptr, allPresets);
    currentlyLoadedPreset = indexOfPreset (getHandler().getCurrentlyLoadedFile());
}

// Selects the loaded preset and the folders above it. With three columns, "Root/Keys/Soft/Rhodes"
// selects bank "Keys" and category "Soft"; with two, the direct parent of the preset is the bank.
// A preset outside the list leaves these columns as they are.
void PresetBrowser::showLoadedPreset()
{
    if (currentlyLoadedPreset != -1)
    {
        const auto preset = getPresetAt (currentlyLoadedPreset);
        const auto category = preset.getParentDirectory();
        const auto bank = category.getParentDirectory();

        // With fewer columns the preset's folder levels shift up: the preset column lists the
        // bank (two columns) or the whole root (one column) recursively.
        if (numColumns == 3)
        {
            bankColumn->setSelectedFile (bank, juce::dontSendNotification);
            categoryColumn->setNewRootDirectory (bank);
            categoryColumn->setSelectedFile (category, juce::dontSendNotification);
            presetColumn->setNewRootDirectory (category);
            // The columns are told not to notify, so selectionChanged() is not relied on to record
            // the folders and they are stored here. Renames and the preset folder depend on them.
            currentBankFile = bank;
            currentCategoryFile = category;
        }
        else if (numColumns == 2)
        {
            bankColumn->setSelectedFile (category, juce::dontSendNotification);
            presetColumn->setNewRootDirectory (category);
            currentBankFile = category;
        }
        else
        {
            presetColumn->setNewRootDirectory (rootFile);
        }

        presetColumn->setSelectedFile (preset, juce::dontSendNotification);
    }

    if (expansionColumn != nullptr)
        if (auto* e = expansionHandler->getCurrentExpansion())
            expansionColumn->setSelectedFile (e->getRootFolder(), juce::dontSendNotification);
}

void PresetBrowser::updateFavoriteButton()
{
    const bool on = favoriteButton->getToggleState();
    // The result list is shown while a tag, a search text or the favourites filter is active.
    // labelTextChanged() and tagSelectionChanged() work out the same three conditions, so a new
    // kind of filter has to be added in all three places.
    showOnlyResults = ! currentTagSelection.isEmpty() || currentWildcard != "*" || on;

    // The button's own drop shadow is black at half alpha, radius 3, without offset.
    favoriteButton->setShape (PresetBrowserColumn::ColumnListModel::FavoriteOverlay::createHeartPath(), false, true, true);
    favoriteButton->repaint();

    presetColumn->getModel().showFavoritesOnly = on;
    presetColumn->refreshList();
    resized();
}

// Deletion is handled first because it needs the file itself, while the other actions are stacked
// with a column and a row. The range check comes before the cast to the enum, so Idle and numbers
// outside the action types do nothing.
void PresetBrowser::openModalAction (int action, const juce::String& text, const juce::File& file, int columnIndex, int rowIndex)
{
    if (action == ModalWindow::Delete)
        modalWindow->confirmDelete (columnIndex, file);
    else if (action > ModalWindow::Idle && action < ModalWindow::numActionTypes)
        modalWindow->addActionToStack ((ModalWindow::ActionType) action, text, columnIndex, rowIndex);
}

void PresetBrowser::confirmReplace (const juce::File& oldFile, const juce::File& newFile)
{
    modalWindow->confirmReplacement (oldFile, newFile);
}

// Only the three folder and preset columns accept new entries; the index of the expansion column,
// -1, is ignored.
void PresetBrowser::addEntryToColumn (int columnIndex, const juce::String& name)
{
    if (columnIndex == 0)
        bankColumn->addEntry (name);
    else if (columnIndex == 1)
        categoryColumn->addEntry (name);
    else if (columnIndex == 2)
        presetColumn->addEntry (name);
}

// Loads a preset into the main synth chain and brings the index and the note label in line with
// it. A file that no longer exists changes nothing, so the previous preset and its note stay.
void PresetBrowser::loadPreset (const juce::File& file)
{
    if (! file.existsAsFile())
        return;

    loadUserPreset (getMainController()->getMainSynthChain(), file);
    currentlyLoadedPreset = indexOfPreset (file);
    // Set without a notification: otherwise labelTextChanged() would treat the text just read as
    // an edit and write it back to the file.
    noteLabel->setText (readNotes (file), juce::dontSendNotification);
}

// Gives the three columns new models for the current rootFile. Settings made on a previous model
// do not carry over, so the favourites data and the flags of the preset column are assigned again
// here.
void PresetBrowser::createColumnModels()
{
    auto* mc = getMainController();

    for (auto* c : { bankColumn.get(), categoryColumn.get(), presetColumn.get() })
    {
        auto* model = new PresetBrowserColumn::ColumnListModel (mc, this, c->getColumnIndex(), this);
        model->database = favoriteDatabase.data;

        // The last column shows presets and not folders, and its search reaches into subfolders so
        // that the flat result list can find presets in all of them.
        if (c == presetColumn.get())
        {
            model->displayDirectories = false;
            model->allowRecursiveSearch = true;
        }

        c->setModel (model, rootFile);
    }

    bankColumn->setNewRootDirectory (rootFile);
}

// Handles a choice in a column: -1 changes the root, 0 chooses a bank, 1 a category and 2 loads a
// preset. The columns to the right are pointed at the new folder or emptied, so they never go on
// listing the contents of the folder chosen before.
void PresetBrowser::selectionChanged (int columnIndex, int, const juce::File& file, bool)
{
    if (columnIndex == -1)
    {
        currentBankFile = juce::File();
        currentCategoryFile = juce::File();
        currentlyLoadedPreset = 0;

        if (file != juce::File())
        {
            // The current root already lies inside the chosen folder, so the presets of this
            // expansion are on display and the models need no rebuilding.
            if (rootFile.isAChildOf (file))
                return;

            auto* e = expansionHandler->getExpansionForRootFolder (file);
            // A folder that the handler does not know as an expansion still works as a root,
            // through its "UserPresets" subfolder.
            rootFile = e != nullptr ? getExpansionPresetFolder (*e) : file.getChildFile ("UserPresets");
            currentExpansion = e;
        }
        else
        {
            rootFile = defaultRoot;
            currentExpansion = nullptr;
        }

        if (expansionColumn != nullptr)
            expansionColumn->repaint();

        createColumnModels();
        // An empty file as root stands for "no bank chosen yet". The preset column is emptied too,
        // unless it is the only column and lists the whole root.
        categoryColumn->setNewRootDirectory ({});
        presetColumn->setNewRootDirectory (numColumns == 1 ? rootFile : juce::File());
        rebuildAllPresets();
        return;
    }

    if (columnIndex == 0)
    {
        currentBankFile = file;

        if (numColumns == 3)
        {
            // With three columns a new bank invalidates the chosen category, so the category
            // column lists the new bank and the preset column stays empty until a category is
            // picked.
            categoryColumn->setNewRootDirectory (file);
            currentCategoryFile = juce::File();
            presetColumn->setNewRootDirectory ({});
            categoryColumn->resetEditMode();
            presetColumn->resetEditMode();
            bankColumn->updateButtonVisibility();
        }
        else
        {
            presetColumn->setNewRootDirectory (file);
            presetColumn->resetEditMode();
            presetColumn->setSelectedFile (getPresetAt (currentlyLoadedPreset), juce::dontSendNotification);
            bankColumn->resetEditMode();
            bankColumn->updateButtonVisibility();
            presetColumn->updateButtonVisibility();
        }

        // Clears only the display. Without a notification the empty text does not reach the notes
        // of the loaded preset.
        noteLabel->setText ({}, juce::dontSendNotification);
    }
    else if (columnIndex == 1)
    {
        currentCategoryFile = file;
        presetColumn->setNewRootDirectory (file);
        presetColumn->resetEditMode();
        presetColumn->setSelectedFile (getPresetAt (currentlyLoadedPreset), juce::dontSendNotification);
        bankColumn->resetEditMode();
        categoryColumn->updateButtonVisibility();
        presetColumn->updateButtonVisibility();
        noteLabel->setText ({}, juce::dontSendNotification);
    }
    else if (columnIndex == 2)
    {
        // Browsing another expansion does not make it current; choosing one of its presets does.
        // The switch comes before loading, so that the preset is loaded with its own expansion
        // current.
        if (getCurrentExpansion() != expansionHandler->getCurrentExpansion())
            expansionHandler->setCurrentExpansion (getCurrentExpansion(), juce::sendNotificationSync);

        loadPreset (file);
        bankColumn->resetEditMode();
        categoryColumn->resetEditMode();
        presetColumn->updateButtonVisibility();
    }
}

// Deletes a folder with all its contents, or a single preset, depending on what the column shows
// at the present column count. The columns below a deleted folder are emptied, and the list is
// rebuilt because the indices of later presets move down.
void PresetBrowser::deleteEntry (int columnIndex, const juce::File& file)
{
    if (columnIndex == 0 && numColumns >= 2)
    {
        file.deleteRecursively();
        bankColumn->setNewRootDirectory (rootFile);
        categoryColumn->setNewRootDirectory ({});
        presetColumn->setNewRootDirectory ({});
    }
    else if (columnIndex == 1 && numColumns == 3)
    {
        file.deleteRecursively();
        categoryColumn->setNewRootDirectory (currentBankFile);
        presetColumn->setNewRootDirectory ({});
    }
    else
    {
        file.deleteFile();
        presetColumn->setNewRootDirectory (getPresetFolder());
    }

    rebuildAllPresets();
}

// The second half of a rename: the favourites have to be collected with findFavourites() before
// the move, while the files can still be found under the old path, and are handed in here after it
// succeeded. Without favourites the database is not written.
void PresetBrowser::keepFavourites (const juce::Array<juce::File>& favourites, const juce::File& from, const juce::File& to)
{
    if (favourites.isEmpty())
        return;

    carryFavourites (favoriteDatabase.data, favourites, from, to);

    // Written now: a crash or a host that never closes the browser would lose the move.
    saveFavoriteDatabase (favoriteDatabase, defaultRoot);
}

// Renames a category, a bank or the loaded preset, chosen by the column index and the column
// count. A folder never replaces an existing one, whereas a preset that would do so goes through a
// confirmation. The favourites follow only when the move succeeded.
void PresetBrowser::renameEntry (int columnIndex, int rowIndex, const juce::String& newName)
{
    const bool usable = isUsableName (newName);

    if (columnIndex == 1 && numColumns == 3)
    {
        // The edited row need not be the selected one, so the category is looked up by its row
        // within the current bank.
        currentCategoryFile = PresetBrowserColumn::getChildDirectory (currentBankFile, 1, rowIndex);

        if (usable && currentCategoryFile.isDirectory())
        {
            const auto target = currentCategoryFile.getSiblingFile (newName);

            if (target.exists())
                return;

            const auto favourites = findFavourites (favoriteDatabase.data, currentCategoryFile);

            if (currentCategoryFile.moveFileTo (target))
            {
                // Moving a file does not change the File object, so currentCategoryFile still
                // holds the old path needed here. It must not be set to the target before this
                // call.
                keepFavourites (favourites, currentCategoryFile, target);
                categoryColumn->setNewRootDirectory (currentBankFile);
                presetColumn->setNewRootDirectory (target);
                currentCategoryFile = target;
            }
        }

        rebuildAllPresets();
    }
    else if (columnIndex == 0 && numColumns >= 2)
    {
        if (usable && currentBankFile.isDirectory())
        {
            const auto target = currentBankFile.getSiblingFile (newName);

            if (target.exists())
                return;

            const auto favourites = findFavourites (favoriteDatabase.data, currentBankFile);

            if (currentBankFile.moveFileTo (target))
            {
                keepFavourites (favourites, currentBankFile, target);
                bankColumn->setNewRootDirectory (rootFile);
                categoryColumn->setNewRootDirectory ({});
                presetColumn->setNewRootDirectory ({});
                // After a bank was renamed nothing is selected any more: both lower columns are
                // empty, so the remembered folders are cleared to match.
                currentBankFile = juce::File();
                currentCategoryFile = juce::File();
            }
        }

        rebuildAllPresets();
    }
    else
    {
        // The loaded preset is the one renamed, whichever row was edited.
        const auto current = getHandler().getCurrentlyLoadedFile();

        if (! current.existsAsFile() || ! usable)
            return;

        // The name is typed without the extension, which is added here so that the file still
        // counts as a preset when the list is rebuilt.
        const auto target = current.getSiblingFile (newName + UserPresetFiles::extension);

        if (target.existsAsFile())
        {
            confirmReplace (current, target);
            return;
        }

        const auto favourites = findFavourites (favoriteDatabase.data, current);

        if (current.moveFileTo (target))
        {
            keepFavourites (favourites, current, target);
            // rebuildAllPresets() searches for the handler's loaded file, so the handler has to
            // learn the new path first; with the old one the index would become -1 and
            // showLoadedPreset() would select nothing.
            getHandler().setCurrentlyLoadedFile (target);
            presetColumn->setNewRootDirectory (getPresetFolder());
            rebuildAllPresets();
            showLoadedPreset();
        }
    }
}

void PresetBrowser::labelTextChanged (juce::Label* l)
{
    if (l == searchBar->inputLabel.get())
    {
        const auto text = l->getText();
        showOnlyResults = ! currentTagSelection.isEmpty() || text.isNotEmpty() || favoriteButton->getToggleState();
        // The text may occur anywhere in a name: "bass" becomes "*bass*". An empty field becomes
        // "*", the value that the other filter checks read as "no search".
        currentWildcard = text.isNotEmpty() ? "*" + text + "*" : juce::String ("*");
        resized();
    }
    else if (l == noteLabel.get())
    {
        // A note belongs to the loaded preset, not to the selected folder, and is written to its
        // file as soon as the edit is committed. Without an existing file the text is not stored.
        const auto preset = getPresetAt (currentlyLoadedPreset);

        if (preset.existsAsFile())
            writeNotes (preset, l->getText());
    }
}

void PresetBrowser::tagSelectionChanged (const juce::StringArray& tags)
{
    currentTagSelection = tags;
    showOnlyResults = ! tags.isEmpty() || currentWildcard != "*" || favoriteButton->getToggleState();
    resized();
}

// Follows a preset change reported by the handler. If the browser already has that preset as the
// loaded one, only the highlight is refreshed; a change from elsewhere also moves the folder
// columns and the note.
void PresetBrowser::presetChanged (const juce::File& newPreset)
{
    if (! sameFile (newPreset, getPresetAt (currentlyLoadedPreset)))
    {
        currentlyLoadedPreset = indexOfPreset (newPreset);

        if (numColumns == 3)
        {
            const auto category = newPreset.getParentDirectory();
            // The bank comes before the category, since choosing a bank resets the category and
            // empties the preset column. These columns are asked to notify, so that the next one
            // gets filled, while the preset below is selected silently because it is already
            // loaded.
            bankColumn->setSelectedFile (category.getParentDirectory(), juce::sendNotification);
            categoryColumn->setSelectedFile (category, juce::sendNotification);
        }
        else if (numColumns == 2)
        {
            bankColumn->setSelectedFile (newPreset.getParentDirectory(), juce::sendNotification);
        }

        presetColumn->setSelectedFile (newPreset, juce::dontSendNotification);
        noteLabel->setText (readNotes (newPreset), juce::dontSendNotification);
    }
    else
    {
        presetColumn->setSelectedFile (newPreset, juce::dontSendNotification);
    }
}

void PresetBrowser::expansionListChanged (Expansion*)
{
    if (expansionColumn != nullptr)
        expansionColumn->update();
}

void PresetBrowser::currentExpansionChanged (Expansion* e)
{
    // Takes the same path as a click on the expansion. Without an expansion column, or when the
    // current expansion was cleared, the displayed root stays as it is.
    if (expansionColumn != nullptr && e != nullptr)
        selectionChanged (-1, -1, e->getRootFolder(), false);
}

// Device type 0 can open the preset folder. Other types exchange presets through the clipboard,
// which works on one category, so a disabled hint takes the place of these items until a category
// folder is selected.
juce::PopupMenu PresetBrowser::createManageMenu() const
{
    juce::PopupMenu m;
    m.setLookAndFeel (&getMainController()->getGlobalLookAndFeel());

    if (getCurrentDeviceType() == 0)
    {
        m.addItem (1, "BROWSE FOLDER");
        m.addSeparator();
    }
    else if (currentCategoryFile.isDirectory())
    {
        const auto x = "presets in " + currentCategoryFile.getFileName();
        m.addItem (2, "Import " + x + " from Clipboard");
        m.addItem (4, "Export " + x + " to Clipboard");
    }
    else
    {
        m.addItem (8, "You have to select a category for import / export", false);
    }

    return m;
}

// The numbers are the item ids given in createManageMenu(). A menu dismissed without a choice
// reports 0 and falls through to the default.
void PresetBrowser::handleManageMenuResult (int result)
{
    switch (result)
    {
        case 1: rootFile.revealToUser(); break;
        case 2: PresetCollections::importFromClipboard (rootFile, currentCategoryFile); break;
        case 3: PresetCollections::importFromArchive (rootFile, currentCategoryFile); break;
        case 4: PresetCollections::exportToClipboard (rootFile, currentCategoryFile); break;
        case 5: PresetCollections::exportToArchive (rootFile, currentCategoryFile); break;
        default: break;
    }
}

void PresetBrowser::buttonClicked (juce::Button* b)
{
    if (b == closeButton.get())
    {
        destroy();
    }
    else if (b == saveButton.get())
    {
        const auto current = getHandler().getCurrentlyLoadedFile();

        if (! current.existsAsFile())
            return;

        // The state is saved to a temporary file first, so a failed save leaves the existing
        // preset untouched. Only a complete result is offered as a replacement for it.
        const auto temp = ModalWindow::createTemporaryFileFor (current);
        const auto saved = saveUserPreset (getMainController()->getMainSynthChain(), temp.getFullPathName(), false);

        // Without a saved state there is nothing to put in the preset's place.
        if (saved.wasOk() && temp.existsAsFile())
            confirmReplace (temp, current);
        else
            temp.deleteFile();
    }
    else if (b == manageButton.get())
    {
        // The menu returns at once and answers later, when the browser may already be gone; the
        // safe pointer is then null and the answer is dropped.
        juce::Component::SafePointer<PresetBrowser> safe (this);
        createManageMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (manageButton.get()), [safe] (int result) {
            if (safe != nullptr)
                safe->handleManageMenuResult (result);
        });
    }
    else if (b == favoriteButton.get())
    {
        // The state is flipped by hand and without a notification; updateFavoriteButton() reads it
        // back to set the filter and the layout.
        favoriteButton->setToggleState (! favoriteButton->getToggleState(), juce::dontSendNotification);
        updateFavoriteButton();
    }
}

void PresetBrowser::paint (juce::Graphics& g) { getPresetBrowserLookAndFeel().drawPresetBrowserBackground (g, this); }

// Cuts the window from the top down: button row, note, tags, then the columns or the result list
// in what is left. Sizes are kept from going below zero, so a very small window gives empty parts.
void PresetBrowser::resized()
{
    const int W = getWidth(), H = getHeight();
    modalWindow->setBounds (getLocalBounds());

    const bool withClose = closeButton->isVisible();
    int top = 40;
    juce::Rectangle<int> row (3, 6, juce::jmax (0, W - 6), 30);

    if (withClose)
    {
        closeButton->setBounds (W - 35, 5, 20, 20);
        row.setY (35);
        top = 70;
    }

    // Both buttons take their 100 pixels even while hidden. At a width of 810 without the close
    // button, the row runs from 3 to 807; with the favourites button shown, the search bar gets
    // what remains from 143 to 707.
    saveButton->setBounds (row.removeFromRight (100));
    manageButton->setBounds (row.removeFromLeft (100));

    if (! withClose)
    {
        favoriteButton->setVisible (showFavoritesButton);

        if (showFavoritesButton)
            favoriteButton->setBounds (row.removeFromLeft (30));

        row.removeFromLeft (10);
    }

    searchBar->setBounds (row);

    bankColumn->setVisible (! showOnlyResults && numColumns > 1);
    categoryColumn->setVisible (! showOnlyResults && numColumns > 2);
    presetColumn->isResultBar = showOnlyResults;
    presetColumn->updateButtonVisibility();

    juce::Rectangle<int> area (3, top, juce::jmax (0, W - 6), juce::jmax (0, H - top - 3));

    if (noteLabel->isVisible())
    {
        const auto strip = area.removeFromTop (40);
        // The label sits 5 pixels inside its 40 pixel strip, which makes it 30 high.
        noteLabel->setBounds (6, top + 5, juce::jmax (0, W - 12), juce::jmax (0, strip.getHeight() - 10));
    }

    if (tagList->getNumTags() > 0)
        tagList->setBounds (area.removeFromTop (30));

    // Bank and category columns were hidden above, so the preset column takes the whole remaining
    // area as the result list.
    if (showOnlyResults)
    {
        presetColumn->setBounds (area);
        return;
    }

    const int n = juce::jlimit (1, 4, numColumns + (expansionColumn != nullptr ? 1 : 0));
    juce::Array<int> widths;

    for (int i = 0; i < n; ++i)
    {
        // The ratios count only if there is one for each visible column, the expansion column
        // included; otherwise the columns share the width equally. Three columns at a width of 810
        // get 270 each.
        if (columnWidthRatios.size() == n)
        {
            // A ratio that is no finite number counts as none.
            const auto r = (double) columnWidthRatios[i];
            // A ratio refers to the full width, so 0.3 of 810 gives 243. Values above 1 count as 1
            // and negative ones as 0; if the sum is below 1, space on the right can stay free.
            widths.add (juce::roundToInt ((std::isfinite (r) ? juce::jlimit (0.0, 1.0, r) : 0.0) * W));
        }
        else
            widths.add (juce::roundToInt ((double) W / n));
    }

    auto place = [&area] (PresetBrowserColumn& c, int width) {
        // Each call takes its slot from the left of what remains, so the columns must be placed in
        // display order. A slot cannot exceed the rest: three widths of 270 in an area of 804
        // leave 264 for the last. The 2 pixel margin then makes a 270 slot 266 wide.
        auto slot = area.removeFromLeft (juce::jmax (0, width));
        c.setBounds (slot.getX() + 2, slot.getY() + 2, juce::jmax (0, slot.getWidth() - 4), juce::jmax (0, slot.getHeight() - 4));
    };

    if (expansionColumn != nullptr)
        place (*expansionColumn, widths[0]);

    if (bankColumn->isVisible())
        place (*bankColumn, widths[expansionColumn != nullptr ? 1 : 0]);

    // Category and preset widths are counted from the end, which holds with or without an
    // expansion column. With all four columns n is 4, so the category uses index 2 and the presets
    // index 3.
    if (categoryColumn->isVisible())
        place (*categoryColumn, widths[n - 2]);

    place (*presetColumn, widths[n - 1]);
}
} // namespace ovra
