// Restoring a stored network of "core.gain" nodes under the root chain, through the holder's
// read of a state, as a host restore does: n nodes that all carry the ID "g" (each build gives
// the next free "g<number>") and n nodes with distinct IDs, for n = 1000 and 5000. One line per
// size gives the median CPU time of the read (the sizes alternate round by round); the goal is that 5000 nodes sharing one ID take
// at most 5.5 times as long as 1000: a restore that grows linearly with the network. The half above
// five is the memory's, not the restore's: a gain keeps about 10 KB, so 1000 fit in a 32 MB
// last-level cache and 5000 do not, and each node then pays for lines that come from memory
// while its instructions stay the same at both sizes. Growth as n log n would read 6.2, n squared 25.
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "nodegraph/core/DspNetwork.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <memory>

namespace NetworkRestoreBench
{
using namespace vennet;

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
};

/** A state whose one network holds n gains in its root chain. */
juce::ValueTree stateWithGains (int n, bool sharedId)
{
    Holder h;
    auto* network = h.findOrCreateNetwork ("net");
    auto tree = network->getValueTree().createCopy();
    auto nodes = tree.getChild (0).getOrCreateChildWithName (PropertyIds::Nodes, nullptr);

    for (int i = 0; i < n; ++i)
    {
        juce::ValueTree node (PropertyIds::Node);
        node.setProperty (PropertyIds::ID, sharedId ? juce::String ("g") : "g" + juce::String (i + 1), nullptr);
        node.setProperty (PropertyIds::FactoryPath, "core.gain", nullptr);
        nodes.appendChild (node, nullptr);
    }

    juce::ValueTree state ("Processor"), networks (PropertyIds::Networks);
    networks.appendChild (tree, nullptr);
    state.appendChild (networks, nullptr);
    return state;
}

/** Runs the message loop until every message queued before this call was delivered: the queue is
    first in, first out, so a message posted now comes after all of them. */
void deliverQueuedMessages()
{
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });

    for (int i = 0; i < 10000 && ! delivered->load(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    if (! delivered->load())
        ovra::bench::failLoudly ("vq_modules_bench", "the message loop did not deliver the restore's messages");
}

/** CPU seconds of one read of the state; fails loudly when the network lacks nodes. */
double restoreOnce (const juce::ValueTree& state, int expectedNodes)
{
    double seconds = 0.0;

    {
        Holder h;
        const double start = ovra::bench::threadSeconds();
        h.readNetworks (state);
        seconds = ovra::bench::threadSeconds() - start;
        auto* n = h.getActiveNetwork();

        if (n == nullptr || n->getNumNodes() != expectedNodes + 1)
            ovra::bench::failLoudly ("vq_modules_bench", "the restored network holds " + juce::String (n != nullptr ? n->getNumNodes() : 0) + " nodes");
    }

    // The messages the read queued are delivered, as a host's message loop would have done by
    // the next restore: left queued, each keeps a block alive between the freed nodes, and the
    // next read pays for a heap cut into thousands of pieces.
    deliverQueuedMessages();

    // The teardown's freed blocks are merged now, untimed: otherwise the allocator merges them
    // during the next read, which then pays for the size of the network before it.
    malloc_trim (0);
    return seconds;
}

void restore (benchmark::State& state)
{
    // Five for the nodes, a tenth more for the memory beyond the last-level cache (see the top).
    constexpr double allowedGrowth = 5.5;

    for (auto _ : state)
    {
        for (const bool shared : { true, false })
        {
            const auto smallState = stateWithGains (1000, shared);
            const auto largeState = stateWithGains (5000, shared);

            // One untimed read of each first, then both sizes alternate round by round, each on a
            // heap trimmed after the read before: a size measured only on a fresh heap (or only
            // after the other's teardown) would compare the allocator's state, not the restore.
            restoreOnce (largeState, 5000);
            restoreOnce (smallState, 1000);

            const auto m = ovra::bench::alternate ([&] { return restoreOnce (largeState, 5000); },
                                                   [&] { return restoreOnce (smallState, 1000); });
            const double small = m.peer, large = m.ours;
            const auto label = juce::String (shared ? "one shared ID" : "distinct IDs");
            std::printf ("RESTORE %s: ours 1000 gains %.1f ms, 5000 gains %.1f ms; goal: 5000 in at most %.2fx the time of 1000; ratio %.2f\n",
                         label.toRawUTF8(), small * 1000.0, large * 1000.0, allowedGrowth, large / small);

            if (shared && large > allowedGrowth * small)
                ovra::bench::missGoal ("vq_modules_bench", "5000 gains sharing one ID restore in more than " + juce::String (allowedGrowth, 1)
                                                               + " times the time of 1000");

            state.SetIterationTime (small + large);
        }
    }
}
} // namespace NetworkRestoreBench

BENCHMARK (NetworkRestoreBench::restore)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
