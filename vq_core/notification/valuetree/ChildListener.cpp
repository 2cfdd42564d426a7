/*
 * Turns child events of a watched tree into callback calls, made at once or through a pending list
 * that a later handleAsyncUpdate empties. setCallback registers on the tree and announces the
 * children already there. After that, events pass through handleChildChange, which filters them
 * and then delivers or records them by mode. The inherited lock guards the pending list. The
 * recursive subclass lets descendants through and narrows them by the type of their parent.
 */
#include "vq_core/notification/valuetree/ChildListener.h"

namespace ovra::valuetree
{
ChildListener::~ChildListener()
{
    cancelPendingUpdate();
    tree.removeListener (this);
}

void ChildListener::setCallback (juce::ValueTree newTree, AsyncMode newMode, const Callback& f)
{
    tree.removeListener (this);
    setMode (newMode);
    tree = std::move (newTree);
    tree.addListener (this);
    // Has to be stored before the announcement below, because in synchronous mode the callback
    // runs before this method returns.
    callback = f;

    sendAddMessageForAllChildren();
}

void ChildListener::sendAddMessageForAllChildren()
{
    switch (getMode())
    {
        case AsyncMode::Synchronously:
        {
            if (! callback)
                break;

            auto protector = std::make_unique<IterationProtector> (tree);

            for (auto child : tree)
                callback (child, true);

            protector.reset();
            break;
        }

        case AsyncMode::Asynchronously:
        {
            const juce::ScopedLock sl (lock);
            pending.clearQuick();

            for (auto child : tree)
            {
                bool found = false;

                for (auto& p : pending)
                    found = found || (p.tree == child && p.wasAdded);

                if (! found)
                    pending.add ({ child, true });
            }

            triggerAsyncUpdate();
            break;
        }

        case AsyncMode::Coallescated:
        {
            const juce::ScopedLock sl (lock);
            pending.clearQuick();
            pending.add ({ tree, true });
            triggerAsyncUpdate();
            break;
        }

        case AsyncMode::Unregistered:
            break;
    }
}

void ChildListener::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    handleChildChange (parent, child, true);
}

void ChildListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    handleChildChange (parent, child, false);
}

void ChildListener::handleChildChange (juce::ValueTree& parent, juce::ValueTree& child, bool wasAdded)
{
    if (! acceptsParent (parent))
        return;

    // A juce tree listener also hears events from subtrees, so one whose parent is not the watched
    // tree is dropped unless descendants are wanted.
    if (! callback || (parent != tree && ! includeDescendants))
        return;

    switch (getMode())
    {
        case AsyncMode::Synchronously:
            callback (child, wasAdded);
            break;

        case AsyncMode::Coallescated:
            if (wasAdded)
            {
                const juce::ScopedLock sl (lock);
                pending.add ({ tree, true });
                triggerAsyncUpdate();
                break;
            }
            // Removals are recorded one by one even in this mode, because a removed child can no
            // longer be found by walking the tree at delivery.
            [[fallthrough]];

        case AsyncMode::Asynchronously:
        {
            const juce::ScopedLock sl (lock);

            // Child and flag together form the key: adding and then removing X gives two entries,
            // while two removals of X give one.
            for (auto& p : pending)
                if (p.tree == child && p.wasAdded == wasAdded)
                    return;

            pending.add ({ child, wasAdded });
            triggerAsyncUpdate();
            break;
        }

        case AsyncMode::Unregistered:
            break;
    }
}

void ChildListener::handleAsyncUpdate()
{
    const juce::ScopedLock sl (lock);

    juce::Array<PendingChildChange> toDeliver;
    // Leaves pending empty before the callbacks run. The lock is re-entrant, so a callback that
    // changes the tree can record entries for the next delivery.
    toDeliver.swapWith (pending);

    if (! callback)
        return;

    for (auto& p : toDeliver)
    {
        if (p.tree == tree)
        {
            // Children are read now, not when the entry was recorded, so one added in between is
            // announced as well.
            for (auto child : tree)
                callback (child, p.wasAdded);
        }
        else
        {
            callback (p.tree, p.wasAdded);
        }
    }
}

//==============================================================================
RecursiveTypedChildListener::RecursiveTypedChildListener()
{
    includeDescendants = true;
}

void RecursiveTypedChildListener::setTypeToWatch (const juce::Identifier& type)
{
    juce::Identifier old;
    {
        const juce::SpinLock::ScopedLockType sl (typeLock);
        old = parentType;
        parentType = type;
    }
    // old is released outside the lock
}

juce::Identifier RecursiveTypedChildListener::getTypeToWatch() const
{
    const juce::SpinLock::ScopedLockType sl (typeLock);
    return parentType;
}

bool RecursiveTypedChildListener::acceptsParent (const juce::ValueTree& parent) const
{
    // Compares against a copy taken under the type lock, so a concurrent setTypeToWatch cannot
    // disturb the comparison.
    return parent.getType() == getTypeToWatch();
}
} // namespace ovra::valuetree
