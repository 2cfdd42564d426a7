// The embedded product's host parameters change its sound: every row of host-parameter-sounds.txt
// rendered through the built VST 3 at several block sizes, and, when scripts/host-check hands over
// a folder of renders Ardour made of the same rows, those files, show the change the row's
// measure names.
#include <gtest/gtest.h>

#include "tests/frontend/ProductRenders.h"
#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <vector>

namespace hostParameterSoundsTest
{
using ovra::testhost::PluginHost;
using ovra::test::productRenders::binHz;
using ovra::test::productRenders::centroidHz;
using ovra::test::productRenders::powerSpectrum;

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int renderSamples = 4 * 44100; // what scripts/host-check has Ardour export

struct Row
{
    juce::String parameter;
    float value = 0.0f;
    juce::String measure;
};

std::vector<Row> readTable()
{
    std::vector<Row> rows;
    juce::StringArray lines;
    lines.addLines (ovra::test::sourceDir().getChildFile ("tests/frontend/host-parameter-sounds.txt").loadFileAsString());

    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.trimStart().startsWith ("#"))
            continue;

        const auto fields = juce::StringArray::fromTokens (line, "|", {});
        EXPECT_EQ (fields.size(), 3) << line;

        if (fields.size() == 3)
            rows.push_back ({ fields[0].trim(), fields[1].trim().getFloatValue(), fields[2].trim() });
    }

    EXPECT_FALSE (rows.empty());
    return rows;
}

struct Demo
{
    juce::MidiBuffer events;
    int lastEvent = 0;
};

Demo readDemo()
{
    Demo demo;
    juce::String error;
    EXPECT_TRUE (PluginHost::readMidiFile (ovra::test::sourceDir().getChildFile ("frontend/data/demo.mid"), sampleRate,
                                           demo.events, demo.lastEvent, error))
        << error;
    EXPECT_LT (demo.lastEvent + (int) (0.8 * sampleRate), renderSamples) << "the render holds the releases and a tail";
    return demo;
}

/** A fresh instance, prepared for the largest of the block sizes. It plays from its first block:
    nothing waits for its start. */
std::unique_ptr<PluginHost> loadPlaying (int blockSize)
{
    juce::String error;
    auto host = PluginHost::load (ovra::test::vst3Bundle(), sampleRate, blockSize, error);

    if (host == nullptr)
        ADD_FAILURE() << error;

    return host;
}

