/*
 * Draws the waveform outline of one or two audio channels, computed on a background thread from
 * sample buffers or an audio file reader. A setter stores the input under the lock and asks for a
 * rebuild; the async callback on the message thread stops the old run, notes the component's size
 * and starts the thread. The run copies its inputs into a job, works without the lock and hands
 * its result over if the generation counter still matches. Buffers give finished paths, while a
 * file is reduced to block peaks from which painting makes the paths. A later resize or scaling
 * change then needs no second read of the file. Preview images take the same steps synchronously,
 * without the thread.
 */
#include "ui/widgets/OvraAudioThumbnail.h"

#include "vq_core/data/VariantBuffer.h"

#include <cmath>
#include <limits>

namespace ovra
{
namespace
{
// Sample buffers carry no rate here, so their length in seconds is counted at this one: 88200
// samples give 2.0 seconds. A reader brings its own rate.
constexpr double bufferSampleRate = 44100.0;

/** The most samples per channel a reader is decoded into: about 50 minutes at 44.1 kHz. A longer
    (or lying) file header is not turned into gigabytes of buffer. */
constexpr juce::int64 maxReaderSamples = juce::int64 (1) << 27;

/** Samples decoded between two looks at the thread's stop request; also all of the file that is
    ever decoded at once. */
constexpr int readChunk = 4096;

// A var that holds no buffer counts as zero samples, so callers need no separate check for a
// missing channel.
int numSamplesOf (const juce::var& v) noexcept
{
    if (auto* b = juce::VariantBuffer::getBuffer (v))
        return b->getNumSamples();

    return 0;
}

// A NaN would make the path's coordinates and bounds unusable, so it is drawn as silence.
// Infinities pass through, because the callers clamp the peak to full scale afterwards.
float peakOrZero (float v) noexcept
{
    return std::isnan (v) ? 0.0f : v;
}

/** A path holds more than its start point. */
bool drawsSomething (const juce::Path& p)
{
    // The iterator reports the start point as an element too, so it takes a second element to
    // prove that there is an outline.
    juce::Path::Iterator it (p);
    int elements = 0;

    while (it.next())
        if (++elements > 1)
            return true;

    return false;
}
} // namespace

OvraAudioThumbnail::LoadingThread::LoadingThread (OvraAudioThumbnail& owner)
    : juce::Thread ("Thumbnail Generator"), thumbnail (&owner)
{
}

void OvraAudioThumbnail::LoadingThread::run()
{
    if (auto* t = thumbnail.get())
        t->computeOutlines ([this] { return threadShouldExit(); });
}

OvraAudioThumbnail::OvraAudioThumbnail()
{
    setComponentID ("AudioThumbnail");
    setColour (fillColourId, juce::Colour (0xffcccccc));
    setColour (outlineColourId, juce::Colour (0xa2181818));
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);

    // The thread is created here but not started; handleAsyncUpdate starts it for each rebuild.
    loadingThread = std::make_unique<LoadingThread> (*this);
}

OvraAudioThumbnail::~OvraAudioThumbnail()
{
    // The work looks at its stop request between every chunk it reads and every point it draws,
    // so waiting for it is short; a thread killed after a time-out could leave the lock held.
    loadingThread->stopThread (-1);
    loadingThread.reset();
    // This comes after the thread has ended, because a run may still trigger an update in its last
    // steps.
    cancelPendingUpdate();

    const juce::ScopedLock sl (lock);
    reader.reset();
    levels.reset();
    shownLevels.reset();
    leftBuffer = juce::var();
    rightBuffer = juce::var();
}

// Several requests before the next message callback merge into one rebuild. Until that callback
// has run, the flag also keeps paint from drawing the outdated outline. The setters may call this
// with the lock held, since nothing here waits for the thread.
void OvraAudioThumbnail::requestRebuild()
{
    rebuildRequested = true;
    triggerAsyncUpdate();
}

// Replaces the input with sample buffers and drops a reader that no run has taken yet. An empty
// left buffer replacing an empty one stops there and starts no rebuild; taking the shown outline
// away is the job of clear.
void OvraAudioThumbnail::setBuffer (const juce::var& left, const juce::var& right)
{
    const juce::ScopedLock sl (lock);

    reader.reset();

    if (numSamplesOf (left) == 0 && numSamplesOf (leftBuffer) == 0)
        return;

    leftBuffer = left;
    rightBuffer = right;
    levels.reset();
    // A run that started with generation 5 finds 6 when it wants to deliver, and throws its result
    // away.
    ++generation;
    lengthInSeconds = numSamplesOf (left) / bufferSampleRate;
    requestRebuild();
}

