// The six master effects, one stereo block of 512 samples at 44.1 kHz per call, each beside the
// JUCE processor that does the same job where there is one: the simple reverb beside
// juce::Reverb, the chorus beside juce::dsp::Chorus, the dynamics effect's compressor beside
// juce::dsp::Compressor and its limiter beside juce::dsp::Limiter. The two sides alternate round
// after round on the same input; each comparison prints a "RATIO" line with the medians (CPU time
// of this thread) and ours / JUCE. The delay, gain and saturator have no JUCE counterpart and
// print "ONLY" lines. Each JUCE processor is the only one JUCE has for its job; its configuration
// (the effect's settings, its direct processing call) is printed before the figures.
//
//   OVRA_BENCH_ROUNDS=<n>   rounds per comparison (default 7)

#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_modules/effects/ChorusEffect.h"
#include "vq_modules/effects/DelayEffect.h"
#include "vq_modules/effects/DynamicsEffect.h"
#include "vq_modules/effects/GainEffect.h"
#include "vq_modules/effects/SaturatorEffect.h"
#include "vq_modules/effects/SimpleReverbEffect.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <memory>

namespace masterEffectsBench
{
namespace
{

// Every buffer, the effect rig and the JUCE spec take their length from this one value, and the
// render functions pass it on instead of asking the buffer for its size. A buffer handed to them
// must hold at least this many samples.
constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;

using BlockRender = std::function<void (juce::AudioSampleBuffer&)>;

juce::AudioSampleBuffer makeInput()
{
    juce::AudioSampleBuffer b (2, blockSize);
    juce::Random r (42);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, (r.nextFloat() * 2.0f - 1.0f) * 0.8f);
    return b;
}

/** Seconds per block, over that many blocks from fresh input. */
double timeBlocks (const BlockRender& render, const juce::AudioSampleBuffer& input, juce::AudioSampleBuffer& work, int blocks)
{
    // The clock counts CPU time of the calling thread, so the render has to do its work on this
    // thread to be measured.
    const double t0 = ovra::bench::threadSeconds();

    for (int b = 0; b < blocks; ++b)
    {
        // The renders work in place, so without this copy each block would process the previous
        // block's output. The copy lies inside the timed span and costs both sides the same;
        // passing true lets the buffer keep its allocation.
        work.makeCopyOf (input, true);
        render (work);
        // Nothing reads the rendered samples afterwards. These two calls make the compiler treat
        // them as used, so that the work is not optimised away.
        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // The count must be above zero; compare keeps it at 1 or more.
    return (ovra::bench::threadSeconds() - t0) / blocks;
}

/** One of our effects in a prepared effect chain, rendered through applyEffect. */
struct OurEffect
{
    ovra::test::EffectRig rig { sampleRate, blockSize };
    // Points at the effect that was added to the rig and is null until makeOurs sets it, so
    // render's closure may only be called after that.
    ovra::MasterEffectProcessor* effect = nullptr;

    // The closure holds a bare this pointer and does not keep the object alive. Callers therefore
    // capture the shared_ptr beside it.
    BlockRender render()
    {
        return [this] (juce::AudioSampleBuffer& b) { effect->applyEffect (b, 0, blockSize); };
    }
};

// T cannot be deduced from a lambda passed as setUp, so callers name the effect type. setUp runs
// once the effect is in the rig, and the object is held by shared_ptr so that its address stays
// fixed for the closures.
template <class T>
std::shared_ptr<OurEffect> makeOurs (const std::function<void (T&)>& setUp)
{
    auto o = std::make_shared<OurEffect>();
    auto& fx = o->rig.template add<T>();
    setUp (fx);
    o->effect = &fx;
    return o;
}

juce::dsp::ProcessSpec juceSpec() { return { sampleRate, (juce::uint32) blockSize, 2 }; }

// The returned closure owns a share of the processor, which lives as long as the render does. The
// processor must already have been prepared with juceSpec, since nothing here does it.
template <class Processor>
BlockRender juceDspRender (std::shared_ptr<Processor> p)
{
    return [p] (juce::AudioSampleBuffer& b) {
        juce::dsp::AudioBlock<float> block (b);
        p->process (juce::dsp::ProcessContextReplacing<float> (block));
    };
}

void compare (benchmark::State& state, const std::string& name, const BlockRender& ours, const BlockRender& theirs)
{
    // Decaying tails can reach denormal values, which are slow on many CPUs. Flushing them for the
    // whole function covers both sides, warm-up included.
    const juce::ScopedNoDenormals noDenormals;
    const auto input = makeInput();
    juce::AudioSampleBuffer work (2, blockSize);

    // Warm up (tails and envelopes settle), then size a measurement to about 10 ms.
    const double once = timeBlocks (ours, input, work, 200);
    // Only the state change matters here; the time is dropped, because the block count comes from
    // our side alone.
    if (theirs)
        timeBlocks (theirs, input, work, 200);
    // At 20 us per block this gives 0.01 / 0.00002 = 500 blocks. The 1 ns floor avoids a division
    // by zero when the clock shows no time, and the limits then cap the count at 100000; a block
    // slower than 10 ms still gives 1. Both sides run the same count, so a slower JUCE side takes
    // longer than 10 ms.
    const int blocks = juce::jlimit (1, 100000, (int) (0.01 / juce::jmax (once, 1.0e-9)));

    ovra::bench::Medians m;

    // The benchmark is registered with one iteration, and the repeated rounds happen inside
    // alternate. Where there is no counterpart, an empty function is passed as the second side.
    for (auto _ : state)
        m = ovra::bench::alternate ([&] { return timeBlocks (ours, input, work, blocks); },
                                    theirs ? std::function<double()> ([&] { return timeBlocks (theirs, input, work, blocks); })
                                           : std::function<double()>());

    state.counters["ours_us"] = m.ours * 1.0e6;

    // Without a counterpart there is no peer time to divide by, so these counters are left out. A
    // ratio below 1 means ours took less time.
    if (theirs)
    {
        state.counters["juce_us"] = m.peer * 1.0e6;
        state.counters["ratio"] = m.ours / m.peer;
    }

    // A peer time of 0.0 marks a case without counterpart; the summary tests for it to choose
    // between its two line formats.
    ovra::bench::comparisons ("master effects").push_back ({ name, m.ours, theirs ? m.peer : 0.0 });
}

// The two members are factories, not finished renders: calling one builds a fresh processor, so no
// effect state passes from one case to another.
struct EffectCase
{
    std::string name;
    std::function<BlockRender()> ours, theirs; // theirs empty: no JUCE counterpart
    juce::String peer, configuration, because;
};

// Declared ahead because the summary below reads the list, while its definition needs makeCases.
std::vector<EffectCase>& effectCases();

void MasterEffectSummary (benchmark::State& state)
{
    // The library expects the state to be iterated even though nothing is timed here; the printing
    // follows once.
    for (auto _ : state)
    {
    }

    std::printf ("\n");
    // This goes through all cases with a counterpart, whereas the result lines further down come
    // only from comparisons that have run. With a benchmark filter there can be more
    // configurations than results.
    for (const auto& c : effectCases())
        if (c.theirs)
            ovra::bench::printPeerConfiguration (c.peer, c.configuration, c.because);

    std::printf ("Medians of %d alternating rounds, CPU time of this thread, per stereo block of %d samples at "
                 "%.0f Hz; ratio = ours / JUCE\n",
                 ovra::bench::rounds(), blockSize, sampleRate);

    for (const auto& c : ovra::bench::comparisons ("master effects"))
    {
        if (c.peer > 0.0)
            std::printf ("RATIO master effect vs JUCE | %-58s | ours %8.2f us | JUCE %8.2f us | ratio %5.2f\n",
                         c.name.toRawUTF8(), c.ours * 1.0e6, c.peer * 1.0e6, c.ours / c.peer);
        else
            std::printf ("ONLY  master effect (no JUCE counterpart) | %-44s | ours %8.2f us\n", c.name.toRawUTF8(), c.ours * 1.0e6);
    }

    std::fflush (stdout);
}

std::vector<EffectCase> makeCases()
{
    using namespace ovra;
    // The order of the entries is also the order in which the benchmarks are registered.
    std::vector<EffectCase> cases;

    cases.push_back ({ "SimpleReverb vs juce::Reverb",
                       [] {
                           // The returned lambda captures o by value, which keeps the rig and its
                           // effect alive for as long as the render exists. The other cases do the
                           // same.
                           auto o = makeOurs<SimpleReverbEffect> ([] (SimpleReverbEffect&) {});
                           return BlockRender ([o] (juce::AudioSampleBuffer& b) { o->render() (b); });
                       },
                       [] {
                           auto r = std::make_shared<juce::Reverb>();
                           juce::Reverb::Parameters p; // the effect's initial set
                           p.roomSize = 0.8f;
                           p.damping = 0.6f;
                           p.wetLevel = 0.2f;
                           p.dryLevel = 0.8f;
                           p.width = 0.8f;
                           // juce::Reverb freezes only from the middle of the 0 to 1 range
                           // upwards, so 0.1 leaves it in normal mode.
                           p.freezeMode = 0.1f;
                           r->setParameters (p);
                           r->setSampleRate (sampleRate);
                           // juce::Reverb takes raw channel pointers and no process context, so it
                           // cannot go through juceDspRender.
                           return BlockRender ([r] (juce::AudioSampleBuffer& b) {
                               r->processStereo (b.getWritePointer (0), b.getWritePointer (1), blockSize);
                           });
                       },
                       "juce::Reverb", "processStereo on both channels at once, room 0.8, damping 0.6, wet 0.2, dry 0.8, width 0.8",
                       "it is JUCE's one reverb (juce::dsp::Reverb only wraps it), its stereo call is its fastest path, and these "
                       "are the simple reverb's own settings" });

    cases.push_back ({ "Chorus vs juce::dsp::Chorus",
                       [] {
                           auto o = makeOurs<ChorusEffect> ([] (ChorusEffect&) {});
                           return BlockRender ([o] (juce::AudioSampleBuffer& b) { o->render() (b); });
                       },
                       [] {
                           auto c = std::make_shared<juce::dsp::Chorus<float>>();
                           c->prepare (juceSpec());
                           c->setRate (0.5f);
                           c->setDepth (0.4f);
                           c->setCentreDelay (10.0f);
                           c->setFeedback (-0.4f);
                           c->setMix (0.47f);
                           return juceDspRender (c);
                       },
                       "juce::dsp::Chorus", "rate 0.5 Hz, depth 0.4, centre delay 10 ms, feedback -0.4, mix 0.47, in place on the stereo block",
                       "it is JUCE's one chorus and these are the chorus effect's own settings" });

    cases.push_back ({ "Dynamics compressor vs juce::dsp::Compressor",
                       [] {
                           auto o = makeOurs<DynamicsEffect> ([] (DynamicsEffect& fx) {
                               // Only the compressor is switched on here, along with its threshold
                               // and ratio. The JUCE side repeats these two values by hand, so a
                               // change has to be made in both places and in the configuration
                               // text.
                               fx.setAttribute (DynamicsEffect::CompressorEnabled, 1.0f, juce::dontSendNotification);
                               fx.setAttribute (DynamicsEffect::CompressorThreshold, -20.0f, juce::dontSendNotification);
                               fx.setAttribute (DynamicsEffect::CompressorRatio, 4.0f, juce::dontSendNotification);
                           });
                           return BlockRender ([o] (juce::AudioSampleBuffer& b) { o->render() (b); });
                       },
                       [] {
                           auto c = std::make_shared<juce::dsp::Compressor<float>>();
                           c->prepare (juceSpec());
                           c->setThreshold (-20.0f);
                           c->setRatio (4.0f);
                           c->setAttack (10.0f);
                           c->setRelease (100.0f);
                           return juceDspRender (c);
                       },
                       "juce::dsp::Compressor", "threshold -20 dB, ratio 4, attack 10 ms, release 100 ms, in place on the stereo block",
                       "it is JUCE's one compressor, set as our compressor is" });

    cases.push_back ({ "Dynamics limiter vs juce::dsp::Limiter",
                       [] {
                           auto o = makeOurs<DynamicsEffect> ([] (DynamicsEffect& fx) {
                               // The same effect class as in the compressor case, but a separate
                               // instance with the limiter switched on instead.
                               fx.setAttribute (DynamicsEffect::LimiterEnabled, 1.0f, juce::dontSendNotification);
                               fx.setAttribute (DynamicsEffect::LimiterThreshold, -6.0f, juce::dontSendNotification);
                           });
                           return BlockRender ([o] (juce::AudioSampleBuffer& b) { o->render() (b); });
                       },
                       [] {
                           auto l = std::make_shared<juce::dsp::Limiter<float>>();
                           l->prepare (juceSpec());
                           l->setThreshold (-6.0f);
                           l->setRelease (10.0f);
                           return juceDspRender (l);
                       },
                       "juce::dsp::Limiter", "threshold -6 dB, release 10 ms, in place on the stereo block",
                       "it is JUCE's one limiter, set as our limiter is" });

    // The empty braces at the end leave theirs without a target, and the three configuration
    // strings stay empty. compare then times our side alone.
    cases.push_back ({ "Delay (synced, feedback 0.3)",
                       [] {
                           auto o = makeOurs<DelayEffect> ([] (DelayEffect&) {});
                           return BlockRender ([o] (juce::AudioSampleBuffer& b) { o->render() (b); });
                       },
                       {} });

    cases.push_back ({ "SimpleGain (delay, width, balance)",
                       [] {
                           auto o = makeOurs<GainEffect> ([] (GainEffect& fx) {
                               fx.setAttribute (GainEffect::Delay, 5.0f, juce::dontSendNotification);
                               fx.setAttribute (GainEffect::Width, 150.0f, juce::dontSendNotification);
                               fx.setAttribute (GainEffect::Balance, 20.0f, juce::dontSendNotification);
                           });
                           return BlockRender ([o] (juce::AudioSampleBuffer& b) { o->render() (b); });
                       },
                       {} });

    cases.push_back ({ "Saturator (0.5, wet 0.7)",
                       [] {
                           // The case name repeats these two values as plain text, so it has to be
                           // changed along with them.
                           auto o = makeOurs<SaturatorEffect> ([] (SaturatorEffect& fx) {
                               fx.setAttribute (SaturatorEffect::Saturation, 0.5f, juce::dontSendNotification);
                               fx.setAttribute (SaturatorEffect::WetAmount, 0.7f, juce::dontSendNotification);
                           });
                           return BlockRender ([o] (juce::AudioSampleBuffer& b) { o->render() (b); });
                       },
                       {} });

    return cases;
}

std::vector<EffectCase>& effectCases()
{
    // Built on the first call and kept until the program ends. The registered benchmarks hold
    // references to its elements, so entries must not be added or removed afterwards.
    static auto cases = makeCases();
    return cases;
}

// The bool exists to run this lambda during static initialisation, which registers the cases
// before main starts the benchmarks.
const bool masterEffectsRegistered = [] {
    for (const auto& c : effectCases())
    {
        // c refers to an element of the static list, so the reference is still valid when the
        // benchmark runs later. The processors are built at that point, not at registration.
        benchmark::RegisterBenchmark (c.name.c_str(), [&c] (benchmark::State& s) {
            const auto ours = c.ours();
            const auto theirs = c.theirs ? c.theirs() : BlockRender();
            compare (s, c.name, ours, theirs);
        })->Iterations (1)->Unit (benchmark::kMicrosecond);
    }

    // Registered last because benchmarks run in registration order and the summary needs the
    // results that the others have stored.
    benchmark::RegisterBenchmark ("MasterEffectSummary", MasterEffectSummary)->Iterations (1);
    return true;
}();

} // namespace
} // namespace masterEffectsBench
