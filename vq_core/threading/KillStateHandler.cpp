/*
 * Suspends audio rendering around work that changes the processor tree. A worker's pending ticket
 * is noticed by the audio callback at its next block; the callback kills the voices, moves from
 * Clear through PendingKill to Suspended, and returns to Clear once no ticket is left. Tree work
 * enters through killVoicesAndCall, which runs it inline, runs it behind a ticket or queues it for
 * a worker thread. If the host has stopped calling back, the waiting worker makes the state change
 * itself. The ticket list and its counter are guarded by ticketLock, while the state and thread
 * records are atomics that can be read without a lock.
 */
#include "vq_core/threading/KillStateHandler.h"

#include "vq_core/main/SampleManager.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/LockFreeDispatcher.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/threading/SampleThreadPool.h"
#include "vq_core/threading/ScriptThread.h"
#include "vq_core/threading/SuspendHelpers.h"
#include "vq_core/threading/SuspendableProcessor.h"

#include <juce_events/juce_events.h>

namespace ovra
{
namespace
{
// Together with the count below this gives the waiting budget: 50 polls of 20 ms are 1000 ms, a
// little more in practice because a sleep may overrun.
constexpr int suspensionPollIntervalMs = 20;
constexpr int suspensionPollCount = 50;
constexpr size_t reservedTicketSlots = 4096;

// A host that has not called the audio callback for this many block lengths (and at least
// minimumStoppedMs, so that a scheduling hiccup of a loaded machine is not taken for a stop)
// has stopped it.
constexpr double stoppedAfterBlocks = 4.0;
constexpr double minimumStoppedMs = 200.0;

bool isMessageThread() noexcept
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread();
}
} // namespace

// ThreadIdList --------------------------------------------------------------------------------

MainController::KillStateHandler::ThreadIdList::~ThreadIdList()
{
    // The first chunk is a member, so only the chunks linked behind it were allocated and need
    // deleting.
    auto* c = first.next.load();

    while (c != nullptr)
    {
        auto* next = c->next.load();
        delete c;
        c = next;
    }
}

// Lock-free and without allocation, so the audio callback can call it on each block.
bool MainController::KillStateHandler::ThreadIdList::contains (juce::Thread::ThreadID id) const noexcept
{
    // Slots fill in order and are never cleared, so the first empty slot ends the list.
    for (auto* c = &first; c != nullptr; c = c->next.load (std::memory_order_acquire))
    {
        for (auto& slot : c->ids)
        {
            auto v = slot.load (std::memory_order_acquire);

            if (v == id)
                return true;

            if (v == nullptr)
                return false;
        }
    }

    return false;
}

void MainController::KillStateHandler::ThreadIdList::add (juce::Thread::ThreadID id)
{
    for (auto* c = &first;;)
    {
        for (auto& slot : c->ids)
        {
            juce::Thread::ThreadID expected = nullptr;

            // A failed exchange writes the slot's present value into expected, so the second test
            // recognises an id that is already listed. Without it a thread could occupy several
            // slots.
            if (slot.compare_exchange_strong (expected, id) || expected == id)
                return;
        }

        auto* next = c->next.load();

        if (next == nullptr)
        {
            // Only when more than 32 distinct audio threads appear; the chunk is never moved.
            auto* fresh = new Chunk();

            // If two threads append at once, one exchange wins. The loser finds the winner's chunk
            // in next, deletes its own and carries on in the shared one, so no chunk is lost.
            if (c->next.compare_exchange_strong (next, fresh))
                next = fresh;
            else
                delete fresh;
        }

        c = next;
    }
}

// KillStateHandler ----------------------------------------------------------------------------

MainController::KillStateHandler::KillStateHandler (MainController& owner)
    : mc (owner),
      sampleLoadingThreadId (owner.getSampleManager().getSampleThreadPool().getThreadId()),
      scriptingThreadId (owner.getScriptThread() != nullptr ? owner.getScriptThread()->getScriptThreadId() : nullptr),
      stopsDispatchLoop (juce::JUCEApplicationBase::isStandaloneApp())
{
    for (int i = 0; i < numLockTypes; ++i)
    {
        lockOwnerKind[i].store (Free);
        lockOwnerThread[i].store (nullptr);
    }

    // Reserving up front means that adding a ticket does not allocate while the lock is held, as
    // long as no more than 4096 are pending.
    pendingTickets.reserve (reservedTicketSlots);
}

MainController::KillStateHandler::~KillStateHandler() = default;

bool MainController::KillStateHandler::hasRunningAudio() const
{
    auto* root = mc.getMainSynthChain();
    return root != nullptr && root->isOnAir() && ! audioThreads.isEmpty();
}

