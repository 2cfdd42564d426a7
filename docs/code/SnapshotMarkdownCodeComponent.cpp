#include "docs/code/SnapshotMarkdownCodeComponent.h"

namespace ovra
{
float SnapshotMarkdownCodeComponent::styleFontSize (MarkdownParser* p)
{
    return p != nullptr ? p->getStyleData().fontSize : MarkdownLayout::StyleData().fontSize;
}

SnapshotMarkdownCodeComponent::SnapshotMarkdownCodeComponent (int syntaxToUse, const juce::String& code,
                                                              MarkdownParser* parserToUse)
    : MarkdownCodeComponentBase (syntaxToUse, code, styleFontSize (parserToUse), parserToUse)
{
    initialiseEditor();
    addEditorParts();

    if (syntax == Syntax::floatingTile)
    {
        const auto link = getTileImageLink (getTileType (code));

        // A refused or typeless block names no picture.
        if (link.getType() != MarkdownLink::EmptyLink)
            imageLink = link.withAuxText (code);
    }
}

bool SnapshotMarkdownCodeComponent::hasPicture() const noexcept
{
    return syntax == Syntax::floatingTile && imageLink.getType() != MarkdownLink::EmptyLink;
}

void SnapshotMarkdownCodeComponent::paint (juce::Graphics& g)
{
    if (image.isValid())
        g.drawImageAt (image, 0, 0);
}

void SnapshotMarkdownCodeComponent::resized()
{
    if (editor != nullptr)
        editor->setVisible (false);

    overlay.setVisible (false);

    if (expandButton != nullptr)
        expandButton->setVisible (false);
}

void SnapshotMarkdownCodeComponent::addImageLinks (juce::Array<MarkdownLink>& links)
{
    if (hasPicture())
        links.add (imageLink);
}

juce::String SnapshotMarkdownCodeComponent::generateHtml() const
{
    if (hasPicture())
        return getHtmlForImage (imageLink);

    return getPreformattedHtml (syntax, doc.getAllContent());
}

int SnapshotMarkdownCodeComponent::getPreferredHeight()
{
    if (hasPicture() && ! fetched && ! image.isValid())
    {
        fetched = true;

        if (auto* p = parser.get())
            image = p->findImage (imageLink, snapshotWidth);
    }

    return image.isValid() ? juce::jmax (minimumHeight, image.getHeight()) : minimumHeight;
}
} // namespace ovra
