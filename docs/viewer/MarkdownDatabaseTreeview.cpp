/*
 * Shows the documentation database as a tree beside the page and keeps its selection in step with
 * the page being read. A rebuilt database posts a message that replaces the whole item tree, and a
 * link asked for before the tree exists waits in pendingLink until then. Items create their
 * children on opening and normally drop them on closing, so a lookup reaches opened branches
 * alone; selectPage therefore opens the way to a page before it searches. Clicks and the return
 * key lead back out through the preview's renderer.
 */
#include "docs/viewer/MarkdownPreview.h"

#include "ui/look_and_feel/PopupLookAndFeel.h"

namespace ovra
{
namespace
{
// Entries are compared by page and anchor: the extra text of a link does not make another entry.
bool sameEntry (const MarkdownLink& a, const MarkdownLink& b)
{
    return a.toString (MarkdownLink::UrlAndAnchor) == b.toString (MarkdownLink::UrlAndAnchor);
}
} // namespace

using Treeview = MarkdownPreview::MarkdownDatabaseTreeview;

// --- Item ------------------------------------------------------------------------------------------

Treeview::Item::Item (const MarkdownDataBase::Item& entry, MarkdownPreview& p)
    : item (entry), parent (p)
{
    // The tree receives the key presses, so each item listens there and keyPressed lets the
    // selected one answer.
    parent.toc.tree.addKeyListener (this);
}

Treeview::Item::~Item()
{
    // The tree must still exist here, which is why the view's destructor deletes the items before
    // its members go.
    parent.toc.tree.removeKeyListener (this);
}

bool Treeview::Item::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key != juce::KeyPress::returnKey || ! isSelected())
        return false;

    gotoLink();
    return true;
}

void Treeview::Item::itemOpennessChanged (bool isNowOpen)
{
    // An always-open item keeps its children when it is told to close.
    if (item.isAlwaysOpen && ! isNowOpen)
        return;

    // Opening also starts from an empty list, so children are not doubled. Pointers to the old
    // sub-items are invalid from here on.
    clearSubItems();

    if (! isNowOpen)
        return;

    const auto current = parent.renderer.getCurrentLink().toString (MarkdownLink::UrlOnly);

    for (const auto& child : item.children)
    {
        if (child.tocString.isEmpty())
            continue;

        auto* sub = new Item (child, parent);
        // Added before it is opened: the tree item takes ownership and links the child to its
        // parent and view.
        addSubItem (sub);

        const auto childType = child.url.getType();
        // A folder or unresolved entry whose URL begins the current page's URL lies on the way to
        // it. For the page /manual/intro the folder /manual opens at once, and its children repeat
        // the test.
        const auto holdsPage = current.startsWith (child.url.toString (MarkdownLink::UrlOnly))
                               && (childType == MarkdownLink::UnresolvedLink || childType == MarkdownLink::FolderLink);

        if (child.isAlwaysOpen || holdsPage)
            sub->setOpen (true);
    }
}

// Gives the widest need of this item and its existing descendants; the preview sizes the column by
// it when no fixed width is set. A title 100.2 wide at depth 2 with an indent size of 20 needs 40
// + 101 + 30 = 171.
int Treeview::Item::getItemWidth() const
{
    const auto font = parent.internalComponent.styleData.getBoldFont().withHeight (16.0f);
    // The tree's own indent is private to it: the depth below the hidden root times its indent size.
    auto depth = 0;

    for (auto* p = getParentItem(); p != nullptr && p->getParentItem() != nullptr; p = p->getParentItem())
        ++depth;

    const auto indent = getOwnerView() != nullptr ? depth * getOwnerView()->getIndentSize() : 0;
    auto width = indent + (int) std::ceil (font.getStringWidthFloat (item.tocString)) + 30;

    for (int i = 0; i < getNumSubItems(); ++i)
        width = juce::jmax (width, getSubItem (i)->getItemWidth());

    return width;
}

void Treeview::Item::paintItem (juce::Graphics& g, int w, int h)
{
    if (isSelected())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 2.0f);
    }

    g.setColour (item.colour);
    g.fillRect (0.0f, 1.0f, (float) juce::jlimit (0, 3, w), (float) juce::jmax (0, h - 2));

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (parent.internalComponent.styleData.getBoldFont().withHeight (16.0f));
    // The text starts 5 past the 3 wide colour strip, or less in a narrow row: w = 100 gives x =
    // 8, w = 5 gives 5.
    const auto x = 3 + juce::jmax (0, juce::jmin (w - 3, 5));
    g.drawText (item.tocString, x, 0, juce::jmax (0, w - x), h, juce::Justification::centredLeft, true);
}

void Treeview::Item::itemClicked (const juce::MouseEvent& e)
{
    // The menu acts on the clicked entry's link, not on the page being shown, and does not
    // navigate.
    if (e.mods.isRightButtonDown())
    {
        juce::PopupMenu m;
        parent.addEditingTools (m);
        parent.performEditingTool (parent.showPopupMenu (m), item.url);
        return;
    }

    if (! isOpen())
        setOpen (true);

    gotoLink();
}

