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

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Dispatchable)
    JUCE_DECLARE_NON_COPYABLE (Dispatchable)
};
} // namespace ovra
