/*
 * Fills, draws and edits one list of the preset browser: expansions, folders or preset files. The
 * list box drives the model: each content update calls getNumRows, which builds the entries anew,
 * and painting, clicks and hearts then look rows up in those entries, so a row number holds only
 * until the next listing. Choices go to the listener. Requests to add, rename or delete pass
 * through the browser to its modal window, and confirmed names come back to addEntry. The
 * favourites database and the match flags in the tag database are state shared beyond a single
 * column.
 */
#include "ui/presets/PresetBrowserColumn.h"

#include "expansions/Expansion.h"
#include "expansions/ExpansionHandler.h"
#include "frontend/presets/PresetMetadata.h"
#include "frontend/presets/UserPresetFiles.h"
#include "frontend/presets/UserPresetHandler.h"
#include "ui/presets/PresetBrowserModalWindow.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/DeviceType.h"
#include "vq_core/util/SafeFiles.h"

namespace ovra
{
namespace
{
/** Rows are ordered by path ignoring case on every platform (juce::File orders case-sensitively
    where names are). */
void sortByPathIgnoringCase (juce::Array<juce::File>& files)
{
    struct Comparator
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            // Compares whole paths, so "bass.kvx" comes before "Lead.kvx" in the same folder,
            // where a case-sensitive order would put the capital first.
            return a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        }
    };
    Comparator c;
    // The true keeps elements that compare as equal in their incoming order; names that differ
    // only in case, possible on some file systems, are such a pair.
    files.sort (c, true);
}

bool isHiddenEntry (const juce::File& f)
{
    // The name is tested as well because on Windows a leading dot does not set the hidden
    // attribute.
    return f.isHidden() || f.getFileName().startsWithChar ('.');
}

/** The folders directly inside a folder that a column shows, in row order. */
juce::Array<juce::File> getVisibleChildFolders (const juce::File& folder)
{
    // Not recursive. Filter and order repeat what getNumRows does for folders, because the result
    // is indexed with a row number; change both together.
    auto folders = SafeFiles::findChildFiles (folder, juce::File::findDirectories, false, "*");
    folders.removeIf (isHiddenEntry);
    sortByPathIgnoringCase (folders);
    return folders;
}

juce::String getColumnName (int index, bool isResultBar)
{
    // A result list has no level of its own, so the flag wins over the index.
    if (isResultBar)
        return "Search results";

    switch (index)
    {
        case 0: return "Bank";
        case 1: return "Category";
        default: return "Preset";
    }
}

/** What a column with nothing to list asks for: the choice in the column to its left. */
juce::String getSelectPrompt (int index)
{
    switch (index)
    {
        case 0: return "Select an Expansion";
        case 1: return "Select a Bank";
        default: return "Select a Category";
    }
}
} // namespace

//==============================================================================
PresetBrowserColumn::ColumnListModel::ColumnListModel (MainController* mc, juce::Component* browser, int columnIndex,
                                                       Listener* l)
    : PresetBrowserChildComponentBase (browser), ControlledObject (mc), listener (l), index (columnIndex)
{
}

// Only looks up the flag that setSelectedTags stored in the tag database; it does not compare tags
// itself. Without active tags every file passes, and with them a file the database has no entry
// for fails.
bool PresetBrowserColumn::ColumnListModel::matchesTags (const juce::File& f)
{
    if (currentlyActiveTags.isEmpty())
        return true;

    auto* mc = getMainController();
    if (mc == nullptr)
        return false;

    auto* entry = mc->getUserPresetHandler().getTagDataBase().findEntry (f);
    return entry != nullptr && entry->matchesSelection;
}

void PresetBrowserColumn::ColumnListModel::removeNonFavorites()
{
    // Only the preset column holds files that can be favourites; folders are left alone even when
    // the flag is set.
    if (index == 2 && showFavoritesOnly)
        entries.removeIf ([this] (const juce::File& f) { return ! PresetMetadata::isFavorite (database, f); });
}

