/*
 * Opens, changes and stores the standalone application's audio device through two borrowed
 * pointers, the device manager and the player. Most methods check the device manager first and do
 * nothing or return an empty or error value without it, which is the normal case inside a host.
 * Start-up runs through initialiseAudioDriver, which tries the stored setup, falls back to
 * defaults and then connects the player. Later changes copy the current setup, alter one field and
 * pass it through applySetup. The free functions at namespace level turn what a device offers into
 * short lists to choose from.
 */
#include "settings/AudioProcessorDriver.h"

#include "devtools/DebugLogger.h"
#include "settings/DeviceSettingsFile.h"
#include "settings/OvraSettings.h"
#include "vq_core/main/MainController.h"

namespace ovra
{
AudioProcessorDriver::~AudioProcessorDriver()
{
    // Has to run before the pointers are cleared, since saving without a device manager returns
    // false and writes nothing. Clearing them deletes nothing, as neither object is owned here.
    saveDeviceSettingsAsXml();
    deviceManager = nullptr;
    callback = nullptr;
}

std::unique_ptr<juce::XmlElement> AudioProcessorDriver::getSettings()
{
    auto result = juce::Result::ok();
    auto xml = OvraSettings::readSettingsXml (getDeviceSettingsFile(), result);

    if (result.failed())
        juce::Logger::writeToLog (getDeviceSettingsFile().getFileName() + " was refused (" + result.getErrorMessage() + ").");

    return xml;
}

juce::BigInteger AudioProcessorDriver::getMidiInputState() const
{
    juce::BigInteger state;

    if (deviceManager == nullptr)
        return state;

    const auto devices = juce::MidiInput::getAvailableDevices();

    // With three inputs of which the first and third are enabled, bits 0 and 2 are set. A bit
    // means something only together with the device order at the time it was read.
    for (int i = 0; i < devices.size(); ++i)
        state.setBit (i, deviceManager->isMidiInputDeviceEnabled (devices[i].identifier));

    return state;
}

void AudioProcessorDriver::resetToDefault()
{
    if (deviceManager == nullptr)
        return;

    // Read before the device is reopened, so that the loop below puts back the inputs as they were
    // enabled beforehand.
    const auto state = getMidiInputState();
    const auto devices = juce::MidiInput::getAvailableDevices();

    deviceManager->initialise (0, 2, nullptr, true);

    // An empty state has the highest bit -1, so the loop does not run. Otherwise clear bits below
    // the highest are applied too: for bits 0 and 2, input 1 is switched off explicitly.
    for (int i = 0; i <= state.getHighestBit(); ++i)
    {
        const auto id = juce::isPositiveAndBelow (i, devices.size()) ? devices[i].identifier : juce::String();
        deviceManager->setMidiInputDeviceEnabled (id, state[i]);
    }
}

juce::StringArray getChannelPairs (juce::AudioIODevice* device)
{
    juce::StringArray pairs;

    if (device == nullptr)
        return pairs;

    const auto names = device->getOutputChannelNames();

    // Five names give the pairs 0 + 1 and 2 + 3, then name 4 alone; the bounds test keeps the last
    // step from reading past the end.
    for (int i = 0; i < names.size(); i += 2)
        pairs.add (i + 1 < names.size() ? OvraSettings::getChannelPairName (names[i], names[i + 1]) : names[i]);

    return pairs;
}

juce::Array<double> getUsableSampleRates (juce::AudioIODevice* device)
{
    juce::Array<double> usable;

    if (device == nullptr)
        return usable;

    const auto offered = device->getAvailableSampleRates();

    // The result follows this ascending list, whatever order the device reports its rates in.
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        if (offered.contains (rate))
            usable.add (rate);

    return usable;
}

juce::Array<int> getUsableBufferSizes (juce::AudioIODevice* device)
{
    juce::Array<int> sizes;

    if (device == nullptr)
        return sizes;

    sizes = device->getAvailableBufferSizes();

    // A device offering 32, 64, 96, 128, 192, 256, 384 and 512 has 8 sizes, 4 of them common, so
    // the list becomes 64, 128, 256, 512. With fewer than 3 common sizes the full list stays, so
    // an unusual device is not left with almost no choice.
    if (sizes.size() > 7)
    {
        juce::Array<int> common;

        for (const int size : { 64, 128, 256, 512, 1024 })
            if (sizes.contains (size))
                common.add (size);

        if (common.size() >= 3)
            sizes = common;
    }

    // Added after the cut, so the size in use can still be shown as selected. If 96 is current in
    // the example above, the sorted list is 64, 96, 128, 256, 512.
    sizes.addIfNotAlreadyThere (device->getCurrentBufferSizeSamples());
    sizes.addIfNotAlreadyThere (device->getDefaultBufferSize());
    sizes.sort();
    return sizes;
}

void AudioProcessorDriver::logDriverMessage (const juce::String& text)
{
    // The main controller is another base of the same processor; a driver that stands alone
    // (or whose controller is already gone) writes to the application's log.
    if (auto* mc = dynamic_cast<MainController*> (this))
        getDebugLogger (*mc).logMessage (text);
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

    // A tree with any other tag is logged above but not used; it leads to the defaults just as
    // null does.
    if (deviceData != nullptr && deviceData->hasTagName ("DEVICESETUP"))
    {
        const auto error = deviceManager->initialise (0, 2, deviceData, true, {}, nullptr);

        // An empty error text does not prove that a device is open, so the current device is
        // checked as well.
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

    // The player gets its processor before it is registered, so the first audio block already has
    // one to run. The cast goes sideways to another base of the same object and gives null if
    // there is none, which the player accepts as "no processor".
    callback->setProcessor (dynamic_cast<juce::AudioProcessor*> (this));
    deviceManager->addAudioCallback (callback);
    // The empty identifier stands for every enabled MIDI input. This method may run again on the
    // same manager, and JUCE would register the player a second time and deliver each message
    // twice, so the old registration is removed first.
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
    // The true marks the setup as the user's explicit choice, which is what makes it part of the
    // state that createStateXml returns for saving. Callers must have checked the device manager
    // for null.
    const auto error = deviceManager->setAudioDeviceSetup (setup, true);

    if (error.isNotEmpty())
        logDriverMessage ("Error setting the " + what + ": " + error);

    return error;
}

juce::String AudioProcessorDriver::setCurrentSampleRate (double newSampleRate)
{
    if (deviceManager == nullptr)
        return "No audio device manager";

    // Starting from the current setup keeps the device, the channels and the buffer size as they
    // are; only the changed field differs.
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
