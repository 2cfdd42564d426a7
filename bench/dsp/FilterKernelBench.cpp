// Each filter kernel next to the JUCE filter that does the same job, for one voice and across 64
// and 256 voices, in one run so the figures sit side by side.
//
// Every voice renders a stereo block of 256 samples from fresh input (the copy costs the same on
// both sides). One voice is a bare MultiChannelFilter; 64 and 256 voices go through a FilterBank
// (renderPoly, one spin lock and one indirect call per block) for the seven kernels the bank
// holds, and through one MultiChannelFilter per voice for "svf_eq" and "linkwitzriley". The JUCE
// side keeps one filter object per voice. items_per_second counts channel-samples.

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

/** Runs the per-voice render for every voice, from fresh input, and counts channel-samples. */
void runVoices (benchmark::State& state, int voices, const std::function<void (int, juce::AudioBuffer<float>&)>& render)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto input = makeInput();
    juce::AudioBuffer<float> work (numChannels, blockSize);

    for (auto _ : state)
    {
        for (int v = 0; v < voices; ++v)
        {
            work.makeCopyOf (input, true);
            render (v, work);
            benchmark::DoNotOptimize (work.getReadPointer (0));
        }

        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * voices * blockSize * numChannels);
}

// ------------------------------------------------------------------------------------- ours

template <class K>
void benchOvraFilters (benchmark::State& state, int kernelMode, int voices)
{
    std::vector<std::unique_ptr<ovra::MultiChannelFilter<K>>> filters;

    for (int v = 0; v < voices; ++v)
    {
        auto f = std::make_unique<ovra::MultiChannelFilter<K>>();
        f->setNumChannels (numChannels);
        f->setType (kernelMode);
        f->setFrequency (cutoff);
        f->setQ (q);
        f->setGain (gain);
        f->setSampleRate (sampleRate);
        filters.push_back (std::move (f));
    }

    runVoices (state, voices, [&] (int v, juce::AudioBuffer<float>& b)
               {
                   ovra::FilterRenderBlock block (b, 0, blockSize);
                   filters[(size_t) v]->render (block);
               });
}

void benchOvraBank (benchmark::State& state, int filterMode, int voices)
{
    ovra::FilterBank bank (voices);
    bank.setMode (filterMode);
    bank.setFrequency (cutoff);
    bank.setQ (q);
    bank.setGain ((float) gain);
    bank.setSampleRate (sampleRate);

    runVoices (state, voices, [&] (int v, juce::AudioBuffer<float>& b)
               {
                   ovra::FilterRenderBlock block (b, 0, blockSize);
                   block.voice = v;
                   bank.renderPoly (block);
               });
}

// ------------------------------------------------------------------------------------- JUCE

void benchJuceIIR (benchmark::State& state, juce::IIRCoefficients coefficients, int voices)
{
    std::vector<juce::IIRFilter> filters ((size_t) (voices * numChannels));

    for (auto& f : filters)
        f.setCoefficients (coefficients);

    runVoices (state, voices, [&] (int v, juce::AudioBuffer<float>& b)
               {
                   for (int c = 0; c < numChannels; ++c)
                       filters[(size_t) (v * numChannels + c)].processSamples (b.getWritePointer (c), blockSize);
               });
}

/** Any juce::dsp processor with prepare and process, one per voice. */
template <class Processor>
void benchJuceDsp (benchmark::State& state, int voices, const std::function<void (Processor&)>& setUp)
{
    std::vector<std::unique_ptr<Processor>> processors;
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };

    for (int v = 0; v < voices; ++v)
    {
        auto p = std::make_unique<Processor>();
        setUp (*p);
        p->prepare (spec);
        p->reset();
        processors.push_back (std::move (p));
    }

    runVoices (state, voices, [&] (int v, juce::AudioBuffer<float>& b)
               {
                   juce::dsp::AudioBlock<float> block (b);
                   processors[(size_t) v]->process (juce::dsp::ProcessContextReplacing<float> (block));
               });
}

// ------------------------------------------------------------- per-block frequency modulation

// Every block of every voice arrives with a new frequency factor, so every block recomputes its
// coefficients: the worst case of the update-once-per-block rule, beside JUCE filters that are
// handed new coefficients per block.

double modulationFactor (int64_t block) { return 1.0 + 0.5 * std::sin ((double) block * 0.01); }

