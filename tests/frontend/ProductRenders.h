#pragma once

// Renders of the embedded product through the built VST 3 in the test host, and the measures
// the product's tests judge them by.

#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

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
} // namespace ovra::test::productRenders