// Takes ownership of the reader. The sample count, where -1 stands for the reader's own length,
// affects the length in seconds alone: the run decodes the reader's full length whatever is
// passed. The previous buffers or levels stay stored until the file has been read.
void OvraAudioThumbnail::setReader (juce::AudioFormatReader* newReader, juce::int64 numSamples)
{
    // Owned from the first statement, so that the reader is deleted on every way out, including an
    // exception.
    std::unique_ptr<juce::AudioFormatReader> owned (newReader);

    const juce::ScopedLock sl (lock);
    reader = std::move (owned);
    ++generation;

    if (reader == nullptr)
    {
        lengthInSeconds = 0.0;
        return;
    }

    if (numSamples == -1)
        numSamples = reader->lengthInSamples;

    const auto rate = reader->sampleRate;
    // A rate of zero, infinity or NaN from a damaged header must not reach the division, so the
    // length becomes 0. Otherwise 96000 samples at 48000 Hz give 2.0 seconds.
    lengthInSeconds = (rate > 0.0 && std::isfinite (rate) && numSamples > 0) ? (double) numSamples / rate : 0.0;
    requestRebuild();
}

void OvraAudioThumbnail::clear()
{
    {
        const juce::ScopedLock sl (lock);
        leftBuffer = juce::var();
        rightBuffer = juce::var();
        leftPath.clear();
        rightPath.clear();
        levels.reset();
        shownLevels.reset();
        showsTwoChannels = false;
        isEmpty = true;
        reader.reset();
        ++generation; // a computation still running hands nothing over
    }

    // Nothing shown has no length either: a display would draw its sample grid over nothing.
    lengthInSeconds = 0.0;

    repaint();
}

// The flag changes when a run delivers or clear is called, not when an input is set. Right after a
// setter it still describes the earlier state.
bool OvraAudioThumbnail::isClear() const
{
    const juce::ScopedLock sl (lock);
    return isEmpty;
}

// Returns a copy in the coordinates of the size the last run was started for. Both channels are
// built even for one, because the left outline takes the full height or the upper half depending
// on whether the right one has something to draw.
juce::Path OvraAudioThumbnail::getLeftPath() const
{
    const juce::ScopedLock sl (lock);
    juce::Path left, right;
    buildShownOutlines (left, right);
    return left;
}

juce::Path OvraAudioThumbnail::getRightPath() const
{
    const juce::ScopedLock sl (lock);
    juce::Path left, right;
    buildShownOutlines (left, right);
    return right;
}

// Takes two x positions and keeps them as margins from either edge. At a width of 400, the range
// 50 to 300 gives a left margin of 50 and a right one of 100. The right margin is computed from
// the width at this moment, so a caller has to set the range again after a resize to keep the same
// end position.
void OvraAudioThumbnail::setDisplayedRange (int startX, int endX)
{
    dimLeft = startX;
    dimRight = getWidth() - endX;
    repaint();
}

void OvraAudioThumbnail::setDrawHorizontalLines (bool shouldDraw)
{
    {
        const juce::ScopedLock sl (lock);
        drawHorizontalLines = shouldDraw;
    }

    repaint();
}

// The vertical scaling is part of the result a run delivers, so a change needs a rebuild, where
// the grid lines need just a repaint. For a file that has been read, the rebuild reuses the kept
// block peaks.
void OvraAudioThumbnail::setScaleToFullHeight (bool shouldScale)
{
    {
        const juce::ScopedLock sl (lock);

        if (scaleToFullHeight == shouldScale)
            return;

        scaleToFullHeight = shouldScale;
    }

    requestRebuild();
}

void OvraAudioThumbnail::resized()
{
    if (rebuildOnResize)
        requestRebuild();
    else
    {
        repaint();
    }
}

