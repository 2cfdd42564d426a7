/*
 * Tells registered listeners that a script was compiled, and holds objects shared between scripts
 * and the interface. Listeners sit in two lists of weak references under one lock; sending works
 * on copies and checks each listener against the live list just before calling it. The
 * look-and-feel reference has a spin lock of its own.
 */
#include "vq_core/notification/broadcasters/GlobalScriptCompileBroadcaster.h"

#include <utility>

namespace ovra
{
GlobalScriptCompileListener::~GlobalScriptCompileListener()
{
    // From here on the weak references in both lists read null, which is how a later send
    // recognises the dead entry.
    masterReference.clear();
}

GlobalScriptCompileBroadcaster::GlobalScriptCompileBroadcaster() : editingUndoManager (30000, 30) {}

GlobalScriptCompileBroadcaster::~GlobalScriptCompileBroadcaster()
{
    referencedObjects.clear();

    const juce::ScopedLock sl (listenerLock);
    listA.clear();
    listB.clear();
}

void GlobalScriptCompileBroadcaster::setCurrentScriptLookAndFeel (juce::ReferenceCountedObject* newLookAndFeel)
{
    // Takes its reference to the new object before the lock. The swap then leaves the old object
    // in previous, so only two pointers change hands under the spin lock.
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> previous (newLookAndFeel);
    {
        const juce::SpinLock::ScopedLockType sl (scriptLookAndFeelLock);
        std::swap (previous, currentScriptLookAndFeel);
    }
    // The last reference to the old object may go here, outside the lock.
}

juce::ReferenceCountedObject* GlobalScriptCompileBroadcaster::getCurrentScriptLookAndFeel() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (scriptLookAndFeelLock);
    return currentScriptLookAndFeel.get();
}

void GlobalScriptCompileBroadcaster::addOnce (ListenerList& list, GlobalScriptCompileListener* l)
{
    // Expects listenerLock to be held, as addScriptListener does. Only the given list is searched:
    // a listener added to both lists stays in both and is told twice per compile.
    for (auto& existing : list)
        if (existing.get() == l)
            return;

    list.add (l);
}

void GlobalScriptCompileBroadcaster::addScriptListener (GlobalScriptCompileListener* listener, bool addToFirstList)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (listenerLock);
    addOnce (addToFirstList ? listA : listB, listener);
}

void GlobalScriptCompileBroadcaster::removeScriptListener (GlobalScriptCompileListener* listener)
{
    const juce::ScopedLock sl (listenerLock);

    // With null, the entries whose listener is gone compare equal to it: they are purged.
    for (auto* list : { &listA, &listB })
        for (int i = list->size(); --i >= 0;)
            if (list->getReference (i).get() == listener)
                list->remove (i);
}

void GlobalScriptCompileBroadcaster::sendScriptCompileMessage (JavascriptProcessor* processor)
{
    // Read once per message: a listener that switches messages off doesn't stop the round in
    // progress.
    if (! enableCompileMessages)
        return;

    bool foundDead = false;

    // List A, then list B. Each list is copied under the lock and the listeners are called
    // outside it; a listener removed meanwhile (by another listener, or itself) is skipped.
    for (auto* list : { &listA, &listB })
    {
        // Copied when this list's turn comes. A listener that a list A callback adds to list B is
        // therefore still told in this round, while one it adds to list A waits for the next
        // message.
        ListenerList snapshot;
        {
            const juce::ScopedLock sl (listenerLock);
            snapshot.addArray (*list);
        }

        for (auto& ref : snapshot)
        {
            auto* l = ref.get();

            if (l == nullptr)
            {
                foundDead = true;
                continue;
            }

            bool stillRegistered = false;
            {
                const juce::ScopedLock sl (listenerLock);

                for (auto& entry : *list)
                    stillRegistered = stillRegistered || entry.get() == l;
            }

            if (stillRegistered)
                l->scriptWasCompiled (processor);
        }
    }

    // Dead entries are only noted during the loops; one call at the end purges both lists.
    if (foundDead)
        removeScriptListener (nullptr);
}

void GlobalScriptCompileBroadcaster::addReferencedObject (juce::ReferenceCountedObject* o)
{
    referencedObjects.addIfNotAlreadyThere (o);
}

void GlobalScriptCompileBroadcaster::clearReferencedObjects()
{
    referencedObjects.clear();
}

int GlobalScriptCompileBroadcaster::getNumScriptListeners (bool firstList) const
{
    const juce::ScopedLock sl (listenerLock);
    return (firstList ? listA : listB).size();
}
} // namespace ovra
