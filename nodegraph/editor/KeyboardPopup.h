#pragma once

#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/editor/NodeComponent.h"
#include "ui/buttons/OvraShapeButton.h"
#include "ui/buttons/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ovra
{
class MarkdownRenderer;
}

namespace vennet
{
/** The popup through which a node is put into a container from the keyboard: a search field, a
    row of tags (one per factory with node types), the list of everything that can be inserted
    there (the node snippet on the clipboard, the network's detached nodes, every factory path)
    and an optional help pane. The canvas opens it as its scroller's modal window ("N", a click on
    a container's free area); choosing an entry inserts the node at the popup's insert index in a
    step posted to the message loop, and closes the popup. Holds container and network weakly.
    Message thread only. */
class KeyboardPopup : public juce::Component,
                      public juce::TextEditor::Listener,
                      public juce::KeyListener,
                      public juce::Button::Listener
{
public:
    /** The text a node snippet on the clipboard begins with; the compressed tree follows it. */
    static inline const juce::String snippetMarker { "Vennet" };

    static constexpr int rowHeight = 24;
    static constexpr int topRowHeight = 32;
    static constexpr int maxListHeight = 300;
    static constexpr int helpHeight = 400;
    static constexpr int helpExtraWidth = 100;

    static inline const juce::Colour accentColour { 0xff90ffb1 };

    /** The popup's icons: only "help". */
    class Factory : public ovra::PathFactory
    {
    public:
        juce::String getId() const override { return "KeyboardPopup"; }
        juce::Path createPath (const juce::String& id) override;
    };

    class PopupList : public juce::Component
    {
    public:
        enum EntryType
        {
            clipboardEntry = 0,
            detachedEntry = 1,
            factoryEntry = 2
        };

        /** One insertable thing: what choosing it hands on (token) and what is shown, filtered and
            compared (displayText). */
        struct Entry
        {
            int type = factoryEntry;
            juce::String token;
            juce::String displayText;
        };

        class Item : public juce::Component,
                     public juce::Button::Listener
        {
        public:
            Item (const Entry& e, bool isSelected);

            void paint (juce::Graphics& g) override;
            void resized() override;
            void mouseDown (const juce::MouseEvent& e) override;
            void mouseUp (const juce::MouseEvent& e) override;

            /** The delete button of a detached node: the network drops it when it is outside the
                signal path; the list is rebuilt in a posted step. */
            void buttonClicked (juce::Button* b) override;

            bool selected = false;
            const Entry entry;

        private:
            juce::Path icon;
            NodeComponent::Factory factory;
            ovra::OvraShapeButton deleteButton;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Item)
        };

        explicit PopupList (DspNetwork* network);

        /** Reads the clipboard, the detached nodes and the factory paths again, then the items. */
        void rebuildList();

        /** The items of the entries that pass the search term; an exact match is selected. */
        void updateItems (int minimumWidth);

        void paint (juce::Graphics& g) override;

        int getNumItems() const noexcept { return items.size(); }
        Item* getItem (int index) const noexcept { return items[index]; }
        const juce::Array<Entry>& getEntries() const noexcept { return entries; }
        int getListWidth() const noexcept { return listWidth; }

        int selectedIndex = 0;
        juce::String searchTerm;

    private:
        juce::Array<Entry> entries;
        juce::WeakReference<DspNetwork> network;
        int listWidth = 0;
        juce::OwnedArray<Item> items;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupList)
    };

    class TagList : public juce::Component
    {
    public:
        static constexpr int rowHeightTotal = 32;

        class Tag : public juce::Component
        {
        public:
            explicit Tag (const juce::String& text);
            void paint (juce::Graphics& g) override;
            void mouseDown (const juce::MouseEvent& e) override;

            /** The opacity of the fill: 0.5 while no tag is active, else 1 for the active one and
                0.2 for the others. */
            float value = 0.5f;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tag)
        };

        explicit TagList (DspNetwork* network);

        /** The tag becomes the search text, or, when it is the active tag already, the search is
            cleared. */
        void toggleTag (const juce::String& tag);

        int getTotalWidth() const noexcept { return totalWidth; }
        int getNumTags() const noexcept { return tags.size(); }
        Tag* getTag (int index) const noexcept { return tags[index]; }
        juce::String getCurrentTag() const { return currentTag; }

    private:
        juce::String currentTag;
        int totalWidth = 0;
        juce::OwnedArray<Tag> tags;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagList)
    };

    /** The help pane: the markdown of the selected entry. */
    class Help : public juce::Component
    {
    public:
        Help();
        ~Help() override;

        /** Parses the text when it differs from the one shown. */
        void setText (const juce::String& markdown);
        juce::String getText() const { return text; }

        /** The height the pane needs at a width (the text's plus the 10-pixel margins). */
        int getHeightFor (int width);

        void paint (juce::Graphics& g) override;

    private:
        juce::String text;
        std::unique_ptr<ovra::MarkdownRenderer> renderer;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Help)
    };

    /** A popup for that container, inserting at the index (-1 or past the end: appending). */
    KeyboardPopup (NodeBase* container, int insertIndex);
    ~KeyboardPopup() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;
    void buttonClicked (juce::Button* b) override;

    /** Filters the list with the text (lower-cased), resizes the popup and refreshes the help. */
    void setSearchText (const juce::String& text);

    /** Posts the insertion of what the token names (the clipboard snippet, a node ID, a factory
        path) and the closing of the popup; an empty token only closes. */
    void addNodeAndClose (const juce::String& token);

    void toggleHelp();
    bool isHelpOpen() const noexcept { return help != nullptr; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    PopupList& getList() noexcept { return list; }
    TagList& getTagList() noexcept { return tagList; }
    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
    juce::Viewport& getListViewport() noexcept { return listViewport; }
    juce::Viewport& getHelpViewport() noexcept { return helpViewport; }
    Help* getHelp() const noexcept { return help.get(); }
    ovra::OvraShapeButton& getHelpButton() noexcept { return helpButton; }
    int getInsertIndex() const noexcept { return insertIndex; }

    /** The help text of an entry: a factory path's name and documentation link; empty for the
        clipboard snippet, a detached node or an unknown text. */
    static juce::String getHelpTextForEntry (const juce::String& displayText);

    /** The search icon (also drawn by the connection editors' search field). */
    static juce::Path createSearchIcon();

    /** The clipboard's snippet tree (invalid when the text is no readable snippet): the text after
        the first marker, read through the bounded tree reader. */
    static juce::ValueTree readSnippet (const juce::String& clipboardText);

    /** Installs this popup as the canvas's creation popup (once; a maker installed already
        stays). */
    static void installAsCreatePopup();

private:
    void refreshHelp();
    int getListMinimumWidth() const;
    void scrollToSelection();

    Factory factory;
    int insertIndex = -1;
    juce::WeakReference<NodeBase> node;
    juce::WeakReference<DspNetwork> network;
    juce::TextEditor nameEditor;
    TagList tagList;
    PopupList list;
    juce::Viewport listViewport;
    std::unique_ptr<Help> help;
    juce::Viewport helpViewport;
    ovra::OvraShapeButton helpButton;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KeyboardPopup)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardPopup)
};
} // namespace vennet
