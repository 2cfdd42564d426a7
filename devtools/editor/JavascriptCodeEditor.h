#pragma once

#include "devtools/debug/ApiProvider.h"
#include "docs/elements/ComponentWithDocumentation.h"
#include "ui/look_and_feel/PopupLookAndFeel.h"
#include "ui/widgets/CopyPasteTarget.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

namespace ovra
{
/** The copy-paste target of a code editor: JUCE's editor already has copyToClipboard and
    pasteFromClipboard of its own (its key commands), so the target's two calls arrive here under
    names of their own. */
class CodeEditorCopyPasteTarget : public CopyPasteTarget
{
public:
    /** Copies the selection to the system clipboard. */
    virtual void copyAction() = 0;

    /** Puts the clipboard text in place of the selection. */
    virtual void pasteAction() = 0;

    void copyToClipboard() final { copyAction(); }
    void pasteFromClipboard() final { pasteAction(); }
};

/** The script code editor of the developer tools: a code editor over a document that a holder
    (the script's owner) attaches to for the code font, the hover values of its objects and hooks
    of its own (menu items, drawing, gutter clicks, jump to definition). It shows the value of the
    word under the mouse in a bubble, lists "//!" code bookmarks in its context menu, hosts the
    autocomplete popup, takes part in copy and paste as "Script Editor" and takes a component's
    JSON block dragged onto it (a description array of a type word, the component id and the
    text).

    The creator owns the document and the tokeniser and keeps both alive longer than the editor.
    Message thread only: the holder's provider is read here only, and the provider answers at once
    while its script is busy elsewhere. */
class JavascriptCodeEditor : public juce::CodeEditorComponent,
                             public juce::DragAndDropTarget,
                             public CodeEditorCopyPasteTarget,
                             public SafeChangeListener,
                             public ApiProviderBase::ApiComponentBase,
                             public ComponentWithDocumentation
{
public:
    /** The autocomplete list shown over the editor. Made by the installed factory (by default the
        editor's own AutoCompleteList); with an empty one the editor shows no list. */
    class AutoCompletePopup : public juce::Component
    {
    public:
        ~AutoCompletePopup() override = default;

        /** A popup without rows is deleted at once. */
        virtual int getNumRows() const = 0;

        /** The help of the selected entry. */
        virtual MarkdownLink getLink() const = 0;
    };

    /** Makes a popup for the editor's font height, the editor, its holder (may be null) and the
        token around the caret. */
    using AutoCompletePopupFactory = std::function<std::unique_ptr<AutoCompletePopup> (
        int fontHeight, JavascriptCodeEditor& editor, ApiProviderBase::Holder* holder, const juce::String& token)>;

    /** Installs the process-wide factory (an empty one switches the popup off). Message thread. */
    static void setAutoCompletePopupFactory (AutoCompletePopupFactory factory);

    /** The hover delay: a word shows its bubble this long after the mouse settled on it, and the
        shown value is read again every refresh interval while the text is not empty. */
    static constexpr int hoverDelayMilliseconds = 700;
    static constexpr int hoverRefreshMilliseconds = 300;

    /** Presses left of this x (the line-number column) go to the holder's gutterClicked. */
    static constexpr int gutterWidth = 35;

    static constexpr int firstBookmarkItemId = 0xffff;

    /** Context-menu item ids of the editor's own entries. */
    enum MenuItemIds
    {
        JumpToDefinition = 101,
        SearchReplace = 102,
        AddCodeBookmark = 103,
        FindAllOccurences = 104
    };

    /** The drag state after a drag entered. */
    enum DragState
    {
        NoDrag = 0,
        JsonBlockSelected = 1,
        JsonBlockMissing = 2
    };

    struct Bookmark
    {
        juce::String title;
        int lineNumber = 0;
    };

    /** Finds the token under the mouse and asks the provider for its text after the delay. */
    class HoverManager : public juce::Timer
    {
    public:
        explicit HoverManager (JavascriptCodeEditor& e) : parent (e) {}

        void timerCallback() override;

        juce::Point<int> lastMousePosition;
        juce::String lastToken;

    private:
        JavascriptCodeEditor& parent;
    };

    JavascriptCodeEditor (juce::CodeDocument& document, juce::CodeTokeniser* tokeniser, ApiProviderBase::Holder* holder,
                          const juce::Identifier& snippetId);
    ~JavascriptCodeEditor() override;

    //==============================================================================
    // Tokens, the enclosing namespace

    /** The range of the token around a document position: letters, digits, '"', '.', '[', ']' and
        '_' (so a dotted call chain with indexes is one token); never crosses a line start. */
    juce::Range<int> getTokenRange (const juce::CodeDocument::Position& pos) const;
    juce::Range<int> getCurrentTokenRange() const { return getTokenRange (getCaretPos()); }
    juce::String getTokenTextAt (const juce::CodeDocument::Position& pos) const;
    juce::String getCurrentToken() const { return getTokenTextAt (getCaretPos()); }

    /** The name of the namespace whose block holds the caret, or an empty text. */
    juce::String getCurrentNamespace() const;

    //==============================================================================
    // The autocomplete popup

    void showAutoCompletePopup();

    /** Closes the popup (if open) and, for a non-empty entry, puts it in place of the token around
        the caret and places the caret: after "()", over an argument list, or after the tab of a
        callback template's body. */
    void closeAutoCompleteAndInsert (juce::String entry);

    AutoCompletePopup* getAutoCompletePopup() const noexcept { return currentPopup.get(); }

    //==============================================================================
    // Editing commands

    /** Pairs brackets and quotes, hands the key to an open popup, the holder and the editor's
        bindings, mirrors Backspace into recorded occurrences and cuts or copies whole lines; the
        rest goes to the base editor. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** Shift+7, the binding that toggles the comments of the selected lines, as each platform's
        JUCE reports it. */
    static bool isToggleCommentsKey (const juce::KeyPress& key);

    /** Re-indents a brace typed on a blank line and types into every recorded occurrence. */
    void insertTextAtCaret (const juce::String& text) override;
    void handleReturnKey() override;

    /** Clears the recorded occurrences, else opens the popup, else closes it. */
    void handleEscapeKey() override;

    /** The first call records the selection; each further one adds the next occurrence of it. */
    void addNextOccurrence();

    /** Closes or overtypes a pair for the typed key and removes an empty pair on Backspace; it
        only changes the text, the key itself is typed afterwards. */
    void handleBracketPair (const juce::KeyPress& key, juce::juce_wchar open, juce::juce_wchar close);

    /** Finds the block that encloses pos by walking up the lines: blockIndent becomes the opening
        line's indent, lastLineIndent that of the nearest non-blank line (or the block's plus a
        tab). False when no block encloses pos (blockIndent is left as given). */
    bool getIndentForCurrentBlock (juce::CodeDocument::Position pos, const juce::String& tab,
                                   juce::String& blockIndent, juce::String& lastLineIndent) const;

    /** Opening minus closing braces, skipping quoted text and stopping at a line comment. */
    static int getBraceCount (const juce::String& text);

    /** The run of white space a line starts with (its line breaks removed first). */
    static juce::String getLeadingWhitespace (juce::String line);

    /** The text typed for an API method ("name", "arguments" of its tree): callback setters get
        a function body to fill in. */
    static juce::String createCallbackSnippet (const juce::ValueTree& method, const juce::String& objectName);

    /** The help of an API method: its description and, when it has one, its return type. */
    static juce::AttributedString createMethodDescription (const juce::ValueTree& method, juce::Colour colour);

    /** One tab as typed: the tab size in spaces when tabs are typed as spaces. */
    juce::String getTabString() const;

    //==============================================================================
    // Component and code editor

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent* e) override;
    void performPopupMenuAction (int menuItemId) override;

