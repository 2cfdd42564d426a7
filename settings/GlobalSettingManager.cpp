#include "settings/GlobalSettingManager.h"

#include "frontend/files/FrontendHandler.h"
#include "settings/OvraSettings.h"
#include "settings/OvraSettingsData.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/util/SafeFiles.h"

#include <cmath>
#include <cstdlib>

namespace ovra
{
namespace
{
const juce::Identifier globalSettings ("GLOBAL_SETTINGS");

/** Reads the attributes of one settings file: a missing attribute gives its default quietly, one
    of the wrong type or out of range gives its default and a report naming file and attribute. */
struct AttributeReader
{
    const juce::XmlElement& xml;
    juce::String fileName;
    juce::StringArray& reports;

    static juce::String shortened (const juce::String& text)
    {
        return text.length() > 40 ? text.substring (0, 40) + "..." : text;
    }

    void refuse (const juce::String& name, const juce::String& text, const juce::String& expected, const juce::String& fallback)
    {
        reports.add (fileName + ": the attribute " + name + " (\"" + shortened (text) + "\") is not " + expected
                     + "; " + fallback + " is used.");
    }

    /** A whole decimal number that fits, else nothing. */
    static bool parseInt (const juce::String& text, int& result)
    {
        const auto t = text.trim();
        const auto digits = t.startsWithChar ('-') ? t.substring (1) : t;

        if (digits.isEmpty() || digits.length() > 9 || ! digits.containsOnly ("0123456789"))
            return false;

        result = t.getIntValue();
        return true;
    }

    int readInt (const char* name, int fallback, std::function<bool (int)> isValid, const juce::String& expected)
    {
        if (! xml.hasAttribute (name))
            return fallback;

        const auto text = xml.getStringAttribute (name);
        int value = 0;

        if (parseInt (text, value) && isValid (value))
            return value;

        refuse (name, text, expected, juce::String (fallback));
        return fallback;
    }

    double readDouble (const char* name, double fallback, double lower, double upper)
    {
        if (! xml.hasAttribute (name))
            return fallback;

        const auto text = xml.getStringAttribute (name);
        const auto utf8 = text.trim().toStdString();
        char* end = nullptr;
        const double value = std::strtod (utf8.c_str(), &end);
        const bool whole = ! utf8.empty() && end == utf8.c_str() + utf8.size();

        if (whole && std::isfinite (value) && value >= lower && value <= upper)
            return value;

        refuse (name, text, "a number from " + juce::String (lower) + " to " + juce::String (upper), juce::String (fallback));
        return fallback;
    }

