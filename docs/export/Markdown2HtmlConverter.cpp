#include "docs/export/Markdown2HtmlConverter.h"

#include "docs/markdown/MarkdownDatabaseHolder.h"
#include "docs/markdown/MarkdownElements.h"
#include "vq_core/util/ReplaceFileWithText.h"

namespace ovra
{
void MarkdownParser::Element::prepareLinksForHtmlExport (const juce::String&)
{
    // Every link is looked up in the table of contents (which knows what a page link really is)
    // and then shown to each resolver, so that a cache-backed resolver can give it its stored type.
    for (auto& span : linkSpans)
    {
        const auto text = span.url.toString (MarkdownLink::UrlAndAnchor);
        auto resolved = parent->getDatabaseHolder() != nullptr ? parent->getDatabaseHolder()->getDatabase().getLink (text)
                                                               : MarkdownLink::createWithoutRoot (text);

        for (int i = 0; i < parent->getNumLinkResolvers(); ++i)
            resolved = parent->getLinkResolver (i)->adjustLink (resolved);

        if (resolved.getType() == MarkdownLink::UnresolvedLink)
            throw juce::String ("Can't resolve link `" + text + "`");

        span.url = resolved;
    }
}

Markdown2HtmlConverter::Markdown2HtmlConverter (const juce::String& markdownText, MarkdownDatabaseHolder* holderToUse)
    : MarkdownParser (markdownText)
{
    setDatabaseHolder (holderToUse);
    setFooterEnabled (true);
    parse();
}

Markdown2HtmlConverter::~Markdown2HtmlConverter() = default;

void Markdown2HtmlConverter::prepareLinksForHtmlExport()
{
    linkMode = exportLinks;

    for (int i = 0; i < getNumElements(); ++i)
        getElement (i)->prepareLinksForHtmlExport (linkBase);
}

juce::String Markdown2HtmlConverter::generateHtml() const
{
    const auto base = linkMode == relativeToBase ? linkBase : juce::String();
    juce::String text (header);

    for (int i = 0; i < getNumElements(); ++i)
        text << getElement (i)->getHtmlWithLinks (base);

    text << footer;

    // Every line end becomes "\r\n", whatever the template files or the elements used.
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

bool Markdown2HtmlConverter::writeToFile (const juce::File& file) const
{
    if (file == juce::File() || file.isDirectory())
        return false;

    if (! file.getParentDirectory().isDirectory() && ! file.getParentDirectory().createDirectory())
        return false;

    return replaceFileWithText (file, generateHtml());
}
} // namespace ovra
