// The settings' conversion functions, the device lists and the settings data over a test
// controller in a fresh home.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include "tests/support/DebugLogRecords.h"

#include "devtools/DebugLogger.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "settings/AudioProcessorDriver.h"
#include "settings/GlobalSettingManager.h"
#include "settings/OvraSettings.h"
#include "settings/OvraSettingsData.h"
#include "tests/settings/SettingsTestHelpers.h"
#include "tests/support/HostileNumbers.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "vq_core/main/CodeHandler.h"

namespace
{
using namespace ovra;
using ovra::test::AudioTestController;
using ovra::test::FakeAudioDevice;
using ovra::test::ScopedHome;
namespace Files = OvraSettings::SettingFiles;

// Lists the type names of the children in tree order, so that comparing the result with an
// expected list checks order and duplicates as well as presence.
juce::StringArray typesOf (const juce::ValueTree& v)
{
    juce::StringArray types;

    for (const auto& c : v)
        types.add (c.getType().toString());

    return types;
}

// Checks the pure conversion functions, which need no controller. Each table row is an input with
// the exact text or truth value expected from it.
TEST (SettingConversions, DisplayNamesPairNamesAndRanges)
{
    const std::pair<const char*, const char*> names[] = {
        { "AppGroupID", "App Group ID" }, { "VST3Support", "VST3 Support" }, { "Name", "Name" },
        { "GlobalScriptPath", "Global Script Path" }, { "OtherSettings", "Other Settings" }, { "", "" }
    };

    for (auto [key, display] : names)
    {
        EXPECT_EQ (OvraSettings::getDisplayName (key), display);
        // Display names only gain blanks. Taking them out must give the key again, so "VST3
        // Support" leads back to "VST3Support", and an empty key stays empty.
        EXPECT_EQ (OvraSettings::getDisplayName (key).removeCharacters (" "), key) << "the blanks come out again";
    }

    // A shared leading word is written once and compared without regard to case, with the spelling
    // of the first name kept: "OUT 3" and "out 4" give "OUT 3 + 4". Names without a common word
    // are joined whole, blanks around a name are trimmed, and an empty second name leaves "A + ".
    const std::tuple<const char*, const char*, const char*> pairs[] = {
        { "Output 1", "Output 2", "Output 1 + 2" }, { "Left", "Right", "Left + Right" },
        { "input 10", "input 11", "input 10 + 11" }, { "OUT 3", "out 4", "OUT 3 + 4" }, { " A ", "", "A + " }
    };

    for (auto [a, b, pair] : pairs)
        EXPECT_EQ (OvraSettings::getChannelPairName (a, b), pair) << a << " / " << b;

    // The range is half open: 1 is inside and 30 is outside, while 29.9 still counts. Text is
    // judged by its leading number, so "5 minutes" passes as 5. Text that overflows, NaN and a
    // void value are outside.
    const std::pair<juce::var, bool> ranges[] = {
        { 1, true }, { 29.9, true }, { "5 minutes", true }, { 30, false }, { 0.5, false }, { "x", false },
        { "1e999", false }, { std::numeric_limits<double>::quiet_NaN(), false }, { juce::var(), false }
    };

    for (const auto& [value, inRange] : ranges)
        EXPECT_EQ (OvraSettings::isInRange (value, 1.0, 30.0), inRange) << value.toString();

    // A stored text with a long exponent or mantissa is in range when the number its digits mean is.
    for (const auto& n : test::hostileNumbers::generate (1000, 2544))
    {
        // The expectation applies the same half-open rule to the number the generator computed for
        // the text. Infinity and NaN are excluded first, so an overflowing exponent can't count as
        // a large but valid number.
        const bool expected = std::isfinite (n.value) && n.value >= 1.0e-300 && n.value < 1.0e300;
        // The failure message shows the first 200 characters at most, because the generated texts
        // can be very long.
        EXPECT_EQ (OvraSettings::isInRange (juce::var (juce::String (n.text.c_str())), 1.0e-300, 1.0e300), expected) << n.text.substr (0, 200);
    }

    // Entry 0 stands for all channels, so the index of every other entry equals its MIDI channel
    // number: 16 channels and the first entry make 17.
    const auto channels = OvraSettings::getChannelNames();
    ASSERT_EQ (channels.size(), 17);
    EXPECT_EQ (channels[0], "All channels");
    EXPECT_EQ (channels[3], "Channel 3");
    EXPECT_EQ (channels[16], "Channel 16");
}

TEST (SettingConversions, XmlBecomesTheTreeOfItsFileAndBack)
{
    // The same document is converted for two file types. For the audio settings the result is an
    // empty tree of that type. For the other settings the root element keeps its own tag and
    // attributes.
    const auto deviceSetup = juce::parseXML ("<DEVICESETUP deviceType=\"ALSA\"/>");
    EXPECT_TRUE (OvraSettings::convertFromXml (*deviceSetup, Files::AudioSettings).isEquivalentTo (juce::ValueTree (Files::AudioSettings)))
        << "the device state is not taken over";
    EXPECT_TRUE (OvraSettings::convertFromXml (*deviceSetup, Files::OtherSettings).hasType ("DEVICESETUP"));
    EXPECT_EQ (OvraSettings::convertFromXml (*deviceSetup, Files::OtherSettings)["deviceType"], "ALSA");

    // Three keys go in and two come out, because RedirectSampleFolder is left out of the XML. The
    // child count afterwards shows that the key was dropped from the output and not from the
    // caller's tree, which shares its nodes with every handle to it.
    juce::ValueTree project (Files::ProjectSettings);
    for (auto* key : { "Name", "RedirectSampleFolder", "Version" })
        project.appendChild (juce::ValueTree (key, { { "value", "x" } }), nullptr);

    const auto xml = OvraSettings::convertToXml (project);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 2) << "the redirection lives in the sample folder's link file";
    EXPECT_EQ (project.getNumChildren(), 3) << "the tree itself is left alone";
    // An invalid tree has no XML form, and callers get a null pointer that they must check before
    // writing.
    EXPECT_EQ (OvraSettings::convertToXml (juce::ValueTree()), nullptr);

