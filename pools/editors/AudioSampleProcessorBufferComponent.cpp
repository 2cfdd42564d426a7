#include "pools/editors/AudioSampleProcessorBufferComponent.h"

#include "frontend/files/FrontendHandler.h"
#include "pools/AudioSampleProcessor.h"
#include "vq_core/processor/Processor.h"

namespace ovra
{
namespace
{
/** The owner of the shown samples handed to the display: a strong handle to their pool entry, since
    the thumbnail lets its channels go on its loading thread and only a handle's release ends an
    entry under its pool's list lock (with the pool's Removed message when it was the last). */
struct HeldEntry : public juce::ReferenceCountedObject
{
    explicit HeldEntry (const AudioSampleProcessor::Handle& h) : handle (h) {}

    AudioSampleProcessor::Handle handle;
};
} // namespace

/** What the display shows of the processor, read in one go under its file lock. */
struct AudioSampleProcessorBufferComponent::Shown
{
    const juce::AudioSampleBuffer* buffer = nullptr;
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> samplesOwner;
    juce::String reference;
    juce::Range<int> range, loop;
    bool loopEnabled = false;
};

AudioSampleProcessorBufferComponent::AudioSampleProcessorBufferComponent (Processor* p) : OvraAudioSampleBufferComponent (p)
{
    if (getAudioSampleProcessor() != nullptr)
        updateBuffer();

    if (p != nullptr)
    {
        SafeChangeBroadcaster::removeAllChangeListeners();
        p->addChangeListener (this);
        updateFromSource();
        repaint();
    }
}

AudioSampleProcessor* AudioSampleProcessorBufferComponent::getAudioSampleProcessor() const
{
    return dynamic_cast<AudioSampleProcessor*> (connectedSource.get());
}

juce::String AudioSampleProcessorBufferComponent::getReferenceFor (const juce::String& pathOrReference)
{
    if (juce::File::isAbsolutePath (pathOrReference))
        return FrontendHandler::getRelativeAudioFileReference (juce::File (pathOrReference));

    return pathOrReference;
}

AudioSampleProcessorBufferComponent::Shown AudioSampleProcessorBufferComponent::readProcessor() const
{
    Shown s;
    auto* asp = getAudioSampleProcessor();

    if (asp == nullptr)
        return s;

    // A load on another thread swaps the file under this lock; the entry keeps its samples alive
    // after the processor has moved on.
    const juce::ScopedLock sl (asp->getFileLock());

    if (auto* entry = asp->getLoadedFile().get())
    {
        s.buffer = &entry->data;

        // The same entry keeps its owner: every new holder's release would tell the pool Changed.
        auto* shown = dynamic_cast<HeldEntry*> (getSamplesOwner());
        s.samplesOwner = shown != nullptr && shown->handle.get() == entry ? shown : new HeldEntry (asp->getLoadedFile());
    }

    s.reference = asp->getFileName();
    s.range = asp->getRange();
    s.loop = asp->getLoopRange();
    s.loopEnabled = asp->isLoopEnabled();
    return s;
}

void AudioSampleProcessorBufferComponent::show (const Shown& s)
{
    setAudioSampleBuffer (s.buffer, s.buffer != nullptr ? s.reference : juce::String(), s.samplesOwner.get());
}

void AudioSampleProcessorBufferComponent::updateBuffer()
{
    const auto s = readProcessor();
    show (s);
    setRange (s.range);
}

void AudioSampleProcessorBufferComponent::updateFromSource()
{
    const auto s = readProcessor();
    show (s);

    // A loop that was never set loops the whole sample range.
    const auto loop = s.loop.isEmpty() ? s.range : s.loop;
    auto playArea = s.range;

    if (s.loopEnabled)
        playArea.setEnd (juce::jmax (playArea.getStart(), juce::jmin (playArea.getEnd(), loop.getEnd())));

    setRange (playArea);

    const int first = juce::jmax (s.range.getStart(), loop.getStart());
    loopMarkerSamples = { first, juce::jmax (first, juce::jmin (loop.getEnd(), s.range.getEnd())) };
    placeLoopMarkers();

    if (showLoopMarkers != s.loopEnabled)
    {
        showLoopMarkers = s.loopEnabled;
        repaint();
    }
}

void AudioSampleProcessorBufferComponent::placeLoopMarkers()
{
    const int start = getSamplePositionX (loopMarkerSamples.getStart());
    loopPixelRange = { start, juce::jmax (start, getSamplePositionX (loopMarkerSamples.getEnd())) };
}

void AudioSampleProcessorBufferComponent::resized()
{
    OvraAudioSampleBufferComponent::resized();
    placeLoopMarkers();
}

void AudioSampleProcessorBufferComponent::updatePlaybackPosition()
{
    if (auto* asp = getAudioSampleProcessor())
        setPlaybackPosition (asp->getPlaybackPosition());
}

void AudioSampleProcessorBufferComponent::forgetBuffer() { setAudioSampleBuffer (nullptr, {}); }

void AudioSampleProcessorBufferComponent::loadFile (const juce::String& pathOrReference)
{
    auto* asp = getAudioSampleProcessor();

    if (asp == nullptr)
        return;

    forgetBuffer();
    asp->setLoadedFile (getReferenceFor (pathOrReference));
}

void AudioSampleProcessorBufferComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* asp = getAudioSampleProcessor();

    if (asp == nullptr)
        return;

    forgetBuffer();
    asp->setLoadedFile ({});
}

void AudioSampleProcessorBufferComponent::paint (juce::Graphics& g)
{
    // A processor deleted without a word leaves its samples with the display (the pool entry it
    // holds); they are not its file any more.
    if (connectedSource == nullptr && (getBuffer() != nullptr || showLoopMarkers))
    {
        forgetBuffer();
        setRange ({});
        showLoopMarkers = false;
    }

    OvraAudioSampleBufferComponent::paint (g);
}
} // namespace ovra
