// Changed settings reaching the engine: a test controller that is also the audio-device driver,
// with its auto-saver, guard switch, code-font broadcaster and script processors observed, fake
// device types in a real device manager, and the files in a fresh home.
#include <gtest/gtest.h>

#include "devtools/DebugLogger.h"
#include "expansions/ExpansionHandler.h"
#include "frontend/files/LinkFile.h"
#include "nodegraph/export/NodeExport.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "settings/AudioProcessorDriver.h"
#include "settings/OvraSettings.h"
#include "settings/OvraSettingsData.h"
#include "tests/settings/SettingsTestHelpers.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"
#include "vq_core/util/ModalDialogs.h"

namespace
{
using namespace ovra;
using ovra::test::DriverController;
using ovra::test::FakeDeviceType;
using ovra::test::ScopedHome;
namespace Files = OvraSettings::SettingFiles;

// Counts callbacks from whichever broadcaster it is added to. It has to be removed from that
// broadcaster before it is destroyed.
struct Counter : public SafeChangeListener
{
    void changeListenerCallback (SafeChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Takes the place of the modal windows while a ScopedHandler is active, so a test neither blocks
// nor needs a user. Messages are kept as title, text and type joined by bars; questions are
// answered with yes and requests for a name with an empty text.
struct RecordingDialogs : public ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int type) override
    {
        messages.add (title + "|" + text + "|" + juce::String (type));
    }
    bool askYesNo (const juce::String&, const juce::String&, int) override { return true; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    juce::StringArray messages;
};

// Runs the message loop for 30 ms so that queued notifications arrive. Without it a count of 0
// would prove nothing, because the callback might still be waiting.
void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
}

// Takes all waiting console lines out of the queue. A call whose result is ignored serves to
// discard older lines, so that the next call returns only what came after it.
juce::StringArray drain (MainController& mc)
{
    juce::StringArray lines;
    MainController::CodeHandler::ConsoleMessage m;

    while (mc.getConsoleHandler().popMessage (m))
        lines.add (m.text);

    return lines;
}

/** Every file and folder below a folder, as relative paths. */
juce::StringArray everythingBelow (const juce::File& folder)
{
    juce::StringArray paths;

    for (const auto& e : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        paths.add (e.getFile().getRelativePathFrom (folder));

    // Directory iteration has no fixed order, so the paths are sorted to make two snapshots
    // comparable.
    paths.sort (false);
    return paths;
}

/** Puts a setting file's value into the tree, as a settings window does before it reports it. */
void store (OvraSettings::Data& data, const juce::Identifier& fileId, const juce::Identifier& key, const juce::var& value)
{
    auto file = data.data.getChildWithName (fileId);

    // Missing levels are created on the way down, first the file's tree and then the key's child.
    // The handles share their nodes with data, so setting the value at the end changes the stored
    // setting directly.
    if (! file.isValid())
    {
        file = juce::ValueTree (fileId);
        data.data.appendChild (file, nullptr);
    }

    auto child = file.getChildWithName (key);

    if (! child.isValid())
    {
        child = juce::ValueTree (key);
        file.appendChild (child, nullptr);
    }

    child.setProperty ("value", value, nullptr);
}

// The order of the members matters: the home must exist before the controller and the data that
// use it, and data needs the controller. The counter is destroyed before data, so the destructor
// takes it off the listener list first.
struct SettingChanges : public ::testing::Test
{
    ScopedHome home;
    DriverController mc;
    OvraSettings::Data data { &mc };
    Counter dataChanges;

    SettingChanges() { data.addChangeListener (&dataChanges); }
    ~SettingChanges() override { data.removeChangeListener (&dataChanges); }

    // Reports a change without storing it in the tree. Where an effect also depends on a second
    // setting, the test has to call store for that one itself.
    void change (const juce::Identifier& key, const juce::var& value) { data.settingWasChanged (key, value); }
};

TEST_F (SettingChanges, AutosaveGuardFontCallstackAndAKeyWithoutEffect)
{
    auto& saver = mc.getAutoSaver();

    // Minutes become milliseconds, so the text "12" gives 12 * 60000 = 720000, and 30 is still
    // accepted. Values of 0, below 0, above 30 or not finite fall back to 5 minutes, which is
    // 300000.
    const std::pair<juce::var, int> intervals[] = { { 0, 300000 }, { 45, 300000 }, { 30, 1800000 }, { 1, 60000 },
                                                    { 1.0e30, 300000 }, { std::numeric_limits<double>::quiet_NaN(), 300000 },
                                                    { "12", 720000 }, { -3, 300000 } };

    for (const auto& [minutes, ms] : intervals)
    {
        // The timer is stopped before each change, so finding it running shows that the change
        // itself started it.
        saver.stopTimer();
        change ("AutosaveInterval", minutes);
        EXPECT_TRUE (saver.isTimerRunning()) << minutes.toString();
        EXPECT_EQ (saver.getTimerInterval(), ms) << minutes.toString();
    }

    change ("EnableAutosave", "No");
    EXPECT_FALSE (saver.isTimerRunning());
    // The change above stopped the timer but left the tree as it was. An interval change looks up
    // the stored switch, so "No" must be stored before the next check means anything.
    store (data, Files::OtherSettings, "EnableAutosave", "No");
    change ("AutosaveInterval", 10);
    EXPECT_FALSE (saver.isTimerRunning()) << "a new interval does not switch a disabled autosave on";
    // The 10 minutes were reported but never stored, so switching autosave on again finds the
    // stored 5 minutes.
    change ("EnableAutosave", "Yes");
    EXPECT_EQ (saver.getTimerInterval(), 5 * 60000) << "the stored interval counts for the other key";

    // The switch arrives either as option text or as a bool, and both forms must have the same
    // effect.
    for (const auto& [value, on] : { std::pair<juce::var, bool> { "No", false }, { "Yes", true }, { false, false }, { true, true } })
    {
        change ("AudioThreadGuardEnabled", value);
        EXPECT_EQ (mc.isAudioThreadGuardEnabled(), on) << value.toString();
    }

    Counter fontChanges;
    mc.getCodeFontSizeBroadcaster().addChangeListener (&fontChanges);
    change ("CodeFontSize", 20);
    EXPECT_EQ (fontChanges.count, 0) << "asynchronous";
    pump();
    EXPECT_EQ (fontChanges.count, 1);
    mc.getCodeFontSizeBroadcaster().removeChangeListener (&fontChanges);

    // One processor sits in the root chain and one in the chain of the synth below it, so the
    // change must reach processors throughout the tree. Both are compiled first because the checks
    // need an existing script engine.
    auto* first = new JavascriptMidiProcessor (&mc, "first");
    auto* second = new JavascriptMidiProcessor (&mc, "second");
    mc.root->getMidiProcessorChain()->getHandler()->add (first, nullptr);
    mc.synth->getMidiProcessorChain()->getHandler()->add (second, nullptr);
    ASSERT_TRUE (first->compileAllSnippets().result.wasOk());
    ASSERT_TRUE (second->compileAllSnippets().result.wasOk());

    for (bool on : { true, false })
    {
        change ("EnableCallstack", on ? "Yes" : "No");

        for (auto* jp : { first, second })
        {
            EXPECT_EQ (jp->isCallStackEnabled(), on) << jp->getId();
            ASSERT_NE (jp->getScriptEngine(), nullptr);
            // The switch is held in two places, the processor and its current engine, and a change
            // has to update both.
            EXPECT_EQ (jp->getScriptEngine()->isCallStackEnabled(), on) << jp->getId();
        }
    }

    change ("EnableCallstack", "Yes");
    ASSERT_TRUE (first->compileAllSnippets().result.wasOk());
    EXPECT_TRUE (first->getScriptEngine()->isCallStackEnabled()) << "a rebuilt engine keeps the switch";

    change ("EnableDebugMode", "Yes");
    EXPECT_TRUE (getDebugLogger (mc).isLogging());
    change ("EnableDebugMode", false);
    EXPECT_FALSE (getDebugLogger (mc).isLogging());

    // The documentation folder is kept by the tree only.
    saver.startTimer (1234);
    drain (mc);
    change ("DocRepository", home.temp.dir.getFullPathName());
    change ("NoSuchKey", 1);
    pump();
    EXPECT_EQ (saver.getTimerInterval(), 1234);
    EXPECT_EQ (dataChanges.count, 0);
    EXPECT_TRUE (drain (mc).isEmpty());
    EXPECT_FALSE (getDebugLogger (mc).isLogging());
}

TEST_F (SettingChanges, MidiChannelsLetOnlyTheNamedChannelThroughTheRootChain)
{
    mc.prepareToPlay (44100.0, 512);
    // Drives the controller block by block in the role of a host. The controller must be prepared
    // with the same block size of 512 first.
    test::HostAudioThread at { mc };
    at.block (512);

    // Which of a note on channel 1 and one on channel 16 sounds through the root chain.
    auto sounding = [&] (int channel)
    {
        auto& out = at.block (512, test::midiOf ({ { juce::MidiMessage::noteOn (channel, 60, (juce::uint8) 100), 0 } }));
        // The output is held by reference, so its level is read before the next block is rendered.
        // The note is then released and one more block runs, to keep its sound out of the next
        // measurement.
        const bool heard = out.getMagnitude (0, 0, 512) > 0.0f;
        at.block (512, test::midiOf ({ { juce::MidiMessage::allNotesOff (channel), 0 } }));
        at.block (512);
        return heard;
    };

    // The last column is the channel word: bit 0 for all channels and bit n for channel n, so
    // "Channel 16" is 1 << 16. Names must match exactly. A different case, a channel 17 or an
    // empty text gives 0, and then neither note is heard.
    const std::tuple<const char*, bool, bool, int> cases[] = {
        { "All channels", true, true, 1 },
        { "Channel 16", false, true, 1 << 16 },
        { "Channel 1", true, false, 1 << 1 },
        { "channel 16", false, false, 0 },
        { "Channel 17", false, false, 0 },
        { "", false, false, 0 },
    };

    for (auto [name, one, sixteen, bits] : cases)
    {
        change ("MidiChannels", name);
        EXPECT_EQ (mc.root->getActiveChannels(), bits) << name;
        EXPECT_EQ (sounding (1), one) << name;
        EXPECT_EQ (sounding (16), sixteen) << name;
    }
}

TEST_F (SettingChanges, WithoutADeviceManagerTheDeviceKeysDoNothing)
{
    RecordingDialogs dialogs;
    ModalDialogs::ScopedHandler scoped (dialogs);

    // MidiInput takes a bit mask as a 64-bit integer, while the other keys get a text. With no
    // device manager set, none of them may notify a listener or open a dialog.
    for (auto* key : { "Driver", "Device", "Output", "Samplerate", "BufferSize", "MidiInput" })
        change (key, juce::String (key) == "MidiInput" ? juce::var ((juce::int64) 3) : juce::var ("44100"));

    pump();
    EXPECT_EQ (dataChanges.count, 0);
    EXPECT_TRUE (dialogs.messages.isEmpty());
}

TEST_F (SettingChanges, DriversDevicesAndOutputsOfARealDeviceManager)
{
    RecordingDialogs dialogs;
    ModalDialogs::ScopedHandler scoped (dialogs);

    juce::AudioDeviceManager dm;
    // "Good" offers a device with four outputs and one with two, whose names form different pairs.
    // "Broken" has no devices at all, so switching to it can't open one.
    dm.addAudioDeviceType (std::make_unique<FakeDeviceType> (
        "Good", std::vector<std::pair<juce::String, juce::StringArray>> {
                    { "Four", { "Out 1", "Out 2", "Out 3", "Out 4" } }, { "Two", { "Main L", "Main R" } } }));
    dm.addAudioDeviceType (std::make_unique<FakeDeviceType> ("Broken", std::vector<std::pair<juce::String, juce::StringArray>> {}));
    ASSERT_EQ (dm.initialise (0, 2, nullptr, true), "");
    ASSERT_NE (dm.getCurrentAudioDevice(), nullptr);
    ASSERT_EQ (dm.getCurrentAudioDevice()->getName(), "Four");
    mc.deviceManager = &dm;

    // Kept for the end of the test, where the MIDI inputs must be the same after the device change
    // and the failed driver.
    const auto inputsBefore = mc.getMidiInputState();

    change ("Driver", "");
    pump();
    EXPECT_EQ (dataChanges.count, 0) << "an empty driver changes nothing, and says nothing";
    EXPECT_EQ (dm.getCurrentAudioDeviceType(), "Good");

    // A pair of the other device is not one of this device's pairs.
    const auto outputsBefore = dm.getAudioDeviceSetup().outputChannels;
    change ("Output", "Main L + R");
    EXPECT_EQ (dm.getAudioDeviceSetup().outputChannels, outputsBefore);
    // The third and fourth outputs have indices 2 and 3, which gives the mask 0b1100. The flag for
    // default channels must be off as well, or the device manager would ignore the mask and choose
    // channels itself.
    change ("Output", "Out 3 + 4");
    EXPECT_EQ (dm.getAudioDeviceSetup().outputChannels.toInteger(), 0b1100);
    EXPECT_FALSE (dm.getAudioDeviceSetup().useDefaultOutputChannels);

    change ("BufferSize", 256);
    EXPECT_EQ (dm.getAudioDeviceSetup().bufferSize, 256);
    drain (mc);

    // Each value is tried as a buffer size and as a sample rate. Both are refused with one console
    // line apiece, which makes two per round, and the 256 set above stays.
    for (const auto& hostile : { juce::var (1.0e30), juce::var (-5), juce::var (std::numeric_limits<double>::infinity()) })
    {
        change ("BufferSize", hostile);
        change ("Samplerate", hostile);
        EXPECT_EQ (dm.getAudioDeviceSetup().bufferSize, 256) << hostile.toString();
        EXPECT_EQ (drain (mc).size(), 2) << hostile.toString();
    }

    change ("Device", "Two");
    pump();
    EXPECT_EQ (dm.getCurrentAudioDevice()->getName(), "Two");
    EXPECT_EQ (dataChanges.count, 1);
    EXPECT_TRUE (dialogs.messages.isEmpty());

    // The failure is reported in one dialog, and then the default setup is loaded. That opens
    // "Four" again and not "Two", which was in use just before.
    change ("Driver", "Broken");
    pump();
    ASSERT_EQ (dialogs.messages.size(), 1);
    EXPECT_EQ (dialogs.messages[0], "Error initialising driver|The audio driver could not be opened. The default settings will be loaded.|3");
    ASSERT_NE (dm.getCurrentAudioDevice(), nullptr) << "back to the default device";
    EXPECT_EQ (dm.getCurrentAudioDeviceType(), "Good");
    EXPECT_EQ (dm.getCurrentAudioDevice()->getName(), "Four");
    EXPECT_EQ (mc.getMidiInputState(), inputsBefore);
    EXPECT_EQ (dataChanges.count, 2) << "the windows are told after a failure too";
    // The device manager is local to this test, while the controller belongs to the fixture and
    // lives longer, so the pointer is cleared before the manager is destroyed.
    mc.deviceManager = nullptr;
}

TEST_F (SettingChanges, CustomNodeIncludeIsWrittenOnlyBelowAnExistingFrameworkFolder)
{
    const auto framework = home.temp.dir.getChildFile ("framework");
    const auto include = framework.getChildFile ("vq_modules/nodes/CustomNodeInclude.cpp");
    const auto nodes = home.temp.dir.getChildFile ("nodes");
    ASSERT_TRUE (nodes.createDirectory());

    // No value, an absolute path to a folder that doesn't exist, a relative path and a number. In
    // each case the change must write one console line and must not create the framework folder.
    for (const auto& missing : { juce::var(), juce::var (framework.getFullPathName()), juce::var ("relative/path"), juce::var (1.0e30) })
    {
        // The changed key is CustomNodePath, but the place to write comes from OvraPath, which is
        // looked up in the tree and so has to be stored.
        store (data, Files::CompilerSettings, "OvraPath", missing);
        drain (mc);
        change ("CustomNodePath", nodes.getFullPathName());
        EXPECT_FALSE (framework.exists()) << missing.toString();
        const auto lines = drain (mc);
        ASSERT_EQ (lines.size(), 1) << missing.toString();
        EXPECT_TRUE (lines[0].contains ("no custom-node include was written")) << lines[0];
    }

    ASSERT_TRUE (framework.createDirectory());
    store (data, Files::CompilerSettings, "OvraPath", framework.getFullPathName());
    // Creating the file also creates the folders above it. The old text put into it next shows
    // later that the content is replaced and not appended to.
    ASSERT_TRUE (include.create());
    ASSERT_TRUE (include.replaceWithText ("old text\n"));

    change ("CustomNodePath", nodes.getFullPathName());
    EXPECT_TRUE (include.existsAsFile());
    EXPECT_EQ (include.loadFileAsString(), "#include \"" + nodes.getChildFile ("includes.cpp").getFullPathName() + "\"")
        << "replaced by the line that includes the node folder's include file";
    EXPECT_TRUE (nodes.getChildFile ("includes.cpp").existsAsFile());
    EXPECT_EQ (vennet::NodeExport::getGlobalFolder(), nodes);
    EXPECT_TRUE (drain (mc).isEmpty());

    // The change doesn't keep the previous folder when the new one is missing: the global folder
    // becomes an empty File.
    change ("CustomNodePath", home.temp.dir.getChildFile ("gone").getFullPathName());
    EXPECT_EQ (vennet::NodeExport::getGlobalFolder(), juce::File()) << "a missing folder clears the setting";

    // The writer the include goes through: CR LF whatever the text had, the old file kept when
    // the write cannot happen.
    ASSERT_TRUE (OvraSettings::writeTextWithCrLf (include, "#include \"a.h\"\n#include \"b.h\"\r\nint x;\n").wasOk());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (include.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "#include \"a.h\"\r\n#include \"b.h\"\r\nint x;\r\n");

    // The target's parent is a plain file, so the target can't be created. The writer must report
    // this in its result and leave the parent's content alone.
    const auto blocker = home.temp.dir.getChildFile ("plain");
    ASSERT_TRUE (blocker.replaceWithText ("keep"));
    EXPECT_TRUE (OvraSettings::writeTextWithCrLf (blocker.getChildFile ("x.cpp"), "a").failed()) << "its folder is a file";
    EXPECT_EQ (blocker.loadFileAsString(), "keep");
}

TEST_F (SettingChanges, ExpansionLinkFollowsTheSwitchAndRefusesBadFolderNames)
{
    // The link's place is built from two settings in different files, the company and the project
    // name, so both are stored before the switch is changed.
    const auto roaming = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    store (data, Files::UserSettings, "Company", "Acme");
    store (data, Files::ProjectSettings, "Name", "Synth");
    const auto link = LinkFile::inFolder (roaming.getChildFile ("Acme/Synth/Expansions"));

    change ("LinkExpansionsToProject", "Yes");
    ASSERT_TRUE (link.existsAsFile());
    // The link file holds the path of the expansion folder the controller uses, so reading it must
    // lead back there.
    EXPECT_EQ (juce::File (LinkFile::read (link)), mc.getExpansionHandler().getExpansionFolder());

    change ("LinkExpansionsToProject", "No");
    EXPECT_FALSE (link.exists());

    // Each row has one name that is no single folder name: it climbs out with "..", is empty, or
    // contains a slash or a backslash. Used in a path, it would put the link somewhere other than
    // two levels below the application data folder.
    const std::pair<const char*, const char*> refused[] = { { "../x", "Synth" }, { "Acme", "" }, { "..", "Synth" },
                                                            { "Acme", "a/b" }, { "Acme", "a\\b" } };

    for (auto [company, name] : refused)
    {
        store (data, Files::UserSettings, "Company", company);
        store (data, Files::ProjectSettings, "Name", name);
        // The snapshot is taken for each pair before the switch changes. Comparing it after "Yes"
        // and again after "No" shows that a refused name neither creates nor deletes anything in
        // the home.
        const auto before = everythingBelow (home.temp.dir);
        drain (mc);

        for (auto* value : { "Yes", "No" })
        {
            change ("LinkExpansionsToProject", value);
            EXPECT_EQ (everythingBelow (home.temp.dir), before) << company << " / " << name;
        }

        const auto lines = drain (mc);
        // One line for each of the two switch values: the names are checked when the link is to be
        // removed too, not only when it is to be written.
        ASSERT_EQ (lines.size(), 2);
        EXPECT_TRUE (lines[0].contains ("must each be one folder name")) << lines[0];
    }
}
} // namespace
