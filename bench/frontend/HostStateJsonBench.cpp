// A host state whose interface holds a control value of 400,000 JSON keys (8 MB), handed to the
// plug-in's setStateInformation as a host restores a project. Beside it the peer: one read of
// the same value by the bounded JSON reader, the least a restore that reads the value costs. The
// RATIO line gives both; a restore that takes 2 s or more fails the run.

#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "bench/support/ScopedBenchHome.h"
#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "vq_core/notification/text/BoundedJson.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace hostStateJsonBench
{
using namespace ovra;

namespace
{
constexpr int numKeys = 400000;
constexpr double goalSeconds = 2.0;

juce::String objectOfManyKeys()
{
    std::string text = "{";

    for (int i = 0; i < numKeys; ++i)
        text += (i > 0 ? ",\"k" : "\"k") + std::to_string ((i * 7919LL) % numKeys) + "\":" + std::to_string (i);

    text += "}";
    return juce::String (text);
}

void RestoreStateOf400000JsonKeys (benchmark::State& state)
{
    const bench::ScopedBenchHome home;
    std::unique_ptr<FrontendProcessor> p (createFrontendProcessorFromEmbeddedData());
    p->prepareToPlay (44100.0, 512);

    juce::MemoryBlock original;
    p->getStateInformation (original);
    auto tree = juce::ValueTree::readFromData (original.getData(), original.getSize());
    auto controls = tree.getChildWithName ("InterfaceData").getChild (0);
    auto pad = controls.getChildWithProperty ("id", "Pad");

    if (! pad.isValid())
        bench::failLoudly ("frontend_bench", "the product's interface has no control \"Pad\"");

    const auto json = objectOfManyKeys();
    pad.setProperty ("value", "JSON" + json, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    const auto chunk = out.getMemoryBlock();

    bench::Medians m;

    for (auto _ : state)
        m = bench::alternate ([&] { return bench::timed ([&] { p->setStateInformation (chunk.getData(), (int) chunk.getSize()); }); },
                              [&] { return bench::timed ([&] { juce::var v; BoundedJson::parse (json, v); }); });

    // The value arrived whole.
    juce::MemoryBlock back;
    p->getStateInformation (back);
    const auto saved = juce::ValueTree::readFromData (back.getData(), back.getSize())
                           .getChildWithName ("InterfaceData")
                           .getChild (0)
                           .getChildWithProperty ("id", "Pad")["value"]
                           .toString();

    if (! saved.startsWith ("JSON{\"k0\": 0, \"k7919\": 1, "))
        bench::failLoudly ("frontend_bench", "the restored value is not the stored one: " + saved.substring (0, 40));

    state.counters["restore_ms"] = m.ours * 1.0e3;
    state.counters["one_read_ms"] = m.peer * 1.0e3;
    std::printf ("\n");
    bench::printPeerConfiguration ("one read", "the bounded JSON reader reading the stored value once",
                                   "a restore reads the value at least once");
    std::printf ("RATIO host state of %d JSON keys | restore %8.1f ms | one read %8.1f ms | reads %.2f | goal under %.0f ms | %s\n",
                 numKeys, m.ours * 1.0e3, m.peer * 1.0e3, m.ours / m.peer, goalSeconds * 1.0e3,
                 m.ours < goalSeconds ? "met" : "MISSED");
    std::fflush (stdout);

    if (m.ours >= goalSeconds)
        bench::failLoudly ("frontend_bench", "a host state of 400,000 JSON keys takes " + juce::String (m.ours, 2) + " s (goal under 2 s)");
}

const bool hostStateJsonRegistered = []
{
    benchmark::RegisterBenchmark ("HostState/RestoreStateOf400000JsonKeys", RestoreStateOf400000JsonKeys)
        ->Iterations (1)
        ->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
} // namespace hostStateJsonBench
