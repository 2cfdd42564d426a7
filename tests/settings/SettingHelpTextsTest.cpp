// The fixed help texts of the setting keys, over every key of every setting file.
#include <gtest/gtest.h>

#include "docs/markdown/MarkdownElements.h"
#include "settings/OvraSettings.h"
#include "settings/OvraSettingsData.h"

namespace
{
using namespace ovra;
using Data = OvraSettings::Data;
namespace Files = OvraSettings::SettingFiles;

// Collects the keys into one flat list, first file by file from getKeysOfFile and then the seven
// device keys. Nothing filters duplicates, so a key listed twice is simply checked twice.
juce::Array<juce::Identifier> allKeys()
{
    juce::Array<juce::Identifier> keys;

    for (const auto& file : { Files::ProjectSettings, Files::UserSettings, Files::CompilerSettings, Files::ScriptingSettings,
                              Files::OtherSettings, Files::DocSettings })
        keys.addArray (Data::getKeysOfFile (file));

    // The device keys are answered from the live device; their files list none.
    for (auto* key : { "Driver", "Device", "Output", "Samplerate", "BufferSize", "MidiInput", "MidiChannels" })
        keys.add (key);

    return keys;
}

TEST (SettingHelpTexts, HeadingsLinesAndKeysWithoutText)
{
    // The full text is compared here, which pins the shape the other checks rely on: a "### "
    // heading, a line break, the sentence, and a closing line break.
    EXPECT_EQ (Data::getHelpText ("AutosaveInterval"),
               "### Autosave Interval\nThe interval of the autosave in minutes, a number from `1` to `30`.\n");
    // In these three headings a space goes in where a capital follows a small letter or a digit.
    // "VST3Support" breaks after the 3, while "AAXCategoryFX" keeps "AAXCategory" together because
    // a run of capitals is not split.
    EXPECT_TRUE (Data::getHelpText ("VST3Support").startsWith ("### VST3 Support\n"));
    EXPECT_TRUE (Data::getHelpText ("AAXCategoryFX").startsWith ("### AAXCategory FX\n"));
    EXPECT_TRUE (Data::getHelpText ("AppGroupID").startsWith ("### App Group ID\n"));

    // A key without a help text gives an empty string, not a bare heading, and a name that is no
    // key at all is treated the same way.
    for (auto* none : { "Description", "CompanyURL", "CompanyCopyright", "ProjectSettings", "AudioSettings", "NoSuchKey", "" })
        EXPECT_EQ (Data::getHelpText (juce::Identifier (none)), "") << none;

    // Every other key has a text: its heading, then lines that each end in a line break.
    for (const auto& key : allKeys())
    {
        // These keys have just been checked to be empty. A new key without a text has to be named
        // here and in the list above, or the heading check fails for it.
        if (key == juce::Identifier ("Description") || key == juce::Identifier ("CompanyURL")
            || key == juce::Identifier ("CompanyCopyright"))
            continue;

        const auto text = Data::getHelpText (key);
        EXPECT_TRUE (text.startsWith ("### " + OvraSettings::getDisplayName (key.toString()) + "\n")) << key.toString();
        EXPECT_TRUE (text.endsWith ("\n")) << key.toString();
        EXPECT_GE (juce::StringArray::fromLines (text).size(), 2) << key.toString();
    }
}

TEST (SettingHelpTexts, ExtraDefinitionsDifferOnlyInThePlatform)
{
    // The second name is the one the text has to use, which is not the one in the key: "OSX" is
    // written "macOS".
    const std::pair<const char*, const char*> platforms[] = {
        { "ExtraDefinitionsWindows", "Windows" }, { "ExtraDefinitionsLinux", "Linux" },
        { "ExtraDefinitionsOSX", "macOS" }, { "ExtraDefinitionsIOS", "iOS" }
    };

    juce::String common;

    for (auto [key, platform] : platforms)
    {
        const auto text = Data::getHelpText (key);
        EXPECT_TRUE (text.endsWith ("\n```\n\n")) << key;
        EXPECT_TRUE (text.contains ("ENABLE_ALL_PEAK_METERS=0\nNUM_POLYPHONIC_VOICES=100\n")) << key;

        // Without the heading and with the platform taken out, the four are one text.
        const auto body = text.fromFirstOccurrenceOf ("\n", false, false);
        // Replacing a name that is not there would change nothing, so its presence is asserted
        // before the texts are compared.
        ASSERT_TRUE (body.contains (platform)) << key;
        const auto without = body.replace (platform, "PLATFORM");

        // The first key supplies the reference, and the other three are measured against it.
        if (common.isEmpty())
            common = without;

        EXPECT_EQ (without, common) << key;
    }
}

TEST (SettingHelpTexts, MarkdownBlocksAreClosedAndNoTextNamesAVendor)
{
    EXPECT_TRUE (Data::getHelpText ("EnableCallstack").contains ("Interface: Breakpoint 1 was hit \n:  someFunction() - Line 5, column 18\n:  onNoteOn() - Line 3, column 2\n```\n\n"));
    EXPECT_TRUE (Data::getHelpText ("CompileTimeout").contains (":\n\n```javascript\nwhile(true)\n x++;\n```\n\n"));
    EXPECT_TRUE (Data::getHelpText ("ExpansionType").contains (":\n\n- **Disabled**"));
    EXPECT_TRUE (Data::getHelpText ("AAXCategoryFX").contains ("| ID | Description |\n| ------ | ---- |\n"));
    // A table line has three bars, and the heading row and the line under it account for the 6
    // taken off. Ten options would give 36 bars, and 36 - 6 = 3 * 10.
    EXPECT_EQ (Data::getHelpText ("AAXCategoryFX").retainCharacters ("|").length() - 6,
               3 * Data::getOptionList ("AAXCategoryFX").size())
        << "one table row per option";

    // The count alone would not notice a misspelt option, so the rows are also looked up by name.
    for (const auto& option : Data::getOptionList ("AAXCategoryFX"))
        EXPECT_TRUE (Data::getHelpText ("AAXCategoryFX").contains ("| `" + option + "` |")) << option;

    const char* const vendors[] = { "Apple", "Microsoft", "Steinberg", "Avid", "Intel", "Logic", "Pro Tools", "Xcode",
                                    "Visual Studio", "ASIO", "CoreAudio", "Cubase", "Ableton", "GitHub", "Google" };

    for (const auto& key : allKeys())
    {
        const auto text = Data::getHelpText (key);

        // A fence opened is a fence closed.
        EXPECT_EQ (juce::StringArray::fromLines (text).indexOf ("```javascript") >= 0,
                   text.contains ("\n```\n")) << key.toString();

        // The heading is the key's display name; the text below it names no maker.
        const auto body = text.fromFirstOccurrenceOf ("\n", false, false);

        // The search heeds case and also matches inside longer words.
        for (auto* vendor : vendors)
            EXPECT_FALSE (body.contains (vendor)) << key.toString() << " names " << vendor;
    }
}
TEST (SettingHelpTexts, ParsedPagesKeepTheSentencesOfNeighbouringLinesApart)
{
    // Read as the help popup reads them: no line's last word is glued to the next line's first.
    const auto firstWord = [] (juce::String line)
    {
        // Quote signs, list marks, bars and spaces are stripped from the front, so "> See below"
        // yields "See".
        line = line.trimCharactersAtStart ("># -*|").trim();
        return line.upToFirstOccurrenceOf (" ", false, false);
    };

    int pairs = 0;

    for (const auto& key : allKeys())
    {
        const auto text = Data::getHelpText (key);
        MarkdownParser parser (text);
        parser.parse();
        ASSERT_TRUE (parser.getParseResult().wasOk()) << key.toString() << ": " << parser.getParseResult().getErrorMessage();

        // Elements are put on separate lines, so a glued pair can only come from inside one
        // element, where a line break was dropped.
        juce::String shown;

        for (int i = 0; i < parser.getNumElements(); ++i)
            shown << parser.getElement (i)->getPlainText() << "\n";

        // The lines of prose after the heading, listings and table rows left out.
        juce::StringArray prose;
        bool inListing = false;

        for (const auto& line : juce::StringArray::fromLines (text.fromFirstOccurrenceOf ("\n", false, false)))
        {
            // A fence line flips the state and is never prose itself, whether it opens or closes a
            // listing.
            if (line.startsWith ("```"))
                inListing = ! inListing;
            else if (! inListing && line.isNotEmpty() && ! line.startsWith ("|"))
                prose.add (line);
        }

        for (int i = 0; i + 1 < prose.size(); ++i)
        {
            // A line ending in "one minute." followed by "The value" gives "minute.The", which the
            // parsed page must not hold.
            const auto last = prose[i].trimEnd().fromLastOccurrenceOf (" ", false, false);
            const auto glued = last + firstWord (prose[i + 1]);
            ++pairs;
            EXPECT_FALSE (shown.contains (glued)) << key.toString() << ": \"" << glued << "\"";
        }
    }

    // Without enough pairs the loop above would pass having compared next to nothing.
    EXPECT_GT (pairs, 20);
}
} // namespace
