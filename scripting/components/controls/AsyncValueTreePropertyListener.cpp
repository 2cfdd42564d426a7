#include "scripting/components/controls/AsyncValueTreePropertyListener.h"

namespace ovra
{

AsyncValueTreePropertyListener::AsyncValueTreePropertyListener (juce::ValueTree s, UpdateDispatcher* d)
    : state (std::move (s)), dispatcher (d), handler (*this, d)
{
    pendingChanges.ensureStorageAllocated (reservedChanges);
    state.addListener (this);
}

AsyncValueTreePropertyListener::~AsyncValueTreePropertyListener()
{
    // A change recorded now would reach a half-destroyed listener.
    state.removeListener (this);
    handler.cancelPendingUpdate();
}

void AsyncValueTreePropertyListener::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    {
        const juce::ScopedLock sl (pendingLock);

        bool known = false;

        for (const auto& c : pendingChanges)
        {
            if (c.tree == tree && c.property == property)
            {
                known = true;
                break;
            }
        }

        if (! known)
            pendingChanges.add ({ tree, property });
    }

    handler.triggerAsyncUpdate();
}

int AsyncValueTreePropertyListener::getNumPendingChanges() const
{
    const juce::ScopedLock sl (pendingLock);
    return pendingChanges.size();
}

bool AsyncValueTreePropertyListener::popFirstChange (PropertyChange& change)
{
    const juce::ScopedLock sl (pendingLock);

    if (pendingChanges.isEmpty())
        return false;

    change = pendingChanges.getReference (0);
    pendingChanges.remove (0);
    return true;
}

void AsyncValueTreePropertyListener::AsyncHandler::handleAsyncListenerCallback()
{
    // The lock is not held during the call: the subclass may change the tree, which records
    // again and is delivered in this pass.
    PropertyChange change;

    while (owner.popFirstChange (change))
        owner.asyncValueTreePropertyChanged (change.tree, change.property);
}

} // namespace ovra
