#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The edit listeners of a widget: held by weak reference, each at most once, under their own
    lock, which stays held while they are called; listeners that died are dropped on the next
    call. ListenerType must be weak-referenceable. */
template <class ListenerType>
class WeakListenerList
{
public:
    void add (ListenerType* l)
    {
        const juce::ScopedLock sl (lock);

        for (const auto& existing : listeners)
            if (existing.get() == l)
                return;

        listeners.add (l);
    }

    void remove (ListenerType* l)
    {
        const juce::ScopedLock sl (lock);
        listeners.removeIf ([l] (const juce::WeakReference<ListenerType>& existing) { return existing.get() == l; });
    }

    void clear()
    {
        const juce::ScopedLock sl (lock);
        listeners.clear();
    }

    /** Calls f (listener) for each live listener in order. */
    template <typename F>
    void call (F&& f)
    {
        const juce::ScopedLock sl (lock);

        for (int i = 0; i < listeners.size();)
        {
            if (auto* l = listeners.getReference (i).get())
            {
                f (*l);
                ++i;
            }
            else
            {
                listeners.remove (i);
            }
        }
    }

private:
    juce::CriticalSection lock;
    juce::Array<juce::WeakReference<ListenerType>> listeners;
};
} // namespace ovra
