#pragma once

#include "vq_core/main/MainController.h"
#include "vq_core/notification/queues/MultithreadedQueue.h"
#include "vq_core/threading/Dispatchable.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace ovra
{
/** Runs work on the message thread that any thread (the audio thread included) may request.
    Jobs wait in a lock-free queue and run from a 30 ms timer, in order per pushing thread, but
    never while the kill-state handler holds the engine suspended. A job whose target has been
    deleted is skipped. One member of the main controller; constructed and destroyed on the
    message thread. */
class MainController::LockFreeDispatcher : private juce::Timer
{
public:
    using Function = std::function<Dispatchable::Status (Dispatchable*)>;

    /** Thrown by a dispatched function to abort its job. */
    struct AbortSignal
    {
    };

    /** Told on the message thread when a preset load has rebuilt the tree. */
    class PresetLoadListener
    {
    public:
        virtual ~PresetLoadListener() { masterReference.clear(); }
        virtual void presetLoadFinished() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (PresetLoadListener)
    };

    /** One queued piece of work. */
    struct Job
    {
        Job() = default;
        Job (Dispatchable* target, Function f);

        /** Runs the function if the target still exists; returns the new status. */
        Dispatchable::Status run();

        Dispatchable::Status status = Dispatchable::Status::Pending;
        juce::WeakReference<Dispatchable> target;
        Function function;
    };

    static constexpr int timerIntervalMs = 30;
    static constexpr int initialCapacity = 1024;

    explicit LockFreeDispatcher (MainController& mc);

    /** Starts the timer that works through the queue; the main controller calls it once it is
        complete. */
    void startDispatching() { startTimer (timerIntervalMs); }
    ~LockFreeDispatcher() override;

    /** Any thread: runs f(target) at once when called on the message thread while the engine is
        not suspended and f finishes (true); otherwise queues one job for the timer (false). A
        push never fails; beyond 1,024 queued jobs it allocates on the pushing thread. */
    bool callOnMessageThreadAfterSuspension (Dispatchable* target, const Function& f);

    /** Message thread. */
    void addPresetLoadListener (PresetLoadListener* l);
    void removePresetLoadListener (PresetLoadListener* l);

    /** Message thread: tells every live preset-load listener. */
    void sendPresetLoadFinished();

    /** Removes every queued job without running it. */
    void clearQueue();

    /** Whether queued jobs must wait: the kill-state handler is active and neither Clear nor
        PendingKill. */
    bool isEngineSuspended() const noexcept;

    /** An estimate of the queued jobs. */
    size_t getNumQueuedJobs() const noexcept { return (size_t) queue.size(); }

    /** Message thread: runs the queued jobs as one timer tick does. */
    void processQueue();

private:
    void timerCallback() override { processQueue(); }

    juce::Array<juce::WeakReference<PresetLoadListener>> presetLoadListeners;
    MultithreadedQueue<Job> queue;
    MainController& mc;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LockFreeDispatcher)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockFreeDispatcher)
};
} // namespace ovra
