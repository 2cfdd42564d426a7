// The built VST 3 in the test host: a host that restores a state (a project load, a preset) and
// sends a chord in the very next block, as before a bounce, hears every note of the chord.
#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

#include <cmath>

namespace restoreThenPlayBundleTest
{

using ovra::testhost::PluginHost;

/** The energy of both channels at frequency, through a Hann-windowed Goertzel filter. */
double energyAt (const juce::AudioBuffer<float>& audio, double frequency, double sampleRate)
{
    const int n = audio.getNumSamples();
    const double w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const double coefficient = 2.0 * std::cos (w);
    double total = 0.0;

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        double s1 = 0.0, s2 = 0.0;

        for (int i = 0; i < n; ++i)
        {
            const double window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (n - 1));
            const double s = window * audio.getSample (c, i) + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }

        total += s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    }

    return total;
}

// Fundamentals apart from each other and from the others' low harmonics.
constexpr int chord[] = { 60, 64, 67, 71 };

juce::AudioBuffer<float> playChord (PluginHost& host, int numSamples)
{
    juce::MidiBuffer midi;

    for (auto note : chord)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

    auto audio = host.render (midi, numSamples);
    host.settle (1.0);
    return audio;
}

TEST (RestoreThenPlay, AChordInTheFirstBlockAfterARestoreSoundsWhole)
{
    for (const int blockSize : { 64, 512 })
    {
        SCOPED_TRACE ("block size " + std::to_string (blockSize));
        constexpr double sampleRate = 44100.0;
        const int length = 22050;

        juce::String error;
        auto host = PluginHost::load (ovra::test::vst3Bundle(), sampleRate, blockSize, error);
        ASSERT_NE (host, nullptr) << error;

        // Once the plug-in has rendered, a restore asks the next block to end every note.
        host->render ({}, blockSize * 4);
        const auto state = host->getPluginState();
        ASSERT_GT (state.getSize(), 0u);

        const auto reference = playChord (*host, length);

        host->setPluginState (state);
        const auto restored = playChord (*host, length);

        for (auto note : chord)
        {
            SCOPED_TRACE ("note " + std::to_string (note));
            const double f = juce::MidiMessage::getMidiNoteInHertz (note);
            const double expected = energyAt (reference, f, sampleRate);
            ASSERT_GT (expected, 0.0) << "the reference chord is silent at the note";
            EXPECT_GT (energyAt (restored, f, sampleRate), expected * 0.25) << "the note was lost";
        }
    }
}

} // namespace restoreThenPlayBundleTest
