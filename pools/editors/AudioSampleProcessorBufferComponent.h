#pragma once

#include "ui/widgets/OvraAudioSampleBufferComponent.h"

namespace ovra
{
class AudioSampleProcessor;
class Processor;

/** The audio-file display of an audio-sample processor: the processor's pooled file with its
    sample range as the play area and, while the processor loops, the loop markers. A file chosen,
    dropped or dragged from the pool is loaded into the processor ("{AUDIO_FILES}" and the relative
    path for a file inside the user's audio-files folder, else the full path; a pool reference as
    it is), a double click unloads it. The processor's change messages bring every change back.

    The play area's new range is written back by whoever listens to the display's areas (the
    script waveform's wrapper), not by the display.

    Message thread only. The processor is held by weak reference: once it is gone the display shows
    its empty state and writes nothing. The shown samples are held through their pool entry, so a
    file replaced on another thread never frees what the display or its thumbnail still reads. */
class AudioSampleProcessorBufferComponent : public OvraAudioSampleBufferComponent
{
public:
    /** p: the processor (may be null, or a processor without a file of its own). */
    explicit AudioSampleProcessorBufferComponent (Processor* p);

    /** The buffer and the sample range as the processor has them. */
    void updateBuffer() override;
    /** Forgets the shown buffer and binds the processor to the file's reference. */
    void loadFile (const juce::String& pathOrReference) override;
    void updatePlaybackPosition() override;
    /** Buffer, play area (its end inside the loop while the processor loops) and loop markers. */
    void updateFromSource() override;

    /** Forgets the shown buffer and unloads the processor's file. */
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** The empty state once the processor is gone. */
    void paint (juce::Graphics& g) override;
    /** The loop markers move with the width. */
    void resized() override;

    /** The connected processor as an audio-sample processor, or null. */
    AudioSampleProcessor* getAudioSampleProcessor() const;

    /** The reference a file is loaded by: "{AUDIO_FILES}" and the path relative to the
        audio-files folder for a file inside it, the full path for any other file, and a text that
        is no absolute path (a pool reference) as it is. */
    static juce::String getReferenceFor (const juce::String& pathOrReference);

private:
    struct Shown;
    Shown readProcessor() const;
    void show (const Shown& s);
    void forgetBuffer();
    void placeLoopMarkers();

    /** The samples the loop markers stand at (start and end), for a new width. */
    juce::Range<int> loopMarkerSamples;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSampleProcessorBufferComponent)
};
} // namespace ovra
