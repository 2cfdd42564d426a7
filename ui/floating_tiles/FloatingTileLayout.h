#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The bounds every layout that comes from outside passes before a tile builds any of it. Layout
    JSON comes from scripts, presets and the clipboard, and every container builds its "Content"
    into nested components without a limit of its own, so one check counts the whole tree first.
    Every entry point that turns JSON text into a layout (tab replace, the JSON editor, stored
    values) reads it through parseText. Any thread (nothing here touches a component). */
namespace FloatingTileLayout
{
struct Limits
{
    static constexpr int maxContainerDepth = 32; ///< containers nested in one another
    static constexpr int maxTiles = 1024;        ///< tiles in one tree, the root included

    /** The bracket nesting JSON text of a layout may have: two levels per container (its object
        and its "Content" array), the innermost tile's object, and room for a panel's own nested
        values. */
    static constexpr int maxTextDepth = 2 * maxContainerDepth + 1 + 16;
};

/** Ok when the layout stays within the limits: at most maxContainerDepth containers (objects
    holding a "Content" array) nested, at most maxTiles tiles (the root and every element of a
    "Content" array), and no object inside itself. Otherwise a message naming what was exceeded.
    A layout placed into an existing tree counts the containersAbove its tile and the
    tilesElsewhere in that tree too. The walk stops at the first fault, so a layout that shares its
    parts many times costs no more than the limits allow. */
juce::Result check (const juce::var& layout, int containersAbove = 0, int tilesElsewhere = 0);

/** Reads JSON text that becomes a layout: its nesting is scanned before the parser runs (deeper
    than maxTextDepth is refused as too deeply nested), then it is parsed by the bounded JSON
    reader and checked. A refused or invalid text gives void and the reason. */
juce::Result parseText (const juce::String& text, juce::var& layout);
} // namespace FloatingTileLayout
} // namespace ovra
