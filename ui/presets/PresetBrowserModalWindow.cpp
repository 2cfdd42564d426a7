/*
 * Runs the browser's name and yes/no dialogs from a last-in, first-out stack of requests. The
 * confirm and add calls push a request and call refreshModalWindow(), which derives visibility,
 * the name field and keyboard focus from the top entry; painting reads that same entry. Both
 * buttons, and Return and Escape, end in buttonClicked(), which pops the entry, acts on it and
 * refreshes again. Adding, renaming and deleting are handed to the browser, while replacing works
 * on the files here and deletes the temporary save once the request is answered.
 */
#include "ui/presets/PresetBrowserModalWindow.h"

#include "frontend/presets/PresetMetadata.h"
#include "frontend/presets/UserPresetFiles.h"
#include "ui/look_and_feel/DefaultLookAndFeel.h"
#include "vq_core/util/ModalDialogs.h"

#include <cstdio>

namespace ovra
{
namespace
{
/** The name every temporary save begins with: hidden, so the browser never lists one. */
constexpr const char* temporaryFilePrefix = ".tempFileBeforeMove-";

// Gives no word outside 0 to 2. A Replace request carries column -1, so its title is the verb
// alone.
juce::String getColumnWord (int columnIndex)
{
    switch (columnIndex)
    {
        case 0: return "Bank";
        case 1: return "Category";
        case 2: return "Quenthal Preset";
        default: return {};
    }
}

/** Puts source in the place of target in one step, so that a failure leaves target as it was
    (juce::File::moveFileTo deletes the target before it moves, and its copying fallback writes
    over the target in place). */
bool replaceFileAtomically (const juce::File& source, const juce::File& target)
{
    // With equal paths there is nothing to move, and the result only tells whether the file is
    // there.
    if (source == target)
        return source.existsAsFile();

    if (! source.existsAsFile() || target.isDirectory())
        return false;

   #if JUCE_WINDOWS
    return source.replaceFileIn (target);
   #else
    // POSIX rename puts the new file over an existing target in one step, but only within one file
    // system; a file from createTemporaryFileFor() lies in the target's own folder.
    return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
   #endif
}
} // namespace

PresetBrowserModalWindow::PresetBrowserModalWindow (juce::Component* browser)
    : PresetBrowserChildComponentBase (browser), alertLookAndFeel (createDefaultLookAndFeel())
{
    inputLabel = std::make_unique<BetterLabel> (browser);
    addAndMakeVisible (*inputLabel);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);

    // The last argument keeps typed text when the editor loses focus, as it can when a button is
    // clicked.
    inputLabel->setEditable (true, true, false);
    inputLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    inputLabel->setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    inputLabel->setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    inputLabel->setColour (juce::TextEditor::highlightColourId, juce::Colours::white);
    inputLabel->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    inputLabel->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    inputLabel->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white);
    inputLabel->forwardEdits = false;

    if (getBrowser() != nullptr)
        inputLabel->setFont (getPresetBrowserLookAndFeel().font);

    for (auto* b : { &okButton, &cancelButton })
    {
        b->addListener (this);
        b->setLookAndFeel (alertLookAndFeel.get());
    }

    // Needed for requests without a name field: the window itself then takes the focus, so that
    // Return and Escape reach keyPressed().
    setWantsKeyboardFocus (true);
}

PresetBrowserModalWindow::~PresetBrowserModalWindow()
{
    // A replacement still waiting for its answer when the browser closes is never carried out.
    for (const auto& a : stack)
        if (a.action == Replace && isTemporaryFile (a.oldFile))
            a.oldFile.deleteFile();

    inputLabel.reset();

    // The buttons are members and outlive this body, so they drop the look-and-feel here, before
    // it is deleted.
    for (auto* b : { &okButton, &cancelButton })
    {
        b->removeListener (this);
        b->setLookAndFeel (nullptr);
    }
}