// Serves both directions: a request from the setters starts a run, and a finished run reports back
// through the same callback to get its repaint on the message thread.
void OvraAudioThumbnail::handleAsyncUpdate()
{
    if (rebuildRequested)
    {
        // Must be called without the lock. The run needs the lock to give its reader back or
        // deliver, so waiting for it with the lock held would never end. Once it returns, no old
        // run can read the job size while it changes.
        loadingThread->stopThread (-1);

        {
            // The thread works with the size it is started for: it never reads the component.
            const juce::ScopedLock sl (lock);
            jobWidth = getWidth();
            jobHeight = getHeight();
        }

        loadingThread->startThread (juce::Thread::Priority::normal);
        repaint();
        rebuildRequested = false;
    }

    // The exchange reads and resets the flag in one step, so a result delivered at the same moment
    // by the thread is not lost.
    if (resultReady.exchange (false))
        repaint();
}

// The inputs of one run, taken in one go under the lock. The vars hold references to their
// buffers, so the samples' owners stay alive even if a setter replaces them during the run. The
// generation tells at the end whether the inputs are still current.
struct OvraAudioThumbnail::Job
{
    juce::var left, right;
    std::shared_ptr<const Levels> levels;
    std::unique_ptr<juce::AudioFormatReader> reader;
    int width = 0, height = 0;
    bool scaleToFullHeight = false;
    juce::uint32 generation = 0;
};

namespace
{
/** The block peaks of one channel gathered while a file is read chunk by chunk. Maxima blocks
    start at sample 0 and minima blocks end at the last sample (block 0 is the last sample alone),
    as the outline's forward and backward windows do: with a stride that is a multiple of the
    block size, each window is whole blocks and the outline from the blocks is the exact one. */
struct StreamedChannel
{
    // Needs at least one sample. With 10 samples and a block size of 4, the maxima blocks are 0-3,
    // 4-7 and 8-9, while the minima blocks are 9, 5-8, 1-4 and 0, so four of them. The infinities
    // lose against the first real sample of a block.
    StreamedChannel (int n, int blockSizeToUse)
        : numSamples (n), blockSize (blockSizeToUse),
          maxima ((size_t) ((n - 1) / blockSizeToUse + 1), -std::numeric_limits<float>::infinity()),
          minima ((size_t) ((n - 1 + blockSizeToUse - 1) / blockSizeToUse + 1), std::numeric_limits<float>::infinity())
    {
    }

    // Start is the position of the chunk in the whole file. A chunk may end inside a block, and
    // the next one then merges into the same entry: with blocks of 3000, the first 4096 samples
    // fill block 0 and the first 1096 samples of block 1.
    void add (const float* samples, int start, int num)
    {
        const int end = start + num;
        const auto r = juce::FloatVectorOperations::findMinAndMax (samples, num);
        // The union must not begin with the default range, which is 0 to 0: it would pull zero
        // into a signal that never touches it, and a constant signal would no longer be recognised
        // as flat.
        range = first ? r : range.getUnionWith (r);
        first = false;

        for (int p = start; p < end;)
        {
            const int b = p / blockSize;
            const int e = juce::jmin (end, (b + 1) * blockSize);
            maxima[(size_t) b] = juce::jmax (maxima[(size_t) b], juce::FloatVectorOperations::findMaximum (samples + (p - start), e - p));
            p = e;
        }

        for (int p = start; p < end;)
        {
            const int b = OvraAudioThumbnail::Levels::minimaBlockOf (p, numSamples, blockSize);
            // Block 0 ends after the last sample, and block b ends (b - 1) whole blocks before it.
            // For 10 samples and blocks of 4, block 1 stops before sample 9 and block 2 before
            // sample 5.
            const int e = juce::jmin (end, b == 0 ? numSamples : numSamples - 1 - (b - 1) * blockSize);
            minima[(size_t) b] = juce::jmin (minima[(size_t) b], juce::FloatVectorOperations::findMinimum (samples + (p - start), e - p));
            p = e;
        }
    }

