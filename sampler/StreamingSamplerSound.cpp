#include "sampler/StreamingSamplerSound.h"

#include "pools/AudioFileCheck.h"
#include "sampler/SamplePaths.h"

#include <cmath>

namespace ovra
{
namespace
{
/** Copies n frames of a buffer onto a later part of itself (loop unrolling). 16-bit buffers take
    their normalisation along from a snapshot, since the map cannot copy from itself. */
void copyWithinSampleBuffer (zorv::CodecSampleBuffer& b, int dstStart, int srcStart, int n)
{
    n = juce::jmin (n, b.getNumSamples() - dstStart, b.getNumSamples() - srcStart);

    if (n <= 0)
        return;

    if (b.isFloatingPointBuffer())
    {
        b.copyFrom (b, dstStart, srcStart, n);
        return;
    }

    for (int c = 0; c < juce::jmin (2, b.getNumChannels()); ++c)
    {
        auto& channel = b.getChannelBuffer (c);
        channel.copyFrom (channel, dstStart, srcStart, n);
    }

    auto& map = b.getNormalisationMap();

    if (map.getNumEntries() > 0)
    {
        zorv::NormalisationMap snapshot;
        snapshot.copyEntries (map, { srcStart, srcStart + n }, { srcStart, srcStart + n });
        map.copyEntries (snapshot, { srcStart, srcStart + n }, { dstStart, dstStart + n });
    }
}
/** Bakes the normalisation into the 16-bit samples before they are mixed or overwritten. Without
    normalised chunks there is nothing to bake, and the float round trip would only cost the
    samples their last bit. */
void flattenIfNormalised (zorv::CodecSampleBuffer& b)
{
    if (b.getNormalisationMap().getNumEntries() > 0)
        b.flattenNormalisation();
}

/** The crossfade from the end of the loop into what lies before its start, in place of `in`:
    out fades from 1 to 0 while in fades from 0 to 1, reaching it on the last sample, so the
    fade begins with the sample at its start and ends with the one before the loop start, and
    each cycle joins the next without a step. Mixed in double precision and rounded once. */
void mixCrossfade (zorv::CodecSampleBuffer& in, const zorv::CodecSampleBuffer& out, int n)
{
    const double step = n > 1 ? 1.0 / (double) (n - 1) : 0.0;
    auto gain = [n, step] (int i) { return n > 1 ? (double) i * step : 1.0; };

    for (int ch = 0; ch < juce::jmin (2, in.getNumChannels()); ++ch)
    {
        void* dst = in.getWritePointer (ch);
        const void* src = out.getReadPointer (ch);

        if (dst == nullptr || src == nullptr)
            continue;

        if (in.isFloatingPointBuffer())
        {
            auto* d = static_cast<float*> (dst);
            const auto* o = static_cast<const float*> (src);

            for (int i = 0; i < n; ++i)
                d[i] = (float) ((double) d[i] * gain (i) + (double) o[i] * (1.0 - gain (i)));
        }
        else
        {
            auto* d = static_cast<int16_t*> (dst);
            const auto* o = static_cast<const int16_t*> (src);

            for (int i = 0; i < n; ++i)
                d[i] = (int16_t) juce::jlimit (-32768L, 32767L, std::lround ((double) d[i] * gain (i) + (double) o[i] * (1.0 - gain (i))));
        }
    }
}
} // namespace

StreamingSamplerSound::BasicMappingData StreamingSamplerSound::BasicMappingData::fromSampleTree (const juce::ValueTree& sample)
{
    auto read = [&sample] (const char* property) { return (juce::int8) (int) sample.getProperty (property, -1); };

    BasicMappingData d;
    d.lowKey = read ("LoKey");
    d.highKey = read ("HiKey");
    d.lowVelocity = read ("LoVel");
    d.highVelocity = read ("HiVel");
    d.rootNote = read ("Root");
    return d;
}

StreamingSamplerSound::StreamingSamplerSound (const juce::String& fileNameToLoad, StreamingSamplerSoundPool* pool)
    : fileReader (*this, pool)
{
    fileReader.setFile (fileNameToLoad);
    setPreloadSize (0, false);
}

StreamingSamplerSound::StreamingSamplerSound (ZorvMonolithInfo::Ptr monolithInfo, int channelIndex, int sampleIndex)
    : fileReader (*this, nullptr), preloadBuffer (false, 1, 0), crossfadeBuffer (false, 2, 0), smallLoopBuffer (false, 1, 0)
{
    fileReader.setMonolithicInfo (monolithInfo, channelIndex, sampleIndex);
    setPreloadSize (0, false);
}

StreamingSamplerSound::~StreamingSamplerSound()
{
    masterReference.clear();
}

zorv::CodecSampleBuffer StreamingSamplerSound::makeBuffer (int numChannels, int numSamples) const
{
    return zorv::CodecSampleBuffer (! isMonolithic(), numChannels, numSamples);
}

void StreamingSamplerSound::emptyPreloadBuffer()
{
    preloadBuffer = makeBuffer (isStereo() ? 2 : 1, 0);
    preloadBuffer.getNormalisationMap().clear();
}

//==============================================================================
void StreamingSamplerSound::setPreloadSize (int newSize, bool forceReload)
{
    const juce::ScopedLock sl (lock);

    if (delayPreloadInitialisation)
    {
        preloadSize = newSize;
        return;
    }

    if (reversed)
        return;

    if (! forceReload && (newSize == preloadSize || (newSize == -1 && entireSampleLoaded)))
        return;

    const auto empty = [this] {
        preloadSize = 0;
        internalPreloadSize = 0;
        emptyPreloadBuffer();
        preloadHoldsLoopData = false;
        refreshSmallLoopBuffer();
    };

    if (isMissing() || isPurged() || newSize == 0)
    {
        empty();
        return;
    }

    preloadSize = newSize;
    fileReader.openFileHandles();

    // A file refused as it opens is missing: its header sizes nothing.
    if (isMissing())
    {
        empty();
        return;
    }

    if (sampleLength == notSet)
    {
        sampleLength = fileReader.getFileLength();
        loopLength = juce::jmin (loopLength.load(), sampleLength.load());
        loopEnd = juce::jmin (loopEnd.load(), sampleLength.load());
    }

    const juce::int64 wanted = (juce::int64) preloadSize + sampleStartMod;
    juce::int64 h;

    if (newSize == -1 || wanted > sampleLength)
    {
        entireSampleLoaded = true;
        h = sampleLength;
    }
    else
    {
        entireSampleLoaded = false;
        h = wanted;
    }

    internalPreloadSize = (int) (preloadSize >= h ? juce::jmax ((juce::int64) preloadSize.load(), (juce::int64) minimumPreloadSize)
                                                  : juce::jmax (h, (juce::int64) minimumPreloadSize));

    fileReader.openFileHandles();
    const int numChannels = isStereo() ? 2 : 1;
    emptyPreloadBuffer();

    // A valid header can claim more than any machine holds: the claim is held to the budget of
    // a whole-file load before the buffer is taken.
    if (const auto budget = AudioFileCheck::checkWholeLoad (numChannels, internalPreloadSize.load()); budget.failed())
    {
        internalPreloadSize = 0;
        preloadBuffer.setSize (numChannels, 0);
        throw LoadingError (getFileName (false), "Preload error: " + budget.getErrorMessage() + ".");
    }

    try
    {
        preloadBuffer.setSize (numChannels, internalPreloadSize);
    }
    catch (const std::bad_alloc&)
    {
        preloadBuffer.setSize (numChannels, 0);
    }

    if (preloadBuffer.getNumSamples() != internalPreloadSize || (internalPreloadSize > 0 && preloadBuffer.getWritePointer (0) == nullptr))
    {
        preloadBuffer.setSize (numChannels, 0);
        internalPreloadSize = 0;
        throw LoadingError (getFileName (false), "Preload error (max memory exceeded).");
    }

    if (internalPreloadSize == 0)
        return;

    preloadBuffer.clear();
    preloadBuffer.allocateNormalisationTables (sampleStart);

    double readerRate = 0.0;
    juce::int64 readerLength = 0;

    if (sampleRate <= 0.0 && fileReader.getReaderDetails (readerRate, readerLength))
    {
        {
            // A monolith file records one rate for all its samples; each sample keeps its own.
            const auto* info = isMonolithic() ? fileReader.getMonolithInfo()->getSampleInfo (fileReader.getMonolithChannelIndex(),
                                                                                              fileReader.getMonolithSampleIndex())
                                              : nullptr;
            sampleRate = info != nullptr && info->sampleRate > 0.0 ? info->sampleRate : readerRate;
            sampleEnd = (int) juce::jmin ((juce::int64) sampleEnd.load(), readerLength);
            sampleLength = juce::jmax (0, sampleEnd - sampleStart);
            loopEnd = juce::jmin (sampleEnd.load(), loopEnd.load());
        }
    }

    const int loopEndInBuffer = loopEnd - sampleStart;
    preloadHoldsLoopData = false;

    if (loopEnabled && loopEnd - loopStart > 0 && loopStart >= sampleStart && loopEndInBuffer > 0 && loopEndInBuffer < internalPreloadSize)
    {
        // The loop ends inside the preload: unroll it to the end of the buffer.
        fileReader.readFromDisk (preloadBuffer, 0, loopEndInBuffer, sampleStart, true);

        const int cycle = loopEnd - loopStart;
        for (int writePos = loopEndInBuffer; writePos < internalPreloadSize; writePos += cycle)
            copyWithinSampleBuffer (preloadBuffer, writePos, loopStart - sampleStart, juce::jmin (cycle, internalPreloadSize - writePos));

        preloadHoldsLoopData = true;
    }
    else
    {
        const int n = juce::jmin (internalPreloadSize.load(), sampleLength.load());

        if (n > 0)
            fileReader.readFromDisk (preloadBuffer, 0, n, sampleStart, true);
    }

    applyCrossfadeToPreloadBuffer();

    // A new preload length can move the loop into the buffer or out of it: whether streamed reads
    // use the cache is decided again for the new buffer.
    refreshSmallLoopBuffer();
}

void StreamingSamplerSound::setDelayPreloadInitialisation (bool shouldDelay)
{
    const juce::ScopedLock sl (lock);

    if (delayPreloadInitialisation == shouldDelay)
        return;

    delayPreloadInitialisation = shouldDelay;

    if (! shouldDelay)
    {
        loopChanged();
        setPreloadSize (preloadSize, true);
    }
}

void StreamingSamplerSound::setReversed (bool shouldBeReversed)
{
    const juce::ScopedLock sl (lock);

    if (reversed == shouldBeReversed)
        return;

    if (shouldBeReversed)
    {
        setPreloadSize (-1, false);
        // Only the sample's own frames: the padding of a short sample stays at the end.
        preloadBuffer.reverse (juce::jmin (preloadBuffer.getNumSamples(), sampleLength.load()));
        reversed = true;
    }
    else
    {
        reversed = false;
        setPreloadSize (preloadSize, true);
    }
}

void StreamingSamplerSound::setSampleStart (int newStart)
{
    const juce::ScopedLock sl (lock);

    if (sampleStart == newStart || (loopEnabled && newStart >= loopStart))
        return;

    sampleStart = newStart;
    lengthChanged();
}

void StreamingSamplerSound::setSampleEnd (int newEnd)
{
    const juce::ScopedLock sl (lock);

    if (sampleEnd == newEnd || (loopEnabled && loopEnd >= newEnd))
        return;

    sampleEnd = newEnd;
    lengthChanged();
}

void StreamingSamplerSound::setSampleStartModulation (int newModulationRange)
{
    const juce::ScopedLock sl (lock);

    if (sampleStartMod == newModulationRange)
        return;

    sampleStartMod = newModulationRange;
    lengthChanged();
}

void StreamingSamplerSound::lengthChanged()
{
    const juce::ScopedLock sl (lock);

    if (sampleEnd == notSet)
        return;

    sampleLength = juce::jmax (0, sampleEnd - sampleStart);
    setPreloadSize (preloadSize, true);
}

//==============================================================================
void StreamingSamplerSound::setLoopEnabled (bool shouldLoop)
{
    const juce::ScopedLock sl (lock);

    if (loopEnabled == shouldLoop)
        return;

    loopEnabled = shouldLoop;

    if (shouldLoop && loopStart < sampleStart)
    {
        loopStart = sampleStart.load();
    }
    else if (shouldLoop && sampleEnd < loopEnd)
    {
        setLoopEnd (sampleEnd);
        return;
    }

    loopChanged();
}

void StreamingSamplerSound::setLoopStart (int newLoopStart)
{
    const juce::ScopedLock sl (lock);

    if (loopStart == newLoopStart)
        return;

    loopStart = juce::jmax (newLoopStart, sampleStart.load());
    loopChanged();
}

void StreamingSamplerSound::setLoopEnd (int newLoopEnd)
{
    const juce::ScopedLock sl (lock);

    if (loopEnd == newLoopEnd)
        return;

    loopEnd = juce::jmin (newLoopEnd, sampleEnd.load());
    updateCrossfadeArea();
    loopChanged();
}

void StreamingSamplerSound::setLoopCrossfade (int newCrossfadeLength)
{
    const juce::ScopedLock sl (lock);

    if (crossfadeLength == newCrossfadeLength)
        return;

    crossfadeLength = newCrossfadeLength;
    updateCrossfadeArea();
    crossfadeBuffer = makeBuffer (2, 0);
    loopChanged();
}

void StreamingSamplerSound::loopChanged()
{
    const juce::ScopedLock sl (lock);

    if (delayPreloadInitialisation)
        return;

    if (sampleEnd == notSet && loopEnabled)
    {
        fileReader.openFileHandles();
        sampleEnd = fileReader.getFileLength();
    }

    loopStart = juce::jmax (loopStart.load(), sampleStart.load());
    loopEnd = juce::jmin (loopEnd.load(), sampleEnd.load());
    loopLength = juce::jmax (0, loopEnd - loopStart);
    updateCrossfadeArea();

    // Buffer positions count from the sample start, loop points from the file start.
    const int loopEndInBuffer = loopEnd - sampleStart;

    if (loopEnabled)
    {
        // The crossfade comes first: the preload and the small-loop cache both carry it.
        if (crossfadeLength != 0)
            rebuildCrossfadeBuffer();
        else
            crossfadeBuffer = makeBuffer (2, 0);

        if (loopEndInBuffer <= preloadBuffer.getNumSamples())
        {
            setPreloadSize (preloadSize, true);
        }
        else
        {
            applyCrossfadeToPreloadBuffer();
            refreshSmallLoopBuffer();
        }
    }
    else if (preloadHoldsLoopData || loopEndInBuffer < internalPreloadSize)
    {
        // Unrolled cycles or a crossfade in the preload belong to the loop that was switched off.
        setPreloadSize (preloadSize, true);
    }
    else
    {
        refreshSmallLoopBuffer();
    }
}

int StreamingSamplerSound::getEffectiveLoopCrossfade() const noexcept
{
    return juce::jmax (0, juce::jmin (crossfadeLength.load(), loopLength.load(), loopStart.load()));
}

void StreamingSamplerSound::updateCrossfadeArea() noexcept
{
    const int end = loopEnd;
    crossfadeArea = { end - getEffectiveLoopCrossfade(), end };
}

void StreamingSamplerSound::refreshSmallLoopBuffer()
{
    const int length = loopLength;
    const bool loopInPreload = loopEnd - sampleStart <= preloadBuffer.getNumSamples();

    // Without a preload the sound does not play, and the preload's own load refreshes the cache:
    // a read now (while a new sound's properties are applied one by one) would be thrown away.
    const bool playable = preloadBuffer.getNumSamples() > 0;

    if (! loopEnabled || length <= 0 || length >= smallLoopLimit || loopInPreload || ! playable || ! hasActiveState())
    {
        useSmallLoopBuffer = false;
        smallLoopBufferFilled = false;
        smallLoopBuffer.setSize (1, 0);
        return;
    }

    // A short loop is cached whole, as it plays: each cycle ends in the crossfade, so a streamed
    // read that wraps at the loop end gets the same crossfade as the preload and long loops. The
    // buffer is sized here and filled by the first streamed read that needs it (on the loading
    // thread, under this lock): most sounds of a large map never play their loop, and decoding
    // every loop while the map loads was a large part of the load.
    smallLoopBuffer = makeBuffer (isStereo() ? 2 : 1, length);
    smallLoopBuffer.getNormalisationMap().clear();
    smallLoopBufferFilled = false;
    useSmallLoopBuffer = true;
}

void StreamingSamplerSound::fillSmallLoopBuffer()
{
    const int length = smallLoopBuffer.getNumSamples();
    smallLoopBufferFilled = true;

    // The start of the loop often lies in the preload already: while the preload holds the file's
    // own samples (no unrolled cycles, no crossfade baked in, not reversed), that part is copied
    // with its normalisation and only the rest is decoded.
    const int loopStartInBuffer = loopStart - sampleStart;
    const int fileFramesInPreload = juce::jmin (preloadBuffer.getNumSamples(), internalPreloadSize.load(), sampleLength.load());
    const int copied = (! preloadHoldsLoopData && ! reversed && loopStartInBuffer >= 0)
                           ? juce::jlimit (0, length, fileFramesInPreload - loopStartInBuffer)
                           : 0;

    if (copied > 0)
        smallLoopBuffer.copyFrom (preloadBuffer, 0, loopStartInBuffer, copied);

    fileReader.readFromDisk (smallLoopBuffer, copied, length - copied, loopStart + copied, false);

    if (crossfadeIsReady())
    {
        const int fade = getEffectiveLoopCrossfade();
        flattenIfNormalised (smallLoopBuffer);
        smallLoopBuffer.copyFrom (crossfadeBuffer, length - fade, 0, fade);
    }
}

void StreamingSamplerSound::rebuildCrossfadeBuffer()
{
    // The fade reads the file around both loop points (file positions, whatever the start).
    const int c = getEffectiveLoopCrossfade();
    crossfadeBuffer = makeBuffer (2, 0);

    if (c <= 0 || loopStart - c < 0)
        return;

    crossfadeBuffer = makeBuffer (2, c);
    crossfadeBuffer.clear();

    fileReader.openFileHandles();

    fileReader.readFromDisk (crossfadeBuffer, 0, c, loopStart - c, true);
    flattenIfNormalised (crossfadeBuffer);

    auto loopEndPart = makeBuffer (2, c);
    loopEndPart.clear();
    fileReader.readFromDisk (loopEndPart, 0, c, loopEnd - c, true);
    flattenIfNormalised (loopEndPart);

    mixCrossfade (crossfadeBuffer, loopEndPart, c);

    fileReader.closeFileHandles (true);
}

bool StreamingSamplerSound::crossfadeIsReady() const noexcept
{
    const int fade = getEffectiveLoopCrossfade();
    return fade > 0 && crossfadeBuffer.getNumSamples() == fade;
}

void StreamingSamplerSound::applyCrossfadeToPreloadBuffer()
{
    if (! loopEnabled || crossfadeLength <= 0 || loopLength <= 0)
        return;

    if (crossfadeBuffer.getNumSamples() == 0)
        rebuildCrossfadeBuffer();

    if (! crossfadeIsReady())
        return;

    const int length = preloadBuffer.getNumSamples();
    const int fade = getEffectiveLoopCrossfade();
    int f = loopEnd - sampleStart - fade;

    if (f < 0 || f >= length)
        return;

    flattenIfNormalised (preloadBuffer);
    preloadHoldsLoopData = true;

    // Every cycle unrolled into the buffer ends in the fade; a loop that ends beyond the buffer
    // gets the part of its fade that lies inside.
    for (; f < length; f += loopLength)
        preloadBuffer.copyFrom (crossfadeBuffer, f, 0, juce::jmin (length - f, fade));
}

//==============================================================================
void StreamingSamplerSound::fillSampleBuffer (zorv::CodecSampleBuffer& dest, int numSamples, int readIndex)
{
    const juce::ScopedLock sl (lock);

    if (numSamples == dest.getNumSamples())
        dest.getNormalisationMap().clear();

    if (fileReader.getVoiceCount() == 0 || numSamples <= 0)
        return;

    const int d = readIndex + sampleStart;
    const int length = loopLength;

    if (! (loopEnabled && length != 0 && loopEnd < numSamples + d))
    {
        fillInternal (dest, numSamples, d, 0);
        return;
    }

    // A read that starts before the loop reads up to its start first; one inside the loop (or
    // beyond its end, in a later cycle) starts at its position in the cycle.
    const bool beforeLoop = d < loopStart;
    const int cyclePosition = beforeLoop ? 0 : (d - loopStart) % length;

    if (useSmallLoopBuffer)
    {
        if (! smallLoopBufferFilled)
            fillSmallLoopBuffer();

        int done;

        if (beforeLoop)
        {
            done = juce::jmin (loopStart - d, numSamples);
            fillInternal (dest, done, d, 0);
        }
        else
        {
            done = juce::jmin (length - cyclePosition, numSamples);
            dest.copyFrom (smallLoopBuffer, 0, cyclePosition, done);
        }

        int remaining = numSamples - done;

        while (remaining > length)
        {
            dest.copyFrom (smallLoopBuffer, done, 0, length);
            done += length;
            remaining -= length;
        }

        dest.copyFrom (smallLoopBuffer, done, 0, remaining);
        return;
    }

    const int first = beforeLoop ? loopEnd - d : length - cyclePosition;
    const int from = beforeLoop ? d : loopStart + cyclePosition;

    if (numSamples < first)
    {
        fillInternal (dest, numSamples, from, 0);
        return;
    }

    fillInternal (dest, first, from, 0);
    int done = first;
    int remaining = numSamples - first;

    while (remaining > length)
    {
        fillInternal (dest, length, loopStart, done);
        done += length;
        remaining -= length;
    }

    fillInternal (dest, remaining, loopStart, done);
}

void StreamingSamplerSound::fillInternal (zorv::CodecSampleBuffer& dest, int numSamples, int filePosition, int destStart)
{
    if (numSamples <= 0)
        return;

    const int end = filePosition + numSamples;

    if (loopEnabled && crossfadeIsReady() && crossfadeArea.getStart() < juce::jmax (filePosition, end)
        && filePosition < crossfadeArea.getEnd())
    {
        const int e = juce::jmax (0, crossfadeArea.getStart() - filePosition);
        fillInternal (dest, e, filePosition, destStart);

        const int inFade = juce::jmax (0, filePosition - crossfadeArea.getStart());
        const int n = juce::jmin (crossfadeArea.getLength() - inFade, numSamples - e);
        dest.copyFrom (crossfadeBuffer, destStart + e, inFade, n);

        // A read that runs on past the loop end (the loop reader never asks for one) reads on
        // from the file.
        if (e + n < numSamples)
            fillInternal (dest, numSamples - e - n, crossfadeArea.getEnd(), destStart + e + n);

        return;
    }

    const int inBuffer = filePosition - sampleStart;

    if (inBuffer >= 0 && inBuffer + numSamples <= internalPreloadSize && inBuffer + numSamples <= preloadBuffer.getNumSamples())
        dest.copyFrom (preloadBuffer, destStart, inBuffer, numSamples);
    else
        fileReader.readFromDisk (dest, destStart, numSamples, filePosition, true);
}

//==============================================================================
juce::String StreamingSamplerSound::getStatusName() const
{
    if (isPurged() && isMissing())
        return "Purged+Missing";
    if (isPurged())
        return "Purged";
    if (isMissing())
        return "Missing";
    return "Normal";
}

juce::int64 StreamingSamplerSound::getMemoryUsage() const noexcept
{
    // The memory total is asked for on the message thread while the loading thread may resize
    // the buffers.
    const juce::ScopedLock sl (lock);

    if (! hasActiveState())
        return 0;

    const juce::int64 samples = (juce::int64) internalPreloadSize * preloadBuffer.getNumChannels()
                                + (juce::int64) crossfadeBuffer.getNumSamples() * crossfadeBuffer.getNumChannels();
    return samples * (isMonolithic() ? 2 : 4);
}

std::unique_ptr<juce::AudioFormatReader> StreamingSamplerSound::createAudioReader()
{
    if (auto* info = fileReader.getMonolithInfo())
        return info->createReaderForSample (fileReader.getMonolithSampleIndex(), fileReader.getMonolithChannelIndex());

    auto* pool = fileReader.getPool();
    if (pool == nullptr || fileReader.getFilePath().isEmpty())
        return {};

    juce::String problem;
    auto reader = AudioFileCheck::openFile (pool->getAudioFormatManager(), juce::File (fileReader.getFilePath()), problem);

    if (reader == nullptr)
        pool->reportRefusedFile (fileReader.getFilePath(), problem);

    return reader;
}

float StreamingSamplerSound::calculatePeakValue()
{
    fileReader.openFileHandles();
    float lowLeft = 0.0f, highLeft = 0.0f, lowRight = 0.0f, highRight = 0.0f;

    if (auto reader = createAudioReader())
    {
        const juce::int64 start = sampleStart;
        const juce::int64 n = juce::jlimit ((juce::int64) 0, juce::jmax ((juce::int64) 0, reader->lengthInSamples - start),
                                            (juce::int64) sampleLength.load());
        reader->readMaxLevels (start, n, lowLeft, highLeft, lowRight, highRight);
    }

    fileReader.closeFileHandles (true);
    return juce::jmax (std::abs (lowLeft), std::abs (highLeft), std::abs (lowRight), std::abs (highRight));
}

bool StreamingSamplerSound::replaceAudioFile (const juce::AudioBuffer<float>& buffer)
{
    juce::String failedFile;
    return replaceAudioFiles ({ Replacement { this, &buffer } }, failedFile);
}

std::unique_ptr<juce::TemporaryFile> StreamingSamplerSound::writeReplacementFile (const juce::AudioBuffer<float>& buffer)
{
    // Only a sound with a file of its own is ever written.
    if (isMonolithic() || fileReader.getFilePath().isEmpty())
        return {};

    // The channel layout is known once the file has been opened.
    fileReader.openFileHandles();
    const bool layoutMatches = buffer.getNumChannels() == (isStereo() ? 2 : 1);
    fileReader.closeFileHandles (true);

    if (! layoutMatches)
        return {};

    const juce::File target (fileReader.getFilePath());
    auto temporary = std::make_unique<juce::TemporaryFile> (target);
    bool written = false;

    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary->getFile(), 16384);

