/*
 * Passes samples between threads through a gate with one place: a push, read, clear or resize
 * takes it with a single atomic exchange and gives up at once if it is taken. A resize also raises
 * a lock flag, which the others check before they try the gate. A clear that cannot enter leaves a
 * pending flag for the next push.
 */
#include "ui/analyser/AnalyserRingBuffer.h"

namespace ovra
{

AnalyserRingBuffer::~AnalyserRingBuffer()
{
    cancelPendingUpdate();
}

bool AnalyserRingBuffer::tryEnter() const noexcept
{
    int expected = 0;
    return users.compare_exchange_strong (expected, 1);
}

void AnalyserRingBuffer::leave() const noexcept
{
    users.store (0);
}

void AnalyserRingBuffer::handleAsyncUpdate()
{
    const bool wasLocked = locked.exchange (true);

    // Another resize (from a second thread) is inside, or a push or read is: try again later.
    if (wasLocked || ! tryEnter())
    {
        locked.store (wasLocked);
        triggerAsyncUpdate();
        return;
    }

    const int size = requestedSize.load();
    currentSize.store (size);
    writeIndex.store (0);
    buffer.setSize (2, juce::jmax (0, size), false, false, false);
    buffer.clear();

    leave();
    locked.store (false);
}

void AnalyserRingBuffer::clearInside() noexcept
{
    // The flag falls before the wipe, so a clear requested meanwhile stays pending. The caller
    // must already be inside.
    clearPending.store (false);
    buffer.clear();
    writeIndex.store (0);
}

void AnalyserRingBuffer::clear() noexcept
{
    clearPending.store (true);

    if (locked.load() || ! tryEnter())
        return;

    clearInside();
    leave();
}

void AnalyserRingBuffer::pushSamples (const juce::AudioBuffer<float>& source, int startSample, int numSamples) noexcept
{
    jassert (source.getNumChannels() >= 2);

    if (locked.load() || currentSize.load() <= 0 || numSamples <= 0 || source.getNumChannels() < 2)
        return;

    if (! tryEnter())
        return;

    if (clearPending.load())
        clearInside();

    // Read again because a resize may have finished between the first check and entering.
    const int length = currentSize.load();

    if (length > 0)
    {
        const int w = writeIndex.load();
        const int n = juce::jmin (numSamples, length);
        // The part that fits before the ring's end. With length 8, w 6 and n 5, two samples go to
        // 6 and 7, three to 0 to 2, and the next write starts at 3.
        const int first = juce::jmin (n, length - w);

        for (int c = 0; c < 2; ++c)
        {
            buffer.copyFrom (c, w, source, c, startSample, first);

            if (n > first)
                buffer.copyFrom (c, 0, source, c, startSample + first, n - first);
        }

        writeIndex.store ((w + n) % length);
        buffer.setNotClear();
    }

    leave();
}

AnalyserRingBuffer::ScopedReader::ScopedReader (const AnalyserRingBuffer& ringToRead) noexcept
    : ring (ringToRead), entered (! ringToRead.isLocked() && ringToRead.tryEnter())
{
}

AnalyserRingBuffer::ScopedReader::~ScopedReader()
{
    if (entered)
        ring.leave();
}

} // namespace ovra
