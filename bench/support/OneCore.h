#pragma once

// Holds the calling thread, and every thread it starts while this lives, on one core.

#include <juce_core/juce_core.h>

#include <sched.h>

namespace ovra::bench
{
/** Pins the calling thread to one core (by default the one it is running on), and puts its
    former set of cores back when it goes. Threads started meanwhile inherit the one core (Linux
    copies a new thread's affinity from its creator), so a worker made inside the scope shares the
    caller's caches. */
class OneCore
{
public:
    OneCore() : OneCore (sched_getcpu()) {}

    explicit OneCore (int coreToUse) : core (coreToUse)
    {
        pinned = core >= 0 && sched_getaffinity (0, sizeof (previous), &previous) == 0;

        if (! pinned)
            return;

        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (core, &one);
        pinned = sched_setaffinity (0, sizeof (one), &one) == 0;
    }

    ~OneCore()
    {
        if (pinned)
            sched_setaffinity (0, sizeof (previous), &previous);
    }

    bool isPinned() const noexcept { return pinned; }
    int getCore() const noexcept { return core; }

private:
    cpu_set_t previous;
    int core = -1;
    bool pinned = false;

    JUCE_DECLARE_NON_COPYABLE (OneCore)
};
} // namespace ovra::bench
