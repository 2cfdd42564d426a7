#pragma once

#include "codec/zorv/CodecSampleBuffer.h"
#include "sampler/StreamingSamplerSoundPool.h"
#include "sampler/ZorvMonolithInfo.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <limits>
#include <memory>
#include <stdexcept>

namespace ovra
{
/** One playable piece of audio on disk: a whole audio file, or one sample of one microphone
    part of a monolith. It keeps the start of the sample in memory (the preload buffer, 16-bit
    for monolith sounds, float otherwise) so a voice can start at once, and reads the rest on
    request of the streaming loader; it holds the sample's range, loop, crossfade and reversal.

    Owned (reference counted) by the sampler sounds that play it; the sample pool observes it.

    Threads: preload, range and loop changes come from the message thread or the sample-loading
    thread and are serialised with fillSampleBuffer (loading thread) by one lock; they are made
    while no voice plays the sound. The audio thread only reads the preload buffer and the
    atomic range values, and calls touchPageAtSampleStart; it never takes the lock. */
class StreamingSamplerSound : public juce::SynthesiserSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<StreamingSamplerSound>;

    static constexpr int notSet = std::numeric_limits<int>::max();
    static constexpr int minimumPreloadSize = 2048;
    /** Loops shorter than this are kept whole in memory; longer ones are streamed. */
    static constexpr int smallLoopLimit = 8192;

    /** A failure while loading: the file (or sample) name and what went wrong. A standard
        exception, so that a task of the loading thread that does not catch it is ended with its
        reason on the console (SafeFunctionCall) instead of ending the host. */
    struct LoadingError : public std::runtime_error
    {
        LoadingError (const juce::String& file, const juce::String& error)
            : std::runtime_error ((file + ": " + error).toStdString()), fileName (file), errorDescription (error)
        {
        }

        juce::String fileName;
        juce::String errorDescription;
    };

    /** Key and velocity range and root of a "sample" tree, as the pool's map preview shows it;
        -1 where the tree has no value. */
    struct BasicMappingData
    {
        juce::int8 lowKey = -1, highKey = -1, lowVelocity = -1, highVelocity = -1, rootNote = -1;

        static BasicMappingData fromSampleTree (const juce::ValueTree& sample);
    };

    /** Finds, opens, reads and closes the audio behind one sound: a file through the pool's
        formats (memory-mapped for WAV and AIFF), or one sample of a monolith through its
        sub-section reader. Readers are opened under the write side of a read-write lock and used
        under its read side; reads through a monolith also hold the file's decoder lock. */
    class FileReader
    {
    public:
        FileReader (StreamingSamplerSound& owner, StreamingSamplerSoundPool* pool);
        ~FileReader();

        void setFile (const juce::String& name);
        void setMonolithicInfo (ZorvMonolithInfo::Ptr info, int channelIndex, int sampleIndex);

        /** Opens the readers (no effect when open). A file that is no regular file or whose
            container or header AudioFileCheck refuses gets no reader and counts as missing; the
            pool is told the reason (once per new reason). Not on the audio thread. */
        void openFileHandles();
        /** Closes them when this is a file sound and no voice streams it. */
        void closeFileHandles (bool notifyPool = true);

        /** Opens the handles if needed; the mapped reader when there is one, else the normal one.
            Valid until the handles are closed. */
        juce::AudioFormatReader* getReader();
        /** Opens the handles if needed and gives the reader's rate and length; false without a
            reader. Safe while another thread closes the handles. */
        bool getReaderDetails (double& rate, juce::int64& length);

        /** Clears [destStart, destStart + n) of dest and fills it from file frame fileStart on
            (a frame range of the sample for a monolith). Loading or message thread. */
        void readFromDisk (zorv::CodecSampleBuffer& dest, int destStart, int numSamples, juce::int64 fileStart, bool allowMemoryMapped);

        /** A writer of the file's format, rate, channels and bit depth on the stream, or nullptr
            (the stream is then deleted). Never for a monolith sound. */
        std::unique_ptr<juce::AudioFormatWriter> createWriterWithSameFormat (std::unique_ptr<juce::FileOutputStream> stream);

        /** Reads one byte of the mapped file at the sound's start, so the page is in memory when
            the voice needs it. Audio thread: skips when the readers are being changed. */
        void touchPageAtSampleStart() noexcept;

        juce::String getFileName (bool fullPath) const;
        void checkFileReference();

        bool isMissing() const noexcept { return missing.load(); }
        bool isStereo() const noexcept { return stereo.load(); }
        int getFileLength() const noexcept { return fileLength.load(); }
        bool isMonolithic() const noexcept { return monolithInfo != nullptr; }
        bool isMemoryMappingAllowed() const noexcept { return memoryMappingAllowed; }
        bool areFileHandlesOpen() const noexcept { return fileHandlesOpen.load(); }
        juce::int64 getHashCode() const noexcept { return hashCode; }
        const juce::String& getFilePath() const noexcept { return filePath; }

