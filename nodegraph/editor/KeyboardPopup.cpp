/*
 * Offers the nodes that can be put into a container, filters them by typed text or a clicked tag,
 * and inserts the chosen one. Typing and tags both end in setSearchText, which refilters the list,
 * resizes the popup and refreshes the help pane. Arrow keys move the list's selectedIndex, which
 * Return, the scrolling and the help text read. A choice by mouse or key ends in addNodeAndClose,
 * which passes the entry's token to a posted step that closes the window and then inserts.
 * Refiltering deletes and recreates the row components, so a row pointer must be fetched again
 * after it, and a row must not trigger it from its own handler.
 */
#include "nodegraph/editor/KeyboardPopup.h"

#include "docs/renderer/MarkdownRenderer.h"
#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/core/NodeFactory.h"
#include "nodegraph/editor/CanvasScroller.h"
#include "nodegraph/editor/ContainerComponent.h"
#include "nodegraph/editor/NodeActions.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <cmath>

namespace vennet
{
namespace
{
using ovra::EmbeddedFonts::Face;

juce::Font boldFont() { return ovra::EmbeddedFonts::getFont (Face::OxygenBold, 14.0f); }
juce::Font monoFont() { return ovra::EmbeddedFonts::getFont (Face::SourceCodeProRegular, 14.0f); }

int textWidth (const juce::Font& f, const juce::String& text)
{
    // Rounds up so that a fractional width still fits in whole pixels: 40.2 becomes 41.
    return (int) std::ceil (f.getStringWidthFloat (text));
}

// Indexed by PopupList::EntryType, so the order has to follow the enum: 0 is the clipboard entry,
// 1 a detached node, 2 a factory path.
const char* const entryIconNames[] = { "clipboard", "oldnode", "newnode" };

juce::String iconNameForType (int type)
{
    // A type outside 0 to 2 gives an empty name instead of a read past the array.
    return juce::isPositiveAndBelow (type, 3) ? juce::String (entryIconNames[type]) : juce::String();
}

DspNetworkGraph::ScrollableParent* scrollerOf (juce::Component& c)
{
    // Walks up the parent chain, so the result is null while the popup sits in no such scroller.
    return c.findParentComponentOfClass<DspNetworkGraph::ScrollableParent>();
}

} // namespace

// ================================================================================= factory

juce::Path KeyboardPopup::Factory::createPath (const juce::String& id)
{
    registerId ("help");

    if (id != "help")
        return {};

    return ovra::createHelpIconPath();
}

juce::Path KeyboardPopup::createSearchIcon()
{
    // A magnifier, drawn handle up; the painters turn it by pi.
    juce::Path lens;
    lens.addEllipse (30.0f, 40.0f, 60.0f, 60.0f);
    juce::Path p;
    // The painters fill this path, so both strokes are turned into outlines here; a bare line
    // would have no area to fill.
    juce::PathStrokeType (10.0f).createStrokedPath (p, lens);
    juce::Path handle;
    handle.startNewSubPath (38.0f, 48.0f);
    handle.lineTo (8.0f, 8.0f);
    juce::Path h;
    juce::PathStrokeType (14.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (h, handle);
    p.addPath (h);
    return p;
}

juce::ValueTree KeyboardPopup::readSnippet (const juce::String& clipboardText)
{
    // The clipboard is anybody's: the node menu's reader goes through the bounded tree reader,
    // which refuses sizes and depths a real snippet never has.
    return clipboardText.startsWith (snippetMarker) ? NodeActions::readSnippet (clipboardText) : juce::ValueTree();
}

juce::String KeyboardPopup::getHelpTextForEntry (const juce::String& displayText)
{
    // Splits at the first dot: "math.add" gives "math" and "add", while "a.b.c" gives "a" and
    // "b.c".
    const auto factoryId = displayText.upToFirstOccurrenceOf (".", false, false);
    const auto nodeId = displayText.fromFirstOccurrenceOf (".", false, false);

    // Text without a dot lands whole in factoryId and leaves nodeId empty, so it gets no help;
    // neither does text that starts or ends with its sole dot.
    if (factoryId.isEmpty() || nodeId.isEmpty())
        return {};

    return "## " + displayText + "\n\nThe node `" + nodeId + "` of the factory `" + factoryId + "`.\n\nDocumentation: `vennet/list/"
           + factoryId + "/" + nodeId + "/`\n";
}

// ================================================================================= list

KeyboardPopup::PopupList::PopupList (DspNetwork* n) : network (n)
{
    rebuildList();
}

void KeyboardPopup::PopupList::rebuildList()
{
    // The existing rows hold their own copies of their entries, so they stay valid until
    // updateItems replaces them below.
    entries.clear();

    const auto clipboard = juce::SystemClipboard::getTextFromClipboard();

    if (clipboard.startsWith (snippetMarker))
    {
        const auto tree = readSnippet (clipboard);
        // The token is the whole clipboard text: its leading marker is what later sends
        // addNodeAndClose down the paste route. The name shown is the ID of the snippet's root
        // tree.
        entries.add ({ clipboardEntry, clipboard, tree.isValid() ? tree.getProperty (PropertyIds::ID).toString() : juce::String() });
    }

    if (auto* n = network.get())
    {
        // For a detached node the ID serves as token and as shown text; buttonClicked also hands
        // this token to the network to delete the node.
        for (const auto& id : n->getUnusedNodeIds())
            entries.add ({ detachedEntry, id, id });

        juce::StringArray paths;

        for (const auto& f : n->getNodeFactories())
        {
            if (auto* factory = f.get())
            {
                factory->setNetwork (n);
                paths.addArray (factory->getModuleList());
            }
        }

        for (const auto& p : paths)
            entries.add ({ factoryEntry, p, p });
    }

    // The current width goes in as the minimum, so a rebuild can widen the list but does not
    // narrow it.
    updateItems (getWidth());
}

void KeyboardPopup::PopupList::updateItems (int minimumWidth)
{
    // This deletes the row components. A caller that needs a row afterwards has to ask getItem
    // again, as keyPressed does once it has moved the selection.
    items.clear();
    listWidth = minimumWidth;
    int y = 0;
    const auto font = monoFont();
    juce::Array<Entry> shown;

    for (const auto& e : entries)
    {
        if (searchTerm.isNotEmpty() && ! e.displayText.contains (searchTerm))
            continue;

        // Runs before the entry is added, so shown.size() is the row it is about to get. With the
        // term "add" and the entries "padd" and "add", the first takes row 0 and the second is
        // selected at row 1. If several entries match exactly, the last one wins.
        if (e.displayText == searchTerm)
            selectedIndex = shown.size();

        shown.add (e);
        listWidth = juce::jmax (listWidth, textWidth (font, e.displayText) + 20);
        y += rowHeight;
    }

    // Rows are created after the filter loop because an exact match further down can still move
    // selectedIndex, and a row receives its highlight in its constructor.
    for (int i = 0; i < shown.size(); ++i)
        addAndMakeVisible (items.add (new Item (shown.getReference (i), i == selectedIndex)));

    setSize (listWidth, y);

    // Placed in a second pass, since listWidth is final only after all shown entries are measured.
    for (int i = 0; i < items.size(); ++i)
        items[i]->setBounds (0, rowHeight * i, listWidth, rowHeight);
}

void KeyboardPopup::PopupList::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x33000000));
}

