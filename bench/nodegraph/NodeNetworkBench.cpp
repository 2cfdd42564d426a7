// A network of typical nodes against the same DSP objects called in a hand-written loop, stereo
// at 44.1 kHz in blocks of 512 and 64 samples. The network: a chain holding an envelope-like
// source, an oscillator and a split of a one-pole low-pass and a smoothed gain, the source
// modulating the gain through a modulation target. The loop runs the same objects in the same
// order and hands the envelope's value to the gain itself. Both sides render the same blocks
// (the output is compared sample by sample), and rounds of the two alternate; the "RATIO" lines
// give the mean and the worst block time (CPU time of this thread) as network / loop. The goal is
// a mean within 1.5 times the loop at 512 samples; rendering through the network must allocate
// nothing (allocation counter).
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "nodegraph/containers/ParallelNode.h"
#include "tests/nodegraph/support/TestNodes.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace NodeNetworkBench
{
using namespace vennet;
using namespace vennet::test;

constexpr double sampleRate = 44100.0;
constexpr int numChannels = 2;

/** A sine at "Frequency", the same value in every channel. */
struct Oscillator : public OvraDspBase
{
    static constexpr bool emitsModulation = false;
    static juce::Identifier getStaticId() { return "bench_osc"; }

    void addParameters (ParameterDataArray& data) override
    {
        ParameterData p ("Frequency", { 20.0, 20000.0 });
        p.setDefaultValue (220.0);
        p.setCallback ([this] (double f) { increment = juce::MathConstants<double>::twoPi * f / sampleRate; });
        data.add (p);
    }

    void process (ProcessBlockData& d) noexcept
    {
        for (int i = 0; i < d.numSamples; ++i)
        {
            const auto v = (float) std::sin (phase);
            phase = std::fmod (phase + increment, juce::MathConstants<double>::twoPi);

            for (int c = 0; c < d.numChannels; ++c)
                d.data[c][i] = v;
        }
    }

    void reset() noexcept { phase = 0.0; }

    double phase = 0.0, increment = 0.0;
};

/** y += a (x - y) per channel. */
struct OnePole : public OvraDspBase
{
    static constexpr bool emitsModulation = false;
    static juce::Identifier getStaticId() { return "bench_lp"; }

    void addParameters (ParameterDataArray& data) override
    {
        ParameterData p ("Coefficient", { 0.0, 1.0 });
        p.setDefaultValue (0.2);
        p.setCallback ([this] (double a) { coefficient = (float) a; });
        data.add (p);
    }

    void process (ProcessBlockData& d) noexcept
    {
        for (int c = 0; c < juce::jmin (d.numChannels, 16); ++c)
        {
            auto& y = state[(size_t) c];

            for (int i = 0; i < d.numSamples; ++i)
                d.data[c][i] = y = y + coefficient * (d.data[c][i] - y);
        }
    }

    void reset() noexcept { state.fill (0.0f); }

    float coefficient = 0.2f;
    std::array<float, 16> state {};
};

/** A gain that ramps to each new "Gain" over 20 ms. */
struct SmoothedGain : public OvraDspBase
{
    static constexpr bool emitsModulation = false;
    static juce::Identifier getStaticId() { return "bench_gain"; }

    SmoothedGain() { gain.reset (sampleRate, 0.02); }

    void addParameters (ParameterDataArray& data) override
    {
        ParameterData p ("Gain", { 0.0, 1.0 });
        p.setDefaultValue (1.0);
        p.setCallback ([this] (double g) { gain.setTargetValue ((float) g); });
        data.add (p);
    }

    void process (ProcessBlockData& d) noexcept
    {
        for (int i = 0; i < d.numSamples; ++i)
        {
            const float g = gain.getNextValue();

            for (int c = 0; c < d.numChannels; ++c)
                d.data[c][i] *= g;
        }
    }

    void reset() noexcept { gain.setCurrentAndTargetValue (gain.getTargetValue()); }

    juce::SmoothedValue<float> gain { 1.0f };
};

/** An attack-release envelope whose gate toggles every 40 blocks; emits its value once per
    block. Leaves the audio as it is. */
struct Envelope : public OvraDspBase
{
    static constexpr bool emitsModulation = true;
    static juce::Identifier getStaticId() { return "bench_env"; }

    void initialise (NodeBase* n) override { source = dynamic_cast<ModulationSourceNode*> (n); }
    void addParameters (ParameterDataArray&) override {}

    void process (ProcessBlockData& d) noexcept
    {
        if (++blocks % 40 == 0)
            gate = ! gate;

        const double target = gate ? 1.0 : 0.0;
        const double coefficient = gate ? 0.002 : 0.0005;

        for (int i = 0; i < d.numSamples; ++i)
            value += (target - value) * coefficient;

        if (source != nullptr)
            source->emitModulationValue (value, d.numSamples);
    }

    void reset() noexcept {}

    ModulationSourceNode* source = nullptr;
    double value = 0.0;
    int blocks = 0;
    bool gate = true;
};

class BenchFactory : public NodeFactory
{
public:
    explicit BenchFactory (DspNetwork* n) : NodeFactory (n)
    {
        addRegistration (monoNodes, makeRegistration<WrappedTestNode<Oscillator>>());
        addRegistration (monoNodes, makeRegistration<WrappedTestNode<OnePole>>());
        addRegistration (monoNodes, makeRegistration<WrappedTestNode<SmoothedGain>>());
        addRegistration (monoNodes, makeRegistration<WrappedTestNode<Envelope>>());
    }

    juce::Identifier getId() const override { return "bench"; }
    static NodeFactory* create (DspNetwork* n) { return new BenchFactory (n); }
};

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
};

