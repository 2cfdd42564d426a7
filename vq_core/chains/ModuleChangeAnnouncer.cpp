/*
 * Each deferred call wraps the caller's tree edit and its announcement in one function, so the
 * announcement follows the edit on whichever thread runs it. The announcement then hands the
 * interface work, and for removals the deletion, to the message thread. Without a main controller,
 * or once it is being deleted, announcements do their work on the calling thread instead.
 */
#include "vq_core/chains/ModuleChangeAnnouncer.h"

#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/processor/ProcessorNotifications.h"
#include "vq_core/threading/KillStateHandler.h"

namespace ovra
{

namespace
{
// Yields null for an object that is no Processor; announceProcessorChange answers false for that.
Processor* asProcessor (SuspendableProcessor* p) noexcept
{
    return dynamic_cast<Processor*> (p);
}

// The order matters: listeners and the parent are told while p still exists, and the parent is
// looked up through p before it is gone.
void deleteNow (Processor* p)
{
    p->sendDeleteMessage();

    if (auto* parent = p->getParentProcessor (false))
        parent->sendRebuildMessage();

    delete p;
}
} // namespace

bool ModuleChangeAnnouncer::announceProcessorChange (Processor* p, ChangeKind kind)
{
    if (p == nullptr)
        return false;

    if (kind == Add)
    {
        if (mainController == nullptr || mainController->isBeingDeleted())
        {
            if (auto* parent = p->getParentProcessor (false))
                return parent->sendRebuildMessage();

            return false;
        }

        return ProcessorNotifications::callOnMessageThread (*mainController, *p, [] (Processor& added)
        {
            if (auto* parent = added.getParentProcessor (false))
                parent->sendRebuildMessage();
        });
    }

    if (mainController == nullptr || mainController->isBeingDeleted())
    {
        deleteNow (p);
        return true;
    }

    // Marked before the job is queued, so the processor already counts as pending while it waits
    // for the message thread.
    p->setIsPendingDelete();

    // The job owns the processor: if the dispatcher drops the job unrun (teardown), the owner
    // still deletes it, on the message thread that destroys the job.
    auto owner = std::make_shared<std::unique_ptr<Processor>> (p);

    return ProcessorNotifications::callOnMessageThread (*mainController, *p, [owner] (Processor&)
    {
        // Releasing empties the shared owner, so destroying the job afterwards does not delete the
        // processor a second time.
        if (auto* toDelete = owner->release())
            deleteNow (toDelete);
    });
}

bool ModuleChangeAnnouncer::addProcessorDeferred (Processor* p, const SafeFunctionCall::Function& insert)
{
    auto* mc = mainController;

    // Captures the controller pointer and not this, because the announcer may be a temporary that
    // is gone when the wrapper runs.
    SafeFunctionCall::Function wrapper = [mc, insert] (SuspendableProcessor* sp)
    {
        auto status = insert ? insert (sp) : SafeFunctionCall::Done;
        ModuleChangeAnnouncer (mc).announceProcessorChange (asProcessor (sp), Add);
        return status;
    };

    if (mc == nullptr)
        return wrapper (p) == SafeFunctionCall::Done;

    auto& ksh = mc->getKillStateHandler();

    // On the scripting thread the insertion runs at once, and the answer is true whatever status
    // insert returned.
    if (ksh.getCurrentThread() == MainController::KillStateHandler::ScriptingThread)
    {
        wrapper (p);
        return true;
    }

    return ksh.killVoicesAndCall (p, wrapper, MainController::KillStateHandler::SampleLoadingThread);
}

bool ModuleChangeAnnouncer::removeProcessorDeferred (Processor* p, const SafeFunctionCall::Function& remove)
{
    if (! remove)
        return announceProcessorChange (p, Delete);

    auto* mc = mainController;

    if (mc == nullptr || mc->isBeingDeleted())
    {
        remove (p);
        return announceProcessorChange (p, Delete);
    }

    // The status is kept in a local because sp may already be deleted on the message thread once
    // the announcement is made.
    SafeFunctionCall::Function wrapper = [mc, remove] (SuspendableProcessor* sp)
    {
        auto status = remove (sp);
        ModuleChangeAnnouncer (mc).announceProcessorChange (asProcessor (sp), Delete);
        return status;
    };

    return mc->getKillStateHandler().killVoicesAndCall (p, wrapper, MainController::KillStateHandler::SampleLoadingThread);
}

} // namespace ovra
