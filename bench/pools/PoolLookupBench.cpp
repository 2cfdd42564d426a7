// Loading and looking up 1,000, 10,000 and 50,000 entries of one pool: every embedded item of a
// restored pool loaded (each load first looks its reference up), then every entry looked up. The
// peer is a std::unordered_map from the same hash codes to indices, the best a lookup can do.
// Printed beside each count: the load time and the time per lookup of the pool and the peer, with
// its growth from 1,000 entries, measured twice:
// - warm: the whole pool looked up over and over (about 200,000 lookups a round), as a burst of
//   loads does. Here the time also grows with what the pool's memory costs once it outgrows the
//   caches (the peer grows too; its growth is printed beside ours);
// - cold: every entry looked up once right after the caches were filled with other data, as the
//   scattered lookups of a running instrument meet it. Each lookup then pays its cache misses at
//   every size, so what is left of the growth is the lookup's own.
// The load is timed after the restored index has left the caches (best of the rounds), and its
// growth from 1,000 to 50,000 items is printed; more than twice the time per item fails.
// The lookups must stay O(1): when a cold lookup at 50,000 entries takes more than three times as
// long as at 1,000 (a scan per lookup makes it about fifty times), the program fails.

#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "pools/SharedPool.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace poolLookupBench
{
struct BenchController : public ovra::MainController
{
    ovra::ModulatorSynthChain* getMainSynthChain() override { return nullptr; }
    const ovra::ModulatorSynthChain* getMainSynthChain() const override { return nullptr; }
};

juce::String referenceOf (int i) { return "{PROJECT_FOLDER}Scripts/s" + juce::String (i) + ".js"; }

/** A pool data stream of n small texts. */
juce::MemoryBlock poolData (int n)
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> items;

    for (int i = 0; i < n; ++i)
    {
        const auto text = "var x = " + juce::String (i) + ";";
        items.emplace_back (referenceOf (i), juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1));
    }

    return ovra::createPoolData (items);
}

/** Seconds per lookup: warm and cold, the pool's and the peer's. */
struct PerLookup
{
    double warm = 0.0, warmPeer = 0.0, cold = 0.0, coldPeer = 0.0;
};

/** Writes 64 MB, more than the caches hold, so that the next lookups find nothing of the pool
    there. */
void evictCaches()
{
    static std::vector<char> other ((size_t) 64 << 20);

    for (size_t i = 0; i < other.size(); i += 64)
        ++other[i];

    benchmark::DoNotOptimize (other.data());
}