    int numSamples, blockSize;
    std::vector<float> maxima, minima;
    juce::Range<float> range;
    bool first = true;
};

/** The block size a read for width keeps: half the outline's stride (about two blocks per pixel),
    so that the outline for that width comes from the blocks exactly. A width so large that this
    would keep more than 8192 blocks takes the whole stride, and beyond that the smallest block
    that keeps 8192: never more blocks than a wide screen needs, never the decoded file. */
int blockSizeFor (int numSamples, int stride)
{
    // The smallest block size that keeps at most 8192 blocks, rounded up. For 1000000 samples it
    // is 123. A width of 500 has a stride of 4000 and gets blocks of 2000; a width of 10000 has a
    // stride of 200, whose half is too small, and gets 200; a width of 20000 has a stride of 100
    // and gets 123.
    const int fewest = (numSamples + 8191) / 8192;

    if (stride / 2 >= fewest && stride % 2 == 0)
        return juce::jmax (1, stride / 2);

    return stride >= fewest ? stride : fewest;
}
} // namespace

// Moves the outlines from sample units into pixels. When the right one has something to draw, a
// height of 150 is split into 0-75 for the left and 75-150 for the right; otherwise the left one
// gets everything.
void OvraAudioThumbnail::fitOutlines (juce::Path& left, juce::Path& right, bool hasLeft, juce::Range<float> leftRange,
                                      juce::Range<float> rightRange, int width, int height, bool fullHeight)
{
    const auto w = (float) width, h = (float) height;
    const bool hasRight = drawsSomething (right);

    if (hasLeft)
    {
        const auto area = hasRight ? juce::Rectangle<float> (0.0f, 0.0f, w, (float) (height / 2))
                                   : juce::Rectangle<float> (0.0f, 0.0f, w, h);
        scalePathToArea (left, area, leftRange, fullHeight);
    }

    if (hasRight)
        scalePathToArea (right, { 0.0f, (float) (height / 2), w, (float) (height / 2) }, rightRange, fullHeight);
}

// The caller must hold the lock. Outlines from levels are made for the size stored with the
// result, not the component's present size, so both kinds of result behave alike between a resize
// and the next run.
void OvraAudioThumbnail::buildShownOutlines (juce::Path& left, juce::Path& right) const
{
    left.clear();
    right.clear();

    if (shownLevels == nullptr)
    {
        left = leftPath;
        right = rightPath;
        return;
    }

    const auto& l = *shownLevels;
    calculatePathFromLevels (left, (float) shownWidth, l, 0);

    if (l.numChannels == 2)
        calculatePathFromLevels (right, (float) shownWidth, l, 1);

    fitOutlines (left, right, true, l.range[0], l.numChannels == 2 ? l.range[1] : juce::Range<float>(), shownWidth, shownHeight,
                 shownFullHeight);
}