    ScopedHome home;
    const auto file = home.temp.dir.getChildFile ("settings.xml");
    // Unreadable text and a missing file end the same way, with an invalid tree, so a caller needs
    // only one check for both.
    ASSERT_TRUE (file.replaceWithText ("this is not XML"));
    EXPECT_FALSE (OvraSettings::loadFromFile (file, Files::OtherSettings).isValid());
    EXPECT_FALSE (OvraSettings::loadFromFile (home.temp.dir.getChildFile ("missing.xml"), Files::OtherSettings).isValid());
}

TEST (SettingDevices, UsableRatesSizesPairsAndCurrentOutput)
{
    // Eight sizes are too many to offer, so the list is thinned to common ones: 32, 96 and 192 go,
    // and 64, 128, 256 and 512 stay. The current size, 480, is kept although it isn't a common
    // one. The result is sorted, and the default of 256 isn't listed twice.
    FakeAudioDevice device;
    device.sizes = { 32, 64, 96, 128, 192, 256, 480, 512 };
    device.currentSize = 480;
    device.defaultSize = 256;
    EXPECT_EQ (getUsableBufferSizes (&device), juce::Array<int> ({ 64, 128, 256, 480, 512 }));

    // More than 7 sizes but fewer than 3 of the common ones: the whole list stays.
    device.sizes = { 10, 20, 30, 40, 50, 60, 64, 128 };
    device.currentSize = 128;
    // A default size that the device doesn't list is added as well, so 1000 shows up at the end of
    // the sorted list.
    device.defaultSize = 1000;
    EXPECT_EQ (getUsableBufferSizes (&device), juce::Array<int> ({ 10, 20, 30, 40, 50, 60, 64, 128, 1000 }));

    device.rates = { 44100.0, 48000.0, 96000.0 };
    EXPECT_EQ (getUsableSampleRates (&device), juce::Array<double> ({ 44100.0, 48000.0, 96000.0 }));
    // A device whose only rate is 22050 gets an empty list. Callers can't count on having at least
    // one rate to choose from.
    device.rates = { 22050.0 };
    EXPECT_TRUE (getUsableSampleRates (&device).isEmpty());

    // Outputs are taken two at a time. With five of them the last has no partner and appears under
    // its own name.
    device.outputs = { "Output 1", "Output 2", "Output 3", "Output 4", "Output 5" };
    EXPECT_EQ (getChannelPairs (&device), juce::StringArray ({ "Output 1 + 2", "Output 3 + 4", "Output 5" }));

    // The first active channel decides the pair: channels 2 and 3 give the second pair, and
    // channel 0 alone already gives "Output 1 + 2". With no active channel, or with index 9 on a
    // device with five outputs, the name is empty.
    const std::pair<std::vector<int>, const char*> outputs[] = {
        { { 0, 1 }, "Output 1 + 2" }, { { 2, 3 }, "Output 3 + 4" }, { { 0 }, "Output 1 + 2" }, { {}, "" }, { { 9 }, "" }
    };

    for (const auto& [active, name] : outputs)
    {
        // The device is reused for all rows, so the bits of the previous row are cleared before
        // the new ones are set.
        device.activeOutputs = {};
        for (int ch : active)
            device.activeOutputs.setBit (ch);
        EXPECT_EQ (OvraSettings::getCurrentOutputName (&device), name) << active.size();
    }

    // Having no open device is an ordinary state, and all four functions accept a null pointer and
    // answer with an empty result.
    EXPECT_TRUE (getChannelPairs (nullptr).isEmpty());
    EXPECT_TRUE (getUsableSampleRates (nullptr).isEmpty());
    EXPECT_TRUE (getUsableBufferSizes (nullptr).isEmpty());
    EXPECT_EQ (OvraSettings::getCurrentOutputName (nullptr), "");
}

