/*
 * Answers what a setting is worth: a lookup goes through the loaded setting trees first and falls
 * back to the key table, where some defaults are worked out live from the audio driver, the debug
 * logger or the script folder. Loading runs from a file's XML through a check of its tree type and
 * of its values to a tree under the shared root, with missing keys filled in. The table ties both
 * together, since a key's kind decides its options and which stored values pass. An identifier
 * without a row has no default, no options and no usable stored value.
 */
#include "settings/OvraSettingsData.h"

#include "devtools/DebugLogger.h"
#include "frontend/files/FrontendHandler.h"
#include "settings/AudioProcessorDriver.h"
#include "settings/OvraSettings.h"
#include "settings/SettingWindows.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/util/GlobalSettingGetters.h"
#include "vq_core/util/OutsideText.h"

#include <cmath>

namespace ovra::OvraSettings
{
namespace SettingFiles
{
// The id is also the type of the file's tree under the root. For a file that has keys, reloadFile
// turns down a tree of another type, so changing such a text makes files already saved unreadable.
const juce::Identifier ProjectSettings ("ProjectSettings");
const juce::Identifier UserSettings ("UserSettings");
const juce::Identifier CompilerSettings ("CompilerSettings");
const juce::Identifier GeneralSettings ("GeneralSettings");
const juce::Identifier AudioSettings ("AudioSettings");
const juce::Identifier MidiSettings ("MidiSettings");
const juce::Identifier ScriptingSettings ("ScriptingSettings");
const juce::Identifier OtherSettings ("OtherSettings");
const juce::Identifier DocSettings ("DocSettings");
} // namespace SettingFiles

namespace SettingKeys
{
// A key's text is the type of its child in the file's tree. With a changed text, an entry saved
// under the old one counts as foreign: holdStoredValues removes it and the default takes its
// place.
const juce::Identifier Name ("Name");
const juce::Identifier Version ("Version");
const juce::Identifier GlobalScriptPath ("GlobalScriptPath");
const juce::Identifier EnableDebugMode ("EnableDebugMode");
const juce::Identifier DocRepository ("DocRepository");
const juce::Identifier OvraPath ("OvraPath");
const juce::Identifier Company ("Company");
const juce::Identifier MidiChannels ("MidiChannels");
const juce::Identifier MidiInput ("MidiInput");
const juce::Identifier Driver ("Driver");
const juce::Identifier Device ("Device");
const juce::Identifier Output ("Output");
const juce::Identifier Samplerate ("Samplerate");
const juce::Identifier BufferSize ("BufferSize");
const juce::Identifier CustomNodePath ("CustomNodePath");
const juce::Identifier LinkExpansionsToProject ("LinkExpansionsToProject");
const juce::Identifier AudioThreadGuardEnabled ("AudioThreadGuardEnabled");
} // namespace SettingKeys

namespace
{
// The kind selects the check in isUsableStoredValue; Switch also selects the Yes/No options, while
// a Choice needs its own branch in getOptionList.
enum class Kind
{
    Text,
    Switch,
    Choice,
    Path,
    ToggleList,
    Number
};

/** One row of the key tables. A default that the running system gives (the script folder, the
    debug logger, the device) is worked out by getDefaultValue; `fixed` is void for those. */
struct KeyInfo
{
    // Points at one of the SettingFiles ids; getKeysOfFile compares the identifiers themselves,
    // not the addresses.
    const juce::Identifier* file;
    juce::Identifier key;
    Kind kind;
    juce::var fixed;
};

const juce::StringArray& yesNo()
{
    static const juce::StringArray options ("Yes", "No");
    return options;
}

// The order of the rows counts: getKeysOfFile returns keys in this order, and so fillMissingKeys
// appends them to a tree in it.
const std::vector<KeyInfo>& keyTable()
{
    using namespace SettingFiles;
    namespace K = GlobalSettingGetters::Keys;
    const juce::var none;

    // Built on the first call, which must come after the identifiers above are constructed,
    // because the rows copy the keys.
    static const std::vector<KeyInfo> table {
        { &ProjectSettings, SettingKeys::Name, Kind::Text, none },
        { &ProjectSettings, SettingKeys::Version, Kind::Text, FrontendHandler::productVersion },
        { &ProjectSettings, "Description", Kind::Text, none },
        { &ProjectSettings, "BundleIdentifier", Kind::Text, "com.myCompany.product" },
        { &ProjectSettings, "PluginCode", Kind::Text, "Abcd" },
        { &ProjectSettings, "EmbedAudioFiles", Kind::Switch, "Yes" },
        { &ProjectSettings, "EmbedImageFiles", Kind::Switch, "Yes" },
        { &ProjectSettings, "SupportFullDynamicsZORV", Kind::Switch, "No" },
        { &ProjectSettings, "AdditionalDspLibraries", Kind::Text, none },
        { &ProjectSettings, "OSXStaticLibs", Kind::Text, none },
        { &ProjectSettings, "WindowsStaticLibFolder", Kind::Text, none },
        { &ProjectSettings, "ExtraDefinitionsWindows", Kind::Text, none },
        { &ProjectSettings, "ExtraDefinitionsOSX", Kind::Text, none },
        { &ProjectSettings, "ExtraDefinitionsIOS", Kind::Text, none },
        { &ProjectSettings, "ExtraDefinitionsLinux", Kind::Text, none },
        { &ProjectSettings, "AppGroupID", Kind::Text, none },
        { &ProjectSettings, "RedirectSampleFolder", Kind::Path, none },
        { &ProjectSettings, "AAXCategoryFX", Kind::Choice, "AAX_ePlugInCategory_Modulation" },
        { &ProjectSettings, "SupportMonoFX", Kind::Switch, "No" },
        { &ProjectSettings, "EnableMidiInputFX", Kind::Switch, "No" },
        { &ProjectSettings, "VST3Support", Kind::Switch, "No" },
        { &ProjectSettings, "UseRawFrontend", Kind::Switch, "No" },
        { &ProjectSettings, "ExpansionType", Kind::Choice, "Disabled" },
        { &ProjectSettings, SettingKeys::LinkExpansionsToProject, Kind::Switch, "No" },

        { &UserSettings, SettingKeys::Company, Kind::Text, "My Company" },
        { &UserSettings, "CompanyCode", Kind::Text, "Abcd" },
        { &UserSettings, "CompanyURL", Kind::Text, "http://yourcompany.com" },
        { &UserSettings, "CompanyCopyright", Kind::Text, "(c)2017, Company" },
        { &UserSettings, "TeamDevelopmentID", Kind::Text, none },

        { &CompilerSettings, SettingKeys::OvraPath, Kind::Path, none },
        { &CompilerSettings, "VisualStudioVersion", Kind::Choice, "Visual Studio 2017" },
        { &CompilerSettings, "UseIPP", Kind::Switch, "Yes" },
        { &CompilerSettings, "LegacyCPUSupport", Kind::Switch, "No" },
        { &CompilerSettings, "RebuildPoolFiles", Kind::Switch, "Yes" },
        { &CompilerSettings, "Support32BitMacOS", Kind::Switch, "Yes" },
        { &CompilerSettings, SettingKeys::CustomNodePath, Kind::Path, none },

        { &ScriptingSettings, K::EnableCallstack, Kind::Switch, "No" },
        { &ScriptingSettings, SettingKeys::GlobalScriptPath, Kind::Path, none },
        { &ScriptingSettings, K::CompileTimeout, Kind::Number, 5.0 },
        { &ScriptingSettings, K::CodeFontSize, Kind::Number, 17.0 },
        { &ScriptingSettings, SettingKeys::EnableDebugMode, Kind::Switch, none },

        { &OtherSettings, "GlobalSamplePath", Kind::Path, "" },
        { &OtherSettings, K::EnableAutosave, Kind::Switch, "Yes" },
        { &OtherSettings, K::AutosaveInterval, Kind::Number, 5 },
        { &OtherSettings, SettingKeys::AudioThreadGuardEnabled, Kind::Switch, "Yes" },

        { &DocSettings, SettingKeys::DocRepository, Kind::Path, "" },
        { &DocSettings, "RefreshOnStartup", Kind::Switch, "Yes" },

        { &AudioSettings, SettingKeys::Driver, Kind::Text, none },
        { &AudioSettings, SettingKeys::Device, Kind::Text, none },
        { &AudioSettings, SettingKeys::Output, Kind::Text, none },
        { &AudioSettings, SettingKeys::Samplerate, Kind::Number, none },
        { &AudioSettings, SettingKeys::BufferSize, Kind::Number, none },

        { &MidiSettings, SettingKeys::MidiInput, Kind::ToggleList, none },
        { &MidiSettings, SettingKeys::MidiChannels, Kind::Choice, none },
    };

    return table;
}

const KeyInfo* findKey (const juce::Identifier& key)
{
    for (const auto& info : keyTable())
        if (info.key == key)
            return &info;

    return nullptr;
}

// A null controller gives null as well, since dynamic_cast passes null through; callers need to
// test the result only.
AudioProcessorDriver* asDriver (MainController* mc)
{
    return dynamic_cast<AudioProcessorDriver*> (mc);
}

juce::AudioProcessor* playedProcessor (MainController* mc)
{
    auto* driver = asDriver (mc);
    return driver != nullptr && driver->callback != nullptr ? driver->callback->getCurrentProcessor() : nullptr;
}
} // namespace

Data::Data (MainController* mainController)
    : SafeChangeBroadcaster (juce::String()), mc (mainController)
{
    // Each file gets an empty tree first, so the root has all its children before any file is
    // read. Since reloadFile puts its tree last, reloading all three in turn ends in the same
    // order: Other, Audio, Midi.
    for (const auto& id : getLoadedFileIds())
        data.appendChild (juce::ValueTree (id), nullptr);

    for (const auto& id : getLoadedFileIds())
        reloadFile (id);
}

Data::~Data()
{
    // Lets go of the root only: ValueTree counts references, so a handle held elsewhere keeps its
    // nodes alive.
    data = juce::ValueTree();
}

juce::var Data::getSetting (const juce::Identifier& key) const
{
    // The device trees hold no child for keys such as Driver or MidiInput when the stored state
    // was turned into an empty tree, so those lookups fall through to the live answer below.
    for (const auto& file : data)
    {
        const auto child = file.getChildWithName (key);

        if (! child.isValid())
            continue;

        // Values read from XML are text, so a stored number comes back as "5", whereas a default
        // that was filled in keeps the type it has in the table.
        const auto value = child.getProperty ("value");

        // Case-sensitive on purpose: only the two texts of the switch options are switches.
        if (value.isString() && value.toString() == "Yes")
            return true;

        if (value.isString() && value.toString() == "No")
            return false;

        return value;
    }

    // The default is not converted: UseIPP, whose file is not loaded, answers with the text "Yes",
    // while EnableAutosave, filled into its tree with the same text, answers with true.
    return getDefaultValue (key);
}

juce::var Data::getDefaultValue (const juce::Identifier& key) const
{
    const auto* info = findKey (key);

    if (info == nullptr)
        return {};

    // Asking for this default touches the disk: the folder is made when it is missing, and a
    // failure to make it still returns the path.
    if (key == SettingKeys::GlobalScriptPath)
    {
        auto folder = FrontendHandler::getAppDataDirectory().getChildFile ("scripts");

        if (! folder.isDirectory())
            folder.createDirectory();

        return folder.getFullPathName();
    }

    if (key == SettingKeys::EnableDebugMode)
        return mc != nullptr && getDebugLogger (*mc).isLogging() ? "Yes" : "No";

    // The filter is a word of bits whose positions are indices into the channel names: 1 has bit 0
    // and gives "All channels", 4 has bit 2 and gives "Channel 2". With several bits set the
    // highest wins. For 0 the highest bit is -1, an index outside the list, which a StringArray
    // answers with an empty text.
    if (key == SettingKeys::MidiChannels)
    {
        auto* settings = dynamic_cast<GlobalSettingManager*> (mc);
        const int word = settings != nullptr ? settings->midiChannels : 0;
        const int highest = juce::BigInteger (word).getHighestBit();
        return getChannelNames()[highest];
    }

    // One number carries all inputs: settingWasChanged reads it as bits by device index, so 5
    // stands for devices 0 and 2.
    if (key == SettingKeys::MidiInput)
    {
        auto* driver = asDriver (mc);
        return driver != nullptr ? (juce::int64) driver->getMidiInputState().toInt64() : (juce::int64) 0;
    }

    // Inside a host there is neither device manager nor player: no device, no processor played.
    auto* dm = getDeviceManager();
    auto* device = dm != nullptr ? dm->getCurrentAudioDevice() : nullptr;

    if (key == SettingKeys::Driver)
        return dm != nullptr ? dm->getCurrentAudioDeviceType() : juce::String();

    if (key == SettingKeys::Device)
        return device != nullptr ? device->getName() : juce::String ("No Device");

    if (key == SettingKeys::Output)
        return getCurrentOutputName (device);

    // The rate and the block size come from the processor being played, not from the device, and
    // are 0 when there is none.
    if (key == SettingKeys::Samplerate)
    {
        auto* p = playedProcessor (mc);
        return p != nullptr ? p->getSampleRate() : 0.0;
    }

    if (key == SettingKeys::BufferSize)
    {
        auto* p = playedProcessor (mc);
        return p != nullptr ? p->getBlockSize() : 0;
    }

    // Reached by the keys without a live answer, so a new key that depends on the running system
    // needs its branch above this line.
    return info->fixed;
}

juce::StringArray Data::getOptionList (const juce::Identifier& key)
{
    const auto* info = findKey (key);

    if (info == nullptr)
        return {};

    // Answered by kind, so a new Switch row gets its options without a change here.
    if (info->kind == Kind::Switch)
        return yesNo();

    if (key == juce::Identifier ("VisualStudioVersion"))
        return { "Visual Studio 2015", "Visual Studio 2017" };

    if (key == juce::Identifier ("ExpansionType"))
        return { "Disabled", "FilesOnly", "Custom" };

    if (key == juce::Identifier ("AAXCategoryFX"))
        return { "AAX_ePlugInCategory_EQ", "AAX_ePlugInCategory_Dynamics", "AAX_ePlugInCategory_PitchShift",
                 "AAX_ePlugInCategory_Reverb", "AAX_ePlugInCategory_Delay", "AAX_ePlugInCategory_Modulation",
                 "AAX_ePlugInCategory_Harmonic", "AAX_ePlugInCategory_NoiseReduction", "AAX_ePlugInCategory_Dither",
                 "AAX_ePlugInCategory_SoundField", "AAX_EPlugInCategory_Effect" };

    if (key == SettingKeys::MidiChannels)
        return getChannelNames();

    // Empty means that there is no fixed choice. A Choice key that ends here would accept any
    // stored text, because isUsableStoredValue checks only against a list that has entries.
    return {};
}

bool Data::isPathKey (const juce::Identifier& key)
{
    const auto* info = findKey (key);
    return info != nullptr && info->kind == Kind::Path;
}

bool Data::isToggleListKey (const juce::Identifier& key)
{
    const auto* info = findKey (key);
    return info != nullptr && info->kind == Kind::ToggleList;
}

juce::Array<juce::Identifier> Data::getLoadedFileIds()
{
    return { SettingFiles::OtherSettings, SettingFiles::AudioSettings, SettingFiles::MidiSettings };
}

juce::Array<juce::Identifier> Data::getKeysOfFile (const juce::Identifier& fileId)
{
    // The device keys are answered from the live device, never stored: their files list none.
    if (fileId == SettingFiles::AudioSettings || fileId == SettingFiles::MidiSettings)
        return {};

    juce::Array<juce::Identifier> keys;

    for (const auto& info : keyTable())
        if (*info.file == fileId)
            keys.add (info.key);

    return keys;
}

void Data::reloadFile (const juce::Identifier& fileId)
{
    const auto file = GlobalSettingManager::getGlobalSettingsFile (fileId);
    auto result = juce::Result::ok();
    juce::ValueTree tree;

    // The id is passed along because a stored device state is emptied only for the audio and MIDI
    // settings.
    if (auto xml = readSettingsXml (file, result))
        tree = convertFromXml (*xml, fileId);

    // A file of keys that holds another tree (another setting file's, or none at all) is none of
    // this one's; the device files keep what the device wrote.
    if (tree.isValid() && ! tree.hasType (fileId) && result.wasOk() && ! getKeysOfFile (fileId).isEmpty())
    {
        // For example, an OtherSettings file whose root element is UserSettings is dropped here
        // and its type named in the report, instead of having its entries removed one by one.
        result = juce::Result::fail ("it holds " + tree.getType().toString() + " instead");
        tree = {};
    }

    if (result.failed())
        report (file.getFileName() + " was not read for " + fileId.toString() + " (" + result.getErrorMessage() + "); its defaults are used.");

    if (! tree.isValid())
        tree = juce::ValueTree (fileId);

    // Done before the tree joins the root, so that neither getSetting nor a listener of the root
    // meets a value that is about to be replaced.
    if (const auto reset = holdStoredValues (tree, fileId); ! reset.isEmpty())
        report (file.getFileName() + ": " + reset.joinIntoString (", ") + " held no usable value; the defaults are used.");

    // Without a tree of this id the lookup gives an invalid tree, which removeChild ignores.
    data.removeChild (data.getChildWithName (fileId), nullptr);
    data.appendChild (tree, nullptr);
    // The handle still refers to the tree just appended, so the keys added here appear under the
    // root.
    fillMissingKeys (tree, fileId);
}

void Data::report (const juce::String& line) const
{
    // Without a controller there is no console, so the line goes to the JUCE log.
    if (mc != nullptr)
        mc->getConsoleHandler().writeToConsole (line);
    else
        juce::Logger::writeToLog (line);
}

juce::StringArray Data::holdStoredValues (juce::ValueTree& fileTree, const juce::Identifier& fileId) const
{
    const auto keys = getKeysOfFile (fileId);
    juce::StringArray reset;

    // Needed for the device files: with an empty key list the loop below would count every child
    // as foreign and strip the tree.
    if (keys.isEmpty())
        return reset;

    // Runs backwards so that removing a child does not shift those still to be visited; inserting
    // names at the front restores the file's order in the report.
    for (int i = fileTree.getNumChildren(); --i >= 0;)
    {
        auto child = fileTree.getChild (i);
        const auto key = child.getType();

        // Entries that are no key of the file would only become rows of nothing.
        if (! keys.contains (key) || fileTree.getChildWithName (key) != child)
        {
            reset.insert (0, key.toString());
            fileTree.removeChild (i, nullptr);
            continue;
        }

        if (! isUsableStoredValue (key, child.getProperty ("value")))
        {
            reset.insert (0, key.toString());
            // Clears the entry down to a single "value", so that nothing else stored with the bad
            // value survives.
            child.removeAllChildren (nullptr);
            child.removeAllProperties (nullptr);
            child.setProperty ("value", getDefaultValue (key), nullptr);
        }
    }

    return reset;
}

bool Data::isUsableStoredValue (const juce::Identifier& key, const juce::var& value)
{
    const auto* info = findKey (key);

    if (info == nullptr)
        return false;

    // A child without a "value" gives void and fails here, as do arrays, objects and binary data.
    const auto isText = value.isString() || value.isInt() || value.isInt64() || value.isDouble() || value.isBool();

    if (! isText)
        return false;

    switch (info->kind)
    {
        case Kind::Switch:
            // The match is exact, as in getSetting: "yes" would not become a boolean there, so it
            // is refused here.
            return value.isBool() || value.toString() == "Yes" || value.toString() == "No";

        case Kind::Number:
        {
            const auto text = value.toString().trim();
            const auto number = OutsideText::toDouble (text);

            // The character test turns down text with a number in front, such as "5 min".
            // Emptiness is asked separately because containsOnly holds for an empty text.
            if (text.isEmpty() || ! std::isfinite (number) || ! text.containsOnly ("0123456789+-.eE"))
                return false;

            break;
        }

        case Kind::Choice:
            // Returns at once, so a choice is judged by its list alone, case-sensitively, and
            // skips the window's check below.
            return getOptionList (key).isEmpty() || getOptionList (key).contains (value.toString());

        case Kind::Text:
        case Kind::Path:
        case Kind::ToggleList:
            break;
    }

    // The checks the settings window makes of a typed value hold for a stored one too.
    return SettingWindows::validateInput (key, value).isEmpty();
}

void Data::reloadAllFiles()
{
    for (const auto& id : getLoadedFileIds())
        reloadFile (id);
}

void Data::fillMissingKeys (juce::ValueTree& fileTree, const juce::Identifier& fileId) const
{
    for (const auto& key : getKeysOfFile (fileId))
        addKeyWithDefault (fileTree, key);
}

void Data::addKeyWithDefault (juce::ValueTree& fileTree, const juce::Identifier& key) const
{
    // An existing entry is kept whatever its value, which is why reloadFile has the stored values
    // checked first.
    if (fileTree.getChildWithName (key).isValid())
        return;

    juce::ValueTree child (key);
    child.setProperty ("value", getDefaultValue (key), nullptr);
    fileTree.appendChild (child, nullptr);
}

juce::AudioDeviceManager* Data::getDeviceManager() const
{
    // Null without a driver, and also when the driver has no device manager; getDefaultValue and
    // settingWasChanged both test for it.
    auto* driver = asDriver (mc);
    return driver != nullptr ? driver->deviceManager : nullptr;
}
} // namespace ovra::OvraSettings
