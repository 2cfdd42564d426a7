/*
 * Builds the toolbar's icons as vector paths and looks them up by name. Each helper returns a
 * filled outline, with lines turned into shapes by stroking, so a caller can scale and fill the
 * result without knowing a line width. createPath registers the ids, sanitizes the requested name
 * and picks the matching helper.
 */
#include "docs/viewer/MarkdownPreview.h"

#include "ui/markdown/MarkdownUrl.h"

#include <array>

namespace ovra
{
namespace
{
// Every icon is drawn on a 100 x 100 grid; the buttons fit it into their squares.

juce::Path arrow (bool pointsLeft)
{
    juce::Path p;
    p.startNewSubPath (70.0f, 15.0f);
    p.lineTo (35.0f, 50.0f);
    p.lineTo (70.0f, 85.0f);
    auto stroked = strokedWithRoundEnds (p, 12.0f);

    // Mirrors around x = 50: the tip moves from 35 to 65 and the open ends from 70 to 30.
    if (! pointsLeft)
        stroked.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f, 50.0f, 50.0f));

    return stroked;
}

juce::Path searchIcon()
{
    juce::Path ring;
    ring.addEllipse (10.0f, 10.0f, 55.0f, 55.0f);
    auto p = strokedWithRoundEnds (ring, 10.0f);
    // The handle starts about 29 units from the ring's centre, inside the stroke that covers 22.5
    // to 32.5, so the two parts join.
    p.addPath (strokedWithRoundEnds (lineSegment (58.0f, 58.0f, 90.0f, 90.0f), 14.0f));
    return p;
}

juce::Path homeIcon()
{
    juce::Path p;
    p.startNewSubPath (50.0f, 10.0f);
    p.lineTo (90.0f, 50.0f);
    p.lineTo (78.0f, 50.0f);
    p.lineTo (78.0f, 90.0f);
    p.lineTo (22.0f, 90.0f);
    p.lineTo (22.0f, 50.0f);
    p.lineTo (10.0f, 50.0f);
    p.closeSubPath();
    return p;
}

// A hand: four fingers over a palm.
juce::Path dragIcon()
{
    juce::Path p;
    // Fingers start at x = 20, 36, 52 and 68, and the last ends at 79, level with the palm's right
    // edge. The outer two sit 10 lower, and all reach below the palm's top at 45.
    for (int i = 0; i < 4; ++i)
        p.addRoundedRectangle (20.0f + 16.0f * (float) i, 10.0f + (i == 0 || i == 3 ? 10.0f : 0.0f), 11.0f, 50.0f, 5.5f);

    p.addRoundedRectangle (20.0f, 45.0f, 59.0f, 45.0f, 12.0f);
    return p;
}

// A text cursor (I-beam).
juce::Path selectIcon()
{
    juce::Path p;
    p.addRectangle (45.0f, 15.0f, 10.0f, 70.0f);
    p.addRectangle (30.0f, 10.0f, 40.0f, 8.0f);
    p.addRectangle (30.0f, 82.0f, 40.0f, 8.0f);
    return p;
}

juce::Path sunIcon()
{
    juce::Path p;
    p.addEllipse (30.0f, 30.0f, 40.0f, 40.0f);

    for (int i = 0; i < 8; ++i)
    {
        const auto a = juce::MathConstants<float>::twoPi * (float) i / 8.0f;
        // Angle 0 points up because y grows downwards. For i = 2 the ray runs from (78, 50) to
        // (92, 50), clear of the disc, which ends at x = 70.
        const auto dx = std::sin (a), dy = -std::cos (a);
        p.addPath (strokedWithRoundEnds (lineSegment (50.0f + 28.0f * dx, 50.0f + 28.0f * dy, 50.0f + 42.0f * dx, 50.0f + 42.0f * dy), 7.0f));
    }

    return p;
}

// A crescent: a disc with a shifted disc cut out (even-odd winding).
juce::Path nightIcon()
{
    juce::Path p;
    p.addEllipse (10.0f, 10.0f, 80.0f, 80.0f);
    p.addEllipse (35.0f, 0.0f, 70.0f, 70.0f);
    p.setUsingNonZeroWinding (false);
    return p;
}

juce::Path bookIcon()
{
    juce::Path p;
    p.addRoundedRectangle (10.0f, 15.0f, 37.0f, 70.0f, 4.0f);
    p.addRoundedRectangle (53.0f, 15.0f, 37.0f, 70.0f, 4.0f);
    return p;
}

juce::Path rebuildIcon()
{
    juce::Path arc;
    // Angles run clockwise from the top, so the arc stops 0.3 radians short of a full turn, near
    // (40, 17), and the head carries on to the right from there.
    arc.addCentredArc (50.0f, 50.0f, 35.0f, 35.0f, 0.0f, 0.5f, juce::MathConstants<float>::twoPi - 0.3f, true);
    auto p = strokedWithRoundEnds (arc, 10.0f);
    juce::Path head;
    head.addTriangle (50.0f, 2.0f, 50.0f, 30.0f, 72.0f, 16.0f);
    p.addPath (head);
    return p;
}
} // namespace

juce::Path MarkdownPreview::Topbar::TopbarPaths::createPath (const juce::String& name)
{
    // A new icon needs an entry here and a matching branch below; a name without a branch gives an
    // empty path.
    static const std::array<const char*, 10> names { "back", "forward", "search", "home", "drag",
                                                     "select", "sun", "night", "book", "rebuild" };

    for (auto* n : names)
        registerId (n);

    const auto id = MarkdownUrl::getSanitizedUrl (name);

    if (id == "back") return arrow (true);
    if (id == "forward") return arrow (false);
    if (id == "search") return searchIcon();
    if (id == "home") return homeIcon();
    if (id == "drag") return dragIcon();
    if (id == "select") return selectIcon();
    if (id == "sun") return sunIcon();
    if (id == "night") return nightIcon();
    if (id == "book") return bookIcon();
    if (id == "rebuild") return rebuildIcon();

    return {};
}
} // namespace ovra