void benchOvraBankModulated (benchmark::State& state, int filterMode, int voices)
{
    ovra::FilterBank bank (voices);
    bank.setMode (filterMode);
    bank.setFrequency (cutoff);
    bank.setQ (q);
    bank.setSampleRate (sampleRate);
    int64_t counter = 0;

    runVoices (state, voices, [&] (int v, juce::AudioBuffer<float>& b)
               {
                   ovra::FilterRenderBlock block (b, 0, blockSize);
                   block.voice = v;
                   block.frequencyFactor = modulationFactor (counter++);
                   bank.renderPoly (block);
               });
}

void benchJuceIIRModulated (benchmark::State& state, int voices)
{
    std::vector<juce::IIRFilter> filters ((size_t) (voices * numChannels));
    int64_t counter = 0;

    runVoices (state, voices, [&] (int v, juce::AudioBuffer<float>& b)
               {
                   const auto c = juce::IIRCoefficients::makeLowPass (sampleRate, cutoff * modulationFactor (counter++), 3.0 * q);

                   for (int ch = 0; ch < numChannels; ++ch)
                   {
                       auto& f = filters[(size_t) (v * numChannels + ch)];
                       f.setCoefficients (c);
                       f.processSamples (b.getWritePointer (ch), blockSize);
                   }
               });
}

void benchJuceSvfModulated (benchmark::State& state, int voices)
{
    std::vector<std::unique_ptr<juce::dsp::StateVariableTPTFilter<float>>> filters;
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };

    for (int v = 0; v < voices; ++v)
    {
        filters.push_back (std::make_unique<juce::dsp::StateVariableTPTFilter<float>>());
        filters.back()->setResonance ((float) q);
        filters.back()->prepare (spec);
    }

    int64_t counter = 0;

    runVoices (state, voices, [&] (int v, juce::AudioBuffer<float>& b)
               {
                   auto& f = *filters[(size_t) v];
                   f.setCutoffFrequency ((float) (cutoff * modulationFactor (counter++)));
                   juce::dsp::AudioBlock<float> block (b);
                   f.process (juce::dsp::ProcessContextReplacing<float> (block));
               });
}

// --------------------------------------------------------------------------------- registry

using C = juce::IIRCoefficients;

struct KernelCase
{
    std::string kernel;  // our type id and mode
    int bankMode;        // FilterModes value, or -1 when the bank does not hold the kernel
    std::function<void (benchmark::State&, int)> ours;
    std::string juceName;
    std::function<void (benchmark::State&, int)> juce; // empty: no JUCE counterpart
};

