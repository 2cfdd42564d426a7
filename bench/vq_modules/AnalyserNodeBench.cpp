// The cost of an analyser node ("oscilloscope", its display's ring of 2048 samples open): a
// network holding the node, rendered through the network's audio entry on stereo blocks of 512
// samples at 44.1 kHz, beside pushing the same blocks into an ovra::AnalyserRingBuffer of the
// same size by hand. Both rings are compared after a first block; the sides alternate round
// after round. One "RATIO" line gives the medians of the CPU time per block (2000 blocks per
// measurement) and node / hand.
#include "bench/support/BlockTiming.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/analyse/AnalyserNodes.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace AnalyserNodeBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int ringSize = 2048;
constexpr int blocksPerMeasurement = 2000;

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
};

void openRing (ovra::AnalyserRingBuffer& ring)
{
    ring.setRequestedSize (ringSize);
    ring.handleAsyncUpdate();
}

struct NodeSide
{
    NodeSide()
    {
        network = holder.findOrCreateNetwork ("bench");
        juce::ValueTree tree ("Node");
        tree.setProperty (PropertyIds::ID, "o", nullptr);
        tree.setProperty (PropertyIds::FactoryPath, "analyse.oscilloscope", nullptr);
        auto* node = dynamic_cast<OvraDspNodeBase<analyse::oscilloscope>*> (network->createNodesFromTree (true, tree, true));

        if (node == nullptr)
            ovra::bench::failLoudly ("vq_modules_bench", "the analyse factory makes no oscilloscope node");

        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);
        object = &node->getObject();
        network->prepareToPlay (sampleRate, blockSize);
        openRing (object->getRingBuffer());
    }

    void render (juce::AudioSampleBuffer& b) { network->process (b, nullptr); }
    ovra::AnalyserRingBuffer& ring() { return object->getRingBuffer(); }

    Holder holder;
    DspNetwork* network = nullptr;
    analyse::oscilloscope* object = nullptr;
};

struct HandSide
{
    HandSide() { openRing (ringBuffer); }

    void render (juce::AudioSampleBuffer& b) { ringBuffer.pushSamples (b, 0, b.getNumSamples()); }
    ovra::AnalyserRingBuffer& ring() { return ringBuffer; }

    ovra::AnalyserRingBuffer ringBuffer;
};

float worstRingDifference (ovra::AnalyserRingBuffer& x, ovra::AnalyserRingBuffer& y)
{
    const ovra::AnalyserRingBuffer::ScopedReader a (x), b (y);

    if (! a.canRead() || ! b.canRead() || a.getSize() != b.getSize() || a.getWriteIndex() != b.getWriteIndex())
        return 1.0e9f;

    float worst = 0.0f;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getSize(); ++i)
            worst = juce::jmax (worst, std::abs (a.getBuffer().getSample (c, i) - b.getBuffer().getSample (c, i)));

    return worst;
}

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

    // The node leaves the audio as it is and holds what the hand loop pushed.
    bool unchanged = true;

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            unchanged = unchanged && a.getSample (c, i) == input.getSample (c, i);

    const float worst = worstRingDifference (ours.ring(), hand.ring());

    if (! unchanged || worst > 0.0f)
        ovra::bench::failLoudly ("vq_modules_bench", "the analyser node and the hand push differ by " + juce::String (worst));

    auto measure = [&] (auto& side, juce::AudioSampleBuffer& block)
    { return ovra::bench::secondsPerCopiedBlock (side, block, blocksPerMeasurement, input); };

    const auto m = ovra::bench::alternateEachIteration (benchState, blocksPerMeasurement, [&] { return measure (ours, a); },
                                                        [&] { return measure (hand, b); });
    const double ratio = ovra::bench::ratioCounter (benchState, m);
    std::printf ("RATIO oscilloscope node into its ring, %d stereo samples | node %8.3f us, hand %8.3f us, node/hand %5.2f\n",
                 blockSize, m.ours * 1.0e6, m.peer * 1.0e6, ratio);
}
} // namespace AnalyserNodeBench

BENCHMARK (AnalyserNodeBench::compare)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
