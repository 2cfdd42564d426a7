// The compiled networks' cost: a network holding "meta.width_bandpass" or "meta.filter_delay",
// rendered through the network's audio entry on stereo blocks of 64 and 512 samples at 44.1 kHz,
// beside the editable network their snippet unfreezes to, and width_bandpass beside two
// juce::dsp::IIR::Filter per channel (high-pass then low-pass at the cutoffs the compiled network
// holds). Each pair alternates round after round; one "RATIO" line per pair gives the medians of
// the CPU time per block and compiled / peer.
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "nodegraph/containers/ChainNode.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_modules/nodes/meta/FilterDelay.h"
#include "vq_modules/nodes/meta/WidthBandpass.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>

namespace CompiledNetworkBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int numChannels = 2;
constexpr int blocksPerMeasurement = 400;

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
    bool isPolyphonic() const override { return false; }
};

using Render = std::function<void (juce::AudioSampleBuffer&)>;

/** A network of the tree under a root chain (compiled), or of the tree itself (editable). */
struct NetworkSide
{
    NetworkSide (const juce::ValueTree& root, int blockSize)
    {
        juce::ValueTree tree (PropertyIds::Network);
        tree.setProperty (PropertyIds::ID, "bench", nullptr);
        tree.appendChild (root, nullptr);
        network = new DspNetwork (&holder, tree, false);
        network->prepareToPlay (sampleRate, blockSize);
    }

    Holder holder;
    DspNetwork::Ptr network;
};

juce::ValueTree compiledTree (const char* path)
{
    juce::ValueTree root (PropertyIds::Node);
    root.setProperty (PropertyIds::ID, "root", nullptr);
    root.setProperty (PropertyIds::FactoryPath, "container.chain", nullptr);
    root.setProperty (PropertyIds::NumChannels, numChannels, nullptr);
    juce::ValueTree node (PropertyIds::Node);
    node.setProperty (PropertyIds::ID, "x", nullptr);
    node.setProperty (PropertyIds::FactoryPath, path, nullptr);
    root.getOrCreateChildWithName (PropertyIds::Nodes, nullptr).appendChild (node, nullptr);
    return root;
}

juce::ValueTree editableTree (const juce::String& snippet)
{
    auto result = juce::Result::ok();
    auto tree = ovra::BoundedTreeReader::readCompressedText (snippet, result);

    if (result.failed() || ! tree.isValid())
        ovra::bench::failLoudly ("vq_modules_bench", "a compiled network's snippet does not decode");

    return tree;
}

/** Two JUCE biquads per channel at the cutoffs and Q the compiled band-pass holds at its
    network defaults with "Width" 0.5 and "Frequency" 3000. */
Render juceBandpass (int blockSize, double highPass, double lowPass, double q)
{
    auto hp = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, (float) highPass, (float) q);
    auto lp = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, (float) lowPass, (float) q);
    auto filters = std::make_shared<std::vector<juce::dsp::IIR::Filter<float>>> ((size_t) (2 * numChannels));

    for (size_t i = 0; i < filters->size(); ++i)
    {
        (*filters)[i].coefficients = i % 2 == 0 ? hp : lp;
        (*filters)[i].prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
    }

    return [filters] (juce::AudioSampleBuffer& b)
    {
        juce::dsp::AudioBlock<float> block (b);

        for (size_t i = 0; i < filters->size(); ++i)
        {
            auto channel = block.getSingleChannelBlock (i / 2);
            (*filters)[i].process (juce::dsp::ProcessContextReplacing<float> (channel));
        }
    };
}

void fill (juce::AudioSampleBuffer& b)
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, (float) (0.5 * std::sin (0.013 * i + c) + 0.3 * std::sin (0.71 * i)));
}

/** Arguments: 0 width_bandpass / 1 filter_delay, block size. */
void compare (benchmark::State& benchState)
{
    const bool band = benchState.range (0) == 0;
    const int blockSize = (int) benchState.range (1);
    const char* name = band ? "width_bandpass" : "filter_delay";

    const auto snippet = band ? meta::width_bandpass_impl::instance().getSnippetText() : meta::filter_delay_impl::instance().getSnippetText();
    NetworkSide compiled (compiledTree (band ? "meta.width_bandpass" : "meta.filter_delay"), blockSize);
    NetworkSide editable (editableTree (snippet), blockSize);
    auto* node = compiled.network->findNode ("x");

    if (node == nullptr)
        ovra::bench::failLoudly ("vq_modules_bench", "the meta factory makes no compiled network");

    std::vector<std::pair<juce::String, Render>> peers;
    peers.push_back ({ "editable network", [&] (juce::AudioSampleBuffer& b) { editable.network->process (b, nullptr); } });

    if (band)
    {
        for (auto* n : { node, editable.network->getRootNode() })
        {
            n->findParameter ("Width")->setValueAndStoreAsync (0.5);
            n->findParameter ("Frequency")->setValueAndStoreAsync (3000.0);
        }

        juce::AudioSampleBuffer warm (numChannels, blockSize);
        compiled.network->process (warm, nullptr);
        editable.network->process (warm, nullptr);

        auto& object = dynamic_cast<OvraDspNodeBase<meta::width_bandpass_impl::instance>*> (node)->getObject();
        const auto& hp = object.getHighPass().getFilter (0);
        const auto& lp = object.getLowPass().getFilter (0);
        peers.push_back ({ "juce::dsp::IIR::Filter", juceBandpass (blockSize, hp.getFrequency(), lp.getFrequency(), hp.getQ()) });

        static const bool printed = []
        {
            ovra::bench::printPeerConfiguration ("juce::dsp::IIR::Filter", "a high-pass then a low-pass per channel at the compiled network's cutoffs and Q",
                                                 "the compiled band-pass is two second-order filters in series");
            return true;
        }();
        juce::ignoreUnused (printed);
    }

    juce::AudioSampleBuffer a (numChannels, blockSize), b (numChannels, blockSize);

    auto measure = [&] (const Render& render, juce::AudioSampleBuffer& block)
    {
        const juce::ScopedNoDenormals noDenormals;
        fill (block);
        const double t0 = ovra::bench::threadSeconds();

        for (int i = 0; i < blocksPerMeasurement; ++i)
            render (block);

        return (ovra::bench::threadSeconds() - t0) / blocksPerMeasurement;
    };

    const Render ours = [&] (juce::AudioSampleBuffer& block) { compiled.network->process (block, nullptr); };
    std::vector<ovra::bench::Medians> results;

    for (auto _ : benchState)
    {
        results.clear();

        for (const auto& [peerName, peer] : peers)
            results.push_back (ovra::bench::alternate ([&] { return measure (ours, a); }, [&, render = peer] { return measure (render, b); }));

        benchState.SetIterationTime (results.front().ours * blocksPerMeasurement);
    }

    for (size_t i = 0; i < results.size(); ++i)
    {
        const auto& m = results[i];
        const double ratio = m.peer > 0.0 ? m.ours / m.peer : 0.0;
        std::printf ("RATIO %s compiled, %d stereo samples | compiled %9.3f us, %s %9.3f us, compiled/peer %5.2f\n", name, blockSize,
                     m.ours * 1.0e6, peers[i].first.toRawUTF8(), m.peer * 1.0e6, ratio);
    }
}
} // namespace CompiledNetworkBench

BENCHMARK (CompiledNetworkBench::compare)
    ->ArgsProduct ({ { 0, 1 }, { 64, 512 } })
    ->UseManualTime()
    ->Iterations (1)
    ->Unit (benchmark::kMicrosecond);
