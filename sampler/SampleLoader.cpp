#include "sampler/SampleLoader.h"

#include <cmath>

namespace ovra
{
static_assert (alignof (StreamingSamplerSound) > 2, "the loader keeps two state bits in the sound pointer");

namespace
{
double nowInSeconds() noexcept
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

/** Lowers the sound's voice count where asked, and lets a file sound close its files once no
    voice streams it. Not on the audio thread (closing files). */
void giveSoundBack (StreamingSamplerSound& sound, bool lowerVoiceCount)
{
    if (lowerVoiceCount)
        sound.decreaseVoiceCount();

    sound.closeFileHandles();
}
} // namespace

//==============================================================================
SampleLoader::Unmapper::Unmapper (SampleLoader& parent) : Job ("Unmapper"), loader (parent)
{
}

SampleLoader::Unmapper::~Unmapper()
{
    detachJob();
    giveBackAll();
}

SampleThreadPool::Job::JobStatus SampleLoader::Unmapper::runJob()
{
    // Never close a file under a read of the loader (one running inline, in non-realtime mode).
    if (loader.isRunning() || loader.isReading.load())
        return jobNeedsRunningAgain;

    giveBackAll();
    return jobHasFinished;
}

bool SampleLoader::Unmapper::add (StreamingSamplerSound* sound, bool lowerVoiceCount) noexcept
{
    // The reference keeps the sound alive until it has been given back, even when its owner
    // drops it meanwhile. Taking it only counts up; the loading thread lets it go.
    sound->incReferenceCount();

    if (pending.push ({ sound, lowerVoiceCount }))
        return true;

    sound->decReferenceCountWithoutDeleting();
    return false;
}

void SampleLoader::Unmapper::giveBackAll()
{
    Entry e;

    while (pending.pop (e))
    {
        giveSoundBack (*e.sound, e.lowerVoiceCount);
        e.sound->decReferenceCount();
    }
}

//==============================================================================
SampleLoader::SampleLoader (SampleThreadPool* p)
    : Job ("SampleLoader"), pool (p), bufferA (true, 2, 0), bufferB (true, 2, 0), unmapper (*this)
{
    readBuffer.store (&bufferA);
    writeBuffer.store (&bufferB);

    const juce::ScopedLock sl (lock);
    minimumBufferSize = defaultMinimumBufferSize;
    setBufferSize();
}

SampleLoader::~SampleLoader()
{
    // A queued request is skipped from now on, a running one is waited for.
    detachJob();

    const auto word = soundWord.exchange (0);

    if (auto* s = soundOf (word))
        giveSoundBack (*s, (word & raised) != 0);

    unmapper.giveBackAll();
}

//==============================================================================
void SampleLoader::setBufferSize()
{
    const juce::ScopedLock sl (lock);
    const int size = juce::jmax (minimumBufferSize, blockBufferSize);

    // The overlap covers a block played up to an octave above the sample's pitch (a quarter of
    // the eight blocks of blockBufferSize) with both interpolation neighbours; a block that needs
    // more than that across the swap point is joined in the voice's temporary buffer.
    const int wantedOverlap = blockBufferSize / 4 + 8;

    const int newSize = juce::jmax (bufferSize, size);
    const int newOverlap = juce::jmax (overlap, wantedOverlap);

    // Buffer A, which a note's first request fills, starts up to one overlap before the end of
    // the preload (see startNote), so it holds one overlap more.
    if (newSize == bufferSize && newOverlap == overlap && bufferA.getNumSamples() >= newSize + 2 * newOverlap
        && bufferB.getNumSamples() >= newSize + newOverlap)
        return;

    bufferSize = newSize;
    overlap = newOverlap;

    for (auto* b : { &bufferA, &bufferB })
    {
        const int wanted = bufferSize + overlap * (b == &bufferA ? 2 : 1);

        if (b->getNumSamples() < wanted)
        {
            b->setSize (2, wanted);
            b->clear();
        }
    }

    readBuffer.store (&bufferA);
    writeBuffer.store (&bufferB);
    reset();
}

void SampleLoader::setMinimumBufferSize (int numSamples)
{
    const juce::ScopedLock sl (lock);
    minimumBufferSize = numSamples;
    setBufferSize();
}

void SampleLoader::setBlockBufferSize (int numSamples)
{
    const juce::ScopedLock sl (lock);
    blockBufferSize = numSamples;
    setBufferSize();
}

void SampleLoader::setStreamingBufferDataType (bool floatingPoint)
{
    if (bufferA.isFloatingPointBuffer() == floatingPoint)
        return;

    const juce::ScopedLock sl (lock);
    bufferA = zorv::CodecSampleBuffer (floatingPoint, 2, 0);
    bufferB = zorv::CodecSampleBuffer (floatingPoint, 2, 0);
    readBuffer.store (&bufferA);
    writeBuffer.store (&bufferB);
    reset();
    setBufferSize();
}

//==============================================================================
StreamingSamplerSound* SampleLoader::getLoadedSound() const noexcept
{
    return soundOf (soundWord.load());
}

bool SampleLoader::hasIncreasedVoiceCount() const noexcept
{
    return (soundWord.load() & raised) != 0;
}

bool SampleLoader::isLooping (const StreamingSamplerSound& s) const noexcept
{
    return s.isLoopEnabled() && s.getLoopLength() != 0;
}

bool SampleLoader::startNote (StreamingSamplerSound* s, int startOffset) noexcept
{
    if (soundWord.load() != 0)
        reset();

    // A sound without preload (missing, purged) is not played, and a loader whose earlier sounds
    // still wait to be given back takes no further one (it could not give it back).
    if (s == nullptr || s->getPreloadBuffer().getNumSamples() == 0 || unmapper.getNumPending() >= Unmapper::capacity - 1)
        return false;

    diskUsage.store (0.0f, std::memory_order_release);
    s->touchPageAtSampleStart();

    readBuffer.store (&s->getPreloadBuffer(), std::memory_order_release);
    writeBuffer.store (&bufferA, std::memory_order_release);
    lastSwapPosition = 0.0;
    positionInBuffer = (double) startOffset;
    // Buffer A starts before the preload's end by up to an overlap (those samples are copied from
    // the preload), so a block that crosses the end of the preload reads on in buffer A once it
    // is filled, instead of being joined; the swap away from the preload stays at its end.
    const int preloadLength = s->getPreloadBuffer().getNumSamples();
    originA = juce::jmin (overlap, preloadLength);
    originB = 0;
    readIndex.store (preloadLength - originA, std::memory_order_release);
    entireSampleLoaded = s->isEntireSampleLoaded();
    soundWord.store (reinterpret_cast<uintptr_t> (s) | notRaised, std::memory_order_release);

    if (! entireSampleLoaded)
        requestNewData();

    return true;
}

bool SampleLoader::requestNewData() noexcept
{
    auto token = requestToken.load();

    if ((token & 1u) != 0)
    {
        // The buffer the voice needs now is still waiting for its data: withdraw the request. The
        // voice stops at the end of this block and never reads that buffer, so the loading thread
        // may finish writing it undisturbed.
        requestToken.compare_exchange_strong (token, token + 1);
        lateRequests.fetch_add (1);

        if (pool != nullptr)
            pool->wakeUp();

        return false;
    }

    // Odd: a request waits. The buffer, its position and the sound were stored before this. The
    // stores of a request are release stores, which the loading thread's read of the token
    // orders: a full barrier would hold the audio thread until each line came back from the
    // loading thread's core (the token's and the job's lines were last written there).
    requestToken.store (token + 1, std::memory_order_release);

    if (nonRealtime.load() || pool == nullptr)
        runInline();
    else
        pool->addJob (this);

    return true;
}

void SampleLoader::runInline()
{
    // A read that the loading thread took on before the switch to non-realtime mode finishes
    // first; offline rendering may wait for it.
    const auto giveUpAt = juce::Time::getMillisecondCounterHiRes() + 5000.0;

    while (runJob() != jobHasFinished)
    {
        if (juce::Time::getMillisecondCounterHiRes() > giveUpAt)
            break;

        juce::Thread::yield();
    }
}

SampleThreadPool::Job::JobStatus SampleLoader::runJob()
{
    auto token = requestToken.load();

    if ((token & 1u) == 0)
        return jobHasFinished; // withdrawn, or served by an earlier run

    if (isReading.exchange (true))
        return jobNeedsRunningAgain;

    {
        const juce::ScopedLock sl (lock);
        const double t0 = nowInSeconds();

        auto word = soundWord.load();

        if (auto* s = soundOf (word))
        {
            if ((word & stateMask) == notRaised && soundWord.compare_exchange_strong (word, word | raised))
                s->increaseVoiceCount();

            fillWriteBuffer (*s, *writeBuffer.load(), readIndex.load());
        }

        const double t1 = nowInSeconds();

        if (t1 > lastStartTime)
        {
            const auto usage = (float) ((t1 - t0) / (t1 - lastStartTime));
            auto current = diskUsage.load();

            while (usage > current && ! diskUsage.compare_exchange_weak (current, usage))
            {
            }
        }

        lastStartTime = t0;
    }

    isReading.store (false);

    // The request is served unless the voice made a new one (or withdrew it) meanwhile; then the
    // data read may be for a state that is gone, and the next run looks again.
    if (requestToken.compare_exchange_strong (token, token + 1))
        return jobHasFinished;

    return jobNeedsRunningAgain;
}

void SampleLoader::fillWriteBuffer (StreamingSamplerSound& s, zorv::CodecSampleBuffer& dest, int index)
{
    // The buffer and its overlap: the overlap's samples are the first ones the next buffer gets.
    const int size = dest.getNumSamples();
    const int length = s.getSampleLength();

    // The decoder marks the buffer as one shared channel when it reads a mono sample.
    dest.setMono (false);

    if (isLooping (s) || index + size < length)
    {
        s.fillSampleBuffer (dest, size, index);
    }
    else if (index < length)
    {
        const int remaining = length - index;
        s.fillSampleBuffer (dest, remaining, index);
        dest.clear (remaining, size - remaining);
    }
    else
    {
        dest.clear();
    }
}

//==============================================================================
int SampleLoader::swapPointOf (const zorv::CodecSampleBuffer& b) const noexcept
{
    if (&b == &bufferA)
        return originA + bufferSize;

    return &b == &bufferB ? originB + bufferSize : b.getNumSamples();
}

bool SampleLoader::advance (double voicePosition) noexcept
{
    const auto* current = readBuffer.load();
    const int length = swapPointOf (*current);
    positionInBuffer = voicePosition - lastSwapPosition;

    if (positionInBuffer < (double) length)
        return true;

    auto* s = getLoadedSound();

    if (s == nullptr)
        return false;

    if (entireSampleLoaded)
    {
        // The preload buffer holds unrolled loop cycles: step back one cycle (more than one
        // only when a block is longer than the loop).
        const int cycle = s->getLoopEnd() - s->getLoopStart();

        if (isLooping (*s) && cycle > 0)
        {
            while (positionInBuffer >= (double) length)
            {
                lastSwapPosition += cycle;
                positionInBuffer = voicePosition - lastSwapPosition;
            }
        }

        return true;
    }

    const int index = readIndex.load();
    lastSwapPosition = (double) index;
    positionInBuffer = voicePosition - lastSwapPosition;

    auto* next = current == &bufferA ? &bufferB : &bufferA;
    auto* freed = next == &bufferA ? &bufferB : &bufferA;

    // The buffer after next starts at next's swap point; only a note's first buffer starts early.
    const int nextSwapPoint = swapPointOf (*next);
    (freed == &bufferA ? originA : originB) = 0;
    readBuffer.store (next, std::memory_order_release);
    writeBuffer.store (freed, std::memory_order_release);
    readIndex.store (index + nextSwapPoint, std::memory_order_release);

    return requestNewData();
}

SampleLoader::Block SampleLoader::getNextAudioBlock (zorv::CodecSampleBuffer& temp, double samplesNeeded) noexcept
{
    const auto* current = readBuffer.load();
    const int length = swapPointOf (*current);
    const int needed = (int) (positionInBuffer + samplesNeeded) + 1;

    if (needed < length)
        return { current, (int) positionInBuffer };

    // A streaming buffer holds the next one's first samples too, read where they lie once that
    // buffer's request has been served (until then the part beyond the swap point plays silent,
    // as it does when joined).
    if (needed < current->getNumSamples() && ! isRequestPending())
        return { current, (int) positionInBuffer };

    // A block that crosses the end of the preload reads in buffer A, which starts before it.
    if (current != &bufferA && current != &bufferB && ! entireSampleLoaded && ! isRequestPending())
    {
        const auto* next = writeBuffer.load();
        const double start = lastSwapPosition + positionInBuffer - (double) readIndex.load();

        if (start >= 0.0 && (int) (start + samplesNeeded) + 1 < next->getNumSamples())
            return { next, (int) start };
    }

    // The block crosses the end of the buffer: join its samples in temp.
    const int tempLength = temp.getNumSamples();
    temp.setMono (current->isMonoBuffer());
    temp.getNormalisationMap().clear();

    const int start = juce::jmax (0, (int) positionInBuffer);
    const int rest = juce::jlimit (0, tempLength, length - start);

    if (rest > 0)
        temp.copyFrom (*current, 0, start, rest);

    const int more = juce::jmin ((int) std::ceil (samplesNeeded - rest) + 1, tempLength - rest);

    if (more <= 0)
        return { &temp, 0 };

    auto* s = getLoadedSound();

    if (s == nullptr)
    {
        temp.clear (rest, more);
    }
    else if (entireSampleLoaded)
    {
        const int cycle = s->getLoopEnd() - s->getLoopStart();

        if (isLooping (*s) && cycle > 0 && cycle <= length)
        {
            // Continue one loop cycle back, wrapping again for loops shorter than the block.
            int source = length - cycle, dest = rest, remaining = more;

            while (remaining > 0)
            {
                const int n = juce::jmin (remaining, length - source);
                temp.copyFrom (*current, dest, source, n);
                dest += n;
                source += n;
                remaining -= n;

                if (source >= length)
                    source -= cycle;
            }
        }
        else
        {
            temp.clear (rest, more);
        }
    }
    else
    {
        const auto* next = writeBuffer.load();
        const int count = bufferSize - rest;

        if (count <= 0)
        {
            temp.clear();
        }
        else
        {
            const int n = juce::jmin (count, more);

            // Data that is still on its way (its request queued or being read) plays silent.
            if (isRequestPending())
            {
                temp.clear (rest, n);
                silencedBlockParts.fetch_add (1);
            }
            else
            {
                // The next buffer's samples from the read buffer's swap point on.
                temp.copyFrom (*next, rest, next == &bufferA ? originA : originB, n);
            }
        }
    }

    return { &temp, 0 };
}

//==============================================================================
void SampleLoader::handBack (StreamingSamplerSound* s, bool lowerVoiceCount) noexcept
{
    // Monolith files stay open; only the count changes.
    if (s->isMonolithic())
    {
        if (lowerVoiceCount)
            s->decreaseVoiceCount();
        return;
    }

    const bool giveBackNow = pool == nullptr || (nonRealtime.load() && ! isQueued() && ! isReading.load());

    if (giveBackNow)
    {
        giveSoundBack (*s, lowerVoiceCount);
        return;
    }

    if (unmapper.add (s, lowerVoiceCount))
    {
        pool->addJob (&unmapper);
        return;
    }

    // Not reached: startNote refuses a sound while the queue of sounds to give back is full. The
    // count is still put right; the files close with the sound's next hand-back.
    jassertfalse;

    if (lowerVoiceCount)
        s->decreaseVoiceCount();
}

void SampleLoader::reset() noexcept
{
    // Withdraw a request that waits: a queued run then does nothing, and a run in progress
    // finds its request gone and does not count as served.
    auto token = requestToken.load();

    while ((token & 1u) != 0 && ! requestToken.compare_exchange_weak (token, token + 1))
    {
    }

    const auto word = soundWord.exchange (0);

    if (auto* s = soundOf (word))
        handBack (s, (word & raised) != 0);

    diskUsage.store (0.0f, std::memory_order_release);
    positionInBuffer = 0.0;
    lastSwapPosition = 0.0;
    entireSampleLoaded = false;
    originA = originB = 0;
    readBuffer.store (&bufferA, std::memory_order_release);
    writeBuffer.store (&bufferB, std::memory_order_release);
    resetJobState();
}
} // namespace ovra
