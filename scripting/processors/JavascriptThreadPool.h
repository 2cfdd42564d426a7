#pragma once

#include "vq_core/threading/SuspendHelpers.h"

#include <juce_core/juce_core.h>

#include <concurrentqueue/concurrentqueue.h>

#include <atomic>
#include <functional>

namespace ovra
{
class MainController;
class SuspendableProcessor;

/** The "Javascript Thread": the background thread of the main controller on which script work
    runs when it must not run on the audio thread or block the message thread. Compilations are
    queued with a suspension ticket, so the audio stays suspended until the compile queue has been
    worked off; callbacks are queued without one. The pool's critical section is the script lock of
    the ordered locks.

    This is the pool's core: the task kinds, the queues, the thread's passes and its stop. */
class JavascriptThreadPool : public juce::Thread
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
        Task (Kind k, SuspendableProcessor* p, Function f);

        /** Runs the task on the calling thread under the script lock; see the failure texts. */
        juce::Result callWithResult (JavascriptThreadPool& pool) const;

        Kind kind = Compile;
        juce::WeakReference<class Dispatchable> processor;
        Function function;
    };

    /** Starts the thread. */
    explicit JavascriptThreadPool (MainController& mc);
    ~JavascriptThreadPool() override;

    /** Any thread: runs the task at once or queues it, depending on the calling thread. Tasks asked
        for on the audio thread are dropped. */
    void addJob (Task::Kind kind, SuspendableProcessor* p, const Task::Function& f);

    /** Queues the task in the queue of its kind and wakes the thread. Other kinds are ignored. */
    void pushToQueue (Task::Kind kind, SuspendableProcessor* p, const Task::Function& f);

    /** Waits (on a worker thread) until audio is suspended; returns the time waited in ms
        (1,000 when it did not suspend or the caller cannot wait). */
    int waitForAudioSuspension();

    /** Takes the script lock, stops the thread (1,000 ms) and discards every queued task,
        releasing their tickets. Called by the main controller's destructor. */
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

    using CompileEntry = SuspendHelpers::Suspended<Task, SuspendHelpers::ScopedTicket>;
    using CallbackEntry = SuspendHelpers::Suspended<Task, SuspendHelpers::FreeTicket>;

    MainController& mc;
    std::atomic<bool> busy { false };
    std::atomic<int> currentTaskKind { -1 };
    moodycamel::ConcurrentQueue<CompileEntry> compileQueue;
    moodycamel::ConcurrentQueue<CallbackEntry> regularQueue;
    moodycamel::ConcurrentQueue<CallbackEntry> urgentQueue;
    juce::CriticalSection scriptLock;
    juce::CriticalSection resultLock;
    juce::Result lastCompileResult = juce::Result::ok();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JavascriptThreadPool)
};
} // namespace ovra
