#pragma once

// Message-loop helpers for tests whose thread is the message thread.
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

/** The shorter name most tests use. */
inline bool pumpUntil (const std::function<bool()>& cond, int timeoutMilliseconds = 3000)
{
    return runMessageLoopUntil (cond, timeoutMilliseconds);
}
} // namespace ovra::test
