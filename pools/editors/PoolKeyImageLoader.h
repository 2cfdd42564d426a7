#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{
class MainController;

/** The key-image loader of the on-screen keyboard (ui/keyboard/KeyImageLoader.h) over the pools:
    the image named (for example "keyboard/up_0.png") in the project's image pool, or, when the
    project runs as a full expansion and an expansion is current, in that expansion's pool, loaded
    and kept as a strong pool entry. The null image when the pool has no such image. Message
    thread. */
juce::Image loadKeyImageFromPools (MainController& mc, const juce::String& imageName);

} // namespace ovra
