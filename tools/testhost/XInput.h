#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

namespace ovra::testhost
{
/** A person's mouse and keyboard on the X display ($DISPLAY), made by the server's test extension
    (XTEST): the events reach whichever window lies under the pointer or has the focus, as real
    ones do, so that a plug-in's editor in a native window of its own (which the host's components
    do not reach) gets them through its own connection. Every test that needs real input goes
    through here. Message thread; one connection kept for the run, and each call waits until the
    server has taken its events, so what a caller pumps afterwards is what the window was sent
    (once an event has gone out, every window is woken each 10 ms, so that no event stays behind
    in a client's queue). */
namespace XInput
{
/** Whether the display is there and offers the test extension. */
bool isAvailable();

/** The top left corner of the window in the screen's coordinates. */
juce::Point<int> screenOrigin (juce::uint64 window);

/** Raises the window and gives it the input focus (Xvfb runs without a window manager, so nobody
    else would). */
void focusWindow (juce::uint64 window);

/** The pointer to a point of the screen; the left button down or up there. */
void moveTo (juce::Point<int> screenPoint);
void setButtonDown (bool down);

/** A key down or up, named by its X key symbol (X11/keysym.h). False when the display has no key
    for it. */
bool setKeyDown (unsigned long keySymbol, bool down);

/** A key pressed and released while the keys of `held` are down (pressed first, let go last).
    False, and nothing sent, when the display has no key for one of them. */
bool pressKey (unsigned long keySymbol, std::initializer_list<unsigned long> held = {});

/** The same with the key's X name ("Down", "Return", "Escape", "z"). */
bool pressKey (const juce::String& keyName);

/** The key symbol of an X key name, 0 when X knows none. */
unsigned long keySymbolNamed (const char* keyName);
} // namespace XInput
} // namespace ovra::testhost
