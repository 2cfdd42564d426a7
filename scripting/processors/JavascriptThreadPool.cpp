#include "scripting/processors/JavascriptThreadPool.h"

#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/threading/SuspendableProcessor.h"

namespace ovra
{
namespace
{
constexpr int passIntervalMs = 500;

/** Audio counts as running for the pool while the handler is initialised and not shutting down. */
bool isAudioRunningForPool (const MainController::KillStateHandler& ksh) noexcept
{
    const auto s = ksh.getState();
    return ksh.isInitialised() && s != MainController::KillStateHandler::State::WaitingForShutdown
           && s != MainController::KillStateHandler::State::ShutdownComplete;
}
} // namespace

JavascriptThreadPool::Task::Task (Kind k, SuspendableProcessor* p, Function f)
    : kind (k), processor (p), function (std::move (f))
{
}

juce::Result JavascriptThreadPool::Task::callWithResult (JavascriptThreadPool& pool) const
{
    auto* p = static_cast<SuspendableProcessor*> (processor.get());

    if (p == nullptr)
        return juce::Result::fail ("Processor deleted");

    if (pool.threadShouldExit())
        return juce::Result::fail ("Aborted");

    if (! function)
        return juce::Result::fail ("invalid function");

    LockHelpers::SafeLock sl (&pool.mc, LockHelpers::ScriptLock);

    const bool wasBusy = pool.busy.exchange (true);
    const int previousKind = pool.currentTaskKind.exchange (kind);
    auto result = function (p);
    pool.currentTaskKind.store (previousKind);
    pool.busy.store (wasBusy);
    return result;
}

JavascriptThreadPool::JavascriptThreadPool (MainController& owner)
    : juce::Thread ("Javascript Thread"), mc (owner), compileQueue (128), regularQueue (8192), urgentQueue (2048)
{
    startThread (juce::Thread::Priority::high);
}

JavascriptThreadPool::~JavascriptThreadPool()
{
    stopThread (1000);
    clearQueues();
}

void JavascriptThreadPool::addJob (Task::Kind kind, SuspendableProcessor* p, const Task::Function& f)
{
    using KSH = MainController::KillStateHandler;
    auto& ksh = mc.getKillStateHandler();

    switch (ksh.getCurrentThread())
    {
        case KSH::MessageThread:
            if (isAudioRunningForPool (ksh))
                pushToQueue (kind, p, f);
            else
                Task (kind, p, f).callWithResult (*this);
            break;

        case KSH::SampleLoadingThread:
            if (kind == Task::RegularCallback)
            {
                pushToQueue (kind, p, f);
            }
            else
            {
                auto r = Task (kind, p, f).callWithResult (*this);

                if (r.failed())
                    mc.writeToConsole (r.getErrorMessage());
            }
            break;

        case KSH::AudioThread:
            break;

        case KSH::ScriptingThread:
            if (kind == Task::RegularCallback && currentTaskKind.load() != Task::RegularCallback)
                pushToQueue (kind, p, f);
            else
                Task (kind, p, f).callWithResult (*this);
            break;

        default:
            pushToQueue (kind, p, f);
            break;
    }
}

void JavascriptThreadPool::pushToQueue (Task::Kind kind, SuspendableProcessor* p, const Task::Function& f)
{
    switch (kind)
    {
        case Task::Compile:
        {
            auto& ksh = mc.getKillStateHandler();
            auto ticket = isAudioRunningForPool (ksh) ? SuspendHelpers::ScopedTicket (&mc) : SuspendHelpers::ScopedTicket();
            compileQueue.enqueue (CompileEntry (Task (kind, p, f), std::move (ticket)));
            break;
        }

        case Task::UrgentCallback:
            urgentQueue.enqueue (CallbackEntry (Task (kind, p, f), {}));
            break;

        case Task::RegularCallback:
            regularQueue.enqueue (CallbackEntry (Task (kind, p, f), {}));
            break;

        default:
            return;
    }

    notify();
}

int JavascriptThreadPool::waitForAudioSuspension()
{
    using KSH = MainController::KillStateHandler;
    auto& ksh = mc.getKillStateHandler();

    if (! isAudioRunningForPool (ksh))
        return 0;

    const auto kind = ksh.getCurrentThread();

    if (kind != KSH::SampleLoadingThread && kind != KSH::ScriptingThread)
        return 1000;

    if (ksh.getState() == KSH::State::Suspended)
        return 0;

    // The handler also puts an engine whose host stopped calling the callback into Suspended.
    const auto start = juce::Time::getMillisecondCounter();
    const bool suspended = ksh.waitForSuspension();
    return suspended ? (int) (juce::Time::getMillisecondCounter() - start) : 1000;
}

juce::Result JavascriptThreadPool::executePending (Task::Kind kind)
{
    auto result = juce::Result::ok();

    switch (kind)
    {
        case Task::Compile:
        {
            CompileEntry entry;

            // The entry (and so its ticket) lives until the next one is taken or the queue is
            // empty, so audio stays suspended until the compile queue has been worked off.
            while (! threadShouldExit() && compileQueue.try_dequeue (entry))
            {
                waitForAudioSuspension();

                result = entry.getTask().function ? entry.getTask().callWithResult (*this)
                                                  : juce::Result::fail ("Invalid function call");

                const juce::ScopedLock sl (resultLock);
                lastCompileResult = result;
            }

            entry = CompileEntry();
            break;
        }

        case Task::UrgentCallback:
        case Task::RegularCallback:
        {
            result = executePending (kind == Task::UrgentCallback ? Task::Compile : Task::UrgentCallback);

            auto& queue = kind == Task::UrgentCallback ? urgentQueue : regularQueue;
            CallbackEntry entry;

            while (! threadShouldExit() && queue.try_dequeue (entry))
                result = entry.getTask().function ? entry.getTask().callWithResult (*this)
                                                  : juce::Result::fail ("Invalid function call");

            break;
        }
    }

    return result;
}

void JavascriptThreadPool::run()
{
    while (! threadShouldExit())
    {
        executePending (Task::RegularCallback);
        wait (passIntervalMs);
    }
}

juce::Result JavascriptThreadPool::getLastCompileResult() const
{
    const juce::ScopedLock sl (resultLock);
    return lastCompileResult;
}

void JavascriptThreadPool::stop()
{
    {
        // The lock lets the running task finish before the thread is told to go. A caller that
        // keeps the message thread waiting (a plug-in released under the message-manager lock)
        // must not wait for it: the task could be waiting for the message thread. The thread is
        // then told at once and stopThread waits for the task instead.
        LockHelpers::SafeLock sl (&mc, LockHelpers::ScriptLock, ! LockHelpers::holdsMessageManagerLockOffMessageThread());
        signalThreadShouldExit();
        notify();
    }

    stopThread (1000);
    clearQueues();
}

void JavascriptThreadPool::clearQueues()
{
    CompileEntry c;
    while (compileQueue.try_dequeue (c))
        c = CompileEntry();

    CallbackEntry e;
    while (urgentQueue.try_dequeue (e)) {}
    while (regularQueue.try_dequeue (e)) {}
}
} // namespace ovra
