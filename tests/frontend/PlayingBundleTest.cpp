// The built VST 3 played as a musician plays it (samples installed, as a user has them), beside
// fluidsynth playing the same notes from the same SoundFont (FluidR3 GM, the source of the
// product's samples): velocity (level and tone), a held note's decay and release, pitch bend,
// the mod wheel, and the headroom and loudness of the factory presets.
#include "tests/frontend/ProductRenders.h"
#include "tests/support/FluidSynthPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

namespace playingBundleTest
{
using namespace ovra::test::productRenders;
using ovra::test::FluidSynthPeer;

constexpr int pianoProgram = 0;
constexpr int c4 = 60;

juce::File soundFont() { return juce::File ("/usr/share/sounds/sf2/FluidR3_GM.sf2"); }

int samples (double seconds) { return (int) std::lround (seconds * sampleRate); }

double toDb (double x) { return 20.0 * std::log10 (juce::jmax (x, 1.0e-12)); }

double rmsOf (const juce::AudioBuffer<float>& audio, int start, int length)
{
    double sum = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = start; i < start + length && i < audio.getNumSamples(); ++i)
            sum += (double) audio.getSample (c, i) * audio.getSample (c, i);
    return std::sqrt (sum / (audio.getNumChannels() * length));
}

double peakOf (const juce::AudioBuffer<float>& audio)
{
    return (double) PluginHost::peak (audio);
}

/** |DFT| of the mono sum at f over [start, start + length), Hann-windowed, in double precision. */
double magnitudeAt (const juce::AudioBuffer<float>& audio, double f, int start, int length)
{
    double re = 0.0, im = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (length - 1));
        const double x = w * ((double) audio.getSample (0, start + i) + (double) audio.getSample (1, start + i));
        const double phase = 2.0 * juce::MathConstants<double>::pi * f * i / sampleRate;
        re += x * std::cos (phase);
        im -= x * std::sin (phase);
    }
    return std::hypot (re, im);
}

/** The frequency of the strongest partial within 6 % of `near`, found as the maximum of the
    windowed spectrum (a coarse scan, then a golden-section search). */
double partialFrequency (const juce::AudioBuffer<float>& audio, double near, int start, int length)
{
    double best = near, bestMagnitude = -1.0;
    for (double f = near * 0.94; f <= near * 1.06; f += near * 0.002)
        if (const double m = magnitudeAt (audio, f, start, length); m > bestMagnitude)
        {
            bestMagnitude = m;
            best = f;
        }

    double a = best - near * 0.002, b = best + near * 0.002;
    const double g = 0.5 * (std::sqrt (5.0) - 1.0);
    for (int i = 0; i < 40; ++i)
    {
        const double x1 = b - g * (b - a), x2 = a + g * (b - a);
        if (magnitudeAt (audio, x1, start, length) > magnitudeAt (audio, x2, start, length))
            b = x2;
        else
            a = x1;
    }
    return 0.5 * (a + b);
}

double cents (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

/** One note of the given length, with controller and bend messages before it. */
juce::MidiBuffer note (int key, int velocity, double seconds, const std::vector<juce::MidiMessage>& before = {})
{
    juce::MidiBuffer events;
    for (const auto& m : before)
        events.addEvent (m, 0);
    events.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocity), samples (0.05));
    events.addEvent (juce::MidiMessage::noteOff (1, key), samples (0.05 + seconds));
    return events;
}

/** The plug-in as a user has it, with its samples, set to the interface values (by host
    parameter name, in the host's 0..1) and settled. */
struct Instrument
{
    Instrument()
    {
        EXPECT_TRUE (home.samplesLinked);
        host = loadProduct();
        if (host != nullptr)
        {
            host->getInstance().setNonRealtime (true);
            host->settle (1.0);
        }
    }

    void set (const std::map<juce::String, float>& values)
    {
        for (const auto& [name, value] : values)
        {
            auto* p = findParameter (*host, name);
            ASSERT_NE (p, nullptr) << name;
            p->setValueNotifyingHost (value);
        }
        for (int i = 0; i < 20; ++i)
        {
            host->render ({}, 512);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }
        host->settle (1.0);
    }

    /** The piano alone: the strings and the synth layers at 0. */
    void pianoAlone() { set ({ { "Strings", 0.0f }, { "Pad", 0.0f } }); }

    juce::AudioBuffer<float> play (const juce::MidiBuffer& events, double seconds)
    {
        auto audio = host->render (events, samples (seconds));
        // Controllers and the wheel back where a fresh instrument has them.
        juce::MidiBuffer reset;
        reset.addEvent (juce::MidiMessage::pitchWheel (1, 8192), 0);
        reset.addEvent (juce::MidiMessage::controllerEvent (1, 1, 0), 0);
        reset.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
        host->render (reset, 512);
        host->settle (1.5);
        return audio;
    }