        ZorvMonolithInfo* getMonolithInfo() const noexcept { return monolithInfo.get(); }
        int getMonolithSampleIndex() const noexcept { return monolithSampleIndex; }
        int getMonolithChannelIndex() const noexcept { return monolithChannelIndex; }
        StreamingSamplerSoundPool* getPool() const noexcept { return pool; }

        void increaseVoiceCount() noexcept { ++voiceCount; }
        /** Never goes below 0. */
        void decreaseVoiceCount() noexcept { decrementNotBelowZero (voiceCount); }
        int getVoiceCount() const noexcept { return voiceCount.load(); }

    private:
        void closeReaders (bool notifyPool);

        StreamingSamplerSound& sound;
        StreamingSamplerSoundPool* pool = nullptr;

        ZorvMonolithInfo::Ptr monolithInfo;
        int monolithSampleIndex = -1;
        int monolithChannelIndex = -1;
        juce::String monolithName;

        juce::ReadWriteLock fileLock;
        std::atomic<bool> stereo { true };
        std::atomic<int> fileLength { 0 };
        juce::String filePath, fileReference;
        juce::int64 hashCode = 0;

        std::unique_ptr<juce::MemoryMappedAudioFormatReader> memoryReader;
        std::unique_ptr<juce::AudioFormatReader> normalReader;
        zorv::ZorvSubSectionReader* monolithReader = nullptr; // normalReader of a monolith sound

        std::atomic<bool> fileHandlesOpen { false };
        std::atomic<int> voiceCount { 0 };
        bool memoryMappingAllowed = true;
        std::atomic<bool> missing { true };
        /** Why the file was refused the last time it was opened (empty: it was not). */
        juce::String refusal;

        JUCE_DECLARE_NON_COPYABLE (FileReader)
    };

    /** A sound over an audio file (absolute path, or a reference that stays missing). */
    StreamingSamplerSound (const juce::String& fileNameToLoad, StreamingSamplerSoundPool* pool);
    /** A sound over one sample of one part of a monolith. */
    StreamingSamplerSound (ZorvMonolithInfo::Ptr monolithInfo, int channelIndex, int sampleIndex);
    ~StreamingSamplerSound() override;

    /** Notes are chosen by the sampler sound that owns this one. */
    bool appliesToNote (int) override { return false; }
    bool appliesToChannel (int) override { return true; }

    //==============================================================================
    /** Samples to keep in memory (-1: the whole sample). Throws LoadingError when the buffer
        cannot be allocated. */
    void setPreloadSize (int newSize, bool forceReload = false);
    void loadEntireSample() { setPreloadSize (-1, false); }
    void setDelayPreloadInitialisation (bool shouldDelay);
    void setReversed (bool shouldBeReversed);
    void setPurged (bool shouldBePurged) noexcept { purged = shouldBePurged; }

    void setSampleStart (int newStart);
    void setSampleEnd (int newEnd);
    void setSampleStartModulation (int newModulationRange);

    void setLoopEnabled (bool shouldLoop);
    void setLoopStart (int newLoopStart);
    void setLoopEnd (int newLoopEnd);
    void setLoopCrossfade (int newCrossfadeLength);

    /** The streaming read: numSamples from readIndex (counted from the sample start) into dest,
        following the loop. Reads nothing while no voice streams the sound. Loading thread. */
    void fillSampleBuffer (zorv::CodecSampleBuffer& dest, int numSamples, int readIndex);

    //==============================================================================
    int getPreloadSize() const noexcept { return preloadSize; }
    int getInternalPreloadSize() const noexcept { return internalPreloadSize; }
    bool isEntireSampleLoaded() const noexcept { return entireSampleLoaded; }
    /** Read only while nothing changes the preload (voices, or under the owner's control). */
    const zorv::CodecSampleBuffer& getPreloadBuffer() const noexcept { return preloadBuffer; }
    /** The cached short loop; filled by the first streamed read that wraps into it (until then
        sized but cleared). */
    const zorv::CodecSampleBuffer& getSmallLoopBuffer() const noexcept { return smallLoopBuffer; }
    const zorv::CodecSampleBuffer& getCrossfadeBuffer() const noexcept { return crossfadeBuffer; }
    bool isUsingSmallLoopBuffer() const noexcept { return useSmallLoopBuffer; }

    double getSampleRate() const noexcept { return sampleRate; }
    int getSampleStart() const noexcept { return sampleStart; }
    int getSampleEnd() const noexcept { return sampleEnd; }
    int getSampleLength() const noexcept { return sampleLength; }
    int getSampleStartModulation() const noexcept { return sampleStartMod; }
    bool isLoopEnabled() const noexcept { return loopEnabled; }
    int getLoopStart() const noexcept { return loopStart; }
    int getLoopEnd() const noexcept { return loopEnd; }
    int getLoopLength() const noexcept { return loopLength; }
    int getLoopCrossfade() const noexcept { return crossfadeLength; }
    /** The crossfade that plays: the length set, limited to the loop's length and to the samples
        before the loop start (the fade reads as far back before the start as it is long). */
    int getEffectiveLoopCrossfade() const noexcept;
    bool isReversed() const noexcept { return reversed; }

