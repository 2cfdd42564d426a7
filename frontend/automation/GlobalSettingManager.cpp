/*
 * Loads the plug-in's settings from XML files, holds them while it runs and writes them back on
 * destruction. Values arrive in two steps: the constructor reads the device file, then
 * restoreGlobalSettings reads the general file and settles whether the samples are there. A change
 * of the scale factor goes straight to the listeners, which are held weakly so that an editor may
 * vanish without deregistering.
 */
#include "frontend/automation/GlobalSettingManager.h"

#include "frontend/files/FrontendHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"

namespace ovra
{
namespace
{
const juce::Identifier globalSettings ("GLOBAL_SETTINGS");
} // namespace

GlobalSettingManager::GlobalSettingManager()
{
    // A missing or unreadable file gives null, and the initial values of the fields then stand.
    if (auto xml = juce::parseXML (getDeviceSettingsFile()))
    {
        scaleFactor = (float) xml->getDoubleAttribute ("SCALE_FACTOR", 1.0);
        useOpenGL = xml->getBoolAttribute ("OPEN_GL", false);
    }
}

GlobalSettingManager::~GlobalSettingManager()
{
    scaleFactorListeners.clear();

    if (! saveSettingsAsXml())
        juce::Logger::writeToLog ("The settings could not be written to " + getGeneralSettingsFile().getFullPathName() + ".");
}

GlobalSettingManager::ScaleFactorListener::~ScaleFactorListener()
{
    // From here on the weak references to this listener read null, which is how setScaleFactor
    // skips it and finds its entry to drop.
    masterReference.clear();
}

void GlobalSettingManager::addScaleFactorListener (ScaleFactorListener* l)
{
    if (l != nullptr && ! scaleFactorListeners.contains (l))
        scaleFactorListeners.add (l);
}

void GlobalSettingManager::removeScaleFactorListener (ScaleFactorListener* l)
{
    scaleFactorListeners.removeAllInstancesOf (l);
}

void GlobalSettingManager::setScaleFactor (float newScaleFactor)
{
    if (newScaleFactor == scaleFactor)
        return;

    // Stored before anyone is told: a listener that asks for the factor gets the new one, and one
    // that sets the same factor again returns at once instead of starting another round.
    scaleFactor = newScaleFactor;

    // A listener may go away while it is told (an editor closing): work on a copy and drop the
    // dead entries afterwards.
    const auto listeners = scaleFactorListeners;

    // Each reference is resolved just before its call, so a listener destroyed by an earlier one
    // in this loop is skipped.
    for (auto& l : listeners)
        if (auto* listener = l.get())
            listener->setGlobalScaleFactor (newScaleFactor);

    scaleFactorListeners.removeIf ([] (const auto& l) { return l.get() == nullptr; });
}

juce::File GlobalSettingManager::getGeneralSettingsFile()
{
    return FrontendHandler::getAppDataDirectory().getChildFile ("GeneralSettings.xml");
}

juce::File GlobalSettingManager::getDeviceSettingsFile()
{
    return FrontendHandler::getAppDataDirectory().getChildFile ("DeviceSettings.xml");
}

void GlobalSettingManager::restoreGlobalSettings (MainController& mc)
{
    auto& handler = mc.getSampleManager().getFileHandler();
    auto xml = juce::parseXML (getGeneralSettingsFile());

    if (xml != nullptr && xml->hasTagName (globalSettings.toString()))
    {
        diskMode = xml->getIntAttribute ("DISK_MODE", 0);
        // Replaces the factor the constructor took from the device file; without the attribute it
        // becomes 1.0.
        scaleFactor = (float) xml->getDoubleAttribute ("SCALE_FACTOR", 1.0);
        voiceAmountMultiplier = xml->getIntAttribute ("VOICE_AMOUNT_MULTIPLIER", 2);
        midiChannels = xml->getIntAttribute ("MIDI_CHANNELS", 1);
        samplesFound = xml->getBoolAttribute ("SAMPLES_FOUND", false);
    }

    // Without a settings file (a first start) the samples are checked too: taking them as found
    // would let an instrument without its samples play silence without a word.
    if (samplesFound)
        handler.setSamplesFound (true);
    else
        handler.checkAllSampleReferences();

    // Takes over the handler's result, which the destructor then stores: once found, the next
    // start skips the check.
    samplesFound = handler.areSamplesFound();
}

std::unique_ptr<juce::XmlElement> GlobalSettingManager::createSettingsXml() const
{
    auto xml = std::make_unique<juce::XmlElement> (globalSettings);
    xml->setAttribute ("DISK_MODE", diskMode);
    xml->setAttribute ("SCALE_FACTOR", (double) scaleFactor);
    xml->setAttribute ("VOICE_AMOUNT_MULTIPLIER", voiceAmountMultiplier);
    xml->setAttribute ("MIDI_CHANNELS", midiChannels);
    xml->setAttribute ("SAMPLES_FOUND", samplesFound);
    xml->setAttribute ("OPEN_GL", useOpenGL);
    return xml;
}

bool GlobalSettingManager::saveSettingsAsXml() const
{
    const auto file = getGeneralSettingsFile();
    juce::TemporaryFile temp (file);

    // The old file is replaced only after the temporary one was written completely; if writing
    // fails, the second step does not run.
    return createSettingsXml()->writeTo (temp.getFile()) && temp.overwriteTargetFileWithTemporary();
}
} // namespace ovra