    bool readBool (const char* name, bool fallback)
    {
        if (! xml.hasAttribute (name))
            return fallback;

        const auto text = xml.getStringAttribute (name).trim();

        if (text == "1" || text.equalsIgnoreCase ("true"))
            return true;

        if (text == "0" || text.equalsIgnoreCase ("false"))
            return false;

        refuse (name, text, "1 or 0", fallback ? "1" : "0");
        return fallback;
    }
};

/** The settings file's element, or null: missing quietly, refused or not the expected element
    with a report. */
/** Keeps a copy of a refused settings file for the user: only a regular file within the settings
    bound, read without blocking (a FIFO or device of that name would block or never end), and
    written through a temporary file, so a link at the copy's name is replaced, not followed.
    Returns the sentence for the report. */
juce::String keepRefusedFile (const juce::File& file, const juce::File& kept)
{
    juce::MemoryBlock data;

    if (const auto r = SafeFiles::readBytes (file, data, OvraSettings::maxSettingsFileBytes); r.failed())
        return " It is not kept (" + r.getErrorMessage() + ").";

    juce::TemporaryFile temp (kept);

    if (temp.getFile().replaceWithData (data.getData(), data.getSize()) && temp.overwriteTargetFileWithTemporary())
        return " It is kept as " + kept.getFileName() + ".";

    return " It could not be kept as " + kept.getFileName() + ".";
}

std::unique_ptr<juce::XmlElement> readFile (const juce::File& file, const juce::String& rootTag, juce::StringArray& reports)
{
    auto result = juce::Result::ok();
    auto xml = OvraSettings::readSettingsXml (file, result);

    if (result.failed())
    {
        reports.add (file.getFileName() + " was refused (" + result.getErrorMessage() + "); the default settings are used.");
        return {};
    }

    if (xml != nullptr && ! xml->hasTagName (rootTag))
    {
        reports.add (file.getFileName() + " holds no " + rootTag + " element; the default settings are used.");
        return {};
    }

    return xml;
}
} // namespace

GlobalSettingManager::GlobalSettingManager()
{
    // Made here, on the constructing thread, so that a posted notification from the scripting
    // thread only ever reads the shared pointer.
    juce::WeakReference<GlobalSettingManager> self (this);
    juce::ignoreUnused (self);

    if (auto xml = readFile (getDeviceSettingsFile(), "DEVICESETUP", pendingReports))
    {
        AttributeReader read { *xml, getDeviceSettingsFile().getFileName(), pendingReports };
        scaleFactor.store ((double) (float) read.readDouble ("SCALE_FACTOR", 1.0, minScaleFactor, maxScaleFactor));
        useOpenGL = read.readBool ("OPEN_GL", false);
    }
}

GlobalSettingManager::~GlobalSettingManager()
{
    saveSettings();
    masterReference.clear();
    scaleFactorListeners.clear();
    settingsData.reset();

    for (const auto& r : pendingReports)
        juce::Logger::writeToLog (r);
}

GlobalSettingManager::ScaleFactorListener::~ScaleFactorListener()
{
    masterReference.clear();
}

void GlobalSettingManager::setSettingsObject (std::unique_ptr<OvraSettings::Data> newData)
{
    settingsData = std::move (newData);
}

void GlobalSettingManager::addScaleFactorListener (ScaleFactorListener* l)
{
    if (l != nullptr && ! scaleFactorListeners.contains (l))
        scaleFactorListeners.add (l);
}

void GlobalSettingManager::removeScaleFactorListener (ScaleFactorListener* l)
{
    for (int i = scaleFactorListeners.size(); --i >= 0;)
        if (scaleFactorListeners.getReference (i) == l)
            scaleFactorListeners.remove (i);
}

void GlobalSettingManager::setGlobalScaleFactor (double newScaleFactor, juce::NotificationType notification)
{
    // A NaN or infinite zoom would give the interface no size at all.
    if (! std::isfinite (newScaleFactor))
        return;

    if (scaleFactor.exchange (newScaleFactor) == newScaleFactor)
        return;

    if (notification == juce::sendNotificationSync)
    {
        tellListeners ((float) newScaleFactor);
        return;
    }

    juce::WeakReference<GlobalSettingManager> ref (this);

    juce::MessageManager::callAsync ([ref, newScaleFactor]
    {
        if (auto* manager = ref.get())
            manager->tellListeners ((float) newScaleFactor);
    });
}

void GlobalSettingManager::tellListeners (float newScaleFactor)
{
    // A listener may remove another (or itself) while it is told: the one removed is not told
    // any more, and the others keep their turn.
    const auto listeners = scaleFactorListeners;

    for (const auto& entry : listeners)
        if (auto* l = entry.get())
            if (scaleFactorListeners.contains (l))
                l->scaleFactorChanged (newScaleFactor);
}

juce::File GlobalSettingManager::getGlobalSettingsFile (const juce::Identifier& settingFileId)
{
    if (settingFileId == OvraSettings::SettingFiles::AudioSettings || settingFileId == OvraSettings::SettingFiles::MidiSettings)
        return getDeviceSettingsFile();

    if (settingFileId == OvraSettings::SettingFiles::GeneralSettings)
        return getGeneralSettingsFile();

    // What the settings window saves beside the global settings, so that it is there at the next start.
    if (settingFileId == OvraSettings::SettingFiles::OtherSettings)
        return FrontendHandler::getAppDataDirectory().getChildFile ("OtherSettings.xml");

    return {};
}

juce::File GlobalSettingManager::getGeneralSettingsFile()
{
    return FrontendHandler::getAppDataDirectory().getChildFile ("GeneralSettings.xml");
}

juce::File GlobalSettingManager::getDeviceSettingsFile()
{
    return FrontendHandler::getAppDataDirectory().getChildFile ("DeviceSettings.xml");
}

void GlobalSettingManager::report (MainController* mc, const juce::String& text)
{
    if (mc != nullptr)
        mc->getConsoleHandler().writeToConsole (text);
    else
        juce::Logger::writeToLog (text);
}

void GlobalSettingManager::restoreGlobalSettings (MainController& mc)
{
    for (const auto& r : pendingReports)
        report (&mc, r);

    pendingReports.clear();

    juce::StringArray reports;
    const auto file = getGeneralSettingsFile();
    auto xml = readFile (file, globalSettings.toString(), reports);

    if (! reports.isEmpty())
    {
        // The file is written again at the end; the refused one is kept beside it for the user.
        const auto kept = file.getSiblingFile ("GeneralSettings.refused.xml");
        reports.set (0, reports[0] + keepRefusedFile (file, kept));
    }

    for (const auto& r : reports)
        report (&mc, r);

    if (xml != nullptr)
        applySettings (*xml, file.getFileName(), mc);

    // The settings data read its files when it was made; what they hold takes effect here, with
    // the rest of what the instance restores at its start.
    if (settingsData != nullptr)
        settingsData->applyStoredSettings();

    // Checked on every load, with or without a settings file: "SAMPLES_FOUND" is written by
    // whichever instance ended last (a host's scan included), so it says nothing about the sample
    // folder as it is now.
    auto& handler = mc.getSampleManager().getFileHandler();
    handler.checkAllSampleReferences();
    samplesFound = handler.areSamplesFound();
}

void GlobalSettingManager::applySettings (const juce::XmlElement& xml, const juce::String& fileName, MainController& mc)
{
    juce::StringArray reports;
    AttributeReader read { xml, fileName, reports };

    diskMode = read.readInt ("DISK_MODE", 0, [] (int v) { return v == 0 || v == 1; }, "0 or 1");
    scaleFactor.store (read.readDouble ("SCALE_FACTOR", 1.0, minScaleFactor, maxScaleFactor));
    midiChannels = read.readInt ("MIDI_CHANNELS", 1, [] (int v) { return juce::isPositiveAndNotGreaterThan (v, maxMidiChannelWord); },
                                 "a channel set from 0 to " + juce::String (maxMidiChannelWord));
    voiceAmountMultiplier = read.readInt ("VOICE_AMOUNT_MULTIPLIER", 2, [] (int v) { return v == 1 || v == 2 || v == 4 || v == 8; },
                                          "1, 2, 4 or 8");
    useOpenGL = read.readBool ("OPEN_GL", false);

    for (const auto& r : reports)
        report (&mc, r);

    mc.getSampleManager().setDiskMode (diskMode);

    if (auto* root = mc.getMainSynthChain())
        root->getMidiChannelFilter().setFromBitSet (midiChannels);
}

std::unique_ptr<juce::XmlElement> GlobalSettingManager::createSettingsXml() const
{
    auto xml = std::make_unique<juce::XmlElement> (globalSettings);
    xml->setAttribute ("DISK_MODE", diskMode);
    xml->setAttribute ("SCALE_FACTOR", scaleFactor.load());
    xml->setAttribute ("VOICE_AMOUNT_MULTIPLIER", voiceAmountMultiplier);
    xml->setAttribute ("MIDI_CHANNELS", midiChannels);
    xml->setAttribute ("SAMPLES_FOUND", samplesFound);
    xml->setAttribute ("OPEN_GL", useOpenGL);
    return xml;
}

bool GlobalSettingManager::saveSettings() const
{
    const auto file = getGeneralSettingsFile();
    file.getParentDirectory().createDirectory();

    juce::TemporaryFile temp (file);
    juce::XmlElement::TextFormat format;
    format.dtd = {};

    if (createSettingsXml()->writeTo (temp.getFile(), format) && temp.overwriteTargetFileWithTemporary())
        return true;

    juce::Logger::writeToLog ("The settings could not be written to " + file.getFullPathName() + "; the old file is kept.");
    return false;
}
} // namespace ovra