    juce::String getStatusName() const;
    bool isMissing() const noexcept { return fileReader.isMissing(); }
    bool isPurged() const noexcept { return purged; }
    bool isStereo() const noexcept { return fileReader.isStereo(); }
    bool isMonolithic() const noexcept { return fileReader.isMonolithic(); }
    bool hasActiveState() const noexcept { return ! isMissing() && ! isPurged(); }

    /** Bytes held by the preload and crossfade buffers (0 when missing or purged); takes the
        sound's lock, so not for the audio thread. */
    juce::int64 getMemoryUsage() const noexcept;

    //==============================================================================
    juce::String getFileName (bool fullPath = false) const { return fileReader.getFileName (fullPath); }
    void checkFileReference() { fileReader.checkFileReference(); }
    /** A reader of its own for other code (the whole file, or the monolith sample). */
    std::unique_ptr<juce::AudioFormatReader> createAudioReader();
    /** The largest absolute level over the sample's range. */
    float calculatePeakValue();
    /** Writes the buffer over the sound's file through a temporary file; false (nothing written)
        unless the channel count matches and the sound has a file of its own. */
    bool replaceAudioFile (const juce::AudioBuffer<float>& buffer);

    /** The first half of replaceAudioFile: the buffer written, in the file's own format, into a
        temporary file beside the sound's file, which stays untouched. Null (and no file left)
        when the channel count does not match, the sound has no file of its own or the write
        fails. Dropping the result deletes the temporary file. */
    std::unique_ptr<juce::TemporaryFile> writeReplacementFile (const juce::AudioBuffer<float>& buffer);

    /** One sound and the audio that is to replace its file. */
    struct Replacement
    {
        StreamingSamplerSound* sound = nullptr;
        const juce::AudioBuffer<float>* audio = nullptr;
    };

    /** Replaces the files of several sounds as one step: every file is written to a temporary
        file first, and only when all writes succeeded do they take the places of the sound
        files; when one of those moves fails, the files already moved are put back. So either
        every file holds its new audio or every file is as it was. On failure, failedFile is the
        full path of the file that could not be written or replaced. Not for the audio thread. */
    static bool replaceAudioFiles (const juce::Array<Replacement>& replacements, juce::String& failedFile);

    void increaseVoiceCount() noexcept { fileReader.increaseVoiceCount(); }
    void decreaseVoiceCount() noexcept { fileReader.decreaseVoiceCount(); }
    void openFileHandles() { fileReader.openFileHandles(); }
    void closeFileHandles() { fileReader.closeFileHandles (true); }
    void touchPageAtSampleStart() noexcept { fileReader.touchPageAtSampleStart(); }

    FileReader& getFileReader() noexcept { return fileReader; }
    const FileReader& getFileReader() const noexcept { return fileReader; }

private:
    void lengthChanged();
    void loopChanged();
    void rebuildCrossfadeBuffer();
    void applyCrossfadeToPreloadBuffer();
    void refreshSmallLoopBuffer();
    void fillSmallLoopBuffer();
    void updateCrossfadeArea() noexcept;
    void fillInternal (zorv::CodecSampleBuffer& dest, int numSamples, int filePosition, int destStart);
    bool crossfadeIsReady() const noexcept;
    void emptyPreloadBuffer();
    zorv::CodecSampleBuffer makeBuffer (int numChannels, int numSamples) const;

    mutable juce::CriticalSection lock;
    FileReader fileReader;

    std::atomic<bool> purged { false };
    bool delayPreloadInitialisation = false;

    zorv::CodecSampleBuffer preloadBuffer;
    std::atomic<double> sampleRate { -1.0 };
    std::atomic<bool> reversed { false };
    std::atomic<bool> useSmallLoopBuffer { false };
    bool preloadHoldsLoopData = false; // unrolled cycles or a crossfade were written into it

    std::atomic<int> preloadSize { 0 };
    std::atomic<int> internalPreloadSize { 0 };
    std::atomic<bool> entireSampleLoaded { false };

    std::atomic<int> sampleStart { 0 };
    std::atomic<int> sampleEnd { notSet };
    std::atomic<int> sampleLength { notSet };
    std::atomic<int> sampleStartMod { 0 };

    std::atomic<bool> loopEnabled { false };
    std::atomic<int> loopStart { 0 };
    std::atomic<int> loopEnd { notSet };
    std::atomic<int> loopLength { 0 };
    std::atomic<int> crossfadeLength { 0 };
    juce::Range<int> crossfadeArea;

    zorv::CodecSampleBuffer crossfadeBuffer;
    zorv::CodecSampleBuffer smallLoopBuffer;
    bool smallLoopBufferFilled = false; // guarded by lock

    JUCE_DECLARE_WEAK_REFERENCEABLE (StreamingSamplerSound)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StreamingSamplerSound)
};
} // namespace ovra
