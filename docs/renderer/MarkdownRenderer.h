#pragma once

#include "docs/markdown/MarkdownParser.h"
#include "docs/renderer/ViewportWithScrollCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** A parsed markdown page that can be laid out, drawn, scrolled, searched, selected and navigated:
    the documentation browser's page, the help popups, node comments and every other help pane
    own one.

    Layout caches on two levels: the same width again (without force) answers the last total
    height and touches no element, and each element is measured again only for a new width. So a
    page drawn at the width it was measured for neither parses nor lays out. Drawing skips the
    elements outside the visible area, except on the first draw after a parse or a layout.

    Navigation is kept in an undo manager: opening a link is one undoable step (back is undo,
    forward redo), and undo scrolls back to where the page was. Scroll requests reach the listeners
    on a later message, and only while the renderer lives.

    Message thread only (fonts, layouts, components, the posted scrolls). */
class MarkdownRenderer : public MarkdownParser,
                         public ViewportWithScrollCallback::Listener
{
public:
    /** What an owner keeps of layouts across renderers; the renderer only holds a weak reference
        to it. */
    class LayoutCache
    {
    public:
        virtual ~LayoutCache();

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (LayoutCache)
    };

    /** Told after every parse and every refresh, and asked to scroll. Held by weak reference: a
        listener that dies is skipped. */
    class Listener
    {
    public:
        virtual ~Listener();

        /** The parser's result of the parse that just ended (with its message when it failed). */
        virtual void markdownWasParsed (const juce::Result& result) = 0;

        /** Scroll the view so that page coordinate y is at its top. */
        virtual void scrollToY (float y) { juce::ignoreUnused (y); }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** One step of the history: from the current link (and scroll position) to another. */
    class NavigationAction : public juce::UndoableAction
    {
    public:
        NavigationAction (MarkdownRenderer& renderer, const MarkdownLink& newLink);

        /** Opens newLink with the parser's own openLink (recording nothing); false once the
            renderer is gone. */
        bool perform() override;

        /** Opens lastLink the same way, then asks to scroll back to lastY; false once the renderer
            is gone. */
        bool undo() override;

        float lastY;
        MarkdownLink lastLink;
        MarkdownLink newLink;
        juce::WeakReference<MarkdownRenderer> renderer;
    };

    /** Nothing is parsed yet and nothing laid out. */
    explicit MarkdownRenderer (const juce::String& markdownText, LayoutCache* layoutCache = nullptr);

    /** Takes the created components out of the target component first. */
    ~MarkdownRenderer() override;

    // --- Parsing and layout -------------------------------------------------------------------

    /** Invalidates the layout, parses, and tells every live listener the result. */
    void parse() override;

    /** The page's height at the width. The same width as the last layout, without force, answers
        the kept total and touches no element; otherwise every headline's anchorY becomes its top
        (that of its margin), and an element is measured again when the width is new to it or the
        pass is forced. A width that is not a finite positive number counts as 0, one above
        maxWidth as maxWidth. */
    float getHeightForWidth (float width, bool force = false);

    /** Widest layout; a wider width is laid out at this one. */
    static constexpr float maxWidth = 100000.0f;

    /** A forced layout at the last width, the parse result to every listener, and a scroll request
        to the current position so that the view stays where it is. */
    void refreshLayout();

    /** The height and width of the last layout; lastWidth is -1 while none is valid. */
    float getTotalHeight() const noexcept { return totalHeight; }
    float getLastWidth() const noexcept { return lastWidth; }

    // --- Drawing ------------------------------------------------------------------------------

    /** Paints the elements top-down into the total area: each takes its top margin and then its
        height off the top of what is left (clipped at the area's bottom, so an element too tall is
        cut and those after it get no height). After the first draw only elements whose area meets
        a non-empty visible area are painted. */
    void draw (juce::Graphics& g, juce::Rectangle<float> totalArea, juce::Rectangle<int> visibleArea = {});

    /** Whether the next draw paints every element (set by every parse and layout). */
    bool isDrawAllPending() const noexcept { return drawAllPending; }

    // --- Anchors and links --------------------------------------------------------------------

    /** Scrolls to the current link's anchor: nothing before the first layout; to 0 without an
        anchor; else, after a forced layout, to the last headline that answers to it. */
    void navigateToAnchor() override;

    /** The anchor of the last headline at or above y (an empty text inside the section of a
        headline that opens the page, or without headlines). */
    juce::String getAnchorForY (int y) const;

    /** The link span under a position inside the area the page fills (the smallest of several;
        the first of equal ones); an invalid span on a margin, outside the area or on no link. */
    LinkSpan getLinkAt (juce::Point<int> position, juce::Rectangle<float> area);

    /** For a page drawn into a picture at the area: a click at the position on the expand button
        of a collapsed listing expands it and lays the page out again. False when the position
        holds no such button. */
    bool expandListingAt (juce::Point<int> position, juce::Rectangle<float> area);
    juce::String getLinkUrlAt (juce::Point<int> position, juce::Rectangle<float> area);

    // --- Navigation ---------------------------------------------------------------------------

    /** Records one history step named "New Link" and performs it. */
    bool openLink (const MarkdownLink& link) override;

    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    /** Sets the current position now and tells every live listener scrollToY on a later message
        (dropped when the renderer is gone by then). */
    void requestScroll (float y);

    float getCurrentY() const noexcept { return currentY; }

    /** Follows the viewport: the top of its visible area becomes the current position, and the
        created components are placed again for it. */
    void scrolled (juce::Rectangle<int> visibleArea) override;

    /** Appends a weak reference unless the listener is there already. */
    void addListener (Listener* l);

    // --- Search and selection -----------------------------------------------------------------

    /** The boxes of every match on the page, in page coordinates. */
    juce::RectangleList<float> searchInContent (const juce::String& searchText);

    /** Selects exactly the elements whose span, top margin included, meets the area's vertical
        span. */
    void updateSelection (juce::Rectangle<float> area);

    /** The copy text of every selected element, each followed by "\n". */
    juce::String getSelectedText() const;

    // --- Created components -------------------------------------------------------------------

    /** The component that hosts what elements create (null for none); the old target loses them. */
    void setTargetComponent (juce::Component* newTarget);
    juce::Component* getTargetComponent() const noexcept { return targetComponent.getComponent(); }

    /** Places the created components below each other inside the target, from the origin of
        createdComponentArea, at the heights of the last layout; nothing without a target or when
        it is 0 wide. A component that can be made again (a listing's) is made only for an element
        in getPlacingArea and released for any other, unless it holds the keyboard focus. */
    void updateCreatedComponents();

    /** The part of the target whose elements get their components: what its viewport shows when
        it is a viewport's viewed component (else all of it), and as much again above and below. */
    static juce::Rectangle<int> getPlacingArea (juce::Component& target);

    /** x and y: where created components start inside the target; width, when not 0, the width
        offered to elements that create them (else the target's). */
    juce::Rectangle<int> createdComponentArea;

private:
    void tellListenersParsed();

    float currentY = 0.0f;
    juce::UndoManager undoManager { 30000, 30 };
    juce::WeakReference<LayoutCache> layoutCache;
    MarkdownLayout placeholderLayout;
    juce::Component::SafePointer<juce::Component> targetComponent;
    juce::Array<juce::WeakReference<Listener>> listeners;
    bool drawAllPending = true;
    float totalHeight = -1.0f;
    float lastWidth = -1.0f;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownRenderer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkdownRenderer)
};
} // namespace ovra
