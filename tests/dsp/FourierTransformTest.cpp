#include "dsp/fft/AudioFFT.h"
#include "dsp/fft/IppFourierTransform.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace FourierTransformTest
{
using ovra::IppFourierTransform;

std::vector<float> noise (size_t size, unsigned int seed)
{
    juce::Random random ((juce::int64) seed);
    std::vector<float> v (size);

    for (auto& x : v)
        x = random.nextFloat() * 2.0f - 1.0f;

    return v;
}

TEST (IppFourierTransform, OrderOfSizes)
{
    const std::vector<std::pair<int, int>> cases { { 1024, 10 }, { 1000, -1 }, { 65536, -1 }, { 1, 0 },
                                                   { 2, 1 },     { 32768, 15 }, { 0, -1 },    { -8, -1 } };

    for (auto [size, order] : cases)
        EXPECT_EQ (IppFourierTransform::getOrder (size), order) << size;
}

/** FFTW's wisdom as its sorted lines (it writes them in the order of its hash table). */
std::vector<std::string> wisdomLines()
{
    char* text = fftwf_export_wisdom_to_string();
    std::vector<std::string> lines;
    juce::StringArray parts;
    parts.addLines (text);
    std::free (text);

    for (const auto& line : parts)
        lines.push_back (line.toStdString());

    std::sort (lines.begin(), lines.end());
    return lines;
}

TEST (IppFourierTransform, ThisFftwTakesTheStoredPlanOfEverySize)
{
    // Sizes FFTW cannot take a stored plan for are planned by estimate: they still work, but
    // transform differently from the machines the plans were measured for. The stored plans use
    // AVX codelets; a processor without AVX can take none of those, whatever the build.
    if (! juce::SystemStats::hasAVX())
        GTEST_SKIP() << "this processor has no AVX: the stored plans cannot be taken here";

    const IppFourierTransform fft;
    EXPECT_EQ (fft.getNumStoredOrders(), IppFourierTransform::maximumOrder - 1)
        << "this FFTW build or processor does not take every stored plan: run dsp/fft/plans/remeasure";
}

TEST (IppFourierTransform, OtherWisdomInTheProcessChangesNoTransformAndIsKept)
{
    // Another user of FFTW in the process (a second plug-in in the host) leaves measured wisdom
    // behind, which FFTW's planner prefers to its estimate. Objects made before and after must
    // transform alike to the bit, and that wisdom must still be there afterwards.
    const IppFourierTransform before;
    std::vector<std::string> foreignWisdom;

    {
        const std::lock_guard<std::mutex> sl (ovra::fftwPlannerLock());

        for (int size : { 64, 512, 4096 })
        {
            float* real = fftwf_alloc_real ((size_t) size);
            fftwf_complex* complex = fftwf_alloc_complex ((size_t) size / 2 + 1);
            fftwf_destroy_plan (fftwf_plan_dft_r2c_1d (size, real, complex, FFTW_MEASURE));
            fftwf_destroy_plan (fftwf_plan_dft_c2r_1d (size, complex, real, FFTW_MEASURE));
            fftwf_free (real);
            fftwf_free (complex);
        }

        foreignWisdom = wisdomLines();
    }

    const IppFourierTransform after;

    {
        const std::lock_guard<std::mutex> sl (ovra::fftwPlannerLock());
        EXPECT_EQ (wisdomLines(), foreignWisdom);
        fftwf_forget_wisdom();
    }

    for (int order = 1; order < IppFourierTransform::maximumOrder; ++order)
    {
        const int size = 1 << order;
        const auto samples = noise ((size_t) size, (unsigned int) order);
        std::vector<float> a ((size_t) size), b ((size_t) size), backA ((size_t) size), backB ((size_t) size);
        before.forward (samples.data(), a.data(), size);
        after.forward (samples.data(), b.data(), size);
        EXPECT_EQ (a, b) << "forward, size " << size;

        before.inverse (a.data(), backA.data(), size);
        after.inverse (a.data(), backB.data(), size);
        EXPECT_EQ (backA, backB) << "inverse, size " << size;
    }
}

TEST (IppFourierTransform, SizesItDoesNotTransformLeaveTheBufferUnchanged)
{
    IppFourierTransform fft;

    for (int size : { 3000, 65536, 1 })
    {
        const auto original = noise ((size_t) size, 3u);
        auto inPlace = original;
        fft.realForwardInPlace (inPlace.data(), size);
        EXPECT_EQ (inPlace, original) << size;

        auto out = original;
        fft.forward (original.data(), out.data(), size);
        fft.inverse (original.data(), out.data(), size);
        EXPECT_EQ (out, original) << size;
    }
}

TEST (IppFourierTransform, ForwardThenInverseScalesBySize)
{
    IppFourierTransform fft;
    const auto input = noise (512, 1u);
    std::vector<float> spectrum (512), back (512);

    fft.forward (input.data(), spectrum.data(), 512);
    fft.inverse (spectrum.data(), back.data(), 512);

    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_NEAR (back[i], input[i] * 512.0f, 1e-3f) << i;
}

TEST (IppFourierTransform, PackedLayoutPlacesEachBin)
{
    IppFourierTransform fft;
    const int size = 256;

    for (int k : { 1, 5, 64, 127 })
    {
        std::vector<float> data ((size_t) size);

        for (int i = 0; i < size; ++i)
            data[(size_t) i] = std::cos (juce::MathConstants<float>::twoPi * (float) (k * i) / (float) size) + 0.25f
                               + 0.5f * (i % 2 == 0 ? 1.0f : -1.0f);

        fft.realForwardInPlace (data.data(), size);

        EXPECT_NEAR (data[0], 0.25f * size, 1e-2f);           // DC
        EXPECT_NEAR (data[1], 0.5f * size, 1e-2f);            // Nyquist
        EXPECT_NEAR (data[(size_t) (2 * k)], size / 2.0f, 1e-2f); // cosine: real part only
        EXPECT_NEAR (data[(size_t) (2 * k + 1)], 0.0f, 1e-2f);

        for (int bin = 1; bin < size / 2; ++bin)
        {
            if (bin != k)
            {
                EXPECT_NEAR (std::hypot (data[(size_t) (2 * bin)], data[(size_t) (2 * bin + 1)]), 0.0f, 1e-2f) << bin;
            }
        }
    }
}

TEST (IppFourierTransform, SpectrumDoesNotDependOnWhereTheSamplesLie)
{
    // Arrays aligned as the transform's own are read and written in place, others are copied:
    // every offset must give the same spectrum and samples to the bit, leave the source as it was
    // and agree with the in-place transforms, at the smallest size and at sizes that use SIMD
    // codelets.
    IppFourierTransform fft;

    for (int size : { 2, 4, 64, 4096 })
    {
        const auto samples = noise ((size_t) size, (unsigned int) size);
        std::vector<float> storage ((size_t) size + 16);
        std::vector<float> reference ((size_t) size);
        bool first = true;

        for (size_t offset = 0; offset < 8; ++offset)
        {
            float* source = storage.data() + offset;
            std::copy (samples.begin(), samples.end(), source);
            std::vector<float> spectrum ((size_t) size, -7.0f);
            fft.forward (source, spectrum.data(), size);

            ASSERT_TRUE (std::equal (samples.begin(), samples.end(), source)) << size << " offset " << offset;

            if (first)
                reference = spectrum;
            else
                EXPECT_EQ (spectrum, reference) << size << " offset " << offset;

            first = false;
            fft.realForwardInPlace (source, size);
            EXPECT_TRUE (std::equal (reference.begin(), reference.end(), source)) << size << " in place, offset " << offset;

            // Back again into an array at the same offset: the samples times size, the same at
            // every offset, out of place and in place.
            std::vector<float> back ((size_t) size);
            fft.inverse (reference.data(), back.data(), size);
            fft.inverse (source, source, size);
            EXPECT_TRUE (std::equal (back.begin(), back.end(), source)) << size << " inverse, offset " << offset;

            for (int i = 0; i < size; ++i)
                ASSERT_NEAR (source[i], samples[(size_t) i] * (float) size, 1e-3f * (float) size) << size << " offset " << offset;
        }

        // The DC value and, past the Nyquist slot, bin 1 against a direct sum in double precision.
        double dc = 0.0, re1 = 0.0, im1 = 0.0;

        for (int i = 0; i < size; ++i)
        {
            const double phase = 2.0 * juce::MathConstants<double>::pi * i / size;
            dc += samples[(size_t) i];
            re1 += samples[(size_t) i] * std::cos (phase);
            im1 -= samples[(size_t) i] * std::sin (phase);
        }

        EXPECT_NEAR (reference[0], dc, 1e-3 * size) << size;

        if (size > 2)
        {
            EXPECT_NEAR (reference[2], re1, 1e-3 * size) << size;
            EXPECT_NEAR (reference[3], im1, 1e-3 * size) << size;
        }
    }
}

TEST (IppFourierTransform, ForwardAgreesWithADoublePrecisionDftAtEverySize)
{
    // Every bin against a direct sum in double precision (a spread of bins, the first and last
    // few always among them, at the sizes where a full sum would take long), from a source and
    // into a destination at offsets that take the direct and the copying paths, and in place.
    IppFourierTransform fft;

    for (int order = 1; order < IppFourierTransform::maximumOrder; ++order)
    {
        const int size = 1 << order, half = size / 2;
        const auto samples = noise ((size_t) size, (unsigned int) order + 100u);
        const int step = size <= 2048 ? 1 : size / 1024;
        double worst = 0.0, power = 0.0;
        int checked = 0;
        std::vector<std::vector<float>> spectra;

        // (source, destination) offsets in floats from 16-byte aligned storage.
        for (auto [from, to] : { std::pair<int, int> { 0, 0 }, { 0, 2 }, { 1, 1 }, { 2, 0 } })
        {
            std::vector<float> source ((size_t) size + 4), destination ((size_t) size + 4, -9.0f);
            std::copy (samples.begin(), samples.end(), source.begin() + from);
            fft.forward (source.data() + from, destination.data() + to, size);
            spectra.emplace_back (destination.begin() + to, destination.begin() + to + size);
            EXPECT_TRUE (std::equal (samples.begin(), samples.end(), source.begin() + from)) << size;
        }

        auto inPlace = samples;
        fft.realForwardInPlace (inPlace.data(), size);
        spectra.push_back (inPlace);

        for (size_t i = 1; i < spectra.size(); ++i)
            EXPECT_EQ (spectra[i], spectra[0]) << "size " << size << ", case " << i;

        const auto& spectrum = spectra[0];

        for (int k = 0; k <= half; k += (k < 4 || k > half - 4) ? 1 : step)
        {
            double re = 0.0, im = 0.0;

            for (int i = 0; i < size; ++i)
            {
                const double phase = -2.0 * juce::MathConstants<double>::pi * (double) (((long long) k * i) % size) / size;
                re += samples[(size_t) i] * std::cos (phase);
                im += samples[(size_t) i] * std::sin (phase);
            }

            const double gotRe = k == 0 ? spectrum[0] : k == half ? spectrum[1] : spectrum[(size_t) (2 * k)];
            const double gotIm = k == 0 || k == half ? 0.0 : spectrum[(size_t) (2 * k + 1)];
            worst = std::max ({ worst, std::abs (gotRe - re), std::abs (gotIm - im) });
            power += re * re + im * im;
            ++checked;
        }

        // Single-precision rounding grows with log2 (size); a wrong twiddle or a bin in the wrong
        // slot is of the order of the spectrum itself.
        const double rms = std::sqrt (power / (double) checked);
        EXPECT_LT (worst, 2.0e-6 * rms) << "size " << size;
    }
}

TEST (AudioFFT, ImplementationTypeSelectsTheBackEnd)
{
    using B = audiofft::AudioFFT::Backend;
    const std::vector<std::pair<int, B>> cases { { 0, B::fftw }, { 1, B::fftw }, { 2, B::fftw }, { 3, B::juce },
                                                 { 4, B::juce }, { 5, B::juce }, { -1, B::juce } };

    for (auto [type, backend] : cases)
        EXPECT_EQ (audiofft::AudioFFT (type).getBackend(), backend) << type;
}

TEST (AudioFFT, ForwardThenInverseReturnsTheInputOnBothBackEnds)
{
    for (int type : { 0, 3 })
    {
        for (size_t size : { (size_t) 2, (size_t) 512, (size_t) 32768 })
        {
            audiofft::AudioFFT fft (type);
            ASSERT_TRUE (fft.init (size));

            // Nyquist content is what a size / 2 array would lose.
            auto input = noise (size, 7u);
            for (size_t i = 0; i < size; ++i)
                input[i] += (i % 2 == 0 ? 0.5f : -0.5f);

            std::vector<float> re (audiofft::AudioFFT::ComplexSize (size)), im (re.size()), back (size);
            fft.fft (input.data(), re.data(), im.data());
            fft.ifft (back.data(), re.data(), im.data());

            for (size_t i = 0; i < size; ++i)
                ASSERT_NEAR (back[i], input[i], 1e-4f) << "type " << type << " size " << size << " at " << i;
        }
    }
}

TEST (AudioFFT, BackEndSpectraAgree)
{
    for (size_t size : { (size_t) 64, (size_t) 4096 })
    {
        audiofft::AudioFFT fftw (0), juceFft (3);
        ASSERT_TRUE (fftw.init (size));
        ASSERT_TRUE (juceFft.init (size));

        const auto input = noise (size, 11u);
        const size_t n = audiofft::AudioFFT::ComplexSize (size);
        std::vector<float> re1 (n), im1 (n), re2 (n), im2 (n);
        fftw.fft (input.data(), re1.data(), im1.data());
        juceFft.fft (input.data(), re2.data(), im2.data());

        float peak = 0.0f;
        for (size_t k = 0; k < n; ++k)
            peak = std::max (peak, std::hypot (re1[k], im1[k]));

        for (size_t k = 0; k < n; ++k)
        {
            EXPECT_NEAR (re1[k], re2[k], 1e-5f * peak) << k;
            EXPECT_NEAR (im1[k], im2[k], 1e-5f * peak) << k;
        }
    }
}

TEST (AudioFFT, UnsupportedSizesAreRefused)
{
    for (size_t size : { (size_t) 0, (size_t) 1, (size_t) 3000, (size_t) 65536 })
    {
        audiofft::AudioFFT fft (0);
        EXPECT_FALSE (fft.init (size)) << size;
        EXPECT_EQ (fft.getSize(), 0u);
    }
}

} // namespace FourierTransformTest
