#pragma once

// A thread of the test's own that runs the jobs it is handed, one at a time, while the caller waits.
#include <juce_core/juce_core.h>

#include <functional>

namespace ovra::test
{
/** Stands for a host thread (usually the audio thread): `call` runs a job there and returns when it
    has run. Both sides wait on events rather than spinning: a spinning caller takes a core from the
    thread it waits for, which on a loaded machine is what makes blocks late.

    The thread is a member, not a base: started from this constructor, a thread of a base class
    would read its object's virtual table while the constructors of the classes derived from this
    one still write it (ThreadSanitizer reports the race). The member is complete when it starts,
    and it touches nothing of a derived class. */
class JobThread
{
public:
    explicit JobThread (const juce::String& name, juce::Thread::Priority priority = juce::Thread::Priority::normal)
        : worker (name, *this)
    {
        worker.startThread (priority);
    }

    virtual ~JobThread() { worker.stopThread (4000); }

    /** Runs f on this thread and waits until it has run. */
    void call (std::function<void()> f)
    {
        job = std::move (f);
        jobDone.reset();
        jobReady.signal();
        jobDone.wait();
        job = nullptr;
    }

private:
    struct Worker : public juce::Thread
    {
        Worker (const juce::String& name, JobThread& o) : juce::Thread (name), owner (o) {}
        void run() override { owner.runJobs(); }
        JobThread& owner;
    };

    void runJobs()
    {
        while (! worker.threadShouldExit())
        {
            if (! jobReady.wait (50))
                continue;

            job();
            jobDone.signal();
        }
    }

    std::function<void()> job;
    juce::WaitableEvent jobReady, jobDone;
    Worker worker; // last: everything it reads exists before it starts
};
} // namespace ovra::test