KeyboardPopup::PopupList::Item::Item (const Entry& e, bool isSelected)
    : selected (isSelected), entry (e), deleteButton ("delete", this, factory)
{
    icon = factory.createPath (iconNameForType (entry.type));

    // The other entry types keep the button as an invisible member without a parent, so it takes
    // no clicks.
    if (entry.type == detachedEntry)
        addAndMakeVisible (deleteButton);
}

void KeyboardPopup::PopupList::Item::paint (juce::Graphics& g)
{
    const auto s = juce::jmin (getWidth(), getHeight());

    if (selected)
    {
        g.fillAll (juce::Colour (0x33ffffff));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x19));
        g.drawRect (getLocalBounds(), 1);
    }

    if (! icon.isEmpty())
    {
        auto p = icon;
        const auto area = juce::Rectangle<float> (6.0f, 6.0f, (float) (s - 12), (float) (getHeight() - 12));
        p.applyTransform (p.getTransformToScaleToFit (area, true));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x4c));
        g.fillPath (p);
    }

    // The text starts after the square icon cell and a gap of up to 10 pixels: a row 200 wide and
    // 24 high trims 34, then 3 more on each side. The inner minimum keeps the trim within the
    // width of a very narrow row.
    auto textArea = getLocalBounds().withTrimmedLeft (s + juce::jmin (getWidth() - s, 10)).reduced (3);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (boldFont());
    g.drawText (entry.displayText, textArea, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0x19000000));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

