#pragma once

#include "vq_core/notification/valuetree/ValueTreeListenerBase.h"

namespace ovra::valuetree
{
/** One recorded child event; an entry whose tree is the watched tree itself is the whole-tree
    entry of the coalesced mode. */
struct PendingChildChange
{
    juce::ValueTree tree;
    bool wasAdded = false;
};

/** Watches children added to or removed from a tree (or, with includeDescendants, from any tree
    below it) and calls callback(child, wasAdded): synchronously; asynchronously (each
    child and flag once per delivery, in the order first recorded); or coalesced (an addition
    becomes a whole-tree entry, delivered as one call per current child). */
class ChildListener : public Base
{
public:
    using Callback = std::function<void (juce::ValueTree, bool)>;

    ChildListener() = default;
    ~ChildListener() override;

    /** Stores the mode, re-registers on tree, stores the callback, then sendAddMessageForAllChildren. */
    void setCallback (juce::ValueTree tree, AsyncMode mode, const Callback& f);

    /** Announces every current child as added, according to the mode. */
    void sendAddMessageForAllChildren();

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void handleAsyncUpdate() override;

protected:
    /** RecursiveTypedChildListener filters here; the plain listener accepts everything. */
    virtual bool acceptsParent (const juce::ValueTree&) const { return true; }

    bool includeDescendants = false;

private:
    void handleChildChange (juce::ValueTree& parent, juce::ValueTree& child, bool wasAdded);

    juce::Array<PendingChildChange> pending;
    juce::ValueTree tree;
    Callback callback;
};

/** A ChildListener over all descendants that reports only child events whose parent tree has the
    watched type (empty after construction: nothing passes). */
class RecursiveTypedChildListener : public ChildListener
{
public:
    RecursiveTypedChildListener();

    /** May be called while changes are reported on another thread (an atomic exchange). */
    void setTypeToWatch (const juce::Identifier& type);
    juce::Identifier getTypeToWatch() const;

protected:
    bool acceptsParent (const juce::ValueTree& parent) const override;

private:
    mutable juce::SpinLock typeLock;
    juce::Identifier parentType;
};
} // namespace ovra::valuetree
