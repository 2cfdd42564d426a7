#include "frontend/standalone/AudioProcessorDriver.h"

#include "devtools/DebugLogger.h"
#include "settings/DeviceSettingsFile.h"
#include "vq_core/main/MainController.h"

namespace ovra
{
AudioProcessorDriver::~AudioProcessorDriver()
{
    saveDeviceSettingsAsXml();
    deviceManager = nullptr;
    callback = nullptr;
}

std::unique_ptr<juce::XmlElement> AudioProcessorDriver::getDeviceSettingsXml()
{
    const auto file = getDeviceSettingsFile();

    if (! file.existsAsFile())
        return {};

    return juce::parseXML (file);
}

void AudioProcessorDriver::logDriverMessage (const juce::String& text)
{
    // The main controller is another base of the same processor; a driver that stands alone
    // (or whose controller is already gone) writes to the application's log.
    if (auto* mc = dynamic_cast<MainController*> (this))
        mc->getDebugLogger().logMessage (text);
    else
        juce::Logger::writeToLog (text);
}

void AudioProcessorDriver::initialiseWithDefaults()
{
    logDriverMessage ("Audio Driver Default Initialisation");

    const auto error = deviceManager->initialise (0, 2, nullptr, true);

    if (error.isNotEmpty())
        logDriverMessage ("Error initialising with default settings: " + error);
    else
        logDriverMessage ("... audio driver successfully initialised with default settings");
}

void AudioProcessorDriver::initialiseAudioDriver (const juce::XmlElement* deviceData)
{
    if (deviceManager == nullptr || callback == nullptr)
        return;

    if (deviceData != nullptr)
    {
        juce::String message ("Audio Driver Initialisation with Settings:  ");
        message << "\n\n" << "```xml\n" << deviceData->toString() << "```\n";
        logDriverMessage (message);
    }

    if (deviceData != nullptr && deviceData->hasTagName ("DEVICESETUP"))
    {
        const auto error = deviceManager->initialise (0, 2, deviceData, true, {}, nullptr);

        if (error.isNotEmpty() || deviceManager->getCurrentAudioDevice() == nullptr)
        {
            logDriverMessage ("Error initialising with stored settings: " + error);
            initialiseWithDefaults();
        }
        else
        {
            logDriverMessage ("... audio driver successfully initialised");
        }
    }
    else
    {
        initialiseWithDefaults();
    }

    callback->setProcessor (dynamic_cast<juce::AudioProcessor*> (this));
    deviceManager->addAudioCallback (callback);
    deviceManager->removeMidiInputDeviceCallback ({}, callback);
    deviceManager->addMidiInputDeviceCallback ({}, callback);
}

bool AudioProcessorDriver::saveDeviceSettingsAsXml()
{
    // A manager that never had a device chosen has nothing to store.
    if (deviceManager == nullptr || deviceManager->createStateXml() == nullptr)
        return false;

    const auto result = DeviceSettingsFile::save (*deviceManager, getDeviceSettingsFile());

    if (result.failed())
        juce::Logger::writeToLog (result.getErrorMessage());

    return result.wasOk();
}

void AudioProcessorDriver::setAudioDeviceType (const juce::String& typeName)
{
    if (deviceManager != nullptr)
        deviceManager->setCurrentAudioDeviceType (typeName, true);
}

juce::String AudioProcessorDriver::applySetup (const juce::AudioDeviceManager::AudioDeviceSetup& setup, const juce::String& what)
{
    const auto error = deviceManager->setAudioDeviceSetup (setup, true);

    if (error.isNotEmpty())
        logDriverMessage ("Error setting the " + what + ": " + error);

    return error;
}

juce::String AudioProcessorDriver::setCurrentSampleRate (double newSampleRate)
{
    if (deviceManager == nullptr)
        return "No audio device manager";

    auto setup = deviceManager->getAudioDeviceSetup();
    setup.sampleRate = newSampleRate;
    return applySetup (setup, "sample rate");
}

juce::String AudioProcessorDriver::setCurrentBlockSize (int newBlockSize)
{
    if (deviceManager == nullptr)
        return "No audio device manager";

    auto setup = deviceManager->getAudioDeviceSetup();
    setup.bufferSize = newBlockSize;
    return applySetup (setup, "buffer size");
}

juce::String AudioProcessorDriver::setAudioDevice (const juce::String& deviceName)
{
    if (deviceManager == nullptr)
        return "No audio device manager";

    auto setup = deviceManager->getAudioDeviceSetup();
    setup.outputDeviceName = deviceName;
    return applySetup (setup, "audio device");
}
} // namespace ovra
