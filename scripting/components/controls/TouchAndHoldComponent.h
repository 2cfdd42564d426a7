#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

namespace ovra
{
/** The touch-and-hold gesture of the bound controls: on a touch device (any device type but
    "Desktop") a finger that rests on a control for a second, moving less than 8 pixels, calls
    touchAndHold, which the controls answer with their MIDI-learn menu (there is no right-click on
    a touch screen). On the desktop the timer never starts.

    A mix-in of components; message thread only. */
class TouchAndHoldComponent
{
public:
    static constexpr int holdMilliseconds = 1000;
    static constexpr float maxDragDistance = 8.0f;

    TouchAndHoldComponent();
    virtual ~TouchAndHoldComponent();

    /** The finger rested long enough at the press position. */
    virtual void touchAndHold (juce::Point<int> downPosition) = 0;

    /** Called on a left press: with touch enabled on a touch device, remembers the position (and
        forgets the distance of an earlier gesture) and starts the one-second timer. */
    void startTouch (juce::Point<int> downPosition);

    /** The distance the finger has moved since the press, in whole pixels. */
    void setDragDistance (float newDistance) noexcept { updateTimer.dragDistance = newDistance; }

    /** Called on release: the gesture ends without touchAndHold. */
    void abortTouch();

    void setTouchEnabled (bool shouldBeEnabled) noexcept { touchEnabled = shouldBeEnabled; }
    bool isTouchEnabled() const noexcept { return touchEnabled; }

    /** Whether a press is waiting to become a touch-and-hold. */
    bool isTouchTimerRunning() const noexcept { return updateTimer.isTimerRunning(); }

    /** Whether the framework runs on a touch device type (any but "Desktop"). */
    static bool isTouchDevice() noexcept;

private:
    struct UpdateTimer : public juce::Timer
    {
        explicit UpdateTimer (TouchAndHoldComponent& o) : owner (o) {}
        void timerCallback() override;

        juce::Point<int> downPosition;
        float dragDistance = 0.0f;
        TouchAndHoldComponent& owner;
    };

    bool touchEnabled = true;
    UpdateTimer updateTimer;

    JUCE_DECLARE_NON_COPYABLE (TouchAndHoldComponent)
};
} // namespace ovra