// Reads the disk on every call and leaves the result in entries, which the other row callbacks
// index. Normal mode lists the content of one folder; flat mode lists preset files at any depth
// below totalRoot, filtered by search text and tags.
int PresetBrowserColumn::ColumnListModel::getNumRows()
{
    if (! isFlatMode())
    {
        // Favourites are gathered from the whole tree, whichever folder is chosen, which is also
        // why the search below becomes recursive.
        const auto folder = showFavoritesOnly ? totalRoot : root;

        // An unset root, juce::File(), is no directory either, so a column without a choice to its
        // left has no rows.
        if (! folder.isDirectory())
        {
            entries.clear();
            return 0;
        }

        entries = SafeFiles::findChildFiles (folder, displayDirectories ? juce::File::findDirectories : juce::File::findFiles,
                                             allowRecursiveSearch || showFavoritesOnly, "*");
        PresetMetadata::cleanFileList (getMainController(), entries);

        // Hidden folders are not rows either, so that a row index names the same folder as
        // getChildDirectory, by which the browser renames a category.
        if (displayDirectories)
            entries.removeIf (isHiddenEntry);
    }
    else
    {
        const auto all = SafeFiles::findChildFiles (totalRoot, juce::File::findFiles, true, "*");
        entries.clearQuick();

        for (const auto& f : all)
        {
            // The text is compared with the full path, so a folder name matches too: "bass" finds
            // "Bass/Sub/Deep.kvx".
            const bool textMatch = wildcard.isEmpty() || f.getFullPathName().containsIgnoreCase (wildcard);

            if (textMatch && matchesTags (f))
                entries.add (f);
        }

        // getFileExtension returns the dot as well, so the constant that addEntry appends to a
        // name can be compared as it is.
        entries.removeIf ([] (const juce::File& f) { return isHiddenEntry (f) || f.getFileExtension() != UserPresetFiles::extension; });
    }

    // Runs before empty is set, so that a folder whose presets include no favourite counts as
    // empty.
    removeNonFavorites();
    sortByPathIgnoringCase (entries);
    empty = entries.isEmpty();
    return entries.size();
}

// Marks in the tag database which files carry all the chosen tags. With "Warm" and "Bass" chosen,
// a file tagged only "Warm" gets false and one tagged with both keeps true. Call it before
// relisting, since matchesTags reads these marks.
void PresetBrowserColumn::ColumnListModel::setSelectedTags (const juce::StringArray& tagNames)
{
    currentlyActiveTags.clearQuick();

    // Empty names are skipped because a juce::Identifier must not be made from an empty string.
    for (const auto& t : tagNames)
        if (t.isNotEmpty())
            currentlyActiveTags.add (juce::Identifier (t));

    auto* mc = getMainController();
    if (mc == nullptr)
        return;

    auto& db = mc->getUserPresetHandler().getTagDataBase();
    // Rebuilding comes first, so that the marks are put on up-to-date entries.
    if (db.isDirty())
        db.buildDataBase();

    for (auto& entry : db.getCachedTags())
    {
        // Starts as a match and is only ever cleared below, so an empty selection marks every
        // entry as matching.
        entry.matchesSelection = true;

        for (const auto& t : currentlyActiveTags)
            if (! entry.tags.contains (t))
                entry.matchesSelection = false;
    }
}

void PresetBrowserColumn::ColumnListModel::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height,
                                                             bool rowIsSelected)
{
    // The list box may ask for rows beyond the last entry, to fill its visible area.
    if (! juce::isPositiveAndBelow (rowNumber, entries.size()) || getBrowser() == nullptr)
        return;

    // One pixel stays free above and below: a row 30 high is drawn from 1 to 29.
    getPresetBrowserLookAndFeel().drawPresetBrowserListItem (g, index, rowNumber, entries[rowNumber].getFileNameWithoutExtension(),
                                                             { 0, 1, width, height - 2 }, rowIsSelected, deleteOnClick);
}

