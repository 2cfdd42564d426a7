#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The owner of a documentation: it tells where its markdown pages lie, so that renderers made for
    it can resolve the links of a page against that folder, and it tells its listeners when its
    database was rebuilt. The database itself and the content processors it fills join it with the
    documentation browser.
    A renderer keeps a plain pointer to it and is told nothing when it goes: the holder outlives
    the renderers its owner makes. Message thread. */
class MarkdownDatabaseHolder
{
public:
    /** Told after the holder's database was rebuilt. Held by weak reference: a listener that dies
        without removing itself is skipped and dropped. */
    class DatabaseListener
    {
    public:
        virtual ~DatabaseListener();

        virtual void databaseWasRebuilt() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (DatabaseListener)
    };

    virtual ~MarkdownDatabaseHolder();

    /** The folder of "content.dat" and "images.dat". */
    virtual juce::File getCachedDocFolder() const = 0;

    /** The folder of the markdown sources. */
    virtual juce::File getDatabaseRootDirectory() const = 0;

    /** The source folder exists as a folder. */
    bool databaseRootDirectoryExists() const;

    /** Appends the listener unless it is registered already; null is ignored. */
    void addDatabaseListener (DatabaseListener* listener);

    /** Removes every entry of the listener (and those of listeners that died). */
    void removeDatabaseListener (DatabaseListener* listener);

    int getNumDatabaseListeners() const noexcept { return databaseListeners.size(); }

    /** Calls databaseWasRebuilt on every listener that is still alive, in the order they were
        added; one that is removed or dies while the others are told is not called. */
    void sendDatabaseRebuiltMessage();

private:
    juce::Array<juce::WeakReference<DatabaseListener>> databaseListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownDatabaseHolder)
};
} // namespace ovra
