#include "vq_core/threading/SafeFunctionCall.h"

#include "vq_core/threading/LockFreeDispatcher.h"
#include "vq_core/threading/SuspendableProcessor.h"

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
    }

    return processor.wasObjectDeleted() ? TargetDeleted : NoTarget;
}
} // namespace ovra
