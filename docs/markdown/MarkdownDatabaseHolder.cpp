/*
 * Builds a documentation database from the cache folder or the markdown sources, and passes the
 * result on to content processors and listeners. buildInto does the same work for both threads: on
 * the message thread it fills the live database directly, elsewhere it fills a separate one that
 * waits in a locked slot until an async callback swaps it in. Either way the database comes first,
 * then the processors' resolvers, then the listeners. The lists hold weak references, so each loop
 * checks an entry before calling it. A free function at the end writes placeholder pages for links
 * without a target.
 */
#include "docs/markdown/MarkdownDatabaseHolder.h"

#include "docs/markdown/MarkdownContentProcessor.h"
#include "vq_core/util/SafeFiles.h"

namespace ovra
{
namespace
{
bool onMessageThread()
{
    // Asking must not create the message manager, because a new one would take the calling thread
    // as the message thread.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    // Without a message manager there is no other thread to hand over to, and no reader either.
    return mm == nullptr || mm->isThisTheMessageThread();
}

/** The characters no single path component carries on any platform we write for. */
bool isSinglePathComponent (const juce::String& name)
{
    // The colon refuses drive prefixes such as "C:x", and the trim comparison refuses names with
    // outer blanks, such as "page ".
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\:")
           && name.trim() == name;
}
} // namespace

MarkdownDatabaseHolder::DatabaseListener::~DatabaseListener()
{
    // Turns the weak references held in a holder's list to null, which is how the loops there
    // notice that the listener is gone.
    masterReference.clear();
}

MarkdownDatabaseHolder::ServerUpdateListener::~ServerUpdateListener()
{
    masterReference.clear();
}

MarkdownDatabaseHolder::MarkdownDatabaseHolder() = default;

MarkdownDatabaseHolder::~MarkdownDatabaseHolder()
{
    // Cancelled first, so that no waiting handover calls finishPendingRebuild on a holder that is
    // being destroyed.
    handover.cancelPendingUpdate();
    masterReference.clear();
}

bool MarkdownDatabaseHolder::shouldUseCachedData() const
{
    return cacheForced.load() || ! databaseRootDirectoryExists();
}

bool MarkdownDatabaseHolder::databaseRootDirectoryExists() const
{
    return getDatabaseRootDirectory().isDirectory();
}

bool MarkdownDatabaseHolder::shouldAbort()
{
    return MarkdownDataBase::currentThreadShouldStop();
}

void MarkdownDatabaseHolder::setProgress (double value)
{
    if (auto* p = progressCounter.load())
        p->store (value);
}

void MarkdownDatabaseHolder::addProgress (double delta)
{
    if (auto* p = progressCounter.load())
        p->store (p->load() + delta);
}

// Returns false as soon as the thread is asked to stop, leaving the target half built, so callers
// must not publish it then. The missing flag is meaningful only when the result is true.
bool MarkdownDatabaseHolder::buildInto (MarkdownDataBase& target, bool& missing)
{
    missing = false;
    setProgress (0.0);

    const auto useCache = shouldUseCachedData();
    // clear() drops the generators and the root of an earlier build, so the root and the new
    // generators have to be set after it.
    target.clear();
    target.setRoot (useCache ? getCachedDocFolder() : getDatabaseRootDirectory());

    if (shouldAbort())
        return false;

    // Generators are added for a cached build too, since buildDataBase falls back on them when
    // "content.dat" holds no tree.
    createItemGenerators (target);

    if (shouldAbort())
        return false;

    // The target has the counter only while it builds. A database built aside is swapped into the
    // holder later and must not bring along a pointer whose owner may have gone by then.
    target.setProgressCounter (progressCounter.load());
    target.buildDataBase (shouldUseCachedData());
    target.setProgressCounter (nullptr);

    if (shouldAbort())
        return false;

    setProgress (0.5);

    // A refused cache (truncated, oversized, too deep, of another type) is as good as none.
    missing = shouldUseCachedData() && ! target.wasLoadedFromCache();
    return true;
}

void MarkdownDatabaseHolder::serveProcessorsAndListeners()
{
    // A copy, so that the loop stays valid if serving a processor changes the list.
    const auto processors = contentProcessors;
    // The processors share the second half of the progress: with four live entries each adds
    // 0.125, going from 0.5 to 1.0. The lower bound of 1 avoids a division by zero for an empty
    // list.
    const auto step = 0.5 / (double) juce::jmax (1, processors.size());

    for (const auto& ref : processors)
    {
        if (auto* p = ref.get())
        {
            p->clearResolvers();
            addProgress (step);
            installResolvers (*p);
            p->resolversUpdated();
        }
    }

    // Told last, so listeners find the processors already working with the new database.
    sendDatabaseRebuiltMessage();
}

void MarkdownDatabaseHolder::rebuildDatabase()
{
    if (onMessageThread())
    {
        bool missing = false;

        if (buildInto (db, missing))
        {
            cacheMissing = missing;
            serveProcessorsAndListeners();
        }

        return;
    }

    auto aside = std::make_unique<MarkdownDataBase>();
    bool missing = false;

    if (! buildInto (*aside, missing))
        return;

    {
        // The lock covers only the exchange of the slot, not the long build. A result that is
        // still waiting is replaced, so the message thread gets the newest one.
        const juce::ScopedLock sl (pendingLock);
        pending.database = std::move (aside);
        pending.cacheMissing = missing;
    }

    handover.triggerAsyncUpdate();
}

void MarkdownDatabaseHolder::finishPendingRebuild()
{
    Pending arrived;

    {
        const juce::ScopedLock sl (pendingLock);
        // Leaves an empty slot behind, and releases the lock before any processor or listener
        // runs. A callback that finds nothing waiting returns below.
        std::swap (arrived, pending);
    }

    if (arrived.database == nullptr)
        return;

    // The former content now sits in arrived and is destroyed when this method returns, after
    // everyone has been moved to the new database.
    db.swapWith (*arrived.database);
    cacheMissing = arrived.cacheMissing;
    serveProcessorsAndListeners();
}

void MarkdownDatabaseHolder::addContentProcessor (MarkdownContentProcessor* processor)
{
    if (processor == nullptr)
        return;

    contentProcessors.add (processor);
    processor->clearResolvers();
    installResolvers (*processor);
}

void MarkdownDatabaseHolder::removeContentProcessor (MarkdownContentProcessor* processor)
{
    // Runs backwards because removing an entry shifts the later ones down.
    for (int i = contentProcessors.size(); --i >= 0;)
        if (contentProcessors.getReference (i).get() == processor)
            contentProcessors.remove (i);
}

void MarkdownDatabaseHolder::addDatabaseListener (DatabaseListener* listener)
{
    if (listener == nullptr)
        return;

    for (const auto& existing : databaseListeners)
        if (existing.get() == listener)
            return;

    databaseListeners.add (listener);
}

void MarkdownDatabaseHolder::removeDatabaseListener (DatabaseListener* listener)
{
    for (int i = databaseListeners.size(); --i >= 0;)
    {
        auto* l = databaseListeners.getReference (i).get();

        if (l == nullptr || l == listener)
            databaseListeners.remove (i);
    }
}

void MarkdownDatabaseHolder::sendDatabaseRebuiltMessage()
{
    // A copy of the references: a listener may add or remove listeners (itself included) while it
    // is told; the weak references notice those that died meanwhile.
    const auto listeners = databaseListeners;

    for (const auto& ref : listeners)
    {
        auto* l = ref.get();

        if (l == nullptr)
            continue;

        bool stillRegistered = false;

        // Searches the live list, not the copy, since an earlier listener may have removed this
        // one during the same round.
        for (const auto& current : databaseListeners)
            stillRegistered = stillRegistered || current.get() == l;

        if (stillRegistered)
            l->databaseWasRebuilt();
    }
}

void MarkdownDatabaseHolder::addServerUpdateListener (ServerUpdateListener* listener)
{
    if (listener == nullptr)
        return;

    for (const auto& existing : serverUpdateListeners)
        if (existing.get() == listener)
            return;

    serverUpdateListeners.add (listener);
}

void MarkdownDatabaseHolder::removeServerUpdateListener (ServerUpdateListener* listener)
{
    for (int i = serverUpdateListeners.size(); --i >= 0;)
    {
        auto* l = serverUpdateListeners.getReference (i).get();

        if (l == nullptr || l == listener)
            serverUpdateListeners.remove (i);
    }
}

void MarkdownDatabaseHolder::sendServerUpdateMessage (bool started, bool successful)
{
    // A copy again, so listeners may add or remove themselves while being told.
    const auto listeners = serverUpdateListeners;

    for (const auto& ref : listeners)
    {
        if (auto* l = ref.get())
        {
            if (started)
                l->serverUpdateStarted();
            else
                l->serverUpdateFinished (successful);
        }
    }
}

void MarkdownDatabaseHolder::setCacheForced (bool shouldBeForced)
{
    // The exchange stores the new value and returns the old one in a single step. The flag starts
    // as true, so forcing the cache on a new holder triggers no rebuild.
    if (cacheForced.exchange (shouldBeForced) != shouldBeForced)
        rebuildDatabase();
}

// -------------------------------------------------------------------------------------- template

juce::File createDocumentFromTemplate (const juce::File& parentFolder, const juce::String& name,
                                       const juce::String& description)
{
    // The name comes from a link in a page: anything but one plain component could write outside
    // the folder.
    if (! isSinglePathComponent (name) || parentFolder == juce::File())
        return {};

    // For "Readme" in any letter case the folder's name says more than the file's, so the title is
    // made from that.
    const auto title = name.toLowerCase() == "readme" ? prettifyName (parentFolder.getFileName()) : name;
    const auto file = parentFolder.getChildFile (name + ".md");

    // An existing page is returned untouched, so calling this twice never overwrites what someone
    // has written.
    if (SafeFiles::isRegularFile (file))
        return file;

    if (file.exists()) // a folder, FIFO or device of that name is no page to write over
        return {};

    juce::String text;
    text << "---\n"
         << "keywords: " << title << "\n"
         << "summary:  " << (description.isEmpty() ? juce::String ("[Enter summary]") : description) << "\n"
         << "author:   " << defaultDocumentAuthor << "\n"
         << "modified: " << juce::Time::getCurrentTime().formatted ("%d.%m.%Y") << "\n"
         << "---\n"
         << "  \n"
         << "![warning](/images/icon_warning:64px)  \n"
         << "> Oops, this document has not been created yet. Luckily, you can help out. If you want to learn how to "
            "contribute to the documentation, please visit [this site](glossary/contributing#contributing) to learn "
            "more.  \n";

    // The folder is created only after all checks, so a refused name leaves nothing on the disk.
    if (! parentFolder.createDirectory().wasOk())
        return {};

    // Written without UTF-16 and without a byte order mark; the "\n" in the text above becomes
    // "\r\n" in the file.
    if (! file.replaceWithText (text, false, false, "\r\n"))
        return {};

    return file;
}
} // namespace ovra