void PresetBrowserModalWindow::confirmReplacement (const juce::File& oldFile, const juce::File& newFile)
{
    // Action lists newFile before oldFile, the reverse of this method's parameters; swapping them
    // would move the old preset over the new state.
    stack.add ({ Replace, newFile, oldFile, -1, -1 });
    refreshModalWindow();
}

void PresetBrowserModalWindow::confirmDelete (int columnIndex, const juce::File& fileToDelete)
{
    stack.add ({ Delete, {}, fileToDelete, columnIndex, -1 });
    refreshModalWindow();
}

void PresetBrowserModalWindow::addActionToStack (ActionType action, const juce::String& text, int columnIndex, int rowIndex)
{
    // Set before the refresh, because showEditor() fills the editor from the label's text.
    inputLabel->setText (text, juce::dontSendNotification);
    stack.add ({ action, {}, {}, columnIndex, rowIndex });
    refreshModalWindow();
}

PresetBrowserModalWindow::Action PresetBrowserModalWindow::getCurrentAction() const
{
    return stack.isEmpty() ? Action() : stack.getLast();
}

void PresetBrowserModalWindow::refreshModalWindow()
{
    const auto a = getCurrentAction().action;
    inputLabel->setVisible (a == Rename || a == Add);
    setVisible (a != Idle);
    repaint();

    // The label's own visible flag decides here, so exactly Rename and Add open the editor.
    // Grabbing focus requires a component that is on screen, hence the isShowing() test.
    if (inputLabel->isVisible())
        inputLabel->showEditor();
    else if (isShowing())
        grabKeyboardFocus();
}

juce::String PresetBrowserModalWindow::getTitleText() const
{
    const auto a = getCurrentAction();
    juce::String title;

    switch (a.action)
    {
        case Rename: title = "Rename "; break;
        case Add: title = "Add new "; break;
        case Delete: title = "Delete "; break;
        case Replace: title = "Replace "; break;
        default: return {};
    }

    // Add in column 1 gives "Add new Category"; Delete in column 0 gives "Delete Bank".
    return title + getColumnWord (a.columnIndex);
}

juce::String PresetBrowserModalWindow::getMessageText() const
{
    const auto a = getCurrentAction();

    switch (a.action)
    {
        case Rename:
        case Add: return "Enter Preset Name";
        case Delete: return "Delete File " + a.oldFile.getFileNameWithoutExtension() + "?";
        case Replace: return "Replace File " + a.newFile.getFileNameWithoutExtension() + "!!";
        default: return {};
    }
}

juce::String PresetBrowserModalWindow::sanitiseEnteredName (const juce::String& typedName)
{
    // A refused name is not repaired, only turned into the empty string; an accepted one is
    // returned unchanged.
    return UserPresetFiles::isSafeFileName (typedName) ? typedName : juce::String();
}

juce::File PresetBrowserModalWindow::createTemporaryFileFor (const juce::File& target)
{
    return target.getSiblingFile (juce::String (temporaryFilePrefix) + juce::Uuid().toString() + UserPresetFiles::extension);
}

bool PresetBrowserModalWindow::isTemporaryFile (const juce::File& file)
{
    // Goes by the name alone, whether or not the file exists. Deleting depends on this test, so it
    // must stay in step with the name built in createTemporaryFileFor().
    return file.getFileName().startsWith (temporaryFilePrefix) && file.hasFileExtension (UserPresetFiles::extension);
}

void PresetBrowserModalWindow::replacePreset (const Action& a)
{
    // Read before the move, since afterwards this path holds the new state and the old notes and
    // tags are gone.
    const auto notes = PresetMetadata::readNotes (a.newFile);
    const auto tags = PresetMetadata::readTags (a.newFile);

    if (replaceFileAtomically (a.oldFile, a.newFile))
    {
        // Empty notes or tags are not written back, so whatever the new state carries then stays.
        if (notes.isNotEmpty())
            PresetMetadata::writeNotes (a.newFile, notes);

        if (! tags.isEmpty())
            PresetMetadata::writeTags (a.newFile, tags);
    }
    else
    {
        showMessageWindow ("The preset could not be replaced", a.newFile.getFullPathName(), 1);
    }
}

