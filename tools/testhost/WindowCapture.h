#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra::testhost
{
/** Pixels of windows on the X display ($DISPLAY), read from the server itself: a plug-in's editor
    draws into a native window of its own inside the host's window (and the standalone is another
    process), so a component snapshot does not see them. Any thread; each call opens its own
    connection to the display. */
namespace WindowCapture
{
/** Readies the process for windows on the X display, before JUCE or anything else talks to it:
    Xlib's thread support (a host and the plug-in it loads each talk to the display from a thread
    of their own, and JUCE turns it on only in a JUCE application), and the window-manager atoms
    JUCE looks up but never creates (under Xvfb no window manager has made them, and a request
    with atom 0 ends the process), made on a connection kept open for the run so that the server
    does not forget them. On a display without a settings manager (Xvfb) the connection also
    owns the XSETTINGS selection with a light theme at scale 1, so that JUCE reads them there
    instead of starting gsettings and dconf in forked children. Nothing without $DISPLAY. Call
    once, first thing in main. */
void prepareDisplay();

/** The window's content with the windows inside it, as the server shows it now. An invalid image
    and a reason when there is no display or the window is not viewable. */
juce::Image capture (juce::uint64 window, juce::String& error);

/** The first viewable top-level window (a child of the root, or its client below a window
    manager's frame) whose name is name; 0 when there is none. */
juce::uint64 findTopLevelWindow (const juce::String& name);

/** Whether every pixel of the image has the same colour (true for an invalid image). */
bool isOneFlatColour (const juce::Image& image);

/** Writes the image as PNG (its folder is created); false when it could not be written. */
bool writePng (const juce::Image& image, const juce::File& png);
} // namespace WindowCapture
} // namespace ovra::testhost
