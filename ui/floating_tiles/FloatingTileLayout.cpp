/*
 * Measures a layout tree and refuses it at the first fault: too many nested containers, too many
 * tiles or a container inside itself. parseText scans the text's nesting, parses it and passes the
 * result to check, which starts a new Walk with the counts of the surrounding tree.
 */
#include "ui/floating_tiles/FloatingTileLayout.h"

#include "vq_core/notification/text/BoundedJson.h"

#include <algorithm>
#include <vector>

namespace ovra::FloatingTileLayout
{
namespace
{
juce::String tooDeep()
{
    return "The layout nests more than " + juce::String (Limits::maxContainerDepth) + " containers and is refused";
}

juce::String tooMany()
{
    return "The layout holds more than " + juce::String (Limits::maxTiles) + " tiles and is refused";
}

/** The walk over the tree: recursion only through containers, so it is at most
    maxContainerDepth + 1 frames deep before it stops. */
struct Walk
{
    // The containers on the path from the root to the current tile, not all those visited: a part
    // shared by two siblings is legal and counted twice.
    std::vector<const juce::DynamicObject*> ancestors;
    int containersAbove = 0;
    int numTiles = 1;
    juce::String error;

    bool visitTile (const juce::var& tile)
    {
        auto* object = tile.getDynamicObject();

        if (object == nullptr)
            return true;

        if (std::find (ancestors.begin(), ancestors.end(), object) != ancestors.end())
            return fail ("The layout contains itself and is refused");

        auto* children = object->getProperty ("Content").getArray();

        if (children == nullptr)
            return true;

        // With 30 containers above and 2 ancestors, 30 + 2 reaches 32 and a further container is
        // refused; a tile without children has already returned.
        if (containersAbove + (int) ancestors.size() >= Limits::maxContainerDepth)
            return fail (tooDeep());

        ancestors.push_back (object);

        for (const auto& child : *children)
        {
            // Counts every element, even one that is no object, before visiting it: the 1024th
            // tile passes, the 1025th fails.
            if (++numTiles > Limits::maxTiles)
                return fail (tooMany());

            if (! visitTile (child))
                return false;
        }

        ancestors.pop_back();
        return true;
    }

    bool fail (const juce::String& message)
    {
        error = message;
        return false;
    }
};
} // namespace

juce::Result check (const juce::var& layout, int containersAbove, int tilesElsewhere)
{
    Walk walk;
    walk.containersAbove = juce::jmax (0, containersAbove);
    walk.numTiles = 1 + juce::jmax (0, tilesElsewhere);

    // Exactly 32 above still passes here, since a plain tile may go there; visitTile refuses a
    // container.
    if (walk.containersAbove > Limits::maxContainerDepth)
        return juce::Result::fail (tooDeep());

    if (walk.numTiles > Limits::maxTiles)
        return juce::Result::fail (tooMany());

    return walk.visitTile (layout) ? juce::Result::ok() : juce::Result::fail (walk.error);
}

juce::Result parseText (const juce::String& text, juce::var& layout)
{
    layout = juce::var();

    if (BoundedJson::checkText (text, Limits::maxTextDepth).failed())
    {
        // Too long a text keeps the reader's own reason; otherwise it was the nesting.
        if ((size_t) text.getNumBytesAsUTF8() > BoundedJson::Limits::maxTextBytes)
            return BoundedJson::checkText (text);

        return juce::Result::fail (tooDeep() + " (its JSON text is nested more than " + juce::String (Limits::maxTextDepth)
                                   + " levels deep)");
    }

    juce::var parsed;

    if (const auto r = BoundedJson::parse (text, parsed); r.failed())
        return r;

    // Checked as a tree of its own, with nothing above or beside it.
    if (const auto r = check (parsed); r.failed())
        return r;

    layout = std::move (parsed);
    return juce::Result::ok();
}
} // namespace ovra::FloatingTileLayout
