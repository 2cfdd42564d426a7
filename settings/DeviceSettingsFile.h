#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace ovra
{
/** The stored audio-device state, "DeviceSettings.xml" in the application-data folder. */
namespace DeviceSettingsFile
{
inline const juce::String fileName { "DeviceSettings.xml" };

/** Writes the device manager's state (its "DEVICESETUP" tree, UTF-8, no document type) to the
    file: into a temporary file beside it first, moved into place only once written, so a failed
    write keeps the old file. Fails, with a sentence that names the file, when nothing could be
    written or the manager has no state yet (no device was ever chosen or opened). Message
    thread. */
juce::Result save (const juce::AudioDeviceManager& manager, const juce::File& file);
} // namespace DeviceSettingsFile
} // namespace ovra
