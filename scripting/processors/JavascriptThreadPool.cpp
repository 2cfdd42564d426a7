#include "scripting/processors/JavascriptThreadPool.h"

#include "scripting/api/GlobalServer.h"
#include "scripting/components/ScriptComponentTypes.h"
#include "scripting/engine/ScriptCallArguments.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "vq_core/processor/Processor.h"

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

JavascriptThreadPool::Task::Task (Kind k, const juce::WeakReference<Dispatchable>& p, Function f)
    : kind (k), processor (p), function (std::move (f))
{
}

juce::Result JavascriptThreadPool::Task::callWithResult (JavascriptThreadPool& pool) const
{
    // The processor is resolved under the lock: a processor cuts its weak links under the same
    // lock before its destruction tears anything down (and JUCE's weak links are no atomics).
    LockHelpers::SafeLock sl (&pool.mc, LockHelpers::ScriptLock);

    auto* p = static_cast<SuspendableProcessor*> (processor.get());

    if (p == nullptr)
        return juce::Result::fail ("Processor deleted");

    if (pool.threadShouldExit())
        return juce::Result::fail ("Aborted");

    if (! function)
        return juce::Result::fail ("invalid function");

    const bool wasBusy = pool.busy.exchange (true);
    const int previousKind = pool.currentTaskKind.exchange (kind);
    auto result = function (p);
    pool.currentTaskKind.store (previousKind);
    pool.busy.store (wasBusy);
    return result;
}

void JavascriptThreadPool::registerScriptThread() noexcept
{
    ScriptThread::setCreator ([] (MainController& mc) -> std::unique_ptr<ScriptThread> {
        return std::make_unique<JavascriptThreadPool> (mc);
    });
}

JavascriptThreadPool& MainController::getJavascriptThreadPool() noexcept
{
    jassert (dynamic_cast<JavascriptThreadPool*> (getScriptThread()) != nullptr);
    return static_cast<JavascriptThreadPool&> (*getScriptThread());
}

const JavascriptThreadPool& MainController::getJavascriptThreadPool() const noexcept
{
    return const_cast<MainController*> (this)->getJavascriptThreadPool();
}

JavascriptThreadPool::JavascriptThreadPool (MainController& owner)
    : juce::Thread ("Javascript Thread"), mc (owner), compileQueue (128), regularQueue (8192), urgentQueue (2048)
{
    globalServer = std::make_unique<GlobalServer> (&mc);
    startThread (juce::Thread::Priority::high);
}

JavascriptThreadPool::~JavascriptThreadPool()
{
    globalServer.reset();
    stopThread (1000);
    clearQueues();
}

bool JavascriptThreadPool::isAudioRunning() const noexcept
{
    return isAudioRunningForPool (mc.getKillStateHandler());
}

void JavascriptThreadPool::addCompileJob (SuspendableProcessor* p, const Job& job)
{
    addJob (Task::Compile, p, job);
}

void JavascriptThreadPool::addJob (Task::Kind kind, const juce::WeakReference<Dispatchable>& p, const Task::Function& f)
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

void JavascriptThreadPool::pushToQueue (Task::Kind kind, const juce::WeakReference<Dispatchable>& p, const Task::Function& f, bool wakeUp)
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

    if (wakeUp)
        notify();
}

