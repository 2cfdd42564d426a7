#pragma once

#include <unordered_map>

#include "pools/PoolBase.h"
#include "sampler/StreamingSamplerSound.h"
#include "sampler/StreamingSamplerSoundPool.h"
#include "sampler/ZorvMonolithInfo.h"
#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace ovra
{
/** The samples pool of a pool collection (its slot 5): it remembers, per sample file a sampler
    sound opened, the file's reference and the streaming sound loaded for it, so that a second
    sample naming the same file shares that streaming sound; it keeps the monolith information of
    the monolith sample maps in use, counts open file handles and totals the memory of pooled
    samples.

    Threads: entries are added on the thread that loads a sample map and dead ones removed by the
    cleaner on the message thread; the entry array and the monolith list each have a lock, so the
    two never overlap. Change messages are asynchronous. */
class ModulatorSamplerSoundPool : public StreamingSamplerSoundPool,
                                  public SafeChangeBroadcaster,
                                  public PoolBase
{
public:
    /** Every 300 ms on the message thread: drops dead entries once a sampler sound asked for it. */
    class AsyncCleaner : public juce::Timer
    {
    public:
        explicit AsyncCleaner (ModulatorSamplerSoundPool& p);
        ~AsyncCleaner() override;
        void timerCallback() override;

        void markForCleanup() noexcept { flag.store (true); }

    private:
        ModulatorSamplerSoundPool& pool;
        std::atomic<bool> flag { false };
    };

    struct PoolEntry
    {
        PoolReference reference;
        juce::WeakReference<StreamingSamplerSound> sound;
    };

    static constexpr int cleanerPeriodMs = 300;

    ModulatorSamplerSoundPool (MainController* mc, PoolFileHandler* fileHandler);
    ~ModulatorSamplerSoundPool() override;

    void increaseNumOpenFileHandles() override;
    void decreaseNumOpenFileHandles() override;
    /** "The sample <file> was not loaded: <reason>" on the main controller's console. */
    void reportRefusedFile (const juce::String& file, const juce::String& reason) override;

    //==============================================================================
    /** While sharing is allowed: the live streaming sound of the first entry with the reference's
        hash code (null when that entry is dead or none matches); null while sharing is off. */
    StreamingSamplerSound::Ptr findSound (const PoolReference& r) const;
    /** The streaming sound of the first entry with the reference's hash code, whether or not
        sharing is allowed, and whether such an entry exists at all. */
    StreamingSamplerSound::Ptr findEntrySound (const PoolReference& r, bool& entryExists) const;
    void addEntry (const PoolReference& r, StreamingSamplerSound* sound);
    /** Removes the first entry with the reference's hash code. */
    void removeEntry (const PoolReference& r);
    void markForCleanup() noexcept { cleaner.markForCleanup(); }
    /** Drops a sampler sound's streaming sounds under the entry lock, so that a lookup or the
        memory total on another thread never meets a streaming sound while it dies. */
    void releaseSounds (juce::ReferenceCountedArray<StreamingSamplerSound>& sounds);
    /** Keeps, in order, only the entries whose streaming sound lives; sends a change message. */
    void clearUnreferencedSamples();

    void setAllowDuplicateSamples (bool shouldAllow) noexcept { allowDuplicateSamples.store (shouldAllow); }
    bool isAllowingDuplicateSamples() const noexcept { return allowDuplicateSamples.load(); }

    //==============================================================================
    /** The first kept monolith whose identifier equals the text, "/" read as "_" in both. */
    ZorvMonolithInfo::Ptr getMonolith (const juce::String& id) const;
    /** Drops unused monoliths, makes and keeps a new one for the files and reads its layout from
        the sample map; null (reported to the overlay, state 11) when the layout cannot be read. */
    ZorvMonolithInfo::Ptr loadMonolithData (const juce::ValueTree& sampleMap, const juce::Array<juce::File>& monolithFiles);
    /** Removes every monolith only the pool still holds; sends a change message. */
    void clearUnusedMonoliths();
    int getNumMonoliths() const;

    /** Bytes held by the live pooled streaming sounds; 0 while a preload is pending or running. */
    juce::int64 getTotalSampleMemory() const;

    //==============================================================================
    int getNumLoadedFiles() const override;
    PoolReference getReference (int index) const override;
    void clearData() override;
    juce::var getAdditionalData (const PoolReference&) const override { return {}; }
    juce::StringArray getTableRowTexts (int index) const override;
    void writeItemData (juce::OutputStream&, const PoolReference&) override {}
    juce::var getAdditionalDataAt (int) const override { return {}; }
    void writeItemDataAt (juce::OutputStream&, int) override {}
    juce::Identifier getFileTypeName() const override { return "Samples"; }

private:
    AsyncCleaner cleaner { *this };

    mutable juce::CriticalSection monolithLock;
    juce::ReferenceCountedArray<ZorvMonolithInfo> monoliths;

    void rebuildEntryIndex();

    mutable juce::CriticalSection entryLock;
    juce::Array<PoolEntry> entries;
    // The first entry of each reference hash, so that a map of many samples finds their sounds
    // without a search per sample.
    std::unordered_map<juce::int64, int> firstEntryOfHash;

    std::atomic<bool> allowDuplicateSamples { true };

    JUCE_DECLARE_NON_COPYABLE (ModulatorSamplerSoundPool)
};
} // namespace ovra
