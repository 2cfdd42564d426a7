// Loading and looking up 1,000, 10,000 and 50,000 entries of one pool: every embedded item of a
// restored pool loaded (each load first looks its reference up), then every entry looked up once.
// The peer is a std::unordered_map from the same hash codes to indices, the best a lookup can do.
// Printed beside each count: the load time, the lookup time per entry for the pool and the peer.
// The lookups must grow linearly: when the time per lookup at 50,000 entries is more than four
// times that at 1,000 (as a scan per lookup would make it), the program fails.

#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "pools/SharedPool.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unordered_map>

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

void PoolLookups (benchmark::State& state)
{
    BenchController mc;
    double perLookupAtFirst = 0.0;

    ovra::bench::printPeerConfiguration ("std::unordered_map", "from the entries' hash codes to indices, filled before the clock starts",
                                         "a hash map from the very codes the pool looks up is the best a lookup can do");

    for (auto _ : state)
    {
        for (const int n : { 1000, 10000, 50000 })
        {
            ovra::TextFilePool pool (&mc, nullptr);
            pool.getDataProvider()->restorePool (new juce::MemoryInputStream (poolData (n), true));

            const auto loadSeconds = ovra::bench::timed ([&] { pool.loadAllEmbeddedFiles(); });

            if (pool.getNumLoadedFiles() != n)
                ovra::bench::failLoudly ("PoolLookupBench", "the pool loaded " + juce::String (pool.getNumLoadedFiles()) + " of " + juce::String (n));

            std::vector<ovra::PoolReference> refs;
            std::unordered_map<juce::int64, int> peer;

            for (int i = 0; i < n; ++i)
            {
                refs.push_back (pool.getReference (i));
                peer.emplace (refs.back().getHashCode(), i);
            }

            int found = 0;
            const auto medians = ovra::bench::alternate (
                [&] { return ovra::bench::timed ([&] { for (const auto& r : refs) found += pool.indexOf (r) >= 0; }); },
                [&] { return ovra::bench::timed ([&] { for (const auto& r : refs) found += peer.count (r.getHashCode()) > 0 ? 1 : 0; }); });

            if (found != 2 * n * ovra::bench::rounds())
                ovra::bench::failLoudly ("PoolLookupBench", "lookups missed entries");

            const auto perLookup = medians.ours / n;
            std::printf ("RATIO pool lookup | %6d entries | load %8.2f ms | lookup all %8.3f ms (%6.1f ns each) | peer unordered_map %8.3f ms (%6.1f ns each) | time ratio %5.2f\n",
                         n, loadSeconds * 1000.0, medians.ours * 1000.0, perLookup * 1.0e9, medians.peer * 1000.0,
                         medians.peer / n * 1.0e9, medians.ours / juce::jmax (medians.peer, 1.0e-12));

            if (n == 1000)
                perLookupAtFirst = perLookup;
            else if (perLookup > 4.0 * perLookupAtFirst + 50.0e-9)
                ovra::bench::failLoudly ("PoolLookupBench", "lookups grow faster than the pool: " + juce::String (perLookup * 1.0e9, 1)
                                                              + " ns each at " + juce::String (n) + " entries");
        }
    }
}

BENCHMARK (PoolLookups)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace poolLookupBench
