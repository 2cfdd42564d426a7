/*
 * Forwards requests from the processor tree to the services of the main controller, so the tree
 * does not include their headers. The free functions keep no state and pass the call straight on.
 * The two lock classes hide the real locks behind a Pimpl, and their lifetime is the time the
 * locks are held.
 */
#include "vq_core/processor/ProcessorNotifications.h"

#include "vq_core/synth/MacroControlBroadcaster.h"
#include "vq_core/main/MainController.h"
#include "vq_core/modulation/ModulatorParameterTargets.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/threading/LockFreeDispatcher.h"
#include "vq_core/threading/LockHelpers.h"


namespace ovra
{
namespace ProcessorNotifications
{

PooledUIUpdater* getUIUpdater (MainController& mc)
{
    return mc.getGlobalUIUpdater();
}

void sendBypassChange (MainController& mc, Processor& p)
{
    mc.getProcessorChangeHandler().sendProcessorChangeMessage (&p, ProcessorChangeHandler::BypassChanged);
}

void sendContainerReset (MainController& mc, Processor& p)
{
    mc.getProcessorChangeHandler().sendProcessorChangeMessage (&p, ProcessorChangeHandler::ContainerReset);
}

bool callOnMessageThread (MainController& mc, Processor& p, std::function<void (Processor&)> f)
{
    // The lambda holds f by value because it may run after this function has returned. The cast
    // yields null for a null or foreign target, and f is then skipped.
    return mc.getLockFreeDispatcher().callOnMessageThreadAfterSuspension (&p, [f] (Dispatchable* d)
    {
        if (auto* target = dynamic_cast<Processor*> (d))
            f (*target);

        return Dispatchable::Status::Finished;
    });
}

void processorIsBeingDestroyed (MainController& mc, Processor& p)
{
    // The macro slots drop their connections to p, and so do the modulators that drive it.
    MacroControlBroadcaster::processorIsBeingDestroyed (mc, p);
    ModulatorParameterTargets::processorIsBeingDestroyed (mc, p);
}

struct ScopedTreeLocks::Pimpl
{
    // Members are built in declaration order and destroyed in reverse, so the order of the two
    // fields below fixes the lock order. Swapping them would swap the locking.
    Pimpl (MainController* mc, bool wanted) : iteratorLock (mc, LockHelpers::IteratorLock, wanted), audioLock (mc, LockHelpers::AudioLock, wanted) {}

    LockHelpers::SafeLock iteratorLock;
    LockHelpers::SafeLock audioLock;
};

ScopedTreeLocks::ScopedTreeLocks (MainController* mc, bool wanted)
{
    // With no controller or nothing wanted, pimpl stays empty and no lock is taken.
    if (mc != nullptr && wanted)
        pimpl = std::make_unique<Pimpl> (mc, wanted);
}

// Defined here because unique_ptr needs the complete Pimpl to delete it.
ScopedTreeLocks::~ScopedTreeLocks() = default;

struct ScopedIteratorLock::Pimpl
{
    // Dereferences mc, so the caller must have ruled out null.
    explicit Pimpl (MainController* mc) : lock (mc, LockHelpers::IteratorLock, ! mc->useUncheckedLocks()) {}

    LockHelpers::SafeLock lock;
};

ScopedIteratorLock::ScopedIteratorLock (MainController* mc)
{
    if (mc != nullptr)
        pimpl = std::make_unique<Pimpl> (mc);
}

ScopedIteratorLock::~ScopedIteratorLock() = default;

} // namespace ProcessorNotifications
} // namespace ovra
