/*
 * Keeps an index of streaming sounds by file reference, so that samples naming the same file can
 * share one sound, and a separate list of monolith information. Entries refer to sounds weakly
 * while monoliths are held by counted pointers, so an unused sound leaves a dead entry behind and
 * an unused monolith stays until it is swept out. A sampler sound marks the pool for cleanup, and
 * the timer later compacts the entries. The entry array and the hash index hold positions that
 * must agree, so both change under the same entry lock.
 */
#include "sampler/ModulatorSamplerSoundPool.h"

#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"

namespace ovra
{
ModulatorSamplerSoundPool::AsyncCleaner::AsyncCleaner (ModulatorSamplerSoundPool& p) : pool (p)
{
    startTimer (cleanerPeriodMs);
}

ModulatorSamplerSoundPool::AsyncCleaner::~AsyncCleaner()
{
    stopTimer();
}

// Marks set between two ticks collapse into one pass over the entries; a tick without a mark costs
// a single atomic read.
void ModulatorSamplerSoundPool::AsyncCleaner::timerCallback()
{
    if (flag.load())
    {
        pool.clearUnreferencedSamples();
        flag.store (false);
    }
}

ModulatorSamplerSoundPool::ModulatorSamplerSoundPool (MainController* mc, PoolFileHandler* fileHandler)
    : StreamingSamplerSoundPool(), SafeChangeBroadcaster (juce::String()), PoolBase (mc, fileHandler)
{
}

ModulatorSamplerSoundPool::~ModulatorSamplerSoundPool()
{
    // The cleaner is declared before the entries and so is destroyed after them; stopping its
    // timer first keeps a tick from reaching containers that are being torn down.
    cleaner.stopTimer();
    cancelPendingNotifications();

    {
        const juce::ScopedLock sl (entryLock);
        entries.clear();
        firstEntryOfHash.clear();
    }

    const juce::ScopedLock sl (monolithLock);
    monoliths.clear();
}

void ModulatorSamplerSoundPool::increaseNumOpenFileHandles()
{
    StreamingSamplerSoundPool::increaseNumOpenFileHandles();
    sendChangeMessage();
}

void ModulatorSamplerSoundPool::decreaseNumOpenFileHandles()
{
    StreamingSamplerSoundPool::decreaseNumOpenFileHandles();
    sendChangeMessage();
}

StreamingSamplerSound::Ptr ModulatorSamplerSoundPool::findSound (const PoolReference& r) const
{
    if (! allowDuplicateSamples.load())
        return nullptr;

    bool exists = false;
    // The flag is dropped here, so a caller cannot tell a dead entry from a missing one;
    // findEntrySound() keeps the two apart.
    return findEntrySound (r, exists);
}

StreamingSamplerSound::Ptr ModulatorSamplerSoundPool::findEntrySound (const PoolReference& r, bool& entryExists) const
{
    // The counted pointer is made before the lock is released. Since releaseSounds() drops its
    // references under the same lock, the sound cannot die between the weak look-up and the new
    // reference.
    const juce::ScopedLock sl (entryLock);
    const auto found = firstEntryOfHash.find (r.getHashCode());
    entryExists = found != firstEntryOfHash.end();

    // A dead first match hides later ones until the cleaner has run.
    return entryExists ? StreamingSamplerSound::Ptr (entries.getReference (found->second).sound.get()) : nullptr;
}

void ModulatorSamplerSoundPool::addEntry (const PoolReference& r, StreamingSamplerSound* sound)
{
    // The size is taken before the append and is therefore the new entry's position: with three
    // entries, a new hash is indexed at 3 and the entry lands there.
    const juce::ScopedLock sl (entryLock);
    // try_emplace makes no node when the hash is already indexed (a reload before the cleaner ran).
    const auto [found, isNew] = firstEntryOfHash.try_emplace (r.getHashCode(), entries.size());

    // A map loaded again before the cleaner ran finds its samples' first entries dead: the new
    // sound takes the dead entry's place instead of piling up behind it, so repeated loads keep
    // the pool (and every later look-up of that hash) as small as one load makes it.
    if (! isNew)
    {
        auto& first = entries.getReference (found->second);

        if (first.sound.get() == nullptr)
        {
            first.reference = r;
            first.sound = sound;
            return;
        }
    }

    // Also reached when the first entry of this hash is alive; the duplicate is appended and the
    // index keeps pointing to the earlier one.
    entries.add ({ r, sound });
}

void ModulatorSamplerSoundPool::removeEntry (const PoolReference& r)
{
    const juce::ScopedLock sl (entryLock);
    const auto found = firstEntryOfHash.find (r.getHashCode());

    if (found == firstEntryOfHash.end())
        return;

    entries.remove (found->second);
    // Removal moves each later entry down by one, so stored positions would be off; a second entry
    // with the same hash now becomes the first.
    rebuildEntryIndex();
}

// Callers hold the entry lock. Walking upwards with try_emplace lets the lowest position win: a
// hash found at 1 and 4 is indexed at 1.
void ModulatorSamplerSoundPool::rebuildEntryIndex()
{
    firstEntryOfHash.clear();

    for (int i = 0; i < entries.size(); ++i)
        firstEntryOfHash.try_emplace (entries.getReference (i).reference.getHashCode(), i);
}

void ModulatorSamplerSoundPool::releaseSounds (juce::ReferenceCountedArray<StreamingSamplerSound>& sounds)
{
    const juce::ScopedLock sl (entryLock);
    sounds.clear();
}

void ModulatorSamplerSoundPool::clearUnreferencedSamples()
{
    juce::Array<PoolEntry> old;

    {
        juce::Array<PoolEntry> live;
        const juce::ScopedLock sl (entryLock);

        for (const auto& e : entries)
            if (e.sound.get() != nullptr)
                live.add (e);

        // The two swaps leave the live entries in the pool and the previous array in the outer
        // variable, which is destroyed only after the lock is released.
        entries.swapWith (live);
        old.swapWith (live);
        rebuildEntryIndex();
    }

    sendChangeMessage();
}

void ModulatorSamplerSoundPool::reportRefusedFile (const juce::String& file, const juce::String& reason)
{
    if (auto* mc = getMainController())
        mc->writeToConsole ("The sample " + file + " was not loaded: " + reason);
}

ZorvMonolithInfo::Ptr ModulatorSamplerSoundPool::getMonolith (const juce::String& id) const
{
    const auto wanted = id.replaceCharacter ('/', '_');
    const juce::ScopedLock sl (monolithLock);

    for (auto* m : monoliths)
        if (m->getId().toString().replaceCharacter ('/', '_') == wanted)
            return m;

    return nullptr;
}

ZorvMonolithInfo::Ptr ModulatorSamplerSoundPool::loadMonolithData (const juce::ValueTree& sampleMap, const juce::Array<juce::File>& monolithFiles)
{
    clearUnusedMonoliths();

    ZorvMonolithInfo::Ptr info = new ZorvMonolithInfo (monolithFiles);

    {
        const juce::ScopedLock sl (monolithLock);
        // The local pointer is a second reference, so a concurrent clearUnusedMonoliths() cannot
        // remove the new monolith while its layout is being read.
        monoliths.add (info);
    }

    try
    {
        info->readSampleLayout (sampleMap);
        sendChangeMessage();
        return info;
    }
    catch (const StreamingSamplerSound::LoadingError& e)
    {
        const auto text = "Error at loading sample " + e.fileName + ": " + e.errorDescription;
        getMainController()->writeToConsole (text);
        getMainController()->sendOverlayMessage (11, text);
        return nullptr;
    }
}

void ModulatorSamplerSoundPool::clearUnusedMonoliths()
{
    {
        const juce::ScopedLock sl (monolithLock);

        // Counting down keeps the remaining positions valid after a removal. A count of 1 is the
        // list's own reference; the raw pointer matters, as a temporary counted pointer would
        // raise it to 2.
        for (int i = monoliths.size(); --i >= 0;)
            if (monoliths.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
                monoliths.remove (i);
    }

    sendChangeMessage();
}

int ModulatorSamplerSoundPool::getNumMonoliths() const
{
    const juce::ScopedLock sl (monolithLock);
    return monoliths.size();
}

juce::int64 ModulatorSamplerSoundPool::getTotalSampleMemory() const
{
    if (getMainController()->getSampleManager().isPreloading())
        return 0;

    juce::int64 total = 0;
    const juce::ScopedLock sl (entryLock);

    for (const auto& e : entries)
        if (auto* s = e.sound.get())
            total += s->getMemoryUsage();

    return total;
}

int ModulatorSamplerSoundPool::getNumLoadedFiles() const
{
    const juce::ScopedLock sl (entryLock);
    // Dead entries count too until the cleaner has removed them.
    return entries.size();
}

PoolReference ModulatorSamplerSoundPool::getReference (int index) const
{
    const juce::ScopedLock sl (entryLock);

    if (juce::isPositiveAndBelow (index, entries.size()))
        return entries.getReference (index).reference;

    return {};
}

void ModulatorSamplerSoundPool::clearData()
{
    // The index must go with the entries, or a later look-up would use a position that no longer
    // exists. The sounds themselves live on with their owners.
    const juce::ScopedLock sl (entryLock);
    entries.clear();
    firstEntryOfHash.clear();
}

juce::StringArray ModulatorSamplerSoundPool::getTableRowTexts (int index) const
{
    return { getReference (index).getReferenceString() };
}
} // namespace ovra
