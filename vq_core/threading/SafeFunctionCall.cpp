#include "vq_core/threading/SafeFunctionCall.h"

#include "vq_core/threading/LockFreeDispatcher.h"
#include "vq_core/threading/SuspendableProcessor.h"

#include <exception>

namespace ovra
{
SafeFunctionCall::SafeFunctionCall (SuspendableProcessor* p, Function f)
    : function (std::move (f)), processor (p), identity (p)
{
}

SuspendableProcessor* SafeFunctionCall::getProcessor() const noexcept
{
    return static_cast<SuspendableProcessor*> (processor.get());
}

SafeFunctionCall::Status SafeFunctionCall::call() const
{
    if (auto* p = getProcessor())
    {
        if (p->isPendingDeletion())
            return NoTarget;

        if (! function)
            return NoTarget;

        try
        {
            return function (p);
        }
        catch (const MainController::LockFreeDispatcher::AbortSignal&)
        {
            return Cancelled;
        }
        catch (const std::exception& e)
        {
            // A load that fails (no memory, a file refused as it is read) ends its task, never
            // the thread and with it the host.
            if (auto* mc = p->getMainController())
                mc->writeToConsole ("A task was stopped: " + juce::String (e.what()));

            return Cancelled;
        }
    }

    return processor.wasObjectDeleted() ? TargetDeleted : NoTarget;
}
} // namespace ovra
