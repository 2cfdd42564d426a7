// The convolution reverb (background thread off) beside juce::dsp::Convolution in each of its
// non-uniform configurations on the same 5 s stereo impulse at 44.1 kHz, at engine blocks of 16,
// 32, 64 and 512 samples. The impulse reaches the effect as a WAV file through its loading thread,
// as in a session; the effect's block includes its gains and wet mix. The sides alternate in
// rotating order round after round; the "RATIO" lines give the medians of the rounds' mean and
// 99th-percentile block (wall time) beside JUCE's best of the four.
//
//   OVRA_BENCH_ROUNDS=<n>   rounds (default 7)

#include "bench/support/ConvolutionPeers.h"
#include "bench/support/ScopedBenchHome.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_modules/effects/ConvolutionEffect.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace convolutionEffectBench
{
namespace
{
using namespace ovra;

constexpr double sampleRate = 44100.0;
constexpr int impulseLength = 5 * 44100;

bench::ConvolutionCase compare (int blockSize, const juce::AudioBuffer<float>& ir)
{
    test::EffectRig rig (sampleRate, blockSize);
    auto& fx = rig.add<ConvolutionEffect>();
    fx.setAttribute (ConvolutionEffect::DryGain, 0.0f, juce::dontSendNotification);
    fx.setLoadedFile ("{AUDIO_FILES}ir.wav");

    // Blocks until the loading thread has put the impulse in and the fade-in has run.
    juce::AudioSampleBuffer block (2, blockSize);
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;

    while (fx.isCalculating() || fx.isRecalculationPending() || fx.isRampActive() || ! fx.isWetPathEnabled())
    {
        block.clear();
        rig.processBlock (block);
        juce::Thread::sleep (1);

        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            bench::failLoudly ("vq_modules_bench", "the convolution effect did not load its impulse");
    }

    if (fx.getConvolver (0) == nullptr || ! fx.getConvolver (0)->hasLateStage() || fx.getConvolver (0)->isBackgroundThreadEnabled())
        bench::failLoudly ("vq_modules_bench", "the impulse did not reach the late stage, or the background thread runs");

    juce::dsp::ConvolutionMessageQueue queue;
    std::vector<std::unique_ptr<bench::JuceConvolutionPeer>> peers;

    for (int h : bench::juceConvolutionHeads())
        peers.push_back (std::make_unique<bench::JuceConvolutionPeer> (h, blockSize, sampleRate, ir, queue, "vq_modules_bench"));

    std::vector<std::function<void (juce::AudioBuffer<float>&)>> sides;
    sides.push_back ([&rig] (juce::AudioBuffer<float>& b) { rig.processBlock (b); });

    for (auto& p : peers)
        sides.push_back ([peer = p.get()] (juce::AudioBuffer<float>& b) { peer->process (b); });

    const auto figures = bench::timeSidesInRounds (sides, blockSize, juce::jmax (400, (int) (2.0 * sampleRate) / blockSize));

    bench::ConvolutionCase c;
    c.name << "reverb " << juce::String (blockSize).paddedLeft (' ', 3) << " samples";
    c.ours = figures.front();
    c.juce.assign (figures.begin() + 1, figures.end());
    return c;
}

void BM_ConvolutionEffect (benchmark::State& state)
{
    // The pool finds the file in the plug-in's folder under HOME: a fresh one for this run.
    const ovra::bench::ScopedBenchHome home;
    const auto ir = bench::makeDecayingImpulse (impulseLength);
    {
        auto file = home.getFile().getChildFile (".config/Quenthal/Orvenilde3/AudioFiles/ir.wav");
        file.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 32, {}, 0));
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (ir, 0, impulseLength))
            bench::failLoudly ("vq_modules_bench", "could not write the impulse file");
    }

    std::vector<bench::ConvolutionCase> cases;

    for (auto _ : state)
        for (int blockSize : { 16, 32, 64, 512 })
            cases.push_back (compare (blockSize, ir));

    std::printf ("\nConvolution reverb, 5 s stereo impulse at 44.1 kHz, background thread off, wall time per block, "
                 "medians of %d rounds of 2 s of audio per side\n",
                 bench::rounds());
    bench::printJuceConfiguration();

    for (const auto& c : cases)
        bench::printConvolutionCase (c, 0.9, 1.0);

    std::fflush (stdout);
}
} // namespace

BENCHMARK (BM_ConvolutionEffect)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace convolutionEffectBench