void OvraAudioThumbnail::computeOutlines (const std::function<bool()>& stopRequest)
{
    // Wraps the request so that an empty function means the run is never stopped, which the
    // preview relies on.
    const std::function<bool()> shouldStop = [&stopRequest] { return stopRequest && stopRequest(); };
    Job job;

    {
        const juce::ScopedLock sl (lock);
        job.scaleToFullHeight = scaleToFullHeight;
        job.width = jobWidth;
        job.height = jobHeight;
        job.generation = generation;

        // A waiting reader wins over kept levels, and levels win over buffers. It is moved out, so
        // this run alone uses it while decoding without the lock.
        if (reader != nullptr)
            job.reader = std::move (reader);
        else
        {
            job.left = leftBuffer;
            job.right = rightBuffer;
            job.levels = levels;
        }
    }

    juce::Path left, right;
    const auto w = (float) job.width;
    juce::Range<float> leftRange, rightRange;
    bool hasLeft = false;

    if (job.reader != nullptr)
    {
        // A run stopped before the file is read in full gives the reader back, so that the run
        // the stop made room for (a resize, say) still finds the file.
        const auto giveReaderBack = [this, &job]
        {
            const juce::ScopedLock sl (lock);

            // After a newer setter or clear, the generation differs and this reader is outdated;
            // putting it back would bring the old file up again.
            if (generation == job.generation && reader == nullptr)
                reader = std::move (job.reader);
        };

        if (shouldStop())
            return giveReaderBack();

        const auto length = job.reader->lengthInSamples;

        // The upper limit also makes the cast to int below lossless. A refused file ends the run
        // without a result, and the reader goes with the job.
        if (length <= 0 || length > maxReaderSamples)
            return;

        const auto n = (int) length;
        const int numChannels = job.reader->numChannels >= 2 ? 2 : 1;
        const int blockSize = blockSizeFor (n, getStride (n, w));

        std::vector<StreamedChannel> channels;
        juce::AudioBuffer<float> chunk;

        try
        {
            for (int c = 0; c < numChannels; ++c)
                channels.emplace_back (n, blockSize);

            chunk.setSize (numChannels, readChunk);
        }
        catch (const std::bad_alloc&)
        {
            return;
        }

        // The same small chunk is reused for the whole file. 10000 samples are read as 4096, 4096
        // and 1808.
        for (int pos = 0; pos < n; pos += readChunk)
        {
            if (shouldStop())
                return giveReaderBack();

            const int num = juce::jmin (readChunk, n - pos);
            job.reader->read (chunk.getArrayOfWritePointers(), numChannels, pos, num);

            for (int c = 0; c < numChannels; ++c)
                channels[(size_t) c].add (chunk.getReadPointer (c), pos, num);
        }

        if (shouldStop())
            return giveReaderBack();

        ++numFileReads;

        auto kept = std::make_shared<Levels>();
        kept->numSamples = n;
        kept->blockSize = blockSize;
        kept->numChannels = numChannels;

        for (int c = 0; c < numChannels; ++c)
        {
            kept->maxima[c] = std::move (channels[(size_t) c].maxima);
            kept->minima[c] = std::move (channels[(size_t) c].minima);
            kept->range[c] = channels[(size_t) c].range;
        }

        {
            const juce::ScopedLock sl (lock);

            // Kept for the next rebuild, unless a newer request replaced the input meanwhile.
            if (generation == job.generation)
            {
                leftBuffer = juce::var();
                rightBuffer = juce::var();
                // From here on the levels are shared between the member, the shown result and
                // later jobs. They are held as const, so paint and a run can read them at the same
                // time.
                levels = kept;
            }
        }

        job.levels = kept;
        job.reader.reset();
    }

    if (job.levels != nullptr)
    {
        // The outlines of a file are drawn from its block peaks when they are needed (paint):
        // the result is only the size they are drawn for.
        if (shouldStop())
            return;

        {
            const juce::ScopedLock sl (lock);

            if (generation != job.generation)
                return;

            shownLevels = job.levels;
            shownWidth = job.width;
            shownHeight = job.height;
            shownFullHeight = job.scaleToFullHeight;
            leftPath.clear();
            rightPath.clear();
            showsTwoChannels = job.levels->numChannels == 2;
            isEmpty = false;
        }

        ++numResults;
        // The flag is set before the update is triggered, so the callback that follows finds it.
        resultReady = true;
        triggerAsyncUpdate();
        return;
    }

    {
        const auto* lb = juce::VariantBuffer::getBuffer (job.left);
        const auto* rb = juce::VariantBuffer::getBuffer (job.right);

        if (lb != nullptr && lb->getNumSamples() > 0)
        {
            calculatePath (left, w, lb->getReadPointer(), lb->getNumSamples(), shouldStop);
            // The raw, unclamped range. It serves to recognise a signal of equal samples; the
            // height of the outline comes from the clamped path.
            leftRange = juce::FloatVectorOperations::findMinAndMax (lb->getReadPointer(), lb->getNumSamples());
        }

        if (rb != nullptr && rb->getNumSamples() > 0)
        {
            calculatePath (right, w, rb->getReadPointer(), rb->getNumSamples(), shouldStop);
            rightRange = juce::FloatVectorOperations::findMinAndMax (rb->getReadPointer(), rb->getNumSamples());
        }

        hasLeft = lb != nullptr;
    }

    // The check also matters because calculatePath leaves a half-built path when it is stopped,
    // which must not be shown.
    if (shouldStop())
        return; // the request that stopped this run brings its own result

    fitOutlines (left, right, hasLeft, leftRange, rightRange, job.width, job.height, job.scaleToFullHeight);

    {
        const juce::ScopedLock sl (lock);

        if (generation != job.generation)
            return;

        // Swapping keeps the time under the lock short: the old paths end up in the locals and are
        // freed after the lock is released.
        leftPath.swapWithPath (left);
        rightPath.swapWithPath (right);
        shownLevels.reset();
        showsTwoChannels = juce::VariantBuffer::isBuffer (job.right);
        isEmpty = false;
    }

    ++numResults;
    resultReady = true;
    triggerAsyncUpdate();
}

