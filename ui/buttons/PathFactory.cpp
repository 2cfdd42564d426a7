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
juce::Path strokedWithRoundEnds (const juce::Path& outline, float thickness)
{
    juce::Path result;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (result, outline);
    return result;
}

juce::Path lineSegment (float x1, float y1, float x2, float y2)
{
    juce::Path p;
    p.startNewSubPath (x1, y1);
    p.lineTo (x2, y2);
    return p;
}
} // namespace ovra
