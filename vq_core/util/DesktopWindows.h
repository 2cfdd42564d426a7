#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** The windows on the desktop, asked for without making JUCE's desktop where no window can exist.

    On Linux, JUCE's desktop is made by the first call that needs it, and making it asks whether the
    theme is dark: where no X settings manager answers (no display at all, as in a host rendering
    offline), by starting gsettings through a forked child, from whichever thread made the desktop.
    A plug-in's message thread in a host full of other threads is such a thread, and a child forked
    while another thread holds an allocator's lock can hang for ever before it reaches gsettings.
    A render that shows no window has no reason to make the desktop at all. */
namespace DesktopWindows
{
/** False only where this process can show no window: on Linux, when JUCE would find no X display
    to open ($DISPLAY unset and no local server at ":0", which JUCE opens then). Any thread. */
bool mayExist();

/** The components on the desktop (JUCE's top-level windows, menus and dialogs); none, and no
    desktop made, where no window can exist. Message thread only. */
juce::Array<juce::Component*> list();
} // namespace DesktopWindows
} // namespace ovra