// Gives the outline of calculatePath without the samples. If the stride is not a multiple of the
// block size, the blocks touching a window reach beyond it, so a peak can come out larger than the
// exact one but never smaller.
void OvraAudioThumbnail::calculatePathFromLevels (juce::Path& path, float width, const Levels& l, int channel,
                                                  const std::function<bool()>& shouldStop)
{
    path.clear();
    const int n = l.numSamples;

    if (n <= 0 || ! juce::isPositiveAndBelow (channel, l.numChannels) || l.maxima[channel].empty() || l.minima[channel].empty())
        return;

    const auto stop = [&shouldStop] { return shouldStop && shouldStop(); };
    const int stride = getStride (n, width);
    const auto& maxima = l.maxima[channel];
    const auto& minima = l.minima[channel];

    // The peak of the blocks that hold [start, end): maxima blocks count from the first sample,
    // minima blocks from the last.
    const auto peakOf = [&] (const std::vector<float>& v, int start, int end, bool upwards)
    {
        // With blocks of 2000, the window from 4000 to 8000 covers blocks 2 and 3. Taking the last
        // sample instead of the end keeps block 4 out.
        int first = start / l.blockSize, last = (end - 1) / l.blockSize;

        // Minima blocks are numbered from the end, so the window's last sample gives the first
        // block and its first sample the last.
        if (! upwards)
            first = Levels::minimaBlockOf (end - 1, n, l.blockSize), last = Levels::minimaBlockOf (start, n, l.blockSize);

        first = juce::jlimit (0, (int) v.size() - 1, first);
        last = juce::jlimit (first, (int) v.size() - 1, last);
        float m = v[(size_t) first];

        for (int b = first + 1; b <= last; ++b)
            m = upwards ? juce::jmax (m, v[(size_t) b]) : juce::jmin (m, v[(size_t) b]);

        return m;
    };

    path.preallocateSpace (4 * (n / stride + 2) * 3);
    path.startNewSubPath (0.0f, 0.0f);

    for (int i = stride; i < n; i += stride)
    {
        if (stop())
            return;

        const auto m = peakOrZero (peakOf (maxima, i, juce::jmin (i + stride, n), true));
        path.lineTo ((float) i, -juce::jmin (juce::jmax (m, 0.0f), 1.0f));
    }

    for (int i = n - 1; i >= 0; i -= stride)
    {
        if (stop())
            return;

        const auto m = peakOrZero (peakOf (minima, i, juce::jmin (i + stride, n), false));
        path.lineTo ((float) i, -juce::jmax (juce::jmin (m, 0.0f), -1.0f));
    }

    path.closeSubPath();
}

// The number of samples per outline point, about two pixels wide. 44100 samples at a width of 300
// give 2 * 147 = 294, and 100 samples at a width of 400 round to 0 and are raised to 1. The loops
// would never end with a stride of 0. The negated comparison also catches a NaN width.
int OvraAudioThumbnail::getStride (int numSamples, float width) noexcept
{
    if (! (width > 0.0f) || ! std::isfinite (width))
        return 1;

    return juce::jmax (1, 2 * (int) std::lround ((double) numSamples / (double) width));
}

// Builds a closed shape with the sample index as x and the negated level as y: the maxima run
// forward along the top and the minima come back along the bottom. With 10 samples and a stride of
// 4, the forward windows are 4-7 and 8-9, and the backward ones are 9, 5-8 and 1-4. A stop leaves
// the path unfinished.
void OvraAudioThumbnail::calculatePath (juce::Path& path, float width, const float* samples, int numSamples,
                                        const std::function<bool()>& shouldStop)
{
    path.clear();

    if (samples == nullptr || numSamples <= 0)
        return;

    const auto stop = [&shouldStop] { return shouldStop && shouldStop(); };
    const int stride = getStride (numSamples, width);

    path.preallocateSpace (4 * (numSamples / stride + 2) * 3);
    path.startNewSubPath (0.0f, 0.0f);

    for (int i = stride; i < numSamples; i += stride)
    {
        if (stop())
            return;

        const auto m = peakOrZero (juce::FloatVectorOperations::findMaximum (samples + i, juce::jmin (stride, numSamples - i)));
        path.lineTo ((float) i, -juce::jmin (juce::jmax (m, 0.0f), 1.0f));
    }

    for (int i = numSamples - 1; i >= 0; i -= stride)
    {
        if (stop())
            return;

        const auto m = peakOrZero (juce::FloatVectorOperations::findMinimum (samples + i, juce::jmin (stride, numSamples - i)));
        // Clamped to -1 to 0 and negated, so a minimum of -0.25 lies at y 0.25, below the middle
        // line. A window with no negative sample stays on the line.
        path.lineTo ((float) i, -juce::jmax (juce::jmin (m, 0.0f), -1.0f));
    }

    path.closeSubPath();
}

