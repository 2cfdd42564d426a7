#pragma once

#include "tests/support/GuiTestSupport.h"
#include "vq_core/util/ModalDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra::test
{
/** Sends mouse and wheel events into a window's peer, the way the windowing system does, so that
    JUCE's MouseInputSource finds the component under the mouse, counts clicks and delivers to
    the component and its mouse listeners. Positions are given in a component's coordinates.
    Time stamps are stepped by hand: separate clicks lie a second apart (never a double-click),
    the clicks of doubleClick 50 ms apart. Keyboard modifiers (shift, ctrl) are read by JUCE from
    ModifierKeys::currentModifiers, which the driver sets for the time of each event. */
class MouseDriver
{
public:
    explicit MouseDriver (juce::Component& window) : window (window) {}
    ~MouseDriver() { juce::ModifierKeys::currentModifiers = {}; }

    void setKeys (juce::ModifierKeys k) { keys = k; }

    void press (juce::Component& c, juce::Point<int> p, bool right = false)
    {
        time += 1000;
        move (c, p);
        button = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        send (c, p, button);
    }

    /** Moves the mouse there with no button down. */
    void hover (juce::Component& c, juce::Point<int> p)
    {
        time += 10;
        move (c, p);
    }

    void drag (juce::Component& c, juce::Point<int> p)
    {
        time += 10;
        send (c, p, button);
    }

    void release (juce::Component& c, juce::Point<int> p)
    {
        time += 10;
        send (c, p, 0);
        button = 0;
    }

    void click (juce::Component& c, juce::Point<int> p, bool right = false)
    {
        press (c, p, right);
        release (c, p);
    }

    void doubleClick (juce::Component& c, juce::Point<int> p)
    {
        press (c, p);
        release (c, p);
        time += 50;
        button = juce::ModifierKeys::leftButtonModifier;
        send (c, p, button);
        release (c, p);
    }

    void wheel (juce::Component& c, juce::Point<int> p, float deltaY)
    {
        time += 1000;
        move (c, p);
        juce::MouseWheelDetails w;
        w.deltaX = 0.0f;
        w.deltaY = deltaY;
        w.isReversed = false;
        w.isSmooth = false;
        w.isInertial = false;
        juce::ModifierKeys::currentModifiers = keys;
        window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, toPeer (c, p),
                                            time, w);
        juce::ModifierKeys::currentModifiers = {};
    }

private:
    void move (juce::Component& c, juce::Point<int> p) { send (c, p, 0); }

    juce::Point<float> toPeer (juce::Component& c, juce::Point<int> p) const
    {
        return window.getLocalPoint (&c, p).toFloat();
    }

    void send (juce::Component& c, juce::Point<int> p, int buttons)
    {
        const auto mods = keys.withFlags (buttons);
        juce::ModifierKeys::currentModifiers = mods;
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, toPeer (c, p), mods,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time);
        juce::ModifierKeys::currentModifiers = keys;
    }

    juce::Component& window;
    juce::ModifierKeys keys;
    int button = 0;
    juce::int64 time = 1000000;
};

/** A parent for a widget under test that records the wheel events passed up to it. */
struct WheelRecordingParent : public juce::Component
{
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheelEvents; }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
    int wheelEvents = 0;
};

/** Answers the file dialog with a file of the test's choice and records the questions. */
struct FileChooserSeam : public ModalDialogs::Handler
{
    void showMessage (const juce::String&, const juce::String&, int) override {}
    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }
    juce::File chooseFile (const juce::String& title, const juce::File& initial, const juce::String& wildcard, bool forSaving) override
    {
        asked.add (title + "|" + initial.getFullPathName() + "|" + wildcard + "|" + (forSaving ? "save" : "open"));
        return answer;
    }

    juce::StringArray asked;
    juce::File answer;
};
} // namespace ovra::test
