#pragma once

// Message-loop helpers for the notification tests (the test thread is the message thread).
#include <juce_events/juce_events.h>

#include <functional>

namespace ovra::test
{
/** Runs the message loop for the given time. */
inline void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the message loop until cond is true or the timeout passes; returns cond(). */
inline bool runMessageLoopUntil (const std::function<bool()>& cond, int timeoutMilliseconds = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! cond())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return cond();

        runMessageLoopFor (5);
    }

    return true;
}
} // namespace ovra::test

// The name other tests already use (tests/vq_core/data). It lives in a namespace of its own and
// is brought in by a using-declaration, so it is a different function from the pumpUntil of
// tests/vq_core/processor/TestProcessorTree.h (one test program holds both; a file includes one
// of the two headers).
namespace ovra::test::message_loop
{
inline bool pumpUntil (const std::function<bool()>& cond, int timeoutMilliseconds = 3000)
{
    return runMessageLoopUntil (cond, timeoutMilliseconds);
}
} // namespace ovra::test::message_loop

namespace ovra::test
{
using message_loop::pumpUntil;
} // namespace ovra::test