    ovra::test::ScopedHomeWithProductSamples home;
    std::unique_ptr<PluginHost> host;
};

/** fluidsynth with the piano: a synth of its own for each render, since a render's level
    depends on what the same synth played before. */
struct Peer
{
    juce::AudioBuffer<float> play (const juce::MidiBuffer& events, double seconds)
    {
        FluidSynthPeer fluid (soundFont(), sampleRate);
        EXPECT_TRUE (fluid.isValid()) << fluid.getError();
        return fluid.isValid() ? fluid.render (events, samples (seconds), pianoProgram) : juce::AudioBuffer<float> (2, samples (seconds));
    }
};

TEST (PlayingBundle, VelocitySetsTheLevelAsFluidsynthDoes)
{
    Instrument ours;
    ASSERT_NE (ours.host, nullptr);
    ours.pianoAlone();

    Peer peer;
    for (const auto& [soft, hard] : { std::pair<int, int> { 20, 120 }, { 10, 127 }, { 64, 100 } })
    {
        // The level while the key is held: fluidsynth's release of a soft note starts from a step
        // up, which a peak over the whole note would measure.
        const auto heldLevel = [] (const juce::AudioBuffer<float>& a) { return toDb (rmsOf (a, samples (0.06), samples (0.7))); };
        const double oursDifference = heldLevel (ours.play (note (c4, hard, 0.8), 1.0)) - heldLevel (ours.play (note (c4, soft, 0.8), 1.0));
        const double fluidDifference = heldLevel (peer.play (note (c4, hard, 0.8), 1.0)) - heldLevel (peer.play (note (c4, soft, 0.8), 1.0));
        std::cout << "velocity " << soft << " against " << hard << ": " << oursDifference << " dB (fluidsynth " << fluidDifference << " dB)\n";
        if (soft == 20 && hard == 120)
        {
            EXPECT_GE (oursDifference, 20.0);
        }
        EXPECT_NEAR (oursDifference, fluidDifference, 0.5) << soft << " against " << hard;
    }
}

TEST (PlayingBundle, PitchBendReachesTwoSemitonesEachWayAsFluidsynthsDoes)
{
    Instrument ours;
    ASSERT_NE (ours.host, nullptr);
    ours.pianoAlone();
    Peer peer;

    const double f0 = 440.0 * std::pow (2.0, (c4 - 69) / 12.0);
    const int start = samples (0.3), length = samples (1.0);
    const auto played = [&] (auto& player, int wheel)
    { return player.play (note (c4, 100, 1.5, { juce::MidiMessage::pitchWheel (1, wheel) }), 1.6); };

    const double oursCentre = partialFrequency (played (ours, 8192), f0, start, length);
    const double fluidCentre = partialFrequency (played (peer, 8192), f0, start, length);

    // The wheel's top is 8191 steps of 8192 above the centre.
    for (const auto& [wheel, expected] : { std::pair<int, double> { 16383, 200.0 * 8191.0 / 8192.0 }, { 0, -200.0 } })
    {
        const double oursBend = cents (partialFrequency (played (ours, wheel), f0 * std::pow (2.0, expected / 1200.0), start, length), oursCentre);
        const double fluidBend = cents (partialFrequency (played (peer, wheel), f0 * std::pow (2.0, expected / 1200.0), start, length), fluidCentre);
        std::cout << "wheel " << wheel << ": " << oursBend << " cents (fluidsynth " << fluidBend << ")\n";
        EXPECT_NEAR (oursBend, expected, 1.0) << wheel;
        // fluidsynth's own bend of this note measures up to 2 cents short of its 200.
        EXPECT_NEAR (oursBend, fluidBend, 2.5) << wheel;
    }
}

/** The factory presets as files: their name and control values. */
struct FactoryPreset
{
    juce::String name, category;
    std::map<juce::String, double> values;
};

std::vector<FactoryPreset> factoryPresets()
{
    std::vector<FactoryPreset> presets;
    for (const auto& f : ovra::test::sourceDir().getChildFile ("product/UserPresets").findChildFiles (juce::File::findFiles, true, "*.kvx"))
    {
        FactoryPreset p { f.getFileNameWithoutExtension(), f.getParentDirectory().getFileName(), {} };
        if (auto xml = juce::parseXML (f))
            if (auto* content = xml->getChildByName ("Content"))
                for (auto* c : content->getChildIterator())
                    p.values[c->getStringAttribute ("id")] = c->getDoubleAttribute ("value");
        presets.push_back (p);
    }
    return presets;
}

