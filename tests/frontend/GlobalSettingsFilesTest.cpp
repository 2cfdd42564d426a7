// "GeneralSettings.xml" as the plug-in reads it at start and writes it at the end, with HOME
// pointed at a fresh folder: the defaults without a file, what each attribute changes, hostile
// files that give the defaults with one console line, and the MIDI channels that come back in the
// next instance of the built VST 3.
#include <gtest/gtest.h>

#include "frontend/FrontendProcessor.h"
#include "frontend/files/FrontendHandler.h"
#include "pools/PoolCollection.h"
#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <cmath>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace globalSettingsFilesTest
{
using ovra::FrontendProcessor;
using ovra::test::ScopedHome;

// The flag makes the stream keep a copy of its own, which it needs because the pool data is a
// temporary that ends with this statement. Called without maps, it gives a pool that names no
// samples.
juce::InputStream* poolStream (const std::vector<std::pair<juce::String, juce::ValueTree>>& maps = {})
{
    return new juce::MemoryInputStream (ovra::createSampleMapPoolData (maps), true);
}

/** A product whose sample map names a sample that is not there: a sample check that runs fails. */
juce::InputStream* missingSampleMap()
{
    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", "Strings", nullptr);
    map.setProperty ("SaveMode", 0, nullptr);
    map.setProperty ("MicPositions", ";", nullptr);
    map.appendChild (juce::ValueTree ("sample", { { "FileName", "{PROJECT_FOLDER}Strings/c3.wav" } }), nullptr);
    return poolStream ({ { "Strings", map } });
}

// Reading takes the messages out of the queue, so a second call returns only what was logged in
// between.
juce::StringArray consoleLines (FrontendProcessor& p)
{
    juce::StringArray lines;
    ovra::MainController::CodeHandler::ConsoleMessage m;

    while (p.getConsoleHandler().popMessage (m))
        lines.add (m.text);

    return lines;
}

juce::File settingsFile (const ScopedHome& home)
{
    return home.appData().getChildFile ("GeneralSettings.xml");
}

/** What a previous run (or something else) left as the settings file. */
bool writeSettings (const ScopedHome& home, const juce::String& text)
{
    // The folder comes first because in a fresh home it may not exist yet. createDirectory also
    // succeeds when it is already there.
    return home.appData().createDirectory() && settingsFile (home).replaceWithText (text);
}

TEST (GlobalSettingsFiles, EachStoredAttributeAndNothingElseChangesTheStart)
{
    struct Case
    {
        std::optional<juce::String> file;
        int diskMode;
        double scale;
        int multiplier, channels;
        bool checkRuns;
    };

    // An attribute that is absent leaves its default: disk mode 0, scale 1.0, multiplier 2,
    // channels 1. The third row shows that a stored SAMPLES_FOUND of 1 does not skip the sample
    // check. In the last row 24 is 8 + 16, bits 3 and 4, which are channels 3 and 4.
    const Case cases[] = {
        { std::nullopt, 0, 1.0, 2, 1, true },
        { "<GLOBAL_SETTINGS SCALE_FACTOR=\"1.5\"/>", 0, 1.5, 2, 1, true },
        { "<GLOBAL_SETTINGS SAMPLES_FOUND=\"1\"/>", 0, 1.0, 2, 1, true },
        { "<GLOBAL_SETTINGS DISK_MODE=\"1\" SCALE_FACTOR=\"0.75\" VOICE_AMOUNT_MULTIPLIER=\"8\" MIDI_CHANNELS=\"24\" SAMPLES_FOUND=\"0\"/>",
          1, 0.75, 8, 24, true },
    };

    for (const auto& c : cases)
    {
        ScopedHome home;
        if (c.file)
        {
            ASSERT_TRUE (writeSettings (home, *c.file));
        }

        // Built anew for each case and declared after home. It is destroyed first, so the settings
        // it writes at its end go into this case's folder and can't leak into the next one.
        FrontendProcessor p ({}, poolStream(), poolStream(), missingSampleMap(), poolStream(), nullptr);
        p.restoreGlobalSettings (p);
        const auto what = c.file.value_or ("no file");

        EXPECT_EQ (p.diskMode, c.diskMode) << what;
        EXPECT_EQ (p.getSampleManager().getDiskMode(), c.diskMode) << what;
        EXPECT_EQ (p.getGlobalScaleFactor(), c.scale) << what;
        EXPECT_EQ (p.voiceAmountMultiplier, c.multiplier) << what;
        EXPECT_EQ (p.midiChannels, c.channels) << what;
        EXPECT_EQ (p.getMainSynthChain()->getMidiChannelFilter().toBitSet(), c.file ? c.channels : 1) << what;
        EXPECT_FALSE (p.useOpenGL) << what;
        EXPECT_EQ (p.getFrontendHandler().areSamplesFound(), ! c.checkRuns) << what << ": the check finds the sample missing";
        // Nothing but the missing sample is reported.
        const auto lines = consoleLines (p);
        EXPECT_EQ (lines.size(), 1) << what << ": " << lines.joinIntoString (" | ");
        // Indexing a StringArray past its end gives an empty string, so a missing line fails this
        // check without a crash.
        EXPECT_TRUE (lines[0].endsWith ("was not found.")) << what << ": " << lines[0];

        // The settings data answers the main controller's reader.
        EXPECT_TRUE (p.getAutoSaver().isAutoSaving());
        EXPECT_EQ (p.getAutoSaver().getIntervalInMinutes(), 5);
        EXPECT_EQ (p.getGlobalSettingReader() ("Version"), juce::var ("3.0.0"));
    }
}

TEST (GlobalSettingsFiles, HostileFilesGiveTheDefaultsOneLineAndAPluginThatPlays)
{
    // Ten thousand opening tags and no closing one: every tag nests a level deeper, which would
    // strain a parser that recurses per level. At 17 bytes each that is 170,000 bytes, still below
    // the 1 MiB bound, so this file is expected to be kept as refused.
    juce::String deep;
    for (int i = 0; i < 10000; ++i)
        deep << "<GLOBAL_SETTINGS>";

    // A null name means the file is refused as a whole, otherwise only the named attribute is.
    // 131072 is 1 << 17, the first value above the bits for channels 1 to 16 and the one for all
    // channels. The 20 MiB value is there to exceed the size bound.
    const std::pair<juce::String, const char*> cases[] = {
        { "garbage \x01<<>", nullptr },
        { deep, nullptr },
        { "<OTHER SCALE_FACTOR=\"1.5\"/>", nullptr },
        { "<GLOBAL_SETTINGS SCALE_FACTOR=\"abc\"/>", "SCALE_FACTOR" },
        { "<GLOBAL_SETTINGS SCALE_FACTOR=\"0\"/>", "SCALE_FACTOR" },
        { "<GLOBAL_SETTINGS SCALE_FACTOR=\"1e300\"/>", "SCALE_FACTOR" },
        { "<GLOBAL_SETTINGS SCALE_FACTOR=\"NaN\"/>", "SCALE_FACTOR" },
        { "<GLOBAL_SETTINGS SCALE_FACTOR=\"" + juce::String::repeatedString ("1", 20 * 1024 * 1024) + "\"/>", nullptr },
        { "<GLOBAL_SETTINGS MIDI_CHANNELS=\"131072\"/>", "MIDI_CHANNELS" },
        { "<GLOBAL_SETTINGS MIDI_CHANNELS=\"-1\"/>", "MIDI_CHANNELS" },
        { "<GLOBAL_SETTINGS VOICE_AMOUNT_MULTIPLIER=\"3\"/>", "VOICE_AMOUNT_MULTIPLIER" },
        { "<GLOBAL_SETTINGS DISK_MODE=\"1x\"/>", "DISK_MODE" },
        { "<GLOBAL_SETTINGS OPEN_GL=\"maybe\"/>", "OPEN_GL" },
    };

    for (const auto& [text, attribute] : cases)
    {
        ScopedHome home;
        ASSERT_TRUE (writeSettings (home, text));
        // Cut to 48 characters, or a failure would print the whole 20 MiB text.
        const auto what = text.substring (0, 48);

        {
            // The processor lives in a block of its own because its end writes the settings file.
            // The checks on the folder below only hold after that write.
            FrontendProcessor p ({}, poolStream(), poolStream(), poolStream(), poolStream(), nullptr);
            p.restoreGlobalSettings (p);

            EXPECT_EQ (p.diskMode, 0) << what;
            EXPECT_EQ (p.getGlobalScaleFactor(), 1.0) << what;
            EXPECT_EQ (p.voiceAmountMultiplier, 2) << what;
            EXPECT_EQ (p.midiChannels, 1) << what;

            const auto lines = consoleLines (p);
            ASSERT_EQ (lines.size(), 1) << what;
            EXPECT_TRUE (lines[0].contains ("GeneralSettings.xml")) << lines[0];
            if (attribute != nullptr)
            {
                EXPECT_TRUE (lines[0].contains (attribute)) << lines[0];
            }
            EXPECT_LT (lines[0].length(), 400) << "the value is not copied whole";

            // Samples are loaded and playback is prepared before the first block, the order in
            // which the processor is brought up to play after its settings were read.
            p.getFrontendHandler().loadSamplesAfterSetup (p);
            p.prepareToPlay (44100.0, 512);
            juce::AudioSampleBuffer buffer (2, 512);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            // On a thread of its own, as a host's audio thread: the message thread stays what it is.
            std::thread audio ([&] { p.processBlock (buffer, midi); });
            // buffer and midi are captured by reference, so the thread has to be finished before
            // the buffer is measured and before either goes out of scope.
            audio.join();
            EXPECT_FALSE (p.isSuspended()) << what;
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_TRUE (std::isfinite (buffer.getMagnitude (ch, 0, 512))) << what;
        }

        // A file refused whole is kept beside the one the end writes, when it is within the bound
        // a settings file is read to (a larger one is not copied either).
        const auto kept = home.appData().getChildFile ("GeneralSettings.refused.xml");
        // Size decides between the two outcomes for a file refused whole: the 170,000 bytes of
        // nested tags must be kept word for word, while the 20 MiB file must leave no copy. Files
        // with one bad attribute are not checked here.
        if (attribute == nullptr && text.getNumBytesAsUTF8() <= 1024 * 1024)
        {
            EXPECT_TRUE (kept.loadFileAsString() == text) << what;
        }
        else if (attribute == nullptr)
        {
            EXPECT_FALSE (kept.exists()) << what;
        }

        // By now the processor's end has replaced the hostile text with a well-formed file holding
        // the default scale, so the next start has nothing to refuse.
        const auto written = juce::parseXML (settingsFile (home));
        ASSERT_NE (written, nullptr) << what;
        EXPECT_EQ (written->getDoubleAttribute ("SCALE_FACTOR"), 1.0) << what;
    }
}

TEST (GlobalSettingsFiles, TheEndWritesEverySettingAndAFailedWriteKeepsTheOldFile)
{
    ScopedHome home;

    {
        FrontendProcessor p ({}, poolStream(), poolStream(), poolStream(), poolStream(), nullptr);
        p.restoreGlobalSettings (p);
        // The filter is changed and p.midiChannels is not, so the 24 expected in the file, 8 + 16,
        // has to come from the chain's filter. The other settings are changed from their defaults
        // as well, which makes a value that was not written show up.
        p.getMainSynthChain()->getMidiChannelFilter().setFromBitSet ((1 << 3) | (1 << 4));
        p.setGlobalScaleFactor (0.75, juce::sendNotificationSync);
        p.voiceAmountMultiplier = 4;
        p.diskMode = 1;
    }

    const auto xml = juce::parseXML (settingsFile (home));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "GLOBAL_SETTINGS");
    EXPECT_EQ (xml->getIntAttribute ("MIDI_CHANNELS"), 24);
    EXPECT_EQ (xml->getDoubleAttribute ("SCALE_FACTOR"), 0.75);
    EXPECT_EQ (xml->getIntAttribute ("VOICE_AMOUNT_MULTIPLIER"), 4);
    EXPECT_EQ (xml->getIntAttribute ("DISK_MODE"), 1);
    // The sample map pool names no samples, so none can be missing and the check ends with them
    // found.
    EXPECT_EQ (xml->getStringAttribute ("SAMPLES_FOUND"), "1");
    EXPECT_EQ (xml->getStringAttribute ("OPEN_GL"), "0");

    {
        FrontendProcessor again ({}, poolStream(), poolStream(), poolStream(), poolStream(), nullptr);
        again.restoreGlobalSettings (again);
        EXPECT_EQ (again.getMainSynthChain()->getMidiChannelFilter().toBitSet(), 24);
        EXPECT_EQ (again.getGlobalScaleFactor(), 0.75);

        // Something in the way that cannot be replaced (the tests may run as root, for whom no
        // permission fails): the move into place fails and what was there stays.
        ASSERT_TRUE (settingsFile (home).deleteFile());
        const auto inTheWay = settingsFile (home).getChildFile ("keep.txt");
        // With a file inside it, the directory can't be removed by a plain delete or replaced by a
        // rename, not even as root. saveSettings therefore has to report failure, and the content
        // shows that nothing was destroyed on the way.
        ASSERT_TRUE (settingsFile (home).createDirectory());
        ASSERT_TRUE (inTheWay.replaceWithText ("kept"));
        EXPECT_FALSE (again.saveSettings());
        EXPECT_EQ (inTheWay.loadFileAsString(), "kept");
        // again is still alive and writes once more when it ends, so the path is cleared for it
        // here.
        EXPECT_TRUE (settingsFile (home).deleteRecursively());
    }
}

