#pragma once

#include "sampler/ModulatorSamplerSound.h"
#include "ui/widgets/AudioDisplayComponent.h"

namespace ovra
{
class ModulatorSampler;
class Processor;

/** The waveform of one sampler sound (its first microphone position) with four ranges over it:
    the play range (white), the sample-start modulation (blue), the loop (green, only while the
    loop is on) and the loop crossfade (yellow), the playback bar of the sampler's last started
    voice with the start-modulation marker, and a "Monolith" badge for sounds read from a monolith.
    On the scripted interface (onInterface) the ranges and the badge are hidden: only the waveform
    and the playback bar show.

    The voice state comes from the sampler's display values, which the audio thread publishes
    without waiting (ModulatorSampler::publishVoiceStart); the 30 ms timer only reads them. The
    preview reads the sample's audio itself, on its own thread.

    Message thread only. The sampler is held by weak reference; the shown sound by reference count,
    so it outlives its removal from the sampler while it is shown. */
class SamplerSoundWaveform : public AudioDisplayComponent,
                             public juce::Timer
{
public:
    enum AreaIndex
    {
        PlayArea = 0,
        SampleStartArea,
        LoopArea,
        LoopCrossfadeArea,
        numAreas
    };

    static constexpr int timerIntervalMs = 30;

    explicit SamplerSoundWaveform (ModulatorSampler* sampler);
    ~SamplerSoundWaveform() override;

    /** Shows the sound, or clears the display when there is none, it is purged or one of its
        microphone samples is missing (or its audio cannot be opened). */
    void setSoundToDisplay (ModulatorSamplerSound* sound);
    const ModulatorSamplerSound* getCurrentSound() const noexcept { return currentSound.get(); }

    /** The areas' ranges from the sound's properties (areaToSkip keeps its bounds). */
    void updateRanges (SampleArea* areaToSkip) override;
    /** One area's range and the limits of its edges; with reposition, every area is placed anew. */
    void updateRange (int areaIndex, bool reposition);

    /** The sample rate of the sound's first sample; -1 without a sound. */
    double getSampleRate() const override;
    /** The sound's normalisation gain while it is normalised, else 1. */
    float getDisplayGain() const override;

    /** The samples the preview was given: the reader's length, on the interface the sample's
        stored length. */
    int getNumSamplesToShow() const noexcept { return numSamplesToShow; }
    /** The start-modulation value of the playing voice, 0 .. 1; -1 hides its marker. */
    double getStartModPosition() const noexcept { return startModPosition; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    /** Follows the last started voice while it plays the shown sound. */
    void timerCallback() override;

private:
    juce::AudioFormatReader* createReaderFor (StreamingSamplerSound& sample);
    void clearDisplay();

    juce::WeakReference<Processor> sampler;
    ModulatorSamplerSound::Ptr currentSound;
    int numSamplesToShow = 0;
    double startModPosition = -1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerSoundWaveform)
};
} // namespace ovra
