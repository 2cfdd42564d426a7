#pragma once

#include "vq_core/notification/updaters/UpdateDispatcher.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
/** Turns the property changes of a juce::ValueTree, which may come from any thread and in
    bursts, into deferred calls on the message thread: each changed (tree, property) pair is
    recorded once and delivered once, in the order first recorded, by the update dispatcher's
    next tick. A property changed again before its delivery adds nothing, so the subclass reads
    the latest value. Pairs recorded while the subclass is being called are delivered in the same
    pass. Without a dispatcher the pairs stay pending.

    The base of the script content component and of every component wrapper. Construct and
    destroy on the message thread. */
class AsyncValueTreePropertyListener : public juce::ValueTree::Listener
{
public:
    static constexpr int reservedChanges = 1024;

    /** Listens to (a copy of) the tree; dispatcher may be null. */
    AsyncValueTreePropertyListener (juce::ValueTree state, UpdateDispatcher* dispatcher);

    /** Stops listening before anything else goes. */
    ~AsyncValueTreePropertyListener() override;

    /** Records the pair; called by the tree on the thread that changed the property. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) final;

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree&) override {}

    /** The deferred call, on the message thread, once per pending pair. */
    virtual void asyncValueTreePropertyChanged (juce::ValueTree& tree, juce::Identifier property) = 0;

    /** The pairs waiting for delivery. Any thread. */
    int getNumPendingChanges() const;

    const juce::ValueTree& getState() const noexcept { return state; }

private:
    struct PropertyChange
    {
        juce::ValueTree tree;
        juce::Identifier property;
    };

    /** The dispatcher's client; delivers every pending pair when called. */
    struct AsyncHandler : public UpdateDispatcher::Listener
    {
        AsyncHandler (AsyncValueTreePropertyListener& o, UpdateDispatcher* d) : UpdateDispatcher::Listener (d), owner (o) {}
        void handleAsyncListenerCallback() override;

        AsyncValueTreePropertyListener& owner;
    };

    /** Takes the first pending pair out; false when none is left. */
    bool popFirstChange (PropertyChange& change);

    juce::ValueTree state;
    juce::WeakReference<UpdateDispatcher> dispatcher;
    AsyncHandler handler;
    juce::CriticalSection pendingLock;
    juce::Array<PropertyChange> pendingChanges;

    JUCE_DECLARE_NON_COPYABLE (AsyncValueTreePropertyListener)
};
} // namespace ovra
