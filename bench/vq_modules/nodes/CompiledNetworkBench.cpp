// The compiled networks' cost: a network holding "meta.width_bandpass", "meta.filter_delay",
// "meta.tremolo" or "meta.transient_designer", rendered through the network's audio entry on
// stereo blocks of 64 and 512 samples at 44.1 kHz, beside the editable network their snippet
// unfreezes to; width_bandpass beside two juce::dsp::IIR::Filter per channel (high-pass then
// low-pass at the cutoffs the compiled network holds); tremolo beside a sine LFO written in C++
// driving three linearly smoothed gains; transient_designer beside a one-pole high-pass and two
// envelope followers written in C++ driving a smoothed gain. Each pair alternates round after
// round; one "RATIO" line per pair gives the medians of the CPU time per block and compiled / peer.
// The two hand-written loops must give the compiled network's output (within float rounding,
// after a second in which both sides' ramps settle from their different starting values), and
// the compiled tremolo and transient designer must take at most 1.3 times their time: a miss, or
// a side without time, prints "GOAL MISSED" and fails the run.
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "nodegraph/containers/ChainNode.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_modules/nodes/meta/FilterDelay.h"
#include "vq_modules/nodes/meta/TransientDesigner.h"
#include "vq_modules/nodes/meta/Tremolo.h"
#include "vq_modules/nodes/meta/WidthBandpass.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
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

    // The stored tremolo is bypassed; the compiled node it stands for is not.
    tree.setProperty (PropertyIds::Bypassed, false, nullptr);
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

/** The tremolo at its defaults with both amounts at 0.5, by hand: the input factor, a sine at
    one eighth of the rate whose largest mapped value of each block sets three gains in dB, each
    ramping linearly over its smoothing time. */
Render handWrittenTremolo (int blockSize)
{
    struct State
    {
        double phase = 0.0;
        std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 3> gains;
    };

    auto s = std::make_shared<State>();
    const double smoothing[] = { 0.02, 0.04, 0.029 };

    for (size_t i = 0; i < 3; ++i)
        s->gains[i].reset (sampleRate, smoothing[i]);

    return [s, blockSize] (juce::AudioSampleBuffer& b)
    {
        constexpr double hz = 7.26824, stereo = 0.5, mono = 0.5 * (1.0 - stereo);
        const double increment = juce::MathConstants<double>::twoPi * hz / (sampleRate / 8.0);
        double p = 0.0, q = 0.0;

        for (int k = 0; k < blockSize / 8; ++k)
        {
            const double v = std::sin (s->phase);
            s->phase += increment;
            p = std::max (p, std::abs (stereo * v * 0.5 + 0.5));
            q = std::max (q, std::abs (mono * v * 0.5 + 0.5));
        }

        const auto factor = [] (double x) { return (float) juce::Decibels::decibelsToGain (-100.0 + 100.0 * std::pow (x, 1.0 / 11.0), -100.0); };
        s->gains[0].setTargetValue (factor (q));
        s->gains[1].setTargetValue (factor (p));
        s->gains[2].setTargetValue (factor (1.0 - p));

        float* left = b.getWritePointer (0);
        float* right = b.getWritePointer (1);

        // The ramps as locals, so that they stay in registers while the samples are written.
        auto gains = s->gains;

        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float g = 4.04f * gains[0].getNextValue();
            left[i] *= g * gains[1].getNextValue();
            right[i] *= g * gains[2].getNextValue();
        }

        s->gains = gains;
    };
}

/** The transient designer at its defaults, by hand: a one-pole high-pass per channel, the mono
    sum, a fast (attack 0) and a slow envelope follower, and the gain -18 + 36 v dB of their
    difference, set on every sample and ramped linearly over 6.5 ms. */