juce::AudioProcessorParameter* findParameter (PluginHost& host, const juce::String& name)
{
    for (auto* p : host.getInstance().getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

/** The interface control behind each host parameter, and the control's value for a host value. */
struct Control
{
    const char* id;
    double (*valueFor) (float hostValue);
};

const std::map<juce::String, Control> controls {
    { "Tone Colour", { "Tone", [] (float v) { return std::round (10.0 * v); } } },
    { "Chorus", { "Chorus", [] (float v) { return v >= 0.5f ? 1.0 : 0.0; } } },
    { "Voicing", { "Voicing", [] (float v) { return 1.0 + std::round (2.0 * v); } } },
    { "Space", { "Space", [] (float v) { return std::round (100.0 * v) / 100.0; } } },
    { "Release", { "Release", [] (float v) { return 50.0 + std::round (2950.0 * v); } } },
    { "Piano", { "Piano", [] (float v) { return std::round (100.0 * v) / 100.0; } } },
    { "Strings", { "Strings", [] (float v) { return std::round (100.0 * v) / 100.0; } } },
    { "Pad", { "Pad", [] (float v) { return std::round (100.0 * v) / 100.0; } } },
};

/** The plug-in may run the controls' callbacks on its script thread: renders silence until its
    own chunk holds every value given (host parameter name, host value). False when it never does. */
bool waitForTheInterface (PluginHost& host, const std::map<juce::String, float>& values)
{
    const auto holdsTheValues = [&]
    {
        const auto chunk = host.getPluginState();
        const auto content = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize())
                                 .getChildWithName ("InterfaceData")
                                 .getChildWithProperty ("Processor", "Interface");

        for (const auto& [name, value] : values)
        {
            const auto& control = controls.at (name);
            const auto state = content.getChildWithProperty ("id", control.id);

            if (! state.isValid() || std::abs ((double) state["value"] - control.valueFor (value)) > 1.0e-6)
                return false;
        }

        return true;
    };

    // A restore may show the values before its script has run again (and its controls come back
    // to their defaults for a moment), and the callbacks that set the values go on to set the
    // modules: the values must hold over several blocks in a row.
    for (int i = 0, held = 0; i < 300; ++i)
    {
        held = holdsTheValues() ? held + 1 : 0;

        if (held == 5)
            return true;

        host.render ({}, 512);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return false;
}

/** A fresh instance, the row's parameter set as a host sets it, the demo rendered once the value
    has settled (the filters, levels and bypass fades glide), with the transport rolling from the
    render's start as a host rolls it for an export. */
juce::AudioBuffer<float> renderRow (const Row& row, const Demo& demo, const std::vector<int>& blocks)
{
    auto host = loadPlaying (*std::max_element (blocks.begin(), blocks.end()));

    if (host == nullptr)
        return {};

    auto* parameter = findParameter (*host, row.parameter);

    if (parameter == nullptr)
    {
        ADD_FAILURE() << "no host parameter \"" << row.parameter << "\"";
        return {};
    }

    parameter->setValueNotifyingHost (row.value);
    EXPECT_TRUE (waitForTheInterface (*host, { { row.parameter, row.value } })) << row.parameter << " " << row.value;
    host->settle (0.5);
    host->setTransportRolling (true);
    return host->render (demo.events, renderSamples, blocks);
}


/** The spectrum's shape: the share of the energy in each third of an octave from 50 Hz to 16 kHz,
    in dB (floored at -100 dB). */
std::vector<double> bandShape (const std::vector<double>& spectrum)
{
    std::vector<double> bands;
    double total = 0.0;

    for (size_t k = 1; k < spectrum.size(); ++k)
        total += spectrum[k];

    for (double low = 50.0; low < 16000.0; low *= std::pow (2.0, 1.0 / 3.0))
    {
        const double high = low * std::pow (2.0, 1.0 / 3.0);
        double e = 0.0;

        for (size_t k = 1; k < spectrum.size(); ++k)
            if ((double) k * binHz (spectrum) >= low && (double) k * binHz (spectrum) < high)
                e += spectrum[k];

        bands.push_back (10.0 * std::log10 (juce::jmax (1.0e-10, total > 0.0 ? e / total : 0.0)));
    }

    return bands;
}

/** Root-mean-square difference of two band shapes in dB. */
double shapeDistanceDb (const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0.0;

    for (size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);

    return std::sqrt (sum / (double) a.size());
}

/** Energy of L - R against the energy of L + R over [start, end). */
double sideRatio (const juce::AudioBuffer<float>& audio, int start, int end)
{
    double side = 0.0, mid = 0.0;

    for (int i = start; i < end; ++i)
    {
        const double l = audio.getSample (0, i), r = audio.getSample (1, i);
        side += (l - r) * (l - r);
        mid += (l + r) * (l + r);
    }

    return mid > 0.0 ? side / mid : 0.0;
}

double energy (const juce::AudioBuffer<float>& audio, int start, int end)
{
    double e = 0.0;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = start; i < end; ++i)
            e += (double) audio.getSample (ch, i) * (double) audio.getSample (ch, i);

    return e;
}

/** The figure a row's measure compares: taken over the notes, or after the last release. */
double figureOf (const Row& row, const juce::AudioBuffer<float>& audio, const Demo& demo)
{
    const int notesEnd = demo.lastEvent;
    const int tailStart = demo.lastEvent + (int) (0.6 * sampleRate); // the releases are 300 ms

    if (row.measure == "centroid")
        return centroidHz (powerSpectrum (audio, 0, notesEnd));
    if (row.measure == "side")
        return sideRatio (audio, 0, notesEnd);
    if (row.measure == "tail")
        return energy (audio, tailStart, audio.getNumSamples());
    if (row.measure == "level")
        return energy (audio, 0, notesEnd);

    return 0.0;
}

/** Checks the rows' renders against their measures; `where` names the host and block sizes. */
void expectTheTableHolds (const std::vector<Row>& rows, const std::vector<juce::AudioBuffer<float>>& renders, const Demo& demo,
                          const std::string& where)
{
    ASSERT_EQ (rows.size(), renders.size());
    std::map<juce::String, std::vector<size_t>> byParameter;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        ASSERT_EQ (renders[i].getNumChannels(), 2) << where << ", row " << i;
        ASSERT_GE (renders[i].getNumSamples(), renderSamples - 1024) << where << ", row " << i;
        ASSERT_GT (energy (renders[i], 0, demo.lastEvent), 1.0) << where << ", row " << i << " is silent";

        for (int ch = 0; ch < 2; ++ch)
            ASSERT_LT (renders[i].getMagnitude (ch, 0, renders[i].getNumSamples()), 1.0f) << where << ", row " << i << " clips";

        byParameter[rows[i].parameter].push_back (i);
    }

    for (const auto& [name, indices] : byParameter)
    {
        const auto& measure = rows[indices.front()].measure;
        const auto valueText = [&] (size_t i) { return juce::String (rows[i].value).toStdString(); };
        std::string figures;

        if (measure == "spectrum")
        {
            std::vector<std::vector<double>> shapes;

            for (auto i : indices)
                shapes.push_back (bandShape (powerSpectrum (renders[i], 0, demo.lastEvent)));

            for (size_t a = 0; a < shapes.size(); ++a)
                for (size_t b = a + 1; b < shapes.size(); ++b)
                    figures += " " + valueText (indices[a]) + "/" + valueText (indices[b]) + ": "
                               + juce::String (shapeDistanceDb (shapes[a], shapes[b]), 2).toStdString() + " dB";

            const auto context = where + ", " + name.toStdString() + " (spectrum distance)" + figures;
            std::cout << context << std::endl; // the figures, for the record of a host check

            for (size_t a = 0; a < shapes.size(); ++a)
                for (size_t b = a + 1; b < shapes.size(); ++b)
                    EXPECT_GT (shapeDistanceDb (shapes[a], shapes[b]), 3.0)
                        << context << ": values " << valueText (indices[a]) << " and " << valueText (indices[b]) << " sound alike";

            continue;
        }

        for (auto i : indices)
            figures += " " + valueText (i) + ": " + juce::String (figureOf (rows[i], renders[i], demo), 6).toStdString();

        const auto context = where + ", " + name.toStdString() + " (" + measure.toStdString() + ")" + figures;
        std::cout << context << std::endl; // the figures, for the record of a host check

        ASSERT_TRUE (measure == "centroid" || measure == "side" || measure == "tail" || measure == "level") << "unknown measure " << measure;

        // Each step must be heard: at least 5 % more than the row before.
        for (size_t j = 1; j < indices.size(); ++j)
            EXPECT_GT (figureOf (rows[indices[j]], renders[indices[j]], demo),
                       1.05 * figureOf (rows[indices[j - 1]], renders[indices[j - 1]], demo))
                << context;
    }
}

