/*
 * Funnels changes of the tree's shape into notifyListener, which calls the listener at once, notes
 * the change while a ScopedDelayer is alive, or drops it during a running call.
 */
#include "scripting/components/ValueTreeUpdateWatcher.h"

namespace ovra
{
ValueTreeUpdateWatcher::ValueTreeUpdateWatcher (const juce::ValueTree& treeToWatch, Listener* l)
    : tree (treeToWatch), listener (l)
{
    // JUCE registers listeners on this ValueTree object, not on the shared data, so the member
    // keeps the registration alive.
    tree.addListener (this);
}

ValueTreeUpdateWatcher::~ValueTreeUpdateWatcher()
{
    tree.removeListener (this);
    listener = nullptr;
    masterReference.clear();
}

void ValueTreeUpdateWatcher::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id)
{
    static const juce::Identifier idProperty ("id"), parentProperty ("parentComponent");

    if (id == idProperty || id == parentProperty)
        notifyListener();
}

void ValueTreeUpdateWatcher::notifyListener()
{
    if (delayed)
    {
        pendingWhileDelayed = true;
        return;
    }

    if (isCallingListener)
        return;

    if (auto* l = listener.get())
    {
        isCallingListener = true;
        l->valueTreeNeedsUpdate();
        isCallingListener = false;
    }
}

ValueTreeUpdateWatcher::ScopedDelayer::ScopedDelayer (ValueTreeUpdateWatcher* w) : watcher (w)
{
    if (auto* v = watcher.get())
    {
        // With two nested delayers the inner one stores true and its destructor returns early; the
        // outer one releases.
        wasDelayed = v->delayed;
        v->delayed = true;
    }
}

ValueTreeUpdateWatcher::ScopedDelayer::~ScopedDelayer()
{
    auto* v = watcher.get();

    if (v == nullptr || wasDelayed)
        return;

    // Must precede notifyListener, which would otherwise just set the pending flag again.
    v->delayed = false;

    if (std::exchange (v->pendingWhileDelayed, false))
        v->notifyListener();
}
} // namespace ovra