TEST (GlobalSettingsFiles, TheMidiChannelsComeBackInTheNextInstanceOfTheBundle)
{
    ScopedHome home;
    juce::String error;

    {
        auto host = ovra::testhost::PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
        ASSERT_NE (host, nullptr) << error;

        const auto chunk = host->getPluginState();
        // Starts from the plug-in's own saved chunk and changes one property, so everything else
        // in the state is what the plug-in itself produced.
        auto state = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
        ASSERT_TRUE (state.isValid());
        state.setProperty ("MidiChannelFilterData", 24, nullptr);
        juce::MemoryOutputStream out;
        state.writeToStream (out);
        // The block ends right after this, which unloads the plug-in and has it write its
        // settings. The file must not be read before that.
        host->setPluginState (out.getMemoryBlock());
    }

    const auto xml = juce::parseXML (settingsFile (home));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("MIDI_CHANNELS"), 24);

    // This instance is given no state, so the 24 it reports can only come from the settings file.
    auto next = ovra::testhost::PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
    ASSERT_NE (next, nullptr) << error;
    const auto chunk = next->getPluginState();
    EXPECT_EQ ((int) juce::ValueTree::readFromData (chunk.getData(), chunk.getSize())["MidiChannelFilterData"], 24);

    // A hostile file in the next start: the bundle still plays.
    next.reset();
    // Written only after the previous instance is gone, because its end writes the same file and
    // would replace this text.
    ASSERT_TRUE (writeSettings (home, "<GLOBAL_SETTINGS SCALE_FACTOR=\"NaN\" MIDI_CHANNELS=\"x\"/>"));
    auto hostile = ovra::testhost::PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
    ASSERT_NE (hostile, nullptr) << error;

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // One second at 44.1 kHz, long enough for the note to be heard past any slow start.
    const auto audio = hostile->render (midi, 44100);
    double peak = 0.0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        peak = juce::jmax (peak, (double) audio.getMagnitude (ch, 0, audio.getNumSamples()));
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_GT (peak, 0.0);
}
/** Settings files that are no small regular file: each must be refused without being read to its
    end (a FIFO blocks, /dev/zero never ends, a sparse file is huge) and must not be copied either. */