juce::AudioBuffer<float> readWav (const juce::String& path)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path)));

    if (reader == nullptr)
    {
        ADD_FAILURE() << "no audio file " << path;
        return {};
    }

    EXPECT_EQ (reader->sampleRate, sampleRate) << path;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

/** Two renders of the same values sound the same by every measure of the table. Sample for sample
    they need not agree: after a restore the values glide in from the tree's, and a host may start
    rendering before they have settled (the largest difference is printed for the record). */
void expectTheSameSound (const juce::AudioBuffer<float>& before, const juce::AudioBuffer<float>& after, const Demo& demo,
                         const std::string& where)
{
    ASSERT_EQ (before.getNumChannels(), 2) << where;
    ASSERT_EQ (after.getNumChannels(), 2) << where;
    ASSERT_GE (juce::jmin (before.getNumSamples(), after.getNumSamples()), renderSamples - 1024) << where;

    std::string figures;

    for (const auto* measure : { "centroid", "side", "tail" })
    {
        const Row row { {}, 0.0f, measure };
        const double a = figureOf (row, before, demo), b = figureOf (row, after, demo);
        figures += std::string (" ") + measure + " " + juce::String (a, 6).toStdString() + "/" + juce::String (b, 6).toStdString();
        EXPECT_NEAR (b, a, 0.02 * std::abs (a)) << where << ", " << measure;
    }

    const double distance = shapeDistanceDb (bandShape (powerSpectrum (before, 0, demo.lastEvent)), bandShape (powerSpectrum (after, 0, demo.lastEvent)));
    const double level = energy (after, 0, demo.lastEvent) / energy (before, 0, demo.lastEvent);
    float largest = 0.0f;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < juce::jmin (before.getNumSamples(), after.getNumSamples()); ++i)
            largest = juce::jmax (largest, std::abs (after.getSample (ch, i) - before.getSample (ch, i)));

    std::cout << where << ", before and after the restore:" << figures << ", spectrum distance " << distance << " dB, energy ratio "
              << level << ", largest sample difference " << largest << std::endl;
    EXPECT_LT (distance, 0.5) << where;
    EXPECT_NEAR (level, 1.0, 0.02) << where;
}
} // namespace

