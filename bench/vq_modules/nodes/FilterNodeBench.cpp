// The filter nodes' cost: a network holding one "filters.svf" or "filters.biquad" low-pass at
// 1 kHz, rendered through the network's audio entry on stereo blocks of 64 and 512 samples at
// 44.1 kHz: the mono node, and the poly node with 1 and with 256 voices rendered per block. Beside
// it, for the same number of voices, the bare ovra::MultiChannelFilter, juce::dsp::IIR::Filter
// (one per channel and voice) with coefficients of the same response, and
// juce::dsp::StateVariableTPTFilter (one per voice) set to the same response. Each pair alternates
// round after round; one "RATIO" line per pair gives the medians of the CPU time per block (all
// voices) and node / peer.
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "nodegraph/containers/ChainNode.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/filters/FilterNodeBase.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>

namespace FilterNodeBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int numChannels = 2;
constexpr double cutoff = 1000.0;
constexpr int blocksPerMeasurement = 400;

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
    explicit Holder (bool polyphonic) : poly (polyphonic) {}
    bool isPolyphonic() const override { return poly; }
    const bool poly;
};

using Render = std::function<void (juce::AudioSampleBuffer&)>;

/** The kernel's low-pass as a second-order section's Q: the state-variable filter damps with
    1 - 0.99 Q / 10, so its Q 1 is 1 / 0.901; the biquad's low-pass has 1 / sqrt 2. */
double equivalentQ (bool svf)
{
    return svf ? 1.0 / (1.0 - 0.99 * 0.1) : 1.0 / std::sqrt (2.0);
}

/** The node side: voices < 0 is the mono node in a mono network, otherwise the poly node in a
    poly network, rendering that many voices per block. */
struct NodeSide
{
    NodeSide (bool svf, int voices, int blockSize) : holder (voices >= 0), numVoices (juce::jmax (1, voices)), poly (voices >= 0)
    {
        juce::ValueTree tree ("Node");
        tree.setProperty (PropertyIds::ID, "f", nullptr);
        tree.setProperty (PropertyIds::FactoryPath, svf ? "filters.svf" : "filters.biquad", nullptr);
        network = holder.findOrCreateNetwork ("bench");
        node = network->createNodesFromTree (true, tree, true);

        if (node == nullptr || node->isPolyphonic() != poly)
            ovra::bench::failLoudly ("vq_modules_bench", "the filters factory makes no filter node of the wanted form");

        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);
        node->getParameter (0)->storeVoiceValue (cutoff);
        network->prepareToPlay (sampleRate, blockSize);
    }

    void render (juce::AudioSampleBuffer& b)
    {
        if (! poly)
        {
            network->process (b, nullptr);
            return;
        }

        float* channels[numChannels] = { b.getWritePointer (0), b.getWritePointer (1) };
        ProcessBlockData d;
        d.data = channels;
        d.numChannels = numChannels;
        d.numSamples = b.getNumSamples();

        for (int v = 0; v < numVoices; ++v)
            network->renderVoice (d, v);
    }

    Holder holder;
    DspNetwork* network = nullptr;
    NodeBase* node = nullptr;
    const int numVoices;
    const bool poly;
};

template <class SubType>
Render bareFilters (int numVoices)
{
    auto filters = std::make_shared<std::vector<std::unique_ptr<ovra::MultiChannelFilter<SubType>>>>();

    for (int v = 0; v < numVoices; ++v)
    {
        auto f = std::make_unique<ovra::MultiChannelFilter<SubType>>();
        f->setNumChannels (numChannels);
        f->setType (0);
        f->setFrequency (cutoff);
        f->setSmoothingTime (0.01);
        f->setSampleRate (sampleRate);
        filters->push_back (std::move (f));
    }

    return [filters] (juce::AudioSampleBuffer& b)
    {
        for (auto& f : *filters)
        {
            ovra::FilterRenderBlock block (b, 0, b.getNumSamples());
            f->render (block);
        }
    };
}

Render juceIIR (bool svf, int numVoices, int blockSize)
{
    auto coefficients = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, (float) cutoff, (float) equivalentQ (svf));
    auto filters = std::make_shared<std::vector<juce::dsp::IIR::Filter<float>>> ((size_t) (numVoices * numChannels));

    for (auto& f : *filters)
    {
        f.coefficients = coefficients;
        f.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
    }

    return [filters] (juce::AudioSampleBuffer& b)
    {
        for (size_t i = 0; i < filters->size(); ++i)
        {
            juce::dsp::AudioBlock<float> block (b);
            auto channel = block.getSingleChannelBlock (i % numChannels);
            (*filters)[i].process (juce::dsp::ProcessContextReplacing<float> (channel));
        }
    };
}