void MainController::KillStateHandler::warn (int operationCode)
{
    if (! warningsEnabled.load())
        return;

    // Composed for a debugger; deliberately not delivered anywhere (this may run on the audio thread).
    const juce::String text = "Illegal call in audio thread detected: \n" + getReasonText (operationCode);
    juce::ignoreUnused (text);
}

juce::String MainController::KillStateHandler::getReasonText (int operationCode) const
{
    switch (operationCode)
    {
        case 7:  return "Processor insertion";
        case 8:  return "Processor destructor";
        case 9:  return "ValueTree operation";
        case 10: return "Sample creation";
        case 11: return "Sample deletion";
        case 12: return "Iterator creation";
        case 13: return "Script compilation";
        default: return {};
    }
}

// The order decides when a thread fits several kinds: an id that has been recorded as an audio
// thread counts as AudioThread first, and ids are never removed from that list.
MainController::KillStateHandler::TargetThread MainController::KillStateHandler::getCurrentThread() const noexcept
{
    const auto id = juce::Thread::getCurrentThreadId();

    if (audioThreads.contains (id))
        return AudioThread;

    if (id == sampleLoadingThreadId)
        return SampleLoadingThread;

    if (id == scriptingThreadId)
        return ScriptingThread;

    if (isMessageThread())
        return MessageThread;

    return OtherThread;
}

// While this is false, killVoicesAndCall runs its work directly on the calling thread. That covers
// the time before the first callback, a state restore and the time after shutdown.
bool MainController::KillStateHandler::isActive() const noexcept
{
    return initialised.load() && ! stateRestoreInProgress.load() && state.load() != (int) State::ShutdownComplete;
}

bool MainController::KillStateHandler::isAudioRunning() const noexcept
{
    return isActive() && state.load() < (int) State::Suspended && ! hasHostStoppedAudio();
}

bool MainController::KillStateHandler::hasHostStoppedAudio() const noexcept
{
    // Before the first callback the time stamp and limit still hold their zero defaults, so they
    // must not be compared. A callback inside handleKillState proves that the host is still
    // calling.
    if (! initialised.load() || insideCallback.load())
        return false;

    if (hostStoppedAudio.load())
        return true;

    return juce::Time::getMillisecondCounterHiRes() - lastCallbackMs.load() > stoppedAfterMs.load();
}

// An engine without a root chain counts as silent, so the state machine can still reach Suspended
// or finish the shutdown.
bool MainController::KillStateHandler::voicesAreKilled() const noexcept
{
    auto* root = mc.getMainSynthChain();
    return root == nullptr || ! root->isRenderingNeeded();
}

// Does at most one pass through the state machine per block. A kill can reach Suspended in the
// same block if the voices are silent at once, but PendingKill never goes straight back to Clear:
// even if the ticket is released during the fade, the voices must first fall silent and be reset.
bool MainController::KillStateHandler::handleKillState() noexcept
{
    const auto id = juce::Thread::getCurrentThreadId();

    // The message thread is left out because a recorded id is permanent, and getCurrentThread
    // would then report it as AudioThread from that point on.
    if (! isMessageThread() && ! audioThreads.contains (id))
        audioThreads.add (id);

    // A worker that forces a stopped engine into Suspended waits until no callback is in here.
    insideCallback.store (true);
    hostStoppedAudio.store (false);

    {
        // Example: a rate of 96000 with oversampling 2 gives a host rate of 48000. A block of 512
        // lasts 10.7 ms, and four of them 42.7 ms, so the 200 ms minimum applies; a block of 4096
        // lasts 85.3 ms and raises the limit to 341.3 ms. An unknown rate of 0 also ends at the
        // minimum.
        const double hostRate = mc.getSampleRate() / juce::jmax (1, mc.getOversamplingFactor());
        const double blockMs = hostRate > 0.0 ? 1000.0 * mc.getBufferSizeForCurrentBlock() / hostRate : 0.0;
        stoppedAfterMs.store (juce::jmax (minimumStoppedMs, stoppedAfterBlocks * blockMs));
        lastCallbackMs.store (juce::Time::getMillisecondCounterHiRes());
    }

    // The flag is set after the state and the timing values, so a thread that sees it also sees
    // those. The exchange fails if a shutdown was already requested, which keeps that request.
    if (! initialised.load())
    {
        int expected = (int) State::NotInitialised;
        state.compare_exchange_strong (expected, (int) State::Clear);
        initialised.store (true);
    }

    // A lock held elsewhere counts as a pending ticket, because the list may be changing and
    // cannot be read. When the lock is taken it is kept until the transition is done, so no ticket
    // can slip in between the check and the return to Clear.
    const bool locked = ticketLock.tryEnter();
    const bool ticketsPending = ! locked || ticketsPendingWhileLocked();
    auto* root = mc.getMainSynthChain();
    bool render = false;

    // Transitions use compare-and-exchange so that a state set meanwhile by the message thread
    // (the start of the shutdown) is never overwritten; such a block is simply silent.
    int current = state.load();

    if (current == (int) State::Clear)
    {
        if (! ticketsPending)
        {
            render = true;
            // No state has the value -1, so the switch below does nothing for this block.
            current = -1;
        }
        else if (state.compare_exchange_strong (current, (int) State::PendingKill))
        {
            if (root != nullptr)
                root->killAllVoices();

            current = (int) State::PendingKill;
        }
        else
        {
            current = -1;
        }
    }

    switch (current)
    {
        case (int) State::PendingKill:
            // The block is still rendered while voices fade out; cutting it off here would make
            // the fade inaudible and stop the voices from finishing.
            if (voicesAreKilled())
                state.compare_exchange_strong (current, (int) State::Suspended);
            else
                render = true;
            break;

        case (int) State::Suspended:
            if (! ticketsPending && state.compare_exchange_strong (current, (int) State::Clear))
            {
                // Voices are reset before the first rendered block, so nothing left from before
                // the tree change sounds again.
                if (root != nullptr)
                    root->resetAllVoices();

                render = true;
            }
            break;

        case (int) State::WaitingForShutdown:
            if (voicesAreKilled())
                finishShutdown();
            else
                render = true;
            break;

        default:
            break;
    }

    if (locked)
        ticketLock.exit();

    insideCallback.store (false);
    return render;
}

