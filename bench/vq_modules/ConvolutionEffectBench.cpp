// The convolution reverb on a 2 s stereo impulse at 512 samples / 44.1 kHz beside
// juce::dsp::Convolution (non-uniform, head = block size) on the same impulse, with the effect's
// background thread off and on. The impulse reaches the effect as a WAV file through its loading
// thread, as in a session. The blocks run paced at twice real time, so the background thread gets
// the time it would get in a host; each block's cost is the CPU time of the audio thread. The sides
// alternate round after round; the "RATIO" lines give the medians of the rounds' mean and worst
// block and ours / JUCE.
//
//   OVRA_BENCH_ROUNDS=<n>   rounds (default 7)

#include "bench/support/ScopedBenchHome.h"
#include "bench/support/PeerComparison.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_modules/effects/ConvolutionEffect.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace convolutionEffectBench
{
namespace
{
using namespace ovra;

constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;
constexpr int impulseLength = 88200;
constexpr double paceFactor = 2.0;
constexpr double secondsPerRound = 4.0;

struct BlockTimes
{
    double mean = 0.0, worst = 0.0;
};

juce::AudioBuffer<float> makeImpulse()
{
    juce::AudioBuffer<float> ir (2, impulseLength);
    for (int c = 0; c < 2; ++c)
    {
        juce::Random r (c + 1);
        for (int i = 0; i < impulseLength; ++i)
            ir.setSample (c, i, (r.nextFloat() * 2.0f - 1.0f) * std::exp (-4.0f * (float) i / (float) impulseLength));
    }
    return ir;
}

/** Paced blocks; the mean and worst CPU time of this thread per block. */
template <class Render>
BlockTimes runPaced (juce::AudioSampleBuffer& block, juce::Random& signal, Render&& render)
{
    const int numBlocks = (int) (secondsPerRound * sampleRate / blockSize);
    const auto period = std::chrono::duration<double> (blockSize / sampleRate / paceFactor);
    auto next = std::chrono::steady_clock::now();
    BlockTimes t;

    for (int b = 0; b < numBlocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (c, i, signal.nextFloat() * 0.5f - 0.25f);

        const double t0 = bench::threadSeconds();
        render();
        const double dt = bench::threadSeconds() - t0;
        t.mean += dt;
        t.worst = std::max (t.worst, dt);
        benchmark::DoNotOptimize (block.getReadPointer (0));

        next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
        std::this_thread::sleep_until (next);
    }

    t.mean /= numBlocks;
    return t;
}

void BM_ConvolutionEffect (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;

    // The pool finds the file in the plug-in's folder under HOME: a fresh one for this run.
    const ovra::bench::ScopedBenchHome home;

    const auto ir = makeImpulse();
    {
        auto file = home.getFile().getChildFile (".config/Quenthal/Orvenilde3/AudioFiles/ir.wav");
        file.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), sampleRate, 2, 32, {}, 0));
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (ir, 0, impulseLength))
            bench::failLoudly ("vq_modules_bench", "could not write the impulse file");
    }

    juce::AudioSampleBuffer block (2, blockSize);
    juce::Random signal (9);

    for (auto _ : state)
    {
        test::EffectRig rig (sampleRate, blockSize);
        auto& fx = rig.add<ConvolutionEffect>();
        fx.setAttribute (ConvolutionEffect::DryGain, 0.0f, juce::dontSendNotification);
        fx.setLoadedFile ("{AUDIO_FILES}ir.wav");

        // Blocks until the loading thread has put the impulse in and the fade-in has run.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;
        while (fx.isCalculating() || fx.isRecalculationPending() || fx.isRampActive() || ! fx.isWetPathEnabled())
        {
            block.clear();
            rig.processBlock (block);
            juce::Thread::sleep (2);
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                bench::failLoudly ("vq_modules_bench", "the convolution effect did not load its impulse");
        }

        if (fx.getConvolver (0) == nullptr || ! fx.getConvolver (0)->hasLateStage())
            bench::failLoudly ("vq_modules_bench", "the impulse did not reach the late stage");

        juce::dsp::Convolution peer (juce::dsp::Convolution::NonUniform { blockSize });
        peer.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        juce::AudioBuffer<float> copy (ir);
        peer.loadImpulseResponse (std::move (copy), sampleRate, juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no,
                                  juce::dsp::Convolution::Normalise::no);

        const auto peerDeadline = juce::Time::getMillisecondCounterHiRes() + 10000.0;
        while (peer.getCurrentIRSize() == 0)
        {
            juce::dsp::AudioBlock<float> audio (block);
            peer.process (juce::dsp::ProcessContextReplacing<float> (audio));
            juce::Thread::sleep (5);
            if (juce::Time::getMillisecondCounterHiRes() > peerDeadline)
                bench::failLoudly ("vq_modules_bench", "juce::dsp::Convolution did not load the impulse");
        }

        const auto renderOurs = [&] { rig.processBlock (block); };
        const auto renderPeer = [&] {
            juce::dsp::AudioBlock<float> audio (block);
            peer.process (juce::dsp::ProcessContextReplacing<float> (audio));
        };

        // Both impulses filled before anything counts.
        runPaced (block, signal, renderOurs);
        runPaced (block, signal, renderPeer);

        std::vector<double> meanOff, worstOff, meanOn, worstOn, meanPeer, worstPeer;

        for (int r = 0; r < bench::rounds(); ++r)
        {
            for (int side = 0; side < 3; ++side)
            {
                const int which = (side + r) % 3; // the order rotates every round

                if (which == 2)
                {
                    const auto t = runPaced (block, signal, renderPeer);
                    meanPeer.push_back (t.mean);
                    worstPeer.push_back (t.worst);
                    continue;
                }

                fx.setAttribute (ConvolutionEffect::UseBackgroundThread, which == 1 ? 1.0f : 0.0f, juce::dontSendNotification);
                const auto t = runPaced (block, signal, renderOurs);
                (which == 1 ? meanOn : meanOff).push_back (t.mean);
                (which == 1 ? worstOn : worstOff).push_back (t.worst);
            }
        }

        const double peerMean = bench::median (meanPeer), peerWorst = bench::median (worstPeer);

        std::printf ("\nConvolution reverb, 2 s stereo impulse, %d samples / %.0f Hz, CPU time of the audio thread per block, "
                     "blocks paced at %.0fx real time, medians of %d rounds of %.0f s\n",
                     blockSize, sampleRate, paceFactor, bench::rounds(), secondsPerRound);

        const auto line = [&] (const char* name, const std::vector<double>& mean, const std::vector<double>& worst) {
            const double m = bench::median (mean), w = bench::median (worst);
            std::printf ("RATIO convolution effect %s | mean %8.2f us worst %8.2f us | juce::dsp::Convolution mean %8.2f us worst %8.2f us "
                         "| mean ratio %5.2f worst ratio %5.2f\n",
                         name, m * 1.0e6, w * 1.0e6, peerMean * 1.0e6, peerWorst * 1.0e6, m / peerMean, w / peerWorst);
        };

        line ("thread off", meanOff, worstOff);
        line ("thread on ", meanOn, worstOn);
        std::fflush (stdout);
    }

}
} // namespace

BENCHMARK (BM_ConvolutionEffect)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace convolutionEffectBench