void KeyboardPopup::PopupList::Item::resized()
{
    const auto s = juce::jmin (getWidth(), getHeight());
    // The right-hand square of the row less 3 pixels on each side, so 18 by 18 in a row of 24.
    deleteButton.setBounds (juce::Rectangle<int> (getWidth() - s, 0, s, s).reduced (3));
}

void KeyboardPopup::PopupList::Item::mouseDown (const juce::MouseEvent&)
{
    if (auto* parent = getParentComponent())
    {
        // Moves the highlight by flipping flags on the existing rows. Calling updateItems here
        // would delete this row in the middle of its own press, before mouseUp could choose it.
        for (auto* c : parent->getChildren())
        {
            if (auto* item = dynamic_cast<Item*> (c))
            {
                item->selected = item == this;
                item->repaint();
            }
        }
    }
}

void KeyboardPopup::PopupList::Item::mouseUp (const juce::MouseEvent& e)
{
    // The viewport around the list scrolls on drag, so a press that moved counts as scrolling and
    // chooses nothing.
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    if (auto* popup = findParentComponentOfClass<KeyboardPopup>())
        popup->addNodeAndClose (entry.token);
}

void KeyboardPopup::PopupList::Item::buttonClicked (juce::Button*)
{
    auto* list = dynamic_cast<PopupList*> (getParentComponent());

    if (list == nullptr)
        return;

    // The network is held weakly and may be gone; the list is then still rebuilt, without node
    // entries.
    if (auto* n = list->network.get())
        n->deleteIfUnused (entry.token);

    // The rebuild deletes this item: it runs after the click handler has returned.
    juce::Component::SafePointer<PopupList> safeList (list);
    juce::MessageManager::callAsync ([safeList]
                                     {
                                         if (auto* l = safeList.getComponent())
                                             l->rebuildList();
                                     });
}

// ================================================================================= tags

KeyboardPopup::TagList::Tag::Tag (const juce::String& text) : juce::Component (text)
{
    // paint reads the mouse state, so the tag has to repaint when the mouse enters, leaves,
    // presses or releases.
    setRepaintsOnMouseActivity (true);
}

void KeyboardPopup::TagList::Tag::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    g.setGradientFill (juce::ColourGradient (accentColour.withMultipliedAlpha (value), 0.0f, 0.0f, accentColour.withMultipliedAlpha (value * 0.8f),
                                             0.0f, (float) getHeight(), false));
    g.fillRoundedRectangle (area, 3.0f);

    // The two parts add up: 0.1 while hovering, 0.3 while pressed under the mouse, and 0 skips the
    // overlay.
    const float hover = (isMouseOver() ? 0.1f : 0.0f) + (isMouseButtonDown() ? 0.2f : 0.0f);

    if (hover > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (hover));
        g.fillRoundedRectangle (area, 3.0f);
    }

    g.setColour (juce::Colours::black);
    g.setFont (boldFont());
    g.drawText (getName(), getLocalBounds(), juce::Justification::centred, false);
}

void KeyboardPopup::TagList::Tag::mouseDown (const juce::MouseEvent&)
{
    if (auto* list = findParentComponentOfClass<TagList>())
        list->toggleTag (getName());
}

KeyboardPopup::TagList::TagList (DspNetwork* network)
{
    if (network != nullptr)
    {
        for (const auto& id : network->getFactoryIds())
        {
            auto* t = tags.add (new Tag (id));
            // Measured with the font that paint uses, plus 15 pixels of padding. Each tag starts
            // where the previous one ended, and the final sum sets the popup's width.
            const int w = textWidth (boldFont(), id) + 15;
            t->setBounds (totalWidth, 2, w, 28);
            totalWidth += w;
            addAndMakeVisible (t);
        }
    }

    setSize (totalWidth, rowHeightTotal);
}