// Follows a value from the loaded tree through getSetting, which falls back to the key's default
// where the file isn't loaded, and compares it with getDefaultValue and the static key table.
TEST (SettingsData, TheLoadedFilesKeysAndDefaults)
{
    ScopedHome home;
    AudioTestController mc (false);
    OvraSettings::Data data (&mc);

    // The constructor loads three files in this order. Those for audio and MIDI are present but
    // have no children, while the other settings already hold all their keys although the fresh
    // home has no such file.
    EXPECT_EQ (typesOf (data.data), juce::StringArray ({ "OtherSettings", "AudioSettings", "MidiSettings" }));
    const auto other = data.data.getChildWithName (Files::OtherSettings);
    EXPECT_EQ (typesOf (other), juce::StringArray ({ "GlobalSamplePath", "EnableAutosave", "AutosaveInterval", "AudioThreadGuardEnabled" }));
    EXPECT_EQ (data.data.getChildWithName (Files::AudioSettings).getNumChildren(), 0);
    EXPECT_EQ (data.data.getChildWithName (Files::MidiSettings).getNumChildren(), 0);

    // Version and CodeFontSize belong to files that aren't loaded, so these are the defaults. A
    // key without a default, and a key that is unknown, both give a void value.
    EXPECT_EQ (data.getSetting ("Version"), juce::var ("3.0.0"));
    EXPECT_TRUE (data.getSetting ("CodeFontSize").isDouble());
    EXPECT_EQ ((double) data.getSetting ("CodeFontSize"), 17.0);
    EXPECT_TRUE (data.getSetting ("Name").isVoid());
    EXPECT_TRUE (data.getSetting ("NoSuchKey").isVoid());
    // For a key in a loaded file the text "Yes" becomes a bool and the interval an int. Code that
    // needs the original text has to ask for the default value instead.
    EXPECT_TRUE (data.getSetting ("EnableAutosave").isBool());
    EXPECT_TRUE ((bool) data.getSetting ("EnableAutosave"));
    EXPECT_EQ (data.getDefaultValue ("EnableAutosave"), juce::var ("Yes")) << "the default stays text";
    EXPECT_TRUE (data.getSetting ("AutosaveInterval").isInt());
    EXPECT_EQ ((int) data.getSetting ("AutosaveInterval"), 5);
    EXPECT_EQ (data.getSetting ("UseIPP"), juce::var ("Yes")) << "a default of an unloaded file comes back unconverted";

    // A ValueTree is a handle to shared nodes, so writing through other changes what data returns.
    // Conversion to a bool needs the exact spelling: "yes" stays a text.
    other.getChildWithName ("EnableAutosave").setProperty ("value", "yes", nullptr);
    EXPECT_EQ (data.getSetting ("EnableAutosave"), juce::var ("yes")) << "only the exact option is a switch";
    // A child that exists without a value gives void and not the default. The fallback doesn't
    // cover this case.
    other.getChildWithName ("EnableAutosave").removeProperty ("value", nullptr);
    EXPECT_TRUE (data.getSetting ("EnableAutosave").isVoid());

    // Bit 0 of the word stands for all channels and bit n for channel n, and the highest set bit
    // gives the name. 9 is bits 0 and 3, hence "Channel 3"; 24 is bits 3 and 4, hence "Channel 4";
    // no bits give an empty name.
    const std::pair<int, const char*> channels[] = { { 1, "All channels" }, { 9, "Channel 3" }, { 0, "" }, { 24, "Channel 4" } };
    for (auto [word, name] : channels)
    {
        mc.midiChannels = word;
        EXPECT_EQ (data.getDefaultValue ("MidiChannels"), juce::var (name)) << word;
    }

    // Inside a host there is no device: no inputs, "No Device", no output pair.
    EXPECT_EQ ((juce::int64) data.getDefaultValue ("MidiInput"), 0);
    EXPECT_EQ (data.getDefaultValue ("Device"), juce::var ("No Device"));
    EXPECT_EQ (data.getDefaultValue ("Output"), juce::var (""));

    EXPECT_EQ (data.getDefaultValue ("GlobalScriptPath"), juce::var (home.appData().getChildFile ("scripts").getFullPathName()));
    // The folder exists once the default has been asked for, so the path can be used without
    // creating it first.
    EXPECT_TRUE (home.appData().getChildFile ("scripts").isDirectory());

    // The logger counts as logging while it is on and fewer than 200 failures were taken out of
    // it since it was started; starting it again starts the count over.
    auto& logger = getDebugLogger (mc);
    EXPECT_EQ (data.getDefaultValue ("EnableDebugMode"), juce::var ("No"));
    logger.startLogging();
    EXPECT_EQ (data.getDefaultValue ("EnableDebugMode"), juce::var ("Yes"));

    // Two batches of 100 failed assertions reach 200, the first count at which the logger no
    // longer passes as logging. It is still enabled then, so isEnabled alone doesn't answer the
    // question the setting asks.
    for (int batch = 0; batch < 2; ++batch)
    {
        for (int i = 0; i < 100; ++i)
            logger.checkAssertion (nullptr, 0, false, 1.0);
        logger.flush();
    }

    EXPECT_EQ (logger.getErrorCount(), 200);
    EXPECT_TRUE (logger.isEnabled());
    EXPECT_EQ (data.getDefaultValue ("EnableDebugMode"), juce::var ("No"));
    logger.startLogging();
    EXPECT_EQ (logger.getErrorCount(), 0);
    EXPECT_EQ (data.getDefaultValue ("EnableDebugMode"), juce::var ("Yes"));
    logger.stopLogging();

    EXPECT_EQ (OvraSettings::Data::getOptionList ("ExpansionType"), juce::StringArray ({ "Disabled", "FilesOnly", "Custom" }));
    EXPECT_EQ (OvraSettings::Data::getOptionList ("VST3Support"), juce::StringArray ({ "Yes", "No" }));
    EXPECT_EQ (OvraSettings::Data::getOptionList ("MidiChannels").size(), 17);
    EXPECT_EQ (OvraSettings::Data::getOptionList ("AAXCategoryFX").size(), 11);
    EXPECT_TRUE (OvraSettings::Data::getOptionList ("Name").isEmpty());
    EXPECT_TRUE (OvraSettings::Data::isPathKey ("RedirectSampleFolder"));
    EXPECT_FALSE (OvraSettings::Data::isPathKey ("Name"));
    EXPECT_TRUE (OvraSettings::Data::isToggleListKey ("MidiInput"));
    EXPECT_EQ (OvraSettings::Data::getKeysOfFile (Files::ProjectSettings).size(), 24);
    EXPECT_EQ (OvraSettings::Data::getKeysOfFile (Files::UserSettings).size(), 5);
    EXPECT_EQ (OvraSettings::Data::getKeysOfFile (Files::CompilerSettings).size(), 7);
    EXPECT_EQ (OvraSettings::Data::getKeysOfFile (Files::ScriptingSettings).size(), 5);
    EXPECT_EQ (OvraSettings::Data::getKeysOfFile (Files::DocSettings).size(), 2);
    // The audio settings have no keys in the table. That is why filling in missing keys leaves
    // their tree empty.
    EXPECT_TRUE (OvraSettings::Data::getKeysOfFile (Files::AudioSettings).isEmpty());
}

