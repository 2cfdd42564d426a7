#include "scripting/components/displays/ScriptAudioFileBufferComponent.h"

namespace ovra
{
ScriptAudioFileBufferComponent::UpdateHandler::UpdateHandler (ScriptAudioFileBufferComponent& d, AudioFile* file)
    : display (d), audioFile (file)
{
    display.addAreaListener (this);

    if (audioFile != nullptr)
        audioFile->addListener (this);

    contentChanged();
}

ScriptAudioFileBufferComponent::UpdateHandler::~UpdateHandler()
{
    display.removeAreaListener (this);

    if (audioFile != nullptr)
        audioFile->removeListener (this);
}

void ScriptAudioFileBufferComponent::UpdateHandler::contentChanged()
{
    const auto content = audioFile != nullptr ? audioFile->getBuffer() : AudioFile::RefCountedBuffer::Ptr();

    if (content == nullptr || content->isEmpty)
    {
        display.setAudioSampleBuffer (nullptr, {});
        // Hides the play area, which would otherwise stay where the last file had it.
        display.setRange ({});
        return;
    }

    // The whole audio with the range inside it; the buffer object keeps the samples alive for as
    // long as the display and its thumbnail show them.
    display.setAudioSampleBuffer (&content->all, content->reference, content.get());
    display.setRange (content->range);
}

void ScriptAudioFileBufferComponent::UpdateHandler::playbackPositionChanged (double position)
{
    display.setPlaybackPosition (position);
}

void ScriptAudioFileBufferComponent::UpdateHandler::rangeChanged (AudioDisplayComponent*, int)
{
    auto* area = display.getSampleArea (0);

    if (audioFile == nullptr || area == nullptr)
        return;

    const auto range = area->getSampleRange();

    // A range of no samples would clear the file's audio without a word: the file keeps its
    // range and the play area goes back to it.
    if (range.isEmpty())
    {
        contentChanged();
        return;
    }

    lastRange = range;
    audioFile->setRange (range.getStart(), range.getEnd());
}

ScriptAudioFileBufferComponent::ScriptAudioFileBufferComponent (AudioFile* file) : OvraAudioSampleBufferComponent (nullptr)
{
    updater = std::make_unique<UpdateHandler> (*this, file);
}

ScriptAudioFileBufferComponent::~ScriptAudioFileBufferComponent() { updater.reset(); }

void ScriptAudioFileBufferComponent::loadFile (const juce::String& pathOrReference)
{
    if (auto* file = getAudioFile())
        file->loadFile (pathOrReference);
}

void ScriptAudioFileBufferComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    if (auto* file = getAudioFile())
        file->loadFile ({});
}
} // namespace ovra
