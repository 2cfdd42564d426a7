// The code block element: it stands on the code components, so it lives beside them rather than
// with the other elements, which lie below the renderer the components refer to.
#include "docs/code/MarkdownCodeComponentBase.h"
#include "docs/code/SnapshotMarkdownCodeComponent.h"
#include "docs/markdown/MarkdownElements.h"

namespace ovra
{
namespace
{
/** One listing that every block without a component of its own is searched in: its document
    takes the block's code, and its editor places the characters as the block's own editor would
    (the places depend on the code and the font alone). A search made a fresh editor for every
    block that matched, and keeping one per block held an editor for each listing of the page.
    Kept to the end of the program (no component is deleted after JUCE's shutdown). Message
    thread. */
MarkdownCodeComponentBase& searchListing (const juce::String& code, float fontSize)
{
    static MarkdownCodeComponentBase* listing = nullptr;
    static float listingFontSize = -1.0f;

    if (listing == nullptr || listingFontSize != fontSize)
    {
        delete listing;
        listing = new MarkdownCodeComponentBase (MarkdownCodeComponentBase::plainText, code, fontSize, nullptr);
        listing->initialiseEditor();
        listingFontSize = fontSize;
    }
    else
    {
        listing->getDocument().replaceAllContent (code);
    }

    return *listing;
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
        codeComponent = createCodeComponent();

    auto& c = *codeComponent;
    c.setBounds (c.getX(), c.getY(), juce::jlimit (0, maxComponentWidth, maxWidth), c.getPreferredHeight());
    c.resized();
    return codeComponent.get();
}

juce::Component* MarkdownParser::CodeBlock::createComponent (int maxWidth) { return layOutComponent (maxWidth); }

void MarkdownParser::CodeBlock::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    // Placed on a page, the component paints itself. A page rendered into a picture (a help
    // popup) places none, and its listings would be blank without this; the component is made
    // only for a listing in the clip.
    if (! area.isFinite() || (codeComponent != nullptr && codeComponent->getParentComponent() != nullptr))
        return;

    if (codeComponent == nullptr)
    {
        if (! area.intersects (g.getClipBounds().toFloat()))
            return;

        layOutComponent ((int) juce::jmin (sanitiseWidth (area.getWidth()), (float) maxComponentWidth));
    }

    juce::Graphics::ScopedSaveState state (g);
    const auto topLeft = area.getTopLeft().toInt();
    g.reduceClipRegion (area.toNearestInt());
    g.setOrigin (topLeft);
    codeComponent->paintEntireComponent (g, false);
}

float MarkdownParser::CodeBlock::getHeightForWidth (float width)
{
    // A listing is measured without its component: a page of many listings held one editor each.
    if (codeComponent == nullptr && kind != MarkdownCodeComponentBase::floatingTile)
        return (float) MarkdownCodeComponentBase::getListingHeight (code, parent->getStyleData().fontSize, false) + 20.0f;

    layOutComponent ((int) juce::jmin (sanitiseWidth (width), (float) maxComponentWidth));
    return (float) codeComponent->getPreferredHeight() + 20.0f;
}

bool MarkdownParser::CodeBlock::expandAt (juce::Point<int> position)
{
    return codeComponent != nullptr && codeComponent->expandAt (position);
}

void MarkdownParser::CodeBlock::searchInContent (const juce::String& searchText)
{
    searchResults.clearQuick();

    if (searchText.isEmpty() || ! code.contains (searchText))
        return;

    auto& listing = codeComponent != nullptr && codeComponent->getEditor() != nullptr
                        ? *codeComponent
                        : searchListing (code, parent->getStyleData().fontSize);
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
