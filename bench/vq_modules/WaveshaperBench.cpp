// The two waveshapers, one stereo block of 512 samples at 44.1 kHz per call, each beside
// juce::dsp::WaveShaper inside a juce::dsp::Oversampling of the same factor (half-band polyphase
// IIR stages, the kind both effects use): the shape effect at 1x, 4x and 16x (tanh, with its
// filters, limiter, autogain and mix), the polyshape effect on one voice at 1x and 4x (atan, with
// its drive and scaling). The sides alternate round after round on the same input; the summary
// prints a "RATIO" line per case with the medians (CPU time of this thread) and ours / JUCE.
//
//   OVRA_BENCH_ROUNDS=<n>   rounds per comparison (default 7)

#include "bench/support/PeerComparison.h"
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

/** JUCE's waveshaper inside JUCE's oversampler, the same stages our effects use. */
BlockRender juceShaper (int stages, float (*curve) (float))
{
    struct Peer
    {
        juce::dsp::Oversampling<float> oversampler;
        juce::dsp::WaveShaper<float, float (*) (float)> shaper;
        Peer (int s, float (*f) (float))
            : oversampler (2, (size_t) s, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false), shaper { f }
        {
            oversampler.initProcessing ((size_t) blockSize);
        }
    };

    auto p = std::make_shared<Peer> (stages, curve);

    if (p->oversampler.getOversamplingFactor() != ((size_t) 1 << stages))
        ovra::bench::failLoudly ("vq_modules_bench", "the JUCE oversampler did not take its stages");

    return [p] (juce::AudioSampleBuffer& b) {
        juce::dsp::AudioBlock<float> block (b);
        auto up = p->oversampler.processSamplesUp (block);
        p->shaper.process (juce::dsp::ProcessContextReplacing<float> (up));
        p->oversampler.processSamplesDown (block);
    };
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

void compare (benchmark::State& state, const std::string& name, const BlockRender& ours, const BlockRender& theirs)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto input = makeInput();
    juce::AudioSampleBuffer work (2, blockSize);

    const double once = timeBlocks (ours, input, work, 100);
    timeBlocks (theirs, input, work, 100);
    const int blocks = juce::jlimit (1, 100000, (int) (0.01 / juce::jmax (once, 1.0e-9)));

    ovra::bench::Medians m;

    for (auto _ : state)
        m = ovra::bench::alternate ([&] { return timeBlocks (ours, input, work, blocks); },
                                    [&] { return timeBlocks (theirs, input, work, blocks); });

    state.counters["ours_us"] = m.ours * 1.0e6;
    state.counters["juce_us"] = m.peer * 1.0e6;
    state.counters["ratio"] = m.ours / m.peer;
    ovra::bench::comparisons ("waveshapers").push_back ({ name, m.ours, m.peer });
}

void WaveshaperSummary (benchmark::State& state)
{
    for (auto _ : state)
    {
    }

    std::printf ("\nMedians of %d alternating rounds, CPU time of this thread, per stereo block of %d samples at "
                 "%.0f Hz; ratio = ours / JUCE\n",
                 ovra::bench::rounds(), blockSize, sampleRate);

    for (const auto& c : ovra::bench::comparisons ("waveshapers"))
        std::printf ("RATIO waveshaper vs JUCE | %-62s | ours %8.2f us | JUCE %8.2f us | ratio %5.2f\n",
                     c.name.toRawUTF8(), c.ours * 1.0e6, c.peer * 1.0e6, c.ours / c.peer);

    std::fflush (stdout);
}

struct ShaperCase
{
    std::string name;
    std::function<BlockRender()> ours, theirs;
};

const bool waveshapersRegistered = [] {
    static const std::vector<ShaperCase> cases = {
        { "ShapeFX tanh 1x vs WaveShaper", [] { return ourShape (1); }, [] { return juceShaper (0, tanhCurve); } },
        { "ShapeFX tanh 4x vs WaveShaper in Oversampling 4x", [] { return ourShape (4); }, [] { return juceShaper (2, tanhCurve); } },
        { "ShapeFX tanh 16x vs WaveShaper in Oversampling 16x", [] { return ourShape (16); }, [] { return juceShaper (4, tanhCurve); } },
        { "PolyshapeFX atan 1x, one voice vs WaveShaper", [] { return ourPolyshape (false); }, [] { return juceShaper (0, atanCurve); } },
        { "PolyshapeFX atan 4x, one voice vs WaveShaper in Oversampling 4x", [] { return ourPolyshape (true); },
          [] { return juceShaper (2, atanCurve); } },
    };

    for (const auto& c : cases)
        benchmark::RegisterBenchmark (c.name.c_str(), [&c] (benchmark::State& s) {
            compare (s, c.name, c.ours(), c.theirs());
        })->Iterations (1)->Unit (benchmark::kMicrosecond);

    benchmark::RegisterBenchmark ("WaveshaperSummary", WaveshaperSummary)->Iterations (1);
    return true;
}();

} // namespace
} // namespace waveshaperBench
