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
//   OVRA_BENCH_ROUNDS=<n>   rounds per comparison (default 7)

#include "bench/support/PeerComparison.h"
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

/** Ours and JUCE's (or ours alone when juceFactory is empty), alternating. */
void compare (benchmark::State& state, const std::string& name, int voices, const Factory& ourFactory, const Factory& juceFactory)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto input = makeInput();
    juce::AudioBuffer<float> work (numChannels, blockSize);
    const auto ours = ourFactory (voices);
    const auto theirs = juceFactory ? juceFactory (voices) : VoiceRender();

    // Warm up (the glides and ramps settle), then size a measurement to about 10 ms.
    const double once = timeVoices (voices, ours, input, work, 50);
    if (theirs)
        timeVoices (voices, theirs, input, work, 50);
    const int repetitions = juce::jlimit (1, 100000, (int) (0.01 / juce::jmax (once, 1.0e-9)));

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

    ovra::bench::comparisons ("filters").push_back ({ name, o, theirs ? j : 0.0 });
}

void FilterSummary (benchmark::State& state)
{
    for (auto _ : state)
    {
    }

    std::printf ("\nMedians of %d alternating rounds, CPU time of this thread, per round of every voice rendering "
                 "one stereo block of %d samples; ratio = ours / JUCE (allowed: at most %.1f)\n",
                 rounds(), blockSize, allowedRatio);

    for (const auto& c : ovra::bench::comparisons ("filters"))
    {
        if (c.peer > 0.0)
            std::printf ("RATIO filter kernel vs JUCE | %-70s | ours %9.2f us | JUCE %9.2f us | ratio %5.2f %s\n",
                         c.name.toRawUTF8(), c.ours * 1.0e6, c.peer * 1.0e6, c.ours / c.peer,
                         c.ours / c.peer <= allowedRatio ? "ok" : "ABOVE LIMIT");
        else
            std::printf ("ONLY  filter kernel (no JUCE counterpart) | %-56s | ours %9.2f us\n", c.name.toRawUTF8(), c.ours * 1.0e6);
    }

    std::fflush (stdout);
}

// --------------------------------------------------------------------------------- registry

using C = juce::IIRCoefficients;

struct KernelCase
{
    std::string kernel;  // our type id and mode
    int bankMode;        // FilterModes value, or -1 when the bank does not hold the kernel
    std::function<VoiceRender (int)> ours;
    std::string juceName;
    std::function<VoiceRender (int)> juce; // empty: no JUCE counterpart
};

