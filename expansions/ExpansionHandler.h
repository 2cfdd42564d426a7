#pragma once

#include "codec/zorv/ZorvArchiver.h"
#include "expansions/Expansion.h"
#include "pools/ExpansionFolders.h"
#include "pools/SharedPool.h"
#include "vq_core/data/ControlledObject.h"
#include "vq_core/main/ExpansionLibrary.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace ovra
{
class FileHandlerBase;

/** The expansions of one main controller: the expansion folder ("KVXLibrary" in the
    application-data folder, or where its "LW" link points), the expansions found in it (sorted by
    Name) and those refused with their reasons, the allowed types, the current expansion, and the
    lookup of "{EXP::<name>}" pool references.

    Its callers (the start-up thread, the message thread, the scripting thread) keep changes to the
    lists from overlapping; the listener list has a lock of its own, and so do the current
    expansion and the folder cache, which loading threads read while resolving references.
    Listeners hear of changes on the message thread (posted), unless a caller asks for delivery at
    once. */
class ExpansionHandler : public zorv::ZorvArchiver::Listener,
                         public ControlledObject,
                         public ExpansionLibrary,
                         public ExpansionFolders
{
public:
    /** Makes every main controller built from now on with an expansion handler. Idempotent;
        called once at start-up (registerAllModules). */
    static void registerExpansionHandler() noexcept;

    /** Everyone who follows the handler; held by weak reference. */
    class Listener
    {
    public:
        virtual ~Listener();

        /** The list of loaded expansions changed; by default the same as a change of the current. */
        virtual void expansionListChanged (Expansion* currentExpansion) { currentExpansionChanged (currentExpansion); }
        virtual void currentExpansionChanged (Expansion* currentExpansion) { juce::ignoreUnused (currentExpansion); }
        /** A progress or error text, on the thread that produced it. */
        virtual void expansionLogMessage (const juce::String& message, bool isCritical) { juce::ignoreUnused (message, isCritical); }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Coalesces the events for the listeners: a pending list change absorbs a later change of the
        current expansion. Raised on any thread, delivered on the message thread. */
    class Notifier : private juce::AsyncUpdater
    {
    public:
        enum EventType
        {
            None = 0,
            CurrentChanged,
            ListChanged
        };

        explicit Notifier (ExpansionHandler& h) : handler (h) {}
        ~Notifier() override { cancelPendingUpdate(); }

        void raise (EventType e) noexcept;
        void raiseAndPost (EventType e);
        void raiseAndDeliverNow (EventType e);

        EventType getPendingEvent() const noexcept { return (EventType) pending.load(); }

    private:
        void handleAsyncUpdate() override { deliver(); }
        void deliver();

        const bool enabled = true;
        ExpansionHandler& handler;
        std::atomic<int> pending { None };
    };

    /** Builds the expansion of a folder (not yet initialised), or nothing. */
    using CreateFunction = std::function<std::unique_ptr<Expansion> (const juce::File& folder)>;

    static constexpr const char* expansionFolderName = "KVXLibrary";

    explicit ExpansionHandler (MainController* mc);
    ~ExpansionHandler() override;

    void setExpansionsEnabled (bool shouldBeEnabled) noexcept { enabled.store (shouldBeEnabled); }
    bool areExpansionsEnabled() const noexcept override { return enabled.load(); }

    void setCreateFunction (CreateFunction f) { createFunction = std::move (f); }

    /** Finds (following its "LW" link), creates when missing and caches the expansion folder; the
        link is read again only when the cached folder has gone. */
    juce::File getExpansionFolder();

    /** A folder holding "expansion_info.xml" as a file. */
    static bool isExpansionFolder (const juce::File& folder);

    /** Creates an expansion for every new expansion folder; true when one was added. */
    bool createNewExpansions();

    /** Creates, initialises and type-checks the expansion of a folder; a refused one is kept in
        the refused list (and returned). Null without a creation function or when it builds none. */
    Expansion* createExpansionForFolder (const juce::File& folder);

    /** Makes a folder directly inside the expansion folder an expansion (the user's command). */
    void createExpansionInFolder (const juce::File& folder);

    /** Initialises every expansion again and moves it between the loaded and refused lists by the
        allowed types; clears the current expansion when anything moved. */
    bool checkAllowedExpansions();

    /** Replaces the allowed types, then checks the expansions again. */
    bool setAllowedExpansions (const juce::Array<int>& types);
    const juce::Array<int>& getAllowedExpansionTypes() const noexcept { return allowedTypes; }

    /** The refused expansions with their reasons. */
    struct Refusal
    {
        juce::WeakReference<Expansion> expansion;
        juce::String errorText;
    };
    const juce::Array<Refusal>& getRefusals() const noexcept { return refusals; }
    int getNumRefusedExpansions() const noexcept { return refused.size(); }

    /** Makes the first loaded expansion with this Name current; an empty name clears the current
        one (when there is one). False when no loaded expansion has the name. */
    bool setCurrentExpansion (const juce::String& expansionName);

    /** Makes this expansion (or none) current when it is not already; the listeners are told
        asynchronously or, with sendNotificationSync, at once on this thread. */
    void setCurrentExpansion (Expansion* e, juce::NotificationType notification);

    Expansion* getCurrentExpansion() const;

    /** The number of loaded expansions; 0 while expansions are disabled. */
    int getNumExpansions() const noexcept { return areExpansionsEnabled() ? loaded.size() : 0; }
    /** A loaded expansion by index, or null. */
    Expansion* getExpansion (int index) const noexcept { return loaded[index]; }

    /** The Names of the loaded expansions in list order, as an array. */
    juce::var getExpansionNames() const;

    /** The first loaded expansion with this Name (whether expansions are enabled or not). */
    Expansion* getExpansionFromName (const juce::String& name) const;

    /** The loaded expansion a "{EXP::<name>}" reference names; null while disabled. */
    Expansion* getExpansionForWildcardReference (const juce::String& referenceText) const;

    /** The text between "{EXP::" and the last "}"; "" when the text does not begin so. */
    static juce::String nameFromWildcard (const juce::String& referenceText);

    /** The first loaded expansion with this root folder (paths compared ignoring case). */
    Expansion* getExpansionForRootFolder (const juce::File& folder) const;

    /** The expansion whose folder holds the file: a loaded or refused one, or the one being
        initialised (whose pools name their files through it). Null while disabled. */
    Expansion* getExpansionOwningFile (const juce::File& file) const;

    PoolFileHandler* getExpansionFilesForReference (const juce::String& referenceText) const override;
    PoolFileHandler* getExpansionFilesOwning (const juce::File& file, juce::String& wildcard) const override;

    /** The image of a reference, from the expansion it names or else from the project's pools. */
    ImagePool::Handle loadImageReference (const PoolReference& reference, int loadMode = 0);

    /** The main controller's own file handler. */
    FileHandlerBase& projectFileHandler();

    void addListener (Listener* l);
    void removeListener (Listener* l);

    /** Tells every listener at once, on this thread. */
    void notifyLogMessage (const juce::String& message, bool isCritical);

    /** Installs an expansion package. Packages need a sample folder that exists; without one
        nothing changes and the result is false. */
    bool installFromPackage (const juce::File& packageFile, const juce::File& sampleFolder);

    /** "Trying to load a <type> expansion" when the result is ok but the type is not allowed. */
    juce::Result applyAllowedTypes (juce::Result r, const Expansion& e) const;

    // The archiver's texts while a package is extracted.
    void onStatusMessage (const juce::String& message) override;
    void onVerboseMessage (const juce::String& message) override { juce::ignoreUnused (message); }
    void onCriticalError (const juce::String& message) override { notifyLogMessage (message, true); }

private:
    friend class Notifier;

    void addRefusal (Expansion* e, const juce::String& text);
    void sortLoaded();
    void setCurrentInternal (Expansion* e);

    juce::Array<Refusal> refusals;
    juce::File folderCache;
    juce::CriticalSection folderLock;
    juce::Array<int> allowedTypes;
    std::atomic<bool> enabled { true };
    CreateFunction createFunction;
    Notifier notifier { *this };
    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;
    juce::OwnedArray<Expansion> loaded;
    juce::OwnedArray<Expansion> refused;
    juce::WeakReference<Expansion> currentExpansion;
    juce::CriticalSection currentLock;
    std::atomic<Expansion*> initialising { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionHandler)
};
} // namespace ovra
