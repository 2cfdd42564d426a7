#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace ovra
{
/** One background job of the main controller's job queue: a thread with an alert window of its
    own that the editor's progress overlay shows while the job runs. The job's first text button
    (a "Cancel" the constructor adds) cancels the whole queue.

    The queue (Holder) owns its jobs and starts them one after another; the overlay lives in the
    interface layer (ui/windows/ThreadWithQuasiModalProgressWindowOverlay.h), and the holder
    reaches it only through OverlayControl, so that the main controller, which is the holder,
    names nothing of the interface.

    Threads: run on the job's own thread; setStatusMessage from any thread; everything else,
    construction and deletion on the message thread. */
class ThreadWithQuasiModalProgressWindow : public juce::Thread,
                                           public juce::Timer
{
public:
    class Holder;
    class Overlay; // ui/windows/ThreadWithQuasiModalProgressWindowOverlay.h

    /** How often the running job's status message reaches its window, in milliseconds. */
    static constexpr int statusIntervalMs = 100;

    /** A job named title (the thread's name and the window's title) with an empty message and one
        button "Cancel" (escape key). stopTimeoutMs is how long stopping its thread waits for run
        to return (-1 waits without limit). Message thread. */
    explicit ThreadWithQuasiModalProgressWindow (const juce::String& title, int stopTimeoutMs = 10000);

    /** Stops the thread, waiting at most the stop time-out, then deletes the window. A class
        whose run uses its own members stops the thread in its own destructor (the holder does
        that before it deletes a job). */
    ~ThreadWithQuasiModalProgressWindow() override;

    /** The job's work, on its own thread; it returns soon after threadShouldExit turns true. */
    void run() override = 0;

    /** Starts the thread, the 100 ms status timer and shows the status message at once; false
        (and nothing started) when the job was cancelled. Message thread. */
    bool launch();

    /** Told on the message thread once the thread has ended and been stopped; by default it tells
        the holder (onJobFinished), which deletes the job: nothing of it may be touched after. */
    virtual void completed (bool threadStillRan);

    /** The text the window shows below its title; copied there every 100 ms. Any thread. */
    void setStatusMessage (const juce::String& newMessage);
    juce::String getStatusMessage() const;

    /** The status message as the window shows it now (message thread). */
    const juce::String& getShownStatusMessage() const noexcept { return shownMessage; }

    /** The job's window (owned; deleted with the job). */
    juce::AlertWindow& getAlertWindow() noexcept { return *alertWindow; }

    /** The window's first text button, the one that cancels the queue; null without one. */
    juce::TextButton* getCancelButton() const noexcept;

    int getStopTimeoutMs() const noexcept { return stopTimeoutMs; }
    bool isCancelled() const noexcept { return cancelled.load(); }

    void setHolder (Holder* newHolder) noexcept { holder = newHolder; }
    Holder* getHolder() const noexcept { return holder; }

    /** Stops the thread, waiting at most the stop time-out (forcibly after it, as juce::Thread
        does). Message thread. */
    void stopJobThread();

    /** Whether the holder has started this job (launch ran). */
    bool hasBeenLaunched() const noexcept { return launched; }

    /** While the thread runs: copies the status message into the window. Once it has ended: stops
        the timer and the thread, clears the cancelled flag and calls completed (false). */
    void timerCallback() override;

private:
    void showStatusMessage();

    std::unique_ptr<juce::AlertWindow> alertWindow;
    juce::CriticalSection messageLock;
    juce::String statusMessage, shownMessage;
    const int stopTimeoutMs;
    std::atomic<bool> cancelled { false };
    Holder* holder = nullptr;
    bool launched = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreadWithQuasiModalProgressWindow)
};

/** The job queue: owns the queued jobs, first in first out, the first being the current one, and
    starts them one at a time on the editor's overlay with one overall progress bar. The main
    controller derives it; the plug-in editor hands it the overlay (held by weak reference). No
    subsystem queues a job yet, so the overlay stays hidden.

    Message thread only; the jobs' threads reach it only through each job's status timer. */
