/*
 * Turns the text of the search field into two results: rectangles of matches in the rendered page,
 * and a column of clickable documentation entries. Text arrives through setSearchString, and
 * timerCallback does the work: it collects the page matches, rebuilds the entries and fits the
 * popup's height to both. The arrow buttons step through the page matches and scroll the viewer's
 * page, while selectNextItem moves a highlight through the entries. Opening an entry sends its
 * link to the viewer's renderer and then closes the popup. The popup reads the style, root folder
 * and database from its viewer and top bar, so it works only as their child.
 */
#include "docs/viewer/MarkdownPreview.h"

#include "ui/look_and_feel/PopupLookAndFeel.h"
#include "vq_core/fonts/EmbeddedFonts.h"

namespace ovra
{
using SearchResults = MarkdownPreview::Topbar::SearchResults;

namespace
{
juce::Font titleFont()
{
    return EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f);
}

// Compares page and anchor as text, so two sections of one page count as different entries.
bool sameSearchEntry (const MarkdownLink& a, const MarkdownLink& b)
{
    return a.toString (MarkdownLink::UrlAndAnchor) == b.toString (MarkdownLink::UrlAndAnchor);
}
} // namespace

// --- Entry ---------------------------------------------------------------------------------------------

SearchResults::ItemComponent::ItemComponent (const MarkdownDataBase::Item& entry, const MarkdownLayout::StyleData& style)
    : renderer (entry.description), item (entry)
{
    // The style goes in before parsing so that the description is laid out with the page's fonts
    // and colours.
    renderer.setStyleData (style);
    renderer.parse();
}

// Must run before the first paint, since it also sets the title box that paint draws in. The
// description gets what the box leaves: with a title 80 wide in a row of 400, the box is 100 and
// the text 290. A later call with another width still returns the first non-zero height.
int SearchResults::ItemComponent::calculateHeight (int width)
{
    kBounds = { 0, 0, (int) std::ceil (titleFont().getStringWidthFloat (item.keywords[0])) + 20, height };

    if (height == 0)
        height = (int) std::ceil (renderer.getHeightForWidth ((float) juce::jmax (0, width - 10 - kBounds.getWidth())));

    kBounds.setHeight (height);
    return height;
}

void SearchResults::ItemComponent::paint (juce::Graphics& g)
{
    // A pressed entry is drawn strongest, even while the mouse is also over it.
    const auto alpha = isDown ? 0.6f : (isOver ? 0.3f : 0.1f);
    g.fillAll (juce::Colour (0xff808080).withAlpha (alpha));
    g.setColour (item.colour);
    g.fillRect (0, 0, 3, getHeight());

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x19));
    g.fillRect (kBounds);
    g.setColour (juce::Colours::white);
    g.setFont (titleFont());
    g.drawText (item.keywords[0], kBounds, juce::Justification::centred, true);

    // The same width as in calculateHeight, so the text wraps here as it was measured.
    const auto area = juce::Rectangle<float> ((float) kBounds.getWidth() + 5.0f, 0.0f,
                                              (float) juce::jmax (0, getWidth() - kBounds.getWidth() - 10),
                                              (float) juce::jmax (0, getHeight() - 10));
    renderer.draw (g, area);
}

void SearchResults::ItemComponent::mouseEnter (const juce::MouseEvent&)
{
    isOver = true;
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    repaint();
}

void SearchResults::ItemComponent::mouseExit (const juce::MouseEvent&)
{
    isOver = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void SearchResults::ItemComponent::mouseDown (const juce::MouseEvent& e)
{
    isDown = true;
    repaint();

    if (e.mods.isRightButtonDown())
    {
        if (auto* viewer = findParentComponentOfClass<MarkdownPreview>())
        {
            juce::PopupMenu m;
            viewer->addEditingTools (m);
            viewer->performEditingTool (viewer->showPopupMenu (m), item.url);
        }
    }
}

void SearchResults::ItemComponent::mouseUp (const juce::MouseEvent& e)
{
    isDown = false;
    repaint();

    // A drag scrolls the list, so releasing the mouse after one must not open the entry; the right
    // button has already shown its menu in mouseDown.
    if (! e.mods.isRightButtonDown() && ! e.mouseWasDraggedSinceMouseDown())
        gotoLink();
}

void SearchResults::ItemComponent::gotoLink()
{
    auto* viewer = findParentComponentOfClass<MarkdownPreview>();

    if (viewer == nullptr)
        return;

    // The link is rebuilt on the viewer's current root folder, and the auxiliary text is carried
    // over separately because the string holds only the address and anchor.
    const auto link = MarkdownLink (viewer->rootDirectory, item.url.toString (MarkdownLink::UrlAndAnchor)).withAuxText (item.url.auxText);
    viewer->getRenderer().openLink (link);

    // This component is deleted with the popup: not inside its own mouse handler.
    juce::Component::SafePointer<MarkdownPreview> safe (viewer);
    // The viewer itself may be gone when the message runs, hence the safe pointer instead of a
    // captured raw one.
    juce::MessageManager::callAsync ([safe] {
        if (auto* v = safe.getComponent())
        {
            v->closeSearchResults();
            // Emptied without a notification, so the label's listeners don't take this for an
            // edit.
            v->topbar.searchBar.setText ({}, juce::dontSendNotification);
        }
    });
}

// --- Popup ---------------------------------------------------------------------------------------------

SearchResults::SearchResults (Topbar& p)
    : shadow (juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x7f), 10, { 0, 0 })),
      nextButton ("Forward", this, factory),
      prevButton ("Back", this, factory),
      parent (p)
{
    addAndMakeVisible (nextButton);
    addAndMakeVisible (prevButton);
    addAndMakeVisible (textSearchResults);
    addAndMakeVisible (viewport);

    const auto& style = parent.parent.internalComponent.styleData;
    textSearchResults.setColour (juce::Label::backgroundColourId, juce::Colour (0xffff0000).withSaturation (0.3f));
    textSearchResults.setFont (style.font.withHeight (MarkdownLayout::StyleData::clampFontSize (style.fontSize)));
    textSearchResults.setEditable (false);

    // The viewport must not delete the content, which is a member of this popup.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    shadow.setOwner (this);
}

