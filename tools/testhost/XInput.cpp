#include "tools/testhost/XInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace ovra::testhost::XInput
{
namespace
{
Display* display()
{
    // Kept for the run: every event goes out in order on one connection.
    static Display* d = XOpenDisplay (nullptr);
    return d;
}

KeyCode keyCodeOf (Display* d, unsigned long keySymbol)
{
    return keySymbol != NoSymbol ? XKeysymToKeycode (d, (KeySym) keySymbol) : 0;
}
} // namespace

bool isAvailable()
{
    int event = 0, error = 0, major = 0, minor = 0;
    return display() != nullptr && XTestQueryExtension (display(), &event, &error, &major, &minor) != 0;
}

juce::Point<int> screenOrigin (juce::uint64 window)
{
    auto* d = display();

    if (d == nullptr)
        return {};

    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (d, (Window) window, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    return { x, y };
}

void focusWindow (juce::uint64 window)
{
    if (auto* d = display())
    {
        XRaiseWindow (d, (Window) window);
        XSetInputFocus (d, (Window) window, RevertToParent, CurrentTime);
        XSync (d, False);
    }
}

void moveTo (juce::Point<int> p)
{
    if (auto* d = display())
    {
        XTestFakeMotionEvent (d, -1, p.x, p.y, CurrentTime);
        XSync (d, False);
    }
}

void setButtonDown (bool down)
{
    if (auto* d = display())
    {
        XTestFakeButtonEvent (d, 1, down ? True : False, CurrentTime);
        XSync (d, False);
    }
}

bool setKeyDown (unsigned long keySymbol, bool down)
{
    auto* d = display();
    const auto code = d != nullptr ? keyCodeOf (d, keySymbol) : 0;

    if (code == 0)
        return false;

    XTestFakeKeyEvent (d, code, down ? True : False, CurrentTime);
    XSync (d, False);
    return true;
}

bool pressKey (unsigned long keySymbol, std::initializer_list<unsigned long> held)
{
    auto* d = display();

    if (! isAvailable() || keyCodeOf (d, keySymbol) == 0)
        return false;

    for (auto h : held)
        if (keyCodeOf (d, h) == 0)
            return false;

    for (auto h : held)
        setKeyDown (h, true);

    setKeyDown (keySymbol, true);
    setKeyDown (keySymbol, false);

    for (auto h = std::rbegin (held); h != std::rend (held); ++h)
        setKeyDown (*h, false);

    return true;
}

bool pressKey (const juce::String& keyName)
{
    return pressKey (keySymbolNamed (keyName.toRawUTF8()));
}

unsigned long keySymbolNamed (const char* keyName)
{
    const auto sym = XStringToKeysym (keyName);
    return sym != NoSymbol ? (unsigned long) sym : 0;
}
} // namespace ovra::testhost::XInput
