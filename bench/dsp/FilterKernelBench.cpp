// Each filter kernel next to the JUCE filter that does the same job, for one voice and across 64
// and 256 voices, timed in the same benchmark: the two alternate round after round on the same
// input, and each comparison prints the medians of its rounds and the ratio ours / JUCE as a
// "RATIO" line (CPU time of this thread, so other work on the machine does not count).
//
// Every voice renders a stereo block of 256 samples from fresh input (the copy costs the same on
// both sides). One voice is a bare MultiChannelFilter; 64 and 256 voices go through a FilterBank
// (renderPoly, one spin lock and one indirect call per block) for the seven kernels the bank
// holds, and through one MultiChannelFilter per voice for "svf_eq" and "linkwitzriley". The JUCE
// side keeps one filter object per voice. The phaser kernel ("allpass": six first-order all-pass
// stages with feedback) is paired with six plain JUCE first-order all-pass filters in series.
//
// Where JUCE has more than one class for the job (juce::IIRFilter and juce::dsp::IIR::Filter for a
// biquad or a first-order filter, juce::dsp::LinkwitzRileyFilter and two Butterworth stages of
// juce::dsp::IIR::Filter), every one is timed and the comparison runs the fastest: they compute
// the same response, so the fastest is JUCE's best. Each is set up once (coefficients computed
// before the clock starts, or handed over in place once per block when modulated) with one object
// per voice and channel. A ratio above the allowed one fails the run after the summary.
//
//   OVRA_BENCH_ROUNDS=<n>   rounds per comparison (default 7)

#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "dsp/filters/FilterBank.h"
#include "dsp/filters/LadderSubType.h"
#include "dsp/filters/LinkwitzRiley.h"
#include "dsp/filters/MoogFilterSubType.h"
#include "dsp/filters/MultiChannelFilter.h"
#include "dsp/filters/PhaseAllpassSubType.h"
#include "dsp/filters/RingmodFilterSubType.h"
#include "dsp/filters/SimpleOnePoleSubType.h"
#include "dsp/filters/StateVariableEqSubType.h"
#include "dsp/filters/StateVariableFilterSubType.h"
#include "dsp/filters/StaticBiquadSubType.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace filterKernelBench
{

namespace
{

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 256;
constexpr int numChannels = 2;
constexpr double cutoff = 1200.0;
constexpr double q = 2.0;
constexpr double gain = 2.0;

juce::AudioBuffer<float> makeInput()
{
    juce::AudioBuffer<float> b (numChannels, blockSize);
    juce::Random r (7);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, r.nextFloat() * 2.0f - 1.0f);

    return b;
}

constexpr double allowedRatio = 1.2;

using ovra::bench::rounds;
using ovra::bench::threadSeconds;

/** Renders one voice's block in place; made for a number of voices. */
using VoiceRender = std::function<void (int voice, juce::AudioBuffer<float>&)>;
using Factory = std::function<VoiceRender (int voices)>;

// ------------------------------------------------------------------------------------- ours

template <class K>
VoiceRender ovraFilters (int kernelMode, int voices)
{
    auto filters = std::make_shared<std::vector<std::unique_ptr<ovra::MultiChannelFilter<K>>>>();

    for (int v = 0; v < voices; ++v)
    {
        auto f = std::make_unique<ovra::MultiChannelFilter<K>>();
        f->setNumChannels (numChannels);
        f->setType (kernelMode);
        f->setFrequency (cutoff);
        f->setQ (q);
        f->setGain (gain);
        f->setSampleRate (sampleRate);
        filters->push_back (std::move (f));
    }

    return [filters] (int v, juce::AudioBuffer<float>& b)
    {
        ovra::FilterRenderBlock block (b, 0, blockSize);
        (*filters)[(size_t) v]->render (block);
    };
}

VoiceRender ovraBank (int filterMode, int voices, bool modulated)
{
    auto bank = std::make_shared<ovra::FilterBank> (voices);
    bank->setMode (filterMode);
    bank->setFrequency (cutoff);
    bank->setQ (q);
    if (! modulated)
        bank->setGain ((float) gain);
    bank->setSampleRate (sampleRate);
    auto counter = std::make_shared<int64_t> (0);

    return [bank, modulated, counter] (int v, juce::AudioBuffer<float>& b)
    {
        ovra::FilterRenderBlock block (b, 0, blockSize);
        block.voice = v;
        if (modulated)
            block.frequencyFactor = 1.0 + 0.5 * std::sin ((double) (*counter)++ * 0.01);
        bank->renderPoly (block);
    };
}

// ------------------------------------------------------------------------------------- JUCE

VoiceRender juceIIR (juce::IIRCoefficients coefficients, int voices)
{
    auto filters = std::make_shared<std::vector<juce::IIRFilter>> ((size_t) (voices * numChannels));

    for (auto& f : *filters)
        f.setCoefficients (coefficients);

    return [filters] (int v, juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < numChannels; ++c)
            (*filters)[(size_t) (v * numChannels + c)].processSamples (b.getWritePointer (c), blockSize);
    };
}

