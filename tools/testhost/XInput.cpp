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

void moveTo (juce::Point<int> p)
{
    if (auto* d = display())
    {
        XTestFakeMotionEvent (d, -1, p.x, p.y, CurrentTime);
        XFlush (d);
    }
}

void setButtonDown (bool down)
{
    if (auto* d = display())
    {
        XTestFakeButtonEvent (d, 1, down ? True : False, CurrentTime);
        XFlush (d);
    }
}

bool pressKey (const juce::String& keyName)
{
    auto* d = display();

    if (d == nullptr)
        return false;

    const auto sym = XStringToKeysym (keyName.toRawUTF8());
    const auto code = sym != NoSymbol ? XKeysymToKeycode (d, sym) : 0;

    if (code == 0)
        return false;

    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    XFlush (d);
    return true;
}
} // namespace ovra::testhost::XInput
