// The dynamics nodes' cost: a network holding one "dynamics.gate", "dynamics.comp" or
// "dynamics.limiter" node, rendered through the network's audio entry on stereo blocks of 512
// samples at 44.1 kHz, beside the same kit object driven by hand one pair at a time, and beside
// juce::dsp::Compressor (for the gate and the compressor) or juce::dsp::Limiter (for the limiter)
// on the same blocks at comparable settings (threshold -20 dB, attack 5 ms, release 50 ms, 4:1).
// Each pair alternates round after round; one "RATIO" line per pair gives the medians of the CPU
// time per block and node / peer.
#include "bench/support/PeerComparison.h"
#include "nodegraph/containers/ChainNode.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/dynamics/DynamicsNodes.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

namespace DynamicsNodesBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int blocksPerMeasurement = 400;
// Levels are in dB and times in milliseconds. The node, the kit and the JUCE processors all read
// these same constants, so a change here keeps them comparable.
constexpr double threshold = -20.0, attack = 5.0, release = 50.0, ratio = 4.0;

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
};

// The index is the kind passed to compareWith(), and compare() pairs each index with its kit type,
// so the order here and the cases there must agree.
const char* paths[] = { "dynamics.gate", "dynamics.comp", "dynamics.limiter" };

/** Loud and quiet stretches, so that every section works. */
void fill (juce::AudioSampleBuffer& b, juce::int64 start)
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
        {
            const auto n = start + i;
            // The integer division switches the level every 4410 samples (100 ms): sample 4409 is
            // still loud, 4410 is quiet. 0.8 is about -2 dB and 0.02 about -34 dB, one on each
            // side of the -20 dB threshold, so the gain keeps moving in both directions.
            const double level = (n / 4410) % 2 == 0 ? 0.8 : 0.02;
            b.setSample (c, i, (float) (level * std::sin (0.013 * (double) n + c)));
        }
}

struct NodeSide
{
    // The network is obtained from the holder, then the node is created, attached to the root
    // container and given its settings before preparation, so that rendering starts with them in
    // place.
    explicit NodeSide (int kind)
    {
        juce::ValueTree tree ("Node");
        tree.setProperty (PropertyIds::ID, "d", nullptr);
        tree.setProperty (PropertyIds::FactoryPath, paths[kind], nullptr);
        network = holder.findOrCreateNetwork ("bench");
        node = network->createNodesFromTree (true, tree, true);

        if (node == nullptr)
            ovra::bench::failLoudly ("vq_modules_bench", juce::String (paths[kind]) + " makes no node");

        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);

        // The pairs are parameter index and value. The ratio goes to all three kinds, while
        // HandSide passes it to the compressor alone; the exact comparison therefore holds only as
        // long as it does not affect the output of the gate and the limiter.
        for (auto [p, v] : { std::pair { 0, threshold }, std::pair { 1, attack }, std::pair { 2, release }, std::pair { 3, ratio } })
            node->getParameter (p)->storeVoiceValue (v);

        network->prepareToPlay (sampleRate, blockSize);
    }

    void render (juce::AudioSampleBuffer& b) { network->process (b, nullptr); }

    Holder holder;
    DspNetwork* network = nullptr;
    NodeBase* node = nullptr;
};

/** The kit object the node holds, set up and fed by hand. */
template <class K>
struct HandSide
{
    HandSide()
    {
        // The limiter takes its sample rate and times directly, the other two through getTimes(),
        // hence the branch at compile time.
        if constexpr (std::is_same_v<K, ovra::dynamics::Limiter>)
        {
            kit.setSampleRate (sampleRate);
            kit.setAttack (attack);
            kit.setRelease (release);
        }
        else
        {
            kit.getTimes().setSampleRate (sampleRate);
            kit.getTimes().setAttack (attack);
            kit.getTimes().setRelease (release);
        }

        kit.setThreshold (threshold);

        // The kit wants the inverse of the ratio the node takes: 4:1 is passed as 0.25 here and as
        // 4.0 to the node.
        if constexpr (std::is_same_v<K, ovra::dynamics::Compressor>)
            kit.setRatio (1.0 / ratio);

        // The reset follows the settings, so that processing starts from a fresh state under them.
        kit.reset();
    }

    void render (juce::AudioSampleBuffer& b)
    {
        float* l = b.getWritePointer (0);
        float* r = b.getWritePointer (1);

        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            // The kit changes both values in place and in double precision, since one gain
            // decision covers the pair. Narrowing to float happens after the call, and any other
            // rounding order could break the exact comparison with the node.
            double a = l[i], c = r[i];
            kit.processPair (a, c);
            l[i] = (float) a;
            r[i] = (float) c;
        }
    }

    K kit;
};

