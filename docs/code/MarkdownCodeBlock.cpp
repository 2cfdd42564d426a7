// The code block element: it stands on the code components, so it lives beside them rather than
// with the other elements, which lie below the renderer the components refer to.
#include "docs/code/MarkdownCodeComponentBase.h"
#include "docs/code/SnapshotMarkdownCodeComponent.h"
#include "docs/markdown/MarkdownElements.h"
#include "docs/renderer/MarkdownRenderer.h"

#include <array>

namespace ovra
{
namespace
{
/** One listing per syntax that every block without a component of its own is drawn and searched
    in: its document takes the block's code, and its editor places and colours the characters as
    the block's own editor would (that depends on the code, the syntax and the font alone). A
    page held an editor for every listing it drew, and a search made one per block that matched.
    Kept to the end of the program (no component is deleted after JUCE's shutdown). Message
    thread. */
MarkdownCodeComponentBase& sharedListing (int syntax, const juce::String& code, float fontSize)
{
    struct Kept
    {
        MarkdownCodeComponentBase* listing = nullptr;
        float fontSize = -1.0f;
        juce::String code;
    };

    using C = MarkdownCodeComponentBase;
    static std::array<Kept, (size_t) C::scriptContent + 1> kept;
    const auto slot = syntax >= C::plainText && syntax <= C::scriptContent ? syntax : (int) C::plainText;
    auto& k = kept[(size_t) slot];

    if (k.listing == nullptr || k.fontSize != fontSize)
    {
        delete k.listing;
        k.listing = new C (slot, code, fontSize, nullptr);
        k.listing->initialiseEditor();
        k.listing->addEditorParts();
        k.fontSize = fontSize;
        k.code = code;
    }
    else if (k.code != code)
    {
        // Without its history: the document would keep the codes of the last 30 blocks shown.
        k.listing->getDocument().replaceAllContent (code);
        k.listing->getDocument().clearUndoHistory();
        k.code = code;
    }

    return *k.listing;
}

/** Sizes a listing to the width (held to the widest component) by its preferred height. */
void layOut (MarkdownCodeComponentBase& c, int maxWidth)
{
    c.setBounds (c.getX(), c.getY(), juce::jlimit (0, MarkdownParser::CodeBlock::maxComponentWidth, maxWidth), c.getPreferredHeight());
    c.resized();
}

int componentWidth (float width)
{
    return (int) juce::jmin (MarkdownParser::Element::sanitiseWidth (width), (float) MarkdownParser::CodeBlock::maxComponentWidth);
}
} // namespace

MarkdownParser::CodeBlock::CodeBlock (MarkdownParser& p, const juce::String& codeText, int kindToUse)
    : Element (p), code (codeText), kind (kindToUse)
{
    // The parser's current links belong to the block read before: a listing that writes a
    // placeholder such as {LINK0} must export it as it is, not as that block's address.
    linkSpans.clearQuick();
}

MarkdownParser::CodeBlock::~CodeBlock() = default;

std::unique_ptr<MarkdownCodeComponentBase> MarkdownParser::CodeBlock::createCodeComponent() const
{
    // Only a floating-tile block has a picture to show; a snapshot of any other block would hide
    // its editor and leave the listing blank.
    if (kind == MarkdownCodeComponentBase::floatingTile)
        return std::make_unique<SnapshotMarkdownCodeComponent> (kind, code, parent);

    auto listing = std::make_unique<MarkdownCodeComponentBase> (kind, code, parent->getStyleData().fontSize, parent);
    listing->initialiseEditor();
    listing->addEditorParts();
    return listing;
}

juce::Component* MarkdownParser::CodeBlock::layOutComponent (int maxWidth) const
{
    if (codeComponent == nullptr)
    {
        codeComponent = createCodeComponent();

        // A listing made again after its release shows as it was left.
        if (expanded && kind != MarkdownCodeComponentBase::floatingTile)
            codeComponent->setExpanded (true);
    }

    layOut (*codeComponent, maxWidth);
    return codeComponent.get();
}

juce::Component* MarkdownParser::CodeBlock::createComponent (int maxWidth) { return layOutComponent (maxWidth); }

bool MarkdownParser::CodeBlock::canReleaseComponent() const { return kind != MarkdownCodeComponentBase::floatingTile; }

void MarkdownParser::CodeBlock::releaseComponent (bool keepFocused)
{
    if (codeComponent == nullptr || ! canReleaseComponent() || (keepFocused && codeComponent->hasKeyboardFocus (true)))
        return;

    expanded = codeComponent->isExpanded();

    if (auto* p = codeComponent->getParentComponent())
        p->removeChildComponent (codeComponent.get());

    codeComponent.reset();
}

bool MarkdownParser::CodeBlock::isExpanded() const { return codeComponent != nullptr ? codeComponent->isExpanded() : expanded; }

void MarkdownParser::CodeBlock::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    // Placed on a page, the component paints itself. A page rendered into a picture (a help
    // popup) places none, and its listings would be blank without this.
    if (! area.isFinite() || (codeComponent != nullptr && codeComponent->getParentComponent() != nullptr)
        || ! area.intersects (g.getClipBounds().toFloat()))
        return;

