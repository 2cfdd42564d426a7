#pragma once

#include "vq_core/data/ControlledObject.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/UserPresetLoader.h"
#include "vq_core/threading/Dispatchable.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace ovra
{
class ModulatorSynthChain;
class PresetListingCache;

/** The main controller's agent for user presets (".kvx" files in "Quenthal Presets"): it applies
    a preset to the running instrument on the sample-loading thread with the voices killed,
    remembers the current preset file, steps through the preset folder, tells its listeners on
    the message thread when a preset was loaded or the preset list changed, and shares the tag
    cache of the preset files with every other handler of the process.

    One member of each main controller. Requests come from the message thread, the scripting
    thread or the undo manager; never from the audio thread. */
class MainController::UserPresetHandler : public Dispatchable,
                                          public UserPresetLoader
{
public:
    /** Makes every main controller built from now on with a user-preset handler. Idempotent;
        called once at start-up (registerAllModules). */
    static void registerUserPresetHandler() noexcept;

    void applyUserPreset (const juce::ValueTree& preset) override { loadUserPresetFromValueTree (preset, true); }

    /** Told on the message thread. Held by weak reference, each listener once. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A preset was applied; newPreset is the current preset file (empty for a tree). */
        virtual void presetChanged (const juce::File& newPreset) = 0;

        /** A preset file was written. */
        virtual void presetListUpdated() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** One preset file in the tag cache: the 64-bit hash of its full path (as
        juce::String::hashCode64 computes it), its tags in file order, and whether the tags the
        user selected all match (set by the preset browser; false after a build). */
    struct CachedTag
    {
        juce::int64 hashCode = 0;
        juce::Array<juce::Identifier> tags;
        bool matchesSelection = false;
    };

    /** The tags of every usable preset file below a root folder. One instance per process,
        shared by all handlers (created with the first, deleted with the last). Built and read on
        the message thread; it has no lock of its own. */
    class TagDataBase
    {
    public:
        TagDataBase() = default;

        /** A new root marks the cache dirty. */
        void setRootDirectory (const juce::File& newRoot);
        const juce::File& getRootDirectory() const noexcept { return root; }

        void setDirty() noexcept { dirty = true; }
        bool isDirty() const noexcept { return dirty; }

        /** Lists every ".kvx" below the root (sub-folders too), drops what
            PresetMetadata::cleanFileList drops without a controller (hidden files, names
            beginning with "." and other extensions), and caches the non-empty tags
            PresetMetadata::readTags gives for each file. */
        void buildDataBase();

        juce::Array<CachedTag>& getCachedTags() noexcept { return cachedTags; }
        const juce::Array<CachedTag>& getCachedTags() const noexcept { return cachedTags; }

        /** The cached entry of a file (by the hash of its full path), or null. */
        CachedTag* findEntry (const juce::File& presetFile);

        static juce::int64 getHashForFile (const juce::File& f) { return f.getFullPathName().hashCode64(); }

    private:
        juce::File root;
        juce::Array<CachedTag> cachedTags;
        bool dirty = true;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagDataBase)
    };

    /** A preset load as an undoable action: perform applies the new preset, undo the old one,
        both without a further undo step. A run of loads coalesces into one action (the first old
        preset, the last new one). */
    class UndoableUserPresetLoad : public ControlledObject,
                                   public juce::UndoableAction
    {
    public:
        /** An invalid oldPreset is taken from the current state: what a preset load replaces
            (the learned controllers, the MPE settings and, when on, the front-end macros). */
        UndoableUserPresetLoad (MainController* mc, const juce::ValueTree& newPreset, const juce::ValueTree& oldPreset = {});

        bool perform() override;
        bool undo() override;
        juce::UndoableAction* createCoalescedAction (juce::UndoableAction* nextAction) override;

        const juce::ValueTree& getNewPreset() const noexcept { return newPreset; }
        const juce::ValueTree& getOldPreset() const noexcept { return oldPreset; }

        /** The parts of the current state that a preset load replaces, as a "Preset" tree. */
        static juce::ValueTree captureCurrentState (MainController& mc);

    private:
        juce::ValueTree oldPreset, newPreset;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableUserPresetLoad)
    };

    explicit UserPresetHandler (MainController& mc);
    ~UserPresetHandler() override;

    /** The folder "Quenthal Presets" in the application-data folder. */
    static juce::File getUserPresetRoot();

    /** Applies a preset tree. With useUndoManager and the undo switch on, through the main
        controller's undo manager (the result is the manager's). Otherwise the voices are killed
        and the load runs on the sample-loading thread (at once when no audio runs); the result
        tells whether it ran within the call. When two requests come before a job has run, the
        later preset is the one applied. Any thread but the audio thread. */
    bool loadUserPresetFromValueTree (const juce::ValueTree& preset, bool useUndoManager = true);

    /** Parses the file and applies it with the undo manager; a missing, refused or unreadable
        file loads nothing (the reason goes to the console). Does not change the current file. */
    void loadUserPresetFromFile (const juce::File& file);

    /** The next or previous usable preset of the user-preset folder (sorted by path; only the
        current file's folder with stayInSameDirectory) becomes the current file and is loaded.
        Without a current file the first one is taken. A file that does not load is passed over
        (the console says which and why) for the one after it; when none loads, the current file
        stays current. The listing is filtered by PresetMetadata::cleanFileList, whose
        expansion test reads each file once (readPresetFileInfo), so a step reads only the preset
        it loads; without expansions the listing is kept while no folder in it changes
        (PresetListingCache), so a step does not list the folder again. Message thread. */
    void incPreset (bool next, bool stayInSameDirectory);
    void stepUserPreset (bool next, bool stayInDirectory) { incPreset (next, stayInDirectory); }

    /** The user preset file last loaded or saved (empty when none). Any thread. */
    juce::File getCurrentlyLoadedFile() const;
    void setCurrentlyLoadedFile (const juce::File& f);

    /** The path a host state stored: made current when it names a ".kvx" inside the user-preset
        folder (stored "\" read as "/"); anything else is refused and the current file kept. */
    bool restoreCurrentlyLoadedFile (const juce::String& storedPath);

    /** When on, loads that ask for undo become undoable actions. Off after construction. */
    void setUseUndoForPresetLoad (bool shouldUseUndo) noexcept { useUndoForPresetLoads.store (shouldUseUndo); }
    bool isUsingUndoForPresetLoad() const noexcept { return useUndoForPresetLoads.load(); }

    /** Message thread; each listener at most once. */
    void addListener (Listener* l);
    void removeListener (Listener* l);
    int getNumListeners() const;

    /** Tells the listeners that the preset list changed, on the message thread (at once when
        called there). A listener may add or remove listeners from its callback. */
    void sendPresetListUpdated();

    /** Saves the running state as a user preset. With a name (a single path component; anything
        else is refused), into name + ".kvx" beside the current file (in the user-preset folder
        when there is none); without one, over the current file. The written file becomes current.
        Asks before it replaces a file (see saveUserPreset). Message thread. */
    juce::Result savePreset (const juce::String& presetName);

    /** Runs savePreset with the name 300 ms from now on the message thread, unless this handler
        has gone by then. Any thread. */
    void scheduleUserPresetSave (const juce::String& presetName);

    TagDataBase& getTagDataBase() noexcept { return *tagDataBase; }

    /** The tags the preset browser offers, in order. Any thread. */
    void setTagList (const juce::StringArray& tags)
    {
        const juce::SpinLock::ScopedLockType sl (fileLock);
        tagList = tags;
    }

    juce::StringArray getTagList() const
    {
        const juce::SpinLock::ScopedLockType sl (fileLock);
        return tagList;
    }

    /** How many load jobs have applied a preset (for the interface's load indicator). */
    int getNumPresetsApplied() const noexcept { return numApplied.load(); }

    /** How many folder listings stepping has made (not taken from the kept ones) so far. */
    int getNumPresetListingsMade() const noexcept;

