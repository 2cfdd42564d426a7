#pragma once

#include "pools/SharedPool.h"
#include "sampler/ZorvMonolithInfo.h"
#include "vq_core/notification/updaters/LockfreeAsyncUpdater.h"
#include "vq_core/threading/Dispatchable.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>
#include <unordered_map>

namespace ovra
{
class ModulatorSampler;
class ModulatorSamplerSound;
class ModulatorSamplerSoundPool;
class PoolFileHandler;

/** The sample map of one sampler: the "samplemap" tree that describes its sounds (one "sample"
    child per sound), loaded from the sample-map pool or embedded, with the monolith files of
    maps saved as monoliths. It builds one sampler sound per child, follows later edits of the
    tree and tells its listeners on the message thread.

    The map keeps an index of its children in their order, each entry with its sound; an entry
    listens to its own child, so a property change reaches its sound without a search, and a
    removed child's sound is found by the child's index.

    Threads: load, restore and clear run on the message or the loading thread under the
    sampler's sound lock (writer). Added and removed children are handled on the loading thread
    with the voices stopped; sample-range changes are collected and applied there too. */
class SampleMap : public PoolBase::Listener,
                  public juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onSampleMapChanged (const PoolReference& newSampleMap) = 0;
        virtual void onSamplePropertyChanged (ModulatorSamplerSound* sound, const juce::Identifier& id, const juce::var& newValue)
        {
            juce::ignoreUnused (sound, id, newValue);
        }
        virtual void onSampleAmountChanged() {}
        virtual void onSampleMapCleared() {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Batches the map's messages for the message thread and collects sample-range changes for
        the loading thread. */
    class Notifier : public Dispatchable
    {
    public:
        explicit Notifier (SampleMap& parent);
        ~Notifier() override;

        /** The changes of one sound since the last dispatch: the first property inline (most
            edits change one property of many samples, and a set of its own would cost an
            allocation per sample), any further ones in the set. */
        struct PropertyChange
        {
            juce::ReferenceCountedObjectPtr<ModulatorSamplerSound> sound;
            juce::Identifier firstId;
            juce::var firstValue;
            std::unique_ptr<juce::NamedValueSet> others; // made only for a second property

            void set (const juce::Identifier& id, const juce::var& value);
        };

        struct SampleRangeChange
        {
            juce::Identifier id;
            juce::ReferenceCountedArray<ModulatorSamplerSound> sounds;
            juce::Array<juce::var> values;
            std::unordered_map<const ModulatorSamplerSound*, int> indexOfSound;
        };

        /** A property of the sound's tree changed: sample-range changes wait for the loading
            thread, others are applied at once; listeners hear of both on the message thread.
            pendingSlot is the sound's own record of where its pending change lies (its map
            entry's), so that finding it costs nothing however large the map. */
        struct PendingSlot
        {
            juce::uint32 generation = 0; // guarded by propertyLock
            int index = -1;
        };
        void addPropertyChange (ModulatorSamplerSound& sound, PendingSlot& pendingSlot, const juce::Identifier& id, const juce::var& newValue);
        void triggerDispatch();
        void dispatchPendingMessages();
        void sendMapChanged (juce::NotificationType n);
        void sendMapCleared (juce::NotificationType n);
        /** Stops or restarts the collector's timer (message thread); changes wait meanwhile. */
        void suspendCollector (bool shouldBeSuspended) { collector.suspendUpdates (shouldBeSuspended); }
        void sendSampleAmountChanged();
        static void applySampleRangeChanges (const juce::Array<SampleRangeChange>& changes);

        /** Runs the collector's update by hand (message thread), as its timer does. */
        void flushCollector() { collector.handleAsyncUpdate(); }

    private:
        struct Collector : public LockfreeAsyncUpdater
        {
            explicit Collector (Notifier& n) : notifier (n) {}
            void handleAsyncUpdate() override;
            Notifier& notifier;
        };

        /** Property changes made on the message thread are told from its next turn: told at
            once, a script or an editor that edits every sample would send one message per
            sample, each with a job and a swap of the pending list. */
        struct PropertyDispatch : public juce::AsyncUpdater
        {
            explicit PropertyDispatch (Notifier& n) : notifier (n) {}
            void handleAsyncUpdate() override;
            Notifier& notifier;
        };

        void triggerPropertyDispatch();
        void postDispatch (std::atomic<bool>& pendingFlag);

        std::atomic<bool> dispatchPending { false };
        std::atomic<bool> propertyDispatchPending { false };
        Collector collector { *this };
        PropertyDispatch propertyDispatch { *this };
        juce::CriticalSection propertyLock;
        juce::Array<PropertyChange> pendingPropertyChanges;
        // A slot is current only when it carries this generation; a dispatch moves it on, which
        // empties every slot at once.
        juce::uint32 pendingGeneration = 1;
        juce::CriticalSection sampleRangeLock;
        juce::Array<SampleRangeChange> pendingSampleRangeChanges;
        bool mapWasChanged = false;
        bool mapWasCleared = false;
        bool sampleAmountWasChanged = false;
        SampleMap& map;

        JUCE_DECLARE_NON_COPYABLE (Notifier)
    };

    explicit SampleMap (ModulatorSampler& owner);
    ~SampleMap() override;

    /** Loads the map a pool reference names, from the pool of the expansion a "{EXP::" reference
        names or else from the project's. A map that is missing or refused (not a sample map,
        unreadable, beyond the reader's bounds) leaves the map cleared and is reported on the
        overlay; the result says why. */
    juce::Result load (const PoolReference& reference);
    juce::Result loadFromValueTree (const juce::ValueTree& tree);
    juce::Result restoreFromValueTree (const juce::ValueTree& tree);
    /** Empties the map; with a notification, listeners hear onSampleMapChanged and
        onSampleMapCleared on the message thread. */
    void clear (juce::NotificationType n);

    juce::String getMonolithReference() const;

    /** The monolith files a map saved as monoliths needs in its sample folder: the monolith
        reference ("MonolithReference", or the "ID") with "/" and "\\" written as "_", followed by
        ".pfv1" up to the part count (the larger of "MonolithSplitAmount" and the first sample's
        microphone positions, at least 1). leavesFolder: the name could point outside the folder. */
    struct MonolithFileNames
    {
        juce::StringArray names;
        bool leavesFolder = false;
    };
    static MonolithFileNames getMonolithFileNames (const juce::ValueTree& map);

    /** Loads the map again from its pool reference (or its own tree when embedded) after its
        samples were missing. Loading thread, voices stopped. */
    void reloadWaitingSamples();
    juce::ValueTree getValueTree() const { return data; }
    int getNumRRGroups() const;
    ModulatorSamplerSoundPool* getSamplePool() const;
    PoolFileHandler& getOwningFileHandler() const;
    ModulatorSampler* getSampler() const noexcept { return &sampler; }
    ZorvMonolithInfo* getCurrentMonolith() const noexcept { return currentMonolith.get(); }
    /** The reference of the pooled map in use (empty when cleared or embedded). Any thread. */
    PoolReference getReference() const;
    bool hasUnsavedChanges() const noexcept { return unsavedChanges.load(); }

    /** The sound of a child of the map's tree (null when it has none yet). Any thread. */
    juce::ReferenceCountedObjectPtr<ModulatorSamplerSound> getSoundForTree (const juce::ValueTree& sample) const;
    int getNumIndexedSamples() const;

    void addListener (Listener* l);
    void removeListener (Listener* l);

    void sendMapChangedMessage (juce::NotificationType n);
    void sendSamplesAddedMessage();
    void sendSamplesRemovedMessage();

    Notifier& getNotifier() noexcept { return notifier; }

    /** While set, a child added to the map's tree becomes a sound at once, on the thread that
        added it (which must have stopped the audio); otherwise the new sound waits for the
        sampler's voices to be killed. False at construction. Returns the previous setting. */
    bool setAddSoundsDirectly (bool shouldAddDirectly) noexcept { return updateDirectly.exchange (shouldAddDirectly); }
    bool isAddingSoundsDirectly() const noexcept { return updateDirectly.load(); }

    /** The samples pool of a file handler (its pool collection's slot 5), made on first use. */
    static ModulatorSamplerSoundPool* getSamplePoolOf (PoolFileHandler& handler);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void entryReloaded (PoolReference reference) override;

private:
    struct SoundWriteLock;

    /** One child of the map's tree and its sound: an entry of the map's index, in the children's
        order. It listens to its own child, so its property changes come with their sound. */
    struct SampleEntry : public juce::ReferenceCountedObject,
                         private juce::ValueTree::Listener
    {
        using Ptr = juce::ReferenceCountedObjectPtr<SampleEntry>;

        /** listenNow false: the entry starts listening with startListening(). */
        SampleEntry (SampleMap& owner, const juce::ValueTree& sample, bool listenNow);
        ~SampleEntry() override;

        void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& id) override;

        /** Stops listening to the child, on the thread that changes the map's tree (where the
            entry leaves the map). The last reference may go on a loading thread later, and a
            listener removed there would race the tree's listener lists. */
        void stopListening();
        /** On the thread that changes the map's tree, as stopListening. */
        void startListening();

        SampleMap& map;
        juce::ValueTree tree;
        juce::ReferenceCountedObjectPtr<ModulatorSamplerSound> sound; // guarded by indexLock
        // The same sound for the edits of the entry's child, set once beside `sound`, which keeps it alive.
        std::atomic<ModulatorSamplerSound*> soundForEdits { nullptr };
        bool removed = false;                                        // guarded by indexLock
        int indexWhenAdded = -1;
        Notifier::PendingSlot pendingSlot;
        std::atomic<bool> listening { false };
    };

