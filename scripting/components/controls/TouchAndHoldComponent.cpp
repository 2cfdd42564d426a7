#include "scripting/components/controls/TouchAndHoldComponent.h"

#include "vq_core/util/DeviceType.h"

namespace ovra
{

TouchAndHoldComponent::TouchAndHoldComponent() : updateTimer (*this) {}

TouchAndHoldComponent::~TouchAndHoldComponent() { updateTimer.stopTimer(); }

bool TouchAndHoldComponent::isTouchDevice() noexcept { return getCurrentDeviceType() > 0; }

void TouchAndHoldComponent::startTouch (juce::Point<int> downPosition)
{
    if (! touchEnabled || ! isTouchDevice())
        return;

    updateTimer.downPosition = downPosition;

    // A distance left over from an earlier gesture would keep a still finger from ever holding.
    updateTimer.dragDistance = 0.0f;
    updateTimer.startTimer (holdMilliseconds);
}

void TouchAndHoldComponent::abortTouch() { updateTimer.stopTimer(); }

void TouchAndHoldComponent::UpdateTimer::timerCallback()
{
    stopTimer();

    if (dragDistance < maxDragDistance)
        owner.touchAndHold (downPosition);
}

} // namespace ovra
