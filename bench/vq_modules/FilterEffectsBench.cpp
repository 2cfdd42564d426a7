// The polyphonic filter and the 8-band equaliser per stereo block of 512 samples at 44.1 kHz,
// each beside the JUCE filters that do the same job: the filter (state-variable low-pass) at 1,
// 64 and 256 voices beside as many juce::dsp::StateVariableTPTFilter instances, its summed path
// beside one, and the equaliser (eight peak bands) beside eight juce::IIRFilter pairs. The two
// sides alternate round after round on the same input; each comparison prints a "RATIO" line
// with the medians (CPU time of this thread) and ours / JUCE. The equaliser's peer is tried as
// juce::IIRFilter and as juce::dsp::IIR::Filter (one per band and channel, the same response) and
// the faster runs the comparison; the filter's peer is JUCE's one state-variable filter, the
// filter kind that stays sound while its cutoff moves, as ours does.
//
//   OVRA_BENCH_ROUNDS=<n>   rounds per comparison (default 7)

#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "tests/vq_modules/effects/FilterEffectsTestRig.h"
#include "vq_modules/effects/CurveEq.h"
#include "vq_modules/effects/PolyFilterEffect.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <memory>

namespace filterEffectsBench
{
namespace
{

// Both sides are prepared for this length and rendered with it, and the buffers are allocated to
// it, so a change here reaches buffers, filters and render calls together.
constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;
constexpr float cutoff = 2000.0f;

/** Renders one block for every voice buffer. */
using VoicesRender = std::function<void (std::vector<juce::AudioSampleBuffer>&)>;

juce::AudioSampleBuffer makeInput()
{
    juce::AudioSampleBuffer b (2, blockSize);
    juce::Random r (42);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, (r.nextFloat() * 2.0f - 1.0f) * 0.5f);
    return b;
}

/** Seconds per block of all voices, over that many blocks from fresh input. */
double timeBlocks (const VoicesRender& render, const juce::AudioSampleBuffer& input,
                   std::vector<juce::AudioSampleBuffer>& voices, int blocks)
{
    const double t0 = ovra::bench::threadSeconds();

    for (int b = 0; b < blocks; ++b)
    {
        // Rendering works in place, so without this copy a block would filter the previous block's
        // output again. The copy runs inside the timed span for both sides alike; the buffers
        // already have the input's size, so nothing is reallocated.
        for (auto& v : voices)
            v.makeCopyOf (input, true);

        render (voices);
        // Together these two calls make the compiler treat the rendered samples as read, so it
        // cannot drop the work as unused.
        benchmark::DoNotOptimize (voices.front().getReadPointer (0));
        benchmark::ClobberMemory();
    }

    return (ovra::bench::threadSeconds() - t0) / blocks;
}

/** The filter in a sine generator's effect chain of a prepared root container. */
struct OurFilter
{
    explicit OurFilter (bool perVoice) : rig (sampleRate, blockSize)
    {
        auto& synth = rig.add<ovra::SineSynth> ("synth", 256);
        fx = &ovra::test::addEffect<ovra::PolyFilterEffect> (synth);
        fx->setAttribute (ovra::PolyFilterEffect::Frequency, cutoff, juce::dontSendNotification);

        // The envelope in the gain chain separates the two uses of this struct:
        // ourPolyphonicFilter asks for it and calls renderVoice, while ourSummedFilter goes
        // without it and calls applyEffect and renderSubBlock.
        if (perVoice)
        {
            auto* chain = dynamic_cast<ovra::ModulatorChain*> (fx->getChildProcessor (ovra::PolyFilterEffect::GainChain));
            chain->getHandler()->add (new ovra::test::FixedEnvelope (&rig.mc, "env", ovra::Modulation::Mode::Gain, 1.0f), nullptr);
        }

        // The number of started voices matches the synth's 256 and the largest case, so an index
        // passed to renderVoice has been started before. With one buffer, voices 1 to 255 are
        // started but not rendered.
        for (int v = 0; v < 256; ++v)
            fx->startVoice (v, ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 60, 100, 1));
    }

