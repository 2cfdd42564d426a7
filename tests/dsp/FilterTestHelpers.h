#pragma once

// Shared helpers for the filter tests: configured filters, rendered signals and measured responses.

#include "dsp/filters/MultiChannelFilter.h"

#include <cmath>
#include <functional>
#include <vector>

namespace ovra::test
{

/** Parameters first, then setSampleRate: the ramps start on the targets and the first update
    computes the coefficients. */
template <class SubType>
void configure (MultiChannelFilter<SubType>& f, double sampleRate, int mode, double frequency, double q = 1.0,
                double gain = 1.0, int channels = 1)
{
    f.setNumChannels (channels);
    f.setType (mode);
    f.setFrequency (frequency);
    f.setQ (q);
    f.setGain (gain);
    f.setSampleRate (sampleRate);
}

/** Renders the buffer through the filter in blocks of blockSize samples. */
template <class SubType>
void renderInBlocks (MultiChannelFilter<SubType>& f, juce::AudioBuffer<float>& buffer, int blockSize = 512)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        FilterRenderBlock block (buffer, start, juce::jmin (blockSize, buffer.getNumSamples() - start));
        f.render (block);
    }
}

inline juce::AudioBuffer<float> makeNoise (int channels, int samples, int seed = 1)
{
    juce::AudioBuffer<float> b (channels, samples);
    juce::Random r (seed);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, r.nextFloat() * 2.0f - 1.0f);

    return b;
}

/** Steady-state gain of a linear process at one frequency: a sine runs for one second to settle,
    then amplitude and phase are taken by projection over the next second (a whole number of
    cycles for whole-Hz frequencies at whole-Hz rates). */
inline double measureGain (const std::function<void (juce::AudioBuffer<float>&)>& process, double frequency,
                           double sampleRate)
{
    const auto n = (int) sampleRate;
    juce::AudioBuffer<float> b (1, 2 * n);

    for (int i = 0; i < 2 * n; ++i)
        b.setSample (0, i, (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate));

    process (b);

    double re = 0.0, im = 0.0;

    for (int i = n; i < 2 * n; ++i)
    {
        const auto w = 2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate;
        re += b.getSample (0, i) * std::sin (w);
        im += b.getSample (0, i) * std::cos (w);
    }

    return 2.0 * std::sqrt (re * re + im * im) / n;
}

inline double toDecibels (double gain) { return 20.0 * std::log10 (gain); }

/** Gain of a freshly configured one-channel filter at one frequency. */
template <class SubType>
double filterGain (int mode, double frequency, double q, double gain, double atFrequency, double sampleRate = 44100.0)
{
    return measureGain ([&] (juce::AudioBuffer<float>& b)
                        {
                            MultiChannelFilter<SubType> f;
                            configure (f, sampleRate, mode, frequency, q, gain);
                            renderInBlocks (f, b);
                        },
                        atFrequency, sampleRate);
}

inline bool buffersBitEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

inline bool coefficientsEqual (const juce::IIRCoefficients& a, const juce::IIRCoefficients& b)
{
    return std::memcmp (a.coefficients, b.coefficients, sizeof (a.coefficients)) == 0;
}

} // namespace ovra::test