void KeyboardPopup::TagList::toggleTag (const juce::String& tag)
{
    // Updated before the search and the loop below, which both read it. A second click on the
    // active tag empties it, which clears the search and puts each tag back to 0.5.
    currentTag = tag != currentTag ? tag : juce::String();

    if (auto* popup = findParentComponentOfClass<KeyboardPopup>())
        popup->setSearchText (currentTag);

    for (auto* t : tags)
    {
        t->value = currentTag.isEmpty() ? 0.5f : (t->getName() == currentTag ? 1.0f : 0.2f);
        t->repaint();
    }
}

// ================================================================================= help

KeyboardPopup::Help::Help() : renderer (std::make_unique<ovra::MarkdownRenderer> (juce::String()))
{
    renderer->parse();
}

// Defined here because the header only forward-declares MarkdownRenderer, and the unique_ptr needs
// the complete type to delete it.
KeyboardPopup::Help::~Help() = default;

void KeyboardPopup::Help::setText (const juce::String& markdown)
{
    // refreshHelp calls this on each selection or search change, so unchanged text skips the parse
    // and the repaint.
    if (markdown == text)
        return;

    text = markdown;
    renderer->setNewText (text);
    repaint();
}

int KeyboardPopup::Help::getHeightFor (int width)
{
    // The text is laid out 20 pixels narrower, matching the 10-pixel inset in paint: a width of
    // 300 measures at 280 and adds 20 to the height. Widths below 20 measure at 0.
    return (int) std::ceil (renderer->getHeightForWidth ((float) juce::jmax (0, width - 20))) + 20;
}

void KeyboardPopup::Help::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x4c262626));
    renderer->draw (g, getLocalBounds().toFloat().reduced (10.0f));
}

// ================================================================================= popup

KeyboardPopup::KeyboardPopup (NodeBase* container, int index)
    : insertIndex (index),
      node (container),
      network (container != nullptr ? container->getRootNetwork() : nullptr),
      tagList (network.get()),
      list (network.get()),
      helpButton ("help", this, factory)
{
    // tagList and list were built from the network member in the initialisers, which works because
    // the class declares network ahead of them. Keep that order.
    nameEditor.setFont (monoFont());
    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x99ffffff));
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, accentColour);
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.addListener (this);
    nameEditor.addKeyListener (this);

    // The false keeps ownership here: list is a member, so the viewport must not delete it.
    listViewport.setViewedComponent (&list, false);
    listViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    helpViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    helpButton.setToggleModeWithColourChange();

    setName ("Create Node");
    addAndMakeVisible (helpButton);
    addAndMakeVisible (tagList);
    addAndMakeVisible (nameEditor);
    addAndMakeVisible (listViewport);
    addAndMakeVisible (helpViewport);
    helpViewport.setVisible (false);

    // 264 is the search row (32), the tag row (32) and 200 pixels of list.
    setSize (tagList.getTotalWidth(), 264);
    list.updateItems (getListMinimumWidth());

    // The search field takes the keys as soon as the popup shows.
    juce::Component::SafePointer<juce::TextEditor> editor (&nameEditor);
    juce::MessageManager::callAsync ([editor]
                                     {
                                         // The posted step can run after the popup is gone or
                                         // before it is on screen; focus can be taken only by a
                                         // component that is showing.
                                         if (auto* e = editor.getComponent(); e != nullptr && e->isShowing())
                                             e->grabKeyboardFocus();
                                     });
}

KeyboardPopup::~KeyboardPopup()
{
    nameEditor.removeKeyListener (this);
    nameEditor.removeListener (this);
}

int KeyboardPopup::getListMinimumWidth() const
{
    // Without the help pane the list fills the row beside its scroll bar. With the pane open the
    // minimum is 0, so the list shrinks to its widest text and leaves the rest to the help.
    return help != nullptr ? 0 : tagList.getWidth() - listViewport.getScrollBarThickness();
}

void KeyboardPopup::textEditorTextChanged (juce::TextEditor&)
{
    setSearchText (nameEditor.getText());
}