// Runs on the audio thread from within handleKillState, while insideCallback is still set.
void MainController::KillStateHandler::finishShutdown() noexcept
{
    LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);

    auto* root = mc.getMainSynthChain();

    if (root != nullptr)
        root->resetAllVoices();

    // The final state must be set before the job can run: the dispatcher holds its queue back
    // during WaitingForShutdown, but no longer once the handler is inactive.
    state.exchange ((int) State::ShutdownComplete);

    // Copied to a local so that the queued job does not refer to this handler, which may be gone
    // when it runs.
    const bool stopLoop = stopsDispatchLoop.load();

    mc.getLockFreeDispatcher().callOnMessageThreadAfterSuspension (root, [stopLoop] (Dispatchable*)
    {
        if (stopLoop)
            if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
                mm->stopDispatchLoop();

        return Dispatchable::Status::Finished;
    });
}

uint16_t MainController::KillStateHandler::requestNewTicket()
{
    const juce::ScopedLock sl (ticketLock);

    // Ticket 0 means no ticket, so the counter skips it: after 65535 the sum wraps to 0 and
    // becomes 1.
    auto ticket = (uint16_t) (lastTicket + 1);

    if (ticket == 0)
        ticket = 1;

    lastTicket = ticket;
    pendingTickets.push_back (ticket);
    return ticket;
}

bool MainController::KillStateHandler::invalidateTicket (uint16_t ticket)
{
    if (ticket == 0)
        return false;

    const juce::ScopedLock sl (ticketLock);

    for (auto& t : pendingTickets)
    {
        if (t == ticket)
        {
            // Only whether the list is empty matters to the callback, not its order, so the last
            // entry fills the gap: releasing 3 from 3, 4, 5 leaves 5, 4. The loop must end here
            // because the list has shrunk.
            t = pendingTickets.back();
            pendingTickets.pop_back();
            return true;
        }
    }

    return false;
}

int MainController::KillStateHandler::getNumPendingTickets() const
{
    const juce::ScopedLock sl (ticketLock);
    return (int) pendingTickets.size();
}

// The caller must already hold a ticket, otherwise nothing makes the callback suspend or keeps it
// suspended afterwards.
bool MainController::KillStateHandler::waitForSuspension()
{
    const auto kind = getCurrentThread();

    if (kind != SampleLoadingThread && kind != ScriptingThread)
        return false;

    if (getState() == State::Suspended)
        return true;

    // Ends early on suspension, shutdown, a state restore or a stopped host; the checks below tell
    // these apart from a spent budget.
    for (int i = 0; i < suspensionPollCount && isAudioRunning(); ++i)
        juce::Thread::sleep (suspensionPollIntervalMs);

    if (! isActive() || state.load() >= (int) State::Suspended)
        return true;

    if (! hasHostStoppedAudio())
        return false;

    forceSuspension();
    return true;
}

