#pragma once

#include "expansions/ExpansionHandler.h"
#include "ui/floating_tiles/panels/ExpansionPathFactory.h"
#include "ui/floating_tiles/panels/PopupMarkdown.h"
#include "ui/look_and_feel/BlackTextButtonLookAndFeel.h"
#include "ui/look_and_feel/VqPropertyPanelLookAndFeel.h"
#include "vq_core/data/ControlledObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** The base of the popups the expansion bar opens in the root tile's popup: a markdown text below
    a top area that the subclass fills with components of its own. Built once by update (a
    snapshot of the moment it opens); from then on any news of the expansion handler lets go of
    the place the popup was opened at, later on the message thread.

    Owned by the root tile's popup once shown. A listener of its main controller's expansion
    handler for its whole life. Message thread only. */
class ExpansionPopupBase : public juce::Component,
                           public ControlledObject,
                           public ExpansionHandler::Listener
{
public:
    explicit ExpansionPopupBase (MainController* mc);
    ~ExpansionPopupBase() override;

    /** Builds the content and sizes the popup; nothing here. */
    virtual void update() {}

    /** Shows the text laid out for width - 20 and makes the popup width wide and the text's
        height + extraHeight + 20 high, keeping its position. */
    void setMarkdown (const juce::String& markdownText, int width, int extraHeight);

    /** The text the popup shows. */
    juce::String getMarkdownText() const { return markdown.getText(); }

    /** Text from an expansion (its name, an error, an info value) as it may stand in a line or
        a table cell of the popups' markdown: line breaks and control characters become blanks,
        runs of blanks one blank, the characters that would start markup or end a cell ("|", "*",
        "[") stand in code spans, backticks become apostrophes, and more than maxLength
        characters end in an ellipsis. */
    static juce::String escapeForMarkdown (const juce::String& text, int maxLength = maxShownTextLength);

    /** What an expansion's name or text may take of a popup or menu line, and of a table cell
        (the table does not break a word: a longer one would run into the next column). */
    static constexpr int maxShownTextLength = 64;
    static constexpr int maxCellTextLength = 28;

    int getTopHeight() const noexcept { return topHeight; }

    /** Below the top area, less 10 pixels on every side (never a negative size). */
    juce::Rectangle<int> getMarkdownArea() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Both the list and the current-expansion news: the popup stops following the component it
        was opened at, on a later message and only while it still exists. */
    void currentExpansionChanged (Expansion* current) override;

protected:
    /** The main controller's expansion handler; null without one. */
    ExpansionHandler* getHandler();

    /** While set, news of the handler leave the popup where it is (it caused them itself). */
    bool ignoreHandlerNews = false;

    int topHeight = 0;
    PopupMarkdown markdown;
    ExpansionPathFactory iconFactory;
    BlackTextButtonLookAndFeel buttonLookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionPopupBase)
};

/** "Edit": one text editor per property of the current expansion's info tree, bound to the tree
    through the main controller's undo manager, above a table of what the expansion's folders and
    pools hold. Without a current expansion it stays empty and has no size. */
class ExpansionEditPopup : public ExpansionPopupBase
{
public:
    static constexpr int popupWidth = 350;
    static constexpr int rowHeight = 25;

    /** The editors shown at once; more scroll inside their panel. */
    static constexpr int maxVisibleRows = 12;

    explicit ExpansionEditPopup (MainController* mc);
    ~ExpansionEditPopup() override;

    void update() override;

    /** One row of the content table: the kind's folder name in bold, the number of items and
        their size in megabytes with one decimal as code. Counts files on disk below the kind's
        folder (symbolic links neither listed nor followed), or else the entries of the kind's
        pool. */
    juce::String createContentRow (Expansion& e, int fileKind, bool countFilesOnDisk) const;

    juce::PropertyPanel& getPropertyPanel() noexcept { return properties; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** "0.0 MB" for a byte count: bytes / 1024 / 1024 with exactly one decimal. */
    static juce::String formatMegabytes (juce::int64 numBytes);

private:
    VqPropertyPanelLookAndFeel propertyLookAndFeel;
    juce::PropertyPanel properties;
    int expansionType = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionEditPopup)
};

/** "Rebuild": a report of the expansion handler (how many expansions loaded, the current one,
    the allowed types, the list and the refused ones with their reasons) and a button that scans
    the expansion folder again and rebuilds the report. */
class ExpansionHandlerPopup : public ExpansionPopupBase,
                              private juce::Button::Listener
{
public:
    static constexpr int popupWidth = 500;
    static constexpr int buttonStripHeight = 50;

    explicit ExpansionHandlerPopup (MainController* mc);
    ~ExpansionHandlerPopup() override;

    void update() override;
    void resized() override;

    juce::TextButton& getRefreshButton() noexcept { return refreshButton; }

    /** The report's text for the handler as it is now. */
    static juce::String createReport (ExpansionHandler& handler);

private:
    void buttonClicked (juce::Button*) override;

    juce::TextButton refreshButton { "Refresh expansions" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionHandlerPopup)
};
} // namespace ovra