class ThreadWithQuasiModalProgressWindow::Holder : public juce::Button::Listener,
                                                   public juce::AsyncUpdater
{
public:
    /** Told of the queue's progress: nextJobStarting when a job has finished and others remain,
        allJobsFinished when the queue has become empty or was cancelled. Held by weak reference:
        a listener that is deleted while registered is skipped. Message thread. */
    class Listener
    {
    public:
        virtual ~Listener();

        virtual void nextJobStarting() {}
        virtual void allJobsFinished() {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** What the holder drives of the overlay: the counts of the queue and the overall progress,
        and the job window shown (null hides the overlay). The overlay implements it; the holder
        finds it by a cast of the component given to setOverlay on every use. */
    class OverlayControl
    {
    public:
        virtual ~OverlayControl() = default;

        /** Shows the window over the editor (bringing the overlay to the front), or hides the
            overlay with null. Message thread. */
        virtual void setDialog (juce::Component* dialog) = 0;

        /** Jobs started so far, the most jobs started or queued at once, and the fraction of them
            started before the current one (0 to 1; what the overall progress bar shows). */
        int doneJobs = 0;
        int totalJobs = 0;
        double progress = 0.0;

        /** Back to no jobs: both counts and the progress 0. */
        void resetJobCounts() noexcept;
    };

    /** A one-shot timer: when it fires it shows the current job once and stops. */
    class WindowDelayer : public juce::Timer
    {
    public:
        explicit WindowDelayer (Holder& h) : holder (h) {}
        void timerCallback() override;

    private:
        Holder& holder;
    };

    /** An empty queue, no overlay, no listeners, the delayer stopped. */
    Holder();

    /** Deletes the queued jobs (each thread stopped within its time-out) without telling anyone. */
    ~Holder() override;

    /** Appends the job (taking it over), makes this its holder and requests the start. A job
        appended while another runs waits for it. Message thread. */
    void addJob (std::unique_ptr<ThreadWithQuasiModalProgressWindow> job);

    /** The overlay (a component that implements OverlayControl); held by weak reference. */
    void setOverlay (juce::Component* newOverlay);

    /** The overlay as its own type, or null when it has gone or is of another kind. Callers that
        know the overlay's type (the interface layer) get it as an Overlay. */
    template <typename OverlayType = Overlay>
    OverlayType* getOverlay() const
    {
        return dynamic_cast<OverlayType*> (overlay.getComponent());
    }

    /** Weak references; a listener is added once. */
    void addJobListener (Listener* l);
    void removeJobListener (Listener* l);

    /** Starts the first queued job on the next turn of the message loop. */
    void requestNextJob() { triggerAsyncUpdate(); }

    /** Shows the current job on the overlay and counts it: nothing without a job or an overlay. */
    void showCurrentJob();

    /** The current job has ended: removes and deletes it, then starts the next or finishes. */
    void onJobFinished();

    /** Tells the listeners that all jobs finished and hides the overlay. */
    void onAllJobsDone();

    /** Finishes as onAllJobsDone does, resets the overlay's counts, then deletes every queued
        job (each thread stopped within its time-out). */
    void cancelAllJobs();

    /** The current job's cancel button: cancels all jobs, whatever the button. */
    void buttonClicked (juce::Button*) override;

    int getNumJobs() const noexcept { return jobs.size(); }
    ThreadWithQuasiModalProgressWindow* getCurrentJob() const noexcept { return jobs.getFirst(); }
    WindowDelayer& getWindowDelayer() noexcept { return windowDelayer; }

protected:
    /** Starts the first queued job (unless it has been started already). */
    void handleAsyncUpdate() override;

    /** Deletes every queued job, each thread stopped first within its time-out, and tells no one.
        The main controller calls it before its members go, so no job's thread outlives what it
        may use. */
    void deleteAllJobs();

private:
    OverlayControl* getOverlayControl() const;
    void sendToListeners (void (Listener::*notification)());

    juce::OwnedArray<ThreadWithQuasiModalProgressWindow> jobs;
    WindowDelayer windowDelayer { *this };
    juce::Component::SafePointer<juce::Component> overlay;
    juce::Array<juce::WeakReference<Listener>> listeners;

    // The job last counted by showCurrentJob: showing the same job again (the delayer, a new
    // overlay) does not count it twice.
    ThreadWithQuasiModalProgressWindow* countedJob = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Holder)
};
} // namespace ovra
