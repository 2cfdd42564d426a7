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
    // Both sources load by reference text, so a pool item goes in as the pool names it.
    if (const auto reference = getDroppedReference (details); reference.isNotEmpty())
        loadFile (reference);

    itemDragExit (details);
}
} // namespace ovra
