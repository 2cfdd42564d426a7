/*
 * Resolves a lock type number to one of the controller's critical sections and takes it in
 * ascending order. getLockChecked judges a request by the owner records in the kill state handler
 * and throws on a broken order, before anything is entered. SafeLock catches that, reports it and
 * polls for the lock instead of blocking. Its constructor records ownership after entering and its
 * destructor clears the record, and every later order check on that thread relies on those
 * records.
 */
#include "vq_core/threading/LockHelpers.h"

#include "vq_core/main/SampleManager.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/ScriptThread.h"

#include <juce_events/juce_events.h>

namespace ovra::LockHelpers
{
namespace
{
// Built on first use and kept for the life of the process, so callers always get a valid
// reference, even without a controller.
juce::CriticalSection& getDummyLock() noexcept
{
    static juce::CriticalSection dummy;
    return dummy;
}

const char* getLockName (int lockType) noexcept
{
    switch (lockType)
    {
        case ScriptLock:   return "script lock";
        case SampleLock:   return "sample lock";
        case IteratorLock: return "iterator lock";
        case AudioLock:    return "audio lock";
        default:           return "message lock";
    }
}

void reportBrokenOrder (const MainController* mc, int lockType)
{
    // Visible in debug builds; a broken order is a programming error.
    jassertfalse;

    const auto text = juce::String ("Lock order broken: the ") + getLockName (lockType)
                      + " was requested while a lock of later order is held; waiting for it without blocking.";

    if (mc != nullptr)
        const_cast<MainController*> (mc)->writeToConsole (text);
}
} // namespace

bool holdsMessageManagerLockOffMessageThread() noexcept
{
    // Asks without creating, so a mere test never brings a message manager into being; with none,
    // nobody can hold its lock and the answer is false.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && ! mm->isThisTheMessageThread() && mm->currentThreadHasLockedMessageManager();
}

juce::CriticalSection& getLockUnchecked (const MainController* mc, int lockType) noexcept
{
    if (mc != nullptr)
    {
        auto* m = const_cast<MainController*> (mc);

        switch (lockType)
        {
            case ScriptLock:
                // Without a script thread there is no script lock to give, so the request falls
                // through to the dummy.
                if (auto* scriptThread = m->getScriptThread())
                    return scriptThread->getScriptLock();
                break;
            case SampleLock:   return m->getSampleManager().getSampleLock();
            case IteratorLock: return m->getIteratorLock();
            case AudioLock:    return m->getLock();
            default:           break;
        }
    }

    return getDummyLock();
}

juce::CriticalSection& getLockChecked (const MainController* mc, int lockType)
{
    // A controller is a precondition here, unlike in getLockUnchecked; SafeLock filters out null
    // before it calls.
    jassert (mc != nullptr);
    const auto& ksh = mc->getKillStateHandler();

    if (ksh.currentThreadHoldsLock (lockType))
        throw BadLockException { lockType };

    if (lockType == MessageLock)
        throw BadLockException { lockType };

    // Once the workers have stopped, no other thread takes these locks and then waits for the
    // message thread: the teardown may lock under the message-manager lock.
    if (holdsMessageManagerLockOffMessageThread() && ! mc->haveWorkerThreadsStopped())
        throw BadLockException { lockType };

    // A request for SampleLock (2) tests 3 and 4, so holding AudioLock refuses it; a request for
    // AudioLock (4) tests nothing.
    for (int t = lockType + 1; t <= AudioLock; ++t)
        if (ksh.currentThreadHoldsLock (t))
            throw BadLockException { lockType };

    // The loop only looks at higher numbers and would let 2 then 3 pass. With this test the sample
    // and iterator locks cannot be nested in either order.
    if (lockType == IteratorLock && ksh.currentThreadHoldsLock (SampleLock))
        throw BadLockException { lockType };

    return getLockUnchecked (mc, lockType);
}

bool isLockedBySameThread (const MainController* mc, int lockType) noexcept
{
    if (lockType == MessageLock)
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && (mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager());
    }

    return mc != nullptr && mc->getKillStateHandler().currentThreadHoldsLock (lockType);
}

SafeLock::SafeLock (const MainController* controller, int type, bool wanted) : mc (controller), lockType (type)
{
    if (! wanted || mc == nullptr || lockType <= MessageLock || lockType >= numLockTypes)
        return;

    auto& ksh = const_cast<MainController*> (mc)->getKillStateHandler();

    // holds stays false here, so the inner destructor neither exits the lock nor clears the owner
    // record while the outer SafeLock still needs both.
    if (ksh.currentThreadHoldsLock (lockType))
        return; // the outer holder on this thread releases it

    try
    {
        lock = &getLockChecked (mc, lockType);
        lock->enter();
    }
    catch (const BadLockException&)
    {
        outOfOrder = true;
        reportBrokenOrder (mc, lockType);

        // Never block here (that could deadlock against a thread that takes the locks in order),
        // and never run the guarded code without the lock either.
        lock = &getLockUnchecked (mc, lockType);

        // Attempts 0 to 19 only give up the time slice, which suits a lock that is soon free; from
        // attempt 20 on, each try is followed by a 1 ms sleep so a long wait does not burn the
        // core.
        for (int attempt = 0; ! lock->tryEnter(); ++attempt)
        {
            if (attempt < 20)
                juce::Thread::yield();
            else
                juce::Thread::sleep (1);
        }
    }

    // Both paths arrive here with the lock entered, so the record is never set for a lock this
    // thread is still waiting for.
    ksh.setLockOwnerForCurrentThread (lockType, true);
    holds = true;
}

SafeLock::~SafeLock()
{
    if (! holds)
        return;

    // Cleared before the exit, so the table never shows this thread as owner of a lock it has
    // already given up.
    const_cast<MainController*> (mc)->getKillStateHandler().setLockOwnerForCurrentThread (lockType, false);
    lock->exit();
}
} // namespace ovra::LockHelpers
