#pragma once

#include "frontend/automation/GlobalSettingManager.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace ovra
{
/** The audio-device part of the plug-in's processor. Inside a host it has neither device manager
    nor player and does nothing; in the standalone application the standalone processor hands it
    the device manager and the player it owns, and the driver opens the device from
    "DeviceSettings.xml" or with defaults, reports every step to the debug logger and writes the
    device state back when it goes. Message thread only. */
class AudioProcessorDriver : public GlobalSettingManager
{
public:
    AudioProcessorDriver() = default;

    /** Writes the device state to "DeviceSettings.xml" when there is a device manager, then
        forgets the device manager and the player (both belong to the standalone processor). */
    ~AudioProcessorDriver() override;

    /** "DeviceSettings.xml" of the application-data folder, parsed; null when it is missing or
        does not parse. */
    static std::unique_ptr<juce::XmlElement> getDeviceSettingsXml();

    /** Opens the device from the stored setup (a "DEVICESETUP" tree; may be null) or, when that
        fails or there is none, with the default devices (no inputs, two outputs), then connects
        the player to this processor and to every MIDI input. Failures are only logged; the player
        is connected in every case. */
    void initialiseAudioDriver (const juce::XmlElement* deviceData);

    /** Writes the device manager's state, when there is one, as "DeviceSettings.xml" (UTF-8).
        False when nothing was written. */
    bool saveDeviceSettingsAsXml();

    /** Selects a device type of the device manager by name. */
    void setAudioDeviceType (const juce::String& typeName);

    /** Change one field of the current device setup and apply it as the user's choice. They
        return the device manager's error text (empty on success) and log it. */
    juce::String setCurrentSampleRate (double newSampleRate);
    juce::String setCurrentBlockSize (int newBlockSize);
    juce::String setAudioDevice (const juce::String& deviceName);

    /** The standalone processor's device manager and player; null inside a host. */
    juce::AudioDeviceManager* deviceManager = nullptr;
    juce::AudioProcessorPlayer* callback = nullptr;

    /** To the debug logger of the main controller this driver belongs to. */
    void logDriverMessage (const juce::String& text);

private:
    juce::String applySetup (const juce::AudioDeviceManager::AudioDeviceSetup& setup, const juce::String& what);

    /** Default devices, no inputs and two outputs, with its two log lines. */
    void initialiseWithDefaults();

    JUCE_DECLARE_NON_COPYABLE (AudioProcessorDriver)
};
} // namespace ovra
