#pragma once

#include <juce_core/juce_core.h>

#include <ctime>

namespace ovra
{
/** The processor time the calling thread has used, in nanoseconds: a cost measured without the
    time the system gave other threads, so that it reads the same on a busy machine. Where the
    system has no per-thread clock, the high-resolution wall clock. */
inline juce::int64 threadCpuNanoseconds() noexcept
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    timespec t {};

    if (clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t) == 0)
        return (juce::int64) t.tv_sec * 1000000000 + (juce::int64) t.tv_nsec;
#endif
    return (juce::int64) (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks()) * 1.0e9);
}

/** The same in milliseconds. */
inline double threadCpuMilliseconds() noexcept
{
    return (double) threadCpuNanoseconds() * 1.0e-6;
}
} // namespace ovra
