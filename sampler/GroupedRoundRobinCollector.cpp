/*
 * Sorts a sampler's sounds into one array per round-robin group and answers note-ons from the
 * current group's array. Change callbacks request an asynchronous rebuild, which scans the sounds
 * into a fresh set without holding the group lock and swaps it in under the write side. Removals
 * edit the live groups under the same write side and raise a counter, by which a rebuild learns
 * that its scan is out of date.
 */
#include "sampler/GroupedRoundRobinCollector.h"

#include "sampler/ModulatorSamplerSound.h"

#include <thread>

namespace ovra
{
//==============================================================================
void ModulatorSampler::GroupedRoundRobinCollector::GroupLock::enterRead() const noexcept
{
    for (;;)
    {
        for (int i = 0; i < 2000 && writer.load() != nullptr; ++i)
            ;

        while (writer.load() != nullptr)
            std::this_thread::yield();

        // The reader counts itself before it looks at the writer again, while a writer claims
        // first and counts readers second, so at least one of the two sees the other.
        readers.fetch_add (1);

        // A writer that claimed the lock between the check and the count waits for this reader to
        // leave again.
        if (writer.load() == nullptr)
            return;

        readers.fetch_sub (1);
    }
}

// The claim holds the owner's thread id, so a nested call on that thread returns false at once and
// ScopedWrite leaves the release to the outer scope.
bool ModulatorSampler::GroupedRoundRobinCollector::GroupLock::enterWrite() noexcept
{
    void* const me = juce::Thread::getCurrentThreadId();

    if (writer.load() == me)
        return false;

    // One writer at a time: a second rebuild or removal waits until the first has swapped.
    for (void* expected = nullptr; ! writer.compare_exchange_weak (expected, me); expected = nullptr)
        std::this_thread::yield();

    for (int i = 0; i < 100 && readers.load() > 0; ++i)
        ;

    while (readers.load() > 0)
        std::this_thread::yield();

    return true;
}

//==============================================================================
ModulatorSampler::GroupedRoundRobinCollector::GroupedRoundRobinCollector (ModulatorSampler& owner)
    : sampler (&owner)
{
    owner.getSampleMap()->addListener (this);
    triggerAsyncUpdate();
}

ModulatorSampler::GroupedRoundRobinCollector::~GroupedRoundRobinCollector()
{
    // Cancelled first, so that no rebuild starts while the groups are being torn down.
    cancelPendingUpdate();

    if (auto* s = sampler.get())
        if (auto* map = s->getSampleMap())
            map->removeListener (this);

    const ScopedWrite sw (groupLock);
    groups.clear();
}

void ModulatorSampler::GroupedRoundRobinCollector::collectSounds (const OvraEvent& e, FixedUnorderedList<ModulatorSynthSound*, 256>& soundsToStart)
{
    auto* s = sampler.get();

    if (s == nullptr)
        return;

    groupLock.enterRead();

    const int g = s->getCurrentRRGroup();

    if (g >= 1 && g <= groups.size())
    {
        const int channel = e.getChannel();
        // Note 60 with a transposition of 5 is matched as 65.
        const int note = e.getNoteNumber() + e.getTransposeAmount();
        const float velocity = (float) e.getVelocity() / 127.0f;

        for (auto* sound : groups.getReference (g - 1))
            if (s->soundCanBePlayed (sound, channel, note, velocity))
                soundsToStart.insert (sound);
    }

    groupLock.exitRead();
}

void ModulatorSampler::GroupedRoundRobinCollector::onSamplePropertyChanged (ModulatorSamplerSound*, const juce::Identifier& id, const juce::var&)
{
    if (id == juce::Identifier ("RRGroup"))
        triggerAsyncUpdate();
}

void ModulatorSampler::GroupedRoundRobinCollector::handleAsyncUpdate()
{
    auto* s = sampler.get();

    if (s == nullptr)
        return;

    // Read before the scan, so that a removal during it makes the comparison below fail.
    const auto removalsBefore = removals.load();
    const int n = (int) s->getAttribute (ModulatorSampler::RRGroupAmount);
    Groups fresh;

    if (n > 0)
    {
        // Only a reserve for evenly spread sounds: 100 sounds in 4 groups reserve 25 each, and a
        // fuller group still grows.
        const int perGroup = s->getNumSamplerSounds() / n;

        fresh.resize (n);

        for (auto& g : fresh)
            g.ensureStorageAllocated (perGroup);

        s->scanSoundsWith ([&fresh, n] (ModulatorSamplerSound& sound) {
            const int r = (int) sound.getSoundProperty ("RRGroup");

            if (r >= 1 && r <= n)
                fresh.getReference (r - 1).add (&sound);
        });
    }

    {
        const ScopedWrite sw (groupLock);

        // A sound removed after the scan may still be in the fresh groups: scan again later.
        if (removals.load() != removalsBefore)
        {
            triggerAsyncUpdate();
            return;
        }

        groups.swapWith (fresh);
    }

    numRebuilds.fetch_add (1);
    // fresh now holds the previous groups and is freed here, outside the lock.
}

// The counter rises inside the write lock: a removal before a waiting swap makes the rebuild start
// over, and one after it takes the sound out of the new groups.
void ModulatorSampler::GroupedRoundRobinCollector::forgetSound (const ModulatorSamplerSound* sound)
{
    const ScopedWrite sw (groupLock);
    removals.fetch_add (1);

    for (auto& g : groups)
        g.removeAllInstancesOf (const_cast<ModulatorSamplerSound*> (sound));
}

void ModulatorSampler::GroupedRoundRobinCollector::forgetAllSounds()
{
    const ScopedWrite sw (groupLock);
    removals.fetch_add (1);

    for (auto& g : groups)
        g.clearQuick();
}

int ModulatorSampler::GroupedRoundRobinCollector::getNumGroups() const
{
    groupLock.enterRead();
    const int n = groups.size();
    groupLock.exitRead();
    return n;
}

juce::Array<ModulatorSamplerSound*> ModulatorSampler::GroupedRoundRobinCollector::getSoundsOfGroup (int group) const
{
    groupLock.enterRead();
    // Group numbers start at 1, so 0 yields an empty array like a number past the end.
    auto result = juce::isPositiveAndNotGreaterThan (group, groups.size()) && group > 0 ? groups[group - 1] : juce::Array<ModulatorSamplerSound*>();
    groupLock.exitRead();
    return result;
}
} // namespace ovra