/** juce::dsp::IIR::Filter, one per channel and stage of every voice, with coefficients made once. */
template <size_t N>
VoiceRender juceDspIIR (const std::array<float, N>& coefficients, int voices, int stages = 1)
{
    auto filters = std::make_shared<std::vector<juce::dsp::IIR::Filter<float>>> ((size_t) (voices * numChannels * stages));
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 1 };

    for (auto& f : *filters)
    {
        *f.coefficients = coefficients;
        f.prepare (spec);
    }

    return [filters, stages] (int v, juce::AudioBuffer<float>& b)
    {
        juce::dsp::AudioBlock<float> block (b);
        for (int c = 0; c < numChannels; ++c)
        {
            auto channel = block.getSingleChannelBlock ((size_t) c);
            for (int s = 0; s < stages; ++s)
                (*filters)[(size_t) ((v * numChannels + c) * stages + s)].process (juce::dsp::ProcessContextReplacing<float> (channel));
        }
    };
}

/** Any juce::dsp processor with prepare and process, a chain of `stages` per voice. */
template <class Processor>
VoiceRender juceDsp (int voices, const std::function<void (Processor&)>& setUp, int stages = 1)
{
    auto processors = std::make_shared<std::vector<std::unique_ptr<Processor>>>();
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };

    for (int i = 0; i < voices * stages; ++i)
    {
        auto p = std::make_unique<Processor>();
        setUp (*p);
        p->prepare (spec);
        p->reset();
        processors->push_back (std::move (p));
    }

    return [processors, stages] (int v, juce::AudioBuffer<float>& b)
    {
        juce::dsp::AudioBlock<float> block (b);
        for (int s = 0; s < stages; ++s)
            (*processors)[(size_t) (v * stages + s)]->process (juce::dsp::ProcessContextReplacing<float> (block));
    };
}

// ------------------------------------------------------------- per-block frequency modulation

// Every block of every voice arrives with a new frequency factor, so every block recomputes its
// coefficients: the worst case of the update-once-per-block rule, beside JUCE filters that are
// handed new coefficients per block.

double modulationFactor (int64_t block) { return 1.0 + 0.5 * std::sin ((double) block * 0.01); }

VoiceRender juceIIRModulated (int voices)
{
    auto filters = std::make_shared<std::vector<juce::IIRFilter>> ((size_t) (voices * numChannels));
    auto counter = std::make_shared<int64_t> (0);

    return [filters, counter] (int v, juce::AudioBuffer<float>& b)
    {
        const auto c = juce::IIRCoefficients::makeLowPass (sampleRate, cutoff * modulationFactor ((*counter)++), 3.0 * q);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& f = (*filters)[(size_t) (v * numChannels + ch)];
            f.setCoefficients (c);
            f.processSamples (b.getWritePointer (ch), blockSize);
        }
    };
}

/** juce::dsp::IIR::Filter handed new coefficients in place (no allocation) every block. */
VoiceRender juceDspIIRModulated (int voices)
{
    auto filters = std::make_shared<std::vector<juce::dsp::IIR::Filter<float>>> ((size_t) (voices * numChannels));
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 1 };
    for (auto& f : *filters)
    {
        *f.coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (sampleRate, (float) cutoff, (float) (3.0 * q));
        f.prepare (spec);
    }
    auto counter = std::make_shared<int64_t> (0);

    return [filters, counter] (int v, juce::AudioBuffer<float>& b)
    {
        const auto c = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (sampleRate, (float) (cutoff * modulationFactor ((*counter)++)),
                                                                              (float) (3.0 * q));
        juce::dsp::AudioBlock<float> block (b);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& f = (*filters)[(size_t) (v * numChannels + ch)];
            *f.coefficients = c;
            auto channel = block.getSingleChannelBlock ((size_t) ch);
            f.process (juce::dsp::ProcessContextReplacing<float> (channel));
        }
    };
}

