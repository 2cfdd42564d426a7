#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
class MainController;

/** The four ordered locks of the main controller and the scoped lock that takes them. */
namespace LockHelpers
{
enum LockType
{
    MessageLock = 0, ///< the JUCE message-manager lock: only tested, never taken here
    ScriptLock,      ///< the lock of the script thread pool
    SampleLock,      ///< the lock of the sample manager
    IteratorLock,    ///< held while the processor tree is walked or changed
    AudioLock,       ///< held while the audio callback renders (the callback only try-locks it)
    numLockTypes
};

/** Raised by getLockChecked when a request would break the lock order. Never leaves a SafeLock. */
struct BadLockException
{
    int lockType;
};

/** The critical section of a lock type; any other type (MessageLock included) gives one
    process-wide dummy that guards nothing shared. */
juce::CriticalSection& getLockUnchecked (const MainController* mc, int lockType) noexcept;

/** The same after checking the order: throws BadLockException when the calling thread already
    holds this lock, holds a lock of higher number, holds the sample lock and asks for the iterator
    lock, or asks for MessageLock; and when it is not the message thread but holds the
    message-manager lock while the controller's worker threads still run (one of them could hold
    the lock while it waits for the message thread, which the caller keeps waiting). */
juce::CriticalSection& getLockChecked (const MainController* mc, int lockType);

/** Whether the calling thread holds the message-manager lock without being the message thread: it
    keeps the message thread waiting as long as it holds it. JUCE's VST 3 client on Linux releases
    the plug-in (and so runs its destructor) on the host's thread under that lock. */
bool holdsMessageManagerLockOffMessageThread() noexcept;

/** MessageLock: whether the caller is the message thread or holds the message-manager lock.
    Other types: whether the calling thread itself holds the lock. */
bool isLockedBySameThread (const MainController* mc, int lockType) noexcept;

/** Scoped lock for the ordered locks, for code outside the audio callback.

    Nested requests by the thread that already holds the lock are free. Ownership is recorded per
    thread, so a second thread of the same kind waits like any other. A request that breaks the
    lock order is refused as an ordered request (it never blocks, so it cannot deadlock against a
    thread that takes the locks in order) and reported (an assertion in debug builds, a console
    message otherwise); the guarded section still gets the lock: the request then waits by
    try-locking until the lock is free, so guarded code never runs unprotected.

    A SafeLock with wanted = false (a processor that is not on air) locks nothing and does not
    touch the owner table. A MessageLock (or unknown) type locks nothing. */
class SafeLock
{
public:
    SafeLock (const MainController* mc, int lockType, bool wanted = true);
    ~SafeLock();

    /** Whether this object entered the lock (false for nested, unwanted or MessageLock requests). */
    bool holdsLock() const noexcept { return holds; }

    /** Whether the request broke the lock order. */
    bool wasOutOfOrder() const noexcept { return outOfOrder; }

private:
    const MainController* mc;
    int lockType;
    bool holds = false;
    bool outOfOrder = false;
    juce::CriticalSection* lock = nullptr;

    JUCE_DECLARE_NON_COPYABLE (SafeLock)
};
} // namespace LockHelpers
} // namespace ovra
