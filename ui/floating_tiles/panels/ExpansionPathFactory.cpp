/*
 * Draws the icons of the expansion bar as vector paths, chosen by a text id. createPath sanitises
 * the id and calls one builder function for it, and each builder lays out its shape in a square of
 * about 100 by 100 units. Line shapes are stroked into outlines, so that filling the finished path
 * shows the lines, and arrow heads are added as solid triangles. The id table, the comparisons in
 * createPath and the builders have to be kept in step when an icon is added.
 */
#include "ui/floating_tiles/panels/ExpansionPathFactory.h"

#include "ui/markdown/MarkdownUrl.h"

namespace ovra
{
namespace ExpansionIcons
{
constexpr float pi = juce::MathConstants<float>::pi;

// A folder: the body with its tab on the upper left.
juce::Path folderOutline()
{
    juce::Path p;
    p.startNewSubPath (8.0f, 24.0f);
    p.lineTo (38.0f, 24.0f);
    p.lineTo (46.0f, 32.0f);
    p.lineTo (92.0f, 32.0f);
    p.lineTo (92.0f, 84.0f);
    p.lineTo (8.0f, 84.0f);
    p.closeSubPath();
    return strokedWithRoundEnds (p, 7.0f);
}

// The folder with a page standing in it, its lines the files.
juce::Path fileBasedIcon()
{
    auto p = folderOutline();

    for (int i = 0; i < 3; ++i)
    {
        // The lines lie at y = 47, 57 and 67 and end at x = 72, 62 and 52, each 10 units shorter
        // than the one above.
        const float y = 47.0f + (float) i * 10.0f;
        p.addPath (strokedWithRoundEnds (lineSegment (28.0f, y, 72.0f - (float) i * 10.0f, y), 6.0f));
    }

    return p;
}

juce::Path newIcon()
{
    auto p = folderOutline();
    // The two strokes form a plus centred on (50, 59), with arms of 15 units, inside the folder's
    // body.
    p.addPath (strokedWithRoundEnds (lineSegment (50.0f, 44.0f, 50.0f, 74.0f), 8.0f));
    p.addPath (strokedWithRoundEnds (lineSegment (35.0f, 59.0f, 65.0f, 59.0f), 8.0f));
    return p;
}

// The folder's back and, tilted in front of it, its opened flap.
juce::Path openIcon()
{
    juce::Path back;
    back.startNewSubPath (8.0f, 84.0f);
    back.lineTo (8.0f, 20.0f);
    back.lineTo (36.0f, 20.0f);
    back.lineTo (44.0f, 28.0f);
    back.lineTo (82.0f, 28.0f);
    back.lineTo (82.0f, 42.0f);
    auto p = strokedWithRoundEnds (back, 7.0f);

    juce::Path flap;
    flap.startNewSubPath (8.0f, 84.0f);
    flap.lineTo (24.0f, 46.0f);
    flap.lineTo (96.0f, 46.0f);
    flap.lineTo (80.0f, 84.0f);
    flap.closeSubPath();
    p.addPath (strokedWithRoundEnds (flap, 7.0f));
    return p;
}

// An arc with an arrow head at its end, around (50, 50).
juce::Path arcArrow (float fromAngle, float toAngle, float radius)
{
    juce::Path arc;
    // JUCE measures these angles in radians clockwise from the top, so 0.5 pi points to the right.
    arc.addCentredArc (50.0f, 50.0f, radius, radius, 0.0f, fromAngle, toAngle, true);
    auto p = strokedWithRoundEnds (arc, 8.0f);

    // The head points along the arc's direction at its end.
    const juce::Point<float> centre (50.0f, 50.0f);
    const float direction = toAngle > fromAngle ? 1.0f : -1.0f;
    // The tip lies 0.35 radians beyond the arc's end, and the base 0.05 radians before it, so that
    // head and stroke overlap without a gap. At radius 34 the base runs from radius 21 to 47.
    const auto along = centre.getPointOnCircumference (radius, toAngle + direction * 0.35f);
    const auto outer = centre.getPointOnCircumference (radius + 13.0f, toAngle - direction * 0.05f);
    const auto inner = centre.getPointOnCircumference (radius - 13.0f, toAngle - direction * 0.05f);
    p.addTriangle (outer, along, inner);
    return p;
}

juce::Path rebuildIcon()
{
    // Each arc spans 0.7 pi, or 126 degrees. The second is the first turned by half a circle,
    // which leaves gaps for the two heads.
    auto p = arcArrow (0.25f * pi, 0.95f * pi, 34.0f);
    p.addPath (arcArrow (1.25f * pi, 1.95f * pi, 34.0f));
    return p;
}

// A hook: a line back along the top, bent down, with the head at its start.
juce::Path bentArrow (bool pointsLeft)
{
    juce::Path p;
    p.startNewSubPath (34.0f, 36.0f);
    p.lineTo (62.0f, 36.0f);
    p.cubicTo (96.0f, 36.0f, 96.0f, 84.0f, 62.0f, 84.0f);
    p.lineTo (40.0f, 84.0f);
    auto result = strokedWithRoundEnds (p, 8.0f);
    // The base of the head at x = 38 reaches past the line's start at x = 34, which joins the two.
    result.addTriangle (8.0f, 36.0f, 38.0f, 16.0f, 38.0f, 56.0f);

    // Mirrors about x = 50, so the tip moves from x = 8 to x = 92 and the heights stay the same.
    if (! pointsLeft)
        result.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f, 50.0f, 0.0f));

    return result;
}
} // namespace ExpansionIcons

const std::array<const char*, ExpansionPathFactory::numIcons>& ExpansionPathFactory::getIconIds()
{
    static const std::array<const char*, numIcons> ids { "filebased", "new", "open", "rebuild", "undo", "redo" };
    return ids;
}

juce::StringArray ExpansionPathFactory::getOfferedIds() const
{
    juce::StringArray ids;

    for (const auto* id : getIconIds())
        ids.add (id);

    return ids;
}

juce::Path ExpansionPathFactory::createPath (const juce::String& id)
{
    const auto url = MarkdownUrl::getSanitizedUrl (id);

    // All known ids are registered on every call, before the id is matched, so this happens even
    // when the id asked for is unknown.
    for (const auto* known : getIconIds())
        registerId (known);

    if (url == "filebased")
        return ExpansionIcons::fileBasedIcon();

    if (url == "new")
        return ExpansionIcons::newIcon();

    if (url == "open")
        return ExpansionIcons::openIcon();

    if (url == "rebuild")
        return ExpansionIcons::rebuildIcon();

    if (url == "undo")
        return ExpansionIcons::bentArrow (true);

    if (url == "redo")
        return ExpansionIcons::bentArrow (false);

    // An unknown id gives an empty path, which draws nothing.
    return {};
}
} // namespace ovra
