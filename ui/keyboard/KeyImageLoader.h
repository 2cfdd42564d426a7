#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{
class MainController;

/** Finds a key image of the on-screen keyboard by its name ("keyboard/up_0.png") in the project's
    image pool or in the current expansion, which lie in layers above this one; answers the null
    image when there is none. The pool layer provides the one loader and the front end registers it
    at start-up (registerAllModules); until then every key image counts as missing. */
using KeyImageLoader = juce::Image (*) (MainController& mc, const juce::String& imageName);

/** Registers the loader (null unregisters) and returns the one registered before. Any thread;
    registration happens once, at start-up, before the interface is built. */
KeyImageLoader setKeyImageLoader (KeyImageLoader loader) noexcept;

/** The named key image for this main controller, or the null image. Message thread. */
juce::Image loadKeyImage (MainController& mc, const juce::String& imageName);

} // namespace ovra
