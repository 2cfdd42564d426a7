#pragma once

// Real input for GUI tests under Xvfb: key presses through the XTest extension (the server sends
// them to the focused window exactly as a keyboard would, so JUCE's own key translation runs), and
// a clipboard owned by another X client (its own connection, answering the selection requests on
// its own thread), as a second program on the desktop would own it. Xlib's headers stay in
// RealXEvents.cpp: their macros (KeyPress, None, Bool) would clash with JUCE's names.

#include <initializer_list>
#include <memory>
#include <string>

namespace ovra::test
{
/** X keysyms the tests press (X11/keysym.h). */
namespace keysym
{
constexpr unsigned long shiftLeft = 0xffe1, controlLeft = 0xffe3, returnKey = 0xff0d, seven = 0x37,
                        parenLeft = 0x28, nine = 0x39, v = 0x76, escape = 0xff1b;
}

/** Presses the key with the given keysym while the modifier keysyms are held, through XTest on a
    connection of its own, then runs the message loop so JUCE handles the events. False when the
    server has no XTest or no key for a keysym. */
bool pressRealKey (unsigned long key, std::initializer_list<unsigned long> held = {}, int pumpMilliseconds = 60);

/** Moves the pointer to that screen position and clicks the left button there, through XTest,
    then runs the message loop. False when the server has no XTest. */
bool clickRealMouse (int screenX, int screenY, int pumpMilliseconds = 60);

/** Owns the CLIPBOARD selection from a connection of its own and answers every request for it
    with the given bytes as UTF8_STRING (or the list of targets), until destroyed. */
class ForeignClipboardOwner
{
public:
    explicit ForeignClipboardOwner (std::string bytesToServe);
    ~ForeignClipboardOwner();

    bool isOwner() const noexcept;
    int getNumRequestsServed() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace ovra::test