SearchResults::~SearchResults()
{
    stopTimer();
}

void SearchResults::setSearchString (const juce::String& text)
{
    searchString = text;
    // Starting a running timer resets its countdown, so the search waits for a pause in the
    // typing.
    startTimer (searchDelayMs);
    itemIndex = 0;
}

// Also called directly by showSearchResults. A list 500 high with page matches gives 350 + 32 =
// 382; without matches, 350.
void SearchResults::timerCallback()
{
    ++numSearches;
    auto& viewer = parent.parent;

    textMatches.clear();
    const auto matches = viewer.getRenderer().searchInContent (searchString);

    for (const auto& r : matches)
        textMatches.add (r);

    // No match is current yet, so the counter starts at 0, as in "0/5".
    currentIndex = -1;
    updateTextSearchResults();
    viewer.repaint();

    rebuildItems();

    const auto listHeight = juce::jmin (content.getHeight(), maxListHeight);
    setSize (getWidth(), listHeight + (textMatches.isEmpty() ? 0 : counterRowHeight));
    // setSize lays out only when the size changes, but the counter row may appear or vanish at an
    // equal total height.
    resized();
    // Makes the timer fire once per text, and cancels the pending run after a direct call.
    stopTimer();
}

void SearchResults::rebuildItems()
{
    auto* database = parent.database;

    if (database == nullptr)
        return;

    const auto clear = [this] {
        // The selection and the raw pointers go first, because exactMatches owns the entries and
        // deletes them.
        currentSelection = nullptr;
        displayedItems.clear();
        exactMatches.clear();
    };

    const auto width = viewport.getMaximumVisibleWidth();

    if (searchString.isEmpty())
    {
        clear();
        content.setSize (width, 20);
        return;
    }

    auto entries = database->getFlatList();
    const auto& style = parent.parent.internalComponent.styleData;

    // Text with a leading slash is taken as a link: at most the one entry with exactly that
    // address is listed.
    if (searchString.startsWith ("/"))
    {
        clear();
        const auto wanted = MarkdownLink (parent.parent.rootDirectory, searchString);

        for (const auto& e : entries)
        {
            if (sameSearchEntry (e.url, wanted))
            {
                if (e.url.getType() != MarkdownLink::EmptyLink)
                    content.addAndMakeVisible (exactMatches.add (new ItemComponent (e, style)));

                break;
            }
        }
    }
    else
    {
        // Sorting before the limit is applied keeps the heaviest hits; entries of equal weight
        // stay in database order.
        std::stable_sort (entries.begin(), entries.end(),
                          [] (const MarkdownDataBase::Item& a, const MarkdownDataBase::Item& b) { return a.getWeight() > b.getWeight(); });
        clear();

        for (const auto& e : entries)
        {
            if (exactMatches.size() >= maxEntries)
                break;

            if (e.matchesSearch (searchString))
                content.addAndMakeVisible (exactMatches.add (new ItemComponent (e, style)));
        }
    }

    for (auto* c : exactMatches)
        displayedItems.addIfNotAlreadyThere (c);

    content.setSize (width, 20);
    auto y = 0;

    for (auto* c : displayedItems)
    {
        const auto h = c->calculateHeight (width);
        c->setBounds (0, y, width, h);
        // An entry without height takes no gap either: heights 40, 0 and 25 land at 0, 42 and 42,
        // for a total of 69.
        y += h > 0 ? h + 2 : 0;
    }

    content.setSize (width, y);
}

