/*
 * Measures the oscillator's waveforms in the time domain and in the spectrum. The render helpers
 * advance and wrap the phase themselves, because getSample only reads it. Their buffers then go to
 * the shared spectrum functions, which give peak frequency, harmonic levels and alias levels.
 * Other checks compare whole buffers, or set the phase by hand and look at single values. White
 * noise is the exception: it depends on the seed, and its tests never move the phase.
 */
#include "vq_modules/synthesisers/oscillators/PolyBlepOscillator.h"

#include "tests/vq_modules/synthesisers/SynthTestHelpers.h"

#include <gtest/gtest.h>

#include <iostream>

namespace ovra
{
namespace
{
constexpr double rate = 44100.0;

// Renders one shape from a new oscillator, so two calls with the same arguments start alike and
// can be compared sample by sample. The width is passed to every shape.
std::vector<float> renderShape (int shape, double frequency, double pulseWidth = 0.5, int count = test::spectrumSize)
{
    PolyBlepOscillator osc (rate, frequency);
    osc.shape = shape;
    osc.pulseWidth = pulseWidth;

    return test::render (count, [&] {
        const auto v = (float) osc.getSample();
        osc.phase += osc.increment;
        // Subtracting the integer part keeps the phase in 0 .. 1: 1.004 becomes 0.004. The cast
        // truncates toward zero, which is enough because the increment is positive.
        osc.phase -= (double) (long long) osc.phase;
        return v;
    });
}

// The uncorrected ramp 2p - 1 with the same phase stepping as renderShape. It is the reference
// that shows how much aliasing the corrections remove.
std::vector<float> renderNaiveSaw (double frequency)
{
    double phase = 0.0;
    return test::render (test::spectrumSize, [&] {
        const auto v = (float) (2.0 * phase - 1.0);
        phase += frequency / rate;
        phase -= (double) (long long) phase;
        return v;
    });
}

TEST (PolyBlepOscillator, ShapesPlayTheirFrequencyWithTheirHarmonicLevels)
{
    using S = PolyBlepOscillator;

    // Level of harmonics 2 and 3 relative to the fundamental, in dB; below -60 means absent.
    struct Case { int shape; double h2, h3; };
    // A saw's harmonic n has level 1/n: 1/2 is -6.02 dB and 1/3 is -9.54 dB. A triangle falls with
    // 1/n squared, so its third is 1/9 or -19.08 dB. The trapezoid's extra term is sin(3 pi/4) /
    // sin(pi/4) = 1, which adds 0 dB.
    const Case cases[] = {
        { S::Sine, -100.0, -100.0 },
        { S::Sawtooth, -6.02, -9.54 },
        { S::Rectangle, -100.0, -9.54 },
        { S::Triangle, -100.0, -19.08 },
        { S::FixedTrapezoid, -100.0, -19.08 + 20.0 * std::log10 (std::abs (std::sin (3 * 0.25 * juce::MathConstants<double>::pi) / std::sin (0.25 * juce::MathConstants<double>::pi))) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shape);
        const auto x = renderShape (c.shape, 440.0);
        EXPECT_NEAR (test::peakFrequency (x, rate), 440.0, 0.05);

        const auto m = test::magnitudes (x);
        const auto f1 = test::levelAt (m, 440.0, rate);
        const auto h2 = test::toDb (test::levelAt (m, 880.0, rate) / f1);
        const auto h3 = test::toDb (test::levelAt (m, 1320.0, rate) / f1);

        // An expected level of -100 is only a marker for an absent harmonic. It selects the
        // one-sided check, since the measured value is whatever floor the spectrum has.
        if (c.h2 < -60.0) EXPECT_LT (h2, -60.0); else EXPECT_NEAR (h2, c.h2, 0.2);
        if (c.h3 < -60.0) EXPECT_LT (h3, -60.0); else EXPECT_NEAR (h3, c.h3, 0.2);

        for (auto v : x)
            ASSERT_LE (std::abs (v), 1.05f);
    }

    // The pulse shapes: their fundamental is the strongest partial at width 0.5.
    for (int shape : { S::TriangularPulse, S::ModifiedSquare, S::VariableTrapezoid })
        EXPECT_NEAR (test::peakFrequency (renderShape (shape, 440.0), rate), 440.0, 0.05) << shape;
}

TEST (PolyBlepOscillator, PulseWidthSetsTheDutyCycle)
{
    // Over whole cycles the mean of a rectangle is 2w - 1; the corrections add no offset.
    for (double w : { 0.1, 0.25, 0.5, 0.8 })
    {
        // 441 Hz at 44100 Hz is exactly 100 samples per cycle, so one second holds 441 whole
        // cycles and no partial cycle shifts the mean. A width of 0.25 must average -0.5.
        const auto x = renderShape (PolyBlepOscillator::Rectangle, 441.0, w, 44100);
        double sum = 0.0;

        for (auto v : x)
            sum += v;

        EXPECT_NEAR (sum / (double) x.size(), 2.0 * w - 1.0, 1.0e-3) << w;
    }

    // At full width the variable trapezoid and the triangular pulse are the triangle.
    const auto tri = renderShape (PolyBlepOscillator::Triangle, 440.0, 0.5, 4096);
    const auto trap = renderShape (PolyBlepOscillator::VariableTrapezoid, 440.0, 1.0, 4096);
    const auto pulse = renderShape (PolyBlepOscillator::TriangularPulse, 440.0, 1.0, 4096);

    for (size_t i = 0; i < tri.size(); ++i)
    {
        ASSERT_NEAR (trap[i], tri[i], 1.0e-5) << i;
        ASSERT_NEAR (pulse[i], tri[i], 1.0e-5) << i;
    }
}

TEST (PolyBlepOscillator, AliasingStaysFarBelowTheHarmonics)
{
    using S = PolyBlepOscillator;

    // Frequencies whose aliases fall between the harmonics; aliasing measured below 20 kHz and
    // below Nyquist. The corrections are weakest just below Nyquist, where the first
    // folded harmonics land.
    struct Case { int shape; double frequency; double audibleLimit, fullLimit; };
    // The fifth harmonic of 4987.7 Hz, 24938.5 Hz, folds to 19161.5 Hz, between the third and the
    // fourth. For 1760.3 Hz the first to fold is the thirteenth, 22883.9 Hz, which lands at
    // 21216.1 Hz. That is above 20 kHz but below Nyquist, so the full limit may be looser than the
    // audible one.
    const Case cases[] = {
        { S::Sawtooth, 1760.3, -40.0, -36.0 },       { S::Sawtooth, 4987.7, -31.0, -31.0 },
        { S::Rectangle, 1760.3, -42.0, -42.0 },      { S::Rectangle, 4987.7, -29.0, -29.0 },
        { S::Triangle, 1760.3, -68.0, -60.0 },       { S::Triangle, 4987.7, -50.0, -50.0 },
        { S::FixedTrapezoid, 1760.3, -68.0, -60.0 }, { S::ModifiedSquare, 1760.3, -40.0, -40.0 },
        { S::TriangularPulse, 1760.3, -57.0, -57.0 }, { S::VariableTrapezoid, 1760.3, -63.0, -63.0 },
    };

    for (const auto& c : cases)
    {
        // At width 0.3 the rectangle also has even harmonics, which are missing at 0.5, so more
        // partials can fold back.
        const auto x = renderShape (c.shape, c.frequency, 0.3);
        const auto audible = test::measureAliasing (x, c.frequency, rate, 20000.0);
        const auto full = test::measureAliasing (x, c.frequency, rate, rate / 2);
        std::cout << "shape " << c.shape << " at " << c.frequency << " Hz: strongest alias below 20 kHz "
                  << audible.worstDb << " dB (total " << audible.totalDb << " dB), below Nyquist " << full.worstDb
                  << " dB (total " << full.totalDb << " dB)\n";
        EXPECT_LT (audible.worstDb, c.audibleLimit) << "shape " << c.shape << " at " << c.frequency;
        EXPECT_LT (full.worstDb, c.fullLimit) << "shape " << c.shape << " at " << c.frequency;
    }

    // Against a naive saw, the aliasing drops by more than 18 dB.
    for (double f : { 1760.3, 4987.7 })
    {
        const auto naive = test::measureAliasing (renderNaiveSaw (f), f, rate, 20000.0);
        const auto bandLimited = test::measureAliasing (renderShape (S::Sawtooth, f), f, rate, 20000.0);
        std::cout << "naive saw at " << f << " Hz: strongest alias below 20 kHz " << naive.worstDb << " dB (total "
                  << naive.totalDb << " dB)\n";
        // The limits are relative to the naive saw at the same frequency, so they hold the gain
        // from the corrections and not an absolute level.
        EXPECT_LT (bandLimited.totalDb, naive.totalDb - 25.0) << f;
        EXPECT_LT (bandLimited.worstDb, naive.worstDb - 18.0) << f;
    }
}

TEST (PolyBlepOscillator, PlaysASineFromAQuarterOfTheSampleRate)
{
    for (int shape = 0; shape < PolyBlepOscillator::numShapes; ++shape)
    {
        // Exactly a quarter of the rate, 11025 Hz, already belongs to the sine side of the switch,
        // and the selected shape no longer matters.
        PolyBlepOscillator osc (rate, rate * 0.25);
        osc.shape = shape;

        for (int i = 0; i < 64; ++i)
        {
            // Setting the phase directly samples one cycle in 64 even steps. It also shows that
            // the value depends on the current phase and not on the calls before.
            osc.phase = i / 64.0;
            ASSERT_NEAR (osc.getSample(), std::sin (2.0 * juce::MathConstants<double>::pi * osc.phase), 1.0e-12) << shape;
        }
    }

    // Just below, the saw is a saw (away from its edge by more than two increments).
    PolyBlepOscillator osc (rate, rate * 0.24);
    osc.shape = PolyBlepOscillator::Sawtooth;
    // The increment is 0.24, so phases 0.5 and 0.49 are both more than 0.48 away from the edge at
    // 0 or 1. No correction reaches them, and the plain ramp 2p - 1 gives 0 and -0.02.
    osc.phase = 0.5;
    EXPECT_NEAR (osc.getSample(), 0.0, 1.0e-12);
    osc.phase = 0.49;
    EXPECT_NEAR (osc.getSample(), -0.02, 1.0e-12);
}

TEST (PolyBlepOscillator, NoiseIsUniformAndWhite)
{
    PolyBlepOscillator a (rate, 440.0), b (rate, 440.0), c (rate, 440.0);
    a.shape = b.shape = c.shape = PolyBlepOscillator::WhiteNoise;
    // a and c share a seed and must agree sample for sample, while b has its own and must be
    // uncorrelated with a.
    a.setNoiseSeed (1);
    b.setNoiseSeed (2);
    c.setNoiseSeed (1);

    const auto x = test::render (test::spectrumSize, [&] { return (float) a.getSample(); });
    const auto y = test::render (test::spectrumSize, [&] { return (float) b.getSample(); });
    const auto z = test::render (test::spectrumSize, [&] { return (float) c.getSample(); });

    double mean = 0.0, power = 0.0, cross = 0.0;

    for (size_t i = 0; i < x.size(); ++i)
    {
        ASSERT_GE (x[i], -1.0f);
        ASSERT_LE (x[i], 1.0f);
        ASSERT_EQ (x[i], z[i]); // the same seed repeats the sequence
        mean += x[i];
        power += x[i] * x[i];
        cross += x[i] * y[i];
    }

    const auto n = (double) x.size();
    EXPECT_NEAR (mean / n, 0.0, 0.01);
    // Uniform values in -1 .. 1 have a mean square of 1/3. The cross term below would also be 1/3
    // if both seeds gave the same sequence.
    EXPECT_NEAR (power / n, 1.0 / 3.0, 0.01);
    EXPECT_NEAR (cross / n, 0.0, 0.01);

    // Flat: the lower and the upper half of the spectrum carry the same power.
    const auto m = test::magnitudes (x);
    double low = 0.0, high = 0.0;

    // Bin 0 is left out because it holds the mean and not noise power. The square root below turns
    // the power ratio into a level ratio for toDb, so 0.5 dB allows about 12 % difference in
    // power.
    for (size_t k = 1; k < m.size(); ++k)
        (k < m.size() / 2 ? low : high) += m[k] * m[k];

    EXPECT_NEAR (test::toDb (std::sqrt (low / high)), 0.0, 0.5);
}

} // namespace
} // namespace ovra
