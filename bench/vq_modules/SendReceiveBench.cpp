// The cost of a send node followed by its receive node ("AddToSignal" on, "Feedback" 0.5): a
// network holding the pair, rendered through the network's audio entry on stereo blocks of 512
// samples at 44.1 kHz, beside the same work written by hand (a copy of each channel into a
// buffer, then a multiply-add of the buffer into the channel). Every block starts from the same
// input on both sides; the outputs are compared first and the sides alternate round after round.
// One "RATIO" line gives the medians of the CPU time per block (2000 blocks per measurement) and
// node / hand; above 1.3, or with a side that took no time, "GOAL MISSED" fails the run.
#include "bench/support/BlockTiming.h"
#include "bench/support/PeerConfiguration.h"
#include "nodegraph/containers/ChainNode.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace SendReceiveBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int blocksPerMeasurement = 2000;
constexpr float feedback = 0.5f;
constexpr double goal = 1.3;

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
};

juce::ValueTree propertyTree (const char* id, const juce::var& value)
{
    juce::ValueTree p (PropertyIds::Property);
    p.setProperty (PropertyIds::ID, id, nullptr);
    p.setProperty (PropertyIds::Value, value, nullptr);
    return p;
}

struct NodeSide
{
    NodeSide()
    {
        network = holder.findOrCreateNetwork ("bench");
        auto* root = dynamic_cast<NodeContainer*> (network->getRootNode());

        juce::ValueTree receive ("Node");
        receive.setProperty (PropertyIds::ID, "r", nullptr);
        receive.setProperty (PropertyIds::FactoryPath, "routing.receive", nullptr);
        receive.getOrCreateChildWithName (PropertyIds::Properties, nullptr).appendChild (propertyTree ("AddToSignal", true), nullptr);

        juce::ValueTree send ("Node");
        send.setProperty (PropertyIds::ID, "s", nullptr);
        send.setProperty (PropertyIds::FactoryPath, "routing.send", nullptr);
        send.getOrCreateChildWithName (PropertyIds::Properties, nullptr).appendChild (propertyTree ("Connection", "r"), nullptr);

        // The receive node is made first so that the send finds it; the send runs first.
        auto* r = network->createNodesFromTree (true, receive, true);
        auto* s = network->createNodesFromTree (true, send, true);

        if (r == nullptr || s == nullptr)
            ovra::bench::failLoudly ("vq_modules_bench", "the routing factory makes no send or receive node");

        root->addNode (s);
        root->addNode (r);
        r->getParameter (0)->storeVoiceValue (feedback);
        network->prepareToPlay (sampleRate, blockSize);
    }

    void render (juce::AudioSampleBuffer& b) { network->process (b, nullptr); }

    Holder holder;
    DspNetwork* network = nullptr;
};

struct HandSide
{
    HandSide() : exchange (numChannels, blockSize) {}

    void render (juce::AudioSampleBuffer& b)
    {
        const int n = b.getNumSamples();

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::copy (exchange.getWritePointer (c), b.getReadPointer (c), n);

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::addWithMultiply (b.getWritePointer (c), exchange.getReadPointer (c), feedback, n);
    }

    juce::AudioSampleBuffer exchange;
};

void compare (benchmark::State& benchState)
{
    juce::AudioSampleBuffer input (numChannels, blockSize);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, (float) std::sin (0.013 * i + c));

    NodeSide ours;
    HandSide hand;
    juce::AudioSampleBuffer a (numChannels, blockSize), b (numChannels, blockSize);

    a.makeCopyOf (input, true);
    b.makeCopyOf (input, true);
    ours.render (a);
    hand.render (b);
    float worstDifference = 0.0f;

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            worstDifference = juce::jmax (worstDifference, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    // The same float operations on both sides; a pair that does not exchange would differ.
    if (worstDifference > 0.0f || a.getSample (0, 100) == input.getSample (0, 100))
        ovra::bench::failLoudly ("vq_modules_bench", "the send and receive pair and the hand loop differ by " + juce::String (worstDifference));

    auto measure = [&] (auto& side, juce::AudioSampleBuffer& block)
    { return ovra::bench::secondsPerCopiedBlock (side, block, blocksPerMeasurement, input); };

    const auto m = ovra::bench::alternateEachIteration (benchState, blocksPerMeasurement, [&] { return measure (ours, a); },
                                                        [&] { return measure (hand, b); });
    const double ratio = ovra::bench::ratioCounter (benchState, m);
    std::printf ("RATIO send + receive nodes, %d stereo samples | nodes %8.3f us, hand %8.3f us, nodes/hand %5.2f, goal <= %.2f\n",
                 blockSize, m.ours * 1.0e6, m.peer * 1.0e6, ratio, goal);

    if (! (m.ours > 0.0 && m.peer > 0.0) || ratio > goal)
        ovra::bench::missGoal ("vq_modules_bench", "the send and receive pair took " + juce::String (ratio, 2) + " times the hand loop (goal: "
                                                       + juce::String (goal, 2) + ")");
}
} // namespace SendReceiveBench

BENCHMARK (SendReceiveBench::compare)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
