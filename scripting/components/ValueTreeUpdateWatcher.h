#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
/** Tells one listener that the shape of a property tree changed: a child added, removed or moved
    anywhere in the tree, or the "id" or "parentComponent" of a node changed. Other property
    changes, and changes made while the listener is being called, are ignored. Calls arrive on the
    thread that changed the tree. */
class ValueTreeUpdateWatcher : private juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The watched tree changed its shape. */
        virtual void valueTreeNeedsUpdate() = 0;

    private:
        friend class ValueTreeUpdateWatcher;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Holds the watcher back for its lifetime; a change that arrived meanwhile is told once at
        its end. */
    class ScopedDelayer
    {
    public:
        explicit ScopedDelayer (ValueTreeUpdateWatcher* w);
        ~ScopedDelayer();

    private:
        juce::WeakReference<ValueTreeUpdateWatcher> watcher;
        bool wasDelayed = false;
        JUCE_DECLARE_NON_COPYABLE (ScopedDelayer)
    };

    ValueTreeUpdateWatcher (const juce::ValueTree& treeToWatch, Listener* listener);
    ~ValueTreeUpdateWatcher() override;

private:
    void notifyListener();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { notifyListener(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { notifyListener(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { notifyListener(); }

    juce::ValueTree tree;
    juce::WeakReference<Listener> listener;
    bool delayed = false;
    bool pendingWhileDelayed = false;
    bool isCallingListener = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ValueTreeUpdateWatcher)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueTreeUpdateWatcher)
};
} // namespace ovra
