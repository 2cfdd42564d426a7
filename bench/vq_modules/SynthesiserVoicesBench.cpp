// Real-time voice counts of the oscillator sound generators and the audio looper: each iteration renders one block of
// 512 samples at 44.1 kHz through a root container in which one synthesiser holds 64 notes. The
// counter "realtime_voices" is the number of such voices one thread could keep sounding in real
// time (64 times the real-time factor of the block), root container and gain envelopes included.

#include "bench/support/ScopedBenchHome.h"
#include "tests/pools/PoolTestHelpers.h"
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "tests/vq_modules/synthesisers/WavetableTestHelpers.h"
#include "vq_modules/modulators/voicestart/VelocityModulator.h"
#include "vq_modules/synthesisers/AudioLooper.h"
#include "vq_modules/synthesisers/NoiseSynth.h"
#include "vq_modules/synthesisers/SineSynth.h"
#include "vq_modules/synthesisers/WaveSynth.h"
#include "vq_modules/synthesisers/WavetableSynth.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace synthesiserVoicesBench
{

using namespace ovra;

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numNotes = 64;
constexpr int firstNote = 36;

template <class T>
void renderVoices (benchmark::State& state, const std::function<void (T&)>& setUp = {})
{
    test::SynthRenderRig rig (sampleRate, blockSize);
    auto& s = rig.template add<T> ("synth", 128);
    s.setVoiceLimit (256);

    if (setUp)
        setUp (s);

    rig.root->prepareToPlay (sampleRate, blockSize);

    for (int i = 0; i < numNotes; ++i)
        rig.noteOn (firstNote + i, 0, 80);

    rig.render (blockSize * 8); // past the attack

    if (s.getNumActiveVoices() != numNotes)
        state.SkipWithError ("not every note sounds");

    juce::AudioSampleBuffer out (2, blockSize);
    OvraEventBuffer noEvents;

    for (auto _ : state)
    {
        out.clear();
        rig.root->renderNextBlockWithModulators (out, noEvents);
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }

    state.counters["realtime_voices"] = benchmark::Counter (numNotes * (double) blockSize / sampleRate,
                                                            benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SineSynthVoices (benchmark::State& state)
{
    renderVoices<SineSynth> (state, [&] (SineSynth& s) {
        s.setAttribute (SineSynth::SaturationAmount, (float) state.range (0) / 100.0f, juce::dontSendNotification);
    });
}

void BM_WaveSynthVoices (benchmark::State& state)
{
    renderVoices<WaveSynth> (state, [&] (WaveSynth& s) {
        s.setAttribute (WaveSynth::WaveForm1, (float) state.range (0), juce::dontSendNotification);
        s.setAttribute (WaveSynth::WaveForm2, (float) state.range (0), juce::dontSendNotification);
        s.setAttribute (WaveSynth::Detune2, 7.0f, juce::dontSendNotification);
        s.setAttribute (WaveSynth::EnableSecondOscillator, state.range (1) != 0 ? 1.0f : 0.0f, juce::dontSendNotification);
    });
}

void BM_NoiseSynthVoices (benchmark::State& state)
{
    renderVoices<NoiseSynth> (state);
}

/** One sound per note, 16 tables of 2048 samples; the velocity sets the table position (about
    0.63), so every sample crossfades two tables. */
void BM_WavetableSynthVoices (benchmark::State& state)
{
    renderVoices<WavetableSynth> (state, [] (WavetableSynth& s) {
        juce::ValueTree bank ("bank");

        for (int n = firstNote; n < firstNote + numNotes; ++n)
            bank.appendChild (test::makeBankChild (test::makeTables (16, 2048, [] (int j, int i) { return test::harmonic (j + 1, i, 2048); }),
                                                   16, n),
                              nullptr);

        s.loadBankFromTree (bank, "bench");

        auto* chain = s.getTableIndexChain().getChain();
        chain->getHandler()->add (new VelocityModulator (s.getMainController(), "Position", 128, Modulation::Mode::Gain), nullptr);
    });
}

/** A looped two-second stereo file, repitched per note against root note 60. */
void BM_AudioLooperVoices (benchmark::State& state)
{
    // The pool finds the file in the plug-in's folder under HOME: a fresh one for this run.
    const ovra::bench::ScopedBenchHome home;
    test::writeWave (home.getFile().getChildFile (".config/Quenthal/Orvenilde3/AudioFiles/loop.wav"), 2, 88200);

    renderVoices<AudioLooper> (state, [&state] (AudioLooper& s) {
        s.setLoadedFile ("{AUDIO_FILES}loop.wav");
        s.setAttribute (AudioLooper::LoopEnabled, 1.0f, juce::dontSendNotification);
        s.setAttribute (AudioLooper::PitchTracking, 1.0f, juce::dontSendNotification);
        s.setAttribute (AudioLooper::RootNote, 60.0f, juce::dontSendNotification);

        if (s.getSampleLength() != 88200)
            state.SkipWithError ("the loop file did not load");
    });

}
} // namespace

BENCHMARK (BM_SineSynthVoices)->Arg (0)->Arg (50);
BENCHMARK (BM_WaveSynthVoices)->Args ({ 3, 0 })->Args ({ 3, 1 })->Args ({ 4, 1 })->Args ({ 1, 1 });
BENCHMARK (BM_NoiseSynthVoices);
BENCHMARK (BM_WavetableSynthVoices);
BENCHMARK (BM_AudioLooperVoices);
} // namespace synthesiserVoicesBench
