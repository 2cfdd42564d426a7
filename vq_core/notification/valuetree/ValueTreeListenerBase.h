#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace ovra::valuetree
{
/** How a value-tree listener delivers. */
enum class AsyncMode
{
    Unregistered = 0,   ///< no callback installed (after construction): changes are ignored
    Synchronously = 1,  ///< inside the tree's notification, on the thread that changed the tree
    Asynchronously = 2, ///< recorded, then delivered on the message thread once per recorded entry
    Coallescated = 3    ///< recorded as a marker: the callback learns that something changed
};

/** The base of the value-tree listeners: a juce::ValueTree::Listener whose asynchronous deliveries
    go through a juce::AsyncUpdater, with a re-entrant lock that guards the subclass's pending list
    between the changing thread and the message thread. Deliveries hold the lock while the
    callbacks run, so a thread that changes a watched tree during a delivery waits for its end; a
    callback may change the watched tree on the message thread (the changes reach the next
    delivery). Configure on the message thread. */
class Base : public juce::ValueTree::Listener, public juce::AsyncUpdater
{
public:
    Base() = default;
    /** Cancels a pending asynchronous delivery (pending changes are dropped). */
    ~Base() override;

    AsyncMode getMode() const noexcept { return mode; }

protected:
    juce::CriticalSection lock;
    AsyncMode mode = AsyncMode::Unregistered;

    JUCE_DECLARE_NON_COPYABLE (Base)
};

/** Marks a tree that is being walked by a synchronous announcement: registered as a listener of
    the tree for its lifetime, with empty callbacks. */
class IterationProtector : public Base
{
public:
    explicit IterationProtector (juce::ValueTree t);
    ~IterationProtector() override;

    void handleAsyncUpdate() override {}

private:
    juce::ValueTree tree;
};

/** Depth-first, parent-before-children walk of v that stops at the first node for which f answers
    true; returns whether one did. */
bool forEach (juce::ValueTree v, const std::function<bool (juce::ValueTree&)>& f);
} // namespace ovra::valuetree