int JavascriptThreadPool::waitForAudioSuspension (SuspendableProcessor* p)
{
    using KSH = MainController::KillStateHandler;
    auto& ksh = mc.getKillStateHandler();

    if (! isAudioRunningForPool (ksh))
        return 0;

    const auto kind = ksh.getCurrentThread();
    int waited = 1000;

    if (kind == KSH::SampleLoadingThread || kind == KSH::ScriptingThread)
    {
        if (ksh.getState() == KSH::State::Suspended)
        {
            waited = 0;
        }
        else
        {
            // The handler also puts an engine whose host stopped calling the callback into Suspended.
            const auto start = juce::Time::getMillisecondCounter();
            const bool suspended = ksh.waitForSuspension();
            waited = suspended ? (int) (juce::Time::getMillisecondCounter() - start) : 1000;
        }
    }

    // The time spent waiting does not count against the script's time limit.
    if (auto* jp = dynamic_cast<JavascriptProcessor*> (p))
        if (auto* engine = jp->getScriptEngine())
            engine->extendTimeout (waited);

    return waited;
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
                // The interpreter is replaced only once audio cannot run it: while audio runs and
                // has not suspended, the compile keeps waiting, and its ticket keeps asking. The
                // target is not resolved here (only under the script lock, by the task): the wait
                // has no running interpreter of it to extend, the compile makes a fresh one.
                while (waitForAudioSuspension() >= 1000 && isAudioRunning()
                       && mc.getKillStateHandler().getState() != MainController::KillStateHandler::State::Suspended
                       && ! threadShouldExit())
                {
                }

                if (threadShouldExit())
                    break;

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
            {
                // What a task holds (a callback holder's function and arguments) are script values:
                // they are let go under the script lock too, before the next task is taken.
                LockHelpers::SafeLock sl (&mc, LockHelpers::ScriptLock);
                result = entry.getTask().function ? entry.getTask().callWithResult (*this)
                                                  : juce::Result::fail ("Invalid function call");
                entry = CallbackEntry();
            }

            if (kind == Task::RegularCallback)
                repaintDeferredPanels();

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
    // The server's thread goes first: it hands its answers to this pool.
    globalServer.reset();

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

void JavascriptThreadPool::repaintDeferredPanels()
{
    // The taking runs as part of the pass's regular callbacks: a panel's paint task then runs at
    // once, nested, instead of waiting for the next pass.
    while (panelRepaintPending.exchange (false))
    {
        const int previousKind = currentTaskKind.exchange (Task::RegularCallback);

        panelRepaintQueue.clear ([this] (ScriptingApi::Content::ScriptComponent::WeakPtr& w)
                                 {
                                     // Components are deleted under the script lock; so is this look-up.
                                     LockHelpers::SafeLock sl (&mc, LockHelpers::ScriptLock);

                                     if (auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (w.get()))
                                     {
                                         const bool wasBusy = busy.exchange (true);
                                         panel->repaint();
                                         busy.store (wasBusy);
                                     }

                                     return MultithreadedQueue<ScriptingApi::Content::ScriptComponent::WeakPtr>::ReturnStatus::OK;
                                 });

        currentTaskKind.store (previousKind);
    }
}

void JavascriptThreadPool::addDeferredPaintJob (ScriptingApi::Content::ScriptComponent* panel)
{
    if (panel == nullptr)
        return;

    // The weak reference's shared pointer was made with the component, so copying it allocates
    // nothing; the flag is set after the push, so a pass that sees it finds the reference.
    panelRepaintQueue.push (panel->getWeakReference());
    panelRepaintPending.store (true);
}

void JavascriptThreadPool::addPanelTask (const juce::WeakReference<Dispatchable>& p, const Task::Function& f)
{
    using KSH = MainController::KillStateHandler;

    switch (mc.getKillStateHandler().getCurrentThread())
    {
        case KSH::SampleLoadingThread:
        case KSH::OtherThread:
            pushToQueue (Task::RegularCallback, p, f, false);
            break;

        default:
            addJob (Task::RegularCallback, p, f);
            break;
    }
}

JavascriptThreadPool::Task::Function JavascriptThreadPool::createPanelRepaintTask (ScriptingApi::Content::ScriptComponent* panel)
{
    ScriptingApi::Content::ScriptComponent::WeakPtr weakPanel (panel);

    return [weakPanel] (SuspendableProcessor*)
    {
        if (auto* p = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (weakPanel.get()))
            p->repaint();

        return juce::Result::ok();
    };
}

void JavascriptThreadPool::requestPanelRepaint (ScriptingApi::Content::ScriptComponent* panel)
{
    using KSH = MainController::KillStateHandler;

    auto* p = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (panel);

    if (p == nullptr)
        return;

    switch (mc.getKillStateHandler().getCurrentThread())
    {
        case KSH::ScriptingThread:
            p->repaint();
            break;

        case KSH::AudioThread:
            break;

        default:
        {
            auto* owner = p->getScriptProcessor() != nullptr ? p->getScriptProcessor()->getOwnerAsProcessor() : nullptr;

            if (owner != nullptr)
                addPanelTask (owner, createPanelRepaintTask (p));
            break;
        }
    }
}

JavascriptThreadPool::Task::Function JavascriptThreadPool::createTimerTickTask (TimerTickTarget* timer, const juce::var& callback)
{
    juce::WeakReference<TimerTickTarget> weakTimer (timer);

    return [weakTimer, callback] (SuspendableProcessor* p)
    {
        auto* t = weakTimer.get();

        if (t == nullptr)
            return juce::Result::ok();

        // Every script kind runs its timers in its own interpreter.
        auto* jp = dynamic_cast<JavascriptProcessor*> (p);
        auto* engine = jp != nullptr ? jp->getScriptEngine() : nullptr;

        if (engine == nullptr)
        {
            t->stopTimerAfterTick();
            return juce::Result::ok();
        }

        engine->executionTimeLimit = timerCallbackTimeLimit;

        auto result = juce::Result::ok();
        engine->callExternalFunction (callback, ScriptCallArguments (t->getTimerThisObject()), &result);

        if (result.failed())
        {
            jp->reportCallbackError (result);

            if (auto* stillThere = weakTimer.get())
                stillThere->stopTimerAfterTick();
        }

        return result;
    };
}

void JavascriptThreadPool::addTimerTick (SuspendableProcessor* owner, TimerTickTarget* timer, const juce::var& callback)
{
    addJob (Task::RegularCallback, owner, createTimerTickTask (timer, callback));
}

void JavascriptThreadPool::clearQueues()
{
    CompileEntry c;
    while (compileQueue.try_dequeue (c))
        c = CompileEntry();

    CallbackEntry e;
    while (urgentQueue.try_dequeue (e)) {}
    while (regularQueue.try_dequeue (e)) {}

    panelRepaintQueue.clear();
}
} // namespace ovra
