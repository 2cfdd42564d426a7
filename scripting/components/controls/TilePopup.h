#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** The floating tile a control opens from its popup data (the JSON of one panel) in the root
    popup of the tile it sits in, shared by the toggle button and the mouse-callback component. */
namespace TilePopup
{
/** Opens the tile described by data, pointing at area's top left of source and sized by area's
    width and height, and remembers it in current; when current still shows a popup, closes it
    instead. Nothing happens when data is not an object, when source sits inside a popup already,
    or outside a plug-in editor or a floating tile (the tile belongs to the editor's main
    controller, and the popup to the tile's root). Message thread only. */
void toggle (juce::Component& source, const juce::var& data, juce::Rectangle<int> area,
             juce::Component::SafePointer<juce::Component>& current);
} // namespace TilePopup
} // namespace ovra