struct NoRegularFile
{
    const char* what;
    // Creates the object at the given path and tells whether that worked. The parent folder must
    // exist already, as the FIFO, the link and the sparse file depend on it.
    std::function<bool (const juce::File&)> make;
};

const NoRegularFile noRegularFiles[] = {
    { "a FIFO", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
    { "a link to /dev/zero", [] (const juce::File& f) { return juce::File ("/dev/zero").createSymbolicLink (f, true); } },
    { "a 2 GB sparse file", [] (const juce::File& f)
      {
          // Extending by truncate sets the length without writing the data, so the file takes
          // hardly any disk space. The cast has to come first: 2 * 1024 * 1024 * 1024 is
          // 2147483648, one more than a 32-bit int holds.
          return f.create().wasOk() && ::truncate (f.getFullPathName().toRawUTF8(), (off_t) 2 * 1024 * 1024 * 1024) == 0;
      } },
    { "a directory", [] (const juce::File& f) { return f.createDirectory().wasOk() && f.getChildFile ("x").create().wasOk(); } },
};

TEST (GlobalSettingsFiles, AFileThatIsNoSmallRegularFileGivesTheDefaultsAndIsNotCopied)
{
    for (const auto& c : noRegularFiles)
    {
        ScopedHome home;
        ASSERT_TRUE (home.appData().createDirectory());
        ASSERT_TRUE (c.make (settingsFile (home))) << c.what;

        {
            FrontendProcessor p ({}, poolStream(), poolStream(), poolStream(), poolStream(), nullptr);
            p.restoreGlobalSettings (p);
            EXPECT_EQ (p.getGlobalScaleFactor(), 1.0) << c.what;
            EXPECT_EQ (p.midiChannels, 1) << c.what;

            // A single line must tell both that the file was refused and that no copy is kept, so
            // the user isn't sent looking for one.
            const auto lines = consoleLines (p);
            ASSERT_EQ (lines.size(), 1) << c.what << ": " << lines.joinIntoString (" / ");
            EXPECT_TRUE (lines[0].contains ("GeneralSettings.xml was refused")) << lines[0];
            EXPECT_TRUE (lines[0].contains ("It is not kept")) << lines[0];
        }

        // Nothing was copied; a refused file is kept only when it is a small regular file.
        const auto kept = home.appData().getChildFile ("GeneralSettings.refused.xml");
        EXPECT_FALSE (kept.exists()) << c.what << ": " << kept.getSize() << " bytes";
    }
}

// Goes through the same table with the built VST 3, where the file is met while the host loads the
// bundle. A read that blocks or never ends would therefore stall the load itself.
TEST (GlobalSettingsFiles, TheBundleLoadsAndPlaysWithAFileThatIsNoSmallRegularFile)
{
    for (const auto& c : noRegularFiles)
    {
        ScopedHome home;
        ASSERT_TRUE (home.appData().createDirectory());
        ASSERT_TRUE (c.make (settingsFile (home))) << c.what;

        juce::String error;
        auto host = ovra::testhost::PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
        ASSERT_NE (host, nullptr) << c.what << ": " << error;

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        const auto audio = host->render (midi, 22050);
        EXPECT_GT (audio.getMagnitude (0, 0, audio.getNumSamples()), 0.0f) << c.what;
        // Unloading comes before the last check, so that the settings written at the plug-in's end
        // are covered too: neither the start nor the end may leave a copy behind.
        host.reset();

        EXPECT_FALSE (home.appData().getChildFile ("GeneralSettings.refused.xml").exists()) << c.what;
    }
}
} // namespace globalSettingsFilesTest
