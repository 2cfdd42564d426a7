// The two waveshapers, one stereo block of 512 samples at 44.1 kHz per call, each beside
// juce::dsp::WaveShaper inside a juce::dsp::Oversampling of the same factor (half-band polyphase
// IIR stages, the kind both effects use): the shape effect at 1x, 4x and 16x (tanh, with its
// filters, limiter, autogain and mix), the polyshape effect on one voice at 1x and 4x (atan, with
// its drive and scaling). The sides alternate round after round on the same input; the summary
// prints a "RATIO" line per case with the medians (CPU time of this thread) and ours / JUCE.
//
// JUCE's side is tried in every configuration first: oversampled, with half-band polyphase IIR and
// FIR equiripple filters, each at normal and at maximum quality (all at least our filters, which
// are the IIR kind at normal quality: the same stop band or a stricter one); at 1x,
// the shaper alone and inside a one-stage (pass-through) oversampler. The comparison runs the
// fastest.
//
//   OVRA_BENCH_ROUNDS=<n>   rounds per comparison (default 7)

#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "tests/vq_core/processor/TestProcessorTree.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_modules/effects/PolyshapeFX.h"
#include "vq_modules/effects/ShapeFX.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <functional>
#include <memory>

namespace waveshaperBench
{
namespace
{

constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;

using BlockRender = std::function<void (juce::AudioSampleBuffer&)>;

juce::AudioSampleBuffer makeInput()
{
    juce::AudioSampleBuffer b (2, blockSize);
    juce::Random r (11);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, (r.nextFloat() * 2.0f - 1.0f) * 0.8f);
    return b;
}

double timeBlocks (const BlockRender& render, const juce::AudioSampleBuffer& input, juce::AudioSampleBuffer& work, int blocks)
{
    const double t0 = ovra::bench::threadSeconds();

    for (int b = 0; b < blocks; ++b)
    {
        work.makeCopyOf (input, true);
        render (work);
        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    return (ovra::bench::threadSeconds() - t0) / blocks;
}

using Filter = juce::dsp::Oversampling<float>::FilterType;

/** JUCE's waveshaper inside JUCE's oversampler. */
BlockRender juceShaper (int stages, float (*curve) (float), Filter filter, bool maxQuality)
{
    struct Peer
    {
        juce::dsp::Oversampling<float> oversampler;
        juce::dsp::WaveShaper<float, float (*) (float)> shaper;
        Peer (int s, float (*f) (float), Filter type, bool best) : oversampler (2, (size_t) s, type, best), shaper { f }
        {
            oversampler.initProcessing ((size_t) blockSize);
        }
    };

    auto p = std::make_shared<Peer> (stages, curve, filter, maxQuality);

    if (p->oversampler.getOversamplingFactor() != ((size_t) 1 << stages))
        ovra::bench::failLoudly ("vq_modules_bench", "the JUCE oversampler did not take its stages");

    return [p] (juce::AudioSampleBuffer& b) {
        juce::dsp::AudioBlock<float> block (b);
        auto up = p->oversampler.processSamplesUp (block);
        p->shaper.process (juce::dsp::ProcessContextReplacing<float> (up));
        p->oversampler.processSamplesDown (block);
    };
}

/** JUCE's waveshaper on the block itself, with no oversampler around it. */
BlockRender juceShaperAlone (float (*curve) (float))
{
    auto shaper = std::make_shared<juce::dsp::WaveShaper<float, float (*) (float)>> (juce::dsp::WaveShaper<float, float (*) (float)> { curve });
    return [shaper] (juce::AudioSampleBuffer& b) {
        juce::dsp::AudioBlock<float> block (b);
        shaper->process (juce::dsp::ProcessContextReplacing<float> (block));
    };
}

struct JuceCandidate
{
    juce::String name;
    std::function<BlockRender()> make;
};

/** Every configuration of JUCE's side for a factor of 2^stages. */
std::vector<JuceCandidate> juceCandidates (int stages, float (*curve) (float))
{
    if (stages == 0)
        return { { "juce::dsp::WaveShaper alone", [=] { return juceShaperAlone (curve); } },
                 { "juce::dsp::WaveShaper in a one-stage juce::dsp::Oversampling",
                   [=] { return juceShaper (0, curve, Filter::filterHalfBandPolyphaseIIR, false); } } };

    std::vector<JuceCandidate> all;
    for (auto filter : { Filter::filterHalfBandPolyphaseIIR, Filter::filterHalfBandFIREquiripple })
        for (bool maxQuality : { false, true })
            all.push_back ({ juce::String ("juce::dsp::WaveShaper in juce::dsp::Oversampling ") + juce::String (1 << stages) + "x, "
                                 + (filter == Filter::filterHalfBandPolyphaseIIR ? "half-band polyphase IIR" : "half-band FIR equiripple")
                                 + (maxQuality ? ", maximum quality" : ", normal quality"),
                             [=] { return juceShaper (stages, curve, filter, maxQuality); } });
    return all;
}

float tanhCurve (float x) { return std::tanh (x); }
float atanCurve (float x) { return std::atan (x); }

BlockRender ourShape (int factor)
{
    struct Ours
    {
        ovra::test::EffectRig rig { sampleRate, blockSize };
        ovra::ShapeFX* fx = nullptr;
    };

    auto o = std::make_shared<Ours>();
    o->fx = &o->rig.add<ovra::ShapeFX>();
    o->fx->setAttribute (ovra::ShapeFX::Mode, 3.0f, juce::dontSendNotification); // Tanh
    o->fx->setAttribute (ovra::ShapeFX::Oversampling, (float) factor, juce::dontSendNotification);
    o->rig.prepare (sampleRate, blockSize);
    return [o] (juce::AudioSampleBuffer& b) { o->fx->applyEffect (b, 0, blockSize); };
}

BlockRender ourPolyshape (bool oversampled)
{
    struct Ours
    {
        ovra::test::TestMainController mc;
        std::unique_ptr<ovra::PolyshapeFX> fx;
    };

    auto o = std::make_shared<Ours>();
    o->fx = std::make_unique<ovra::PolyshapeFX> (&o->mc, "fx", 1);
    o->fx->setAttribute (ovra::PolyshapeFX::Mode, 2.0f, juce::dontSendNotification); // Atan
    o->fx->setAttribute (ovra::PolyshapeFX::Oversampling, oversampled ? 1.0f : 0.0f, juce::dontSendNotification);
    o->fx->prepareToPlay (sampleRate, blockSize);
    ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
    o->fx->startVoice (0, e);
    return [o] (juce::AudioSampleBuffer& b) { o->fx->renderVoice (0, b, 0, blockSize); };
}

void compare (benchmark::State& state, const std::string& name, const BlockRender& ours, const std::vector<JuceCandidate>& peers)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto input = makeInput();
    juce::AudioSampleBuffer work (2, blockSize);

    const double once = timeBlocks (ours, input, work, 100);
    const int blocks = juce::jlimit (1, 100000, (int) (0.01 / juce::jmax (once, 1.0e-9)));

    std::vector<BlockRender> renders;
    std::vector<ovra::bench::PeerCandidate> candidates;
    for (const auto& p : peers)
    {
        renders.push_back (p.make());
        timeBlocks (renders.back(), input, work, 100);
        candidates.push_back ({ p.name });
    }

    std::printf ("\n");
    const int best = ovra::bench::trialPeers (
        "JUCE for " + name, candidates, [&] (int i) { return timeBlocks (renders[(size_t) i], input, work, blocks); },
        "the fastest, all at least our oversampling filters");
    const auto& theirs = renders[(size_t) best];

    ovra::bench::Medians m;

    for (auto _ : state)
        m = ovra::bench::alternate ([&] { return timeBlocks (ours, input, work, blocks); },
                                    [&] { return timeBlocks (theirs, input, work, blocks); });

    state.counters["ours_us"] = m.ours * 1.0e6;
    state.counters["juce_us"] = m.peer * 1.0e6;
    state.counters["ratio"] = m.ours / m.peer;
    ovra::bench::comparisons ("waveshapers").push_back ({ juce::String (name) + " [" + candidates[(size_t) best].configuration + "]", m.ours, m.peer });
}

void WaveshaperSummary (benchmark::State& state)
{
    for (auto _ : state)
    {
    }

    std::printf ("\n");
    ovra::bench::printPeerConfiguration ("JUCE waveshaper", "per comparison the configuration in brackets (see PEER CANDIDATE)",
                                         "it is the fastest JUCE configuration whose oversampling filters are at least ours");
    std::printf ("Medians of %d alternating rounds, CPU time of this thread, per stereo block of %d samples at "
                 "%.0f Hz; ratio = ours / JUCE\n",
                 ovra::bench::rounds(), blockSize, sampleRate);

    for (const auto& c : ovra::bench::comparisons ("waveshapers"))
        std::printf ("RATIO waveshaper vs JUCE | %-140s | ours %8.2f us | JUCE %8.2f us | ratio %5.2f\n",
                     c.name.toRawUTF8(), c.ours * 1.0e6, c.peer * 1.0e6, c.ours / c.peer);

    std::fflush (stdout);
}

struct ShaperCase
{
    std::string name;
    std::function<BlockRender()> ours;
    int stages;
    float (*curve) (float);
};

const bool waveshapersRegistered = [] {
    static const std::vector<ShaperCase> cases = {
        { "ShapeFX tanh 1x vs WaveShaper", [] { return ourShape (1); }, 0, tanhCurve },
        { "ShapeFX tanh 4x vs WaveShaper in Oversampling 4x", [] { return ourShape (4); }, 2, tanhCurve },
        { "ShapeFX tanh 16x vs WaveShaper in Oversampling 16x", [] { return ourShape (16); }, 4, tanhCurve },
        { "PolyshapeFX atan 1x, one voice vs WaveShaper", [] { return ourPolyshape (false); }, 0, atanCurve },
        { "PolyshapeFX atan 4x, one voice vs WaveShaper in Oversampling 4x", [] { return ourPolyshape (true); }, 2, atanCurve },
    };

    for (const auto& c : cases)
        benchmark::RegisterBenchmark (c.name.c_str(), [&c] (benchmark::State& s) {
            compare (s, c.name, c.ours(), juceCandidates (c.stages, c.curve));
        })->Iterations (1)->Unit (benchmark::kMicrosecond);

    benchmark::RegisterBenchmark ("WaveshaperSummary", WaveshaperSummary)->Iterations (1);
    return true;
}();

} // namespace
} // namespace waveshaperBench
