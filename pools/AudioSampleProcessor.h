#pragma once

#include "pools/SharedPool.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace ovra
{
class Processor;

/** The mix-in of every processor that works on one pooled audio file (looper, audio-file
    envelope, convolution, script players): the file, the part of it that plays, its loop and its
    sample rate. `setLoadedFile` binds the processor to a reference text through the main
    controller's audio-file pool and listens to that pool, so that a reload of the file reaches it.

    File, range and loop change under `getFileLock`. Audio code reads the buffer only while it holds
    that lock (try-lock it: the audio thread never waits); binding, unbinding and range changes run
    on the message thread, a loading thread or the scripting thread. */
class AudioSampleProcessor : public PoolBase::Listener
{
public:
    using Handle = PoolItemHandle<juce::AudioBuffer<float>>;

    /** Remembers the processor's main controller and that controller's audio-file pool. */
    explicit AudioSampleProcessor (Processor* owner);
    ~AudioSampleProcessor() override;

    /** A reload of the loaded file: the range, loop and sample rate are taken from it again. */
    void entryReloaded (PoolReference r) override;

    virtual void rangeChanged() {}
    virtual void fileChanged() {}
    /** Guards file, range and loop. */
    virtual juce::CriticalSection& getFileLock() const = 0;

    /** Binds the processor to the file of the text (an audio-file reference); an empty text or one
        that names no file unbinds it. The text already loaded does nothing, and a file the pool
        refuses (a lying header, samples that are no audio, no regular file) leaves the file
        before bound, with a console line. */
    void setLoadedFile (const juce::String& referenceText);

    /** Ignores an empty range; limits the end to the file length and the start to the end; a loop
        that ends after the new end is pulled in. */
    void setRange (juce::Range<int> newRange);

    /** A saved range put back as it was saved: the same limits as setRange, but an empty range is
        taken too (nothing of the file plays), so that a state saved with nothing to play does not
        come back as the whole file. */
    void restoreSavedRange (juce::Range<int> savedRange);

    /** Takes the loop from the file's metadata ("LoopEnabled", "LoopStart", "LoopEnd", end
        inclusive). */
    void setLoopFromMetadata (const juce::var& metadata);

    /** Switches looping; switching it on with an empty loop range loops the whole sample range. */
    void setLoopEnabled (bool shouldBeEnabled);

    /** "FileName", "min", "max", "loopStart", "loopEnd". */
    void saveToValueTree (juce::ValueTree& v) const;
    /** "FileName", then the range "min" ... the larger of "min" and "max". */
    void restoreFromValueTree (const juce::ValueTree& v);

    /** The loaded samples, or an empty buffer while nothing is loaded. Read under the file lock. */
    const juce::AudioBuffer<float>& getAudioSampleBuffer() const noexcept;

    /** The file's length in samples, 0 while nothing is loaded. */
    int getTotalLength() const noexcept;

    /** The reference text of the loaded file, empty while nothing is loaded. */
    juce::String getFileName() const;

    juce::Range<int> getRange() const noexcept { return sampleRange; }
    int getSampleLength() const noexcept { return sampleLength; }
    juce::Range<int> getLoopRange() const noexcept { return loopRange; }
    bool isLoopEnabled() const noexcept { return loopEnabled; }
    /** -1 while nothing is loaded. */
    double getSampleRateForLoadedFile() const noexcept { return sampleRateOfLoadedFile; }

    /** Where playback is, 0 .. 1 of the sample range, for the displays; 0 while nothing plays or
        the processor does not tell. */
    virtual double getPlaybackPosition() const { return 0.0; }

    const Handle& getLoadedFile() const noexcept { return loadedFile; }
    /** The pool the processor listens to (null while nothing is loaded). */
    AudioSampleBufferPool* getCurrentPool() const noexcept { return currentPool.get(); }

private:
    AudioSampleBufferPool* findPoolFor (const juce::String& referenceText) const;
    void takeRangeAndLoopFromLoadedFile();
    void applyRange (juce::Range<int> newRange);

    Processor* const ownerProcessor;
    MainController* const mainController;
    Handle loadedFile;
    juce::Range<int> sampleRange;
    int sampleLength = 0;
    juce::Range<int> loopRange;
    double sampleRateOfLoadedFile = -1.0;
    bool loopEnabled = false;
    juce::WeakReference<AudioSampleBufferPool> currentPool;
    juce::AudioBuffer<float> localBuffer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioSampleProcessor)
};
} // namespace ovra
