// The input rules of the settings window as a table of keys, values and the error each gives, and
// where the window writes a setting file: through a temporary file, a failed write keeping the old
// file with one console line while the next file is still written.
#include <gtest/gtest.h>

#include "settings/OvraSettingsData.h"
#include "settings/SettingWindows.h"
#include "tests/settings/SettingsTestHelpers.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestPaths.h"
#include "vq_core/main/CodeHandler.h"

#include <limits>

namespace SettingWindowsTest
{
using namespace ovra;
using ovra::test::DriverController;
using ovra::test::ScopedHome;
using ovra::test::ScopedTempDir;
namespace Files = OvraSettings::SettingFiles;

// The tables compare these texts whole with EXPECT_EQ, so changing a single word, space or line
// break in the window's message fails the matching rows.
const juce::String intervalError = "The autosave interval must be between 1 and 30 minutes";
const juce::String versionError = "The version number is not a valid semantic version number. Use something like 1.0.0.\n This is "
                                  "required for the user presets to detect whether it should ask for updating the presets after a "
                                  "version bump.";
// The form is one ASCII capital followed by exactly three lower-case letters: "Abcd" passes,
// "ABCD" and "abcd" fail on case, "Abc" and "Abcde" on length.
const juce::String codeError = "The code doesn't match the required formula. Use something like 'Abcd'\nThis is required for "
                               "exported AU plugins to pass the AU validation.";
const juce::String exoticError = "Illegal Project name\nThe Project name must not contain exotic characters";
// An empty name gets this text and not the one about exotic characters, so the two refusals stay
// distinguishable.
const juce::String emptyNameError = "The project name / company name must not be empty";

TEST (SettingWindowsInput, EveryRuleAcceptsAndRefusesAsItsTableSays)
{
    // An accepted value is one for which validateInput returns no text at all.
    const juce::String ok;
    // The key itself is part of this message, so each row passes its own key: format
    // ("AppGroupID") expects "AppGroupID doesn't match the required format."
    const auto format = [] (const char* key) { return juce::String (key) + " doesn't match the required format."; };

    // The value column is a juce::var, so numbers, text and a void value share one table. For the
    // interval, 1 passes and 30 is refused, while 29.5 still passes. Text counts by its leading
    // number: "5 minutes" reads as 5, "minutes 5" has no number in front. NaN has a row of its own
    // because every ordered comparison with it is false, so a check that only asks "too small or
    // too large" would let it through.
    const std::tuple<const char*, juce::var, juce::String> cases[] = {
        { "AutosaveInterval", 1, ok },
        { "AutosaveInterval", 29.5, ok },
        { "AutosaveInterval", "5 minutes", ok },
        { "AutosaveInterval", 30, intervalError },
        { "AutosaveInterval", 0, intervalError },
        { "AutosaveInterval", 1e9, intervalError },
        { "AutosaveInterval", "minutes 5", intervalError },
        { "AutosaveInterval", std::numeric_limits<double>::quiet_NaN(), intervalError },
        { "AutosaveInterval", std::numeric_limits<double>::infinity(), intervalError },
        { "AutosaveInterval", -std::numeric_limits<double>::infinity(), intervalError },

        { "Version", "1.0.0", ok },
        { "Version", "v1.2.3", ok },
        { "Version", "a.b.c", ok },
        { "Version", "1..2", ok },
        { "Version", "1.2", versionError },
        { "Version", "1.2.3.4", versionError },
        { "Version", "", versionError },

        { "PluginCode", "Abcd", ok },
        { "CompanyCode", "Abcd", ok },
        { "PluginCode", "ABCD", codeError },
        { "PluginCode", "abcd", codeError },
        { "PluginCode", "Abc", codeError },
        { "PluginCode", "Abcde", codeError },
        { "CompanyCode", "xAbc", codeError },
        // Four code points, one of them outside ASCII: the pattern finds no capital first.
        { "PluginCode", juce::String::fromUTF8 ("\xc3\x84" "bcd"), codeError },

        { "Name", "My Product_2-b", ok },
        { "Company", "ACME 1", ok },
        { "Name", "Hello!", exoticError },
        { "Company", juce::String::fromUTF8 ("Caf\xc3\xa9"), exoticError },
        { "Name", "", emptyNameError },
        { "Company", "", emptyNameError },

        { "BundleIdentifier", "com.company.product", ok },
        { "BundleIdentifier", "x.com.company.product", ok },
        { "BundleIdentifier", "com.my-company.my_product2", ok },
        { "BundleIdentifier", "org.company.product", format ("BundleIdentifier") },
        { "BundleIdentifier", "com.company.", format ("BundleIdentifier") },
        { "BundleIdentifier", "com.company.product!", format ("BundleIdentifier") },
        { "AppGroupID", "group.company.product", ok },
        { "AppGroupID", "com.company.product", format ("AppGroupID") },

        // Keys without a rule take anything.
        { "Description", "!!!", ok },
        { "NoSuchKey", juce::var(), ok },
    };

    // EXPECT_EQ lets the remaining rows run after a failure, and the key and value in the message
    // tell which row it was.
    for (const auto& [key, value, error] : cases)
        EXPECT_EQ (SettingWindows::validateInput (key, value), error) << key << " = " << value.toString();
}

TEST (SettingWindowsInput, FolderKeysNeedAnExistingAbsoluteFolder)
{
    ScopedTempDir temp;
    const auto plain = temp.dir.getChildFile ("plain");
    const auto framework = temp.dir.getChildFile ("framework");
    plain.createDirectory();
    // Creating the inner folder also creates its parent, so "framework" needs no call of its own.
    // The vq_core folder inside it is the only thing that sets it apart from "plain".
    framework.getChildFile ("vq_core").createDirectory();
    const auto aFile = temp.dir.getChildFile ("file.txt");
    aFile.replaceWithText ("x");
    const auto linkToFramework = temp.dir.getChildFile ("link");
    // The link has to exist, or its row would be refused as a missing folder and say nothing about
    // whether links are followed.
    ASSERT_TRUE (framework.createSymbolicLink (linkToFramework, true));

    // The folder check comes before the source check: a path that is a file or does not exist gets
    // the first text, and only a real folder without vq_core gets the second.
    const juce::String missing = "The OVRA path is not a valid directory";
    const juce::String noSource = "The OVRA path does not contain the OVRA source code";
    const juce::String noScripts = "The global script folder is not a valid directory";

    // The relative rows name a folder that does exist under the temporary one, yet are refused as
    // if missing. The script folder only has to be a folder, so "plain" passes there although
    // OvraPath refuses it.
    const std::tuple<const char*, juce::String, juce::String> cases[] = {
        { "OvraPath", framework.getFullPathName(), {} },
        { "OvraPath", linkToFramework.getFullPathName(), {} },
        { "OvraPath", plain.getFullPathName(), noSource },
        { "OvraPath", temp.dir.getChildFile ("missing").getFullPathName(), missing },
        { "OvraPath", aFile.getFullPathName(), missing },
        { "OvraPath", "framework", missing },
        { "OvraPath", "../framework", missing },
        { "OvraPath", "", missing },
        { "GlobalScriptPath", plain.getFullPathName(), {} },
        { "GlobalScriptPath", aFile.getFullPathName(), noScripts },
        { "GlobalScriptPath", "plain", noScripts },
    };

    for (const auto& [key, value, error] : cases)
        EXPECT_EQ (SettingWindows::validateInput (key, value), error) << key << " = " << value;
}

struct SettingWindowsFiles : public ::testing::Test
{
    // Popping empties the queue, so each call returns only the lines added since the call before.
    juce::StringArray console()
    {
        juce::StringArray lines;
        MainController::CodeHandler::ConsoleMessage m;
        while (mc.getConsoleHandler().popMessage (m))
            lines.add (m.text);
        return lines;
    }

