#pragma once

// A thread of the test's own that runs the jobs it is handed, one at a time, while the caller waits.
#include <juce_core/juce_core.h>

#include <functional>

namespace ovra::test
{
/** Stands for a host thread (usually the audio thread): `call` runs a job there and returns when it
    has run. Both sides wait on events rather than spinning: a spinning caller takes a core from the
    thread it waits for, which on a loaded machine is what makes blocks late. */
class JobThread : public juce::Thread
{
public:
    explicit JobThread (const juce::String& name, juce::Thread::Priority p = juce::Thread::Priority::normal)
        : juce::Thread (name), priority (p)
    {
    }

    ~JobThread() override { stopThread (4000); }

    /** Runs f on this thread and waits until it has run. */
    void call (std::function<void()> f)
    {
        // Started by the first job, not by this base's constructor: a thread started there would
        // call run() while the derived class is still being built (a race on the object's vtable).
        if (! isThreadRunning())
            startThread (priority);

        job = std::move (f);
        jobDone.reset();
        jobReady.signal();
        jobDone.wait();
        job = nullptr;
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            if (! jobReady.wait (50))
                continue;

            job();
            jobDone.signal();
        }
    }

    const juce::Thread::Priority priority;
    std::function<void()> job;
    juce::WaitableEvent jobReady, jobDone;
};
} // namespace ovra::test
