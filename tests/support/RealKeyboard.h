#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ovra::test
{
/** Presses keys as a user's keyboard does: through the X server (the XTest extension, by way of
    tools/testhost/XInput) into the
    window of a component, so that JUCE reads them from its own connection and builds the
    juce::KeyPress as it does in a host on Linux (a small 'y' for Ctrl+Y, a capital 'Z' for
    Ctrl+Shift+Z). Tests of key bindings use it instead of hand-made key presses. Message thread
    only; tests run under Xvfb. */
class RealKeyboard
{
public:
    RealKeyboard() = default;

    /** Whether the display and its XTest extension are there; a test without them fails. */
    bool isAvailable() const;

    /** Gives the component's window the X input focus and the component JUCE's keyboard focus,
        holds the modifiers (Shift, Ctrl, Alt), presses and releases the key, named as X names
        its key symbols ("z", "y", "7", "Escape", "Delete", "BackSpace", "Up", "Return", "F5"),
        lets go of the modifiers and runs the message loop until the window has had the key's
        release. */
    struct Delivery
    {
        bool arrived = false;     // sent, and its release reached the window
        bool consumed = false;    // the component's keyPressed answered true (known for a component with a parent)
        juce::KeyPress passedOn;  // what JUCE handed on when the component did not consume it
    };

    Delivery press (juce::Component& target, const char* keySymbol, juce::ModifierKeys mods = {});

private:
    struct Listener;

    JUCE_DECLARE_NON_COPYABLE (RealKeyboard)
};
} // namespace ovra::test