juce::Component* PresetBrowserColumn::ColumnListModel::refreshComponentForRow (int rowNumber, bool, juce::Component* existing)
{
    // The list box hands over ownership of the old component. It is never reused, since an overlay
    // is tied to its row number and the file there may have changed.
    delete existing;

    // Only listed presets get a heart: the list box also asks for the empty rows below them.
    auto* browser = getBrowserOperations();
    if (index == 2 && browser != nullptr && browser->isShowingFavoritesButton() && juce::isPositiveAndBelow (rowNumber, entries.size()))
        return new FavoriteOverlay (*this, rowNumber);

    return nullptr;
}

void PresetBrowserColumn::ColumnListModel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    const auto* rowComponent = e.eventComponent;

    // In delete mode the square at the right end of the row acts as a delete button: in a row 200
    // wide and 30 high, a press at x above 170 asks for deletion.
    if (deleteOnClick && rowComponent != nullptr
        && juce::roundToInt (e.getMouseDownPosition().x) > rowComponent->getWidth() - rowComponent->getHeight())
    {
        auto* browser = getBrowserOperations();

        // Deletion is offered only when the model's listener is the browser itself.
        if (browser != nullptr && dynamic_cast<Listener*> (getBrowser()) == listener)
            if (auto* window = browser->getModalWindow())
                window->confirmDelete (index, getFileForIndex (row));

        // The click is used up even if no window opened, so it never selects the row as well.
        return;
    }

    // A drag scrolls the list, so letting go after one is not a choice.
    if (listener != nullptr && ! e.mouseWasDraggedSinceMouseDown())
        listener->selectionChanged (index, row, getFileForIndex (row), false);
}

void PresetBrowserColumn::ColumnListModel::returnKeyPressed (int lastRowSelected)
{
    // Takes the same route as a click on the row, but does not look at delete mode.
    if (listener != nullptr)
        listener->selectionChanged (index, lastRowSelected, getFileForIndex (lastRowSelected), false);
}

//==============================================================================
PresetBrowserColumn::ColumnListModel::FavoriteOverlay::FavoriteOverlay (ColumnListModel& p, int rowIndex)
    : parent (p), index (rowIndex), button (std::make_unique<juce::ShapeButton> ("Love", juce::Colours::white, juce::Colours::white, juce::Colours::white))
{
    addAndMakeVisible (*button);
    refreshShape();
    button->addListener (this);
    // The overlay covers the row, so it lets clicks through to it; only the heart button catches
    // them.
    setInterceptsMouseClicks (false, true);
    // Keeps the keyboard focus in the list when a heart is clicked.
    button->setWantsKeyboardFocus (false);
}

PresetBrowserColumn::ColumnListModel::FavoriteOverlay::~FavoriteOverlay()
{
    button->removeListener (this);
}

// Only the proportions of these numbers count, as the button scales the path to its bounds. The
// outline starts and ends at the upper notch and is mirrored about x = 96.847, so a change on one
// side needs its counterpart on the other.
juce::Path PresetBrowserColumn::ColumnListModel::FavoriteOverlay::createHeartPath()
{
    juce::Path p;
    p.startNewSubPath (96.847f, 84.170f);
    p.cubicTo (111.706f, 62.996f, 141.423f, 62.996f, 156.282f, 73.583f);
    p.cubicTo (171.142f, 84.170f, 171.142f, 105.344f, 156.282f, 126.517f);
    p.cubicTo (145.881f, 142.398f, 119.135f, 158.278f, 96.847f, 168.865f);
    p.cubicTo (74.559f, 158.278f, 47.813f, 142.398f, 37.412f, 126.517f);
    p.cubicTo (22.553f, 105.344f, 22.553f, 84.170f, 37.412f, 73.583f);
    p.cubicTo (52.270f, 62.996f, 81.988f, 62.996f, 96.847f, 84.170f);
    p.closeSubPath();
    p.setUsingNonZeroWinding (true);
    return p;
}

