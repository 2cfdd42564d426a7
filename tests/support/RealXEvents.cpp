/*
 * Sends real X input to the GUI under test and plays a second X client that owns the clipboard.
 * The input functions go through XInput and then run the message loop on the calling thread, so
 * JUCE gets time to handle the events. The clipboard owner takes the selection on its own
 * connection and answers from its own thread, even while the test thread is busy, until its
 * destructor joins that thread.
 */
#include "tests/support/RealXEvents.h"

#include "tests/support/MessageLoop.h"
#include "tools/testhost/XInput.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ovra::test
{
bool pressRealKey (unsigned long key, std::initializer_list<unsigned long> held, int pumpMilliseconds)
{
    const bool sent = testhost::XInput::pressKey (key, held);
    runMessageLoopFor (pumpMilliseconds);
    return sent;
}

bool clickRealMouse (int screenX, int screenY, int pumpMilliseconds)
{
    namespace XInput = testhost::XInput;

    if (! XInput::isAvailable())
        return false;

    XInput::moveTo ({ screenX, screenY });
    XInput::setButtonDown (true);
    XInput::setButtonDown (false);
    runMessageLoopFor (pumpMilliseconds);
    return true;
}

struct ForeignClipboardOwner::Impl
{
    // Without a display the constructor returns early: no thread starts, owning stays false and
    // the destructor has nothing to close.
    explicit Impl (std::string bytesToServe) : bytes (std::move (bytesToServe))
    {
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return;

        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
        clipboard = XInternAtom (display, "CLIPBOARD", False);
        utf8 = XInternAtom (display, "UTF8_STRING", False);
        targets = XInternAtom (display, "TARGETS", False);
        XSetSelectionOwner (display, clipboard, window, CurrentTime);
        XSync (display, False);
        // XSetSelectionOwner returns no verdict of its own, so the server is asked who owns the
        // selection. The flag is set before the thread starts and not written again, so it needs
        // no atomic.
        owning = XGetSelectionOwner (display, clipboard) == window;
        server = std::thread ([this] { serve(); });
    }

    ~Impl()
    {
        running = false;

        // Joined before the display closes, because serve() uses that connection until it returns.
        if (server.joinable())
            server.join();

        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
    }


    void serve()
    {
        while (running)
        {
            // XNextEvent blocks on an empty queue, and the thread would then miss running turning
            // false; hence the XPending check and the short sleep.
            while (XPending (display) > 0)
            {
                XEvent e;
                XNextEvent (display, &e);

                if (e.type != SelectionRequest)
                    continue;

                auto& request = e.xselectionrequest;
                XSelectionEvent reply {};
                reply.type = SelectionNotify;
                reply.display = request.display;
                reply.requestor = request.requestor;
                reply.selection = request.selection;
                reply.target = request.target;
                reply.time = request.time;
                // None tells the requestor it was refused, and stays in the reply for a target
                // other than the three offered.
                reply.property = None;

                const auto property = request.property != None ? request.property : request.target;

                if (request.target == targets)
                {
                    // Xlib reads format 32 data as an array of long, which Atom matches even where
                    // long has 64 bits.
                    Atom offered[] = { targets, utf8, XA_STRING };
                    XChangeProperty (display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                     reinterpret_cast<unsigned char*> (offered), 3);
                    reply.property = property;
                }
                else if (request.target == utf8 || request.target == XA_STRING)
                {
                    XChangeProperty (display, request.requestor, property, request.target, 8, PropModeReplace,
                                     reinterpret_cast<const unsigned char*> (bytes.data()), (int) bytes.size());
                    reply.property = property;
                    // Counts deliveries of the bytes; a TARGETS query leaves it unchanged.
                    ++served;
                }

                XSendEvent (display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*> (&reply));
                XFlush (display);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    std::string bytes;
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0, utf8 = 0, targets = 0;
    bool owning = false;
    std::atomic<bool> running { true };
    std::atomic<int> served { 0 };
    std::thread server;
};

ForeignClipboardOwner::ForeignClipboardOwner (std::string bytesToServe) : impl (std::make_unique<Impl> (std::move (bytesToServe))) {}
ForeignClipboardOwner::~ForeignClipboardOwner() = default;
bool ForeignClipboardOwner::isOwner() const noexcept { return impl->owning; }
int ForeignClipboardOwner::getNumRequestsServed() const noexcept { return impl->served.load(); }
} // namespace ovra::test
