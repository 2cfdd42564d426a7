#pragma once

#include "vq_core/threading/SafeFunctionCall.h"

namespace ovra
{

class MainController;
class Processor;

/** Adds processors to the running tree and removes them from it while the audio thread is
    suspended, tells the interface on the message thread, and deletes removed processors there
    once the audio thread can no longer reach them. It holds nothing but the main controller, so
    any caller may make one on the spot (MainController::getModuleChangeAnnouncer answers one).

    Insertion and removal functions run on the sample-loading thread behind a suspension ticket
    (insertions made on the scripting thread run there at once); notifications, delete messages
    and deletions run on the message thread through the dispatcher. While the plug-in is being
    destroyed everything happens at once on the calling thread. */
class ModuleChangeAnnouncer
{
public:
    enum ChangeKind
    {
        Delete = 0,
        Add = 1
    };

    explicit ModuleChangeAnnouncer (MainController* mc) noexcept : mainController (mc) {}

    /** Announces an addition (the parent's rebuild notification) or a removal (mark the subtree,
        then on the message thread: delete message, parent's rebuild notification, deletion). A
        processor announced as deleted is owned by the announcer from then on and deleted exactly
        once, also when the dispatcher is torn down before the job ran. Answers whether the
        message-thread work was done inside the call. */
    bool announceProcessorChange (Processor* p, ChangeKind kind);

    /** Runs insert (p) while audio is suspended, then announces the addition. Answers what
        killVoicesAndCall answers (true when the insertion ran within the call). */
    bool addProcessorDeferred (Processor* p, const SafeFunctionCall::Function& insert);

    /** Runs remove (p) while audio is suspended (when given), then announces the deletion. */
    bool removeProcessorDeferred (Processor* p, const SafeFunctionCall::Function& remove = {});

private:
    MainController* const mainController;
};

} // namespace ovra