/** The network side: env, osc and split { lp, amp } in the root chain, env modulating amp. */
struct NetworkSide
{
    explicit NetworkSide (int blockSize)
    {
        NodeFactoryRegistry::registerLibraryFactory (&BenchFactory::create);
        network = holder.findOrCreateNetwork ("bench");
        auto& root = *dynamic_cast<NodeContainer*> (network->getRootNode());

        auto make = [this] (const char* path, const char* id) { return dynamic_cast<NodeBase*> (network->create (path, id).getObject()); };
        auto* env = make ("bench.bench_env", "env");
        auto* osc = make ("bench.bench_osc", "osc");
        auto* split = make ("container.split", "sp");
        auto* lp = make ("bench.bench_lp", "lp");
        amp = make ("bench.bench_gain", "amp");

        if (env == nullptr || osc == nullptr || split == nullptr || lp == nullptr || amp == nullptr)
            ovra::bench::failLoudly ("nodegraph_bench", "a node of the benchmark network could not be made");

        root.addNode (env);
        root.addNode (osc);
        root.addNode (split);
        dynamic_cast<NodeContainer*> (split)->addNode (lp);
        dynamic_cast<NodeContainer*> (split)->addNode (amp);

        if (amp->getParameter (0)->addConnectionFrom ("env").getObject() == nullptr)
            ovra::bench::failLoudly ("nodegraph_bench", "the envelope could not be connected to the gain");

        network->prepareToPlay (sampleRate, blockSize);
    }

    ~NetworkSide() { NodeFactoryRegistry::unregisterLibraryFactory (&BenchFactory::create); }

    void render (juce::AudioSampleBuffer& b) { network->process (b, nullptr); }

    Holder holder;
    DspNetwork* network = nullptr;
    NodeBase* amp = nullptr;
};

/** The loop side: the same objects in the same order, the split by hand. */
struct LoopSide
{
    explicit LoopSide (int blockSize) : copy (numChannels, blockSize)
    {
        for (auto* o : std::initializer_list<OvraDspBase*> { &osc, &lp, &amp })
        {
            ParameterDataArray list;
            o->addParameters (list);

            for (auto& p : list)
                p.callback (p.defaultValue);
        }
    }

