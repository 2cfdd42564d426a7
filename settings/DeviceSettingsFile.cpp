/*
 * Checks for a missing state before it touches the file, so an existing one stays as it is, and
 * turns either failure into a sentence that the caller can show.
 */
#include "settings/DeviceSettingsFile.h"

#include "vq_core/util/ReplaceFileWithText.h"

namespace ovra::DeviceSettingsFile
{
juce::Result save (const juce::AudioDeviceManager& manager, const juce::File& file)
{
    const auto xml = manager.createStateXml();

    if (xml == nullptr)
        return juce::Result::fail ("There is no audio device state to save yet.");

    if (! replaceFileWithText (file, xml->toString (juce::XmlElement::TextFormat())))
        return juce::Result::fail ("The device settings could not be written to " + file.getFullPathName() + ".");

    return juce::Result::ok();
}
} // namespace ovra::DeviceSettingsFile
