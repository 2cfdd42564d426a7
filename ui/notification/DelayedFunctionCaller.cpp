/*
 * Runs a function once after a delay: the constructor starts the timer, and its callback stops it,
 * calls and deletes the object.
 */
#include "ui/notification/DelayedFunctionCaller.h"

namespace ovra
{
DelayedFunctionCaller::DelayedFunctionCaller (std::function<void()> f, int delayMilliseconds)
    : function (std::move (f))
{
    startTimer (delayMilliseconds);
}

DelayedFunctionCaller::~DelayedFunctionCaller() = default;

void DelayedFunctionCaller::timerCallback()
{
    stopTimer();

    if (function)
        function();

    // Must stay last, since no member may be touched afterwards.
    delete this;
}
} // namespace ovra
