// The cost of the mono2stereo and peak nodes in a script effect's network, rendered through the
// network's audio entry on stereo blocks of 512 samples at 44.1 kHz, beside the same work written
// by hand in C++: the copy of the left channel over the right, the peak search over both
// channels, and the two in a row. Both sides copy in and render the same blocks (compared before
// timing, and the hand peak against the node's) and alternate round after round; one "RATIO" line
// per network gives the medians of the CPU time per block (1000 blocks per measurement) and
// node / hand.
#include "bench/support/BlockTiming.h"
#include "tests/vq_modules/effects/EffectTestRig.h"

#include "nodegraph/containers/ChainNode.h"
#include "scripting/processors/ScriptEffects.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/core/PeakNode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace Mono2StereoPeakBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int blocksPerMeasurement = 1000;
constexpr const char* program = "vq_modules_bench";

struct Setup
{
    const char* name;
    bool copy, peak;
};

constexpr Setup setups[] = { { "mono2stereo", true, false }, { "peak", false, true }, { "mono2stereo then peak", true, true } };

/** A script effect whose network holds the nodes of the setup, in a row. */
struct NodeSide
{
    explicit NodeSide (const Setup& s) : rig (sampleRate, blockSize)
    {
        fx = new ovra::JavascriptMasterEffect (&rig.mc, "fx");
        rig.chain().getHandler()->add (fx, nullptr);
        fx->snippetAt (ovra::JavascriptMasterEffect::onInit)->replaceText ("const var n = Engine.createDspNetwork(\"bench\");\n");
        bool compiled = false;
        fx->requestCompile ([&compiled] (const ovra::JavascriptProcessor::CompileOutcome& o) { compiled = o.result.wasOk(); });
        network = fx->getActiveNetwork();

        if (! compiled || network == nullptr)
            ovra::bench::failLoudly (program, "the script effect made no network");

        if (s.copy)
            add ("m", "core.mono2stereo");

        if (s.peak)
            peak = dynamic_cast<OvraDspNodeBase<core::peak>*> (add ("p", "core.peak"));

        network->prepareToPlay (sampleRate, blockSize);
    }

    NodeBase* add (const char* id, const char* path)
    {
        juce::ValueTree tree ("Node");
        tree.setProperty (PropertyIds::ID, id, nullptr);
        tree.setProperty (PropertyIds::FactoryPath, path, nullptr);
        auto* node = network->createNodesFromTree (true, tree, true);

        if (node == nullptr)
            ovra::bench::failLoudly (program, juce::String (path) + " makes no node");

        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);
        return node;
    }

    void render (juce::AudioSampleBuffer& b) { network->process (b, &events); }

    double lastPeak() const { return peak != nullptr ? peak->getObject().getPeakValue() : 0.0; }

    ovra::test::EffectRig rig;
    ovra::JavascriptMasterEffect* fx = nullptr;
    DspNetwork* network = nullptr;
    OvraDspNodeBase<core::peak>* peak = nullptr;
    ovra::OvraEventBuffer events;
};

/** The same work as plain loops. */
struct HandSide
{
    explicit HandSide (const Setup& s) : setup (s) {}

    void render (juce::AudioSampleBuffer& b)
    {
        if (setup.copy)
            juce::FloatVectorOperations::copy (b.getWritePointer (1), b.getReadPointer (0), blockSize);

        if (setup.peak)
        {
            float m = 0.0f;

            for (int c = 0; c < numChannels; ++c)
            {
                const auto r = juce::FloatVectorOperations::findMinAndMax (b.getReadPointer (c), blockSize);
                m = juce::jmax (m, std::abs (r.getStart()), std::abs (r.getEnd()));
            }

            peak = m;
        }
    }

    double lastPeak() const { return (double) peak; }

    const Setup setup;
    float peak = 0.0f;
};

/** Left and right different, so that a copy shows. */
void fill (juce::AudioSampleBuffer& b, juce::int64 start)
{
    b.setSize (numChannels, blockSize, false, false, true);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, (float) (0.7 * std::sin ((0.0013 + 0.0009 * c) * (double) (start + i)) * std::sin (0.00007 * (double) (start + i))));
}

void compare (benchmark::State& benchState)
{
    const auto& setup = setups[benchState.range (0)];
    NodeSide ours (setup);
    HandSide hand (setup);
    juce::AudioSampleBuffer a, b;
    juce::int64 position = 0;

    for (int i = 0; i < 100; ++i)
    {
        fill (a, position);
        fill (b, position);
        ours.render (a);
        hand.render (b);
        position += blockSize;

        for (int c = 0; c < numChannels; ++c)
            for (int s = 0; s < blockSize; ++s)
                if (a.getSample (c, s) != b.getSample (c, s))
                    ovra::bench::failLoudly (program, juce::String ("the ") + setup.name + " network and the hand loop differ");

        if (ours.lastPeak() != hand.lastPeak())
            ovra::bench::failLoudly (program, juce::String ("the ") + setup.name + " network's peak differs from the hand loop's");
    }

    std::vector<juce::AudioSampleBuffer> sources (64);

    for (size_t i = 0; i < sources.size(); ++i)
        fill (sources[i], position + (juce::int64) i * blockSize);

    auto measure = [&] (auto& side, juce::AudioSampleBuffer& block)
    { return ovra::bench::secondsPerCopiedBlock (side, block, blocksPerMeasurement, sources); };

    const auto m = ovra::bench::alternate ([&] { return measure (ours, a); }, [&] { return measure (hand, b); });
    const double ratio = ovra::bench::iterationTimeAndRatio (benchState, m, blocksPerMeasurement);
    std::printf ("RATIO %s, script effect network, %d stereo samples | network %8.3f us, hand %8.3f us, network/hand %5.2f\n", setup.name,
                 blockSize, m.ours * 1.0e6, m.peer * 1.0e6, ratio);
}
} // namespace Mono2StereoPeakBench

BENCHMARK (Mono2StereoPeakBench::compare)->Arg (0)->Arg (1)->Arg (2)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