/** A preset's control values as the host's parameter values. */
std::map<juce::String, float> hostValuesOf (const std::map<juce::String, double>& values)
{
    std::map<juce::String, float> host;
    for (const auto& [id, v] : values)
    {
        if (id == "Tone") host["Tone Colour"] = (float) (v / 10.0);
        else if (id == "Voicing") host["Voicing"] = (float) ((v - 1.0) / 2.0);
        else if (id == "Release") host["Release"] = (float) ((v - 50.0) / 2950.0);
        else host[id] = (float) v;
    }
    return host;
}

juce::MidiBuffer chords (int velocity)
{
    // Two ten-note chords over the keyboard, each held a second and a half.
    juce::MidiBuffer events;
    const int first[] = { 36, 43, 48, 52, 55, 60, 64, 67, 72, 76 }, second[] = { 41, 48, 53, 57, 60, 65, 69, 72, 77, 81 };
    for (int k : first)
        events.addEvent (juce::MidiMessage::noteOn (1, k, (juce::uint8) velocity), samples (0.05));
    for (int k : first)
        events.addEvent (juce::MidiMessage::noteOff (1, k), samples (1.55));
    for (int k : second)
        events.addEvent (juce::MidiMessage::noteOn (1, k, (juce::uint8) velocity), samples (1.6));
    for (int k : second)
        events.addEvent (juce::MidiMessage::noteOff (1, k), samples (3.1));
    return events;
}

TEST (PlayingBundle, NoFactoryPresetClipsTheyStayWithinSixLuAndTheKeysAreMostlyPiano)
{
    Instrument ours;
    ASSERT_NE (ours.host, nullptr);
    const auto demo = readDemo();
    const auto presets = factoryPresets();
    ASSERT_EQ (presets.size(), 9u);

    double loudest = -1.0e9, quietest = 1.0e9;
    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name.toStdString());
        const auto values = hostValuesOf (preset.values);
        ours.set (values);

        const double peak = toDb (peakOf (ours.play (chords (127), 4.5)));
        EXPECT_LE (peak, -0.3) << "ten-note chords at velocity 127";

        const double loudness = integratedLoudness (ours.play (demo.events, demo.lastEvent / sampleRate + 1.5), 0, demo.lastEvent);
        loudest = std::max (loudest, loudness);
        quietest = std::min (quietest, loudness);
        std::cout << preset.name << ": chords peak " << peak << " dBFS, demo " << loudness << " LUFS";

        if (preset.category == "Keys")
        {
            // Each layer alone, at the level the preset gives it.
            std::map<juce::String, double> layers;
            for (const auto* layer : { "Piano", "Strings", "Pad" })
            {
                auto alone = values;
                for (const auto* other : { "Piano", "Strings", "Pad" })
                    if (juce::String (other) != layer)
                        alone[other] = 0.0f;
                ours.set (alone);
                layers[layer] = integratedLoudness (ours.play (demo.events, demo.lastEvent / sampleRate + 1.5), 0, demo.lastEvent);
                std::cout << ", " << layer << " alone " << layers[layer];
            }
            EXPECT_GT (layers["Piano"], layers["Pad"]) << "the piano is the loudest layer";
            EXPECT_GT (layers["Piano"], layers["Strings"]) << "the piano is the loudest layer";
        }
        std::cout << "\n";
    }

    std::cout << "factory presets span " << loudest - quietest << " LU\n";
    EXPECT_LE (loudest - quietest, 6.0);
}

TEST (PlayingBundle, AHeldNoteDiesAwayAndReleasesAsFluidsynthsDoes)
{
    Instrument ours;
    ASSERT_NE (ours.host, nullptr);
    ours.pianoAlone();
    Peer peer;

    // Held for 8 s: the fall from the first 200 ms to 8 s later.
    const auto fall = [] (const juce::AudioBuffer<float>& a)
    { return toDb (rmsOf (a, samples (0.1), samples (0.2))) - toDb (rmsOf (a, samples (8.05), samples (0.2))); };
    const double oursFall = fall (ours.play (note (c4, 100, 8.5), 8.6));
    const double fluidFall = fall (peer.play (note (c4, 100, 8.5), 8.6));
    std::cout << "held C4 falls " << oursFall << " dB over 8 s (fluidsynth " << fluidFall << " dB)\n";
    EXPECT_GE (oursFall, 40.0);
    EXPECT_NEAR (oursFall, fluidFall, 5.0);

    // Let go after a second: the fall in the first 100 ms of the release.
    const auto release = [] (const juce::AudioBuffer<float>& a)
    { return toDb (rmsOf (a, samples (0.95), samples (0.05))) - toDb (rmsOf (a, samples (1.13), samples (0.04))); };
    const double oursRelease = release (ours.play (note (c4, 100, 1.0), 1.6));
    const double fluidRelease = release (peer.play (note (c4, 100, 1.0), 1.6));
    std::cout << "release: " << oursRelease << " dB down after 100 ms (fluidsynth " << fluidRelease << " dB)\n";
    EXPECT_NEAR (oursRelease, fluidRelease, 4.0);
}

