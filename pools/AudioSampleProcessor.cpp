/*
 * Binds a processor to one pooled audio file and keeps play range, loop and sample rate in step
 * with it. setLoadedFile loads a reference text through the matching pool, swaps pool and handle
 * under the file lock, then runs takeRangeAndLoopFromLoadedFile, the path a reload also takes
 * through entryReloaded. setRange and restoreSavedRange both end in applyRange, which limits them
 * to the loaded length, so the file has to be bound before its range is set. The virtual hooks and
 * the owner's change message report the result.
 */
#include "pools/AudioSampleProcessor.h"

#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "pools/PoolLoaders.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"

namespace ovra
{
namespace
{
// These names are the keys of saved states: after a renaming, restoreFromValueTree would find no
// file name in an older state and unbind the file.
const juce::Identifier stateFileName ("FileName");
const juce::Identifier stateMin ("min");
const juce::Identifier stateMax ("max");
const juce::Identifier stateLoopStart ("loopStart");
const juce::Identifier stateLoopEnd ("loopEnd");

AudioSampleBufferPool* mainAudioPool (MainController* mc)
{
    if (mc == nullptr)
        return nullptr;

    auto* collection = mc->getMainFileHandler().getPoolCollection();
    return collection != nullptr ? &collection->getAudioSampleBufferPool() : nullptr;
}
} // namespace

AudioSampleProcessor::AudioSampleProcessor (Processor* owner)
    : ownerProcessor (owner), mainController (owner != nullptr ? owner->getMainController() : nullptr),
      currentPool (mainAudioPool (mainController))
{
}

AudioSampleProcessor::~AudioSampleProcessor()
{
    // The weak reference gives null if the pool went first. The file lock is not taken here:
    // getFileLock is pure virtual, and the derived object that implements it is already destroyed.
    if (auto* pool = currentPool.get())
        pool->removeListener (this);

    localBuffer.setSize (0, 0);
    loadedFile.clear();
    masterReference.clear();
}

AudioSampleBufferPool* AudioSampleProcessor::findPoolFor (const juce::String& referenceText) const
{
    // A file of an expansion lives in that expansion's own pool.
    auto* collection = PoolCollection::findCollectionFor (mainController, referenceText);
    return collection != nullptr ? &collection->getAudioSampleBufferPool() : nullptr;
}

const juce::AudioBuffer<float>& AudioSampleProcessor::getAudioSampleBuffer() const noexcept
{
    if (auto* data = loadedFile.getData())
        return *data;

    return localBuffer;
}

int AudioSampleProcessor::getTotalLength() const noexcept
{
    auto* data = loadedFile.getData();
    return data != nullptr ? data->getNumSamples() : 0;
}

juce::String AudioSampleProcessor::getFileName() const
{
    return loadedFile.getReference().getReferenceString();
}

void AudioSampleProcessor::setLoadedFile (const juce::String& referenceText)
{
    const PoolReference r (mainController, referenceText, PoolFileHandler::AudioFiles);

    // Setting the same text again does not reset a range or loop that was changed since loading.
    if (r.getHashCode() == loadedFile.getReference().getHashCode())
        return;

    if (! r.isValid())
    {
        // The pool's listener lock is taken outside the file lock: the pool calls its listeners
        // under that lock, and they take their file locks.
        if (auto* pool = currentPool.get())
            pool->removeListener (this);

        {
            // Audio code reads the buffer under this lock, so the handle goes under it too.
            const juce::ScopedLock sl (getFileLock());

            currentPool = nullptr;
            loadedFile.clear();
            sampleRateOfLoadedFile = -1.0;
            sampleRange = {};
            sampleLength = 0;
            loopRange = {};
            loopEnabled = false;
        }

        if (ownerProcessor != nullptr)
            ownerProcessor->sendChangeMessage();

        fileChanged();
        return;
    }

    // Loading and the listener lists stay outside the file lock: the pool calls its listeners
    // under its own lock, and they take their file locks (the other order would deadlock).
    auto* pool = findPoolFor (referenceText);
    // The new handle stays in a local until it passes the check below, so a refusal leaves
    // loadedFile untouched. Without a pool the handle is empty, yet the method goes on and binds
    // that empty handle.
    auto handle = pool != nullptr ? pool->loadFromReference (r, AudioSampleBufferPool::FindOrLoadWeak) : decltype (loadedFile) {};

    // A file that is there but was refused (the pool said why on the console) holds no audio:
    // the file before it stays bound and keeps playing.
    if (const auto* data = handle.getData(); pool != nullptr && (data == nullptr || data->getNumChannels() == 0 || data->getNumSamples() == 0))
    {
        if (mainController != nullptr)
            mainController->writeToConsole (referenceText + " holds no audio: the file before it stays loaded");

        return;
    }

    // Without this the old pool would go on calling entryReloaded here after the file moved to
    // another pool.
    if (auto* previous = currentPool.get(); previous != nullptr && previous != pool)
        previous->removeListener (this);

    if (pool != nullptr)
        pool->addListener (this);

    {
        const juce::ScopedLock sl (getFileLock());
        currentPool = pool;
        loadedFile = std::move (handle);
    }

    // Runs before fileChanged, so that overrides of that hook already see the new range, loop and
    // sample rate.
    takeRangeAndLoopFromLoadedFile();
    fileChanged();
}

void AudioSampleProcessor::takeRangeAndLoopFromLoadedFile()
{
    // The lock is re-entrant, so setRange and setLoopFromMetadata can take it again. The range
    // comes first because the loop metadata may then move its end.
    const juce::ScopedLock sl (getFileLock());
    const auto metadata = loadedFile.getAdditionalData();

    sampleRateOfLoadedFile = (double) metadata.getProperty (AudioFileMetadataIds::SampleRate, 0.0);

    if (const auto length = juce::jmax (0, getTotalLength()); length > 0)
    {
        setRange ({ 0, length });
    }
    else
    {
        // setRange ignores an empty range and would keep the previous file's, so the range is
        // cleared directly.
        sampleRange = {};
        sampleLength = 0;
    }

    if (ownerProcessor != nullptr)
        ownerProcessor->sendChangeMessage();

    setLoopFromMetadata (metadata);
}

void AudioSampleProcessor::entryReloaded (PoolReference r)
{
    // The pool also reports reloads of other entries; the hash picks out the bound one.
    if (r.getHashCode() != loadedFile.getReference().getHashCode() || loadedFile.get() == nullptr)
        return;

    takeRangeAndLoopFromLoadedFile();
    fileChanged();
}

void AudioSampleProcessor::setRange (juce::Range<int> newRange)
{
    if (! newRange.isEmpty())
        applyRange (newRange);
}

void AudioSampleProcessor::restoreSavedRange (juce::Range<int> savedRange) { applyRange (savedRange); }

void AudioSampleProcessor::applyRange (juce::Range<int> newRange)
{
    {
        const juce::ScopedLock sl (getFileLock());

        sampleRange = newRange;
        // Range::setEnd pulls the start down too. With 3000 samples loaded, 100..5000 becomes
        // 100..3000 (length 2900), and 4000..5000 becomes the empty 3000..3000.
        sampleRange.setEnd (juce::jmin (sampleRange.getEnd(), getTotalLength()));
        sampleLength = sampleRange.getLength();

        if (loopRange.getEnd() > sampleRange.getEnd())
            loopRange.setEnd (sampleRange.getEnd());
    }

    // This method's own lock is released here, but during a load or reload
    // takeRangeAndLoopFromLoadedFile still holds the file lock around the hook.
    rangeChanged();

    if (ownerProcessor != nullptr)
        ownerProcessor->sendChangeMessage();
}

void AudioSampleProcessor::setLoopFromMetadata (const juce::var& metadata)
{
    const juce::ScopedLock sl (getFileLock());

    if ((bool) metadata.getProperty (AudioFileMetadataIds::LoopEnabled, false))
    {
        const auto start = (int) metadata.getProperty (AudioFileMetadataIds::LoopStart, 0);
        // The inclusive metadata end becomes exclusive: LoopStart 100 and LoopEnd 199 give
        // 100..200, which is 100 samples. An end before the start gives an empty loop.
        const auto end = juce::jmax (start, (int) metadata.getProperty (AudioFileMetadataIds::LoopEnd, 0) + 1);

        loopRange = { start, end };
        sampleRange.setEnd (end);

        if (! loopEnabled)
        {
            loopEnabled = true;

            if (loopRange.isEmpty())
                loopRange = sampleRange;
        }
    }
    else
    {
        // With the range emptied, a later setLoopEnabled (true) loops the whole sample range.
        loopRange = {};
        loopEnabled = false;
    }
}

void AudioSampleProcessor::setLoopEnabled (bool shouldBeEnabled)
{
    const juce::ScopedLock sl (getFileLock());

    if (shouldBeEnabled == loopEnabled)
        return;

    // Switching off keeps loopRange, so switching on again resumes the same loop.
    loopEnabled = shouldBeEnabled;

    if (loopEnabled && loopRange.isEmpty())
        loopRange = sampleRange;
}

void AudioSampleProcessor::saveToValueTree (juce::ValueTree& v) const
{
    v.setProperty (stateFileName, getFileName(), nullptr);
    v.setProperty (stateMin, sampleRange.getStart(), nullptr);
    v.setProperty (stateMax, sampleRange.getEnd(), nullptr);
    v.setProperty (stateLoopStart, loopRange.getStart(), nullptr);
    v.setProperty (stateLoopEnd, loopRange.getEnd(), nullptr);
}

void AudioSampleProcessor::restoreFromValueTree (const juce::ValueTree& v)
{
    setLoadedFile (v.getProperty (stateFileName, "").toString());

    const auto start = (int) v.getProperty (stateMin, 0);
    // A maximum below the minimum gives an empty range, such as 500..500 for 500 and 200. setRange
    // ignores it, as it does 0..0 from missing properties, and the current range stays.
    const auto end = juce::jmax (start, (int) v.getProperty (stateMax, 0));
    setRange ({ start, end });
}
} // namespace ovra
