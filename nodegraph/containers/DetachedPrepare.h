#pragma once

#include <juce_core/juce_core.h>

namespace vennet
{
/** Marks the calling thread, while it lives, as preparing a node that no renderer can reach yet
    (a child a container lists only once it is prepared). The locks that prepares take to keep
    the renderer out are then not taken, so an edit that adds one node to a network of thousands
    keeps the renderer out only for the moment the node is listed; what such a prepare changes in
    state the renderer does reach (the network's crossfade buffers) takes the network lock itself,
    and only when it changes. Nested marks are allowed. Editing threads. */
class DetachedPrepare
{
public:
    explicit DetachedPrepare (juce::CriticalSection& networkLock) noexcept : previous (current) { current = &networkLock; }
    ~DetachedPrepare() { current = previous; }

    /** The lock of the network whose node is prepared on this thread; null outside a mark. */
    static juce::CriticalSection* getNetworkLock() noexcept { return current; }

private:
    static inline thread_local juce::CriticalSection* current = nullptr;
    juce::CriticalSection* const previous;

    JUCE_DECLARE_NON_COPYABLE (DetachedPrepare)
};
} // namespace vennet
