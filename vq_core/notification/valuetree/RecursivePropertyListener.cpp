/*
 * Reports changes of listed properties anywhere in a tree, passing the changed tree and the id, at
 * once or from a pending list. Unlike in PropertyListener, setCallback announces nothing, so the
 * first call follows the first change.
 */
#include "vq_core/notification/valuetree/RecursivePropertyListener.h"

namespace ovra::valuetree
{
RecursivePropertyListener::~RecursivePropertyListener()
{
    cancelPendingUpdate();
    tree.removeListener (this);
}

void RecursivePropertyListener::setCallback (juce::ValueTree newTree, const juce::Array<juce::Identifier>& newIds, AsyncMode newMode, const Callback& f)
{
    tree.removeListener (this);
    tree = std::move (newTree);
    tree.addListener (this);

    ids = newIds;
    callback = f;
    setMode (newMode);
}

void RecursivePropertyListener::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& id)
{
    if (ids.isEmpty() || ! ids.contains (id))
        return;

    if (getMode() == AsyncMode::Synchronously)
    {
        if (callback)
            callback (v, id);
    }
    else if (getMode() == AsyncMode::Asynchronously)
    {
        const juce::ScopedLock sl (lock);
        // Duplicates are kept: three changes of one property give three calls, in order. No value
        // is stored, so a callback that reads it gets the current one.
        pending.add ({ v, id });
        triggerAsyncUpdate();
    }
}

void RecursivePropertyListener::handleAsyncUpdate()
{
    const juce::ScopedLock sl (lock);

    juce::Array<PendingPropertyChange> toDeliver;
    toDeliver.swapWith (pending);

    if (callback)
        for (auto& p : toDeliver)
            callback (p.tree, p.id);
}
} // namespace ovra::valuetree
