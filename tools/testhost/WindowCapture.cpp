#include "tools/testhost/WindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace ovra::testhost::WindowCapture
{
namespace
{
/** One connection to the display, and an error handler that records instead of ending the
    process while the connection is in use (a window may vanish between two calls). */
struct Connection
{
    Connection() : display (XOpenDisplay (nullptr))
    {
        if (display != nullptr)
            previous = XSetErrorHandler (&Connection::recordError);
    }

    ~Connection()
    {
        if (display == nullptr)
            return;

        XSync (display, False);
        XSetErrorHandler (previous);
        XCloseDisplay (display);
    }

    static int recordError (Display*, XErrorEvent*)
    {
        ++errors;
        return 0;
    }

    Display* display = nullptr;
    XErrorHandler previous = nullptr;
    static inline int errors = 0;
};

bool isViewable (Display* display, Window w, XWindowAttributes& attributes)
{
    return XGetWindowAttributes (display, w, &attributes) != 0 && attributes.map_state == IsViewable;
}

juce::String windowName (Display* display, Window w)
{
    // JUCE writes the name as UTF-8 text, which XFetchName (plain Latin-1 only) does not return.
    XTextProperty property {};

    if (XGetWMName (display, w, &property) == 0 || property.value == nullptr)
        return {};

    const auto result = property.format == 8 ? juce::String::fromUTF8 ((const char*) property.value, (int) property.nitems)
                                             : juce::String();
    XFree (property.value);
    return result;
}

/** w, or a window below it (depth first) whose name is name, or 0. */
Window findNamed (Display* display, Window w, const juce::String& name, int depth)
{
    if (windowName (display, w) == name)
        return w;

    if (depth <= 0)
        return 0;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
        return 0;

    Window found = 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findNamed (display, children[i], name, depth - 1);

    if (children != nullptr)
        XFree (children);

    return found;
}
/** The XSETTINGS data of a light theme at scale 1: the theme name and the window scaling factor,
    little-endian, as the XSETTINGS format lays them out. */
std::vector<unsigned char> lightThemeSettings()
{
    std::vector<unsigned char> b;
    const auto card16 = [&b] (unsigned v) { b.push_back ((unsigned char) (v & 0xff)); b.push_back ((unsigned char) (v >> 8)); };
    const auto card32 = [&b] (unsigned v) { for (int i = 0; i < 4; ++i) b.push_back ((unsigned char) ((v >> (8 * i)) & 0xff)); };
    // Byte by byte: GCC 12 at -O3 with ThreadSanitizer warns (falsely) of an overflow when an
    // initializer list is inserted into the empty vector.
    const auto raw = [&b] (std::initializer_list<unsigned char> bytes) { for (auto c : bytes) b.push_back (c); };
    const auto padded = [&b] (const std::string& text) {
        for (auto c : text)
            b.push_back ((unsigned char) c);
        while (b.size() % 4 != 0)
            b.push_back (0);
    };

    raw ({ 0 /* LSBFirst */, 0, 0, 0 });
    card32 (1); // serial
    card32 (2); // settings

    raw ({ 1 /* string */, 0 });
    card16 (13);
    padded ("Net/ThemeName");
    card32 (0);
    card32 (7);
    padded ("Adwaita");

    raw ({ 0 /* integer */, 0 });
    card16 (23);
    padded ("Gdk/WindowScalingFactor");
    card32 (0);
    card32 (1);
    return b;
}

/** Without a settings manager on the display, JUCE asks for the theme (whether it is dark) and
    the scale by starting gsettings and dconf through fork: a child forked while another thread
    holds the allocator's lock (a sanitizer's allocators have no fork handler) never reaches its
    program and spins at full load after the test has ended. A manager of our own on a display
    that has none answers both, for this process and the plug-in it loads. */
void ownTheSettingsSelection (Display* display)
{
    const auto selection = XInternAtom (display, "_XSETTINGS_S0", False);

    if (XGetSelectionOwner (display, selection) != None)
        return;

    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    const auto settings = XInternAtom (display, "_XSETTINGS_SETTINGS", False);
    const auto data = lightThemeSettings();
    XChangeProperty (display, window, settings, settings, 8, PropModeReplace, data.data(), (int) data.size());
    XSetSelectionOwner (display, selection, window, CurrentTime);
}
} // namespace

void prepareDisplay()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    XInitThreads();

    static Display* keepAlive = XOpenDisplay (nullptr);

    if (keepAlive == nullptr)
        return;

    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                        "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (keepAlive, name, False);

    ownTheSettingsSelection (keepAlive);
    XSync (keepAlive, False);
}

juce::Image capture (juce::uint64 window, juce::String& error)
{
    Connection c;

    if (c.display == nullptr)
    {
        error = "no X display to read from (DISPLAY is not set or refused)";
        return {};
    }

    XWindowAttributes attributes {};

    if (! isViewable (c.display, (Window) window, attributes) || attributes.width <= 0 || attributes.height <= 0)
    {
        error = "the window is not shown";
        return {};
    }

    auto* xi = XGetImage (c.display, (Window) window, 0, 0, (unsigned int) attributes.width,
                          (unsigned int) attributes.height, AllPlanes, ZPixmap);

    if (xi == nullptr)
    {
        error = "the server handed back no pixels of the window";
        return {};
    }

    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);

    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const auto channel = [] (unsigned long p, unsigned long mask) {
            if (mask == 0)
                return (juce::uint8) 0;
            int shift = 0;
            while (((mask >> shift) & 1) == 0)
                ++shift;
            const auto top = mask >> shift;
            return (juce::uint8) (((p >> shift) & top) * 255 / top);
        };

        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                const auto p = XGetPixel (xi, x, y);
                pixels.setPixelColour (x, y, juce::Colour (channel (p, xi->red_mask), channel (p, xi->green_mask),
                                                           channel (p, xi->blue_mask)));
            }
    }

    XDestroyImage (xi);
    return image;
}

juce::uint64 findTopLevelWindow (const juce::String& name)
{
    Connection c;

    if (c.display == nullptr)
        return 0;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (c.display, DefaultRootWindow (c.display), &root, &parent, &children, &count) == 0)
        return 0;

    Window found = 0;

    // A window manager puts the client one or two levels below its frame.
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes {};

        if (isViewable (c.display, children[i], attributes))
            found = findNamed (c.display, children[i], name, 2);
    }

    if (children != nullptr)
        XFree (children);

    return (juce::uint64) found;
}

bool isOneFlatColour (const juce::Image& image)
{
    if (! image.isValid())
        return true;

    const auto first = image.getPixelAt (0, 0);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != first)
                return false;

    return true;
}

bool writePng (const juce::Image& image, const juce::File& png)
{
    if (! image.isValid())
        return false;

    png.getParentDirectory().createDirectory();
    png.deleteFile();
    juce::FileOutputStream out (png);
    juce::PNGImageFormat format;
    return out.openedOk() && format.writeImageToStream (image, out) && (out.flush(), out.getStatus().wasOk());
}
} // namespace ovra::testhost::WindowCapture