VoiceRender juceSvfModulated (int voices)
{
    auto filters = std::make_shared<std::vector<std::unique_ptr<juce::dsp::StateVariableTPTFilter<float>>>>();
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };

    for (int v = 0; v < voices; ++v)
    {
        filters->push_back (std::make_unique<juce::dsp::StateVariableTPTFilter<float>>());
        filters->back()->setResonance ((float) q);
        filters->back()->prepare (spec);
    }

    auto counter = std::make_shared<int64_t> (0);

    return [filters, counter] (int v, juce::AudioBuffer<float>& b)
    {
        auto& f = *(*filters)[(size_t) v];
        f.setCutoffFrequency ((float) (cutoff * modulationFactor ((*counter)++)));
        juce::dsp::AudioBlock<float> block (b);
        f.process (juce::dsp::ProcessContextReplacing<float> (block));
    };
}

// ------------------------------------------------------------------------------ comparison

/** Seconds per round of every voice rendering one block from fresh input. */
double timeVoices (int voices, const VoiceRender& render, const juce::AudioBuffer<float>& input,
                   juce::AudioBuffer<float>& work, int repetitions)
{
    const double t0 = threadSeconds();

    for (int r = 0; r < repetitions; ++r)
    {
        for (int v = 0; v < voices; ++v)
        {
            work.makeCopyOf (input, true);
            render (v, work);
            benchmark::DoNotOptimize (work.getReadPointer (0));
        }

        benchmark::ClobberMemory();
    }

    return (threadSeconds() - t0) / repetitions;
}

/** A JUCE class that does a kernel's job, by name. */
struct JuceCandidate
{
    std::string name;
    Factory make;
};

/** Ours and JUCE's best of the candidates (or ours alone when there are none), alternating. */
void compare (benchmark::State& state, const std::string& name, int voices, const Factory& ourFactory,
              const std::vector<JuceCandidate>& juceCandidates)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto input = makeInput();
    juce::AudioBuffer<float> work (numChannels, blockSize);
    const auto ours = ourFactory (voices);

    // Warm up (the glides and ramps settle), then size a measurement to about 10 ms.
    const double once = timeVoices (voices, ours, input, work, 50);
    const int repetitions = juce::jlimit (1, 100000, (int) (0.01 / juce::jmax (once, 1.0e-9)));

    // Every JUCE class for the job, timed a few rounds: the comparison runs the fastest.
    VoiceRender theirs;
    juce::String chosen;
    if (! juceCandidates.empty())
    {
        std::vector<VoiceRender> renders;
        std::vector<ovra::bench::PeerCandidate> candidates;
        for (const auto& c : juceCandidates)
        {
            renders.push_back (c.make (voices));
            timeVoices (voices, renders.back(), input, work, 50);
            candidates.push_back ({ c.name });
        }

        int best = 0;
        if (candidates.size() > 1)
            best = ovra::bench::trialPeers (
                "JUCE for " + name, candidates, [&] (int i) { return timeVoices (voices, renders[(size_t) i], input, work, repetitions); },
                "the fastest of the JUCE classes with the same response");
        theirs = renders[(size_t) best];
        chosen = candidates[(size_t) best].configuration;
    }

    ovra::bench::Medians m;

    for (auto _ : state)
        m = ovra::bench::alternate ([&] { return timeVoices (voices, ours, input, work, repetitions); },
                                    theirs ? std::function<double()> ([&] { return timeVoices (voices, theirs, input, work, repetitions); })
                                           : std::function<double()>());

    const double o = m.ours, j = m.peer;
    const double channelSamples = (double) voices * blockSize * numChannels;
    state.counters["ours_Msamples/s"] = channelSamples / o / 1.0e6;

    if (theirs)
    {
        state.counters["juce_Msamples/s"] = channelSamples / j / 1.0e6;
        state.counters["ratio"] = o / j;
    }

    ovra::bench::comparisons ("filters").push_back ({ juce::String (name) + (chosen.isEmpty() ? juce::String() : " [" + chosen + "]"), o,
                                                       theirs ? j : 0.0 });
}