void OvraAudioThumbnail::scalePathToArea (juce::Path& path, juce::Rectangle<float> area, const float* samples,
                                          int numSamples, bool scaleToFullHeight)
{
    if (path.isEmpty() || samples == nullptr || numSamples <= 0)
        return;

    scalePathToArea (path, area, juce::FloatVectorOperations::findMinAndMax (samples, numSamples), scaleToFullHeight);
}

void OvraAudioThumbnail::scalePathToArea (juce::Path& path, juce::Rectangle<float> area, juce::Range<float> range, bool scaleToFullHeight)
{
    if (path.isEmpty())
        return;

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // Equal samples first: silence gives a flat outline, which is still a line through the middle.
    if (range.getStart() == range.getEnd())
    {
        path.clear();
        path.startNewSubPath (x, y + h / 2.0f);
        path.lineTo (x + w, y + h / 2.0f);
        path.closeSubPath();
        return;
    }

    const auto bounds = path.getBounds();

    // A path without extent has no scale factor, so it is left as it is.
    if (bounds.getHeight() <= 0.0f || bounds.getWidth() <= 0.0f)
        return;

    auto target = area;

    // Places the outline so that its zero line stays in the middle. In an area 100 high, peaks of
    // 0.5 up and 0.25 down give a top margin of 25 and a bottom margin of 37.5; the path fills 25
    // to 62.5 and its zero lies at 50. At full height the path fills the area instead, and the
    // zero line moves with the peaks.
    if (! scaleToFullHeight)
    {
        // The outline's own extent is the clamped peaks, so values beyond full scale (or not a
        // number) never push it out of its area.
        const auto peakUp = juce::jlimit (0.0f, 1.0f, -bounds.getY());
        const auto peakDown = juce::jlimit (0.0f, 1.0f, bounds.getBottom());
        const auto top = juce::jmin (h, h / 2.0f * (1.0f - peakUp));
        const auto bottom = juce::jmin (h - top, h / 2.0f * (1.0f - peakDown));
        target = { x, y + top, w, h - top - bottom };
    }

    if (target.getHeight() > 0.0f && std::isfinite (target.getHeight()) && std::isfinite (target.getY()))
        path.scaleToFit (target.getX(), target.getY(), target.getWidth(), target.getHeight(), false);
}

void OvraAudioThumbnail::paint (juce::Graphics& g)
{
    if (rebuildRequested)
        return;

    // Painting does not wait for a run that is just delivering. It skips this time, and the
    // delivered result triggers a repaint. Once taken, the lock is held to the end, because the
    // paths are used by reference.
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked() || isEmpty)
        return;

    const int width = getWidth(), height = getHeight();

    // A file's outlines are made from its block peaks for this paint and dropped after it.
    juce::Path fileLeft, fileRight;

    if (shownLevels != nullptr)
        buildShownOutlines (fileLeft, fileRight);

    const auto& left = shownLevels != nullptr ? fileLeft : leftPath;
    const auto& right = shownLevels != nullptr ? fileRight : rightPath;

    if (dimLeft > 0 || dimRight > 0)
    {
        // The left margin is limited first and the right one gets what remains, so the three parts
        // always add up to the width. With 400 pixels and margins of 300 and 200, they are 300, 0
        // and 100.
        const int l = juce::jlimit (0, width, dimLeft);
        const int r = juce::jlimit (0, width - l, dimRight);
        const int m = width - l - r;

        {
            juce::Graphics::ScopedSaveState ss (g);
            g.excludeClipRegion ({ 0, 0, l, height });
            g.excludeClipRegion ({ l + m, 0, r, height });
            drawSection (g, true, left, right);
        }

        // The whole outline is drawn a second time with the opposite clip, so the dimmed and the
        // normal part meet exactly at the borders.
        juce::Graphics::ScopedSaveState ss (g);
        g.excludeClipRegion ({ l, 0, m, height });
        drawSection (g, false, left, right);
    }
    else
    {
        drawSection (g, true, left, right);
    }
}

