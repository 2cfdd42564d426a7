#pragma once

#include "settings/GlobalSettingManager.h"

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

    /** "DeviceSettings.xml" of the application-data folder through the bounded reader; null when
        it is missing, refused or does not parse. */
    static std::unique_ptr<juce::XmlElement> getSettings();

    /** Bit i set when the i-th device of juce::MidiInput::getAvailableDevices is an enabled input
        of the device manager; empty without a device manager. */
    juce::BigInteger getMidiInputState() const;

    /** Back to the default devices (no inputs, two outputs), keeping the enabled MIDI inputs.
        Nothing without a device manager. */
    void resetToDefault();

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

/** The device's output channel names two at a time ("Output 1 + 2"); an odd last name stays
    alone. Entry k stands for the outputs 2k and 2k + 1. Empty for no device. */
juce::StringArray getChannelPairs (juce::AudioIODevice* device);

/** Those of 44100, 48000, 88200, 96000, 176400 and 192000 the device offers exactly. */
juce::Array<double> getUsableSampleRates (juce::AudioIODevice* device);

/** The device's buffer sizes, cut down to the powers of two from 64 to 1024 when it offers more
    than 7 sizes and at least 3 of those; then its current and default sizes, sorted. */
juce::Array<int> getUsableBufferSizes (juce::AudioIODevice* device);
} // namespace ovra
