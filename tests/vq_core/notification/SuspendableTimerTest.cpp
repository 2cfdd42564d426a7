/*
 * Checks a timer whose ticks can be suspended apart from being started or stopped, and an object
 * that calls a function once after a delay and then deletes itself. The timer keeps its interval
 * while suspended, and resuming starts it again only if an interval is still set. Ticks and
 * delayed calls arrive only while a test runs the message loop.
 */
#include "tests/support/MessageLoop.h"
#include "ui/notification/DelayedFunctionCaller.h"
#include "vq_core/notification/updaters/SuspendableTimer.h"

#include <gtest/gtest.h>

namespace
{
struct Ticker : public ovra::SuspendableTimer
{
    void timerCallback() override { ++ticks; }
    int ticks = 0;
};
} // namespace

TEST (SuspendableTimer, StartsStoppedWithoutInterval)
{
    Ticker t;
    // An interval of -1 means that none is set.
    EXPECT_EQ (t.getTimerInterval(), -1);
    EXPECT_FALSE (t.isSuspended());
    EXPECT_FALSE (t.isTimerRunning());
}

TEST (SuspendableTimer, StartedWhileSuspendedTicksOnlyAfterResume)
{
    Ticker t;
    t.suspendTimer (true);
    t.startTimer (100);
    EXPECT_EQ (t.getTimerInterval(), 100);
    EXPECT_FALSE (t.isTimerRunning());
    // Long enough for two ticks at an interval of 100, had the timer been running.
    ovra::test::runMessageLoopFor (250);
    EXPECT_EQ (t.ticks, 0);

    t.suspendTimer (false);
    EXPECT_TRUE (t.isTimerRunning());
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return t.ticks >= 2; }));
}

TEST (SuspendableTimer, StopWhileSuspendedMakesResumeStartNothing)
{
    Ticker t;
    t.startTimer (20);
    t.suspendTimer (true);
    // Stopping also clears the kept interval, so the resume below has nothing to restart.
    t.stopTimer();
    t.suspendTimer (false);
    EXPECT_FALSE (t.isTimerRunning());
    EXPECT_EQ (t.getTimerInterval(), -1);
    ovra::test::runMessageLoopFor (80);
    EXPECT_EQ (t.ticks, 0);
}

TEST (SuspendableTimer, SuspendingTwiceIsHarmlessAndKeepsTheInterval)
{
    Ticker t;
    t.startTimer (20);
    t.suspendTimer (true);
    // The second suspend meets a timer that is already halted and must not replace the kept 20
    // with the halted state, or the resume would not start it.
    t.suspendTimer (true);
    EXPECT_EQ (t.getTimerInterval(), 20);
    EXPECT_FALSE (t.isTimerRunning());
    t.suspendTimer (false);
    EXPECT_TRUE (t.isTimerRunning());
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return t.ticks > 0; }));
}

TEST (DelayedFunctionCaller, CallsOnceAfterItsDelay)
{
    int calls = 0;
    // No pointer is kept because the object owns itself. The captured counter has to outlive the
    // call, so the test waits for it before returning.
    new ovra::DelayedFunctionCaller ([&] { ++calls; }, 51);
    EXPECT_EQ (calls, 0);
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return calls == 1; }));
    ovra::test::runMessageLoopFor (120);
    EXPECT_EQ (calls, 1);
}

TEST (DelayedFunctionCaller, EmptyFunctionJustDeletesItself)
{
    // The leak detector would report the object at exit if it did not delete itself.
    new ovra::DelayedFunctionCaller ({}, 10);
    ovra::test::runMessageLoopFor (80);
    SUCCEED();
}
