#pragma once

#include "codec/zorv/CodecSampleBuffer.h"
#include "sampler/StreamingSamplerSound.h"
#include "vq_core/notification/queues/BoundedMultiProducerQueue.h"
#include "vq_core/threading/SampleThreadPool.h"

#include <atomic>
#include <cstdint>

namespace ovra
{
/** Streams the part of a sample that lies beyond its preload buffer for one streaming voice. It
    keeps two equal buffers: the voice reads one while the "Sample Loading Thread" fills the other,
    and they swap each time the voice reaches the end of the one it reads. It is the job that
    fills them ("SampleLoader") and owns a second job ("Unmapper") that gives a sound back when
    the voice is done with it. Owned by its streaming voice.

    Threads: startNote, requestNewData, advance, getNextAudioBlock and reset run on the audio
    thread (reset also on the message thread while audio is held) and never lock, allocate or touch
    files. runJob runs on the loading thread, or inline on the calling thread in non-realtime mode.
    The size and type setters are called while the voice is stopped; they lock against runJob.

    The hand-shake with the loading thread is a request token: odd while a request waits to be
    served, even once the loading thread has filled the buffer for it (or the request was
    withdrawn). The voice only swaps to a buffer whose request has been served; a buffer is never
    read while the loading thread writes it. */
class SampleLoader : public SampleThreadPool::Job
{
public:
    static constexpr int defaultMinimumBufferSize = 4096;

    /** The job that gives sounds back on the loading thread: it lowers the voice count where the
        loader raised it and lets the sound close its files once no voice streams it. It holds a
        reference to every sound handed to it until then. */
    class Unmapper : public SampleThreadPool::Job
    {
    public:
        static constexpr int capacity = 64;

        explicit Unmapper (SampleLoader& parent);
        ~Unmapper() override;

        JobStatus runJob() override;

        /** Audio thread: takes a reference to the sound and queues it; false when full. */
        bool add (StreamingSamplerSound* sound, bool lowerVoiceCount) noexcept;
        /** Gives every queued sound back on the calling thread (not the audio thread). */
        void giveBackAll();

        int getNumPending() const noexcept { return pending.size(); }

    private:
        struct Entry
        {
            StreamingSamplerSound* sound = nullptr;
            bool lowerVoiceCount = false;
        };

        SampleLoader& loader;
        BoundedMultiProducerQueue<Entry> pending { capacity };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Unmapper)
    };

    /** The block a voice renders from: a buffer and the position in it of the block's start. */
    struct Block
    {
        const zorv::CodecSampleBuffer* buffer = nullptr;
        int offset = 0;
    };

    explicit SampleLoader (SampleThreadPool* pool);
    ~SampleLoader() override;

    //==============================================================================
    /** Any thread while the voice is stopped. */
    void setMinimumBufferSize (int numSamples);
    /** 8 x the audio block size; set when the voice is prepared. */
    void setBlockBufferSize (int numSamples);
    /** Float (default) or 16-bit streaming buffers; the sampler picks 16-bit for monoliths. */
    void setStreamingBufferDataType (bool floatingPoint);
    void setNonRealtime (bool shouldBeNonRealtime) noexcept { nonRealtime.store (shouldBeNonRealtime); }
    bool isNonRealtime() const noexcept { return nonRealtime.load(); }

    juce::CriticalSection& getLock() noexcept { return lock; }

    //==============================================================================
    /** Audio thread: starts streaming sound from startOffset (samples from its start). Returns
        false, leaving the loader idle, when it cannot take the sound (no preload, or too many
        sounds still waiting to be given back). */
    bool startNote (StreamingSamplerSound* sound, int startOffset) noexcept;

    /** Audio thread: asks for the next buffer. False when the previous request has not been
        served yet (late data): the request is withdrawn and the voice must stop. */
    bool requestNewData() noexcept;

    /** Audio thread, after each rendered block with the voice's new position (samples from the
        sound's start). False means late data: the voice must stop. */
    bool advance (double voicePosition) noexcept;

    /** Audio thread: the samples for a block that needs samplesNeeded source samples (the
        fractional start plus the block's pitch advance). A block that crosses the end of the
        current buffer is joined in temp; a part whose data is not ready plays silent. */
    Block getNextAudioBlock (zorv::CodecSampleBuffer& temp, double samplesNeeded) noexcept;

    /** Audio thread (or message thread while audio is held): ends the note and hands the sound
        back. */
    void reset() noexcept;

    /** Loading thread (or inline in non-realtime mode). */
    JobStatus runJob() override;

    //==============================================================================
    /** The largest share of the time between two reads that a read took, since the last call;
        reading clears it. Any thread. */
    float getDiskUsage() noexcept { return diskUsage.exchange (0.0f); }

