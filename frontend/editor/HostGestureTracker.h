#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
class ScriptedControlAudioParameter;

/** Watches the presses on the interface's controls: a left-button press on a control that stands
    for host parameters begins a gesture on each of them, and the release ends it, so a host hears
    one touch around a drag or a held click (and records and undoes it as one). Presses on other
    components, other buttons and combo boxes (whose choice comes later, from their menu, as a
    gesture of its own) begin nothing.

    Listens to every component inside the one it is attached to; owned by the editor. Message
    thread only. */
class HostGestureTracker : private juce::MouseListener
{
public:
    /** Listens to watched and everything inside it; the parameters are looked up in host. */
    HostGestureTracker (juce::Component& watched, juce::AudioProcessor& host);
    ~HostGestureTracker() override;

    /** Ends every gesture a press still holds open (the editor goes while the button is down). */
    void endOpenGestures();

    int getNumOpenGestures() const noexcept { return open.size(); }

private:
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    juce::Component& watched;
    juce::AudioProcessor& host;

    // Host parameter indices, not pointers: the list is the host's, which outlives no editor, but
    // an index is checked against it again before it is used.
    juce::Array<int> open;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostGestureTracker)
};
} // namespace ovra
