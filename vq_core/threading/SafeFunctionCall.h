#pragma once

#include "vq_core/threading/Dispatchable.h"

#include <functional>

namespace ovra
{
class SuspendableProcessor;

/** A processor function bound to its processor by weak reference: the unit of deferred tree work.
    It is created on one thread and called on another; the call is skipped when the processor has
    been deleted or marked for deletion in the meantime. */
class SafeFunctionCall
{
public:
    enum Status
    {
        Done = 0,      ///< the function ran and finished
        Cancelled,     ///< the function returned Cancelled or threw LockFreeDispatcher::AbortSignal
        TargetDeleted, ///< the processor was deleted before the call
        NoTarget       ///< no processor was given, or it is marked for deletion
    };

    using Function = std::function<Status (SuspendableProcessor*)>;

    SafeFunctionCall() = default;
    SafeFunctionCall (SuspendableProcessor* processor, Function f);

    /** Calls the function with the processor if it still exists and is not being deleted. */
    Status call() const;

    SuspendableProcessor* getProcessor() const noexcept;

    /** The processor it was made for, as an address to compare with, never to follow: it stays
        the same after the processor is deleted, and reading it does not touch the weak reference,
        which the thread deleting the processor clears. */
    const Dispatchable* getTargetIdentity() const noexcept { return identity; }

private:
    Function function;
    juce::WeakReference<Dispatchable> processor;
    const Dispatchable* identity = nullptr;
};
} // namespace ovra