std::vector<KernelCase> makeCases()
{
    using namespace ovra;
    std::vector<KernelCase> cases;

    cases.push_back ({ "biquad:ResoLow", FilterModes::ResoLow,
                       [] (auto& s, int v) { benchOvraFilters<StaticBiquadSubType> (s, StaticBiquadSubType::ResoLow, v); },
                       "juce::IIRFilter",
                       [] (auto& s, int v) { benchJuceIIR (s, C::makeLowPass (sampleRate, cutoff, 3.0 * q), v); } });

    cases.push_back ({ "biquad:Peak", FilterModes::Peak,
                       [] (auto& s, int v) { benchOvraFilters<StaticBiquadSubType> (s, StaticBiquadSubType::Peak, v); },
                       "juce::IIRFilter",
                       [] (auto& s, int v) { benchJuceIIR (s, C::makePeakFilter (sampleRate, cutoff, q, (float) gain), v); } });

    cases.push_back ({ "svf:LP", FilterModes::StateVariableLP,
                       [] (auto& s, int v) { benchOvraFilters<StateVariableFilterSubType> (s, StateVariableFilterSubType::LP, v); },
                       "juce::dsp::StateVariableTPTFilter",
                       [] (auto& s, int v)
                       {
                           benchJuceDsp<juce::dsp::StateVariableTPTFilter<float>> (s, v, [] (auto& f)
                           {
                               f.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
                               f.setCutoffFrequency ((float) cutoff);
                               f.setResonance ((float) q);
                           });
                       } });

    cases.push_back ({ "svf_eq:Peak", -1,
                       [] (auto& s, int v) { benchOvraFilters<StateVariableEqSubType> (s, StateVariableEqSubType::Peak, v); },
                       "juce::IIRFilter",
                       [] (auto& s, int v) { benchJuceIIR (s, C::makePeakFilter (sampleRate, cutoff, q, (float) gain), v); } });

    cases.push_back ({ "linkwitzriley:LP", -1,
                       [] (auto& s, int v) { benchOvraFilters<LinkwitzRiley> (s, LinkwitzRiley::LP, v); },
                       "juce::dsp::LinkwitzRileyFilter",
                       [] (auto& s, int v)
                       {
                           benchJuceDsp<juce::dsp::LinkwitzRileyFilter<float>> (s, v, [] (auto& f)
                           {
                               f.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
                               f.setCutoffFrequency ((float) cutoff);
                           });
                       } });

    cases.push_back ({ "one_pole:LP", FilterModes::OnePoleLowPass,
                       [] (auto& s, int v) { benchOvraFilters<SimpleOnePoleSubType> (s, SimpleOnePoleSubType::LP, v); },
                       "juce::dsp::FirstOrderTPTFilter",
                       [] (auto& s, int v)
                       {
                           benchJuceDsp<juce::dsp::FirstOrderTPTFilter<float>> (s, v, [] (auto& f)
                           {
                               f.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
                               f.setCutoffFrequency ((float) cutoff);
                           });
                       } });

    const auto juceLadder = [] (auto& s, int v)
    {
        benchJuceDsp<juce::dsp::LadderFilter<float>> (s, v, [] (auto& f)
        {
            f.setMode (juce::dsp::LadderFilterMode::LPF24);
            f.setCutoffFrequencyHz ((float) cutoff);
            f.setResonance (0.5f);
            f.setDrive (1.0f);
        });
    };

    cases.push_back ({ "moog", FilterModes::MoogLP,
                       [] (auto& s, int v) { benchOvraFilters<MoogFilterSubType> (s, 0, v); },
                       "juce::dsp::LadderFilter", juceLadder });

    cases.push_back ({ "ladder:LP24", FilterModes::LadderFourPoleLP,
                       [] (auto& s, int v) { benchOvraFilters<LadderSubType> (s, 0, v); },
                       "juce::dsp::LadderFilter", juceLadder });

    cases.push_back ({ "allpass", FilterModes::Allpass,
                       [] (auto& s, int v) { benchOvraFilters<PhaseAllpassSubType> (s, 0, v); },
                       "juce::dsp::Phaser",
                       [] (auto& s, int v)
                       {
                           benchJuceDsp<juce::dsp::Phaser<float>> (s, v, [] (auto& f)
                           {
                               f.setCentreFrequency ((float) cutoff);
                               f.setFeedback (0.2f);
                               f.setMix (0.5f);
                           });
                       } });

    cases.push_back ({ "ring_mod", FilterModes::RingMod,
                       [] (auto& s, int v) { benchOvraFilters<RingmodFilterSubType> (s, 0, v); },
                       "", nullptr });

    return cases;
}

const bool registered = []
{
    static const auto cases = makeCases();

    for (const auto& c : cases)
    {
        for (int voices : { 1, 64, 256 })
        {
            const auto suffix = "/voices:" + std::to_string (voices);

            if (voices == 1 || c.bankMode < 0)
            {
                benchmark::RegisterBenchmark ((c.kernel + "/ovra" + suffix).c_str(),
                                              [&c, voices] (benchmark::State& s) { c.ours (s, voices); });
            }
            else
            {
                benchmark::RegisterBenchmark ((c.kernel + "/ovra:FilterBank" + suffix).c_str(),
                                              [&c, voices] (benchmark::State& s) { benchOvraBank (s, c.bankMode, voices); });
            }

            if (c.juce)
                benchmark::RegisterBenchmark ((c.kernel + "/" + c.juceName + suffix).c_str(),
                                              [&c, voices] (benchmark::State& s) { c.juce (s, voices); });
        }
    }

    for (int voices : { 64, 256 })
    {
        const auto suffix = "/voices:" + std::to_string (voices);
        benchmark::RegisterBenchmark (("modulated/biquad:ResoLow/ovra:FilterBank" + suffix).c_str(),
                                      [voices] (benchmark::State& s) { benchOvraBankModulated (s, ovra::FilterModes::ResoLow, voices); });
        benchmark::RegisterBenchmark (("modulated/biquad:ResoLow/juce::IIRFilter" + suffix).c_str(),
                                      [voices] (benchmark::State& s) { benchJuceIIRModulated (s, voices); });
        benchmark::RegisterBenchmark (("modulated/svf:LP/ovra:FilterBank" + suffix).c_str(),
                                      [voices] (benchmark::State& s) { benchOvraBankModulated (s, ovra::FilterModes::StateVariableLP, voices); });
        benchmark::RegisterBenchmark (("modulated/svf:LP/juce::dsp::StateVariableTPTFilter" + suffix).c_str(),
                                      [voices] (benchmark::State& s) { benchJuceSvfModulated (s, voices); });
    }

    return true;
}();

} // namespace
} // namespace filterKernelBench
