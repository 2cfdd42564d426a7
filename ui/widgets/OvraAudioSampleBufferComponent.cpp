#include "ui/widgets/OvraAudioSampleBufferComponent.h"

#include "ui/widgets/AudioDisplayServices.h"

namespace ovra
{
juce::File OvraAudioSampleBufferComponent::getDefaultDirectory() const
{
    return AudioDisplayServices::getAudioFilesFolder();
}

juce::String OvraAudioSampleBufferComponent::getDroppedReference (const SourceDetails& details)
{
    return AudioDisplayServices::readDragReference (details.description);
}

bool OvraAudioSampleBufferComponent::isInterestedInDragSource (const SourceDetails& details)
{
    return getDroppedReference (details).isNotEmpty();
}

void OvraAudioSampleBufferComponent::itemDropped (const SourceDetails& details)
{
    juce::ignoreUnused (getDroppedReference (details));
}
} // namespace ovra
