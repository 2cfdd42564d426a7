#pragma once

// Helpers of the benchmarks that time the engine beside a peer doing the same job: the two
// alternate round after round, so a change in the machine's load hits both, and each side's
// figure is the median of its rounds in CPU time of the benchmarking thread.

#include <juce_core/juce_core.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

namespace ovra::bench
{
/** Rounds per comparison: OVRA_BENCH_ROUNDS, 7 when unset. */
inline int rounds()
{
    return juce::jmax (1, juce::SystemStats::getEnvironmentVariable ("OVRA_BENCH_ROUNDS", "7").getIntValue());
}

/** CPU seconds of this thread: the machine may be shared, so wall time would measure the load. */
inline double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** CPU seconds of the child processes waited for so far: a command-line peer runs as one. */
inline double childSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_CHILDREN, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
           + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1.0e-6;
}

inline double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

/** A missing peer or input, or a failing call, ends the benchmark program with status 1. */
[[noreturn]] inline void failLoudly (const char* program, const juce::String& why)
{
    std::fprintf (stderr, "\n%s: %s\n", program, why.toRawUTF8());
    std::fflush (stdout);
    std::exit (1);
}

struct Medians
{
    double ours = 0.0, peer = 0.0;
    /** The median of the rounds' own ratios ours / peer (0 without a peer): a round's two
        figures are taken side by side, so a change in the machine's speed between rounds leaves
        it alone, where the ratio of the two medians takes them from different speeds when the
        change falls in the middle of the rounds. */
    double ratio = 0.0;
};

/** One comparison, kept for the summary that a benchmark prints last. */
struct Comparison
{
    juce::String name;
    double ours = 0.0, peer = 0.0; // peer 0: there is none
    double ratio = 0.0;            // the rounds' own median ratio (Medians::ratio); 0: ours / peer

    double getRatio() const noexcept { return ratio > 0.0 ? ratio : (peer > 0.0 ? ours / peer : 0.0); }
};

/** The comparisons of one group (one summary), in the order they ran. */
inline std::vector<Comparison>& comparisons (const juce::String& group)
{
    static std::map<juce::String, std::vector<Comparison>> all;
    return all[group];
}

/** Alternates the two measurements for the configured rounds, each round cut into slices that
    the two sides take in turns; a side's figure for a round is the sum of its slices. Which side
    goes first swaps every slice and every round, so that neither always runs on caches (or a
    clock speed) the other left behind, and a change in the machine's speed within a round falls
    on both sides nearly alike. ours (slice) and peer (slice) measure that slice and return its
    seconds. An empty peer is left out. */
inline Medians alternateInSlices (int slices, const std::function<double (int)>& ours, const std::function<double (int)>& peer)
{
    std::vector<double> ourTimes, peerTimes, ratios;

    for (int r = 0; r < rounds(); ++r)
    {
        double o = 0.0, p = 0.0;

        for (int slice = 0; slice < slices; ++slice)
        {
            if (peer && (r + slice) % 2 == 1)
                p += peer (slice);

            o += ours (slice);

            if (peer && (r + slice) % 2 == 0)
                p += peer (slice);
        }

        ourTimes.push_back (o);

        if (peer)
        {
            peerTimes.push_back (p);
            ratios.push_back (p > 0.0 ? o / p : 0.0);
        }
    }

    return { median (ourTimes), median (peerTimes), median (ratios) };
}

/** alternateInSlices with rounds of one slice: each returns the seconds it measured (see timed). */
inline Medians alternate (const std::function<double()>& ours, const std::function<double()>& peer)
{
    std::function<double (int)> peerSlice;

    if (peer)
        peerSlice = [&peer] (int) { return peer(); };

    return alternateInSlices (1, [&ours] (int) { return ours(); }, peerSlice);
}

/** The CPU seconds of one call, or per call over that many calls in a row. */
inline double timed (const std::function<void()>& work, int repetitions = 1)
{
    const double t0 = threadSeconds();

    for (int r = 0; r < repetitions; ++r)
        work();

    return (threadSeconds() - t0) / repetitions;
}

/** How many calls in a row make a measurement of about 20 ms, so that short work is not lost in
    the clock's resolution and the scheduler's noise. */
inline int repetitionsFor (const std::function<void()>& work)
{
    const double once = timed (work);
    return juce::jlimit (1, 100000, (int) (0.02 / juce::jmax (once, 1.0e-9)));
}
} // namespace ovra::bench