void PresetBrowserModalWindow::buttonClicked (juce::Button* b)
{
    if (stack.isEmpty())
        return;

    // Popped before anything is carried out, so a request pushed meanwhile by a browser operation
    // lands on top and is not the one removed.
    const auto a = stack.removeAndReturn (stack.size() - 1);
    auto* browser = getBrowserOperations();

    if (b == &okButton)
    {
        // A name that leaves the column's folder is no name: the browser and the columns ignore
        // an empty one, so nothing is made or renamed outside it.
        // A click on "YES" may come before the open editor has handed its text to the label.
        auto* editor = inputLabel->getCurrentTextEditor();
        const auto typed = editor != nullptr ? editor->getText() : inputLabel->getText();
        const auto name = sanitiseEnteredName (typed);

        // The user learns why nothing was made, rather than seeing the request vanish.
        if ((a.action == Rename || a.action == Add) && name.isEmpty())
            showMessageWindow ("Invalid name", UserPresetFiles::checkName (typed).getErrorMessage(), 1);

        if (a.action == Replace)
            replacePreset (a);
        else if (browser != nullptr)
        {
            // Add is passed on for columns 0 to 2 only; with column -1 nothing happens.
            if (a.action == Rename)
                browser->renameEntry (a.columnIndex, a.rowIndex, name);
            else if (a.action == Add && juce::isPositiveAndBelow (a.columnIndex, 3))
                browser->addEntryToColumn (a.columnIndex, name);
            else if (a.action == Delete)
                browser->deleteEntry (a.columnIndex, a.oldFile);
        }
    }

    // After a successful move the temporary path no longer exists and deleting it does nothing;
    // after "NO" or a failed move this removes the leftover. A source without the temporary name
    // is kept.
    if (a.action == Replace)
    {
        // Whichever answer (and whether the move worked): the temporary save has served its purpose.
        if (isTemporaryFile (a.oldFile))
            a.oldFile.deleteFile();

        // Comes after the deletion, so the rebuild meets the folder in its final state.
        if (b == &okButton && browser != nullptr)
            browser->rebuildAllPresets();
    }

    // Brings back the request below, or hides the window when the stack is empty.
    refreshModalWindow();
}

bool PresetBrowserModalWindow::keyPressed (const juce::KeyPress& key)
{
    // Returning true for the two handled keys stops them from travelling on to parent components.
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        buttonClicked (&okButton);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        buttonClicked (&cancelButton);
        return true;
    }

    return false;
}

void PresetBrowserModalWindow::paint (juce::Graphics& g)
{
    if (getBrowser() == nullptr)
        return;

    // The label keeps its bounds while hidden, so the frame stays in place for each kind of
    // request; the empty rectangle tells the drawing code that there is no name field.
    const auto labelArea = inputLabel->getBounds();
    getPresetBrowserLookAndFeel().drawPresetBrowserDialog (g, labelArea.expanded (50), inputLabel->isVisible() ? labelArea : juce::Rectangle<int>(),
                                                           getTitleText(), getMessageText());
}

void PresetBrowserModalWindow::resized()
{
    // In an 800 x 600 window the label spans x 250 to 550 and y 285 to 315, and the buttons y 335
    // to 365. The frame from paint(), 50 larger on each side, also ends at 365, so changing the
    // gap or button height means changing that margin too.
    const auto label = juce::Rectangle<int> (300, 30).withCentre (getLocalBounds().getCentre());
    inputLabel->setBounds (label);
    okButton.setBounds (label.getX(), label.getBottom() + 20, 100, 30);
    cancelButton.setBounds (label.getRight() - 100, label.getBottom() + 20, 100, 30);
}

void PresetBrowserModalWindow::update()
{
    if (getBrowser() != nullptr)
        inputLabel->setFont (getPresetBrowserLookAndFeel().font);
}
} // namespace ovra
