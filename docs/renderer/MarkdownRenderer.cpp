/*
 * Treats a page as a stack of bands, each an element's top margin plus its cached height, and
 * walks the elements in order to lay out, draw, hit-test, search, select and place components.
 * Layout, drawing and the hit tests measure an element whose width is new. Search, selection,
 * anchor lookup and component placement use the heights as cached, so a layout has to come before
 * them. Parsing resets the page width to -1, which makes the next layout run. Links pass through
 * the undo manager to the parser, and scrolls are posted to weakly held listeners.
 */
#include "docs/renderer/MarkdownRenderer.h"

#include "docs/markdown/MarkdownElements.h"

#include <cmath>

namespace ovra
{
namespace
{
/** A width as layouts take it: not a finite positive number is 0, a huge one the widest. */
float layoutWidth (float width) noexcept
{
    // Cached widths are compared exactly, so layout, drawing and hit tests must all reduce a width
    // the same way: an area 150000 wide is measured at 100000 in each of them, and the second
    // finds its cache valid.
    return juce::jmin (MarkdownParser::Element::sanitiseWidth (width), MarkdownRenderer::maxWidth);
}

/** Measures the element again when the width is new to it. */
void measure (MarkdownParser::Element& e, float width, bool force)
{
    if (force || e.lastWidth != width)
    {
        const auto h = e.getHeightForWidth (width);
        // Heights are summed down the page, so a single NaN or infinity would spoil the position
        // of every later element, and a negative one would move them up over their predecessors.
        // Such an element takes no height instead.
        e.cachedHeight = std::isfinite (h) && h > 0.0f ? h : 0.0f;
        e.lastWidth = width;
    }
}
} // namespace

MarkdownRenderer::LayoutCache::~LayoutCache()
{
    masterReference.clear();
}

MarkdownRenderer::Listener::~Listener()
{
    masterReference.clear();
}

// ------------------------------------------------------------------------------------ history

MarkdownRenderer::NavigationAction::NavigationAction (MarkdownRenderer& r, const MarkdownLink& link)
    : lastY (r.currentY), lastLink (r.getCurrentLink()), newLink (link), renderer (&r)
{
}

bool MarkdownRenderer::NavigationAction::perform()
{
    auto* r = renderer.get();

    if (r == nullptr)
        return false;

    // The qualified call bypasses the renderer's own override, which would start another
    // transaction and perform a second action from inside this one.
    r->MarkdownParser::openLink (newLink);
    return true;
}

bool MarkdownRenderer::NavigationAction::undo()
{
    auto* r = renderer.get();

    if (r == nullptr)
        return false;

    r->MarkdownParser::openLink (lastLink);

    // Posted, so it lands after the scroll the page change itself requested.
    r->requestScroll (lastY);
    return true;
}

// ------------------------------------------------------------------------------------ renderer

MarkdownRenderer::MarkdownRenderer (const juce::String& markdownText, LayoutCache* cache)
    : MarkdownParser (markdownText), layoutCache (cache), placeholderLayout (juce::AttributedString(), 0.0f)
{
}

MarkdownRenderer::~MarkdownRenderer()
{
    // Needs the elements, which own the knowledge of their components, so it runs before the rest
    // is torn down.
    setTargetComponent (nullptr);
    listeners.clear();
    masterReference.clear();
    undoManager.clearUndoHistory();
}

void MarkdownRenderer::tellListenersParsed()
{
    // A copy: a listener may add listeners while it is told.
    const auto current = listeners;

    // Weak references in the copy still turn null when a listener dies during the loop, so one
    // listener may delete another.
    for (const auto& ref : current)
        if (auto* l = ref.get())
            l->markdownWasParsed (parseResult);
}

void MarkdownRenderer::parse()
{
    // Layout widths are never negative, so -1 matches none of them. It is set before the parse and
    // the notification, so a listener that asks for the height while being told gets a new layout
    // rather than the old total.
    lastWidth = -1.0f;
    drawAllPending = true;
    MarkdownParser::parse();
    tellListenersParsed();
}

float MarkdownRenderer::getHeightForWidth (float width, bool force)
{
    width = layoutWidth (width);

    if (width == lastWidth && ! force)
        return totalHeight;

    float y = 0.0f;

    for (auto* e : elements)
    {
        // Taken before the margin is added, so scrolling to a headline keeps its margin in view.
        // After a first element with margin 10 and height 50, a headline's anchorY is 60, whatever
        // its own margin.
        if (auto* h = dynamic_cast<Headline*> (e))
            h->anchorY = y;

        measure (*e, width, force);
        y += (float) e->getTopMargin() + e->cachedHeight;
    }

    lastWidth = width;
    totalHeight = y;
    drawAllPending = true;
    return y;
}

// The layout is forced because the width is unchanged: without it the kept total would come back
// and an element whose height changed would keep its old one.
void MarkdownRenderer::refreshLayout()
{
    // Before the first layout there is no width to lay out at again.
    if (lastWidth >= 0.0f)
        getHeightForWidth (lastWidth, true);

    tellListenersParsed();
    requestScroll (currentY);
}

void MarkdownRenderer::draw (juce::Graphics& g, juce::Rectangle<float> totalArea, juce::Rectangle<int> visibleArea)
{
    if (! totalArea.isFinite())
        return;

    const auto width = layoutWidth (totalArea.getWidth());
    // The default visible area is empty and therefore means no culling, not that nothing is
    // visible.
    const bool drawEverything = drawAllPending || visibleArea.isEmpty();
    auto remaining = totalArea.withWidth (width);

    for (auto* e : elements)
    {
        // Elements that are then skipped are measured too, since their heights decide where the
        // later ones lie.
        measure (*e, width, false);
        remaining.removeFromTop ((float) e->getTopMargin());
        const auto area = remaining.removeFromTop (e->cachedHeight);

        if (! drawEverything && ! area.toNearestInt().intersects (visibleArea))
            continue;

        e->draw (g, area);
    }

    drawAllPending = false;
}

void MarkdownRenderer::navigateToAnchor()
{
    if (lastWidth == -1.0f)
        return;

    const auto anchor = currentLink.toString (MarkdownLink::AnchorWithHash);

    if (anchor.isEmpty())
    {
        requestScroll (0.0f);
        return;
    }

    // Forced because an ordinary call at the last width returns at once, without touching any
    // anchorY.
    getHeightForWidth (lastWidth, true);

    // The loop doesn't stop at a match: with duplicate anchors each headline posts a request, and
    // the last one posted settles the position.
    for (auto* e : elements)
        if (auto* h = dynamic_cast<Headline*> (e); h != nullptr && h->anchorText == anchor)
            requestScroll (h->anchorY);
}

juce::String MarkdownRenderer::getAnchorForY (int y) const
{
    if (elements.isEmpty())
        return {};

    Headline* remembered = nullptr;
    int sum = 0;

    // Remembers the latest headline until the running sum reaches y. With a paragraph of 30, a
    // headline of 40 and a paragraph of 130, the sums are 30, 70 and 200, so y = 120 stops in the
    // third element and answers the headline.
    for (auto* e : elements)
    {
        if (auto* h = dynamic_cast<Headline*> (e))
            remembered = h;

        sum += e->getTopMargin() + (int) e->cachedHeight;

        if (y <= sum)
            break;
    }

    // Compared by element, not by text: a headline that opens the page stands for the page itself
    // and gives no anchor.
    if (remembered == nullptr || remembered == elements.getFirst())
        return {};

    return remembered->anchorText;
}

MarkdownParser::LinkSpan MarkdownRenderer::getLinkAt (juce::Point<int> position, juce::Rectangle<float> area)
{
    const auto width = layoutWidth (area.getWidth());
    const auto px = (float) position.x;
    const auto py = (float) position.y;
    float y = 0.0f;

    for (auto* e : elements)
    {
        measure (*e, width, false);
        const auto bottom = y + (float) e->getTopMargin() + e->cachedHeight;

        if (area.getX() <= px && px < area.getX() + area.getWidth() && y <= py && py < bottom)
        {
            const juce::Point<float> local (px - area.getX(), py - y);
            const LinkSpan* best = nullptr;

            for (const auto& span : e->linkSpans)
            {
                const auto& r = span.area;

                // Left and top edges count as inside.
                if (! (local.x >= r.getX() && local.x < r.getRight() && local.y >= r.getY() && local.y < r.getBottom()))
                    continue;

                // A strict comparison, so the earlier of two equal spans stays. A 50 by 20 span
                // inside one of 200 by 20 wins with 1000 against 4000.
                if (best == nullptr || r.getWidth() * r.getHeight() < best->area.getWidth() * best->area.getHeight())
                    best = &span;
            }

            if (best != nullptr)
                return *best;
        }

        y = bottom;
    }

    return {};
}

bool MarkdownRenderer::expandListingAt (juce::Point<int> position, juce::Rectangle<float> area)
{
    const auto width = layoutWidth (area.getWidth());
    const auto py = (float) position.y - area.getY();
    float y = 0.0f;

    for (auto* e : elements)
    {
        measure (*e, width, false);
        const auto top = y + (float) e->getTopMargin();
        const auto bottom = top + e->cachedHeight;

        // The bottom edge is excluded, so neighbours never both claim a position and an element
        // without height claims none.
        if (top <= py && py < bottom)
        {
            // The listing gets a point relative to its own top left, below the margin. With the
            // area at (10, 20) and the listing's top at 100, position (50, 140) becomes (40, 20).
            // Any other element ends the search with false.
            auto* listing = dynamic_cast<CodeBlock*> (e);
            return listing != nullptr
                   && listing->expandAt ({ juce::roundToInt ((float) position.x - area.getX()), juce::roundToInt (py - top) });
        }

        y = bottom;
    }

    return false;
}

juce::String MarkdownRenderer::getLinkUrlAt (juce::Point<int> position, juce::Rectangle<float> area)
{
    return getLinkAt (position, area).url.toString (MarkdownLink::UrlAndAnchor);
}

bool MarkdownRenderer::openLink (const MarkdownLink& link)
{
    // The step records the page the anchor lies in, so that undo and redo need no resolver.
    undoManager.beginNewTransaction ("New Link");
    // The action's constructor reads the current link and scroll position, so it must be built
    // before the page changes. The undo manager takes ownership of it.
    return undoManager.perform (new NavigationAction (*this, inCurrentPage (link)));
}

void MarkdownRenderer::requestScroll (float y)
{
    // Set before the message is posted, so a history step created in between already records the
    // requested position.
    currentY = y;
    juce::WeakReference<MarkdownRenderer> self (this);

    juce::MessageManager::callAsync (
        [self, y]
        {
            auto* r = self.get();

            if (r == nullptr)
                return;

            const auto current = r->listeners;

            for (const auto& ref : current)
            {
                // A listener may delete the renderer while it scrolls. The loop runs on a local
                // copy of the list, and this test ends it before the next listener is told.
                if (self.get() == nullptr)
                    return;

                if (auto* l = ref.get())
                    l->scrollToY (y);
            }
        });
}

void MarkdownRenderer::scrolled (juce::Rectangle<int> visibleArea)
{
    // Written directly, because requestScroll would answer the view's own movement with another
    // scroll request.
    currentY = (float) visibleArea.getY();
    updateCreatedComponents();
}

void MarkdownRenderer::addListener (Listener* l)
{
    if (l != nullptr)
        listeners.addIfNotAlreadyThere (l);
}

juce::RectangleList<float> MarkdownRenderer::searchInContent (const juce::String& searchText)
{
    juce::RectangleList<float> result;
    float y = 0.0f;

    for (auto* e : elements)
    {
        e->searchInContent (searchText);
        const auto margin = (float) e->getTopMargin();

        // Matches never share characters, so their boxes are kept as they come: merging each into
        // the list walked every earlier match.
        for (const auto& r : e->searchResults)
            if (r.getWidth() > 0.0f && r.getHeight() > 0.0f)
                result.addWithoutMerging (r.translated (0.0f, y + margin));

        y += margin + e->cachedHeight;
    }

    return result;
}

void MarkdownRenderer::updateSelection (juce::Rectangle<float> area)
{
    float y = 0.0f;

    for (auto* e : elements)
    {
        const auto top = y;
        const auto bottom = top + (float) e->getTopMargin() + e->cachedHeight;
        // Touching edges don't count: an element from 50 to 80 is not selected by an area from 80
        // to 120. An area without height inside it, say at 60, does select it.
        e->selected = area.getY() < juce::jmax (bottom, top) && juce::jmax (area.getBottom(), area.getY()) > top;
        y = bottom;
    }
}

juce::String MarkdownRenderer::getSelectedText() const
{
    juce::String text;

    for (auto* e : elements)
        if (e->selected)
            text << e->getPlainText() << "\n";

    return text;
}

void MarkdownRenderer::setTargetComponent (juce::Component* newTarget)
{
    auto* old = targetComponent.getComponent();

    if (old == newTarget)
        return;

    if (old != nullptr)
    {
        for (auto* e : elements)
        {
            // Asking a listing for its component would make one just to take it away.
            if (e->canReleaseComponent())
                e->releaseComponent (false);
            else if (auto* c = e->createComponent (old->getWidth()))
                old->removeChildComponent (c);
        }
    }

    // Held as a safe pointer, so a target deleted elsewhere reads as null and is not touched at
    // the next change.
    targetComponent = newTarget;
}

juce::Rectangle<int> MarkdownRenderer::getPlacingArea (juce::Component& target)
{
    // For a view showing y 400 to 700 the result runs from 100 to 1000. Without a viewport around
    // it, the target's whole bounds are the starting point.
    auto visible = target.getLocalBounds();

    if (auto* vp = target.findParentComponentOfClass<juce::Viewport>(); vp != nullptr && vp->getViewedComponent() == &target)
        visible = vp->getViewArea();

    // A screen above and below, so that a listing scrolled into view is there before it shows.
    return visible.expanded (0, visible.getHeight());
}

void MarkdownRenderer::updateCreatedComponents()
{
    auto* target = targetComponent.getComponent();

    if (target == nullptr || target->getWidth() == 0)
        return;

    auto y = (float) createdComponentArea.getY();
    const auto w = createdComponentArea.getWidth() != 0 ? createdComponentArea.getWidth() : target->getWidth();
    const auto placing = getPlacingArea (*target);

    for (auto* e : elements)
    {
        y += (float) e->getTopMargin();
        const auto top = y;
        y += e->cachedHeight;

        // A component that can be made again lives only near the view: a page of many listings
        // held an editor for each.
        if (e->canReleaseComponent() && (y < (float) placing.getY() || top > (float) placing.getBottom()))
        {
            // Skips the rest of the loop body, since createComponent would make the component
            // again straight away.
            e->releaseComponent (true);
            continue;
        }

        // Reached on every scroll for elements in range. Only a component without a parent is
        // added, so later passes just move it, keeping the size it has.
        if (auto* c = e->createComponent (w))
        {
            if (c->getParentComponent() == nullptr)
            {
                c->setVisible (true);
                target->addChildComponent (c);
            }

            c->setBounds (createdComponentArea.getX(), (int) top, c->getWidth(), c->getHeight());
        }
    }
}
} // namespace ovra
