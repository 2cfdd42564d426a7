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

/** The longest a wait for something expected allows unless a test says otherwise. A sanitizer
    build runs everything several times slower (under load, three seconds were missed). */
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool sanitizerBuild = true;
#else
inline constexpr bool sanitizerBuild = false;
#endif
inline constexpr int defaultWaitMilliseconds = sanitizerBuild ? 30000 : 3000;

/** Runs the message loop until cond is true or the timeout passes; returns cond(). */
inline bool runMessageLoopUntil (const std::function<bool()>& cond, int timeoutMilliseconds = defaultWaitMilliseconds)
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
inline bool pumpUntil (const std::function<bool()>& cond, int timeoutMilliseconds = defaultWaitMilliseconds)
{
    return runMessageLoopUntil (cond, timeoutMilliseconds);
}
} // namespace ovra::test
