/*
 * Builds one of two footer icons on request, each a mix of filled shapes and stroked outlines
 * merged into a single path. The lookup cleans the name, registers both ids and then compares, so
 * a name that matches nothing still leaves the ids registered.
 */
#include "ui/buttons/FooterPathFactory.h"

#include "ui/markdown/MarkdownUrl.h"

namespace ovra
{
namespace
{
// An arrow pointing right out of a rounded page outline.
juce::Path nextIcon()
{
    juce::Path page;
    page.startNewSubPath (46.0f, 14.0f);
    page.lineTo (22.0f, 14.0f);
    page.quadraticTo (12.0f, 14.0f, 12.0f, 24.0f);
    page.lineTo (12.0f, 76.0f);
    page.quadraticTo (12.0f, 86.0f, 22.0f, 86.0f);
    page.lineTo (46.0f, 86.0f);

    auto p = strokedWithRoundEnds (page, 8.0f);
    p.addPath (strokedWithRoundEnds (lineSegment (34.0f, 50.0f, 74.0f, 50.0f), 9.0f));

    juce::Path head;
    // Starts at x 66, left of the shaft's end at 74, so the head covers the shaft's round end.
    head.addTriangle (66.0f, 28.0f, 92.0f, 50.0f, 66.0f, 72.0f);
    p.addPath (head);
    return p;
}

// Two overlapping speech bubbles: a filled one in front, an outlined one behind it.
juce::Path discussionIcon()
{
    juce::Path front;
    front.addRoundedRectangle (8.0f, 12.0f, 58.0f, 40.0f, 10.0f);
    // The tail starts at y 50, inside the bubble whose lower edge is at 52, so no gap shows.
    front.addTriangle (18.0f, 50.0f, 34.0f, 50.0f, 16.0f, 66.0f);

    juce::Path back;
    // Left open: the outline stops where the front bubble would cover it.
    back.startNewSubPath (74.0f, 30.0f);
    back.lineTo (82.0f, 30.0f);
    back.quadraticTo (92.0f, 30.0f, 92.0f, 40.0f);
    back.lineTo (92.0f, 62.0f);
    back.quadraticTo (92.0f, 72.0f, 82.0f, 72.0f);
    back.lineTo (80.0f, 72.0f);
    back.lineTo (84.0f, 88.0f);
    back.lineTo (66.0f, 72.0f);
    back.lineTo (44.0f, 72.0f);
    back.quadraticTo (34.0f, 72.0f, 34.0f, 62.0f);

    front.addPath (strokedWithRoundEnds (back, 7.0f));
    return front;
}
} // namespace

juce::Path FooterPathFactory::createPath (const juce::String& name)
{
    const auto id = MarkdownUrl::getSanitizedUrl (name);

    registerId ("next");
    registerId ("discussion");

    if (id == "next")
        return nextIcon();

    if (id == "discussion")
        return discussionIcon();

    return {};
}
} // namespace ovra