        if (! stream->openedOk())
            return {};

        auto writer = fileReader.createWriterWithSameFormat (std::move (stream));

        if (writer == nullptr)
            return {};

        written = writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        written = writer->flush() && written;
    }

    // A failed write takes its temporary file with it (up to five tries to delete it).
    if (! written)
        return {};

    return temporary;
}

bool StreamingSamplerSound::replaceAudioFiles (const juce::Array<Replacement>& replacements, juce::String& failedFile)
{
    struct Step
    {
        StreamingSamplerSound* sound;
        juce::File target;
        std::unique_ptr<juce::TemporaryFile> written;
        std::unique_ptr<juce::TemporaryFile> previous; // where the old file waits until all are moved
        bool oldFileAside = false;
        bool newFilePlaced = false;
    };

    std::vector<Step> steps;
    steps.reserve ((size_t) replacements.size());

    // Every file is written before any sound file is touched.
    for (const auto& r : replacements)
    {
        if (r.sound == nullptr || r.audio == nullptr)
            return false;

        const juce::File target (r.sound->fileReader.getFilePath());
        auto written = r.sound->writeReplacementFile (*r.audio);

        if (written == nullptr)
        {
            failedFile = r.sound->getFileName (true);
            return false;
        }

        steps.push_back ({ r.sound, target, std::move (written), std::make_unique<juce::TemporaryFile> (target), false, false });
    }

    auto putBack = [&steps]
    {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        {
            if (it->oldFileAside)
                it->previous->getFile().moveFileTo (it->target);
            else if (it->newFilePlaced)
                it->target.deleteFile();
        }
    };

    for (auto& step : steps)
    {
        step.sound->fileReader.closeFileHandles (true);

        // The old file steps aside by a rename, so putting it back never needs a copy.
        if (step.target.existsAsFile())
        {
            if (! step.target.moveFileTo (step.previous->getFile()))
            {
                failedFile = step.target.getFullPathName();
                putBack();
                return false;
            }

            step.oldFileAside = true;
        }

        if (! step.written->getFile().moveFileTo (step.target))
        {
            failedFile = step.target.getFullPathName();
            putBack();
            return false;
        }

        step.newFilePlaced = true;
    }

    // The old files are deleted with their temporary names when the steps go.
    return true;
}
} // namespace ovra