private:
    /** The load job: runs on the sample-loading thread with the voices killed. */
    void loadUserPresetInternal (const juce::ValueTree& preset);
    void sendPresetChanged();

    juce::SharedResourcePointer<TagDataBase> tagDataBase;

    // The listings stepping walks, kept while their folders do not change.
    std::unique_ptr<PresetListingCache> listings;

    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;

    mutable juce::SpinLock fileLock;
    juce::File currentlyLoadedFile;
    juce::StringArray tagList;

    MainController& mc;
    std::atomic<bool> useUndoForPresetLoads { false };

    // Every request numbers itself; a job that finds a later request pending leaves the work
    // to that one's job, so the later preset wins without a tree shared between threads.
    std::atomic<juce::uint32> lastRequest { 0 };
    std::atomic<int> numApplied { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserPresetHandler)
};

/** Writes the running state (createUserPresetData) to the preset file at path. Over an existing
    file it asks "Confirm overwrite" through the modal seam: NO leaves the file as it is, YES
    carries the old file's "Tags" and "Notes" into the new one. The document is written to a
    temporary file and moved into place, so a failed write keeps the old file; failures are
    reported in the result and on the console. With notify, a written file becomes the current
    file and the listeners get presetListUpdated. Nothing is asked or written when the
    instrument has no interface script. Message thread. */
juce::Result saveUserPreset (ModulatorSynthChain* chain, const juce::String& path, bool notify);

/** Loads a preset file picked by the user: the file becomes the handler's current file and is
    applied with the undo manager; a file that does not parse changes nothing. */
void loadUserPreset (ModulatorSynthChain* chain, const juce::File& file);
} // namespace ovra
