#pragma once

// Spectrum measurements for the oscillator tests: windowed FFT magnitudes, the frequency of the
// strongest peak, harmonic levels and the strongest component that is no harmonic (aliasing).

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <functional>
#include <vector>

namespace ovra::test
{

constexpr int spectrumOrder = 16;
constexpr int spectrumSize = 1 << spectrumOrder;

/** Magnitudes of bins 0 .. size / 2 of the first spectrumSize samples, Blackman-Harris window
    (side lobes below -92 dB, so components down to about -90 dB can be told apart). */
inline std::vector<double> magnitudes (const std::vector<float>& x)
{
    juce::dsp::FFT fft (spectrumOrder);
    std::vector<float> data ((size_t) spectrumSize * 2, 0.0f);

    for (int i = 0; i < spectrumSize; ++i)
    {
        const auto t = 2.0 * juce::MathConstants<double>::pi * i / (spectrumSize - 1);
        const auto w = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
        data[(size_t) i] = (float) (x[(size_t) i] * w);
    }

    fft.performFrequencyOnlyForwardTransform (data.data());
    return std::vector<double> (data.begin(), data.begin() + spectrumSize / 2 + 1);
}

/** Frequency of the strongest bin above DC, refined by a parabola through its neighbours. */
inline double peakFrequency (const std::vector<float>& x, double sampleRate)
{
    const auto m = magnitudes (x);
    size_t best = 2;

    for (size_t k = 2; k + 1 < m.size(); ++k)
        if (m[k] > m[best])
            best = k;

    const auto a = std::log (m[best - 1] + 1e-30), b = std::log (m[best] + 1e-30), c = std::log (m[best + 1] + 1e-30);
    const auto offset = 0.5 * (a - c) / (a - 2 * b + c);
    return ((double) best + offset) * sampleRate / spectrumSize;
}

/** Amplitude of the component at a frequency: the energy of the bins around it, so that it
    does not depend on where the frequency falls between two bins. */
inline double levelAt (const std::vector<double>& m, double frequency, double sampleRate, int halfWidth = 5)
{
    const auto centre = (int) std::lround (frequency * spectrumSize / sampleRate);
    double energy = 0.0;

    for (int k = juce::jmax (0, centre - halfWidth); k <= juce::jmin ((int) m.size() - 1, centre + halfWidth); ++k)
        energy += m[(size_t) k] * m[(size_t) k];

    return std::sqrt (energy);
}

inline double toDb (double ratio) { return 20.0 * std::log10 (juce::jmax (ratio, 1e-12)); }

struct Aliasing
{
    double worstDb; // the strongest component that is no harmonic, relative to the fundamental
    double totalDb; // the power of all of them together, relative to the fundamental
};

/** Everything in the spectrum below maxFrequency that is neither DC nor a harmonic of f0 counts
    as aliasing. Components are measured like levelAt (energy over the window's main lobe). */
inline Aliasing measureAliasing (const std::vector<float>& x, double f0, double sampleRate, double maxFrequency)
{
    const auto m = magnitudes (x);
    const auto fundamental = levelAt (m, f0, sampleRate);
    const auto top = juce::jmin ((int) m.size(), (int) (maxFrequency * spectrumSize / sampleRate));
    std::vector<bool> harmonic (m.size(), false);
    constexpr int guard = 8;

    for (int k = 0; k < guard; ++k)
        harmonic[(size_t) k] = true;

    for (double f = f0; f < sampleRate / 2; f += f0)
    {
        const auto centre = (int) std::lround (f * spectrumSize / sampleRate);

        for (int k = centre - guard; k <= centre + guard; ++k)
            if (k >= 0 && k < (int) m.size())
                harmonic[(size_t) k] = true;
    }

    double worst = 0.0, total = 0.0;

    for (int k = 0; k < top; ++k)
    {
        if (harmonic[(size_t) k])
            continue;

        total += m[(size_t) k] * m[(size_t) k];

        if (k >= 4 && k + 4 < top)
        {
            double lobe = 0.0;
            for (int j = k - 4; j <= k + 4; ++j)
                lobe += m[(size_t) j] * m[(size_t) j];
            worst = juce::jmax (worst, std::sqrt (lobe));
        }
    }

    return { toDb (worst / fundamental), toDb (std::sqrt (total) / fundamental) };
}

/** The strongest aliasing component anywhere below Nyquist, in dB relative to the fundamental. */
inline double worstAliasDb (const std::vector<float>& x, double f0, double sampleRate)
{
    return measureAliasing (x, f0, sampleRate, sampleRate / 2).worstDb;
}

/** Renders count samples of a generator that advances its own phase. */
inline std::vector<float> render (int count, const std::function<float()>& next)
{
    std::vector<float> x ((size_t) count);

    for (auto& v : x)
        v = next();

    return x;
}

/** One sine cycle in 2048 entries, as the shared sine table holds it. */
inline std::vector<float> makeSineTable()
{
    std::vector<float> t (2048);

    for (int i = 0; i < 2048; ++i)
        t[(size_t) i] = (float) std::sin (i * juce::MathConstants<double>::pi / 1024.0);

    return t;
}

} // namespace ovra::test
