#pragma once

// Renders of the embedded product through the built VST 3 in the test host, and the measures
// the product's tests judge them by.

#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace ovra::test::productRenders
{
using testhost::PluginHost;

constexpr double sampleRate = 44100.0;
constexpr int demoSamples = 4 * 44100;

struct Demo
{
    juce::MidiBuffer events;
    int lastEvent = 0;
};

inline Demo readDemo()
{
    Demo demo;
    juce::String error;
    EXPECT_TRUE (PluginHost::readMidiFile (sourceDir().getChildFile ("frontend/data/demo.mid"), sampleRate, demo.events,
                                           demo.lastEvent, error))
        << error;
    return demo;
}

inline std::unique_ptr<PluginHost> loadProduct (int blockSize = 512)
{
    juce::String error;
    auto host = PluginHost::load (vst3Bundle(), sampleRate, blockSize, error);

    if (host == nullptr)
        ADD_FAILURE() << error;

    return host;
}

inline juce::AudioProcessorParameter* findParameter (PluginHost& host, const juce::String& name)
{
    for (auto* p : host.getInstance().getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

/** The interface's saved values in the plug-in's own chunk, by control id. */
inline std::map<juce::String, double> interfaceValues (PluginHost& host)
{
    const auto chunk = host.getPluginState();
    const auto content = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize())
                             .getChildWithName ("InterfaceData")
                             .getChildWithProperty ("Processor", "Interface");
    std::map<juce::String, double> values;

    for (const auto& child : content)
        values[child["id"].toString()] = (double) child["value"];

    return values;
}

/** Renders silence until the chunk has held every given control value (by id) over five blocks in
    a row: the controls' callbacks run on the script thread and set the modules after the values.
    False when it never does. */
inline bool waitForControls (PluginHost& host, const std::map<juce::String, double>& expected)
{
    for (int i = 0, held = 0; i < 300; ++i)
    {
        const auto values = interfaceValues (host);
        bool holds = true;

        for (const auto& [id, value] : expected)
            holds = holds && values.count (id) == 1 && std::abs (values.at (id) - value) < 1.0e-6;

        held = holds ? held + 1 : 0;

        if (held == 5)
            return true;

        host.render ({}, 512);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return false;
}

/** Integrated loudness in LUFS as ITU-R BS.1770-4 defines it (K-weighting, 400 ms blocks with
    75 % overlap, the absolute gate at -70 LUFS and the relative gate 10 LU below), over
    [start, end) of every channel, computed here in double precision. */
inline double integratedLoudness (const juce::AudioBuffer<float>& audio, int start, int end, double fs = sampleRate)
{
    struct Biquad
    {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;

        double process (double x)
        {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    const auto shelf = [fs]
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan (juce::MathConstants<double>::pi * f0 / fs);
        const double vh = std::pow (10.0, gainDb / 20.0), vb = std::pow (vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        return Biquad { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                        2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    };

    const auto highPass = [fs]
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan (juce::MathConstants<double>::pi * f0 / fs);
        const double a0 = 1.0 + k / q + k * k;
        return Biquad { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    };

    const int n = end - start;
    std::vector<double> squares ((size_t) juce::jmax (0, n), 0.0);

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        auto a = shelf();
        auto b = highPass();

        for (int i = 0; i < n; ++i)
        {
            const double y = b.process (a.process ((double) audio.getSample (ch, start + i)));
            squares[(size_t) i] += y * y;
        }
    }

    const int blockLength = (int) std::lround (0.4 * fs), hop = blockLength / 4;
    std::vector<double> blocks;

    for (int s = 0; s + blockLength <= n; s += hop)
    {
        double sum = 0.0;

        for (int i = s; i < s + blockLength; ++i)
            sum += squares[(size_t) i];

        blocks.push_back (sum / blockLength);
    }

    const auto loudnessOf = [] (double meanSquare) { return -0.691 + 10.0 * std::log10 (meanSquare); };
    const auto gatedMean = [&] (double gate)
    {
        double sum = 0.0;
        int count = 0;

        for (double z : blocks)
            if (z > 0.0 && loudnessOf (z) > gate)
            {
                sum += z;
                ++count;
            }

        return count > 0 ? sum / count : 0.0;
    };

    const double absolute = gatedMean (-70.0);

    if (absolute <= 0.0)
        return -std::numeric_limits<double>::infinity();

    return loudnessOf (gatedMean (loudnessOf (absolute) - 10.0));
}

/** The power spectrum of the mid signal over [start, end): Hann frames of 4096 with half overlap. */
inline std::vector<double> powerSpectrum (const juce::AudioBuffer<float>& audio, int start, int end)
{
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<double> sum (size / 2 + 1, 0.0);
    std::vector<float> frame ((size_t) size * 2);

    for (int offset = start; offset + size <= end; offset += size / 2)
    {
        for (int i = 0; i < size; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / size);
            frame[(size_t) i] = (float) (w * 0.5 * (audio.getSample (0, offset + i) + audio.getSample (1, offset + i)));
        }

        std::fill (frame.begin() + size, frame.end(), 0.0f);
        fft.performFrequencyOnlyForwardTransform (frame.data());

        for (size_t k = 0; k < sum.size(); ++k)
            sum[k] += (double) frame[k] * (double) frame[k];
    }

    return sum;
}

inline double binHz (const std::vector<double>& spectrum) { return sampleRate / (2.0 * (double) (spectrum.size() - 1)); }

/** The centroid of the magnitudes (the usual weighting; the power would leave the few strong low
    partials almost alone in the sum). */
inline double centroidHz (const std::vector<double>& spectrum)
{
    double weighted = 0.0, total = 0.0;

    for (size_t k = 1; k < spectrum.size(); ++k)
    {
        const double magnitude = std::sqrt (spectrum[k]);
        weighted += (double) k * binHz (spectrum) * magnitude;
        total += magnitude;
    }

    return total > 0.0 ? weighted / total : 0.0;
}

/** The share of the energy in each third of an octave from 50 Hz to 16 kHz, in dB. */
inline std::vector<double> bandShape (const juce::AudioBuffer<float>& audio)
{
    const auto sum = powerSpectrum (audio, 0, audio.getNumSamples());

    double total = 0.0;
    for (size_t k = 1; k < sum.size(); ++k)
        total += sum[k];

    std::vector<double> bands;
    const double bin = binHz (sum);

    for (double low = 50.0; low < 16000.0; low *= std::pow (2.0, 1.0 / 3.0))
    {
        double e = 0.0;
        for (size_t k = 1; k < sum.size(); ++k)
            if ((double) k * bin >= low && (double) k * bin < low * std::pow (2.0, 1.0 / 3.0))
                e += sum[k];

        bands.push_back (10.0 * std::log10 (juce::jmax (1.0e-10, total > 0.0 ? e / total : 0.0)));
    }

    return bands;
}

/** How far two renders lie apart: the root-mean-square difference of their band shapes, and the
    differences of their loudness over the notes and of the energy after the last release, in dB. */
struct Difference
{
    double shapeDb, loudnessDb, tailDb, sideDb;
    bool heard() const { return shapeDb > 1.0 || std::abs (loudnessDb) > 1.0 || std::abs (tailDb) > 3.0 || std::abs (sideDb) > 3.0; }
};

inline Difference differenceOf (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, const Demo& demo)
{
    const auto tailDb = [&] (const juce::AudioBuffer<float>& x)
    {
        double e = 1.0e-12;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = demo.lastEvent + (int) (0.2 * sampleRate); i < x.getNumSamples(); ++i)
                e += (double) x.getSample (ch, i) * x.getSample (ch, i);
        return 10.0 * std::log10 (e);
    };
    const auto sideDb = [&] (const juce::AudioBuffer<float>& x)
    {
        double side = 1.0e-12, mid = 1.0e-12;
        for (int i = 0; i < demo.lastEvent; ++i)
        {
            const double l = x.getSample (0, i), r = x.getSample (1, i);
            side += (l - r) * (l - r);
            mid += (l + r) * (l + r);
        }
        return 10.0 * std::log10 (side / mid);
    };

    const auto sa = bandShape (a), sb = bandShape (b);
    double sum = 0.0;
    for (size_t i = 0; i < sa.size(); ++i)
        sum += (sa[i] - sb[i]) * (sa[i] - sb[i]);

    return { std::sqrt (sum / (double) sa.size()),
             integratedLoudness (b, 0, demo.lastEvent) - integratedLoudness (a, 0, demo.lastEvent), tailDb (b) - tailDb (a),
             sideDb (b) - sideDb (a) };
}
} // namespace ovra::test::productRenders
