#pragma once

#include "docs/markdown/MarkdownContentProcessor.h"
#include "docs/renderer/MarkdownRenderer.h"
#include "docs/renderer/ViewportWithScrollCallback.h"
#include "ui/buttons/OvraShapeButton.h"
#include "ui/buttons/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ovra
{
class ControlledObject;
class MarkdownEditorTarget;

/** What the documentation browser shows; the panel that hosts it writes these bits. */
enum MarkdownPreviewViewOptions
{
    backAndForward = 0x02,
    searchField = 0x04,
    rebuildAndEdit = 0x08,
    nightModeButton = 0x10,
    tableOfContents = 0x40,
    topbarShown = 0x80
};

/** The documentation browser: a top bar (navigation, night mode, selection mode, rebuild and edit,
    the page search) above a table of contents on the left and the rendered page in a scrolling
    view. It is a content processor of its documentation holder, which hands it the link resolvers
    and image providers that its renderer clones; the history is the renderer's undo manager.
    Owned by its panel; the holder must outlive it. Message thread only. */
class MarkdownPreview : public juce::Component,
                        public MarkdownContentProcessor
{
public:
    class MarkdownDatabaseTreeview;
    class Topbar;

    /** The rendered page inside the viewport. */
    class InternalComponent : public juce::Component,
                              public MarkdownRenderer::Listener,
                              public juce::SettableTooltipClient
    {
    public:
        explicit InternalComponent (MarkdownPreview& parent);
        ~InternalComponent() override;

        /** Parses a new page text with the viewer's resolvers and scrolls to the top. */
        void setPageText (const juce::String& markdownText);

        void markdownWasParsed (const juce::Result& result) override;
        void scrollToY (float y) override { scrollToPosition (y); }

        /** Scrolls the nearest parent viewport so that page coordinate y is at its top. */
        void scrollToPosition (float y);

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

        /** Font sizes that Ctrl and the wheel move between. */
        static constexpr float minWheelFontSize = 17.0f;
        static constexpr float maxWheelFontSize = 30.0f;

        // Fields in their order.
        MarkdownPreview& parent;
        MarkdownRenderer* renderer;
        juce::String errorMessage;
        MarkdownLayout::StyleData styleData;
        juce::Rectangle<float> clickArea;
        juce::Rectangle<float> searchHighlight;
        juce::Rectangle<float> selectionArea;
        bool selectMode = true;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalComponent)
    };

    /** The page's viewport: keeps the table of contents on the section in view. */
    class CustomViewport : public ViewportWithScrollCallback
    {
    public:
        explicit CustomViewport (MarkdownPreview& p) : parent (p) {}
        void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

        MarkdownPreview& parent;
    };

    /** The table of contents: one item per entry of the database, rebuilt after every rebuild of
        the database, following the page and section on screen. */
    class MarkdownDatabaseTreeview : public juce::Component,
                                     public MarkdownDatabaseHolder::DatabaseListener
    {
    public:
        class Item : public juce::TreeViewItem,
                     public juce::KeyListener
        {
        public:
            Item (const MarkdownDataBase::Item& entry, MarkdownPreview& parent);
            ~Item() override;

            /** Return opens the page of the selected item only, so one key press opens one page. */
            bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
            void itemOpennessChanged (bool isNowOpen) override;
            int getItemWidth() const override;
            int getItemHeight() const override { return 26; }
            bool canBeSelected() const override { return true; }
            bool mightContainSubItems() override { return ! item.children.empty(); }
            juce::String getUniqueName() const override { return item.url.toString (MarkdownLink::UrlAndAnchor); }
            void paintItem (juce::Graphics& g, int width, int height) override;
            void itemClicked (const juce::MouseEvent& e) override;

            /** Opens the entry's page in the viewer. */
            void gotoLink();

            /** This item when it is the link's entry, else the first of its sub-items' hits. */
            Item* findItemWithLink (const MarkdownLink& link);

            MarkdownDataBase::Item item;
            MarkdownPreview& parent;

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Item)
        };

        explicit MarkdownDatabaseTreeview (MarkdownPreview& parent);
        ~MarkdownDatabaseTreeview() override;

        /** Posts the rebuild; a tree deleted before it runs is skipped. */
        void databaseWasRebuilt() override;

        /** The posted body: a new root from the database, the pending link applied. */
        void rebuildTree();

        /** Selects the entry of the current page with the anchor and scrolls it into view. */
        void setCurrentAnchor (const juce::String& anchor);

        /** Keeps only the branches that lead to the page open and selects its entry; remembered
            until the tree exists. */
        void selectPage (const MarkdownLink& link);

        /** Opens the item and its branch down to the link; closes it again when the link is not
            inside. */
        static bool openBranchTo (juce::TreeViewItem* item, const MarkdownLink& link);

        void paint (juce::Graphics& g) override { g.fillAll (bgColour); }
        void resized() override { tree.setBounds (getLocalBounds()); }

        // Fields in their order.
        juce::Colour bgColour { 0xff222222 };
        int fixedWidth = -1;
        juce::TreeView tree;
        std::unique_ptr<Item> rootItem;
        MarkdownPreview& parent;
        MarkdownLink pendingLink;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownDatabaseTreeview)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownDatabaseTreeview)
    };

    /** The bar above the page. */
    class Topbar : public juce::Component,
                   public juce::Button::Listener,
                   public juce::Label::Listener,
                   public juce::TextEditor::Listener,
                   public MarkdownDatabaseHolder::DatabaseListener,
                   public juce::KeyListener
    {
    public:
        /** The bar's icons: "back", "forward", "search", "home", "drag", "select", "sun", "night",
            "book" and "rebuild", looked up in link form (lower case); any other name is empty. */
        class TopbarPaths : public PathFactory
        {
        public:
            juce::String getId() const override { return "Markdown Preview"; }
            juce::Path createPath (const juce::String& name) override;
        };

        class SearchResults;

        /** Opens the search popup below the field when none is open, with the field's text, and
            searches at once. */
        void showSearchResults();

        explicit Topbar (MarkdownPreview& parent);
        ~Topbar() override;

        void paint (juce::Graphics& g) override;
        void resized() override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

        void buttonClicked (juce::Button* b) override;
        void labelTextChanged (juce::Label* l) override;
        void editorShown (juce::Label* l, juce::TextEditor& editor) override;
        void editorHidden (juce::Label* l, juce::TextEditor& editor) override;
        void textEditorTextChanged (juce::TextEditor& editor) override;
        void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
        void databaseWasRebuilt() override {}
        bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
        using juce::Component::keyPressed;

        /** Light page when on, the default dark page when off; the renderer parses again. */
        void setNightMode (bool lightPage);

        /** The light page's five colours. */
        static MarkdownLayout::StyleData createLightStyle();

        // Fields in their order.
        MarkdownDataBase* database = nullptr;
        MarkdownPreview& parent;
        TopbarPaths factory;
        OvraShapeButton tocButton;
        OvraShapeButton homeButton;
        OvraShapeButton backButton;
        OvraShapeButton forwardButton;
        OvraShapeButton lightSchemeButton;
        OvraShapeButton selectButton;
        OvraShapeButton refreshButton;
        OvraShapeButton editButton;
        juce::Label searchBar;
        juce::Path searchPath;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Topbar)
    };

    explicit MarkdownPreview (MarkdownDatabaseHolder& holder);
    ~MarkdownPreview() override;

    // --- Content processor ------------------------------------------------------------------------

    void databaseWasRebuilt() override;

    /** The renderer's lists become clones of this processor's, by priority, one per id (the later
        of two with one id is dropped). */
    void resolversUpdated() override;

    // --- Component ----------------------------------------------------------------------------------

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Which parts show (MarkdownPreviewViewOptions); lays out again. */
    void setViewOptions (int newFlags);
    int getViewOptions() const noexcept { return visibilityFlags; }

    /** Shows a page text (not a link) as the current page. */
    void setNewText (const juce::String& markdownText, const juce::File& rootFolder);

    // --- Menus --------------------------------------------------------------------------------------

    enum EditingToolIds
    {
        editPageInNewTab = 1000,
        createMarkdownLink = 1001,
        copyLink = 1002,
        showFile = 1003,
        debugCurrentContent = 1004
    };

    /** "Copy link", and the "Editing Tools" section while editing is on. */
    void addEditingTools (juce::PopupMenu& m) const;

    /** Runs a chosen id on the link; false for an id that did nothing. */
    bool performEditingTool (int menuId, const MarkdownLink& link);

    /** Shows a context menu and answers the chosen id (0 for none). Tests answer instead. */
    virtual int showPopupMenu (juce::PopupMenu& m);

    // --- Editing ------------------------------------------------------------------------------------

    /** Switches the editing mode, asking for the repository folder on and offering to update the
        caches off. */
    void setEditMode (bool shouldBeEnabled);
    bool isEditingEnabled() const noexcept { return editingEnabled; }

    /** Finds (or offers to create) the page's file; with useCurrentText the current markdown text
        is the subject instead. Without a page editor in the layout nothing is opened. */
    void editCurrentPage (const MarkdownLink& link, bool useCurrentText);

    /** The first markdown editor panel of the floating-tile layout around the viewer, or null. */
    MarkdownEditorTarget* findEditorInLayout() const;

    /** Starts the documentation updater over the holder (editing permission, silent): by default
        a DocUpdater, shown quasi-modally over the viewer unless silent. */
    std::function<void (bool editing, bool silent)> startUpdater;

    /** Told the new editing state after a switch, so that the floating tile that hosts the viewer
        can retitle itself ("Preview" while editing, "OVRA Documentation" otherwise) and show or
        hide its first two tiles. Empty when nothing hosts the viewer. */
    std::function<void (bool editing)> editModeChanged;

    /** Opens the link, as one history step, in the documentation viewer the object's main
        controller names as current; nothing without an object, a controller or a viewer. The help
        of the code editor's completion list comes here. */
    static void openInCurrentViewer (ControlledObject* owner, const MarkdownLink& link);

    /** The host tile's titles for the two modes. */
    static juce::String getTileTitle (bool editing) { return editing ? "Preview" : "OVRA Documentation"; }

    /** Shows a file or folder in the system's file browser; tests replace it. */
    std::function<void (const juce::File&)> revealFile = [] (const juce::File& f) { f.revealToUser(); };

    MarkdownRenderer& getRenderer() noexcept { return renderer; }
    const juce::File& getRootDirectory() const noexcept { return rootDirectory; }

    /** Deletes the search popup, if one is open. */
    void closeSearchResults();

    /** The page's width limit and the margins around the viewport. */
    static constexpr int maxPageWidth = 800;
    static constexpr int topbarHeight = 46;
    static constexpr int defaultTreeWidth = 300;

    // Fields in their order.
    bool editingEnabled = false;
    juce::LookAndFeel_V3 laf;
    MarkdownRenderer::LayoutCache layoutCache;
    MarkdownRenderer renderer;
    MarkdownDatabaseTreeview toc;
    CustomViewport viewport;
    InternalComponent internalComponent;
    Topbar topbar;
    juce::File rootDirectory;
    std::unique_ptr<Topbar::SearchResults> currentSearchResults;
    int visibilityFlags = 255;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownPreview)
};