    //==============================================================================
    // Drag and drop of a component's JSON block

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    //==============================================================================
    // Copy and paste, font, documentation

    juce::String getCopyTypeName() const override { return "Script Editor"; }
    void copyAction() override;
    void pasteAction() override;

    /** The text as OutsideText::fromBytes repairs it when it holds invalid UTF-8 (the text itself
        otherwise): JUCE's own walks (the document's line splitting, substring) step past the end
        of damaged text, so text from outside is repaired before it enters a document. */
    static juce::String repairedText (const juce::String& text);

    /** The clipboard's text, repaired when another program put damaged UTF-8 there. */
    static juce::String getClipboardText();

    /** Pastes the repaired clipboard text at the caret as one undoable step (Ctrl+V, Shift+Insert,
        the menu's and the command's Paste). */
    void insertClipboardText();

    bool perform (const InvocationInfo& info) override;

    // The editor's own key commands keep JUCE's meaning.
    using juce::CodeEditorComponent::copyToClipboard;
    using juce::CodeEditorComponent::pasteFromClipboard;

    /** Applies the holder's code font size again. */
    void changeListenerCallback (SafeChangeBroadcaster* b) override;

    MarkdownLink getLink() const override;

    //==============================================================================
    const juce::Identifier& getSnippetId() const noexcept { return snippetId; }
    HoverManager& getHoverManager() noexcept { return hoverManager; }
    const juce::String& getHoverText() const noexcept { return hoverText; }
    juce::Point<int> getHoverPosition() const noexcept { return hoverPosition; }

    /** The bubble's bounds for the current hover text (empty when none is shown). */
    juce::Rectangle<int> getHoverBubbleBounds() const;

    int getDragState() const noexcept { return dragState; }
    const juce::Array<Bookmark>& getBookmarks() const noexcept { return bookmarks; }

    /** Ranges recorded for typing into several occurrences at once; drawn over the text. */
    juce::Array<juce::Range<int>>& getOccurrenceRanges() noexcept { return occurrenceRanges; }

    static constexpr juce::uint32 backgroundColour = 0xff262626;
    static constexpr juce::uint32 hoverBubbleColour = 0xeeaaaaaa;
    static constexpr juce::uint32 activeEditorMarkColour = 0xff90ffb1;

private:
    friend class HoverManager;

    void updateHover();
    void moveCaretToHomePosition();
    void toggleCommentsOfSelection();
    void toggleLineComment();
    void endStatement();
    void cutOrCopyWholeLine (bool cut);
    void mirrorBackspace();
    bool caretIsInFirstRange() const;
    void applyCodeFontSize();
    void rebuildBookmarks();

    /** Lets the line-number column hand its presses to this editor (it is remade whenever the
        line numbers are switched on). */
    void connectGutter();

    HoverManager hoverManager { *this };
    juce::String hoverText;
    juce::Point<int> hoverPosition;
    juce::Array<juce::Range<int>> occurrenceRanges;
    std::unique_ptr<AutoCompletePopup> currentPopup;
    juce::Identifier snippetId;
    std::unique_ptr<PopupLookAndFeel> popupLookAndFeel;
    int dragState = NoDrag;
    juce::Array<Bookmark> bookmarks;

    /** The press that opened the context menu, handed to the holder with the chosen item. */
    std::unique_ptr<juce::MouseEvent> lastPopupEvent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JavascriptCodeEditor)
};
} // namespace ovra
