#include "docs/markdown/MarkdownContentProcessor.h"

namespace ovra
{
MarkdownContentProcessor::MarkdownContentProcessor (MarkdownDatabaseHolder& holderToUse) : holder (holderToUse)
{
    holder.addDatabaseListener (this);
}

MarkdownContentProcessor::~MarkdownContentProcessor()
{
    holder.removeDatabaseListener (this);
    masterReference.clear();
    linkResolvers.clear();
    imageProviders.clear();
}

void MarkdownContentProcessor::clearResolvers()
{
    imageProviders.clear();
    linkResolvers.clear();
}

void MarkdownContentProcessor::addImageProvider (MarkdownParser::ImageProvider* provider)
{
    if (provider != nullptr)
        imageProviders.add (provider);
}

void MarkdownContentProcessor::addLinkResolver (MarkdownParser::LinkResolver* resolver)
{
    if (resolver != nullptr)
        linkResolvers.add (resolver);
}

void MarkdownContentProcessor::cloneResolversInto (MarkdownParser& parser) const
{
    for (auto* p : imageProviders)
        parser.setImageProvider (p->clone (&parser));

    for (auto* r : linkResolvers)
        parser.setLinkResolver (r->clone (&parser));
}
} // namespace ovra
