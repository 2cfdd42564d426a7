#pragma once

#include "sampler/ModulatorSamplerSound.h"
#include "sampler/SampleMap.h"
#include "scripting/components/ScriptAudioWaveform.h"
#include "scripting/components/wrappers/ScriptCreatedComponentWrapper.h"
#include "ui/widgets/AudioDisplayComponent.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"

namespace ovra
{
class ModulatorSampler;
class SamplerSoundWaveform;

namespace ScriptCreatedComponentWrappers
{
/** Shows a script audio waveform in the display that fits what it is connected to, chosen once:
    a sampler's sound waveform (the sound of "sampleIndex", or of the last played voice while it
    is -1), the script audio file the component holds, or an audio-sample processor's file
    (connected to nothing, that display's empty state). A dragged play area of the processor
    display becomes the processor's range. While the component is shown (or its "itemColour3" was
    last set to a colour that is not 0) a 50 ms timer brings the processor's playback position
    to its display.

    Message thread only. */
class AudioWaveformWrapper : public ScriptCreatedComponentWrapper,
                             public AudioDisplayComponent::Listener,
                             public juce::Timer
{
public:
    using ScriptAudioWaveform = ScriptingApi::Content::ScriptAudioWaveform;

    static constexpr int timerIntervalMs = 50;

    /** Keeps a sampler's waveform on the sound the sampler played last (while it follows) or on
        the sound of the chosen index when the sample map changes. */
    class SamplerListener : public SafeChangeListener,
                            public SampleMap::Listener
    {
    public:
        SamplerListener (ModulatorSampler* sampler, SamplerSoundWaveform* display);
        ~SamplerListener() override;

        void changeListenerCallback (SafeChangeBroadcaster* b) override;

        void onSampleMapChanged (const PoolReference& newSampleMap) override;
        void onSampleAmountChanged() override;
        void onSampleMapCleared() override;

        int displayedIndex = -1;
        bool followLastPlayed = true;

        ModulatorSamplerSound* getCurrentSound() const noexcept { return currentSound.get(); }

    private:
        void showDisplayedIndex();

        juce::WeakReference<Processor> sampler;
        juce::WeakReference<SampleMap> sampleMap;
        juce::Component::SafePointer<SamplerSoundWaveform> display;
        ModulatorSamplerSound::Ptr currentSound;

        JUCE_DECLARE_NON_COPYABLE (SamplerListener)
    };

    AudioWaveformWrapper (ScriptContentComponent* contentComponent, ScriptAudioWaveform* waveform, int index);
    ~AudioWaveformWrapper() override;

    void updateComponent (int propertyIndex, juce::var newValue) override;
    void updateComponent() override {}

    /** The processor display's position, every 50 ms while running. */
    void timerCallback() override;

    /** The processor display's play area becomes the audio-sample processor's range. */
    void rangeChanged (AudioDisplayComponent* display, int areaIndex) override;

    SamplerListener* getSamplerListener() const noexcept { return samplerListener.get(); }
    int getLastSampleIndex() const noexcept { return lastSampleIndex; }

private:
    AudioDisplayComponent* getDisplay() const;
    ScriptAudioWaveform* getWaveform() const;
    void updateColours();
    void updateSampleIndex (int index);

    std::unique_ptr<SamplerListener> samplerListener;
    int lastSampleIndex = -1;
    ScriptingObjects::ScriptAudioFile::Ptr audioFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioWaveformWrapper)
};
} // namespace ScriptCreatedComponentWrappers
} // namespace ovra