void FilterSummary (benchmark::State& state)
{
    for (auto _ : state)
    {
    }

    std::printf ("\n");
    ovra::bench::printPeerConfiguration ("JUCE filters", "per comparison the class in brackets: the fastest of JUCE's classes "
                                         "with the same response (see PEER CANDIDATE), one object per voice (per channel for the "
                                         "IIR classes), coefficients computed before the clock starts or handed over in place "
                                         "once per block when modulated",
                                         "JUCE offers no faster way to run these filters per voice");
    std::printf ("Medians of %d alternating rounds, CPU time of this thread, per round of every voice rendering "
                 "one stereo block of %d samples; ratio = ours / JUCE (allowed: at most %.1f)\n",
                 rounds(), blockSize, allowedRatio);

    int above = 0;
    for (const auto& c : ovra::bench::comparisons ("filters"))
    {
        if (c.peer > 0.0)
        {
            const bool ok = c.ours / c.peer <= allowedRatio;
            above += ok ? 0 : 1;
            std::printf ("RATIO filter kernel vs JUCE | %-100s | ours %9.2f us | JUCE %9.2f us | ratio %5.2f %s\n",
                         c.name.toRawUTF8(), c.ours * 1.0e6, c.peer * 1.0e6, c.ours / c.peer, ok ? "ok" : "ABOVE LIMIT");
        }
        else
            std::printf ("ONLY  filter kernel (no JUCE counterpart) | %-56s | ours %9.2f us\n", c.name.toRawUTF8(), c.ours * 1.0e6);
    }

    std::fflush (stdout);

    if (above > 0)
        ovra::bench::missGoal ("FilterKernelBench", juce::String (above) + " kernels are slower than JUCE by more than the allowed ratio");
}

// --------------------------------------------------------------------------------- registry

using C = juce::IIRCoefficients;

struct KernelCase
{
    std::string kernel;  // our type id and mode
    int bankMode;        // FilterModes value, or -1 when the bank does not hold the kernel
    std::function<VoiceRender (int)> ours;
    std::vector<JuceCandidate> juce; // empty: no JUCE counterpart
};

std::vector<KernelCase> makeCases()
{
    using namespace ovra;
    using A = juce::dsp::IIR::ArrayCoefficients<float>;
    std::vector<KernelCase> cases;
    const auto sr = sampleRate;
    const auto fc = (float) cutoff;

    cases.push_back ({ "biquad:ResoLow", FilterModes::ResoLow,
                       [] (int v) { return ovraFilters<StaticBiquadSubType> (StaticBiquadSubType::ResoLow, v); },
                       { { "juce::IIRFilter", [] (int v) { return juceIIR (C::makeLowPass (sampleRate, cutoff, 3.0 * q), v); } },
                         { "juce::dsp::IIR::Filter", [=] (int v) { return juceDspIIR (A::makeLowPass (sr, fc, (float) (3.0 * q)), v); } } } });

    const std::vector<JuceCandidate> peakFilters {
        { "juce::IIRFilter", [] (int v) { return juceIIR (C::makePeakFilter (sampleRate, cutoff, q, (float) gain), v); } },
        { "juce::dsp::IIR::Filter", [=] (int v) { return juceDspIIR (A::makePeakFilter (sr, fc, (float) q, (float) gain), v); } }
    };

    cases.push_back ({ "biquad:Peak", FilterModes::Peak,
                       [] (int v) { return ovraFilters<StaticBiquadSubType> (StaticBiquadSubType::Peak, v); }, peakFilters });

    cases.push_back ({ "svf:LP", FilterModes::StateVariableLP,
                       [] (int v) { return ovraFilters<StateVariableFilterSubType> (StateVariableFilterSubType::LP, v); },
                       { { "juce::dsp::StateVariableTPTFilter", [] (int v)
                           {
                               return juceDsp<juce::dsp::StateVariableTPTFilter<float>> (v, [] (auto& f)
                               {
                                   f.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
                                   f.setCutoffFrequency ((float) cutoff);
                                   f.setResonance ((float) q);
                               });
                           } } } });

    cases.push_back ({ "svf_eq:Peak", -1,
                       [] (int v) { return ovraFilters<StateVariableEqSubType> (StateVariableEqSubType::Peak, v); }, peakFilters });

    // A fourth-order Linkwitz-Riley low-pass is two second-order Butterworth low-passes in series.
    cases.push_back ({ "linkwitzriley:LP", -1,
                       [] (int v) { return ovraFilters<LinkwitzRiley> (LinkwitzRiley::LP, v); },
                       { { "juce::dsp::LinkwitzRileyFilter", [] (int v)
                           {
                               return juceDsp<juce::dsp::LinkwitzRileyFilter<float>> (v, [] (auto& f)
                               {
                                   f.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
                                   f.setCutoffFrequency ((float) cutoff);
                               });
                           } },
                         { "2 x juce::dsp::IIR::Filter (Butterworth)",
                           [=] (int v) { return juceDspIIR (A::makeLowPass (sr, fc, juce::MathConstants<float>::sqrt2 / 2.0f), v, 2); } } } });

    cases.push_back ({ "one_pole:LP", FilterModes::OnePoleLowPass,
                       [] (int v) { return ovraFilters<SimpleOnePoleSubType> (SimpleOnePoleSubType::LP, v); },
                       { { "juce::dsp::FirstOrderTPTFilter", [] (int v)
                           {
                               return juceDsp<juce::dsp::FirstOrderTPTFilter<float>> (v, [] (auto& f)
                               {
                                   f.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
                                   f.setCutoffFrequency ((float) cutoff);
                               });
                           } },
                         { "juce::dsp::IIR::Filter (first order)", [=] (int v) { return juceDspIIR (A::makeFirstOrderLowPass (sr, fc), v); } } } });

    const std::vector<JuceCandidate> juceLadder { { "juce::dsp::LadderFilter", [] (int v)
    {
        return juceDsp<juce::dsp::LadderFilter<float>> (v, [] (auto& f)
        {
            f.setMode (juce::dsp::LadderFilterMode::LPF24);
            f.setCutoffFrequencyHz ((float) cutoff);
            f.setResonance (0.5f);
            f.setDrive (1.0f);
        });
    } } };

    cases.push_back ({ "moog", FilterModes::MoogLP, [] (int v) { return ovraFilters<MoogFilterSubType> (0, v); }, juceLadder });

    cases.push_back ({ "ladder:LP24", FilterModes::LadderFourPoleLP, [] (int v) { return ovraFilters<LadderSubType> (0, v); }, juceLadder });

    cases.push_back ({ "allpass", FilterModes::Allpass,
                       [] (int v) { return ovraFilters<PhaseAllpassSubType> (0, v); },
                       { { "6 x juce::dsp::FirstOrderTPTFilter (allpass)", [] (int v)
                           {
                               return juceDsp<juce::dsp::FirstOrderTPTFilter<float>> (v, [] (auto& f)
                               {
                                   f.setType (juce::dsp::FirstOrderTPTFilterType::allpass);
                                   f.setCutoffFrequency ((float) cutoff);
                               }, PhaseAllpassSubType::numStages);
                           } },
                         { "6 x juce::dsp::IIR::Filter (first-order allpass)",
                           [=] (int v) { return juceDspIIR (A::makeFirstOrderAllPass (sr, fc), v, PhaseAllpassSubType::numStages); } } } });

    cases.push_back ({ "ring_mod", FilterModes::RingMod, [] (int v) { return ovraFilters<RingmodFilterSubType> (0, v); }, {} });

    return cases;
}