TEST (SettingsData, MissingKeysAreAddedAfterTheStoredOnes)
{
    ScopedHome home;
    AudioTestController mc (false);
    OvraSettings::Data data (&mc);

    juce::ValueTree other (Files::OtherSettings);
    // The tree starts with one key whose value differs from the default. It must keep both its
    // value and its first place, although the table puts GlobalSamplePath before it.
    other.appendChild (juce::ValueTree ("EnableAutosave", { { "value", "No" } }), nullptr);
    data.fillMissingKeys (other, Files::OtherSettings);

    EXPECT_EQ (typesOf (other), juce::StringArray ({ "EnableAutosave", "GlobalSamplePath", "AutosaveInterval", "AudioThreadGuardEnabled" }));
    EXPECT_EQ (other.getChild (0)["value"], juce::var ("No"));
}

TEST (SettingsData, ReloadedDeviceFilesStayEmptyAndHostileOnesGiveDefaults)
{
    ScopedHome home;
    AudioTestController mc (false);
    const auto deviceFile = home.appData().getChildFile ("DeviceSettings.xml");
    ASSERT_TRUE (deviceFile.replaceWithText ("<DEVICESETUP deviceType=\"ALSA\"/>"));

    OvraSettings::Data data (&mc);
    data.reloadFile (Files::AudioSettings);
    // Reloading removes the old child and appends the new one, so the audio settings move from the
    // middle to the end. Code must find a file's child by type and not by a remembered index.
    EXPECT_EQ (typesOf (data.data), juce::StringArray ({ "OtherSettings", "MidiSettings", "AudioSettings" }));
    EXPECT_EQ (data.data.getChild (2).getNumChildren(), 0);

    // A document of another type takes the place of the file's child, with its own type.
    ASSERT_TRUE (deviceFile.replaceWithText ("<Something a=\"1\"/>"));
    // The MIDI settings are read from DeviceSettings.xml too. Their old child is removed and the
    // new one appended, which puts it at index 2 again.
    data.reloadFile (Files::MidiSettings);
    EXPECT_TRUE (data.data.getChild (2).hasType ("Something"));

    auto drain = [&]
    {
        juce::StringArray lines;
        MainController::CodeHandler::ConsoleMessage m;
        while (mc.getConsoleHandler().popMessage (m))
            lines.add (m.text);
        return lines;
    };

    // Lines left by the reloads above are thrown away, so that each round below counts only its
    // own.
    drain();
    // Ten thousand opening tags with no closing one: a parser that descends once per tag would go
    // that deep before finding the text incomplete.
    juce::String deep;
    for (int i = 0; i < 10000; ++i)
        deep << "<a>";

    // The three texts are plain garbage, the deep nesting, and a well-formed element with a 2 MiB
    // attribute. Each must give an empty audio tree and exactly one console line that names the
    // file.
    for (const auto& hostile : { juce::String ("garbage <<"), deep, "<DEVICESETUP x=\"" + juce::String::repeatedString ("9", 2 * 1024 * 1024) + "\"/>" })
    {
        ASSERT_TRUE (deviceFile.replaceWithText (hostile));
        data.reloadFile (Files::AudioSettings);
        EXPECT_TRUE (data.data.getChildWithName (Files::AudioSettings).isEquivalentTo (juce::ValueTree (Files::AudioSettings)))
            << hostile.substring (0, 20);
        const auto lines = drain();
        ASSERT_EQ (lines.size(), 1) << hostile.substring (0, 20);
        EXPECT_TRUE (lines[0].contains ("DeviceSettings.xml")) << lines[0];
    }

    EXPECT_EQ (deviceFile.getSize() > 0, true) << "the user's file is never touched";
}