Render handWrittenTransientDesigner()
{
    struct State
    {
        double highPass[2] = {};
        double fast = 0.0, slow = 0.0;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain;
    };

    auto s = std::make_shared<State>();
    s->gain.reset (sampleRate, 0.006535);
    s->gain.setCurrentAndTargetValue (1.0f);

    return [s] (juce::AudioSampleBuffer& b)
    {
        const double hpCoefficient = std::exp (-juce::MathConstants<double>::twoPi * 93.9 / sampleRate);
        const double release = std::pow (0.01, 1.0 / (0.160035 * sampleRate));
        const double attack = std::pow (0.01, 1.0 / (0.00549735 * sampleRate));
        const double analysisGain = juce::Decibels::decibelsToGain (2.0);
        constexpr double transients = 0.01;

        float* left = b.getWritePointer (0);
        float* right = b.getWritePointer (1);

        // The state as locals, so that it stays in registers while the samples are written.
        auto state = *s;

        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            double mono = 0.0;
            const float in[2] = { left[i], right[i] };

            for (int c = 0; c < 2; ++c)
            {
                state.highPass[c] = state.highPass[c] * hpCoefficient + (1.0 - hpCoefficient) * in[c];
                mono += 0.5 * analysisGain * (in[c] - state.highPass[c]);
            }

            const double a = std::min (1.0, std::abs (mono));
            state.fast = state.fast < a ? a : (state.fast - a) * release + a;
            state.slow = (state.slow - a) * (state.slow < a ? attack : release) + a;
            const double v = juce::jlimit (0.0, 1.0, 0.5 + transients * (state.fast - state.slow));
            state.gain.setTargetValue ((float) juce::Decibels::decibelsToGain (-18.0 + 36.0 * v));
            const float g = state.gain.getNextValue();
            left[i] = in[0] * g;
            right[i] = in[1] * g;
        }

        *s = state;
    };
}

void fill (juce::AudioSampleBuffer& b)
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, (float) (0.5 * std::sin (0.013 * i + c) + 0.3 * std::sin (0.71 * i)));
}

/** Music-like input for the output check: two tones and bursts that come and go, so that the
    transient designer's followers and the tremolo's gains move. */
void fillAt (juce::AudioSampleBuffer& b, juce::int64 position)
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const double t = (double) (position + i);
            const double burst = std::fmod (t, 11025.0) < 600.0 ? 0.6 : 0.1;
            b.setSample (c, i, (float) (burst * std::sin (0.013 * t + c) + 0.3 * std::sin (0.071 * t)));
        }
}

/** Both sides' largest sample difference over 50 blocks, after a second of blocks that only
    settles them. Fresh sides are made for it, so the timed ones keep their own state. */
float worstDifferenceAfterSettling (const Render& ours, const Render& peer, int blockSize)
{
    juce::AudioSampleBuffer a (numChannels, blockSize), b (numChannels, blockSize);
    const int settle = (int) std::ceil (sampleRate / blockSize);
    float worst = 0.0f;
    juce::int64 position = 0;

    for (int i = 0; i < settle + 50; ++i, position += blockSize)
    {
        fillAt (a, position);
        fillAt (b, position);
        ours (a);
        peer (b);

        if (i < settle)
            continue;

        for (int c = 0; c < numChannels; ++c)
            for (int s = 0; s < blockSize; ++s)
            {
                const float d = std::abs (a.getSample (c, s) - b.getSample (c, s));

                if (! (d <= worst))
                    worst = std::isnan (d) ? std::numeric_limits<float>::infinity() : d;
            }
    }

    return worst;
}

/** The largest difference the hand-written loops may show: they compute in double and read a
    sine of the standard library where the network reads its table. */
constexpr float handTolerance = 1.0e-4f;
constexpr double goal = 1.3;

/** Arguments: 0 width_bandpass / 1 filter_delay / 2 tremolo / 3 transient_designer, block
    size. */
