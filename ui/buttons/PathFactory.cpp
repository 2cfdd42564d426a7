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
    // The id comes from the trimmed text too: surrounding blanks and line ends would otherwise
    // end up in the id as dashes.
    const auto trimmed = text.trim();
    descriptions.emplace_back (MarkdownUrl::getSanitizedUrl (trimmed), trimmed);
}
} // namespace ovra
