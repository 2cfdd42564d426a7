#pragma once

#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
class MainController;

namespace OvraSettings
{
/** The setting files of the framework's settings, in order of declaration. */
namespace SettingFiles
{
extern const juce::Identifier ProjectSettings;
extern const juce::Identifier UserSettings;
extern const juce::Identifier CompilerSettings;
extern const juce::Identifier GeneralSettings;
extern const juce::Identifier AudioSettings;
extern const juce::Identifier MidiSettings;
extern const juce::Identifier ScriptingSettings;
extern const juce::Identifier OtherSettings;
extern const juce::Identifier DocSettings;
} // namespace SettingFiles

/** The keys whose value the plug-in itself asks for (the full table is in the .cpp); the four
    the engine core reads are GlobalSettingGetters::Keys. */
namespace SettingKeys
{
extern const juce::Identifier Name;
extern const juce::Identifier Version;
extern const juce::Identifier GlobalScriptPath;
extern const juce::Identifier EnableDebugMode;
extern const juce::Identifier DocRepository;
extern const juce::Identifier OvraPath;
extern const juce::Identifier Company;
extern const juce::Identifier MidiChannels;
extern const juce::Identifier MidiInput;
extern const juce::Identifier Driver;
extern const juce::Identifier Device;
extern const juce::Identifier Output;
extern const juce::Identifier Samplerate;
extern const juce::Identifier BufferSize;
extern const juce::Identifier CustomNodePath;
extern const juce::Identifier LinkExpansionsToProject;
extern const juce::Identifier AudioThreadGuardEnabled;
} // namespace SettingKeys

/** The framework's developer and device settings: a tree "SettingRoot" with one child per loaded
    setting file and one child per key below it, whose "value" holds the setting. It knows every
    key's file, default and option list. In the plug-in only OtherSettings (kept in
    "OtherSettings.xml" in the application-data folder), and the empty AudioSettings and
    MidiSettings (their keys come from the live device) are loaded; every other key answers with
    its default.

    Built by the plug-in's processor once its main controller exists, owned by the global settings
    manager. The settings windows write the tree on the message thread; getSetting is read by
    script processors while they are built and before they compile. */
class Data : public SafeChangeBroadcaster
{
public:
    /** mc must also be the plug-in's AudioProcessorDriver for the device keys (without one they
        answer as without a device). */
    explicit Data (MainController* mc);
    ~Data() override;

    /** The value in the first loaded file that has the key ("Yes" and "No", exactly, become
        booleans), else the key's default unchanged. */
    juce::var getSetting (const juce::Identifier& key) const;

    /** The key's default; void for keys without one and for identifiers that are no key. */
    juce::var getDefaultValue (const juce::Identifier& key) const;

    static juce::StringArray getOptionList (const juce::Identifier& key);
    static bool isPathKey (const juce::Identifier& key);
    static bool isToggleListKey (const juce::Identifier& key);
    /** OtherSettings, AudioSettings, MidiSettings. */
    static juce::Array<juce::Identifier> getLoadedFileIds();
    /** The keys of a setting file in table order; empty for the device files and unknown ids. */
    static juce::Array<juce::Identifier> getKeysOfFile (const juce::Identifier& fileId);

    /** Rebuilds one setting file's tree from its file and puts it last in the root. A file that is
        missing, refused by the bounded reader, no XML or the tree of another id gives the empty
        tree of its id (a refused or broken file is reported on the console); stored values that
        cannot be used are replaced by their defaults (holdStoredValues, one console line), and the
        missing keys are added with defaults. */
    void reloadFile (const juce::Identifier& fileId);

    /** Replaces the values of a file's tree that cannot be used (a switch that is neither "Yes"
        nor "No", a number that is no finite number or fails the settings window's check, a
        choice outside its options, a value that is no text) by the key's default, and removes
        entries that are no key of the file; returns the names of the keys it changed. */
    juce::StringArray holdStoredValues (juce::ValueTree& fileTree, const juce::Identifier& fileId) const;
    static bool isUsableStoredValue (const juce::Identifier& key, const juce::var& value);
    void reloadAllFiles();

    void fillMissingKeys (juce::ValueTree& fileTree, const juce::Identifier& fileId) const;
    void addKeyWithDefault (juce::ValueTree& fileTree, const juce::Identifier& key) const;

    juce::AudioDeviceManager* getDeviceManager() const;

    /** The main controller the settings belong to (its console takes the settings' reports); may
        be null. */
    MainController* getMainController() const noexcept { return mc; }

    /** Carries a changed value into the running engine: the auto-saver, the audio-thread guard,
        the code-font broadcaster, the call-stack switch of the script processors, the debug
        logger, the root chain's MIDI channel filter, the audio device (only with a device
        manager, so never inside a host), the custom-node include file and the link of the
        expansion folder. Keys without an effect (most) do nothing; the value itself is kept by
        the tree. For the changed key the new value counts, for every other key the stored one.
        A value that cannot be used is reported on the console and changes nothing. Message
        thread. */
    void settingWasChanged (const juce::Identifier& key, const juce::var& newValue);

    /** Carries every stored value of the loaded files into the engine as settingWasChanged does
        for a changed one, so that an instance starts with what the user saved and not with the
        engine's own defaults (in the plug-in: the auto-saver and the audio-thread guard). The
        device files list no keys: the device opens with its own stored state. Message thread. */
    void applyStoredSettings();

    /** The key's help text in markdown: "### " and its display name, then its fixed lines, each
        ending in "\n". Empty for keys without one and identifiers that are no key. Any thread. */
    static juce::String getHelpText (const juce::Identifier& key);

    juce::ValueTree data { "SettingRoot" };

private:
    void report (const juce::String& line) const;

    MainController* const mc;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Data)
};
} // namespace OvraSettings
} // namespace ovra