// Called from paint with the lock held, as it reads members that a run or setter changes under it.
void OvraAudioThumbnail::drawSection (juce::Graphics& g, bool enabled, const juce::Path& left, const juce::Path& right)
{
    auto fill = findColour (fillColourId);
    auto outline = findColour (outlineColourId);

    if (! enabled)
    {
        // Dimming keeps 30 percent of the alpha: 162 becomes 49.
        fill = fill.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (0.3f * fill.getAlpha())));
        outline = outline.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (0.3f * outline.getAlpha())));
    }

    const int w = getWidth(), h = getHeight();

    if (showsTwoChannels)
    {
        if (drawHorizontalLines)
        {
            // This alpha replaces the dimmed one, so the grid looks the same inside and outside
            // the displayed range. The lines mark half of full scale in each channel: at a height
            // of 150 they lie at 18, 56, 93 and 131.
            g.setColour (fill.withAlpha ((juce::uint8) 0x14));
            g.drawHorizontalLine (h / 8, 0.0f, (float) w);
            g.drawHorizontalLine ((h / 2) * 3 / 4, 0.0f, (float) w);
            g.drawHorizontalLine (h / 2 + (h / 2) / 4, 0.0f, (float) w);
            g.drawHorizontalLine (h / 2 + (h / 2) * 3 / 4, 0.0f, (float) w);
        }

        if (! left.isEmpty() || ! right.isEmpty())
        {
            g.setColour (fill);
            g.fillPath (left);
            g.fillPath (right);

            if (outline.getAlpha() != 0)
            {
                g.setColour (outline);
                g.strokePath (left, juce::PathStrokeType (1.0f));
                g.strokePath (right, juce::PathStrokeType (1.0f));
            }
        }
    }
    else
    {
        if (drawHorizontalLines)
        {
            g.setColour (fill.withAlpha ((juce::uint8) 0x0c));
            g.drawHorizontalLine (h / 4, 0.0f, (float) w);
            g.drawHorizontalLine (h * 3 / 4, 0.0f, (float) w);
        }

        g.setColour (fill);
        g.fillPath (left);

        if (outline.getAlpha() != 0 && ! left.isEmpty())
        {
            g.setColour (outline);
            g.strokePath (left, juce::PathStrokeType (1.0f));
        }
    }
}

// Does on the calling thread what the callback and the loading thread do otherwise. A width below
// 1 gives a null image; a missing or empty buffer gives one without an outline.
juce::Image OvraAudioThumbnail::createPreviewImage (const juce::AudioBuffer<float>* buffer, int width)
{
    if (width < 1)
        return {};

    OvraAudioThumbnail thumbnail;
    // Must come before setSize, which would otherwise request a rebuild.
    thumbnail.setRebuildOnResize (false);
    thumbnail.setSize (width, 150);
    thumbnail.setDrawHorizontalLines (true);

    if (buffer != nullptr && buffer->getNumChannels() > 0 && buffer->getNumSamples() > 0)
    {
        // The preview only reads the channels; the buffer outlives this call.
        const auto n = buffer->getNumSamples();
        const juce::var left (new juce::VariantBuffer (const_cast<float*> (buffer->getReadPointer (0)), n));
        const juce::var right = buffer->getNumChannels() > 1
                                    ? juce::var (new juce::VariantBuffer (const_cast<float*> (buffer->getReadPointer (1)), n))
                                    : juce::var();
        thumbnail.setBuffer (left, right);

        {
            // The callback that normally notes the size does not run here, so the job size is set
            // by hand before the computation.
            const juce::ScopedLock sl (thumbnail.lock);
            thumbnail.jobWidth = width;
            thumbnail.jobHeight = 150;
        }

        thumbnail.computeOutlines ({});
        // setBuffer has raised this flag, and paint would return at once and leave the snapshot
        // without the outline. The pending update is cancelled as well, since its work is already
        // done.
        thumbnail.rebuildRequested = false;
        thumbnail.cancelPendingUpdate();
    }

    return thumbnail.createComponentSnapshot (thumbnail.getLocalBounds(), true, 1.0f);
}
} // namespace ovra