void compare (benchmark::State& benchState)
{
    const int which = (int) benchState.range (0);
    const bool band = which == 0;
    const int blockSize = (int) benchState.range (1);
    const char* names[] = { "width_bandpass", "filter_delay", "tremolo", "transient_designer" };
    const char* name = names[which];

    const juce::String snippets[] = { meta::width_bandpass_impl::instance().getSnippetText(), meta::filter_delay_impl::instance().getSnippetText(),
                                      meta::tremolo_impl::instance().getSnippetText(), meta::transient_designer_impl::instance().getSnippetText() };
    NetworkSide compiled (compiledTree ((juce::String ("meta.") + name).toRawUTF8()), blockSize);
    NetworkSide editable (editableTree (snippets[which]), blockSize);

    // The editable network's modulation targets take their ranges on the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    auto* node = compiled.network->findNode ("x");

    if (node == nullptr)
        ovra::bench::failLoudly ("vq_modules_bench", "the meta factory makes no compiled network");

    std::vector<std::pair<juce::String, Render>> peers;
    // The index of the peer that carries the goal (the hand-written loop), -1 for none.
    int goalPeer = -1;

    const auto checkHandLoop = [&] (const std::function<Render()>& makeHand)
    {
        NetworkSide fresh (compiledTree ((juce::String ("meta.") + name).toRawUTF8()), blockSize);
        auto* n = fresh.network->findNode ("x");

        if (which == 2)
            for (const char* id : { "Stereo Amount", "Mono Amount" })
                n->findParameter (id)->setValueAndStoreAsync (0.5);

        const float worst = worstDifferenceAfterSettling ([&] (juce::AudioSampleBuffer& b) { fresh.network->process (b, nullptr); },
                                                          makeHand(), blockSize);
        std::printf ("CHECK %s, %d stereo samples: the hand-written loop differs from the compiled network by at most %g\n", name,
                     blockSize, (double) worst);

        if (! (worst <= handTolerance))
            ovra::bench::failLoudly ("vq_modules_bench", juce::String ("the hand-written ") + name + " differs from the compiled network by "
                                                             + juce::String (worst));
    };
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

    if (which == 2)
    {
        for (auto* n : { node, editable.network->getRootNode() })
        {
            n->findParameter ("Stereo Amount")->setValueAndStoreAsync (0.5);
            n->findParameter ("Mono Amount")->setValueAndStoreAsync (0.5);
        }

        checkHandLoop ([blockSize] { return handWrittenTremolo (blockSize); });
        goalPeer = (int) peers.size();
        peers.push_back ({ "C++ sine LFO and three gains", handWrittenTremolo (blockSize) });

        static const bool printed = []
        {
            ovra::bench::printPeerConfiguration ("C++ sine LFO and three gains", "std::sin at one eighth of the rate, block peaks to dB, three juce::SmoothedValue ramps",
                                                 "the tremolo's work without the network's objects");
            return true;
        }();
        juce::ignoreUnused (printed);
    }

    if (which == 3)
    {
        checkHandLoop ([] { return handWrittenTransientDesigner(); });
        goalPeer = (int) peers.size();
        peers.push_back ({ "C++ followers and a gain", handWrittenTransientDesigner() });

        static const bool printed = []
        {
            ovra::bench::printPeerConfiguration ("C++ followers and a gain", "a one-pole high-pass, two envelope followers in double, a per-sample dB gain with a juce::SmoothedValue ramp",
                                                 "the transient designer's work without the network's objects");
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
        const bool withGoal = (int) i == goalPeer;
        std::printf ("RATIO %s compiled, %d stereo samples | compiled %9.3f us, %s %9.3f us, compiled/peer %5.2f%s\n", name, blockSize,
                     m.ours * 1.0e6, peers[i].first.toRawUTF8(), m.peer * 1.0e6, ratio, withGoal ? ", goal <= 1.30" : "");

        if (withGoal && (! (m.ours > 0.0 && m.peer > 0.0) || ratio > goal))
            ovra::bench::missGoal ("vq_modules_bench", juce::String (name) + " at " + juce::String (blockSize) + " samples took "
                                                           + juce::String (ratio, 2) + " times the hand-written loop (goal: 1.3)");
    }
}
} // namespace CompiledNetworkBench

BENCHMARK (CompiledNetworkBench::compare)
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 64, 512 } })
    ->UseManualTime()
    ->Iterations (1)
    ->Unit (benchmark::kMicrosecond);
