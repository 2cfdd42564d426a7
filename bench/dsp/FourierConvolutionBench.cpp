// The FFT layer beside a plain FFTW plan (the wrapper's own overhead) and juce::dsp::FFT, sizes
// 64 to 32768; and the convolver (two channels, a 2 s stereo impulse) beside juce::dsp::Convolution
// at 512 samples / 44.1 kHz and 128 samples / 48 kHz, with the background thread on and off. The
// blocks of the convolution run paced at twice real time, so the background thread gets the time
// it would get in a host; each block's cost is the CPU time of the audio thread, spinning waits
// included, and the waits are counted.

#include "bench/support/PeerComparison.h"
#include "dsp/convolution/MultithreadedConvolver.h"
#include "dsp/fft/IppFourierTransform.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <thread>
#include <vector>

namespace FourierConvolutionBench
{
using namespace ovra::bench;

std::vector<float> noise (size_t n, int seed)
{
    juce::Random r (seed);
    std::vector<float> v (n);
    for (auto& x : v)
        x = r.nextFloat() * 2.0f - 1.0f;
    return v;
}

struct FftRow
{
    int size;
    double ours, fftw, juce;
};

std::vector<FftRow>& fftRows()
{
    static std::vector<FftRow> rows;
    return rows;
}

void FourierTransforms (benchmark::State& state)
{
    const ovra::IppFourierTransform ours;

    for (auto _ : state)
    {
        fftRows().clear();

        for (int order = 6; order <= 15; ++order)
        {
            const int size = 1 << order;
            const auto input = noise ((size_t) size, order);
            std::vector<float> out ((size_t) size);

            // The plain plan: FFTW's own arrays, no copy and no repacking.
            float* in = fftwf_alloc_real ((size_t) size);
            fftwf_complex* spectrum = fftwf_alloc_complex ((size_t) size / 2 + 1);
            if (in == nullptr || spectrum == nullptr)
                failLoudly ("dsp_bench", "FFTW allocation failed");
            const fftwf_plan plan = fftwf_plan_dft_r2c_1d (size, in, spectrum, FFTW_ESTIMATE);
            if (plan == nullptr)
                failLoudly ("dsp_bench", "no FFTW plan");
            std::copy (input.begin(), input.end(), in);

            juce::dsp::FFT juceFft (order);
            std::vector<float> juceData ((size_t) size * 2);

            const auto runOurs = [&] {
                ours.forward (input.data(), out.data(), size);
                benchmark::DoNotOptimize (out.data());
            };
            const auto runFftw = [&] {
                fftwf_execute (plan);
                benchmark::DoNotOptimize (spectrum);
            };
            const auto runJuce = [&] {
                std::copy (input.begin(), input.end(), juceData.begin());
                juceFft.performRealOnlyForwardTransform (juceData.data(), true);
                benchmark::DoNotOptimize (juceData.data());
            };

            const int reps = repetitionsFor (runOurs);
            const auto vsFftw = alternate ([&] { return timed (runOurs, reps); }, [&] { return timed (runFftw, reps); });
            const auto vsJuce = alternate ([&] { return timed (runOurs, reps); }, [&] { return timed (runJuce, reps); });
            fftRows().push_back ({ size, vsFftw.ours, vsFftw.peer, vsJuce.peer });

            fftwf_destroy_plan (plan);
            fftwf_free (in);
            fftwf_free (spectrum);
        }
    }

    std::printf ("\nForward real transform, medians of %d alternating rounds (CPU time of this thread)\n", rounds());

    for (const auto& r : fftRows())
        std::printf ("RATIO fft size %5d | ours %9.3f us | plain FFTW plan %9.3f us | ours/FFTW %5.2f | juce::dsp::FFT %9.3f us | ours/JUCE %5.2f\n",
                     r.size, r.ours * 1.0e6, r.fftw * 1.0e6, r.ours / r.fftw, r.juce * 1.0e6, r.ours / r.juce);

    std::fflush (stdout);
}

/** Mean and worst CPU time per block of the audio thread. */
struct BlockTimes
{
    double mean = 0.0, worst = 0.0;
    int waits = 0;
};

constexpr double paceFactor = 2.0; // blocks come twice as fast as in real time
constexpr double secondsOfAudio = 6.0;

template <typename ProcessBlock>
BlockTimes runPaced (int blockSize, double sampleRate, ProcessBlock&& processBlock)
{
    const int numBlocks = (int) (secondsOfAudio * sampleRate / blockSize);
    const auto period = std::chrono::duration<double> (blockSize / sampleRate / paceFactor);
    auto next = std::chrono::steady_clock::now();
    BlockTimes t;

    for (int b = 0; b < numBlocks; ++b)
    {
        const double t0 = threadSeconds();
        processBlock();
        const double dt = threadSeconds() - t0;

        // The first two seconds fill the impulse; only the rest counts.
        if (b >= numBlocks / 3)
        {
            t.mean += dt;
            t.worst = std::max (t.worst, dt);
        }

        next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
        std::this_thread::sleep_until (next);
    }

    t.mean /= (double) (numBlocks - numBlocks / 3);
    return t;
}

struct ConvolutionRow
{
    int blockSize;
    double sampleRate;
    BlockTimes off, on, juce;
};

std::vector<ConvolutionRow>& convolutionRows()
{
    static std::vector<ConvolutionRow> rows;
    return rows;
}

void compareConvolution (int blockSize, double sampleRate)
{
    const juce::ScopedNoDenormals noDenormals;
    constexpr int tailSize = 4096;

    // A 2 s stereo impulse at 44.1 kHz: decaying noise, different per channel.
    const int irLength = 88200;
    juce::AudioBuffer<float> ir (2, irLength);
    for (int ch = 0; ch < 2; ++ch)
    {
        juce::Random r (ch + 1);
        for (int i = 0; i < irLength; ++i)
            ir.setSample (ch, i, (r.nextFloat() * 2.0f - 1.0f) * std::exp (-4.0f * (float) i / (float) irLength));
    }

    juce::AudioBuffer<float> block (2, blockSize);
    juce::Random signal (9);
    const auto fillBlock = [&] {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (ch, i, signal.nextFloat() * 0.5f - 0.25f);
    };

    ConvolutionRow row { blockSize, sampleRate, {}, {}, {} };

    for (bool background : { false, true })
    {
        ovra::MultithreadedConvolver left (0), right (0);
        left.enableBackgroundThread (background);
        right.enableBackgroundThread (background);
        if (! left.init ((size_t) blockSize, tailSize, ir.getReadPointer (0), (size_t) irLength)
            || ! right.init ((size_t) blockSize, tailSize, ir.getReadPointer (1), (size_t) irLength))
            failLoudly ("dsp_bench", "the convolver refused the impulse");

        auto t = runPaced (blockSize, sampleRate, [&] {
            fillBlock();
            left.process (block.getReadPointer (0), block.getWritePointer (0), (size_t) blockSize);
            right.process (block.getReadPointer (1), block.getWritePointer (1), (size_t) blockSize);
        });
        t.waits = left.getNumWaits() + right.getNumWaits();
        (background ? row.on : row.off) = t;
    }

    {
        juce::dsp::Convolution peer (juce::dsp::Convolution::NonUniform { blockSize });
        peer.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        juce::AudioBuffer<float> copy (ir);
        peer.loadImpulseResponse (std::move (copy), 44100.0, juce::dsp::Convolution::Stereo::yes,
                                  juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);

        // The impulse is loaded on JUCE's own thread and taken over by a later process call.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 10000.0;
        while (peer.getCurrentIRSize() == 0)
        {
            juce::dsp::AudioBlock<float> audio (block);
            peer.process (juce::dsp::ProcessContextReplacing<float> (audio));
            juce::Thread::sleep (5);
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                failLoudly ("dsp_bench", "juce::dsp::Convolution did not load the impulse");
        }

        row.juce = runPaced (blockSize, sampleRate, [&] {
            fillBlock();
            juce::dsp::AudioBlock<float> audio (block);
            peer.process (juce::dsp::ProcessContextReplacing<float> (audio));
        });
    }

    convolutionRows().push_back (row);
}

void Convolution (benchmark::State& state)
{
    for (auto _ : state)
    {
        convolutionRows().clear();
        compareConvolution (512, 44100.0);
        compareConvolution (128, 48000.0);
    }

    std::printf ("\nConvolution of a 2 s stereo impulse (two channels), CPU time of the audio thread per block, "
                 "blocks paced at %.0fx real time, last %.0f s of %.0f s\n",
                 paceFactor, secondsOfAudio * 2.0 / 3.0, secondsOfAudio);

    for (const auto& r : convolutionRows())
    {
        const auto line = [&] (const char* name, const BlockTimes& t) {
            std::printf ("RATIO convolver %s | %3d samples %5.0f Hz | mean %8.2f us worst %8.2f us | JUCE mean %8.2f us worst %8.2f us "
                         "| mean ratio %5.2f worst ratio %5.2f | audio-thread waits %d\n",
                         name, r.blockSize, r.sampleRate, t.mean * 1.0e6, t.worst * 1.0e6, r.juce.mean * 1.0e6,
                         r.juce.worst * 1.0e6, t.mean / r.juce.mean, t.worst / r.juce.worst, t.waits);
        };
        line ("thread off", r.off);
        line ("thread on ", r.on);
    }

    std::fflush (stdout);
}

BENCHMARK (FourierTransforms)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (Convolution)->Iterations (1)->Unit (benchmark::kMillisecond);

} // namespace FourierConvolutionBench