    ovra::test::SynthRenderRig rig;
    // Points into the tree that rig holds, so it must not be used after rig is gone.
    ovra::PolyFilterEffect* fx = nullptr;
};

VoicesRender ourPolyphonicFilter()
{
    // std::function needs a copyable callable, so the lambda holds the filter by shared pointer.
    // Copies of the render share one filter state, which lives as long as the last copy.
    auto o = std::make_shared<OurFilter> (true);
    return [o] (std::vector<juce::AudioSampleBuffer>& voices) {
        // The modulation is rendered once per block, ahead of the voice loop, so its cost is
        // spread over however many buffers are passed.
        o->fx->renderChainsForBlock (0, blockSize);
        for (int v = 0; v < (int) voices.size(); ++v)
            o->fx->renderVoice (v, voices[(size_t) v], 0, blockSize);
    };
}

VoicesRender ourSummedFilter()
{
    auto o = std::make_shared<OurFilter> (false);
    return [o] (std::vector<juce::AudioSampleBuffer>& voices) {
        o->fx->renderChainsForBlock (0, blockSize);
        o->fx->applyEffect (0, voices.front(), 0, blockSize); // keeps the summed filter awake
        o->fx->renderSubBlock (voices.front(), 0, blockSize);
    };
}

VoicesRender juceStateVariableFilters (int numVoices)
{
    // One filter per buffer, as the render indexes both with v: numVoices must be at least the
    // number of buffers compare creates.
    auto filters = std::make_shared<std::vector<juce::dsp::StateVariableTPTFilter<float>>> ((size_t) numVoices);

    for (auto& f : *filters)
    {
        // The sample rate comes first because the cutoff is checked against it and turned into
        // coefficients with it. Two channels give the object separate state for left and right, so
        // one object handles a stereo buffer.
        f.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        f.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
        f.setCutoffFrequency (cutoff);
        f.setResonance (1.0f);
    }

    return [filters] (std::vector<juce::AudioSampleBuffer>& voices) {
        for (size_t v = 0; v < voices.size(); ++v)
        {
            juce::dsp::AudioBlock<float> block (voices[v]);
            (*filters)[v].process (juce::dsp::ProcessContextReplacing<float> (block));
        }
    };
}

/** The eight peak bands of both sides. */
struct BandSetting { double frequency, gainDecibels, q; };
// All three equaliser builders read this table, which keeps their responses the same. The
// frequencies must stay below half the sample rate, 22050 Hz; the highest here is 10240 Hz.
const BandSetting bandSettings[8] = { { 80, 3, 1 }, { 160, -3, 2 }, { 320, 4, 1 }, { 640, -2, 3 },
                                      { 1280, 5, 1 }, { 2560, -4, 2 }, { 5120, 2, 1 }, { 10240, -6, 4 } };

VoicesRender ourEqualiser()
{
    struct Ours
    {
        ovra::test::EffectRig rig { sampleRate, blockSize };
        ovra::CurveEq* eq = nullptr;
    };

    auto o = std::make_shared<Ours>();
    o->eq = &o->rig.add<ovra::CurveEq>();

    for (int b = 0; b < 8; ++b)
    {
        o->eq->addFilterBand (bandSettings[b].frequency, bandSettings[b].gainDecibels);
        // addFilterBand is given no Q, so it is set afterwards through the flat attribute index,
        // where band b starts at b * BandOffset. Band 3 gets its Q of 3 at 3 * BandOffset + Q.
        o->eq->setAttribute (b * ovra::CurveEq::BandOffset + ovra::CurveEq::Q, (float) bandSettings[b].q, juce::dontSendNotification);
    }

    return [o] (std::vector<juce::AudioSampleBuffer>& voices) { o->eq->applyEffect (voices.front(), 0, blockSize); };
}