    StreamingSamplerSound* getLoadedSound() const noexcept;
    const zorv::CodecSampleBuffer& getBufferA() const noexcept { return bufferA; }
    const zorv::CodecSampleBuffer& getBufferB() const noexcept { return bufferB; }
    const zorv::CodecSampleBuffer* getReadBuffer() const noexcept { return readBuffer.load(); }
    const zorv::CodecSampleBuffer* getWriteBuffer() const noexcept { return writeBuffer.load(); }
    /** Samples each streaming buffer advances the stream by: the voice swaps buffers there. */
    int getBufferSize() const noexcept { return bufferSize; }
    /** Samples each streaming buffer holds beyond its size: the first ones of the buffer after
        it, so a block that crosses the swap point reads on in place instead of being joined. */
    int getOverlap() const noexcept { return overlap; }
    /** Audio thread: where in the read buffer the next block starts. */
    double getPositionInBuffer() const noexcept { return positionInBuffer; }
    bool isRequestPending() const noexcept { return (requestToken.load() & 1u) != 0; }
    /** Whether this loader has added itself to the current sound's voice count. */
    bool hasIncreasedVoiceCount() const noexcept;

    /** Late events since construction: requests withdrawn because the previous one was not served
        in time, and block parts played silent because their data was not ready. Any thread. */
    int getNumLateRequests() const noexcept { return lateRequests.load(); }
    int getNumSilencedBlockParts() const noexcept { return silencedBlockParts.load(); }

    Unmapper& getUnmapper() noexcept { return unmapper; }

private:
    // The current sound and whether its voice count was raised, in one word, so that the loading
    // thread's raise and the audio thread's hand-back can never disagree about which note (and
    // sound) a raise belongs to. Sounds are at least 8-byte aligned; the low bits carry the state.
    static constexpr uintptr_t stateMask = 3;
    static constexpr uintptr_t notRaised = 0, raised = 1;

    static StreamingSamplerSound* soundOf (uintptr_t word) noexcept { return reinterpret_cast<StreamingSamplerSound*> (word & ~stateMask); }

    void setBufferSize();
    /** Where the voice leaves the buffer: the end of a preload buffer, bufferSize into a
        streaming one. */
    int swapPointOf (const zorv::CodecSampleBuffer& b) const noexcept;
    bool isLooping (const StreamingSamplerSound& s) const noexcept;
    void fillWriteBuffer (StreamingSamplerSound& s, zorv::CodecSampleBuffer& dest, int index);
    void runInline();
    void handBack (StreamingSamplerSound* sound, bool lowerVoiceCount) noexcept;

    // The members are grouped by the thread that writes them, each group on cache lines of its
    // own: a line the loading thread writes while it reads a buffer (or only reads) is one the
    // voice then has to fetch back from that thread's core, on a block with a deadline.
    static constexpr size_t lineSize = 64;

    int minimumBufferSize = defaultMinimumBufferSize;
    int blockBufferSize = 0;

    // Written by the loading thread on every read.
    alignas (lineSize) juce::CriticalSection lock;
    std::atomic<bool> isReading { false };
    std::atomic<float> diskUsage { 0.0f };
    double lastStartTime = 0.0; // loading thread (or the inline reader)

    // The hand-shake: written by the voice when it asks for a buffer, read (and the token and
    // sound word written) by the loading thread.
    alignas (lineSize) std::atomic<uint32_t> requestToken { 0 };
    std::atomic<uintptr_t> soundWord { 0 };
    std::atomic<int> readIndex { 0 };
    std::atomic<zorv::CodecSampleBuffer*> writeBuffer { nullptr };

    // Audio-thread state, used on every block or request; the loading thread never touches it.
    alignas (lineSize) SampleThreadPool* pool;
    std::atomic<bool> nonRealtime { false };
    bool entireSampleLoaded = false;
    double positionInBuffer = 0.0;
    double lastSwapPosition = 0.0;
    std::atomic<const zorv::CodecSampleBuffer*> readBuffer { nullptr };
    int bufferSize = 0, overlap = 0; // the buffers hold bufferSize + overlap samples (A one overlap more)
    // Samples at the start of each buffer that lie before the previous buffer's swap point: a
    // note's first buffer (A) starts inside the preload, every later one at that swap point.
    int originA = 0, originB = 0;
    std::atomic<int> lateRequests { 0 };
    std::atomic<int> silencedBlockParts { 0 };

    // The loading thread writes the header of the buffer it fills (its map, its mono flag) while
    // the voice reads the other one's.
    alignas (lineSize) zorv::CodecSampleBuffer bufferA;
    alignas (lineSize) zorv::CodecSampleBuffer bufferB;
    alignas (lineSize) Unmapper unmapper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleLoader)
};
} // namespace ovra