void PoolLookups (benchmark::State& state)
{
    BenchController mc;
    PerLookup first;
    std::vector<double> loads;

    ovra::bench::printPeerConfiguration ("std::unordered_map", "from the entries' hash codes to indices, filled before the clock starts",
                                         "a hash map from the very codes the pool looks up is the best a lookup can do");

    for (auto _ : state)
    {
        for (const int n : { 1000, 10000, 50000 })
        {
            ovra::TextFilePool pool (&mc, nullptr);
            const auto data = poolData (n);

            // The load of every item, best of the rounds, each from a fresh restore whose index
            // has then left the caches, as a pool restored at start-up and loaded later meets it.
            double loadSeconds = 1.0e30;
            for (int round = 0; round < ovra::bench::rounds(); ++round)
            {
                pool.getDataProvider()->restorePool (new juce::MemoryInputStream (data, true));
                evictCaches();
                loadSeconds = juce::jmin (loadSeconds, ovra::bench::timed ([&] { pool.loadAllEmbeddedFiles(); }));
            }

            if (pool.getNumLoadedFiles() != n)
                ovra::bench::failLoudly ("PoolLookupBench", "the pool loaded " + juce::String (pool.getNumLoadedFiles()) + " of " + juce::String (n));

            std::vector<ovra::PoolReference> refs;
            std::unordered_map<juce::int64, int> peer;

            for (int i = 0; i < n; ++i)
            {
                refs.push_back (pool.getReference (i));
                peer.emplace (refs.back().getHashCode(), i);
            }

            // Warm: each timed round looks up about 200,000 references (the whole pool several
            // times over when it is small), so the clock's resolution does not hide 1,000 entries.
            const int passes = juce::jmax (1, 200000 / n);
            int found = 0;
            const auto warm = ovra::bench::alternate (
                [&] { return ovra::bench::timed ([&] { for (int p = 0; p < passes; ++p) for (const auto& r : refs) found += pool.indexOf (r) >= 0; }); },
                [&] { return ovra::bench::timed ([&] { for (int p = 0; p < passes; ++p) for (const auto& r : refs) found += peer.count (r.getHashCode()) > 0 ? 1 : 0; }); });

            // Cold: one pass after 64 MB of other data went through the caches.
            const auto cold = ovra::bench::alternate (
                [&] { evictCaches(); return ovra::bench::timed ([&] { for (const auto& r : refs) found += pool.indexOf (r) >= 0; }); },
                [&] { evictCaches(); return ovra::bench::timed ([&] { for (const auto& r : refs) found += peer.count (r.getHashCode()) > 0 ? 1 : 0; }); });

            if (found != 2 * n * (passes + 1) * ovra::bench::rounds())
                ovra::bench::failLoudly ("PoolLookupBench", "lookups missed entries");

            const PerLookup now { warm.ours / (n * passes), warm.peer / (n * passes), cold.ours / n, cold.peer / n };

            if (n == 1000)
                first = now;

            loads.push_back (loadSeconds);

            std::printf ("RATIO pool lookup | %6d entries | load %8.2f ms | warm: %6.1f ns each (x%4.2f of 1,000), peer unordered_map %6.1f ns (x%4.2f) "
                         "| cold: %6.1f ns each (x%4.2f), peer %6.1f ns (x%4.2f) | time ratio warm %5.2f cold %5.2f\n",
                         n, loadSeconds * 1000.0, now.warm * 1.0e9, now.warm / first.warm, now.warmPeer * 1.0e9, now.warmPeer / first.warmPeer,
                         now.cold * 1.0e9, now.cold / first.cold, now.coldPeer * 1.0e9, now.coldPeer / first.coldPeer,
                         now.warm / juce::jmax (now.warmPeer, 1.0e-15), now.cold / juce::jmax (now.coldPeer, 1.0e-15));

            if (now.cold > 3.0 * first.cold)
                ovra::bench::failLoudly ("PoolLookupBench", "lookups grow faster than the pool: " + juce::String (now.cold * 1.0e9, 1)
                                                              + " ns each at " + juce::String (n) + " entries, "
                                                              + juce::String (first.cold * 1.0e9, 1) + " ns at 1,000");
        }

        // Loading must stay linear in the items: 50 times the items may take at most twice the
        // time per item (caches hold all of a small pool and little of a large one).
        const double growth = loads[2] / juce::jmax (loads[0], 1.0e-12);
        std::printf ("RATIO pool load | 1,000 / 10,000 / 50,000 items | %.2f / %.2f / %.2f ms | %.2f / %.2f / %.2f us per item "
                     "| 50,000 over 1,000: ours %.1f, goal at most %.0f (twice the time per item), ratio to goal %.2f | 50,000 over 10,000 %.2f | %s\n",
                     loads[0] * 1.0e3, loads[1] * 1.0e3, loads[2] * 1.0e3, loads[0] * 1.0e6 / 1000, loads[1] * 1.0e6 / 10000,
                     loads[2] * 1.0e6 / 50000, growth, 100.0, growth / 100.0, loads[2] / juce::jmax (loads[1], 1.0e-12),
                     growth <= 100.0 ? "linear" : "NOT LINEAR");
        std::fflush (stdout);

        if (growth > 100.0)
            ovra::bench::failLoudly ("PoolLookupBench", "loading 50,000 items takes " + juce::String (growth, 1)
                                                          + " times as long as 1,000 (at most 100)");
    }
}

BENCHMARK (PoolLookups)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace poolLookupBench
