#include "settings/DeviceSettingsFile.h"

namespace ovra::DeviceSettingsFile
{
juce::Result save (const juce::AudioDeviceManager& manager, const juce::File& file)
{
    const auto xml = manager.createStateXml();

    if (xml == nullptr)
        return juce::Result::fail ("There is no audio device state to save yet.");

    juce::TemporaryFile temp (file);

    if (! xml->writeTo (temp.getFile(), juce::XmlElement::TextFormat()) || ! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The device settings could not be written to " + file.getFullPathName() + ".");

    return juce::Result::ok();
}
} // namespace ovra::DeviceSettingsFile
