#pragma once

#include "docs/markdown/MarkdownLink.h"
#include "docs/markdown/MarkdownParser.h"
#include "ui/buttons/PathFactory.h"
#include "ui/look_and_feel/AlertWindowLookAndFeel.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace ovra
{
/** A code listing of a document shown as a read-only, coloured code editor. A listing of more
    than collapseLineLimit lines starts collapsed: two lines under a translucent overlay with an
    "Expand this code" button, which expands it for good and has the page laid out again. The
    element that shows the listing owns the component; the renderer places it. Message thread
    only. */
class MarkdownCodeComponentBase : public juce::Component,
                                  public juce::Button::Listener
{
public:
    /** The syntax numbers a code block's language word gives. */
    enum Syntax
    {
        plainText = 0,
        cpp,
        javascript,
        javascriptHidden,
        javascriptHiddenTwice,
        floatingTile,
        xml,
        snippet,
        scriptContent
    };

    /** The icons of the listing's buttons: only "copy" has a path. */
    class Factory : public PathFactory
    {
    public:
        juce::String getId() const override { return "Copy Icon"; }

        /** Registers "copy" (once) whatever the id asked for; the copy icon for "copy", an empty
            path otherwise. */
        juce::Path createPath (const juce::String& id) override;
    };

    /** Dims the hidden part of a collapsed listing. */
    class Overlay : public juce::Component
    {
    public:
        static constexpr juce::uint32 colour = 0xaa262626;
        void paint (juce::Graphics& g) override;
    };

    static constexpr int collapseLineLimit = 20;
    static constexpr int expandButtonWidth = 130;

    /** The document holds the code; a syntax from 1 to 8 gets its tokeniser, any other none. The
        editor is made by initialiseEditor and shown after addEditorParts. */
    MarkdownCodeComponentBase (int syntax, const juce::String& code, float fontSize, MarkdownParser* parser);
    ~MarkdownCodeComponentBase() override;

    /** Appends the pictures the listing shows (for the export); none here. */
    virtual void addImageLinks (juce::Array<MarkdownLink>& links);

    /** The listing in the exported page. */
    virtual juce::String generateHtml() const;

    /** Makes a new read-only editor over the document (replacing any previous one) with the
        listing's colours and the code font at fontSize. */
    virtual void initialiseEditor();

    /** Two lines when collapsed, else every line and two more. */
    virtual int getPreferredHeight();

    /** The preferred height of a listing of the code at the font size, as a listing component
        would have it, without making one (a page of many listings measures each). */
    static int getListingHeight (const juce::String& code, float fontSize, bool expanded);

    /** A click at the position (in this component) on the expand button of a collapsed listing
        expands it as the button does; false anywhere else. For a listing painted into a picture,
        where no button takes the click. */
    bool expandAt (juce::Point<int> position);

    /** More than collapseLineLimit lines and not expanded. */
    virtual bool isCollapsed() const;

    /** The line height of a listing's editor at the font size, without making one. */
    static int getListingLineHeight (float fontSize);

    /** Whether a listing of the code would start collapsed (more than collapseLineLimit lines). */
    static bool isCollapsible (const juce::String& code);

    /** Where the expand button of a collapsed listing of the size sits, its line height high:
        centred right of the gutter. */
    static juce::Rectangle<int> getExpandButtonArea (int width, int height, int lineHeight);

    /** Expands or collapses the listing without having the page laid out again (a listing shown
        for a block that remembers its state). */
    void setExpanded (bool shouldBeExpanded);

    /** The editor, the overlay and a new expand button become children (once, after
        initialiseEditor). */
    void addEditorParts();

    void resized() override;
    void buttonClicked (juce::Button* b) override;

    /** The exported form of a listing: a "pre"/"code" block whose class names the language for the
        page's colouring script, with the code's "&", "<" and ">" as entities. */
    static juce::String getPreformattedHtml (int syntax, const juce::String& code);

    /** The exported form of a code block: a floating-tile block as a paragraph with the picture of
        its tile, any other as getPreformattedHtml. */
    static juce::String getHtmlForCode (int syntax, const juce::String& code);

    /** The paragraph with the picture a link names (its exported path). */
    static juce::String getHtmlForImage (const MarkdownLink& imageLink);

    /** The tile type a floating-tile block's JSON names; empty when the text is refused by the
        bounded reader, is no object or has no "Type". */
    static juce::String getTileType (const juce::String& code);

    /** The picture link of a tile type: "/images/floating-tile_" + type + ".png" with no root; an
        empty link for an empty type. */
    static MarkdownLink getTileImageLink (const juce::String& tileType);

    int getSyntax() const noexcept { return syntax; }
    float getFontSize() const noexcept { return fontSize; }
    bool isExpanded() const noexcept { return expanded; }
    juce::CodeDocument& getDocument() noexcept { return doc; }
    juce::CodeTokeniser* getTokeniser() const noexcept { return tokeniser.get(); }
    juce::CodeEditorComponent* getEditor() const noexcept { return editor.get(); }
    juce::TextButton* getExpandButton() const noexcept { return expandButton.get(); }
    Overlay& getOverlay() noexcept { return overlay; }
    Factory& getFactory() noexcept { return factory; }

    /** The editor's font height for a style size: held to 0.1 .. 10000 (not a number counts as
        0.1), and at least 1. */
    static float getEditorFontHeight (float size) noexcept;

    /** Where the editor's text starts: JUCE keeps its gutter size private, and with line numbers
        shown it is this wide. */
    static constexpr int gutterWidth = 35;

protected:
    Factory factory;
    Overlay overlay;
    const int syntax;
    const float fontSize;
    juce::CodeDocument doc;
    std::unique_ptr<juce::CodeTokeniser> tokeniser;
    std::unique_ptr<juce::CodeEditorComponent> editor;
    AlertWindowLookAndFeel laf;
    std::unique_ptr<juce::TextButton> expandButton;
    bool expanded = false;
    juce::WeakReference<MarkdownParser> parser;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownCodeComponentBase)
};
} // namespace ovra