    void render (juce::AudioSampleBuffer& b)
    {
        ProcessBlockData d;
        d.data = const_cast<float**> (b.getArrayOfWritePointers());
        d.numChannels = b.getNumChannels();
        d.numSamples = b.getNumSamples();

        env.process (d);
        amp.gain.setTargetValue ((float) juce::jlimit (0.0, 1.0, env.value));
        osc.process (d);

        for (int c = 0; c < numChannels; ++c)
            copy.copyFrom (c, 0, b, c, 0, d.numSamples);

        lp.process (d);
        auto second = d;
        second.data = const_cast<float**> (copy.getArrayOfWritePointers());
        amp.process (second);
        d.add (second);
    }

    Envelope env;
    Oscillator osc;
    OnePole lp;
    SmoothedGain amp;
    juce::AudioSampleBuffer copy;
};

struct BlockTimes
{
    double total = 0.0, worst = 0.0;
    int blocks = 0;

    void add (double t)
    {
        total += t;
        worst = juce::jmax (worst, t);
        ++blocks;
    }

    double mean() const { return blocks > 0 ? total / blocks : 0.0; }
};

void compare (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const int blocksPerRound = (int) (sampleRate * 2.0) / blockSize;

    NetworkSide net (blockSize);
    LoopSide loop (blockSize);
    juce::AudioSampleBuffer a (numChannels, blockSize), b (numChannels, blockSize);
    BlockTimes ours, peer;
    int allocations = 0;
    float worstDifference = 0.0f;

    // One unmeasured second first (the first blocks touch memory for the first time); both sides
    // render it, so they stay in step.
    for (int i = 0; i < blocksPerRound / 2; ++i)
    {
        net.render (a);
        loop.render (b);
    }

    for (auto _ : state)
    {
        for (int round = 0; round < ovra::bench::rounds(); ++round)
        {
            for (int i = 0; i < blocksPerRound; ++i)
            {
                a.clear();
                b.clear();

                {
                    const ovra::test::ScopedAllocationCount count;
                    const double t0 = ovra::bench::threadSeconds();
                    net.render (a);
                    ours.add (ovra::bench::threadSeconds() - t0);
                    allocations += ovra::test::allocationCount.load();
                }

                const double t0 = ovra::bench::threadSeconds();
                loop.render (b);
                peer.add (ovra::bench::threadSeconds() - t0);

                for (int c = 0; c < numChannels; ++c)
                    for (int s = 0; s < blockSize; ++s)
                        worstDifference = juce::jmax (worstDifference, std::abs (a.getSample (c, s) - b.getSample (c, s)));
            }
        }

        state.SetIterationTime (ours.total);
    }

    if (worstDifference > 1.0e-5f)
        ovra::bench::failLoudly ("nodegraph_bench", "the network and the loop rendered different audio (" + juce::String (worstDifference) + ")");

    if (allocations != 0)
        ovra::bench::missGoal ("nodegraph_bench", "rendering the network allocated " + juce::String (allocations) + " times");

    const double meanRatio = ours.mean() / peer.mean();
    const double worstRatio = ours.worst / peer.worst;
    state.counters["mean_ratio"] = meanRatio;
    state.counters["worst_ratio"] = worstRatio;
    std::printf ("RATIO node network, %d samples | mean block: network %8.2f us, loop %8.2f us, network/loop %5.2f | "
                 "worst block: network %8.2f us, loop %8.2f us, network/loop %5.2f | allocations %d\n",
                 blockSize, ours.mean() * 1.0e6, peer.mean() * 1.0e6, meanRatio, ours.worst * 1.0e6, peer.worst * 1.0e6, worstRatio,
                 allocations);

    if (blockSize == 512 && meanRatio > 1.5)
        ovra::bench::missGoal ("nodegraph_bench", "the network's mean block at 512 samples took " + juce::String (meanRatio, 2)
                                                      + " times the loop's (aim: 1.5)");
}
} // namespace NodeNetworkBench

BENCHMARK (NodeNetworkBench::compare)->Arg (512)->Arg (64)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