TEST (PlayingBundle, TheModWheelAddsVibratoAsFluidsynthsDoes)
{
    Instrument ours;
    ASSERT_NE (ours.host, nullptr);
    ours.pianoAlone();
    Peer peer;

    const double f0 = 440.0 * std::pow (2.0, (c4 - 69) / 12.0);

    // The pitch every 5 ms over a second, from 30 ms windows, in cents from f0.
    const auto track = [&] (const juce::AudioBuffer<float>& a)
    {
        std::vector<double> t;
        for (int start = samples (0.3); start + samples (0.03) < samples (1.3); start += samples (0.005))
            t.push_back (cents (partialFrequency (a, f0, start, samples (0.03)), f0));
        return t;
    };
    const auto swing = [] (const std::vector<double>& t) { return *std::max_element (t.begin(), t.end()) - *std::min_element (t.begin(), t.end()); };
    const auto mean = [] (const std::vector<double>& t) { double m = 0.0; for (double x : t) m += x; return m / (double) t.size(); };

    // The rate: rising crossings of the mean, counted between the first and the last.
    const auto rate = [&] (const std::vector<double>& t)
    {
        const double m = mean (t);
        std::vector<double> crossings;
        for (size_t i = 1; i < t.size(); ++i)
            if (t[i - 1] < m && t[i] >= m)
                crossings.push_back (0.005 * ((double) i - 1.0 + (m - t[i - 1]) / (t[i] - t[i - 1])));
        return crossings.size() < 2 ? 0.0 : (double) (crossings.size() - 1) / (crossings.back() - crossings.front());
    };

    const auto played = [&] (auto& player, int wheel)
    { return track (player.play (note (c4, 100, 1.5, { juce::MidiMessage::controllerEvent (1, 1, wheel) }), 1.6)); };

    // Wheel down: no vibrato (what the track swings is the estimate's own wobble on the held
    // piano note, which fluidsynth's note shows as well), and the note where fluidsynth has it.
    const auto oursDown = played (ours, 0), fluidDown = played (peer, 0);
    std::cout << "wheel down: swing " << swing (oursDown) << " cents, mean " << mean (oursDown) << " (fluidsynth " << swing (fluidDown) << ", " << mean (fluidDown) << ")\n";
    EXPECT_NEAR (swing (oursDown), swing (fluidDown), 1.5);
    EXPECT_NEAR (mean (oursDown), mean (fluidDown), 2.0);

    // Wheel up: fluidsynth's vibrato, 50 cents each way at 8.176 Hz.
    const auto oursUp = played (ours, 127), fluidUp = played (peer, 127);
    std::cout << "wheel up: swing " << swing (oursUp) << " cents at " << rate (oursUp) << " Hz, mean " << mean (oursUp) << " (fluidsynth " << swing (fluidUp) << " cents at " << rate (fluidUp) << " Hz, " << mean (fluidUp) << ")\n";
    EXPECT_GT (swing (oursUp), 60.0);
    EXPECT_NEAR (swing (oursUp), swing (fluidUp), 15.0);
    EXPECT_NEAR (rate (oursUp), 8.176, 0.4);
    EXPECT_NEAR (rate (oursUp), rate (fluidUp), 0.4);
    EXPECT_NEAR (mean (oursUp), mean (fluidUp), 5.0) << "the vibrato swings about the note";
}

TEST (PlayingBundle, SofterNotesSoundDarker)
{
    // FluidR3's piano keeps one tone at every velocity in fluidsynth (its centroid does not
    // move); the product's piano closes a low-pass with the velocity, so a soft note is darker
    // as well as quieter. The loud note keeps about fluidsynth's tone.
    Instrument ours;
    ASSERT_NE (ours.host, nullptr);
    ours.pianoAlone();
    Peer peer;

    const auto centroid = [] (const juce::AudioBuffer<float>& a) { return centroidHz (powerSpectrum (a, samples (0.06), samples (1.0))); };
    std::map<int, double> oursAt, fluidAt;
    for (const int velocity : { 20, 64, 120 })
    {
        oursAt[velocity] = centroid (ours.play (note (c4, velocity, 1.0), 1.1));
        fluidAt[velocity] = centroid (peer.play (note (c4, velocity, 1.0), 1.1));
        std::cout << "velocity " << velocity << ": centroid " << oursAt[velocity] << " Hz (fluidsynth " << fluidAt[velocity] << " Hz)\n";
    }

    EXPECT_LT (oursAt[20], 0.85 * oursAt[120]);
    EXPECT_LT (oursAt[20], oursAt[64]);
    EXPECT_LT (oursAt[64], oursAt[120]);
    EXPECT_NEAR (oursAt[120] / fluidAt[120], 1.0, 0.2);
}
} // namespace playingBundleTest
