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

/** A JUCE client reads its X events only when its socket turns readable, but several of its own
    calls (the shared-memory paint's completion check, a round trip such as XGetInputFocus) read
    every event waiting on the socket into Xlib's queue without handing them on: a key or click
    that arrives during such a call then waits in the queue, unseen, until the next byte reaches
    the socket, which on an idle test display may be never. While this layer has sent events, a
    client message to every window (ignored by every client) keeps each socket receiving, so that
    what was queued is handed on within a tick. */
class ClientWaker : public juce::Timer, private juce::DeletedAtShutdown
{
public:
    static void start()
    {
        if (instance == nullptr && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            instance = new ClientWaker();
    }

    ~ClientWaker() override
    {
        stopTimer();
        instance = nullptr;
    }

private:
    ClientWaker() { startTimer (10); }

    void timerCallback() override
    {
        if (auto* d = display())
        {
            wakeBelow (d, DefaultRootWindow (d), 0);
            XFlush (d);
        }
    }

    static void wakeBelow (Display* d, Window parent, int depth)
    {
        Window root = 0, parentOfParent = 0, *children = nullptr;
        unsigned int count = 0;

        if (depth > 3 || XQueryTree (d, parent, &root, &parentOfParent, &children, &count) == 0)
            return;

        static const Atom wake = XInternAtom (d, "OVRA_TEST_WAKE", False);

        for (unsigned int i = 0; i < count; ++i)
        {
            XEvent e {};
            e.xclient.type = ClientMessage;
            e.xclient.window = children[i];
            e.xclient.message_type = wake;
            e.xclient.format = 32;
            // With no event mask the server hands the event to the client that made the window.
            XSendEvent (d, children[i], False, NoEventMask, &e);
            wakeBelow (d, children[i], depth + 1);
        }

        if (children != nullptr)
            XFree (children);
    }

    static inline ClientWaker* instance = nullptr;
};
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
        ClientWaker::start();
        XRaiseWindow (d, (Window) window);
        XSetInputFocus (d, (Window) window, RevertToParent, CurrentTime);
        XSync (d, False);
    }
}

void moveTo (juce::Point<int> p)
{
    if (auto* d = display())
    {
        ClientWaker::start();
        XTestFakeMotionEvent (d, -1, p.x, p.y, CurrentTime);
        XSync (d, False);
    }
}

void setButtonDown (bool down)
{
    if (auto* d = display())
    {
        ClientWaker::start();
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

    ClientWaker::start();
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
