// The cost of the peak and table nodes: a script effect's network holding one of them, rendered
// through the network's audio entry on stereo blocks of 512 samples at 44.1 kHz, beside the same
// work written by hand (the peak search over both channels; for the table also the look-up of
// that peak between two entries of a 512-entry table and the block filled with the value). Both
// sides copy in and render the same blocks (compared before timing) and alternate round after
// round; one "RATIO" line per node gives the medians of the CPU time per block (1000 blocks per
// measurement) and node / hand.
#include "bench/support/BlockTiming.h"
#include "tests/vq_modules/effects/EffectTestRig.h"

#include "nodegraph/containers/ChainNode.h"
#include "scripting/processors/ScriptEffects.h"
#include "vq_core/data/SampleLookupTable.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace ModulationSourceNodesBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int blocksPerMeasurement = 1000;

struct NodeSide
{
    explicit NodeSide (const char* path) : rig (sampleRate, blockSize)
    {
        fx = new ovra::JavascriptMasterEffect (&rig.mc, "fx");
        rig.chain().getHandler()->add (fx, nullptr);
        fx->getOrCreateTableData (0);
        dynamic_cast<ovra::SampleLookupTable*> (fx->getTable (0))->addTablePoint (0.4f, 0.8f);

        fx->snippetAt (ovra::JavascriptMasterEffect::onInit)->replaceText ("const var n = Engine.createDspNetwork(\"bench\");\n");
        bool compiled = false;
        fx->requestCompile ([&compiled] (const ovra::JavascriptProcessor::CompileOutcome& o) { compiled = o.result.wasOk(); });
        network = fx->getActiveNetwork();

        if (! compiled || network == nullptr)
            ovra::bench::failLoudly ("vq_modules_bench", "the script effect made no network");

        juce::ValueTree tree ("Node");
        tree.setProperty (PropertyIds::ID, "n", nullptr);
        tree.setProperty (PropertyIds::FactoryPath, path, nullptr);
        auto* node = network->createNodesFromTree (true, tree, true);

        if (node == nullptr)
            ovra::bench::failLoudly ("vq_modules_bench", juce::String (path) + " makes no node");

        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);
        network->prepareToPlay (sampleRate, blockSize);
    }

    void render (juce::AudioSampleBuffer& b) { network->process (b, &events); }

    ovra::test::EffectRig rig;
    ovra::JavascriptMasterEffect* fx = nullptr;
    DspNetwork* network = nullptr;
    ovra::OvraEventBuffer events;
};

struct HandSide
{
    HandSide (bool lookUp, const ovra::SampleLookupTable& t) : table (lookUp ? &t : nullptr) {}

    void render (juce::AudioSampleBuffer& b)
    {
        float peak = 0.0f;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto r = juce::FloatVectorOperations::findMinAndMax (b.getReadPointer (c), blockSize);
            peak = juce::jmax (peak, std::abs (r.getStart()), std::abs (r.getEnd()));
        }

        lastPeak = peak;

        if (table == nullptr)
            return;

        const double x = juce::jlimit (0.0, 1.0, (double) peak) * 512.0;
        float v;

        if (x >= 511.0)
        {
            v = table->getTableValue (511);
        }
        else
        {
            const int i = (int) x;
            const float f = (float) x - (float) i;
            v = (1.0f - f) * table->getTableValue (i) + f * table->getTableValue (i + 1);
        }

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), v, blockSize);
    }

    const ovra::SampleLookupTable* table;
    float lastPeak = 0.0f;
};

void fill (juce::AudioSampleBuffer& b, juce::int64 start)
{
    b.setSize (numChannels, blockSize, false, false, true);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, (float) (0.7 * std::sin (0.0013 * (double) (start + i) + c) * std::sin (0.00007 * (double) (start + i))));
}

void compare (benchmark::State& benchState)
{
    const bool isTable = benchState.range (0) == 1;
    const char* name = isTable ? "table" : "peak";
    NodeSide ours (isTable ? "core.table" : "core.peak");
    HandSide hand (isTable, *dynamic_cast<ovra::SampleLookupTable*> (ours.fx->getTable (0)));
    juce::AudioSampleBuffer a, b;
    juce::int64 position = 0;

    const float worstDifference = ovra::bench::worstDifference (ours, hand, a, b, 100, blockSize, position, fill);

    if (worstDifference > 1.0e-6f)
        ovra::bench::failLoudly ("vq_modules_bench", juce::String ("the ") + name + " node and the hand loop differ (" + juce::String (worstDifference) + ")");

    // 64 different blocks, copied in before each render on both sides (the table node overwrites
    // its block), so the table node meets new peaks; the copy costs both sides the same.
    std::vector<juce::AudioSampleBuffer> sources (64);

    for (size_t i = 0; i < sources.size(); ++i)
        fill (sources[i], position + (juce::int64) i * blockSize);

    auto measure = [&] (auto& side, juce::AudioSampleBuffer& block)
    { return ovra::bench::secondsPerCopiedBlock (side, block, blocksPerMeasurement, sources); };

    const auto m = ovra::bench::alternate ([&] { return measure (ours, a); }, [&] { return measure (hand, b); });
    const double ratio = ovra::bench::iterationTimeAndRatio (benchState, m, blocksPerMeasurement);
    std::printf ("RATIO %s node, script effect network, %d stereo samples | node %8.3f us, hand %8.3f us, node/hand %5.2f\n", name, blockSize,
                 m.ours * 1.0e6, m.peer * 1.0e6, ratio);
}
} // namespace ModulationSourceNodesBench

BENCHMARK (ModulationSourceNodesBench::compare)->Arg (0)->Arg (1)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