    SampleEntry::Ptr addEntry (const juce::ValueTree& sample, int index, bool listenNow = true);
    void clearEntries();

    void setNewValueTree (const juce::ValueTree& tree, bool listenNow = true);
    ModulatorSamplerSoundPool* findSamplePool() const;

    /** While a rebuild makes or drops its sounds, every sound asks for the pool: it is looked up
        once for the rebuild (the owning file handler does not change meanwhile). */
    struct ScopedRebuildPool
    {
        explicit ScopedRebuildPool (SampleMap& m) : map (m), previous (m.rebuildPool.load()) { map.rebuildPool.store (map.findSamplePool()); }
        ~ScopedRebuildPool() { map.rebuildPool.store (previous); }

        SampleMap& map;
        ModulatorSamplerSoundPool* const previous;
    };
    int getSaveMode() const;
    SampleMapPool& getPoolFor (const PoolReference& reference) const;
    void setMapData (SampleMapPool::Handle newData);
    void loadMonolithFiles();
    /** Tells the sample manager that this map waits for its samples. */
    void waitForSamples();
    void addSoundFromTree (const SampleEntry::Ptr& entry);
    juce::StringArray getMicPositionTokens() const;

    bool notificationsHeld = false;
    bool pendingSamplesAdded = false;
    /** The largest "RRGroup" of the sounds made since the restore began (at least 1), and
        whether each of their trees held one (a sound without it keeps group 1 until a rescan). */
    int largestRRGroupMade = 1;
    bool everySoundMadeHadItsGroup = true;
    std::atomic<bool> updateDirectly { false };
    // Set by any edit of the tree since it was loaded, restored or cleared. The map's own
    // listener sees them: a second tree with a listener of its own would make every edit of a
    // sample copy the root's list of listening trees.
    std::atomic<bool> unsavedChanges { false };
    Notifier notifier { *this };
    SampleMapPool::Handle sampleMapData;
    // A copy of the handle's reference for other threads: the handle changes on the loading thread.
    mutable juce::CriticalSection referenceLock;
    PoolReference currentReference;
    juce::ValueTree data { "samplemap" };
    ModulatorSampler& sampler;
    juce::WeakReference<SampleMapPool> currentPool;
    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;
    // How many listeners are registered, read without the lock by edits: with none, a property
    // change has nobody to be told to and is not recorded.
    std::atomic<int> numListeners { 0 };
    ZorvMonolithInfo::Ptr currentMonolith;
    juce::Identifier sampleMapId;
    mutable juce::CriticalSection indexLock;
    juce::ReferenceCountedArray<SampleEntry> entries; // guarded by indexLock
    std::atomic<ModulatorSamplerSoundPool*> rebuildPool { nullptr };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleMap)
    JUCE_DECLARE_NON_COPYABLE (SampleMap)
};
} // namespace ovra