Render juceStateVariable (bool svf, int numVoices, int blockSize)
{
    auto filters = std::make_shared<std::vector<juce::dsp::StateVariableTPTFilter<float>>> ((size_t) numVoices);

    for (auto& f : *filters)
    {
        f.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        f.setCutoffFrequency ((float) cutoff);
        f.setResonance ((float) equivalentQ (svf));
        f.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels });
    }

    return [filters] (juce::AudioSampleBuffer& b)
    {
        juce::dsp::AudioBlock<float> block (b);

        for (auto& f : *filters)
            f.process (juce::dsp::ProcessContextReplacing<float> (block));
    };
}

void fill (juce::AudioSampleBuffer& b, juce::int64 start)
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, (float) (0.5 * std::sin (0.013 * (double) (start + i) + c) + 0.3 * std::sin (0.71 * (double) (start + i))));
}

/** Arguments: 0 svf / 1 biquad, block size, voices (-1 the mono node). */
void compare (benchmark::State& benchState)
{
    const bool svf = benchState.range (0) == 0;
    const int blockSize = (int) benchState.range (1);
    const int voices = (int) benchState.range (2);
    const int numFilters = juce::jmax (1, voices);

    NodeSide ours (svf, voices, blockSize);
    const std::pair<const char*, Render> peers[] = {
        { "bare filter", svf ? bareFilters<ovra::StateVariableFilterSubType> (numFilters) : bareFilters<ovra::StaticBiquadSubType> (numFilters) },
        { "juce::dsp::IIR::Filter", juceIIR (svf, numFilters, blockSize) },
        { "juce::dsp::StateVariableTPTFilter", juceStateVariable (svf, numFilters, blockSize) },
    };

    static const bool configurationsPrinted = []
    {
        ovra::bench::printPeerConfiguration ("juce::dsp::IIR::Filter", "one per channel and voice, JUCE's low-pass coefficients at 1 kHz and the node's Q",
                                             "the node's kernels run one second-order section per channel with the same response");
        ovra::bench::printPeerConfiguration ("juce::dsp::StateVariableTPTFilter", "low-pass, one per voice over both channels, resonance = the node's Q",
                                             "it is JUCE's state-variable filter with the same response");
        return true;
    }();
    juce::ignoreUnused (configurationsPrinted);

    juce::AudioSampleBuffer a (numChannels, blockSize), b (numChannels, blockSize);
    const juce::String form = voices < 0 ? juce::String ("mono") : "poly " + juce::String (voices) + (voices == 1 ? " voice" : " voices");

    auto measure = [&] (const Render& render, juce::AudioSampleBuffer& block)
    {
        // Filled once, outside the timed part: the low-passes keep its 91 Hz part, so the
        // block neither dies away nor grows while it is filtered again and again.
        const juce::ScopedNoDenormals noDenormals;
        fill (block, 0);
        const double t0 = ovra::bench::threadSeconds();

        for (int i = 0; i < blocksPerMeasurement; ++i)
            render (block);

        return (ovra::bench::threadSeconds() - t0) / blocksPerMeasurement;
    };

    const Render node = [&] (juce::AudioSampleBuffer& block) { ours.render (block); };
    std::vector<ovra::bench::Medians> results;

    for (auto _ : benchState)
    {
        results.clear();

        for (const auto& [name, peer] : peers)
            results.push_back (ovra::bench::alternate ([&] { return measure (node, a); }, [&, render = peer] { return measure (render, b); }));

        benchState.SetIterationTime (results.front().ours * blocksPerMeasurement);
    }

    for (size_t i = 0; i < results.size(); ++i)
    {
        const auto& m = results[i];
        const double ratio = m.peer > 0.0 ? m.ours / m.peer : 0.0;
        std::printf ("RATIO %s node, %s, %d stereo samples | node %9.3f us, %s %9.3f us, node/peer %5.2f\n", svf ? "svf" : "biquad",
                     form.toRawUTF8(), blockSize, m.ours * 1.0e6, peers[i].first, m.peer * 1.0e6, ratio);
    }
}
} // namespace FilterNodeBench

BENCHMARK (FilterNodeBench::compare)
    ->ArgsProduct ({ { 0, 1 }, { 64, 512 }, { -1, 1, 256 } })
    ->UseManualTime()
    ->Iterations (1)
    ->Unit (benchmark::kMicrosecond);
