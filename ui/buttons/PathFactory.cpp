#include "ui/buttons/PathFactory.h"

#include "ui/markdown/MarkdownUrl.h"

namespace ovra
{
PathFactory::~PathFactory() = default;

void PathFactory::registerId (const juce::String& id)
{
    ids.addIfNotAlreadyThere (id);
}

void PathFactory::addDescription (const juce::String& text)
{
    descriptions.emplace_back (MarkdownUrl::getSanitizedUrl (text), text.trim());
}
} // namespace ovra
