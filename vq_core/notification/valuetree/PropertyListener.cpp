/*
 * Reports changes of chosen properties on one tree, either directly or by recording ids that
 * handleAsyncUpdate later turns into callback calls. setCallback moves the registration to the new
 * tree and then announces the current state through the same modes. The pending list is shared
 * between recording and delivery and is touched only under the lock.
 */
#include "vq_core/notification/valuetree/PropertyListener.h"

namespace ovra::valuetree
{
PropertyListener::~PropertyListener()
{
    cancelPendingUpdate();
    tree.removeListener (this);
}

void PropertyListener::setCallback (juce::ValueTree newTree, const juce::Array<juce::Identifier>& newIds, AsyncMode newMode, const Callback& f)
{
    tree.removeListener (this);
    tree = std::move (newTree);
    tree.addListener (this);

    ids = newIds;
    callback = f;
    // Mode, ids and callback must all be set before the announcement, which in synchronous mode
    // calls back at once.
    setMode (newMode);

    sendMessageForAllProperties();
}

void PropertyListener::sendMessageForAllProperties()
{
    switch (getMode())
    {
        case AsyncMode::Synchronously:
            if (callback)
                for (auto& id : ids)
                    callback (id, tree.getProperty (id));
            break;

        case AsyncMode::Asynchronously:
        {
            const juce::ScopedLock sl (lock);
            pending.clearQuick();
            for (auto& id : ids)
                pending.addIfNotAlreadyThere (id);
            triggerAsyncUpdate();
            break;
        }

        case AsyncMode::Coallescated:
        {
            const juce::ScopedLock sl (lock);
            pending.clearQuick();
            // One marker stands for the whole list: with three ids the callback still runs once,
            // and its value is whatever the tree holds under the marker's name.
            pending.add (coallescatedId());
            triggerAsyncUpdate();
            break;
        }

        case AsyncMode::Unregistered:
            break;
    }
}

void PropertyListener::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    // Changes in child trees reach this listener too; comparing the trees rejects them.
    if (v != tree || ids.isEmpty() || ! ids.contains (id))
        return;

    switch (getMode())
    {
        case AsyncMode::Synchronously:
            if (callback)
                callback (id, tree.getProperty (id));
            break;

        case AsyncMode::Asynchronously:
        {
            const juce::ScopedLock sl (lock);
            // Only the id is kept. Setting a listed property to 1 and then to 2 before delivery
            // gives one call, with 2.
            pending.addIfNotAlreadyThere (id);
            triggerAsyncUpdate();
            break;
        }

        case AsyncMode::Coallescated:
        {
            const juce::ScopedLock sl (lock);
            pending.addIfNotAlreadyThere (coallescatedId());
            triggerAsyncUpdate();
            break;
        }

        case AsyncMode::Unregistered:
            break;
    }
}

void PropertyListener::handleAsyncUpdate()
{
    const juce::ScopedLock sl (lock);

    // Walk a list of our own: a callback that changes the tree records into a fresh pending list,
    // delivered next time.
    juce::Array<juce::Identifier> toDeliver;
    toDeliver.swapWith (pending);

    if (callback)
        for (auto& id : toDeliver)
            callback (id, tree.getProperty (id));
}
} // namespace ovra::valuetree