void KeyboardPopup::setSearchText (const juce::String& text)
{
    // Sent without notification, as textEditorTextChanged would otherwise call back into this
    // method.
    nameEditor.setText (text, juce::dontSendNotification);
    const auto t = nameEditor.getText();

    // Reset first, because the old index belongs to the old filter; updateItems may then replace
    // it with an exact match.
    list.selectedIndex = 0;
    list.searchTerm = t.toLowerCase();
    list.updateItems (list.getListWidth());
    list.updateItems (getListMinimumWidth());

    // Needs the list height that updateItems has just set. Five rows give 120 + 10 = 130, twenty
    // rows are capped at 300, and an open help pane fixes the height at 400.
    const int extra = help != nullptr ? helpHeight : juce::jmin (list.getHeight() + 10, maxListHeight);
    // resized stretches tagList over the full popup width, so its width here keeps the current
    // one, including the extra width while help is open.
    setSize (tagList.getWidth(), tagList.getBottom() + extra);

    refreshHelp();
    // setSize does nothing when the size is unchanged, yet the new rows and the new help text
    // still need a layout.
    resized();
}

void KeyboardPopup::refreshHelp()
{
    if (help == nullptr)
        return;

    juce::String text;

    // getItem gives null for an index without a row, as when the filter leaves nothing; the pane
    // then goes blank, as it does for clipboard and detached entries.
    if (auto* item = list.getItem (list.selectedIndex); item != nullptr && item->entry.type == PopupList::factoryEntry)
        text = getHelpTextForEntry (item->entry.displayText);

    help->setText (text);
}

void KeyboardPopup::scrollToSelection()
{
    const int y = rowHeight * list.selectedIndex;
    const auto visible = listViewport.getViewArea();

    // Scrolls just far enough. In a view 200 high at the top, row 8 spans 192 to 216, so the view
    // moves to 16; a row above the view is aligned with its top edge.
    if (y < visible.getY() || y + rowHeight > visible.getBottom())
    {
        if (y + rowHeight > visible.getBottom())
            listViewport.setViewPosition (0, y + rowHeight - visible.getHeight());
        else
            listViewport.setViewPosition (0, y);
    }
}

bool KeyboardPopup::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();

    // As a key listener on nameEditor this sees keys before the editor does. Returning false
    // leaves combinations such as shift plus arrow to the editor.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    const int code = key.getKeyCode();

    if (code == juce::KeyPress::F1Key)
    {
        // Evaluated before toggleHelp changes help, so it is true exactly when the pane is about
        // to open.
        helpButton.setToggleStateAndUpdateIcon (help == nullptr);
        toggleHelp();
        return true;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        addNodeAndClose ({});
        return true;
    }

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        if (code == juce::KeyPress::upKey)
            list.selectedIndex = juce::jmax (list.selectedIndex - 1, 0);
        else
            list.selectedIndex = juce::jmax (0, juce::jmin (list.selectedIndex + 1, list.getNumItems() - 1));

        // Recreates the rows so that the highlight follows the index; the row is fetched
        // afterwards because the old ones are deleted.
        list.updateItems (list.getListWidth());
        scrollToSelection();

        auto* item = list.getItem (list.selectedIndex);
        // Shows the entry's name without notification, so searchTerm stays as it was and the list
        // is not narrowed to the entry just reached.
        nameEditor.setText (item != nullptr ? item->entry.displayText : juce::String(), juce::dontSendNotification);
        refreshHelp();
        return true;
    }

    if (code == juce::KeyPress::returnKey)
    {
        auto* item = list.getItem (list.selectedIndex);
        // With no row selected the token is empty, the same as for Escape.
        addNodeAndClose (item != nullptr ? item->entry.token : juce::String());
        return true;
    }

    return false;
}

void KeyboardPopup::buttonClicked (juce::Button* b)
{
    if (b == &helpButton)
        toggleHelp();
}

