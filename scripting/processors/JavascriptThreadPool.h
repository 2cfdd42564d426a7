#pragma once

#include "scripting/components/ScriptComponent.h"
#include "vq_core/notification/queues/MultithreadedQueue.h"
#include "vq_core/threading/ScriptThread.h"
#include "vq_core/threading/SuspendHelpers.h"

#include <juce_core/juce_core.h>

#include <concurrentqueue/concurrentqueue.h>

#include <atomic>
#include <functional>

namespace ovra
{
class Dispatchable;
class MainController;
class SuspendableProcessor;

/** The "Javascript Thread": the background thread of the main controller on which script work
    runs when it must not run on the audio thread or block the message thread. Compilations are
    queued with a suspension ticket, so the audio stays suspended until the compile queue has been
    worked off; callbacks are queued without one. The pool's critical section is the script lock of
    the ordered locks.

    One pass runs every waiting compile, then the urgent callbacks, then the regular callbacks, then
    the panel repaints deferred from threads that must not queue work (the audio thread). A compile
    never replaces an interpreter while audio may still run it: when audio does not suspend in time,
    the compile keeps waiting with its ticket.

    The main controller knows it as its script thread. */
class JavascriptThreadPool : public juce::Thread,
                             public ScriptThread
{
public:
    /** One piece of script work. The processor is held by weak reference. */
    struct Task
    {
        enum Kind
        {
            Compile = 0,
            UrgentCallback,
            RegularCallback
        };

        using Function = std::function<juce::Result (SuspendableProcessor*)>;

        Task() = default;
        Task (Kind k, const juce::WeakReference<Dispatchable>& p, Function f);

        /** Runs the task on the calling thread under the script lock, resolving the processor only
            once the lock is held; see the failure texts. */
        juce::Result callWithResult (JavascriptThreadPool& pool) const;

        Kind kind = Compile;
        juce::WeakReference<class Dispatchable> processor;
        Function function;
    };

    /** The slot of the web-request server the pool owns; deleted before the thread stops. */
    struct Server
    {
        virtual ~Server() = default;
    };

    /** What a timer tick needs of a script's timer object. */
    class TimerTickTarget
    {
    public:
        virtual ~TimerTickTarget() { masterReference.clear(); }

        /** Stops the object's timer (a failed tick, or no interpreter to run it in). */
        virtual void stopTimerAfterTick() = 0;

        /** The value that is `this` in the callback. */
        virtual juce::var getTimerThisObject() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (TimerTickTarget)
    };

    /** The seconds one timer callback may run. */
    static constexpr double timerCallbackTimeLimit = 0.5;

    /** Starts the thread. */
    explicit JavascriptThreadPool (MainController& mc);
    ~JavascriptThreadPool() override;

    /** Makes every main controller built from now on with a script thread pool. Idempotent;
        called once at start-up (registerAllModules). */
    static void registerScriptThread() noexcept;

    juce::Thread::ThreadID getScriptThreadId() const noexcept override { return getThreadId(); }
    juce::CriticalSection& getScriptLock() noexcept override { return scriptLock; }
    void addCompileJob (SuspendableProcessor* p, const Job& job) override;
    void stopScriptThread() override { stop(); }

    /** Any thread: runs the task at once or queues it, depending on the calling thread. Tasks asked
        for on the audio thread are dropped. */
    void addJob (Task::Kind kind, const juce::WeakReference<Dispatchable>& p, const Task::Function& f);

    /** Queues the task in the queue of its kind and wakes the thread (unless told not to). Other
        kinds are ignored. */
    void pushToQueue (Task::Kind kind, const juce::WeakReference<Dispatchable>& p, const Task::Function& f, bool wakeUp = true);

    /** Waits (on a worker thread) until audio is suspended; returns the time waited in ms
        (1,000 when it did not suspend or the caller cannot wait). The interpreter of the processor,
        when it has one, gets that time added to its deadline. */
    int waitForAudioSuspension (SuspendableProcessor* p = nullptr);

    /** Puts the panel into the repaint queue and sets the pending flag, without waking the
        thread: it repaints on the next pass (within 500 ms). For requests made on the audio thread
        and threads of no known kind; lock-free, and it allocates nothing once the calling thread
        has pushed before. */
    void addDeferredPaintJob (ScriptingApi::Content::ScriptComponent* panel);

    /** Hands a panel's regular task (a paint, a repaint) over by the calling thread: the message
        thread runs it at once while audio does not run, else queues it and wakes the thread; the
        scripting thread runs it at once inside a regular task, else queues it; the sample-loading
        thread and threads of no known kind queue it without a wake-up; the audio thread drops it. */
    void addPanelTask (const juce::WeakReference<Dispatchable>& p, const Task::Function& f);

    /** A repaint of the panel asked for by a control change that set a connected parameter: at
        once on the scripting thread, nothing on the audio thread, otherwise a regular task of the
        panel's processor handed over as addPanelTask does. */
    void requestPanelRepaint (ScriptingApi::Content::ScriptComponent* panel);

    /** The task that repaints the panel when it still exists (ok either way). */
    static Task::Function createPanelRepaintTask (ScriptingApi::Content::ScriptComponent* panel);

    /** One tick of a script timer: a regular callback of the owner that runs the callback with the
        timer as `this` in the owner's interpreter (time limit 0.5 s), and stops the timer when the
        call fails or there is no interpreter. */
    void addTimerTick (SuspendableProcessor* owner, TimerTickTarget* timer, const juce::var& callback);
    static Task::Function createTimerTickTask (TimerTickTarget* timer, const juce::var& callback);

    /** The owned server (null until one is set). */
    void setGlobalServer (std::unique_ptr<Server> newServer) { globalServer = std::move (newServer); }
    Server* getGlobalServer() const noexcept { return globalServer.get(); }

    /** The kind of the task running on the pool thread (-1 when none). */
    int getCurrentTaskKind() const noexcept { return currentTaskKind.load(); }

    /** Panel repaints waiting for the next pass (an estimate). */
    int getNumDeferredPaintJobs() const { return panelRepaintQueue.size(); }

    /** Deletes the server, takes the script lock, stops the thread (1,000 ms) and discards every
        queued task, releasing their tickets. Called by the main controller's destructor. */
    void stop();

    /** The script lock. */
    juce::CriticalSection& getLock() noexcept { return scriptLock; }

    bool isBusy() const noexcept { return busy.load(); }

    /** The result of the last compile task that ran on the pool thread. */
    juce::Result getLastCompileResult() const;

private:
    void run() override;
    juce::Result executePending (Task::Kind kind);
    void clearQueues();
    void repaintDeferredPanels();
    bool isAudioRunning() const noexcept;

    using CompileEntry = SuspendHelpers::Suspended<Task, SuspendHelpers::ScopedTicket>;
    using CallbackEntry = SuspendHelpers::Suspended<Task, SuspendHelpers::FreeTicket>;

    MainController& mc;
    std::unique_ptr<Server> globalServer;
    std::atomic<bool> busy { false };
    std::atomic<int> currentTaskKind { -1 };
    moodycamel::ConcurrentQueue<CompileEntry> compileQueue;
    moodycamel::ConcurrentQueue<CallbackEntry> regularQueue;
    moodycamel::ConcurrentQueue<CallbackEntry> urgentQueue;
    MultithreadedQueue<ScriptingApi::Content::ScriptComponent::WeakPtr> panelRepaintQueue { 1024 };
    std::atomic<bool> panelRepaintPending { false };
    juce::CriticalSection scriptLock;
    juce::CriticalSection resultLock;
    juce::Result lastCompileResult = juce::Result::ok();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JavascriptThreadPool)
};
} // namespace ovra