VoicesRender juceEqualiser()
{
    // A juce::IIRFilter remembers the past samples of a single channel, so 8 bands in stereo need
    // 16 objects. Band b has its left filter at 2 * b and its right one at 2 * b + 1: band 3 uses
    // 6 and 7.
    auto filters = std::make_shared<std::vector<juce::IIRFilter>> (16);

    for (int b = 0; b < 8; ++b)
    {
        const auto& s = bandSettings[b];
        // makePeakFilter expects a linear gain factor, not decibels: -6 dB becomes about 0.5 and 5
        // dB about 1.78.
        const auto c = juce::IIRCoefficients::makePeakFilter (sampleRate, s.frequency, s.q,
                                                             (float) juce::Decibels::decibelsToGain (s.gainDecibels));
        (*filters)[(size_t) (2 * b)].setCoefficients (c);
        (*filters)[(size_t) (2 * b + 1)].setCoefficients (c);
    }

    return [filters] (std::vector<juce::AudioSampleBuffer>& voices) {
        auto& b = voices.front();
        // The bands run in series, each filtering in place what the band before it left in the
        // buffer.
        for (int band = 0; band < 8; ++band)
            for (int c = 0; c < 2; ++c)
                (*filters)[(size_t) (2 * band + c)].processSamples (b.getWritePointer (c), blockSize);
    };
}

/** The same eight bands as juce::dsp::IIR::Filter, one per band and channel. */
VoicesRender juceDspEqualiser()
{
    auto filters = std::make_shared<std::vector<juce::dsp::IIR::Filter<float>>> (16);

    for (int b = 0; b < 8; ++b)
    {
        const auto& s = bandSettings[b];
        for (int c = 0; c < 2; ++c)
        {
            auto& f = (*filters)[(size_t) (2 * b + c)];
            *f.coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (
                sampleRate, (float) s.frequency, (float) s.q, (float) juce::Decibels::decibelsToGain (s.gainDecibels));
            // Preparing after the coefficients are assigned lets the filter size its state for
            // their order before the first block. The channel count is 1 because this class
            // processes mono blocks.
            f.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
        }
    }

    return [filters] (std::vector<juce::AudioSampleBuffer>& voices) {
        juce::dsp::AudioBlock<float> block (voices.front());
        for (int band = 0; band < 8; ++band)
            for (int c = 0; c < 2; ++c)
            {
                // A view of one channel in the same buffer, so the replacing context writes
                // straight back into it.
                auto channel = block.getSingleChannelBlock ((size_t) c);
                (*filters)[(size_t) (2 * band + c)].process (juce::dsp::ProcessContextReplacing<float> (channel));
            }
    };
}

struct JuceCandidate
{
    juce::String name;
    // A factory instead of a finished render: the filters are built only when compare runs,
    // outside the timed blocks.
    std::function<VoicesRender()> make;
};

void compare (benchmark::State& state, const std::string& name, int numBuffers, const VoicesRender& ours,
              const std::vector<JuceCandidate>& peers)
{
    // Covers warm-up, trial and measurement, so decaying filter states are flushed to zero instead
    // of slowing down whichever side is running.
    const juce::ScopedNoDenormals noDenormals;
    const auto input = makeInput();
    std::vector<juce::AudioSampleBuffer> voices ((size_t) numBuffers, juce::AudioSampleBuffer (2, blockSize));

    // Warm up, then size a measurement to about 10 ms.
    const double once = timeBlocks (ours, input, voices, 50);
    // At 40 us per block this gives about 250 blocks; at 50 ms the quotient truncates to 0 and is
    // raised to 1. The floor under the divisor covers a clock reading of zero. The count comes
    // from our side and is used for the peers too, so both render equally many blocks.
    const int blocks = juce::jlimit (1, 100000, (int) (0.01 / juce::jmax (once, 1.0e-9)));

    // Filled in step with candidates, so the index trialPeers returns picks the matching entry in
    // both.
    std::vector<VoicesRender> renders;
    std::vector<ovra::bench::PeerCandidate> candidates;
    for (const auto& p : peers)
    {
        renders.push_back (p.make());
        timeBlocks (renders.back(), input, voices, 50);
        candidates.push_back ({ p.name });
    }

    // A single peer is taken without a trial. The list must not be empty, since entry 0 is then
    // read.
    int best = 0;
    if (candidates.size() > 1)
        best = ovra::bench::trialPeers (
            "JUCE for " + name, candidates, [&] (int i) { return timeBlocks (renders[(size_t) i], input, voices, blocks); },
            "the fastest of the JUCE classes with the same response");
    const auto& theirs = renders[(size_t) best];

    ovra::bench::Medians m;

    // The cases are registered with one iteration, so this body runs once and the rounds happen
    // inside alternate.
    for (auto _ : state)
        m = ovra::bench::alternate ([&] { return timeBlocks (ours, input, voices, blocks); },
                                    [&] { return timeBlocks (theirs, input, voices, blocks); });

    state.counters["ours_us"] = m.ours * 1.0e6;
    state.counters["juce_us"] = m.peer * 1.0e6;
    state.counters["ratio"] = m.ours / m.peer;
    // FilterEffectSummary reads the results back under this same key.
    ovra::bench::comparisons ("filter effects").push_back ({ juce::String (name) + " [" + candidates[(size_t) best].configuration + "]",
                                                              m.ours, m.peer });
}