TEST (HostParameterSounds, EveryParameterChangesTheRenderAsTheTableSaysAtEveryBlockSize)
{
    const auto rows = readTable();
    const auto demo = readDemo();

    for (const auto& blocks : std::vector<std::vector<int>> { { 1024 }, { 64 }, { 1, 4096, 3, 100, 513, 7, 441 } })
    {
        std::vector<juce::AudioBuffer<float>> renders;

        for (const auto& row : rows)
            renders.push_back (renderRow (row, demo, blocks));

        expectTheTableHolds (rows, renders, demo, "blocks " + ::testing::PrintToString (blocks));
    }
}

TEST (HostParameterSounds, TheDefaultsSetByTheHostSoundAsAnUntouchedInstance)
{
    const auto demo = readDemo();
    auto untouched = loadPlaying (512);
    auto set = loadPlaying (512);
    ASSERT_NE (untouched, nullptr);
    ASSERT_NE (set, nullptr);

    // Stored sessions hold the defaults of the controls: running their callbacks must leave the
    // instrument as its tree stores it.
    // (JUCE's hosting adds parameters for the MIDI controllers; the product's own are these.)
    const juce::StringArray controls { "Tone Colour", "Chorus", "Voicing", "Space", "Release", "Piano", "Strings", "Pad" };
    int numSet = 0;

    for (auto* p : set->getInstance().getParameters())
    {
        if (! controls.contains (p->getName (100)))
            continue;

        p->setValueNotifyingHost (p->getDefaultValue());
        ++numSet;
    }

    EXPECT_EQ (numSet, controls.size());
    untouched->settle (0.5);
    set->settle (0.5);

    const auto reference = untouched->render (demo.events, renderSamples);
    const auto audio = set->render (demo.events, renderSamples);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < renderSamples; ++i)
            ASSERT_EQ (audio.getSample (ch, i), reference.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

TEST (HostParameterSounds, ASongSoundsTheSameHoweverLongTheInstanceRanBeforeItStarted)
{
    // A host rolls its transport from the start of a bounce, some while after it loaded the
    // instrument and set its values. That while (the chorus sweeping over silence for half a
    // second or for five) must not be heard in the bounce.
    const auto demo = readDemo();
    std::vector<juce::AudioBuffer<float>> renders;

    for (double before : { 0.5, 5.0 })
    {
        auto host = loadPlaying (512);
        ASSERT_NE (host, nullptr);
        auto* chorus = findParameter (*host, "Chorus");
        ASSERT_NE (chorus, nullptr);
        chorus->setValueNotifyingHost (1.0f);
        ASSERT_TRUE (waitForTheInterface (*host, { { "Chorus", 1.0f } }));

        host->settle (before);
        host->setTransportRolling (true);
        renders.push_back (host->render (demo.events, renderSamples));
    }

    ASSERT_GT (energy (renders[0], 0, demo.lastEvent), 1.0);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < renderSamples; ++i)
            ASSERT_EQ (renders[1].getSample (ch, i), renders[0].getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

TEST (HostParameterSounds, AStateWithValuesSetByTheHostSoundsTheSameInAFreshInstance)
{
    const auto demo = readDemo();
    auto host = loadPlaying (512);
    ASSERT_NE (host, nullptr);

    // Values away from the defaults, as a session stores them.
    const std::map<juce::String, float> values { { "Tone Colour", 0.8f }, { "Voicing", 0.5f }, { "Chorus", 1.0f }, { "Space", 0.3f } };
    std::map<juce::String, juce::AudioProcessorParameter*> set;

    for (auto* p : host->getInstance().getParameters())
        if (values.count (p->getName (100)) > 0)
            set[p->getName (100)] = p;

    ASSERT_EQ (set.size(), values.size());

    for (const auto& [name, value] : values)
        set[name]->setValueNotifyingHost (value);

    // The render waits until the plug-in's own chunk holds all four values, then until they have
    // glided in.
    ASSERT_TRUE (waitForTheInterface (*host, values));
    host->settle (0.5);
    const auto before = host->render (demo.events, renderSamples);
    const auto state = host->getState();

    // A fresh instance handed the state shows the values to its host and, once they have
    // glided in (the filters, levels and bypass fades glide from the tree's values, as they do for
    // any change), sounds as the instance that saved it.
    auto fresh = loadPlaying (512);
    ASSERT_NE (fresh, nullptr);
    fresh->setState (state);
    ASSERT_TRUE (waitForTheInterface (*fresh, values));
    fresh->settle (0.5);
    const auto after = fresh->render (demo.events, renderSamples);
    expectTheSameSound (before, after, demo, "the test host");

    for (auto* p : fresh->getInstance().getParameters())
    {
        if (values.count (p->getName (100)) > 0)
        {
            EXPECT_NEAR (p->getValue(), set[p->getName (100)]->getValue(), 1.0e-6f) << p->getName (100);
        }
    }
}

TEST (HostParameterSounds, ArdourReloadSoundsAsTheSessionBeforeItWasSaved)
{
    // scripts/host-check names the render Ardour made after setting the values and the render of
    // the saved session in a fresh Ardour process: "before.wav:after.wav".
    const juce::String pair (std::getenv ("OVRA_ARDOUR_RELOAD") != nullptr ? std::getenv ("OVRA_ARDOUR_RELOAD") : "");

    if (! pair.containsChar (':'))
        GTEST_SKIP() << "OVRA_ARDOUR_RELOAD names no pair of Ardour renders (scripts/host-check sets it)";

    const auto demo = readDemo();
    expectTheSameSound (readWav (pair.upToFirstOccurrenceOf (":", false, false)), readWav (pair.fromFirstOccurrenceOf (":", false, false)),
                        demo, "Ardour");
}

TEST (HostParameterSounds, ArdourRendersFollowTheTable)
{
    // scripts/host-check renders row i of the table in Ardour into row-<i>.wav of this folder.
    const auto* folder = std::getenv ("OVRA_ARDOUR_RENDERS");

    if (folder == nullptr || *folder == 0)
        GTEST_SKIP() << "OVRA_ARDOUR_RENDERS names no folder of Ardour renders (scripts/host-check sets it)";

    const auto rows = readTable();
    const auto demo = readDemo();
    std::vector<juce::AudioBuffer<float>> renders;

    for (size_t i = 0; i < rows.size(); ++i)
        renders.push_back (readWav (juce::File (folder).getChildFile ("row-" + juce::String ((int) i) + ".wav").getFullPathName()));

    expectTheTableHolds (rows, renders, demo, "Ardour");
}

TEST (HostParameterSounds, ArdourRendersTheDemoWithThePianoAsTheTestHost)
{
    // scripts/host-check names Ardour's render of the demo with the product's samples installed,
    // the test host's render of it (offline, Ardour's 1024-sample blocks) and the test host's
    // render with no samples: "ardour.wav:host.wav:synth.wav".
    const juce::StringArray files = juce::StringArray::fromTokens (std::getenv ("OVRA_ARDOUR_DEMO") != nullptr ? std::getenv ("OVRA_ARDOUR_DEMO") : "", ":", "");

    if (files.size() != 3)
        GTEST_SKIP() << "OVRA_ARDOUR_DEMO names no three renders (scripts/host-check sets it)";

    const auto demo = readDemo();
    const auto ardour = readWav (files[0]), host = readWav (files[1]), synth = readWav (files[2]);
    expectTheSameSound (host, ardour, demo, "Ardour and the test host, with the samples");

    // The samplers are in both: without them the demo is another sound.
    const double withoutSamples = energy (synth, 0, demo.lastEvent) / energy (host, 0, demo.lastEvent);
    EXPECT_LT (withoutSamples, 0.95) << "the samples add too little to tell them apart";
}
} // namespace hostParameterSoundsTest
