// The FFT layer beside a plain FFTW plan (the wrapper's own overhead) and juce::dsp::FFT, sizes
// 64 to 32768. The convolver's comparison is in ConvolverBench.cpp.

#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "dsp/fft/IppFourierTransform.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace FourierConvolutionBench
{
using namespace ovra::bench;

// Times one forward real transform of the wrapper against a bare FFTW plan and JUCE's transform at
// ten sizes, then prints the ratios. The benchmark loop leaves one row per size in a
// function-local static, and the report after the loop reads those rows back. At each size two
// FFTW plans are raced first, and the winner serves as the peer. All sides get the same seeded
// noise, so a size sees the same samples on every run.
std::vector<float> noise (size_t n, int seed)
{
    juce::Random r (seed);
    std::vector<float> v (n);
    // nextFloat() lies in [0, 1), so the samples lie in [-1, 1): 0.75 becomes 0.5.
    for (auto& x : v)
        x = r.nextFloat() * 2.0f - 1.0f;
    return v;
}

// Times are seconds per transform; the report multiplies them by 1.0e6 to print microseconds.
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
        // Without this, another pass of the benchmark loop would append the ten sizes again, and
        // the report would print and count each twice.
        fftRows().clear();

        for (int order = 6; order <= 15; ++order)
        {
            const int size = 1 << order;
            const auto input = noise ((size_t) size, order);
            std::vector<float> out ((size_t) size);

            // The plain plan: FFTW's own arrays, no copy and no repacking.
            float* in = fftwf_alloc_real ((size_t) size);
            // A real input of n samples has n / 2 + 1 distinct bins, so size 64 needs 33 complex
            // values.
            fftwf_complex* spectrum = fftwf_alloc_complex ((size_t) size / 2 + 1);
            if (in == nullptr || spectrum == nullptr)
                failLoudly ("dsp_bench", "FFTW allocation failed");
            // FFTW plans by estimate or by measuring on these arrays (which overwrites them, so
            // the input is copied in afterwards); the faster of the two plans is FFTW's best.
            const fftwf_plan estimated = fftwf_plan_dft_r2c_1d (size, in, spectrum, FFTW_ESTIMATE);
            const fftwf_plan measured = fftwf_plan_dft_r2c_1d (size, in, spectrum, FFTW_MEASURE);
            if (estimated == nullptr || measured == nullptr)
                failLoudly ("dsp_bench", "no FFTW plan");
            std::copy (input.begin(), input.end(), in);
            // runFftw captures this variable by reference, so assigning to it switches the plan
            // that the later timings execute.
            fftwf_plan plan = estimated;

            juce::dsp::FFT juceFft (order);
            // JUCE transforms in place and needs room for interleaved complex output, twice the
            // size: 128 floats for 64 samples.
            std::vector<float> juceData ((size_t) size * 2);

            const auto runOurs = [&] {
                ours.forward (input.data(), out.data(), size);
                benchmark::DoNotOptimize (out.data());
            };
            // The plan works out of place and leaves its real input intact, so repeated runs need
            // no fresh copy.
            const auto runFftw = [&] {
                fftwf_execute (plan);
                benchmark::DoNotOptimize (spectrum);
            };
            // The transform overwrites its input, so the copy has to be repeated each time and is
            // part of JUCE's measured time.
            const auto runJuce = [&] {
                std::copy (input.begin(), input.end(), juceData.begin());
                juceFft.performRealOnlyForwardTransform (juceData.data(), true);
                benchmark::DoNotOptimize (juceData.data());
            };

            // The count is found from our transform and reused for both peers, so each side of a
            // comparison runs equally often.
            const int reps = repetitionsFor (runOurs);
            {
                const auto planTime = [&] (fftwf_plan p) {
                    plan = p;
                    return timed (runFftw, reps);
                };
                const auto plans = alternate ([&] { return planTime (estimated); }, [&] { return planTime (measured); });
                // Here "ours" is the estimated plan and "peer" the measured one. With 2.0 us
                // against 1.8 us the measured plan is kept; a tie keeps the estimated one.
                plan = plans.peer < plans.ours ? measured : estimated;
                if (order == 6 || order == 15)
                    std::printf ("fft size %5d: FFTW_ESTIMATE plan %9.3f us, FFTW_MEASURE plan %9.3f us\n",
                                 size, plans.ours * 1.0e6, plans.peer * 1.0e6);
            }
            const auto vsFftw = alternate ([&] { return timed (runOurs, reps); }, [&] { return timed (runFftw, reps); });
            const auto vsJuce = alternate ([&] { return timed (runOurs, reps); }, [&] { return timed (runJuce, reps); });
            fftRows().push_back ({ size, vsFftw.ours, vsFftw.peer, vsJuce.peer });

            // Both plans refer to the two arrays, so they go first; memory from fftwf_alloc_* must
            // be released with fftwf_free.
            fftwf_destroy_plan (estimated);
            fftwf_destroy_plan (measured);
            fftwf_free (in);
            fftwf_free (spectrum);
        }
    }

    printPeerConfiguration ("FFTW", "single precision real-to-complex plan on its own aligned arrays, the faster of an FFTW_ESTIMATE "
                            "and an FFTW_MEASURE plan at each size",
                            "a measured plan is FFTW's fastest for a transform run many times, and running without our "
                            "copies shows the wrapper's own cost");
    printPeerConfiguration ("juce::dsp::FFT", "performRealOnlyForwardTransform with only the non-negative frequencies",
                            "it is JUCE's real transform and skips the half of the spectrum a real input mirrors; "
                            "JUCE has no other engine here (no IPP, no vDSP on this platform)");
    std::printf ("\nForward real transform, medians of %d alternating rounds (CPU time of this thread)\n", rounds());

    // The wrapper may cost at most this much over the plain plan at every size.
    constexpr double allowedRatio = 1.15;
    int above = 0;

    for (const auto& r : fftRows())
    {
        // Written as a negated comparison so that NaN is rejected along with zero and negative
        // times, before the divisions below.
        if (! (r.fftw > 0.0) || ! (r.juce > 0.0))
            failLoudly ("dsp_bench", "no time measured for a peer at fft size " + juce::String (r.size));

        std::printf ("RATIO fft size %5d | ours %9.3f us | plain FFTW plan %9.3f us | ours/FFTW %5.2f | goal <= %.2f | juce::dsp::FFT %9.3f us | ours/JUCE %5.2f\n",
                     r.size, r.ours * 1.0e6, r.fftw * 1.0e6, r.ours / r.fftw, allowedRatio, r.juce * 1.0e6, r.ours / r.juce);
        // A ratio of 1.20 counts as a miss and 1.10 does not.
        above += r.ours / r.fftw > allowedRatio ? 1 : 0;
    }

    // Checked after the loop, so the rows of all sizes are printed before a miss is reported.
    if (above > 0)
        missGoal ("dsp_bench", juce::String (above) + " fft sizes take more than " + juce::String (allowedRatio, 2)
                                   + " times the plain FFTW plan");

    std::fflush (stdout);
}

// One iteration is enough because the body does its own repetitions and alternating rounds.
BENCHMARK (FourierTransforms)->Iterations (1)->Unit (benchmark::kMillisecond);

} // namespace FourierConvolutionBench
