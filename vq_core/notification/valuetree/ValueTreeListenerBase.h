#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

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
    delivery). Configure on the message thread.

    The updater is made by the first setMode to an asynchronous mode: most listeners deliver
    synchronously and never need one, and a restore makes several per node. Made at configuration,
    it is there before any change is recorded, so a trigger from the changing thread (the audio
    thread included) allocates nothing. */
class Base : public juce::ValueTree::Listener
{
public:
    Base() = default;
    /** Cancels a pending asynchronous delivery (pending changes are dropped). */
    ~Base() override;

    AsyncMode getMode() const noexcept { return mode; }

    /** Delivers a pending asynchronous change now. Message thread. */
    void handleUpdateNowIfNeeded();
    bool isUpdatePending() const noexcept;

    /** The asynchronous delivery, on the message thread. */
    virtual void handleAsyncUpdate() = 0;

protected:
    /** Stores the mode; an asynchronous one makes the updater first if there is none. */
    void setMode (AsyncMode newMode);

    /** Only in an asynchronous mode (the updater exists from then on). Any thread. */
    void triggerAsyncUpdate();
    void cancelPendingUpdate();

    juce::CriticalSection lock;

private:
    // Written only by setMode, so an asynchronous mode always comes with its updater.
    AsyncMode mode = AsyncMode::Unregistered;

    struct Updater : public juce::AsyncUpdater
    {
        explicit Updater (Base& b) : owner (b) {}
        void handleAsyncUpdate() override { owner.handleAsyncUpdate(); }
        Base& owner;
    };

    std::unique_ptr<Updater> updater;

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