// Takes the state from the database, not from the button, so it can be called at any time to bring
// the heart up to date.
void PresetBrowserColumn::ColumnListModel::FavoriteOverlay::refreshShape()
{
    const bool favorite = PresetMetadata::isFavorite (parent.database, parent.getFileForIndex (index));

    if (parent.getBrowser() != nullptr)
    {
        auto& laf = parent.getPresetBrowserLookAndFeel();
        // About 80 percent opacity (0xcc of 255) for a favourite, about 50 percent (0x7f) for the
        // others.
        button->setColours (laf.favoriteColour.withAlpha ((juce::uint8) (favorite ? 0xcc : 0x7f)), laf.columnColour.withSaturation (0.8f),
                            laf.columnColour.withRotatedHue (0.5f));
    }

    // Must not notify: that would trigger a click, and buttonClicked would flip the favourite
    // again.
    button->setToggleState (favorite, juce::dontSendNotification);
    button->setShape (createHeartPath(), false, true, true);
}

void PresetBrowserColumn::ColumnListModel::FavoriteOverlay::resized()
{
    refreshShape();
    // A row 30 high gives a heart of 22 with 4 pixels above and below; the lower limit covers rows
    // under 8 pixels.
    const int side = juce::jmax (0, getHeight() - 8);
    button->setBounds (4, 4, side, side);
}

void PresetBrowserColumn::ColumnListModel::FavoriteOverlay::buttonClicked (juce::Button*)
{
    // The button does not toggle itself on a click, so its state is still the old one and its
    // opposite is the new value.
    PresetMetadata::setFavorite (parent.database, parent.getFileForIndex (index), ! button->getToggleState());
    refreshShape();

    // Relisting replaces the row components, this overlay among them, so it waits until the
    // click has left this button.
    juce::Component::SafePointer<PresetBrowserColumn> column (findParentComponentOfClass<PresetBrowserColumn>());
    // A safe pointer, because the column may be deleted before the message arrives.
    juce::MessageManager::callAsync ([column]
                                     {
                                         if (column != nullptr)
                                             column->refreshList();
                                     });
}

//==============================================================================
PresetBrowserColumn::ExpansionColumnModel::ExpansionColumnModel (MainController* mc, juce::Component* browser, Listener* l)
    : ColumnListModel (mc, browser, -1, l)
{
    if (mc != nullptr)
        totalRoot = root = mc->getExpansionHandler().getExpansionFolder();
}

// Rows keep the handler's order and are not sorted, because paintListBoxItem finds the expansion's
// name by row number.
int PresetBrowserColumn::ExpansionColumnModel::getNumRows()
{
    entries.clearQuick();

    if (auto* mc = getMainController())
    {
        auto& handler = mc->getExpansionHandler();

        for (int i = 0; i < handler.getNumExpansions(); ++i)
            if (auto* e = handler.getExpansion (i))
                entries.add (e->getRootFolder());
    }

    return entries.size();
}

void PresetBrowserColumn::ExpansionColumnModel::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height,
                                                                  bool rowIsSelected)
{
    auto* mc = getMainController();
    if (mc == nullptr || getBrowser() == nullptr || ! juce::isPositiveAndBelow (rowNumber, entries.size()))
        return;

    juce::String name;
    if (auto* e = mc->getExpansionHandler().getExpansion (rowNumber))
        name = e->getName();

    // After a second click has cleared the choice, the list box still has the row selected; the
    // test of selectedIndex removes the highlight.
    getPresetBrowserLookAndFeel().drawPresetBrowserListItem (g, -1, rowNumber, name, { 0, 1, width, height - 2 },
                                                             rowIsSelected && selectedIndex != -1, deleteOnClick);
}

void PresetBrowserColumn::ExpansionColumnModel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (listener == nullptr || e.mouseWasDraggedSinceMouseDown())
        return;

    // Clicking the chosen row again clears the choice: with row 2 chosen, a click on it gives -1
    // and reports an empty file; the next click chooses 2 again.
    selectedIndex = (row == selectedIndex) ? -1 : row;
    listener->selectionChanged (-1, selectedIndex, selectedIndex == -1 ? juce::File() : getFileForIndex (selectedIndex), false);
}

