#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra::testhost
{
/** A person's mouse and keyboard on the X display ($DISPLAY), made by the server's test extension
    (XTEST): the events reach whichever window lies under the pointer or has the focus, as real
    ones do, so that a plug-in's editor in a native window of its own (which the host's components
    do not reach) gets them through its own connection. Message thread; one connection kept for
    the run. */
namespace XInput
{
/** Whether the display is there and offers the test extension. */
bool isAvailable();

/** The top left corner of the window in the screen's coordinates. */
juce::Point<int> screenOrigin (juce::uint64 window);

/** The pointer to a point of the screen; a button down or up there. */
void moveTo (juce::Point<int> screenPoint);
void setButtonDown (bool down);

/** A key pressed and released; the name is X's ("Down", "Return", "Escape"). False for a name
    the display has no key for. */
bool pressKey (const juce::String& keyName);
} // namespace XInput
} // namespace ovra::testhost
