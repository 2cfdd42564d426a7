#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace ovra
{
/** A one-shot delayed call that owns itself: create it with new and keep no
    pointer. When its timer fires on the message thread it stops the timer, calls the function once
    when there is one, and deletes itself. One still waiting when JUCE shuts down (the last
    plug-in instance goes, a program ends) is deleted then, uncalled, instead of being lost. */
class DelayedFunctionCaller : private juce::Timer,
                              private juce::DeletedAtShutdown
{
public:
    DelayedFunctionCaller (std::function<void()> f, int delayMilliseconds);
    ~DelayedFunctionCaller() override;

private:
    void timerCallback() override;

    std::function<void()> function;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayedFunctionCaller)
};
} // namespace ovra