void Treeview::Item::gotoLink()
{
    parent.closeSearchResults();
    // The link is built anew against the preview's present root directory; its extra text is then
    // attached separately.
    auto link = MarkdownLink (parent.rootDirectory, item.url.toString (MarkdownLink::FullText));
    parent.renderer.openLink (link.withAuxText (item.url.auxText));
}

Treeview::Item* Treeview::Item::findItemWithLink (const MarkdownLink& link)
{
    if (sameEntry (item.url, link))
        return this;

    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* sub = dynamic_cast<Item*> (getSubItem (i)))
            if (auto* hit = sub->findItemWithLink (link))
                return hit;

    return nullptr;
}

// --- Tree --------------------------------------------------------------------------------------------

Treeview::MarkdownDatabaseTreeview (MarkdownPreview& p)
    : parent (p)
{
    parent.holder.addDatabaseListener (this);
    addAndMakeVisible (tree);
    tree.setColour (juce::TreeView::backgroundColourId, bgColour);
    tree.setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colour (0x00000000));
    tree.setColour (juce::TreeView::linesColourId, juce::Colour (0xffff0000));
    tree.setRootItemVisible (false);
    tree.getViewport()->setScrollBarsShown (true, false, false, false);
    databaseWasRebuilt();
}

Treeview::~MarkdownDatabaseTreeview()
{
    parent.holder.removeDatabaseListener (this);
    // The tree does not own its root, so it is detached first; the items then die while the tree
    // can still remove them as key listeners.
    tree.setRootItem (nullptr);
    rootItem.reset();
}

void Treeview::databaseWasRebuilt()
{
    // The rebuild runs later from the message loop. That lets the constructor ask for it while the
    // preview is still building its members, and a view deleted in the meantime is skipped.
    juce::WeakReference<MarkdownDatabaseTreeview> safe (this);

    juce::MessageManager::callAsync ([safe] {
        if (auto* t = safe.get())
            t->rebuildTree();
    });
}

void Treeview::rebuildTree()
{
    tree.setRootItem (nullptr);
    rootItem = std::make_unique<Item> (parent.holder.getDatabase().getRootItem(), parent);
    tree.setRootItem (rootItem.get());
    resized();

    if (rootItem->getNumSubItems() == 0)
        rootItem->setOpen (true);

    if (rootItem->getNumSubItems() == 1)
    {
        auto* only = rootItem->getSubItem (0);
        // A change of openness is what fills an item, so closing first makes the single top entry
        // build its children again.
        only->setOpen (false);
        only->setOpen (true);
    }

    if (pendingLink.getType() != MarkdownLink::EmptyLink && pendingLink.toString (MarkdownLink::UrlAndAnchor) != "/")
    {
        // A copy is needed because selectPage clears pendingLink, while the anchor is still read
        // afterwards.
        const auto link = pendingLink;
        selectPage (link);
        setCurrentAnchor (link.toString (MarkdownLink::AnchorText));
    }

    repaint();
}

void Treeview::setCurrentAnchor (const juce::String& anchor)
{
    if (rootItem == nullptr)
        return;

    const auto link = parent.renderer.getCurrentLink().withAnchor (anchor);

    if (auto* found = rootItem->findItemWithLink (link))
    {
        found->setSelected (true, true);
        tree.scrollToKeepItemVisible (found);
    }
}

bool Treeview::openBranchTo (juce::TreeViewItem* treeItem, const MarkdownLink& link)
{
    auto* it = dynamic_cast<Item*> (treeItem);

    if (it == nullptr)
        return false;

    if (sameEntry (it->item.url, link))
        return true;

    it->setOpen (true);
    auto found = false;

    // The call comes before "|| found" so that siblings after a match are still visited and
    // closed.
    for (int i = 0; i < it->getNumSubItems(); ++i)
        found = openBranchTo (it->getSubItem (i), link) || found;

    if (! found)
        it->setOpen (false);

    return found;
}

void Treeview::selectPage (const MarkdownLink& link)
{
    if (link.getType() == MarkdownLink::EmptyLink)
        return;

    if (rootItem == nullptr)
    {
        pendingLink = link;
        return;
    }

    // A pending link is kept here, since nothing could be selected yet.
    if (rootItem->getNumSubItems() == 0)
        return;

    // The page's entry without anchor: a section's entry is found by setCurrentAnchor.
    const auto page = link.withAnchor ({});
    auto found = false;

    for (int i = 0; i < rootItem->getNumSubItems(); ++i)
    {
        auto* top = rootItem->getSubItem (i);

        if (openBranchTo (top, page))
            found = true;
        else if (top->isOpen())
            top->setOpen (false);
    }

    if (found)
    {
        if (auto* pageItem = rootItem->findItemWithLink (page))
        {
            // Its sections show, so that scrolling the page can select them.
            pageItem->setOpen (true);
            pageItem->setSelected (true, true);
            tree.scrollToKeepItemVisible (pageItem);
        }
    }

    pendingLink = {};
}
} // namespace ovra
