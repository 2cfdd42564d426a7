/*
 * Keeps a factory's ids and its id and description pairs in the order they were added, and builds
 * the small shapes that icons share: round-ended lines, single segments and the help icon.
 */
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

juce::Path createHelpIconPath()
{
    juce::Path p;
    juce::Path ring;
    ring.addEllipse (6.0f, 6.0f, 88.0f, 88.0f);
    // The 9 wide stroke is centred on the ellipse's edge, so the ring reaches from 1.5 to 98.5.
    juce::PathStrokeType (9.0f).createStrokedPath (p, ring);

    juce::Path hook;
    hook.startNewSubPath (34.0f, 38.0f);
    hook.cubicTo (34.0f, 20.0f, 66.0f, 20.0f, 66.0f, 38.0f);
    // The second curve leads down to the end of the stem at (50, 62); the dot is centred below it
    // at (50, 76).
    hook.cubicTo (66.0f, 50.0f, 50.0f, 50.0f, 50.0f, 62.0f);
    p.addPath (strokedWithRoundEnds (hook, 10.0f));
    p.addEllipse (44.0f, 70.0f, 12.0f, 12.0f);
    return p;
}
} // namespace ovra
