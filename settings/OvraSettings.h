#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
/** Stateless helpers of the settings: display names of keys, the MIDI channel list, the names of
    output channel pairs and setting files read into value trees. Any thread but the audio thread
    (they allocate). */
namespace OvraSettings
{
/** "GlobalScriptPath" -> "Global Script Path": a blank before every capital that does not follow
    a capital, so runs of capitals stay together ("AppGroupID" -> "App Group ID"). Taking the
    blanks out gives the key back. */
juce::String getDisplayName (const juce::String& keyOrFileId);

/** "All channels", then "Channel 1" ... "Channel 16". */
juce::StringArray getChannelNames();

/** The tree of a setting file's XML. The stored audio-device state ("DEVICESETUP") read for the
    audio or MIDI settings becomes an empty tree of that id: those keys come from the live device.
    Any other element is taken as it is, whatever its type. */
juce::ValueTree convertFromXml (const juce::XmlElement& xml, const juce::Identifier& fileId);

/** The XML of a deep copy of one setting file's tree; the project settings leave out the sample
    redirection, which lives in a link file in the sample folder. Null for an invalid tree. */
std::unique_ptr<juce::XmlElement> convertToXml (const juce::ValueTree& fileTree);

/** The largest settings file that is read (or, refused, kept as a copy): settings files are small. */
constexpr juce::int64 maxSettingsFileBytes = 1024 * 1024;

/** A setting file read through the bounded XML reader (settings files are small: larger ones are
    refused). Null with the reason when the file is missing, too large, refused or not XML. */
std::unique_ptr<juce::XmlElement> readSettingsXml (const juce::File& file, juce::Result& result);

/** readSettingsXml, converted; an invalid tree when it gives no element. */
juce::ValueTree loadFromFile (const juce::File& file, const juce::Identifier& fileId);

/** "Output 1" and "Output 2" -> "Output 1 + 2": the names split at the last blank of their
    common (case-insensitive) start. */
juce::String getChannelPairName (const juce::String& a, const juce::String& b);

/** The name of the output pair that holds the device's highest active output channel; empty
    without a device, without an active output or when that pair is not in the device's list. */
juce::String getCurrentOutputName (juce::AudioIODevice* device);

/** Replaces the file with the text, every line end written as CR LF, through a temporary file
    that is moved into place (the folder is made when missing), so a failed write keeps the old
    file. The reason on failure. */
juce::Result writeTextWithCrLf (const juce::File& target, const juce::String& text);

/** The value's text read as a number (its leading number, 0 when there is none) lies in
    lower <= number < upper. NaN and infinities fail; denormals count as 0. */
bool isInRange (const juce::var& value, double lower, double upper);
} // namespace OvraSettings
} // namespace ovra
