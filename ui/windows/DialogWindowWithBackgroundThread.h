#pragma once

#include "ui/windows/QuasiModalComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

namespace ovra
{
/** A dialog that runs one task on a worker thread of its own: a read-only status line ("state"),
    a progress bar and the buttons "OK" (starts the task) and "Cancel" (stops it and closes the
    dialog). A subclass adds its own fields, calls addBasicComponents once, and implements runTask
    (on the worker) and taskFinished (on the message thread, after the task; then the dialog
    closes). It is shown as the quasi-modal popup of the editor and closed only through destroy.

    Threads: runTask on the worker; showStatusMessage, isStopRequested, stopTaskAndKeepDialog and
    writes of progress from any thread; everything else on the message thread. The worker is
    stopped before anything of the dialog is destroyed: the window that shows it stops it before
    it deletes the dialog, and the destructor stops it too. */
class DialogWindowWithBackgroundThread : public juce::AlertWindow,
                                         public QuasiModalComponent,
                                         protected juce::AsyncUpdater,
                                         public juce::Button::Listener
{
public:
    /** The dialog's worker: runs the task, then hands the end to the message thread. */
    class LoadingThread : public juce::Thread
    {
    public:
        /** Named with the dialog's name (its title). */
        explicit LoadingThread (DialogWindowWithBackgroundThread& dialog);
        void run() override;

    private:
        DialogWindowWithBackgroundThread& dialog;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingThread)
    };

    /** How long the destructor waits for the worker by default, in milliseconds. */
    static constexpr int defaultStopTimeoutMs = 6000;

    /** An alert window with that title, an empty message and no icon, on a look-and-feel of its
        own, background 0xff222222 and white text. After 200 ms the keyboard focus is taken from
        whichever component holds it. */
    explicit DialogWindowWithBackgroundThread (const juce::String& title);

    /** Stops the worker (waiting up to stopTimeoutMs), then releases the rest. */
    ~DialogWindowWithBackgroundThread() override;

    /** Adds the status line "state", the progress bar, "OK" (when wanted; return key) and
        "Cancel" (escape key), gives every child and its descendants the five component colours and
        hands every button's click to buttonClicked. Call once, after the subclass's own fields. */
    void addBasicComponents (bool addOkButton = true);

    /** Sets the status line. From the worker it waits for the message-manager lock only while the
        worker is not asked to stop (otherwise the text is dropped); from elsewhere it waits. */
    void showStatusMessage (const juce::String& message);

    /** Creates the worker (deleting an earlier one) and starts it, as OK would. */
    void startTaskThread();

    /** Whether a worker exists and has been asked to stop; the task polls it. */
    bool isStopRequested() const;

    /** Asks the worker to stop; when it has ended, the dialog stays open without taskFinished, and
        OK can start a new worker. */
    void stopTaskAndKeepDialog();

    /** "OK" starts the task (once; only when canStartTask), "Cancel" stops it and closes the
        dialog, any other button goes to extraButtonClicked. */
    void buttonClicked (juce::Button* b) override;

    /** Stops the worker before the window that shows the dialog deletes it. */
    void prepareForDeletion() override;

    /** The running worker, or null. */
    LoadingThread* getWorker() const noexcept { return worker.get(); }

    /** The task's progress, 0 to 1; the task writes it from its thread. The progress bar shows a
        copy the message thread takes from it. */
    std::atomic<double> progress { 0.0 };

    /** The value the progress bar shows now (message thread). */
    double getDisplayedProgress() const noexcept { return shownProgress; }

    /** Called after taskFinished, before the dialog closes (message thread). */
    std::function<void()> finishCallback;

    /** How long stopping the worker waits for it; -1 waits without limit (a task may set it for a
        stretch it must not be stopped in, and back afterwards). */
    std::atomic<int> stopTimeoutMs { defaultStopTimeoutMs };

protected:
    /** The task, on the worker thread; it returns soon after isStopRequested turns true. */
    virtual void runTask() = 0;

    /** After the task, on the message thread; the dialog closes after it. */
    virtual void taskFinished() = 0;

    /** A button other than "OK" and "Cancel" (by its name). */
    virtual void extraButtonClicked (const juce::String& /*buttonName*/) {}

    /** Whether OK may start the task (a subclass checks its fields). */
    virtual bool canStartTask() { return true; }

    void handleAsyncUpdate() override;

private:
    /** Copies progress into the value the progress bar polls, on the message thread. */
    struct ProgressCopier : public juce::Timer
    {
        explicit ProgressCopier (DialogWindowWithBackgroundThread& d) : dialog (d) {}
        void timerCallback() override { dialog.shownProgress = dialog.progress.load(); }
        DialogWindowWithBackgroundThread& dialog;
    };

    /** Once, 200 ms after construction: takes the keyboard focus from whichever component holds
        it. A member rather than a self-deleting call, so that none is left over when the dialog
        (or the program) ends first. */
    struct FocusReleaser : public juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();
            juce::Component::unfocusAllComponents();
        }
    };

    void stopWorker();

    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    std::atomic<bool> keepDialogAfterStop { false };
    std::unique_ptr<LoadingThread> worker;
    double shownProgress = 0.0;
    ProgressCopier progressCopier { *this };
    FocusReleaser focusReleaser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogWindowWithBackgroundThread)
};
} // namespace ovra