// Both processors are set up, but limiting picks the one that runs. The limiter gets no attack
// time because JUCE's class offers no setter for it. This side is timed only and not compared
// sample by sample, since its algorithm differs from the kit's.
struct JuceSide
{
    explicit JuceSide (bool limit) : limiting (limit)
    {
        const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };
        compressor.setThreshold ((float) threshold);
        compressor.setRatio ((float) ratio);
        compressor.setAttack ((float) attack);
        compressor.setRelease ((float) release);
        compressor.prepare (spec);
        limiter.setThreshold ((float) threshold);
        limiter.setRelease ((float) release);
        limiter.prepare (spec);
    }

    void render (juce::AudioSampleBuffer& b)
    {
        // The block refers to the buffer's own memory, so the replacing context writes the result
        // straight back into it.
        juce::dsp::AudioBlock<float> block (b);
        juce::dsp::ProcessContextReplacing<float> context (block);

        if (limiting)
            limiter.process (context);
        else
            compressor.process (context);
    }

    const bool limiting;
    juce::dsp::Compressor<float> compressor;
    juce::dsp::Limiter<float> limiter;
};

// Only the render call lies between the two clock readings; generating the signal is left out. The
// position advances by 512 per block and is kept by the caller, so successive measurements
// continue the signal instead of repeating its start.
template <class Side>
double measure (Side& side, juce::AudioSampleBuffer& block, juce::int64& position)
{
    const juce::ScopedNoDenormals noDenormals;
    double seconds = 0.0;

    for (int i = 0; i < blocksPerMeasurement; ++i)
    {
        fill (block, position);
        position += blockSize;
        const double t0 = ovra::bench::threadSeconds();
        side.render (block);
        seconds += ovra::bench::threadSeconds() - t0;
    }

    return seconds / blocksPerMeasurement;
}

// K and kind must describe the same processor: K selects the hand-driven kit, while kind selects
// the node's path and, at 2, the JUCE limiter.
template <class K>
void compareWith (benchmark::State& benchState, int kind)
{
    NodeSide ours (kind);
    HandSide<K> hand;
    JuceSide juceSide (kind == 2);
    juce::AudioSampleBuffer a (numChannels, blockSize), b (numChannels, blockSize);

    // The node and the hand loop must agree sample for sample on the same blocks.
    for (juce::int64 p = 0; p < 40 * blockSize; p += blockSize)
    {
        // 40 blocks are 20480 samples, enough to cross four level changes (at 4410, 8820, 13230
        // and 17640). Both buffers are refilled each time because rendering overwrites them.
        fill (a, p);
        fill (b, p);
        ours.render (a);
        hand.render (b);

        for (int c = 0; c < numChannels; ++c)
            for (int s = 0; s < blockSize; ++s)
                if (a.getSample (c, s) != b.getSample (c, s))
                    ovra::bench::failLoudly ("vq_modules_bench", juce::String (paths[kind]) + ": the node and its kit differ");
    }

    // The node keeps one position through both pairings, while each peer has its own. Buffer b can
    // serve both peers because measure() refills it before each render.
    juce::int64 pa = 0, pb = 0, pc = 0;
    ovra::bench::Medians byHand, byJuce;

    for (auto _ : benchState)
    {
        byHand = ovra::bench::alternate ([&] { return measure (ours, a, pa); }, [&] { return measure (hand, b, pb); });
        // The node is timed again rather than reusing the first result, so that each ratio comes
        // from rounds that alternated under the same machine conditions. Its time can thus differ
        // slightly between the two printed lines.
        byJuce = ovra::bench::alternate ([&] { return measure (ours, a, pa); }, [&] { return measure (juceSide, b, pc); });
        // The reported benchmark time comes from the pairing with the kit; the JUCE pairing shows
        // up in the counters and the printed lines.
        benchState.SetIterationTime (byHand.ours * blocksPerMeasurement);
    }

    const char* peerName = kind == 2 ? "juce::dsp::Limiter" : "juce::dsp::Compressor";
    // Both ratios fall back to 0 when the peer's time is not positive, which avoids dividing by
    // zero.
    const double handRatio = byHand.peer > 0.0 ? byHand.ours / byHand.peer : 0.0;
    const double juceRatio = byJuce.peer > 0.0 ? byJuce.ours / byJuce.peer : 0.0;
    benchState.counters["ratio_hand"] = handRatio;
    benchState.counters["ratio_juce"] = juceRatio;
    std::printf ("RATIO %s, %d stereo samples | node %8.3f us, kit by hand %8.3f us, node/hand %5.2f\n", paths[kind], blockSize,
                 byHand.ours * 1.0e6, byHand.peer * 1.0e6, handRatio);
    std::printf ("RATIO %s, %d stereo samples | node %8.3f us, %s %8.3f us, node/juce %5.2f\n", paths[kind], blockSize, byJuce.ours * 1.0e6,
                 peerName, byJuce.peer * 1.0e6, juceRatio);
}

void compare (benchmark::State& benchState)
{
    switch (benchState.range (0))
    {
        case 0: compareWith<ovra::dynamics::Gate> (benchState, 0); break;
        case 1: compareWith<ovra::dynamics::Compressor> (benchState, 1); break;
        // The limiter is the default case, so any argument other than 0 or 1 ends up here.
        default: compareWith<ovra::dynamics::Limiter> (benchState, 2); break;
    }
}
} // namespace DynamicsNodesBench

// Each argument selects one processor in compare(). A single iteration suffices, as alternate()
// runs the rounds itself.
BENCHMARK (DynamicsNodesBench::compare)->Arg (0)->Arg (1)->Arg (2)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