TEST (SettingsData, TheOtherSettingsFileKeepsWhatWasStoredAndAHostileOneGivesDefaults)
{
    // The file sits beside the global settings; what the defaults are is the key table's.
    ScopedHome home;
    AudioTestController mc (false);
    const auto file = home.appData().getChildFile ("OtherSettings.xml");
    EXPECT_EQ (GlobalSettingManager::getGlobalSettingsFile (Files::OtherSettings), file);

    const auto drain = [&]
    {
        juce::StringArray lines;
        MainController::CodeHandler::ConsoleMessage m;
        while (mc.getConsoleHandler().popMessage (m))
            lines.add (m.text);
        return lines;
    };

    // Joins the four values into one text, so that a single comparison covers them all and a
    // mismatch shows which one differs.
    const auto valuesOf = [] (OvraSettings::Data& d)
    {
        return d.getSetting ("GlobalSamplePath").toString() + "|" + d.getSetting ("EnableAutosave").toString() + "|"
               + d.getSetting ("AutosaveInterval").toString() + "|" + d.getSetting ("AudioThreadGuardEnabled").toString();
    };

    // The defaults in the order valuesOf joins them: an empty sample path, autosave on, 5 minutes
    // and the guard on. A bool prints as 1 or 0.
    const juce::String defaults ("|1|5|1");

    // A file as the window writes it is read back whole, without a word.
    ASSERT_TRUE (file.replaceWithText ("<OtherSettings><GlobalSamplePath value=\"/samples\"/><EnableAutosave value=\"No\"/>"
                                       "<AutosaveInterval value=\"12\"/><AudioThreadGuardEnabled value=\"No\"/></OtherSettings>"));
    {
        OvraSettings::Data d (&mc);
        EXPECT_EQ (valuesOf (d), "/samples|0|12|0");
        EXPECT_TRUE (drain().isEmpty());
    }

    // Each row builds one bad file at the same path and names a text that the console line must
    // contain. Reading the FIFO would wait for a writer, and /dev/zero never ends, so a loader
    // that simply reads to the end would hang on either.
    const struct { const char* name; std::function<bool()> make; const char* said; } hostile[] = {
        { "a FIFO", [&] { file.deleteFile(); return mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; }, "OtherSettings.xml" },
        { "a link to /dev/zero", [&] { file.deleteFile(); return juce::File ("/dev/zero").createSymbolicLink (file, true); }, "OtherSettings.xml" },
        { "2 GB, sparse", [&] {
              // The link from the previous row has to go first, or the stream would open its
              // target instead of a new file.
              file.deleteFile();
              juce::FileOutputStream out (file);
              // Moving to 2 GiB and writing a single byte makes a file of that length plus one,
              // without storing the gap on file systems that support sparse files.
              return out.openedOk() && out.setPosition ((juce::int64) 2 * 1024 * 1024 * 1024) && out.writeByte ('>');
          }, "OtherSettings.xml" },
        { "another file's tree", [&] { return file.replaceWithText ("<ProjectSettings><Name value=\"x\"/></ProjectSettings>"); }, "holds ProjectSettings" },
        { "words, NaN and overflow where numbers and switches belong", [&] {
              // One element has no value, one has a word that is no option, and two have numbers
              // that aren't finite. All of them fall back to their defaults, with one line for the
              // whole file.
              return file.replaceWithText ("<OtherSettings><GlobalSamplePath/><EnableAutosave value=\"maybe\"/>"
                                           "<AutosaveInterval value=\"nan\"/><AudioThreadGuardEnabled value=\"1e400\"/></OtherSettings>");
          }, "held no usable value" },
        { "numbers out of range, doubled and unknown keys", [&] {
              // The interval appears twice, first as 100000 and then as 7. The expected result is
              // the default of 5, so the second copy doesn't replace a refused first one. The
              // unknown key disappears, which brings the tree back to four children.
              return file.replaceWithText ("<OtherSettings><AutosaveInterval value=\"100000\"/><AutosaveInterval value=\"7\"/>"
                                           "<Unknown value=\"1\"/><EnableAutosave value=\"Yes\"><child/></EnableAutosave></OtherSettings>");
          }, "held no usable value" },
    };

    for (const auto& h : hostile)
    {
        SCOPED_TRACE (h.name);
        ASSERT_TRUE (h.make());
        // The file is read while Data is constructed, so each row needs a new object after its
        // file is in place.
        OvraSettings::Data d (&mc);
        EXPECT_EQ (valuesOf (d), defaults);
        EXPECT_EQ (d.data.getChildWithName (Files::OtherSettings).getNumChildren(), 4) << "the four keys, once each";
        const auto lines = drain();
        ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].contains (h.said)) << lines[0];
        EXPECT_TRUE (lines[0].contains ("defaults are used")) << lines[0];
    }

    file.deleteFile();
}