void KeyboardPopup::toggleHelp()
{
    if (help != nullptr)
    {
        // The viewport does not own the pane, so it lets go of it before the pane is deleted.
        helpViewport.setViewedComponent (nullptr, false);
        help.reset();
        // Takes back the extra width but keeps the list's present height.
        setSize (tagList.getTotalWidth(), tagList.getBottom() + listViewport.getHeight());
        helpViewport.setVisible (false);
    }
    else
    {
        help = std::make_unique<Help>();
        helpViewport.setViewedComponent (help.get(), false);
        helpViewport.setVisible (true);
        // The text goes in before the resize, because resized measures it to set the pane's
        // height; refreshHelp does nothing until help exists.
        refreshHelp();
        setSize (tagList.getTotalWidth() + helpExtraWidth, tagList.getBottom() + helpHeight);
    }

    resized();
}

void KeyboardPopup::addNodeAndClose (const juce::String& token)
{
    // Choosing runs inside a click or key handler of a component the closing deletes: the
    // insertion and the closing follow on the message loop, guarded by weak references.
    juce::Component::SafePointer<KeyboardPopup> popup (this);
    juce::Component::SafePointer<DspNetworkGraph::ScrollableParent> scroller (scrollerOf (*this));
    juce::WeakReference<NodeBase> target (node);
    // Index, token and target are copied into the posted step, so the insertion does not depend on
    // the popup once the window has been closed.
    const int index = insertIndex;

    juce::MessageManager::callAsync ([popup, scroller, target, index, token]
                                     {
                                         // Two quick choices post two steps; if the first has led
                                         // to the popup's deletion, the second stops here.
                                         if (popup == nullptr)
                                             return;

                                         // Only this popup's window closes: one opened since the
                                         // choice stays. The insertion itself is the node menu's,
                                         // so pasting and inserting work alike from both.
                                         if (auto* sc = scroller.getComponent())
                                             sc->closeModalWindowIfShowing (popup.getComponent());

                                         // The route follows from the token's text alone, as the
                                         // entry's type is not passed on.
                                         if (token.startsWith (snippetMarker))
                                             pasteNodesFromClipboard (nullptr, target.get(), index);
                                         else
                                             getOrCreateAndInsertNode (nullptr, target.get(), index, token);
                                     });
}

void KeyboardPopup::paint (juce::Graphics& g)
{
    auto p = createSearchIcon();
    // Turning about the origin moves the path to negative coordinates and the handle to the lower
    // right; the fit below brings it back into the 16-pixel square.
    p.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi));
    p.applyTransform (p.getTransformToScaleToFit (juce::Rectangle<float> (8.0f, 8.0f, 16.0f, 16.0f), true));
    g.setColour (juce::Colour (0x7fffffff));
    g.fillPath (p);
}

void KeyboardPopup::resized()
{
    auto area = getLocalBounds();
    auto top = area.removeFromTop (juce::jmin (area.getHeight(), topRowHeight)).reduced (3);
    const int side = top.getHeight();
    helpButton.setBounds (top.removeFromRight (side).reduced (2));
    // Leaves the left square free for the search icon: it spans x 3 to 29, and paint draws from 8
    // to 24.
    top.removeFromLeft (side);
    nameEditor.setBounds (top);

    tagList.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), TagList::rowHeightTotal)));
    // Must precede the split below, which uses the list width computed here.
    list.updateItems (getListMinimumWidth());

    if (help == nullptr)
    {
        helpViewport.setVisible (false);
        listViewport.setBounds (area);
        return;
    }

    listViewport.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), listViewport.getScrollBarThickness() + list.getListWidth())));
    helpViewport.setBounds (area);
    // Leaves room for the vertical scroll bar, so a long text does not need sideways scrolling
    // too.
    const int w = helpViewport.getWidth() - helpViewport.getScrollBarThickness();
    help->setSize (w, help->getHeightFor (w));
}

// ================================================================================= the canvas's maker

void KeyboardPopup::installAsCreatePopup()
{
    if (DspNetworkGraph::hasCreatePopupMaker())
        return;

    // The lambda captures nothing, so it can stay installed beyond any one popup; each call hands
    // a new popup to the caller as its owner.
    DspNetworkGraph::setCreatePopupMaker ([] (DspNetworkGraph&, NodeBase& container, int index) -> std::unique_ptr<juce::Component>
                                          { return std::make_unique<KeyboardPopup> (&container, index); });
}
} // namespace vennet