void FilterEffectSummary (benchmark::State& state)
{
    // The library expects a benchmark to run its state loop, even when there is nothing to time.
    for (auto _ : state)
    {
    }

    std::printf ("\n");
    ovra::bench::printPeerConfiguration (
        "JUCE filters", "per comparison the class in brackets, one object per voice (per band and channel for the IIR classes), "
                        "set up before the clock starts",
        "the state-variable filter is JUCE's one filter of our filter's kind, and the equaliser runs the faster of JUCE's two "
        "biquad classes (see PEER CANDIDATE)");
    std::printf ("Medians of %d alternating rounds, CPU time of this thread, per block of %d stereo samples per "
                 "voice at %.0f Hz; ratio = ours / JUCE\n",
                 ovra::bench::rounds(), blockSize, sampleRate);

    for (const auto& c : ovra::bench::comparisons ("filter effects"))
        std::printf ("RATIO filter effect vs JUCE | %-100s | ours %9.2f us | JUCE %9.2f us | ratio %5.2f\n",
                     c.name.toRawUTF8(), c.ours * 1.0e6, c.peer * 1.0e6, c.ours / c.peer);

    std::fflush (stdout);
}

struct Case
{
    std::string name;
    int numBuffers;
    std::function<VoicesRender()> ours;
    std::vector<JuceCandidate> theirs;
};

// The constant exists for its initialiser, which registers the benchmarks during static
// initialisation, before main runs them.
const bool filterEffectsRegistered = [] {
    // Static because the registered lambdas refer to these entries long after this function has
    // returned.
    static std::vector<Case> cases;

    for (int voices : { 1, 64, 256 })
        cases.push_back ({ "PolyphonicFilter " + std::to_string (voices) + " voices vs StateVariableTPTFilter x "
                               + std::to_string (voices),
                           voices, ourPolyphonicFilter,
                           { { "juce::dsp::StateVariableTPTFilter", [voices] { return juceStateVariableFilters (voices); } } } });

    cases.push_back ({ "PolyphonicFilter summed path vs StateVariableTPTFilter x 1", 1, ourSummedFilter,
                       { { "juce::dsp::StateVariableTPTFilter", [] { return juceStateVariableFilters (1); } } } });
    cases.push_back ({ "CurveEq 8 peak bands vs JUCE x 8", 1, ourEqualiser,
                       { { "juce::IIRFilter", juceEqualiser }, { "juce::dsp::IIR::Filter", juceDspEqualiser } } });

    // Registration waits until the vector is complete: a later push_back could move the entries
    // and leave the captured references dangling.
    for (const auto& c : cases)
    {
        benchmark::RegisterBenchmark (c.name.c_str(), [&c] (benchmark::State& s) {
            // Our side is built here, when the benchmark runs, so a filtered-out case costs no
            // setup.
            compare (s, c.name, c.numBuffers, c.ours(), c.theirs);
        })->Iterations (1)->Unit (benchmark::kMicrosecond);
    }

    // Registered last so that, in registration order, it prints after the comparisons have stored
    // their results.
    benchmark::RegisterBenchmark ("FilterEffectSummary", FilterEffectSummary)->Iterations (1);
    return true;
}();

} // namespace
} // namespace filterEffectsBench
