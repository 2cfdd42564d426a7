/*
 * Lists JUCE's top-level components, touching the Desktop singleton only after mayExist() agrees,
 * because getInstance() creates it.
 */
#include "vq_core/util/DesktopWindows.h"

#include <cstdlib>

namespace ovra::DesktopWindows
{
bool mayExist()
{
#if JUCE_LINUX || JUCE_BSD
    // An empty DISPLAY counts as unset and falls through to the socket test.
    if (const auto* display = std::getenv ("DISPLAY"); display != nullptr && *display != 0)
        return true;

    // Without $DISPLAY JUCE opens ":0.0", the local server whose socket this is.
    return juce::File ("/tmp/.X11-unix/X0").exists();
#else
    return true;
#endif
}

juce::Array<juce::Component*> list()
{
    juce::Array<juce::Component*> windows;

    // Must stay ahead of getInstance().
    if (! mayExist())
        return windows;

    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i))
            windows.add (c);

    return windows;
}
} // namespace ovra::DesktopWindows
