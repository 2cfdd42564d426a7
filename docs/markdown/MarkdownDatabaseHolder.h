#pragma once

#include "docs/markdown/MarkdownDataBase.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace ovra
{
class MarkdownContentProcessor;

/** The owner of a documentation: its database, where its pages come from (the markdown sources or
    the cache folder with "content.dat"), the content processors it hands its link resolvers and
    image providers to, and the listeners it tells when the database was rebuilt.

    Readers use the database on the message thread. A rebuild there replaces it in place; a rebuild
    on another thread (the documentation updater's) builds a second database aside and hands it to
    the message thread, which swaps it in, serves the processors and tells the listeners, so that
    nothing a reader holds changes under it and every processor and listener is called on the
    message thread. Processors and listeners are held by weak reference; those that died are
    skipped. */
class MarkdownDatabaseHolder
{
public:
    /** Told after the holder's database was rebuilt, on the message thread. Held by weak reference:
        a listener that dies without removing itself is skipped. */
    class DatabaseListener
    {
    public:
        virtual ~DatabaseListener();

        virtual void databaseWasRebuilt() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (DatabaseListener)
    };

    /** Told when an online update of the documentation starts and ends. */
    class ServerUpdateListener
    {
    public:
        virtual ~ServerUpdateListener();

        virtual void serverUpdateStarted() {}
        virtual void serverUpdateFinished (bool successful) { juce::ignoreUnused (successful); }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ServerUpdateListener)
    };

    MarkdownDatabaseHolder();
    virtual ~MarkdownDatabaseHolder();

    /** The online documentation's address; empty unless set. */
    virtual juce::URL getBaseURL() const { return baseURL; }
    // A moved copy: juce::URL's copy assignment hands memcpy a null pointer for an empty body.
    void setBaseURL (const juce::URL& newBaseURL) { baseURL = juce::URL (newBaseURL); }

    /** Gives the processor this documentation's link resolvers and image providers. Message thread. */
    virtual void installResolvers (MarkdownContentProcessor& processor) = 0;

    /** Adds the item generators of the sources to the database being built (which may be one built
        aside, off the message thread). */
    virtual void createItemGenerators (MarkdownDataBase& target) = 0;

    /** The folder of "content.dat" and "images.dat". */
    virtual juce::File getCachedDocFolder() const = 0;

    /** The folder of the markdown sources. */
    virtual juce::File getDatabaseRootDirectory() const = 0;

    /** True when the cache is forced or the source folder is no existing folder. */
    virtual bool shouldUseCachedData() const;

    /** The source folder exists as a folder. */
    virtual bool databaseRootDirectoryExists() const;

    /** Rebuilds the database from the cache or the sources, then serves every processor (progress
        from 0.5 to 1 in steps of 0.5 / max (1, number of entries)) and tells every listener. Off the
        message thread it stops at the next check when the thread is asked to stop (nothing is then
        swapped in, served or told), and the swap, the serving and the telling wait for the message
        thread. */
    void rebuildDatabase();

    /** Appends the processor (twice when added twice), clears its resolvers and installs them. */
    void addContentProcessor (MarkdownContentProcessor* processor);

    /** Removes every entry of the processor. */
    void removeContentProcessor (MarkdownContentProcessor* processor);

    int getNumContentProcessors() const noexcept { return contentProcessors.size(); }

    /** Appends the listener unless it is registered already; null is ignored. */
    void addDatabaseListener (DatabaseListener* listener);

    /** Removes every entry of the listener (and those of listeners that died). */
    void removeDatabaseListener (DatabaseListener* listener);

    int getNumDatabaseListeners() const noexcept { return databaseListeners.size(); }

    /** Calls databaseWasRebuilt on every listener that is still alive, in the order they were
        added; one that is removed or dies while the others are told is not called. */
    void sendDatabaseRebuiltMessage();

    /** Appends the listener unless it is registered already; null is ignored. */
    void addServerUpdateListener (ServerUpdateListener* listener);
    void removeServerUpdateListener (ServerUpdateListener* listener);

    /** Tells every update listener still alive, in order: serverUpdateStarted when started, else
        serverUpdateFinished with successful. */
    void sendServerUpdateMessage (bool started, bool successful);

    /** Stores the flag and rebuilds when it changed. */
    void setCacheForced (bool shouldBeForced);
    bool isCacheForced() const noexcept { return cacheForced.load(); }

    /** Where rebuilds report their progress between 0 and 1; null for nowhere. Not owned: the owner
        resets it to null before the value goes. */
    void setProgressCounter (std::atomic<double>* newProgressCounter) noexcept { progressCounter.store (newProgressCounter); }

    /** True off the message thread when the current thread has been asked to stop. */
    static bool shouldAbort();

    /** The database; read it on the message thread. */
    const MarkdownDataBase& getDatabase() const noexcept { return db; }
    MarkdownDataBase& getDatabase() noexcept { return db; }

    /** Set by the last rebuild that should read the cache and found no usable "content.dat"
        (none, or one that was refused). Message thread. */
    bool isCacheMissing() const noexcept { return cacheMissing; }

private:
    /** A database built aside, waiting for the message thread. */
    struct Pending
    {
        std::unique_ptr<MarkdownDataBase> database;
        bool cacheMissing = false;
    };

    struct Handover : juce::AsyncUpdater
    {
        explicit Handover (MarkdownDatabaseHolder& o) : owner (o) {}
        void handleAsyncUpdate() override { owner.finishPendingRebuild(); }
        MarkdownDatabaseHolder& owner;
    };

    bool buildInto (MarkdownDataBase& target, bool& missing);
    void serveProcessorsAndListeners();
    void finishPendingRebuild();
    void addProgress (double delta);
    void setProgress (double value);

    // Fields in their order.
    MarkdownDataBase db;
    bool cacheMissing = false;
    std::atomic<std::atomic<double>*> progressCounter { nullptr };
    juce::Array<juce::WeakReference<ServerUpdateListener>> serverUpdateListeners;
    juce::Array<juce::WeakReference<MarkdownContentProcessor>> contentProcessors;
    std::atomic<bool> cacheForced { true };
    juce::Array<juce::WeakReference<DatabaseListener>> databaseListeners;
    juce::URL baseURL;

    juce::CriticalSection pendingLock;
    Pending pending;
    Handover handover { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownDatabaseHolder)
    JUCE_DECLARE_NON_COPYABLE (MarkdownDatabaseHolder)
};

/** The page a link names that does not exist yet: the file name + ".md" in the parent folder,
    returned as it is when it exists, else written from the template (title: the name, or for a
    "readme" the parent folder's name prettified; the description or "[Enter summary]"). The empty
    file when the name is not one path component or the page cannot be written. */
juce::File createDocumentFromTemplate (const juce::File& parentFolder, const juce::String& name,
                                       const juce::String& description);

/** The author written into new pages. */
inline constexpr const char* defaultDocumentAuthor = "Quenthal";
} // namespace ovra