void SearchResults::updateTextSearchResults()
{
    if (textMatches.isEmpty())
        textSearchResults.setText ("No matches", juce::dontSendNotification);
    else
        textSearchResults.setText ("Search in current page:" + juce::String (currentIndex + 1) + "/" + juce::String (textMatches.size()),
                                   juce::dontSendNotification);
}

// Steps wrap at both ends, and -1 means none yet. With three matches, next runs 0, 1, 2, 0 and
// previous runs 2, 1, 0, 2.
void SearchResults::buttonClicked (juce::Button* b)
{
    const auto n = textMatches.size();

    if (n == 0)
        return;

    if (b == &nextButton)
        currentIndex = currentIndex < 0 || currentIndex >= n - 1 ? 0 : currentIndex + 1;
    else if (b == &prevButton)
        currentIndex = currentIndex <= 0 ? n - 1 : currentIndex - 1;
    else
        return;

    // Shrinks the popup to its counter row so that the list doesn't cover the page; the next
    // search restores the height.
    setSize (getWidth(), counterRowHeight);
    showMatch();
}

void SearchResults::showMatch()
{
    auto& viewer = parent.parent;
    auto& page = viewer.internalComponent;
    const auto match = juce::isPositiveAndBelow (currentIndex, textMatches.size()) ? textMatches[currentIndex] : juce::Rectangle<float>();
    page.searchHighlight = match;
    // Leaves 32 pixels above the match, but never scrolls past the top: a match at 500 scrolls to
    // 468, one at 20 to 0.
    page.scrollToPosition (juce::jmax (match.getY() - 32.0f, 0.0f));
    page.repaint();
    updateTextSearchResults();
}

void SearchResults::selectNextItem (bool next)
{
    const auto n = displayedItems.size();

    // After a search nothing is selected, so the first key press picks the first entry in either
    // direction.
    if (currentSelection == nullptr)
        itemIndex = 0;
    else if (n > 0)
        itemIndex = next ? (itemIndex + 1) % n : (itemIndex + n - 1) % n;

    currentSelection = juce::isPositiveAndBelow (itemIndex, n) ? displayedItems[itemIndex] : nullptr;

    if (auto* selected = currentSelection.get())
    {
        for (auto* c : displayedItems)
        {
            // Keyboard selection borrows the mouse-over flag, so only one entry stays highlighted
            // after a step.
            c->isOver = c == selected;
            c->repaint();
        }

        const auto visible = viewport.getViewArea();

        if (! visible.contains (selected->getPosition()))
        {
            // An entry further down is aligned to the bottom edge of the view, one further up to
            // the top edge.
            if (selected->getY() > visible.getY())
                viewport.setViewPosition (0, selected->getBottom() - visible.getHeight());
            else
                viewport.setViewPosition (0, selected->getY());
        }
    }
}

void SearchResults::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff333333));
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x19));
}

void SearchResults::resized()
{
    auto area = getLocalBounds();
    const auto hasMatches = ! textMatches.isEmpty();
    textSearchResults.setVisible (hasMatches);
    nextButton.setVisible (hasMatches);
    prevButton.setVisible (hasMatches);

    if (hasMatches)
    {
        auto row = area.removeFromTop (counterRowHeight);
        // Taken from the right first, so "next" is outermost; each button is 20 by 20 after the
        // inset.
        nextButton.setBounds (row.removeFromRight (counterRowHeight).reduced (6));
        prevButton.setBounds (row.removeFromRight (counterRowHeight).reduced (6));
        textSearchResults.setBounds (row);
    }

    viewport.setBounds (area);
}

// --- Wiring in the viewer and the top bar --------------------------------------------------------------

void MarkdownPreview::closeSearchResults()
{
    currentSearchResults.reset();
}

void MarkdownPreview::Topbar::showSearchResults()
{
    auto& results = parent.currentSearchResults;

    if (results == nullptr)
    {
        results = std::make_unique<SearchResults> (*this);
        parent.addAndMakeVisible (*results);
    }

    // The popup is a child of the viewer, not of the top bar, so the field's bounds are converted.
    // Its width must be set before the search, which measures the entries against it; the height
    // of 24 is provisional.
    const auto fieldArea = parent.getLocalArea (this, searchBar.getBounds());
    results->setBounds (fieldArea.getX(), fieldArea.getBottom(), fieldArea.getWidth(), 24);

    auto* editor = searchBar.getCurrentTextEditor();
    // While the field is being edited, the label still holds the old text, so the open editor's
    // text is used.
    results->setSearchString (editor != nullptr ? editor->getText() : searchBar.getText());
    results->timerCallback();

    // The field keeps the keyboard: a label closes its editor when it loses focus, and the top
    // bar's key listener on the editor serves the popup's keys.
}
} // namespace ovra
