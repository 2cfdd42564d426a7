#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra::test
{
/** Shows a component in a real desktop window (tests run under Xvfb), lets the message loop
    paint it, and optionally writes a PNG screenshot of it. Message thread only. */
class ScopedWindow
{
public:
    ScopedWindow (juce::Component& content, int width, int height);
    ~ScopedWindow();

    /** Runs the message loop for the given time so pending repaints and timers happen. */
    static void pump (int milliseconds);

    /** Renders the window's content and writes it as PNG; false if it could not be written. */
    bool saveScreenshot (const juce::File& png);

private:
    // A test may delete what it shows before the window goes (the component then leaves the
    // desktop itself).
    juce::Component::SafePointer<juce::Component> content;
};

/** A left click of the X display's own pointer (the XTest extension) at a point of a component
    shown in a window: the events come from the server as a person's do. Pumps the message loop
    between the moves. */
void clickOnScreen (juce::Component& component, juce::Point<int> local);

/** Where screenshots go: <outputDir()>/screenshots/<name>.png (tests/support/TestPaths.h). */
juce::File screenshotFile (const juce::String& name);
} // namespace ovra::test