    // Members are built in this order and destroyed in reverse: the home is in place before the
    // controller starts and outlives it, and the data, which holds the controller's address, goes
    // first.
    ScopedHome home;
    DriverController mc;
    OvraSettings::Data data { &mc };
};

TEST_F (SettingWindowsFiles, AFailedWriteKeepsTheOldFileSaysSoOnceAndTheNextFileIsWritten)
{
    const auto folder = home.appData().getChildFile ("settings");
    const auto other = folder.getChildFile ("OtherSettings.xml");
    const auto project = folder.getChildFile ("ProjectSettings.xml");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (other.replaceWithText ("<OtherSettings/>\n"));
    const auto oldText = other.loadFileAsString();

    // A file whose keys are all missing writes a short file; OtherSettings with its four keys does not
    // fit below the limit.
    data.data.appendChild (juce::ValueTree (Files::ProjectSettings), nullptr);

    auto* window = new SettingWindows (data);
    // The lambda captures the File objects by reference, so they must outlive its use by the
    // window. Any other id gets an empty File.
    window->setFileLookup ([&] (const juce::Identifier& id) {
        return id == Files::OtherSettings ? other : id == Files::ProjectSettings ? project : juce::File();
    });
    // Drops whatever the set-up has printed, so the line count further down covers the two saves
    // alone.
    console();

    {
        // The inner block ends the limit before the checks and the later writes. Without an active
        // limit the first save would succeed, so that is asserted first.
        ovra::test::ScopedFileSizeLimit limit (128);
        ASSERT_TRUE (limit.isActive());
        // The failing save runs first on purpose: the second one then shows that a failure does
        // not stop the next file.
        EXPECT_FALSE (window->saveFile (Files::OtherSettings));
        EXPECT_TRUE (window->saveFile (Files::ProjectSettings));
    }

    EXPECT_EQ (other.loadFileAsString(), oldText) << "the old file stays whole";
    EXPECT_TRUE (project.existsAsFile());
    // The two are OtherSettings.xml and ProjectSettings.xml; a leftover temporary file would make
    // three.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2) << "no temporary file is left behind";

    const auto lines = console();
    ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].contains (other.getFullPathName())) << lines[0];
    EXPECT_TRUE (lines[0].contains ("old file is kept")) << lines[0];

    // Without the limit the same file is written, and a switch is written as its option's word.
    data.data.getChildWithName (Files::OtherSettings).getChildWithName ("EnableAutosave").setProperty ("value", false, nullptr);
    EXPECT_TRUE (window->saveFile (Files::OtherSettings));
    const auto xml = juce::parseXML (other);
    ASSERT_NE (xml, nullptr);
    ASSERT_NE (xml->getChildByName ("EnableAutosave"), nullptr);
    // The property was set to the bool false but is stored as the word "No"; the switch below was
    // not touched here and is written as "Yes".
    EXPECT_EQ (xml->getChildByName ("EnableAutosave")->getStringAttribute ("value"), "No");
    EXPECT_EQ (xml->getChildByName ("AudioThreadGuardEnabled")->getStringAttribute ("value"), "Yes");
    EXPECT_TRUE (console().isEmpty());

    // The device and general files have writers of their own; an id without a file writes nothing.
    window->setFileLookup ([&] (const juce::Identifier& id) { return folder.getChildFile (id.toString() + ".xml"); });
    for (auto id : { Files::AudioSettings, Files::MidiSettings, Files::GeneralSettings })
    {
        // The tree is added first, so its absence cannot be the reason that no file appears.
        data.data.appendChild (juce::ValueTree (id), nullptr);
        // True here means that nothing failed, not that a file was written.
        EXPECT_TRUE (window->saveFile (id));
        EXPECT_FALSE (folder.getChildFile (id.toString() + ".xml").exists()) << id.toString();
    }

    // The window is deleted while the data and controller of the fixture are still alive, since
    // those go only after the test body.
    delete window;
}
} // namespace SettingWindowsTest