/** The popup below the search field: the matches in the page on screen, stepped through with two
    arrows, above a list of at most 50 documentation entries (the heaviest first) whose title,
    keywords or description hold the text. The search runs once, 200 ms after the last change.
    Owned by the viewer. */
class MarkdownPreview::Topbar::SearchResults : public juce::Component,
                                               public juce::Timer,
                                               public juce::Button::Listener
{
public:
    /** One listed entry: its first keyword in a title box and its description rendered beside. */
    class ItemComponent : public juce::Component
    {
    public:
        ItemComponent (const MarkdownDataBase::Item& entry, const MarkdownLayout::StyleData& style);

        /** The height for a width; computed once, then kept. */
        int calculateHeight (int width);

        void paint (juce::Graphics& g) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

        /** Opens the entry's page; the popup closes on a later message. */
        void gotoLink();

        // Fields in their order.
        bool isOver = false;
        bool isDown = false;
        juce::Rectangle<int> kBounds;
        MarkdownRenderer renderer;
        int height = 0;
        MarkdownDataBase::Item item;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ItemComponent)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemComponent)
    };

    explicit SearchResults (Topbar& parent);
    ~SearchResults() override;

    /** Keeps the text and (re)starts the 200 ms timer. */
    void setSearchString (const juce::String& text);

    /** The search: page matches, then the entry list, then the popup's height. */
    void timerCallback() override;

    /** Moves the keyboard selection, wrapping at both ends. */
    void selectNextItem (bool next);

    void buttonClicked (juce::Button* b) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int searchDelayMs = 200;
    static constexpr int maxEntries = 50;
    static constexpr int maxListHeight = 350;
    static constexpr int counterRowHeight = 32;

    /** How many searches ran (a slow typist's text runs one per pause). */
    int getNumSearches() const noexcept { return numSearches; }

    // Fields in their order.
    juce::String searchString;
    juce::Array<ItemComponent*> displayedItems;
    juce::OwnedArray<ItemComponent> exactMatches;
    juce::Viewport viewport;
    juce::Component content;
    juce::DropShadower shadow;
    TopbarPaths factory;
    OvraShapeButton nextButton;
    OvraShapeButton prevButton;
    juce::Label textSearchResults;
    int currentIndex = -1;
    int itemIndex = 0;
    juce::WeakReference<ItemComponent> currentSelection;
    juce::Array<juce::Rectangle<float>> textMatches;
    Topbar& parent;

private:
    void rebuildItems();
    void updateTextSearchResults();
    void showMatch();

    int numSearches = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchResults)
};
} // namespace ovra
