#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** Base of every object that can be the target of a job on the message thread (see
    MainController::LockFreeDispatcher). Jobs hold it by weak reference, so a job whose target has
    gone is skipped. Delete dispatchables on the message thread only: the dispatcher resolves the
    weak reference there just before it calls the job.

    The weak-reference link is made in the constructor, so that taking a weak reference later on
    any thread (the audio thread included) neither allocates nor races another thread doing so. */
class Dispatchable
{
public:
    /** What a dispatched function reports. */
    enum class Status
    {
        Finished = 0,  ///< the work is done
        Pending,       ///< not done yet; the status of a job that has not run
        Aborted,       ///< the function threw LockFreeDispatcher::AbortSignal
        Discarded      ///< the job was removed from the queue without running
    };

    Dispatchable();
    virtual ~Dispatchable();

    /** Makes every weak reference to this object (queued jobs, tasks) null from now on; weak
        references taken later are null as well. For an owner whose destructor must cut its queued
        work off before it tears anything down, under the lock under which that work resolves its
        target (the base destructor would do it only after every subclass destructor ran). The
        link is cut once: the base destructor then leaves it alone, so the only write to it is the
        one made under that lock. Only the object's own destruction may call it. */
    void unlinkWeakReferences() noexcept;

private:
    // Declared by hand rather than with JUCE's macro, whose master clears the link again when it
    // is destroyed, outside any lock.
    friend class juce::WeakReference<Dispatchable>;
    juce::WeakReference<Dispatchable>::Master masterReference;
    bool unlinked = false;

    JUCE_DECLARE_NON_COPYABLE (Dispatchable)
};
} // namespace ovra
