// Export, restore and compressed text form of a processor tree of about 500 processors.
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "vq_core/processor/ProcessorState.h"

#include <benchmark/benchmark.h>

namespace processorStateBench
{

using namespace ovra;
using namespace ovra::test;

namespace
{
// root (2 internal chains with 20 leaves each) + 20 containers (2 internal chains, 20 leaves)
int countProcessors (const Processor& p)
{
    // Starts at 1 for p itself. If the internal chains count as children, the tree gives 1 + 2 +
    // 40 for the root, its chains and their leaves, plus 20 * (1 + 2 + 20) for the containers:
    // 503.
    int n = 1;
    for (int i = 0; i < p.getNumChildProcessors(); ++i)
        n += countProcessors (*p.getChildProcessor (i));
    return n;
}

std::unique_ptr<TestContainer> makeTree (MainController& mc)
{
    auto root = std::make_unique<TestContainer> (&mc, "root", 2);

    // The bound 2 is the chain count passed to the root's constructor and must change with it.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 20; ++i)
            root->internalChains[c]->handler.add (new TestLeaf (&mc, "mod" + juce::String (c) + "_" + juce::String (i)), nullptr);

    for (int s = 0; s < 20; ++s)
    {
        auto* container = new TestContainer (&mc, "synth" + juce::String (s), 2);

        for (int i = 0; i < 20; ++i)
        {
            auto* leaf = new TestLeaf (&mc, "fx" + juce::String (s) + "_" + juce::String (i));
            // Spreads the values from 0.0 to 0.95, so the leaves of one container differ in their
            // exported state.
            leaf->setInternalAttribute (0, (float) i / 20.0f);
            container->handler.add (leaf, nullptr);
        }

        root->handler.add (container, nullptr);
    }

    return root;
}

struct BenchTree
{
    BenchTree() : root (makeTree (mc)), state (root->exportAsValueTree()) {}

    // Declared first because members are built in this order and destroyed in reverse: makeTree
    // needs the controller, the export needs the root, and the processors were given the
    // controller's address.
    TestMainController mc;
    std::unique_ptr<TestContainer> root;
    juce::ValueTree state;
};
} // namespace

static void ProcessorState_Export (benchmark::State& s)
{
    BenchTree t;

    for (auto _ : s)
        benchmark::DoNotOptimize (t.root->exportAsValueTree());

    s.counters["processors"] = countProcessors (*t.root);
}
BENCHMARK (ProcessorState_Export)->Unit (benchmark::kMillisecond);

static void ProcessorState_Restore (benchmark::State& s)
{
    BenchTree t;

    // Each restore replaces every chain child (the old ones are deleted through the dispatcher,
    // at once here because the benchmark thread is the message thread).
    for (auto _ : s)
    {
        // The state was exported from this same tree, so every round restores the same structure
        // and does equal work.
        auto r = ProcessorState::restore (*t.root, t.state);
        if (r.failed())
            s.SkipWithError (r.getErrorMessage().toRawUTF8());
    }

    // Counted after the restores, so the number describes the rebuilt tree.
    s.counters["processors"] = countProcessors (*t.root);
}
BENCHMARK (ProcessorState_Restore)->Unit (benchmark::kMillisecond);

static void ProcessorState_Base64Encode (benchmark::State& s)
{
    BenchTree t;
    // Lives outside the loop so that the last encoding is still there for the character count.
    juce::String text;

    for (auto _ : s)
        benchmark::DoNotOptimize (text = ProcessorState::getBase64String (t.state));

    s.counters["chars"] = text.length();
}
BENCHMARK (ProcessorState_Base64Encode)->Unit (benchmark::kMillisecond);

static void ProcessorState_Base64Decode (benchmark::State& s)
{
    BenchTree t;
    // Encoded once up front, which leaves only the decoding in the timed loop.
    auto text = ProcessorState::getBase64String (t.state);

    for (auto _ : s)
        benchmark::DoNotOptimize (ProcessorState::readBase64String (text));
}
BENCHMARK (ProcessorState_Base64Decode)->Unit (benchmark::kMillisecond);
} // namespace processorStateBench
