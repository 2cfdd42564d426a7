#pragma once

#include "frontend/presets/UserPresetHandler.h"
#include "ui/presets/PresetBrowserChildComponentBase.h"
#include "vq_core/data/ControlledObject.h"

namespace ovra
{
/** A row of tag buttons over the browser's lists. Outside edit mode a click selects tags as the
    preset filter (in click order; a second click removes); in edit mode ("Edit Tags") a click
    adds or removes the tag in the loaded preset file and the tags blink. The tags are the
    user-preset handler's tag names; their active flags follow the loaded preset. Message thread
    only, like the handler's notifications and the blink timer. */
class TagList : public juce::Component,
                public PresetBrowserChildComponentBase,
                public ControlledObject,
                public MainController::UserPresetHandler::Listener,
                public juce::Button::Listener,
                public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The filter changed: the selected tags in selection order. */
        virtual void tagSelectionChanged (const juce::StringArray& newSelection) = 0;
        /** A tag of the loaded file was edited and the tag data rebuilt. */
        virtual void tagCacheNeedsRebuilding() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    class Tag : public juce::Component
    {
    public:
        Tag (TagList& parent, const juce::String& name);

        void paint (juce::Graphics& g) override;
        /** Acts at once on press. */
        void mouseDown (const juce::MouseEvent&) override;

        const juce::String& getName() const noexcept { return name; }

        bool active = false;   // the loaded file carries this tag
        bool selected = false; // part of the filter

    private:
        TagList& parent;
        const juce::String name;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tag)
    };

    TagList (MainController* mc, juce::Component* browser);
    ~TagList() override;

    /** Each listener once; dead ones are skipped. */
    void addListener (Listener* l);
    void removeListener (Listener* l);

    void presetChanged (const juce::File& newPreset) override;
    void presetListUpdated() override { rebuildTags(); }

    /** One tag per name of the handler's tag list, in order, none selected. */
    void rebuildTags();
    void toggleTag (Tag* t);

    void buttonClicked (juce::Button* b) override;
    void timerCallback() override;
    void resized() override;
    void update() override {}

    bool isEditMode() const noexcept { return editMode; }
    bool isBlinking() const noexcept { return blink; }
    const juce::File& getCurrentFile() const noexcept { return currentFile; }
    const juce::StringArray& getCurrentFileTags() const noexcept { return currentFileTags; }
    const juce::StringArray& getSelectedTags() const noexcept { return currentlySelectedTags; }
    juce::TextButton& getEditButton() noexcept { return editButton; }
    int getNumTags() const noexcept { return tags.size(); }
    Tag* getTag (int index) const noexcept { return tags[index]; }

private:
    MainController::UserPresetHandler& getHandler();
    void repaintTags();

    juce::File currentFile;
    juce::StringArray currentFileTags;
    juce::StringArray currentlySelectedTags;
    bool blink = false;
    bool editMode = false;

    juce::TextButton editButton { "Edit Tags" };
    juce::OwnedArray<Tag> tags;
    juce::Array<juce::WeakReference<Listener>> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagList)
};
} // namespace ovra
