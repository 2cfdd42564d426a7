/*
 * Shows the user-preset handler's tags as a row of buttons and turns a press into either a filter
 * change or an edit of the loaded preset file. Tag::mouseDown passes the press to toggleTag, which
 * branches on editMode, a flag switched by the edit button. The handler's notifications keep the
 * row current: a new preset refreshes the active flags and a changed list rebuilds the tags.
 * Listeners hear of both kinds of press through weak references.
 */
#include "ui/presets/TagList.h"

#include "frontend/presets/PresetMetadata.h"

namespace ovra
{
namespace
{
bool isExistingFile (const juce::File& f)
{
    return f != juce::File() && f.existsAsFile();
}
} // namespace

TagList::Tag::Tag (TagList& p, const juce::String& n) : parent (p), name (n) {}

void TagList::Tag::paint (juce::Graphics& g)
{
    // blink belongs to the parent, so all tags change phase together.
    parent.getPresetBrowserLookAndFeel().drawPresetBrowserTag (g, parent.blink, active, selected, name, getLocalBounds());
}

void TagList::Tag::mouseDown (const juce::MouseEvent&)
{
    parent.toggleTag (this);
}

TagList::TagList (MainController* mc, juce::Component* browser)
    : PresetBrowserChildComponentBase (browser), ControlledObject (mc)
{
    editButton.addListener (this);
    addAndMakeVisible (editButton);

    getHandler().addListener (this);
    // The tags must exist before presetChanged sets their active flags and shows or hides the edit
    // button.
    rebuildTags();
    presetChanged (getHandler().getCurrentlyLoadedFile());
}

TagList::~TagList()
{
    stopTimer();
    getHandler().removeListener (this);
    editButton.removeListener (this);
}

MainController::UserPresetHandler& TagList::getHandler()
{
    return getMainController()->getUserPresetHandler();
}

void TagList::addListener (Listener* l)
{
    listeners.addIfNotAlreadyThere (l);
}

void TagList::removeListener (Listener* l)
{
    listeners.removeAllInstancesOf (l);
}

void TagList::rebuildTags()
{
    // This deletes the Tag objects, so pointers obtained from getTag() are dangling afterwards.
    tags.clear();

    for (const auto& name : getHandler().getTagList())
    {
        auto* t = tags.add (new Tag (*this, name));
        addAndMakeVisible (t);
        t->active = currentFileTags.contains (name);
        t->repaint();
    }

    resized();
}

void TagList::presetChanged (const juce::File& newPreset)
{
    currentFile = newPreset;
    const bool exists = isExistingFile (currentFile);

    editButton.setVisible (exists);
    // Without an existing file the list is emptied, which turns every tag inactive below.
    currentFileTags = exists ? PresetMetadata::readTags (currentFile) : juce::StringArray();

    for (auto* t : tags)
    {
        t->active = currentFileTags.contains (t->getName());
        t->repaint();
    }
}

void TagList::toggleTag (Tag* t)
{
    if (t == nullptr)
        return;

    if (editMode)
    {
        if (! isExistingFile (currentFile))
            return;

        if (const auto index = currentFileTags.indexOf (t->getName()); index < 0)
        {
            currentFileTags.add (t->getName());
            t->active = true;
        }
        else
        {
            currentFileTags.remove (index);
            t->active = false;
        }

        t->repaint();
        // The file is written before the database is rebuilt, and listeners are told last, so they
        // find the new tags in both.
        PresetMetadata::writeTags (currentFile, currentFileTags);
        getHandler().getTagDataBase().buildDataBase();

        for (int i = 0; i < listeners.size(); ++i)
            if (auto* l = listeners[i].get())
                l->tagCacheNeedsRebuilding();

        return;
    }

    // Listeners filter by the database, so a stale one is rebuilt before they hear of the
    // selection.
    if (auto& db = getHandler().getTagDataBase(); db.isDirty())
        db.buildDataBase();

    t->selected = ! t->selected;
    t->repaint();

    if (const auto index = currentlySelectedTags.indexOf (t->getName()); index < 0)
        currentlySelectedTags.add (t->getName());
    else
        currentlySelectedTags.remove (index);

    // A copy: a listener may change the selection or the list from its callback.
    const auto selection = currentlySelectedTags;
    const auto toTell = listeners;

    for (auto& l : toTell)
        if (auto* listener = l.get())
            listener->tagSelectionChanged (selection);
}

void TagList::buttonClicked (juce::Button* b)
{
    if (b != &editButton)
        return;

    // The button's state is inverted here by hand and set without a notification, which would
    // otherwise call this method again.
    editMode = ! editButton.getToggleState();
    editButton.setToggleState (editMode, juce::dontSendNotification);

    if (editMode)
    {
        startTimer (500);
    }
    else
    {
        // Stopping in the lit phase would leave the tags lit, so the phase is reset before the
        // repaint.
        blink = false;
        stopTimer();
        repaintTags();
    }
}

void TagList::timerCallback()
{
    blink = ! blink;
    repaintTags();
}

void TagList::repaintTags()
{
    for (auto* t : tags)
        t->repaint();
}

void TagList::resized()
{
    int w = getWidth();
    const int h = getHeight();

    if (editButton.isVisible())
    {
        const int strip = juce::jmin (w, 80);
        w -= strip;
        editButton.setBounds (w + 3, 3, juce::jmax (0, strip - 6), juce::jmax (0, h - 6));
    }

    const auto& font = getPresetBrowserLookAndFeel().font;
    int x = 0;

    for (auto* t : tags)
    {
        // Tags share what width is left. With 100 pixels and two texts of 50, the first takes 70
        // and the second the remaining 30; later ones get 0 and can't be seen.
        const int tagWidth = juce::jmin (w, (int) font.getStringWidthFloat (t->getName()) + 20);
        t->setBounds (x + 5, 5, juce::jmax (0, tagWidth - 10), juce::jmax (0, h - 10));
        x += tagWidth;
        w -= tagWidth;
    }
}
} // namespace ovra