void registerComparison (const std::string& name, int voices, Factory ours, std::vector<JuceCandidate> theirs)
{
    benchmark::RegisterBenchmark (name.c_str(), [=] (benchmark::State& s) { compare (s, name, voices, ours, theirs); })
        ->Iterations (1)->Unit (benchmark::kMicrosecond);
}

const bool registered = []
{
    static const auto cases = makeCases();

    for (const auto& c : cases)
    {
        for (int voices : { 1, 64, 256 })
        {
            const auto suffix = "/voices:" + std::to_string (voices);
            const bool bank = voices > 1 && c.bankMode >= 0;
            const auto mode = c.bankMode;
            const Factory ours = bank ? Factory ([mode] (int v) { return ovraBank (mode, v, false); }) : Factory (c.ours);
            const auto name = c.kernel + (bank ? "/ovra:FilterBank" : "/ovra") + (c.juce.empty() ? "" : " vs JUCE") + suffix;
            registerComparison (name, voices, ours, c.juce);
        }
    }

    for (int voices : { 64, 256 })
    {
        const auto suffix = "/voices:" + std::to_string (voices);
        registerComparison ("modulated/biquad:ResoLow/ovra:FilterBank vs JUCE" + suffix, voices,
                            [] (int v) { return ovraBank (ovra::FilterModes::ResoLow, v, true); },
                            { { "juce::IIRFilter", juceIIRModulated }, { "juce::dsp::IIR::Filter", juceDspIIRModulated } });
        registerComparison ("modulated/svf:LP/ovra:FilterBank vs JUCE" + suffix, voices,
                            [] (int v) { return ovraBank (ovra::FilterModes::StateVariableLP, v, true); },
                            { { "juce::dsp::StateVariableTPTFilter", juceSvfModulated } });
    }

    benchmark::RegisterBenchmark ("FilterSummary", FilterSummary)->Iterations (1);
    return true;
}();

} // namespace
} // namespace filterKernelBench
