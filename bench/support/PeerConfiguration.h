#pragma once

// Which configuration of a peer a benchmark runs, said in its output: a comparison only means
// something when the peer runs as well as it can for the job. Where a peer offers several
// configurations, the benchmark measures them all, prints each and compares with the best.

#include "bench/support/PeerComparison.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace ovra::bench
{
/** Goals missed in this run: the program's exit status is 1 when any was (BenchMain checks). */
inline int& missedGoals()
{
    static int count = 0;
    return count;
}

/** Reports a goal the engine missed against its peer, loudly, and fails the run at its end (the
    remaining benchmarks still run and print their figures). */
inline void missGoal (const char* program, const juce::String& what)
{
    ++missedGoals();
    std::fflush (stdout);
    std::fprintf (stderr, "\n%s: GOAL MISSED: %s\n", program, what.toRawUTF8());
}

/** Prints "PEER CONFIGURATION <peer>: <configuration>, because <why>" before the figures. */
inline void printPeerConfiguration (const juce::String& peer, const juce::String& configuration, const juce::String& because)
{
    std::printf ("PEER CONFIGURATION %s: %s, because %s\n", peer.toRawUTF8(), configuration.toRawUTF8(), because.toRawUTF8());
    std::fflush (stdout);
}

/** One measured configuration of a peer: its time for the job (lower is better) and whether its
    output is at least as good as ours, which alone lets it count as the peer's best. */
struct PeerCandidate
{
    juce::String configuration;
    double seconds = 0.0;
    bool qualifies = true;
    juce::String note; // why it does not qualify, or what its output is like
};

/** For codecs, which qualify by the size of their output: when none is as small as ours, the one
    with the smallest output stands in (the closest to our job). Returns what "best" then means. */
inline juce::String smallestStandsIn (std::vector<PeerCandidate>& candidates, const std::vector<double>& outputSizes,
                                      const juce::String& bestMeans)
{
    if (candidates.empty() || std::any_of (candidates.begin(), candidates.end(), [] (const auto& c) { return c.qualifies; }))
        return bestMeans;

    const auto smallest = (size_t) (std::min_element (outputSizes.begin(), outputSizes.end()) - outputSizes.begin());
    candidates[smallest].qualifies = true;
    return "none is as small as ours, so the one with the smallest output";
}

/** Prints every candidate and the chosen one ("PEER CONFIGURATION ... best of ..."): the fastest
    that qualifies, where bestMeans says what qualifying is. Returns its index; none qualifying is
    an error of the benchmark (-1, and the caller fails loudly). */
inline int pickBestPeer (const juce::String& peer, const std::vector<PeerCandidate>& candidates, const juce::String& bestMeans)
{
    int best = -1;

    for (size_t i = 0; i < candidates.size(); ++i)
    {
        const auto& c = candidates[i];
        std::printf ("PEER CANDIDATE %s | %s | %.6g s%s%s\n", peer.toRawUTF8(), c.configuration.toRawUTF8(), c.seconds,
                     c.qualifies ? "" : " | does not qualify", c.note.isEmpty() ? "" : (" | " + c.note).toRawUTF8());

        if (c.qualifies && (best < 0 || c.seconds < candidates[(size_t) best].seconds))
            best = (int) i;
    }

    if (best >= 0)
        printPeerConfiguration (peer, candidates[(size_t) best].configuration,
                                "it is the best of " + juce::String ((int) candidates.size()) + " tried (" + bestMeans + ")");

    return best;
}

/** Times every candidate a few times with measure (its index in, CPU seconds out; the median
    counts), then prints and picks as pickBestPeer does, ending the program when none qualifies.
    The candidates take turns, each round starting with the next one, so that a change in the
    machine's load hits them all alike. */
inline int trialPeers (const juce::String& peer, std::vector<PeerCandidate> candidates, const std::function<double (int)>& measure,
                       const juce::String& bestMeans, int trials = 3)
{
    const size_t n = candidates.size();
    std::vector<std::vector<double>> times (n);

    for (int t = 0; t < trials; ++t)
        for (size_t k = 0; k < n; ++k)
        {
            const size_t i = (k + (size_t) t) % n;
            times[i].push_back (measure ((int) i));
        }

    for (size_t i = 0; i < n; ++i)
        candidates[i].seconds = median (times[i]);

    const int best = pickBestPeer (peer, candidates, bestMeans);
    if (best < 0)
        failLoudly ("benchmark", "no configuration of " + peer + " qualifies");
    return best;
}
} // namespace ovra::bench