// Needs a pending ticket, or the next callback would go straight back to Clear. The wait for
// insideCallback comes after the audio lock is released, because finishShutdown takes that lock
// inside the callback and the two threads could otherwise block each other.
void MainController::KillStateHandler::forceSuspension()
{
    {
        // The callback renders only while it holds the audio lock, so none renders now; one that
        // comes later finds Suspended (and checks it again once it has the lock) and is silent.
        const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);

        // A failed exchange reloads s, so the loop retries only while the state is Clear or
        // PendingKill and leaves a shutdown state untouched.
        int s = state.load();

        while ((s == (int) State::Clear || s == (int) State::PendingKill)
               && ! state.compare_exchange_weak (s, (int) State::Suspended))
        {
        }
    }

    // A callback that read the state before the change may still be killing voices.
    while (insideCallback.load())
        juce::Thread::yield();
}

// On a thread that is neither worker, waitForSuspension refuses, so f is not run while the engine
// is active.
bool MainController::KillStateHandler::callWhileSuspended (SuspendableProcessor* p, const SafeFunctionCall::Function& f)
{
    if (! isActive() || getState() >= State::WaitingForShutdown)
    {
        SafeFunctionCall (p, f).call();
        return true;
    }

    // Our own ticket keeps the audio suspended for the whole call, even if the ticket that
    // suspended it so far is released meanwhile.
    SuspendHelpers::ScopedTicket ticket (&mc);

    if (waitForSuspension())
    {
        SafeFunctionCall (p, f).call();
        return true;
    }

    mc.writeToConsole ("A tree change was not run: the audio callback kept running and did not let go of the voices within one second.");
    return false;
}

// A false result is not always a failure: it is also returned when the work has been queued and
// will run later.
bool MainController::KillStateHandler::killVoicesAndCall (SuspendableProcessor* p, const SafeFunctionCall::Function& f,
                                                         TargetThread targetThread)
{
    if (! isActive())
    {
        SafeFunctionCall (p, f).call();
        return true;
    }

    const auto kind = getCurrentThread();

    if (kind == AudioThread)
    {
        warn (9);
        jassertfalse; // tree changes are never requested on the audio thread
        return false;
    }

    if (targetThread != SampleLoadingThread && targetThread != ScriptingThread)
    {
        jassertfalse;
        mc.writeToConsole ("Tree work for a thread kind that runs no queued work was refused.");
        return false;
    }

    if (kind == targetThread)
        return callWhileSuspended (p, f);

    deferToThread (p, f, targetThread);
    return false;
}

void MainController::KillStateHandler::deferToThread (SuspendableProcessor* p, const SafeFunctionCall::Function& f,
                                                     TargetThread targetThread)
{
    switch (targetThread)
    {
        case SampleLoadingThread:
            mc.getSampleManager().addPreloadFunction (p, f);
            break;

        case ScriptingThread:
            if (auto* scriptThread = mc.getScriptThread())
            {
                // The job keeps its own copy of f, since the caller's may be gone by then, and
                // works on the target that the script thread passes in.
                scriptThread->addCompileJob (p, [this, f] (SuspendableProcessor* target)
                                             {
                                                 // The pool may run the task on whichever thread asked for it;
                                                 // the work itself still only runs with audio suspended.
                                                 if (callWhileSuspended (target, f))
                                                     return juce::Result::ok();

                                                 return juce::Result::fail ("Audio was not suspended");
                                             });
                break;
            }

            // Reached only without a script thread, as the break above leaves the switch.
            mc.writeToConsole ("Tree work for the scripting thread was dropped: this engine has none.");
            break;

        default:
            jassertfalse;
            mc.writeToConsole ("Tree work for a thread kind that runs no queued work was dropped.");
            break;
    }
}

bool MainController::KillStateHandler::currentThreadHoldsLock (int lockType) const noexcept
{
    if (! juce::isPositiveAndBelow (lockType, numLockTypes))
        return false;

    // Only the calling thread ever records its own id, so the answer cannot change under the
    // caller.
    return lockOwnerThread[lockType].load() == juce::Thread::getCurrentThreadId();
}

void MainController::KillStateHandler::setLockOwnerForCurrentThread (int lockType, bool locked) noexcept
{
    if (! juce::isPositiveAndBelow (lockType, numLockTypes))
        return;

    if (locked)
    {
        // The id is written before the kind and the kind is cleared before the id, so a kind other
        // than Free appears only with an id in place. The entry is overwritten whoever owns it, so
        // a late clear would erase the next owner.
        lockOwnerThread[lockType].exchange (juce::Thread::getCurrentThreadId());
        lockOwnerKind[lockType].exchange (getCurrentThread());
    }
    else
    {
        lockOwnerKind[lockType].exchange (Free);
        lockOwnerThread[lockType].exchange (nullptr);
    }
}

MainController::KillStateHandler::TargetThread MainController::KillStateHandler::getLockOwner (int lockType) const noexcept
{
    if (! juce::isPositiveAndBelow (lockType, numLockTypes))
        return Free;

    return (TargetThread) lockOwnerKind[lockType].load();
}
} // namespace ovra