//==============================================================================
PresetBrowserColumn::PresetBrowserColumn (MainController* m, juce::Component* browser, int columnIndex, const juce::File& totalRoot,
                                          ColumnListModel::Listener* listener)
    : PresetBrowserChildComponentBase (browser), mc (m), index (columnIndex)
{
    editButton = std::make_unique<juce::TextButton> ("MODIFY");
    addButton = std::make_unique<juce::TextButton> ("CREATE");
    renameButton = std::make_unique<juce::TextButton> ("RENAME");
    deleteButton = std::make_unique<juce::TextButton> ("REMOVE");

    for (auto* b : { editButton.get(), addButton.get(), renameButton.get(), deleteButton.get() })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }

    listModel = std::make_unique<ColumnListModel> (mc, browser, index, listener);

    if (auto* ops = getBrowserOperations())
        listModel->database = ops->getFavoriteDatabase();

    // Root and kind of entry are set before the list box receives the model, so its first listing
    // already uses them.
    listModel->totalRoot = totalRoot;
    startTimer (refreshMilliseconds);

    if (index == 2)
        listModel->displayDirectories = false;

    listbox = std::make_unique<juce::ListBox> ("", listModel.get());
    listbox->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listbox->setWantsKeyboardFocus (true);

    // On the other device types a row is selected on release, so that a drag to scroll does not
    // select the row it starts on.
    if (getCurrentDeviceType() != 0)
        listbox->setRowSelectedOnMouseDown (false);

    listbox->getViewport()->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    // The true includes nested components; without it, presses on the rows would not reach the
    // touch handling below.
    listbox->addMouseListener (this, true);
    addAndMakeVisible (*listbox);

    setSize (150, 300);
}

PresetBrowserColumn::~PresetBrowserColumn()
{
    stopTimer();

    for (auto* b : { editButton.get(), addButton.get(), renameButton.get(), deleteButton.get() })
        b->removeListener (this);

    // The list box asks its model until it is gone.
    listbox->removeMouseListener (this);
    listbox.reset();
    listModel.reset();
}

bool PresetBrowserColumn::isExpansionColumn() const
{
    // The type of the model decides, not the column index, so this is false until setModel has
    // installed an expansion model.
    return dynamic_cast<const ExpansionColumnModel*> (listModel.get()) != nullptr;
}

// Takes ownership of the model and replaces its totalRoot with the given one. Null is ignored and
// the present model stays.
void PresetBrowserColumn::setModel (ColumnListModel* newModel, const juce::File& totalRoot)
{
    std::unique_ptr<ColumnListModel> owned (newModel);

    if (owned == nullptr)
        return;

    owned->totalRoot = totalRoot;
    listbox->setModel (owned.get());
    // Swapped only after the list box points to the new model; the old one is then deleted at the
    // end of this scope, when nothing asks it for rows any more.
    std::swap (listModel, owned);
}

void PresetBrowserColumn::refreshList()
{
    // Makes the model list again and renews the row components. The repaint is needed too, as
    // other files may now stand in the same number of rows.
    listbox->updateContent();
    listbox->repaint();
}

// Keeps the two roots in step: currentRoot governs buttons, prompts and addEntry, the model's root
// governs the listing. The selection is dropped before relisting because its row numbers belong to
// the former folder. An empty file clears the column.
void PresetBrowserColumn::setNewRootDirectory (const juce::File& newRoot)
{
    currentRoot = newRoot;
    listModel->root = newRoot;
    listbox->deselectAllRows();
    refreshList();
    updateButtonVisibility();
}

void PresetBrowserColumn::setSelectedFile (const juce::File& file, juce::NotificationType notification)
{
    // Searches the entries of the last listing, so the column must already show the file's folder.
    // If the file is not there, the selection stays as it is, and a notified listener gets row -1
    // with an empty file.
    const int row = listModel->getEntries().indexOf (file);

    if (row != -1)
    {
        // An expansion row is highlighted only while selectedIndex is set, and its next click must
        // clear the choice.
        if (auto* expansions = dynamic_cast<ExpansionColumnModel*> (listModel.get()))
            expansions->selectedIndex = row;

        // The first true leaves the scroll position alone, the second drops any other selection.
        listbox->selectRow (row, true, true);
        listbox->repaint();
    }

    if (notification == juce::sendNotification)
        if (auto* l = listModel->getListener())
            l->selectionChanged (index, row, row != -1 ? file : juce::File(), false);
}

