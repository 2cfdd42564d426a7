#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace ovra
{

/** The hand-over point between audio code and the analysis displays: the audio thread appends
    the latest two-channel audio to a ring of fixed length, displays read the ring to draw a
    goniometer, an oscilloscope or a spectrum.

    The length can be changed while audio runs (setRequestedSize, then handleAsyncUpdate); the
    change is applied only when nobody is inside, and retried asynchronously otherwise.

    One push, one read or one resize is inside at a time, and nobody ever waits for another: a
    push that finds someone inside drops its block, a reader skips its frame (ScopedReader tells
    it), a resize is retried on the message thread. So the sample memory is never re-created
    under a push or a read, and no sample is read while it is being written.

    Threads: pushSamples on the audio thread (no allocation, no lock); reading, the resize and
    setRequestedSize on the message thread (or any thread that is not the audio thread). */
class AnalyserRingBuffer : public juce::AsyncUpdater
{
public:
    AnalyserRingBuffer() = default;
    ~AnalyserRingBuffer() override;

    /** The resize: applies the requested size when nobody is inside (the ring is then empty and
        the write position 0); otherwise asks for another asynchronous update. */
    void handleAsyncUpdate() override;

    /** The ring length the next resize applies, in samples per channel; 0 (or less) switches the
        ring off. */
    void setRequestedSize (int numSamples) noexcept { requestedSize.store (numSamples); }
    int getRequestedSize() const noexcept { return requestedSize.load(); }

    /** The length last applied (-1 before the first resize). */
    int getCurrentSize() const noexcept { return currentSize.load(); }

    /** Audio thread: appends channels 0 and 1 of the range (a block longer than the ring keeps
        only its first samples). Nothing when the ring is off, locked or being read. */
    void pushSamples (const juce::AudioBuffer<float>& source, int startSample, int numSamples) noexcept;

    /** Any thread, the audio thread included (no allocation, no lock): silences the ring and moves
        the write position to 0. When a push, a read or a resize is inside, the clear waits for
        the next push, which clears before it writes. */
    void clear() noexcept;

    /** A resize is under way. */
    bool isLocked() const noexcept { return locked.load(); }

    /** Read access for one display frame. When canRead() is false (a resize or a push is inside)
        the frame is skipped; the reader never waits. */
    class ScopedReader
    {
    public:
        explicit ScopedReader (const AnalyserRingBuffer& ringToRead) noexcept;
        ~ScopedReader();

        bool canRead() const noexcept { return entered; }

        /** The ring (2 channels of getSize() samples); valid only while canRead(). */
        const juce::AudioBuffer<float>& getBuffer() const noexcept { return ring.buffer; }
        int getSize() const noexcept { return juce::jmax (0, ring.currentSize.load()); }

        /** Where the next sample goes; the newest lies just before it. */
        int getWriteIndex() const noexcept { return ring.writeIndex.load(); }

    private:
        const AnalyserRingBuffer& ring;
        const bool entered;

        JUCE_DECLARE_NON_COPYABLE (ScopedReader)
    };

private:
    bool tryEnter() const noexcept;
    void clearInside() noexcept;
    void leave() const noexcept;

    mutable std::atomic<int> users { 0 };    ///< the push, read or resize inside (0 or 1)
    std::atomic<bool> locked { false };      ///< a resize is under way
    std::atomic<int> writeIndex { 0 };
    std::atomic<int> requestedSize { 0 };
    std::atomic<int> currentSize { -1 };
    std::atomic<bool> clearPending { false };
    juce::AudioBuffer<float> buffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyserRingBuffer)
};

} // namespace ovra