TEST (SettingsData, ScriptProcessorsReadTheirLimitsThroughTheMainController)
{
    ScopedHome home;
    AudioTestController mc (false);
    OvraSettings::Data data (&mc);
    // The reader holds data by reference. The processors below are declared later and therefore
    // destroyed before it.
    mc.setGlobalSettingReader ([&data] (const juce::Identifier& key) { return data.getSetting (key); });

    // As a settings window puts them: text values in a file's tree.
    juce::ValueTree scripting (Files::ScriptingSettings);
    // Both values lie below what a processor accepts: the font size of 10 is raised to 14 and the
    // timeout of 1 to 2.0.
    scripting.appendChild (juce::ValueTree ("CodeFontSize", { { "value", "10" } }), nullptr);
    scripting.appendChild (juce::ValueTree ("CompileTimeout", { { "value", "1" } }), nullptr);
    data.data.appendChild (scripting, nullptr);

    JavascriptMidiProcessor small (&mc, "small");
    EXPECT_EQ (small.getCodeFontSize(), 14);
    EXPECT_DOUBLE_EQ (small.getCompileTimeLimit(), 2.0);

    // The handle shares its nodes with the tree in data, so emptying it empties the loaded file as
    // well. The next processor gets the defaults, 17 and 5.0.
    scripting.removeAllChildren (nullptr);
    JavascriptMidiProcessor defaults (&mc, "defaults");
    EXPECT_EQ (defaults.getCodeFontSize(), 17);
    EXPECT_DOUBLE_EQ (defaults.getCompileTimeLimit(), 5.0);
}
} // namespace
