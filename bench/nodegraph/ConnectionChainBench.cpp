// A connection's value chain (SubtractFromOne, a skewed range, Add into a parameter record with
// its setter) as the connection builds it from steps, run where chains run on the audio thread
// (a modulation source's values, queued values of the root's parameters): on the thread that
// renders the parameter's network and holds its lock. Beside it the same work written out by
// hand in one function. Both sides take the same 4096 values and must leave the same sum in their
// setters; rounds of the two alternate. The "RATIO" line gives the medians of the CPU time per
// value and the median of the rounds' ratios chain / hand. The goal: the chain within 1.3 times
// the hand-written code; a miss, or a side that took no time, prints "GOAL MISSED" and fails the
// run.
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"

#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/core/RenderingLockMark.h"
#include "nodegraph/parameters/ConnectionSteps.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

namespace ConnectionChainBench
{
using namespace vennet;

constexpr double goal = 1.3;

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
};

void compare (benchmark::State& state)
{
    const juce::NormalisableRange<double> range (20.0, 20000.0, 0.0, 0.3);
    std::vector<double> values (4096);

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 0.5 + 0.6 * std::sin (0.01 * (double) i);

    juce::ValueTree tree ("Parameter");
    tree.setProperty ("ID", "Gain", nullptr);
    tree.setProperty ("Value", 0.25, nullptr);
    // A parameter of the network's root node; the network renders nothing else meanwhile.
    Holder holder;
    auto* network = holder.findOrCreateNetwork ("bench");

    if (network == nullptr || network->getRootNode() == nullptr)
        ovra::bench::failLoudly ("nodegraph_bench", "no network with a root node for the connection chain");

    NodeBase::Parameter::Ptr parameter (new NodeBase::Parameter (network->getRootNode(), tree));

    double chainSum = 0.0;
    parameter->replaceCallback ([&chainSum] (double v) { chainSum += v; });
    const auto chain = connection::makeConversionSteps (PropertyIds::SubtractFromOne, range, false,
                                                        connection::makeOperationStep (parameter, ConnectionBase::Add));

    // The same lambdas, called one after the other, on a record of plain doubles.
    double base = 0.25, offset = 0.0, multiplier = 1.0, result = 0.0;
    double handSum = 0.0;
    const auto subtract = [] (double v) { return juce::jlimit (0.0, 1.0, 1.0 - v); };
    const auto mapped = [&range] (double v) { return range.convertFrom0to1 (v); };
    const auto add = [&] (double v)
    {
        const double next = (base + v) * multiplier;

        if (! std::isfinite (next))
            return;

        offset = v;

        if (std::exchange (result, next) != next)
            handSum += next;
    };

    // As DspNetwork::process holds the lock and marks the thread around a block.
    const auto runChain = [&]
    {
        const juce::ScopedLock sl (network->getNetworkLock());
        const RenderingLockMark mark (network);

        for (double v : values)
            chain (v);
    };
    const auto runHand = [&] { for (double v : values) add (mapped (subtract (v))); };

    // Sizing the measurement runs the hand-written side once: the chain runs once as well, so
    // both have handed on the same values at the end.
    const int repetitions = ovra::bench::repetitionsFor (runHand);
    runChain();
    ovra::bench::Medians m;

    // A round of about 20 ms a side in ten slices that the two take in turns, so that a change in
    // the machine's speed within the round falls on both.
    constexpr int slices = 10;
    const int perSlice = juce::jmax (1, repetitions / slices);

    for (auto _ : state)
    {
        m = ovra::bench::alternateInSlices (slices, [&] (int) { return ovra::bench::timed (runChain, perSlice) / slices; },
                                            [&] (int) { return ovra::bench::timed (runHand, perSlice) / slices; });
        state.SetIterationTime (m.ours);
    }

    benchmark::DoNotOptimize (offset);

    if (std::abs (chainSum - handSum) > 1e-6 * std::abs (handSum))
        ovra::bench::failLoudly ("nodegraph_bench", "the chain and the hand-written steps handed on different values");

    const double perValue = (double) values.size();
    // The rounds' own ratios: the machine here changes speed by up to twice, and one change in
    // the middle of the rounds put the two medians at different speeds (0.81 in a run whose
    // other rounds gave 1.14 to 1.17).
    const double ratio = m.ratio;
    state.counters["ratio"] = ratio;
    std::printf ("RATIO connection chain (SubtractFromOne, range, Add) | per value: chain %7.2f ns, by hand %7.2f ns, chain/hand %5.2f, "
                 "goal <= %.2f\n",
                 m.ours / perValue * 1.0e9, m.peer / perValue * 1.0e9, ratio, goal);

    if (! (m.ours > 0.0 && m.peer > 0.0) || ratio > goal)
        ovra::bench::missGoal ("nodegraph_bench", "the connection chain took " + juce::String (ratio, 2) + " times the hand-written steps (goal: "
                                                      + juce::String (goal, 2) + ")");
}
} // namespace ConnectionChainBench

BENCHMARK (ConnectionChainBench::compare)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