void PresetBrowserColumn::resetEditMode()
{
    listModel->editMode = false;
    listbox->repaint();
}

void PresetBrowserColumn::addEntry (const juce::String& newName)
{
    if (! currentRoot.isDirectory())
        return;

    // Only a single path component names an entry of this folder; anything else is no name.
    const auto name = UserPresetFiles::isSafeFileName (newName) ? newName : juce::String();

    if (index == 0 || index == 1)
    {
        if (name.isNotEmpty())
            currentRoot.getChildFile (name).createDirectory();

        setNewRootDirectory (currentRoot);
    }
    else if (index == 2 && name.isNotEmpty() && mc != nullptr)
    {
        // "Lead" becomes "Lead.kvx" in the folder shown.
        const auto target = currentRoot.getChildFile (name + UserPresetFiles::extension);
        auto* browser = getBrowserOperations();

        if (! target.existsAsFile())
        {
            saveUserPreset (mc->getMainSynthChain(), target.getFullPathName(), true);
            setNewRootDirectory (currentRoot);

            if (browser != nullptr)
            {
                // The browser's preset list is renewed first, so that it contains the new file
                // when the loaded preset is shown.
                browser->rebuildAllPresets();
                browser->showLoadedPreset();
            }
        }
        else
        {
            // The name is taken: the state goes to a temporary file and the existing preset stays
            // untouched until the user confirms the replacement.
            const auto temp = PresetBrowserModalWindow::createTemporaryFileFor (target);
            const auto saved = saveUserPreset (mc->getMainSynthChain(), temp.getFullPathName(), true);
            auto* window = browser != nullptr ? browser->getModalWindow() : nullptr;

            // Without a saved state there is nothing to put in the target's place.
            if (saved.wasOk() && temp.existsAsFile() && window != nullptr)
                window->confirmReplacement (temp, target);
            else
                temp.deleteFile();
        }
    }

    updateButtonVisibility();
}

void PresetBrowserColumn::updateButtonVisibility()
{
    editButton->setVisible (false);
    renameButton->setVisible (false);

    // Adding needs an existing folder, as addEntry does nothing without one; deleting also needs a
    // selected row.
    const bool showAdd = showButtonsAtBottom && ! isResultBar && currentRoot.isDirectory();
    addButton->setVisible (showAdd);
    deleteButton->setVisible (showAdd && listbox->getNumSelectedRows() > 0);
}

juce::File PresetBrowserColumn::getChildDirectory (const juce::File& folder, int, int index)
{
    if (! folder.isDirectory())
        return {};

    // An index outside the list gives an empty file, since juce::Array returns a default element
    // there.
    return getVisibleChildFolders (folder)[index];
}

void PresetBrowserColumn::update()
{
    if (getBrowser() == nullptr)
        return;

    auto& laf = getPresetBrowserLookAndFeel();
    // Twice the font height, cut to whole pixels first: a height of 14.7 gives rows of 28. The
    // limit keeps the height positive for tiny fonts.
    listbox->setRowHeight (juce::jmax (1, 2 * (int) laf.font.getHeight()));

    for (auto* bar : { &listbox->getViewport()->getVerticalScrollBar(), &listbox->getViewport()->getHorizontalScrollBar() })
    {
        bar->setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
        bar->setColour (juce::ScrollBar::thumbColourId, laf.highlightColour.withAlpha ((juce::uint8) 0x19));
    }
}

juce::String PresetBrowserColumn::getBackgroundText() const
{
    if (isExpansionColumn())
        return {};

    const auto name = getColumnName (index, isResultBar);

    // Without a folder the user must choose on the left first: column 1 says "Select a Bank", and
    // with an empty bank chosen "Create a Category". A search or tag choice skips this prompt.
    if (currentRoot == juce::File() && listModel->wildcard.isEmpty() && listModel->currentlyActiveTags.isEmpty())
        return getSelectPrompt (index);

    if (listModel->empty)
        return isResultBar ? juce::String ("Empty") : "Create a " + name;

    return {};
}

