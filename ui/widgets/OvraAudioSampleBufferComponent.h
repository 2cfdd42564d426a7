#pragma once

#include "ui/widgets/AudioSampleBufferComponentBase.h"

namespace ovra
{
/** The audio-file display of the framework: its file dialog opens in the "AudioFiles" folder, and
    it takes internal drags whose description is a valid audio-file pool reference (an absolute
    one only while its file exists). The concrete displays bind it to their source. */
class OvraAudioSampleBufferComponent : public AudioSampleBufferComponentBase
{
public:
    using AudioSampleBufferComponentBase::AudioSampleBufferComponentBase;

    juce::File getDefaultDirectory() const override;
    bool isInterestedInDragSource (const SourceDetails& details) override;
    /** Loads an accepted pool reference into the source by its text; the highlight goes. */
    void itemDropped (const SourceDetails& details) override;

    /** The reference text of an accepted drag description, empty when it is refused. */
    static juce::String getDroppedReference (const SourceDetails& details);
};
} // namespace ovra
