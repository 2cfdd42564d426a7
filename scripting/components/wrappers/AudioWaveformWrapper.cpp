/*
 * Puts one of three waveform displays on screen for a script waveform and keeps it in step with
 * its source. The constructor picks the display from what the component is connected to, and later
 * script property changes arrive in updateComponent, which passes them to that display. For a
 * sampler, the nested listener swaps the shown sound, steered by the two public fields that
 * updateSampleIndex sets. For an audio-sample processor, the timer fetches the playback position
 * and rangeChanged carries a dragged play area back.
 */
#include "scripting/components/wrappers/AudioWaveformWrapper.h"

#include "pools/AudioSampleProcessor.h"
#include "pools/editors/AudioSampleProcessorBufferComponent.h"
#include "sampler/ModulatorSampler.h"
#include "sampler/editors/SamplerSoundWaveform.h"
#include "scripting/components/displays/ScriptAudioFileBufferComponent.h"
#include "scripting/components/wrappers/ScriptContentComponent.h"
#include "ui/floating_tiles/ColourFromVar.h"

namespace ovra::ScriptCreatedComponentWrappers
{
using Waveform = ScriptingApi::Content::ScriptAudioWaveform;

namespace
{
// A negative index, such as the -1 that means following the last played sound, gives null without
// asking the sampler.
ModulatorSamplerSound* samplerSoundAt (ModulatorSampler* s, int index)
{
    return s != nullptr && index >= 0 ? s->getSamplerSound (index) : nullptr;
}
} // namespace

// ------------------------------------------------------------------------------ sampler listener

AudioWaveformWrapper::SamplerListener::SamplerListener (ModulatorSampler* s, SamplerSoundWaveform* d)
    : sampler (s), sampleMap (s != nullptr ? s->getSampleMap() : nullptr), display (d)
{
    // The map is remembered from construction, so the destructor unregisters from the same object
    // it registered with here.
    if (auto* map = sampleMap.get())
        map->addListener (this);

    if (s != nullptr)
    {
        s->addChangeListener (this);
        currentSound = s->getLastStartedSound();
    }
}

AudioWaveformWrapper::SamplerListener::~SamplerListener()
{
    // Both references are weak: a sampler or map deleted before this listener reads as null and is
    // skipped.
    if (auto* s = sampler.get())
        s->removeChangeListener (this);

    if (auto* map = sampleMap.get())
        map->removeListener (this);

    currentSound = nullptr;
}

void AudioWaveformWrapper::SamplerListener::changeListenerCallback (SafeChangeBroadcaster*)
{
    auto* s = dynamic_cast<ModulatorSampler*> (sampler.get());

    // With a fixed index chosen, what the sampler plays must not replace the shown sound.
    if (! followLastPlayed || s == nullptr)
        return;

    // A message that leaves the last started sound unchanged is ignored, so a sound retriggered
    // many times is handed to the display once.
    if (auto last = s->getLastStartedSound(); last != nullptr && last != currentSound)
    {
        currentSound = last;

        if (auto* d = display.getComponent())
            d->setSoundToDisplay (currentSound.get());
    }
}

void AudioWaveformWrapper::SamplerListener::showDisplayedIndex()
{
    // While following there is no index to look up again, so the display keeps its sound until
    // another one is played.
    if (displayedIndex == -1)
        return;

    // The index stays but the sound behind it may have changed: with index 3, the display gets
    // whatever sound is now at 3, or null if there is none.
    currentSound = samplerSoundAt (dynamic_cast<ModulatorSampler*> (sampler.get()), displayedIndex);

    if (auto* d = display.getComponent())
        d->setSoundToDisplay (currentSound.get());
}

void AudioWaveformWrapper::SamplerListener::onSampleMapChanged (const PoolReference&) { showDisplayedIndex(); }
void AudioWaveformWrapper::SamplerListener::onSampleAmountChanged() { showDisplayedIndex(); }
void AudioWaveformWrapper::SamplerListener::onSampleMapCleared() { showDisplayedIndex(); }

// ------------------------------------------------------------------------------------- wrapper

AudioWaveformWrapper::AudioWaveformWrapper (ScriptContentComponent* cc, ScriptAudioWaveform* w, int i)
    : ScriptCreatedComponentWrapper (cc, i)
{
    const auto name = w->getName().toString();

    // The order decides when more than one source is present: a sampler wins over an audio file,
    // and the processor display is the fallback, even with no processor connected.
    if (auto* s = w->getSampler())
    {
        auto* display = new SamplerSoundWaveform (s);
        display->setName (name);
        // The play area starts out disabled here; the enabled property can switch it on later.
        display->getSampleArea (0)->setAreaEnabled (false);
        display->onInterface = true;
        setComponent (display);
        samplerListener = std::make_unique<SamplerListener> (s, display);
    }
    else if (auto* file = w->getShownAudioFile())
    {
        audioFile = file;
        auto* display = new ScriptAudioFileBufferComponent (file);
        display->setName (name);
        setComponent (display);
    }
    else
    {
        auto* display = new AudioSampleProcessorBufferComponent (w->getConnectedProcessor());
        display->setName (name);
        // Only this display reports its play area to the wrapper. The audio file display writes a
        // dragged range back through its own update handler.
        display->addAreaListener (this);
        setComponent (display);
    }

    // Has to stay last: updateComponent gives up without a display, and updateSampleIndex without
    // the sampler listener, so values applied earlier would be lost.
    initAllProperties();
}

AudioWaveformWrapper::~AudioWaveformWrapper()
{
    // The listener goes while the display still exists. The component belongs to the base class,
    // which is still intact in this destructor, so getDisplay works below.
    samplerListener.reset();
    audioFile = nullptr;
    stopTimer();

    if (auto* d = getDisplay())
        d->removeAreaListener (this);

}

AudioDisplayComponent* AudioWaveformWrapper::getDisplay() const { return dynamic_cast<AudioDisplayComponent*> (getComponent()); }

Waveform* AudioWaveformWrapper::getWaveform() const { return dynamic_cast<Waveform*> (getScriptComponent()); }

void AudioWaveformWrapper::updateComponent (int propertyIndex, juce::var newValue)
{
    ScriptCreatedComponentWrapper::updateComponent (propertyIndex, newValue);

    auto* display = getDisplay();

    if (display == nullptr)
        return;

    switch (propertyIndex)
    {
        case Waveform::visible:
        case Waveform::itemColour3:
            if ((bool) newValue)
                startTimer (timerIntervalMs);
            else
                stopTimer();
            break;
        case Waveform::enabled:
            if (auto* area = display->getSampleArea (0))
                area->setAreaEnabled ((bool) newValue);
            break;
        case Waveform::bgColour:
        case Waveform::itemColour:
        case Waveform::itemColour2:
        case Waveform::textColour: updateColours(); break;
        case Waveform::opaque: display->setOpaque ((bool) newValue); break;
        case Waveform::showLines:
            display->getThumbnail().setDrawHorizontalLines ((bool) newValue);
            display->getThumbnail().repaint();
            break;
        case Waveform::sampleIndex: updateSampleIndex ((int) newValue); break;
        default: break;
    }

    if (auto* asp = dynamic_cast<AudioSampleProcessorBufferComponent*> (display))
    {
        if (propertyIndex == Waveform::processorId)
        {
            auto* w = getWaveform();
            auto* p = w != nullptr ? w->getConnectedProcessor() : nullptr;

            // An unchanged processor is left alone, which avoids registering the display with it
            // again.
            if (p != asp->getConnectedSource())
            {
                // Must come before setAudioSampleProcessor, after which getConnectedSource no
                // longer leads to the old processor and the display would stay registered there.
                if (auto* old = asp->getConnectedSource())
                    old->removeChangeListener (asp);

                asp->setAudioSampleProcessor (p);

                if (p != nullptr)
                    p->addChangeListener (asp);

                // The new processor may have loaded its file long ago and send no message now, so
                // its content is fetched at once. This also runs when the processor became null.
                asp->updateFromSource();
                asp->repaint();
            }
        }
        else if (propertyIndex == Waveform::showFileName)
        {
            asp->showFileName = (bool) newValue;
            asp->repaint();
        }
    }
}

// Reads all four colours from the script component instead of taking the changed value, so one
// call serves whichever colour property changed.
void AudioWaveformWrapper::updateColours()
{
    auto* display = getDisplay();
    auto* w = getWaveform();

    if (display == nullptr || w == nullptr)
        return;

    auto colour = [w] (int index) { return getColourFromVar (w->getScriptObjectProperty (index)); };
    auto& thumbnail = display->getThumbnail();

    display->setColour (0, colour (Waveform::bgColour));
    thumbnail.setColour (OvraAudioThumbnail::outlineColourId, colour (Waveform::itemColour));
    thumbnail.setColour (OvraAudioThumbnail::fillColourId, colour (Waveform::itemColour2));
    thumbnail.setColour (3, colour (Waveform::textColour));
    display->repaint();
    thumbnail.repaint();
}

void AudioWaveformWrapper::updateSampleIndex (int index)
{
    auto* waveform = dynamic_cast<SamplerSoundWaveform*> (getDisplay());
    auto* w = getWaveform();
    auto* s = w != nullptr ? w->getSampler() : nullptr;

    // Without a sampler display the sample index has no meaning and is ignored.
    if (waveform == nullptr || s == nullptr || samplerListener == nullptr)
        return;

    // The two fields change together. Index 4 gives followLastPlayed false and displayedIndex 4,
    // so playing is ignored and map changes look up sound 4. Index -1 gives true and -1, so map
    // changes are ignored and the next different sound played is shown.
    samplerListener->followLastPlayed = index == -1;
    samplerListener->displayedIndex = index;

    if (index != -1 && index != lastSampleIndex)
    {
        waveform->setSoundToDisplay (samplerSoundAt (s, index));
        lastSampleIndex = index;
    }
}

// Ticks do nothing for the other two displays; the audio file display is told its position by the
// file itself.
void AudioWaveformWrapper::timerCallback()
{
    if (auto* asp = dynamic_cast<AudioSampleProcessorBufferComponent*> (getDisplay()))
        asp->updatePlaybackPosition();
}

void AudioWaveformWrapper::rangeChanged (AudioDisplayComponent* display, int areaIndex)
{
    if (getWaveform() == nullptr || display == nullptr)
        return;

    // The connected processor may be null or of a kind that holds no audio file; the cast then
    // gives null and the drag changes no range.
    if (auto* asp = dynamic_cast<AudioSampleProcessor*> (getWaveform()->getConnectedProcessor()))
        if (auto* area = display->getSampleArea (areaIndex))
            asp->setRange (area->getSampleRange());
}
} // namespace ovra::ScriptCreatedComponentWrappers