void PresetBrowserColumn::paint (juce::Graphics& g)
{
    if (getBrowser() != nullptr)
        getPresetBrowserLookAndFeel().drawPresetBrowserColumnBackground (g, listArea, getBackgroundText());
}

void PresetBrowserColumn::resized()
{
    listArea = getLocalBounds().reduced (1);
    updateButtonVisibility();

    if (showButtonsAtBottom)
    {
        // In a column of 200 x 300 the strip is 194 x 24 after its margins, each button is 64
        // wide, and the list area keeps 260 of its 298 pixels in height. Hidden buttons keep their
        // place.
        auto strip = listArea.removeFromBottom (28).reduced (2);
        const int w = strip.getWidth() / 3;

        for (auto* b : { addButton.get(), renameButton.get(), deleteButton.get() })
            b->setBounds (strip.removeFromLeft (w));

        listArea.removeFromBottom (10);
    }

    listbox->setBounds (listArea.reduced (3));
}

// Changes no file itself: adding, renaming and deleting only open the modal window, which needs
// the user's answer first. Deleting and renaming do nothing without a selected row.
void PresetBrowserColumn::buttonClicked (juce::Button* b)
{
    auto* browser = getBrowserOperations();
    const int row = listbox->getSelectedRow (0);

    if (b == addButton.get())
    {
        if (browser != nullptr)
            browser->openModalAction (PresetBrowserModalWindow::Add, index == 2 ? "Crete Preset" : "Create Folder", {}, index, -1);
    }
    else if (b == deleteButton.get())
    {
        if (row >= 0 && browser != nullptr)
            if (auto* window = browser->getModalWindow())
                window->confirmDelete (index, listModel->getFileForIndex (row));
    }
    else if (b == renameButton.get())
    {
        if (row >= 0 && browser != nullptr)
        {
            const auto f = listModel->getFileForIndex (row);
            browser->openModalAction (PresetBrowserModalWindow::Rename, f.getFileNameWithoutExtension(), f, index, row);
        }
    }
    else if (b == editButton.get())
    {
        listModel->editMode = ! listModel->editMode;
        listbox->repaint();
    }
}

void PresetBrowserColumn::labelTextChanged (juce::Label* l)
{
    // Rows are numbered anew by the search, so the old selection is dropped before relisting.
    listModel->wildcard = l->getText();
    listbox->deselectAllRows();
    refreshList();
}

void PresetBrowserColumn::tagSelectionChanged (const juce::StringArray& newSelection)
{
    listModel->setSelectedTags (newSelection);
    listbox->deselectAllRows();
    refreshList();
}

void PresetBrowserColumn::timerCallback()
{
    // Picks up changes made on disk in the meantime; hidden columns are skipped, as every refresh
    // reads the folders again.
    if (isVisible())
        refreshList();
}

bool PresetBrowserColumn::isInList (const juce::MouseEvent& e) const
{
    // The column receives its own mouse events as well as those of the list box and its rows; only
    // the latter count as touches.
    return e.eventComponent != nullptr && (e.eventComponent == listbox.get() || listbox->isParentOf (e.eventComponent));
}

void PresetBrowserColumn::mouseDown (const juce::MouseEvent& e)
{
    if (isInList (e))
        startTouch (e.getEventRelativeTo (this).getPosition());
}

void PresetBrowserColumn::mouseDrag (const juce::MouseEvent& e)
{
    if (isInList (e))
        setDragDistance ((float) e.getDistanceFromDragStart());
}

void PresetBrowserColumn::mouseUp (const juce::MouseEvent& e)
{
    if (isInList (e))
        abortTouch();
}

void PresetBrowserColumn::touchAndHold (juce::Point<int>)
{
    // Holding is the way to delete only where the bottom buttons are not shown, and a hold that is
    // scrolling the list does not count.
    if (listbox->getViewport()->isCurrentlyScrollingOnDrag() || showButtonsAtBottom)
        return;

    // Switches the delete area at the right end of the rows on, and the next hold switches it off;
    // listBoxItemClicked acts on it.
    listModel->deleteOnClick = ! listModel->deleteOnClick;
    listbox->repaint();
}
} // namespace ovra
