// The product's sampled layers through the built VST 3: the archive the build writes, installed
// with the plug-in's own installer (ovra-install-samples, what scripts/run does), makes the demo
// sound with the piano; without it the synth layers play alone.
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace productSamplesBundleTest
{
using ovra::testhost::PluginHost;

constexpr double sampleRate = 44100.0;

juce::File archive() { return ovra::test::binaryDir().getChildFile ("productsamples/Orvenilde3Samples.zt1"); }

/** Runs the installer as a user's shell would, in the current (test) home; its output or "". */
juce::String install (const juce::File& archiveFile, bool& ok)
{
    ovra::test::SpawnedProcess installer;
    ok = installer.start ({ ovra::test::binaryDir().getChildFile ("bin/ovra-install-samples").getFullPathName(), archiveFile.getFullPathName() });
    const auto said = ok ? installer.readAllOutput (120000) : juce::String();
    ok = ok && installer.waitForExit (120000) && installer.getExitCode() == 0;
    return said;
}

struct Note
{
    int pitch, on, off;
};

struct Demo
{
    juce::MidiBuffer events;
    int numSamples = 0;
    std::vector<Note> notes;
};

const Demo& demo()
{
    static const Demo d = []
    {
        Demo r;
        int length = 0;
        juce::String error;
        EXPECT_TRUE (PluginHost::readMidiFile (ovra::test::sourceDir().getChildFile ("frontend/data/demo.mid"), sampleRate, r.events, length, error)) << error;
        r.numSamples = length + (int) (1.5 * sampleRate);

        std::map<int, int> sounding;
        for (const auto m : r.events)
        {
            const auto msg = m.getMessage();
            if (msg.isNoteOn())
                sounding[msg.getNoteNumber()] = m.samplePosition;
            else if (msg.isNoteOff() && sounding.count (msg.getNoteNumber()) != 0)
            {
                r.notes.push_back ({ msg.getNoteNumber(), sounding[msg.getNoteNumber()], m.samplePosition });
                sounding.erase (msg.getNoteNumber());
            }
        }
        return r;
    }();
    return d;
}

/** Prepares for the largest size of the pattern, lets the plug-in settle (its maps load on its
    loading thread), renders the demo offline and lets the notes die away. */
juce::AudioBuffer<float> renderDemo (PluginHost& host, const std::vector<int>& pattern)
{
    host.getInstance().setNonRealtime (true);
    host.prepare (sampleRate, *std::max_element (pattern.begin(), pattern.end()));
    host.settle (1.0);
    auto audio = host.render (demo().events, demo().numSamples, pattern);
    host.settle (0.5);
    return audio;
}

/** |DFT| of the mono sum at frequency f over [start, end), Hann-windowed, in double precision. */
double magnitudeAt (const juce::AudioBuffer<float>& audio, double f, int start, int end)
{
    double re = 0.0, im = 0.0;
    const int n = end - start;
    for (int i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (n - 1));
        const double x = w * ((double) audio.getSample (0, start + i) + (double) audio.getSample (1, start + i));
        const double phase = 2.0 * juce::MathConstants<double>::pi * f * i / sampleRate;
        re += x * std::cos (phase);
        im -= x * std::sin (phase);
    }
    return std::hypot (re, im);
}

double rmsOf (const juce::AudioBuffer<float>& audio, int start, int length)
{
    double sum = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = start; i < start + length && i < audio.getNumSamples(); ++i)
            sum += (double) audio.getSample (c, i) * audio.getSample (c, i);
    return std::sqrt (sum / (audio.getNumChannels() * length));
}

juce::AudioBuffer<float> difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    juce::AudioBuffer<float> d (a);
    for (int c = 0; c < d.getNumChannels(); ++c)
        d.addFrom (c, 0, b, c, 0, juce::jmin (a.getNumSamples(), b.getNumSamples()), -1.0f);
    return d;
}

/** What the sampled layers add to the demo must be the demo's notes: over 0.8 s from each
    note-on (the note and its release; long enough to tell a quarter tone apart through the
    strings' vibrato), the spectrum at the note's equal-tempered fundamental (440 Hz x
    2^((p - 69) / 12)) stands well above the spectrum a quarter tone to either side; and the
    piano (no attack) sounds at once, where the string pad has only begun to rise (a linear
    300 ms attack: its first 25 ms hold under a twentieth of its level). */
