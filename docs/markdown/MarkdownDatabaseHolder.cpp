#include "docs/markdown/MarkdownDatabaseHolder.h"

namespace ovra
{
MarkdownDatabaseHolder::DatabaseListener::~DatabaseListener()
{
    masterReference.clear();
}

MarkdownDatabaseHolder::~MarkdownDatabaseHolder()
{
    masterReference.clear();
}

bool MarkdownDatabaseHolder::databaseRootDirectoryExists() const
{
    return getDatabaseRootDirectory().isDirectory();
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

        for (const auto& current : databaseListeners)
            stillRegistered = stillRegistered || current.get() == l;

        if (stillRegistered)
            l->databaseWasRebuilt();
    }
}
} // namespace ovra