    // A floating-tile block shows its tile's picture, which only its own component has.
    if (codeComponent == nullptr && kind == MarkdownCodeComponentBase::floatingTile)
        layOutComponent (componentWidth (area.getWidth()));

    auto* listing = codeComponent.get();

    if (listing == nullptr)
    {
        listing = &sharedListing (kind, code, parent->getStyleData().fontSize);
        listing->setExpanded (expanded);
        layOut (*listing, componentWidth (area.getWidth()));
    }

    juce::Graphics::ScopedSaveState state (g);
    const auto topLeft = area.getTopLeft().toInt();
    g.reduceClipRegion (area.toNearestInt());
    g.setOrigin (topLeft);
    listing->paintEntireComponent (g, false);
}

float MarkdownParser::CodeBlock::getHeightForWidth (float width)
{
    // A listing is measured without its component: a page of many listings held one editor each.
    if (codeComponent == nullptr && kind != MarkdownCodeComponentBase::floatingTile)
        return (float) MarkdownCodeComponentBase::getListingHeight (code, parent->getStyleData().fontSize, expanded) + 20.0f;

    layOutComponent (componentWidth (width));
    return (float) codeComponent->getPreferredHeight() + 20.0f;
}

bool MarkdownParser::CodeBlock::expandAt (juce::Point<int> position)
{
    if (codeComponent != nullptr)
        return codeComponent->expandAt (position);

    // Drawn through the shared listing: its button stands where a component of the block's
    // collapsed size puts it.
    if (expanded || kind == MarkdownCodeComponentBase::floatingTile || ! MarkdownCodeComponentBase::isCollapsible (code))
        return false;

    const auto lineHeight = MarkdownCodeComponentBase::getListingLineHeight (parent->getStyleData().fontSize);

    if (! MarkdownCodeComponentBase::getExpandButtonArea (componentWidth (lastWidth), 2 * lineHeight, lineHeight).contains (position))
        return false;

    expanded = true;

    // As the button does: the page measures the block again and keeps its scroll position.
    if (auto* renderer = dynamic_cast<MarkdownRenderer*> (parent))
        renderer->refreshLayout();

    return true;
}

void MarkdownParser::CodeBlock::searchInContent (const juce::String& searchText)
{
    searchResults.clearQuick();

    if (searchText.isEmpty() || ! code.contains (searchText))
        return;

    auto& listing = codeComponent != nullptr && codeComponent->getEditor() != nullptr
                        ? *codeComponent
                        : sharedListing (kind, code, parent->getStyleData().fontSize);
    auto* editor = listing.getEditor();

    if (editor == nullptr)
        return;

    for (const auto& range : findOccurrences (code, searchText, true))
    {
        // The union of the characters' cells, one at a time (a list that merged each would walk
        // all before it).
        juce::Rectangle<int> characters;

        for (int i = range.getStart(); i < range.getEnd(); ++i)
        {
            const auto cell = editor->getCharacterBounds (juce::CodeDocument::Position (listing.getDocument(), i));
            characters = characters.isEmpty() ? cell : characters.getUnion (cell);
        }

        searchResults.add (characters.toFloat().translated (0.0f, 10.0f));
    }
}

void MarkdownParser::CodeBlock::appendImageLinks (juce::Array<MarkdownLink>& links) const
{
    // Only a floating tile's picture is an image; a listing has none, and needs no component.
    // Without a message manager (a command-line tool reading pages) there is no interface to
    // picture, and a lock would wait for a message loop that never runs.
    if (kind != MarkdownCodeComponentBase::floatingTile || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    // The export calls this from its worker while the message thread may be waiting for that
    // worker to stop: a lock taken over the thread gives up once the thread is asked to exit,
    // where a plain wait would never end.
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (! lock.lockWasGained())
        return;

    layOutComponent ((int) SnapshotMarkdownCodeComponent::snapshotWidth);
    codeComponent->addImageLinks (links);
}

juce::String MarkdownParser::CodeBlock::generateHtml() const { return MarkdownCodeComponentBase::getHtmlForCode (kind, code); }
} // namespace ovra