std::vector<KernelCase> makeCases()
{
    using namespace ovra;
    std::vector<KernelCase> cases;

    cases.push_back ({ "biquad:ResoLow", FilterModes::ResoLow,
                       [] (int v) { return ovraFilters<StaticBiquadSubType> (StaticBiquadSubType::ResoLow, v); },
                       "juce::IIRFilter",
                       [] (int v) { return juceIIR (C::makeLowPass (sampleRate, cutoff, 3.0 * q), v); } });

    cases.push_back ({ "biquad:Peak", FilterModes::Peak,
                       [] (int v) { return ovraFilters<StaticBiquadSubType> (StaticBiquadSubType::Peak, v); },
                       "juce::IIRFilter",
                       [] (int v) { return juceIIR (C::makePeakFilter (sampleRate, cutoff, q, (float) gain), v); } });

    cases.push_back ({ "svf:LP", FilterModes::StateVariableLP,
                       [] (int v) { return ovraFilters<StateVariableFilterSubType> (StateVariableFilterSubType::LP, v); },
                       "juce::dsp::StateVariableTPTFilter",
                       [] (int v)
                       {
                           return juceDsp<juce::dsp::StateVariableTPTFilter<float>> (v, [] (auto& f)
                           {
                               f.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
                               f.setCutoffFrequency ((float) cutoff);
                               f.setResonance ((float) q);
                           });
                       } });

    cases.push_back ({ "svf_eq:Peak", -1,
                       [] (int v) { return ovraFilters<StateVariableEqSubType> (StateVariableEqSubType::Peak, v); },
                       "juce::IIRFilter",
                       [] (int v) { return juceIIR (C::makePeakFilter (sampleRate, cutoff, q, (float) gain), v); } });

    cases.push_back ({ "linkwitzriley:LP", -1,
                       [] (int v) { return ovraFilters<LinkwitzRiley> (LinkwitzRiley::LP, v); },
                       "juce::dsp::LinkwitzRileyFilter",
                       [] (int v)
                       {
                           return juceDsp<juce::dsp::LinkwitzRileyFilter<float>> (v, [] (auto& f)
                           {
                               f.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
                               f.setCutoffFrequency ((float) cutoff);
                           });
                       } });

    cases.push_back ({ "one_pole:LP", FilterModes::OnePoleLowPass,
                       [] (int v) { return ovraFilters<SimpleOnePoleSubType> (SimpleOnePoleSubType::LP, v); },
                       "juce::dsp::FirstOrderTPTFilter",
                       [] (int v)
                       {
                           return juceDsp<juce::dsp::FirstOrderTPTFilter<float>> (v, [] (auto& f)
                           {
                               f.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
                               f.setCutoffFrequency ((float) cutoff);
                           });
                       } });

    const auto juceLadder = [] (int v)
    {
        return juceDsp<juce::dsp::LadderFilter<float>> (v, [] (auto& f)
        {
            f.setMode (juce::dsp::LadderFilterMode::LPF24);
            f.setCutoffFrequencyHz ((float) cutoff);
            f.setResonance (0.5f);
            f.setDrive (1.0f);
        });
    };

    cases.push_back ({ "moog", FilterModes::MoogLP,
                       [] (int v) { return ovraFilters<MoogFilterSubType> (0, v); },
                       "juce::dsp::LadderFilter", juceLadder });

    cases.push_back ({ "ladder:LP24", FilterModes::LadderFourPoleLP,
                       [] (int v) { return ovraFilters<LadderSubType> (0, v); },
                       "juce::dsp::LadderFilter", juceLadder });

    cases.push_back ({ "allpass", FilterModes::Allpass,
                       [] (int v) { return ovraFilters<PhaseAllpassSubType> (0, v); },
                       "6 x juce::dsp::FirstOrderTPTFilter (allpass)",
                       [] (int v)
                       {
                           return juceDsp<juce::dsp::FirstOrderTPTFilter<float>> (v, [] (auto& f)
                           {
                               f.setType (juce::dsp::FirstOrderTPTFilterType::allpass);
                               f.setCutoffFrequency ((float) cutoff);
                           }, PhaseAllpassSubType::numStages);
                       } });

    cases.push_back ({ "ring_mod", FilterModes::RingMod,
                       [] (int v) { return ovraFilters<RingmodFilterSubType> (0, v); },
                       "", nullptr });

    return cases;
}

void registerComparison (const std::string& name, int voices, Factory ours, Factory theirs)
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
            const auto name = c.kernel + (bank ? "/ovra:FilterBank" : "/ovra") + (c.juce ? " vs " + c.juceName : "") + suffix;
            registerComparison (name, voices, ours, c.juce);
        }
    }

    for (int voices : { 64, 256 })
    {
        const auto suffix = "/voices:" + std::to_string (voices);
        registerComparison ("modulated/biquad:ResoLow/ovra:FilterBank vs juce::IIRFilter" + suffix, voices,
                            [] (int v) { return ovraBank (ovra::FilterModes::ResoLow, v, true); }, juceIIRModulated);
        registerComparison ("modulated/svf:LP/ovra:FilterBank vs juce::dsp::StateVariableTPTFilter" + suffix, voices,
                            [] (int v) { return ovraBank (ovra::FilterModes::StateVariableLP, v, true); }, juceSvfModulated);
    }

    benchmark::RegisterBenchmark ("FilterSummary", FilterSummary)->Iterations (1);
    return true;
}();

} // namespace
} // namespace filterKernelBench
