#pragma once

#include "sampler/ModulatorSampler.h"
#include "sampler/SampleMap.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace ovra
{
/** Keeps the sampler's sounds sorted by round-robin group, so that a note-on asks only the sounds
    of the current group instead of every sound of the map. The grouping is rebuilt on the message
    thread after the map's sounds, their count or a sound's "RRGroup" change.

    The groups hold plain pointers: the sampler's removal paths take them out (forgetSound,
    forgetAllSounds) under the write side of the group lock before a sound can go away, and a
    rebuild that scanned the sounds before such a removal is thrown away and made again.

    Threads: collectSounds runs on the audio thread and takes only the read side of the group lock
    (a spin on two atomics, no allocation, no operating-system lock). The rebuild runs on the
    message thread; the removals run on the thread that removes sounds, with voices stopped. */
class ModulatorSampler::GroupedRoundRobinCollector : public ModulatorSynth::SoundCollectorBase,
                                                     public SampleMap::Listener,
                                                     public juce::AsyncUpdater
{
public:
    explicit GroupedRoundRobinCollector (ModulatorSampler& owner);
    ~GroupedRoundRobinCollector() override;

    /** Appends every sound of the current group that may play the note-on (note raised by its
        transposition). Nothing when the current group is 0 or above the groups built. */
    void collectSounds (const OvraEvent& noteOn, FixedUnorderedList<ModulatorSynthSound*, 256>& soundsToStart) override;

    void onSampleMapChanged (const PoolReference&) override { triggerAsyncUpdate(); }
    void onSampleAmountChanged() override { triggerAsyncUpdate(); }
    void onSampleMapCleared() override { triggerAsyncUpdate(); }
    /** Only a change of "RRGroup" moves a sound. */
    void onSamplePropertyChanged (ModulatorSamplerSound* sound, const juce::Identifier& id, const juce::var& newValue) override;

    /** Builds the groups from the sampler's sounds and its "RRGroupAmount". Message thread. */
    void handleAsyncUpdate() override;

    /** Takes the sound out of every group. Called by the sampler before it drops the sound. */
    void forgetSound (const ModulatorSamplerSound* sound);
    /** Empties every group. Called by the sampler before it drops all sounds. */
    void forgetAllSounds();

    int getNumGroups() const;
    /** The sounds of group g (1-based) as they are now (a copy, message thread). */
    juce::Array<ModulatorSamplerSound*> getSoundsOfGroup (int group) const;
    /** Rebuilds done so far (a rebuild thrown away after a removal does not count). */
    int getNumRebuilds() const noexcept { return numRebuilds.load(); }

private:
    using Groups = juce::Array<juce::Array<ModulatorSamplerSound*>>;

    /** Readers count themselves in; a writer claims the lock, then waits for the readers to leave.
        The writer may enter again on its own thread. */
    class GroupLock
    {
    public:
        void enterRead() const noexcept;
        void exitRead() const noexcept { readers.fetch_sub (1); }
        /** False when this thread already held it (then exitWrite must not be called). */
        bool enterWrite() noexcept;
        void exitWrite() noexcept { writer.store (nullptr); }

    private:
        mutable std::atomic<int> readers { 0 };
        std::atomic<void*> writer { nullptr };
    };

    struct ScopedWrite
    {
        explicit ScopedWrite (GroupLock& l) : lock (l), entered (l.enterWrite()) {}
        ~ScopedWrite()
        {
            if (entered)
                lock.exitWrite();
        }
        GroupLock& lock;
        const bool entered;
    };

    mutable GroupLock groupLock;
    juce::WeakReference<ModulatorSampler> sampler;
    Groups groups;
    /** Raised by every removal; a rebuild swaps its groups in only when it saw no removal. */
    std::atomic<juce::uint32> removals { 0 };
    std::atomic<int> numRebuilds { 0 };

    JUCE_DECLARE_NON_COPYABLE (GroupedRoundRobinCollector)
};
} // namespace ovra