void expectTheDemosNotes (const juce::AudioBuffer<float>& sampled, const std::string& what)
{
    SCOPED_TRACE (what);
    ASSERT_FALSE (demo().notes.empty());

    for (const auto& note : demo().notes)
    {
        const double f0 = 440.0 * std::pow (2.0, (note.pitch - 69) / 12.0);
        const int end = juce::jmin (sampled.getNumSamples(), note.on + (int) (0.8 * sampleRate));
        const double at = magnitudeAt (sampled, f0, note.on, end);
        const double below = magnitudeAt (sampled, f0 * std::pow (2.0, -0.5 / 12.0), note.on, end);
        const double above = magnitudeAt (sampled, f0 * std::pow (2.0, 0.5 / 12.0), note.on, end);
        EXPECT_GT (at, 4.0 * std::max (below, above)) << "note " << note.pitch << " at " << note.on << ": " << at << " against "
                                                      << below << " and " << above;
    }

    int first = sampled.getNumSamples();
    for (const auto& note : demo().notes)
        first = juce::jmin (first, note.on);
    const int window = (int) (0.025 * sampleRate);
    double loudest = 0.0;
    for (int i = first; i + window < sampled.getNumSamples(); i += window)
        loudest = std::max (loudest, rmsOf (sampled, i, window));
    EXPECT_GT (rmsOf (sampled, first, window), 0.15 * loudest) << "the first 25 ms of the first note";
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return largest;
}

TEST (ProductSamplesBundle, TheInstalledArchivePlaysTheDemosNotesOnThePianoAtEveryBlockSize)
{
    ASSERT_TRUE (archive().existsAsFile()) << archive().getFullPathName() << " (the target ovra_product_sample_archive)";
    const std::vector<std::vector<int>> patterns = { { 512 }, { 64 }, { 1000 }, { 17, 256, 1024 } };

    // The synth layers alone: the same plug-in with its sample folder empty.
    juce::AudioBuffer<float> synthOnly;
    {
        ovra::test::ScopedHome home;
        juce::String error;
        auto host = PluginHost::load (ovra::test::vst3Bundle(), sampleRate, 512, error);
        ASSERT_NE (host, nullptr) << error;
        synthOnly = renderDemo (*host, { 512 });
        ASSERT_GT (PluginHost::peak (synthOnly), 0.05f) << "the synth layers play without the samples";
    }

    ovra::test::ScopedHome home;
    bool ok = false;
    const auto said = install (archive(), ok);
    ASSERT_TRUE (ok) << said;

    // The sample folder the installer recorded holds the monoliths, and no audio files.
    const auto link = home.appData().getChildFile ("LW");
    ASSERT_TRUE (link.existsAsFile());
    const juce::File samples (link.loadFileAsString().trim());
    ASSERT_TRUE (samples.isAChildOf (home.temp.dir)) << samples.getFullPathName();
    juce::StringArray names;
    for (const auto& f : samples.findChildFiles (juce::File::findFiles, true, "*"))
        names.add (f.getFileName());
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Piano.pfv1", "Strings.pfv1" }));

    juce::String error;
    auto host = PluginHost::load (ovra::test::vst3Bundle(), sampleRate, 512, error);
    ASSERT_NE (host, nullptr) << error;

    juce::AudioBuffer<float> first;
    for (const auto& pattern : patterns)
    {
        juce::StringArray sizes;
        for (const int b : pattern)
            sizes.add (juce::String (b));
        const auto text = sizes.joinIntoString (",");
        const auto audio = renderDemo (*host, pattern);
        expectTheDemosNotes (difference (audio, synthOnly), "blocks " + text.toStdString());
        EXPECT_LT (PluginHost::peak (audio), 1.0f) << text;

        // Offline the loader reads inline: the render does not depend on the host's blocks.
        if (first.getNumSamples() == 0)
            first = audio;
        else
            EXPECT_LT (largestDifference (first, audio), 1.0e-5f) << "blocks " << text;
    }
}
} // namespace productSamplesBundleTest
