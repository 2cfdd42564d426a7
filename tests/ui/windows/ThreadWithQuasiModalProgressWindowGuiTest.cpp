// The main controller's job queue on the plug-in editor's progress overlay, on a real (virtual)
// display: jobs run one after another with the overall progress, listeners hear the queue's
// course, the current job's cancel button cancels all, and with no jobs the overlay is hidden and
// lets every click through.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/editor/FrontendProcessorEditor.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "ui/windows/ThreadWithQuasiModalProgressWindowOverlay.h"

#include <atomic>
#include <memory>
#include <vector>

namespace ThreadWithQuasiModalProgressWindowGuiTest
{
using ovra::ThreadWithQuasiModalProgressWindow;
using Holder = ThreadWithQuasiModalProgressWindow::Holder;
using Overlay = ThreadWithQuasiModalProgressWindow::Overlay;
using ovra::test::pumpUntil;
using ovra::test::ScopedWindow;

/** What the jobs of one test did; outlives the jobs. */
struct Log
{
    // The counters are atomic because run() changes them on a job's thread while the test reads
    // them between turns of the message loop.
    std::atomic<int> running { 0 };
    std::atomic<int> mostAtOnce { 0 };
    std::atomic<int> started { 0 };
    std::atomic<int> returned { 0 };
    std::atomic<int> deleted { 0 };
    // Stays 0 as long as each job's thread has already ended when its destructor begins.
    std::atomic<int> deletedWhileRunning { 0 };
};

/** Runs until released (or until its thread is asked to exit; with ignoreExit only after a
    while), counting how many jobs run at once. */
struct TestJob : public ThreadWithQuasiModalProgressWindow
{
    TestJob (Log& l, const juce::String& name, int timeoutMs = 10000) : ThreadWithQuasiModalProgressWindow (name, timeoutMs), log (l) {}

    // The thread is stopped here rather than left to the base class: run() uses release, lingerMs
    // and log, and the members of TestJob are gone by the time a base destructor runs.
    ~TestJob() override
    {
        // Must be asked before stopJobThread(), after which the answer would no longer tell
        // whether the deletion met a running thread.
        if (isThreadRunning())
            ++log.deletedWhileRunning;

        stopJobThread();
        ++log.deleted;
    }

    void run() override
    {
        const int now = ++log.running;

        // Raises mostAtOnce to now without losing a higher value from another thread. A failed
        // exchange reloads most, so with now at 2 the loop tries again while the stored value is 1
        // and ends once it is 2 or more.
        for (int most = log.mostAtOnce.load(); now > most && ! log.mostAtOnce.compare_exchange_weak (most, now);)
        {
        }

        // Counted after mostAtOnce, so a test that sees the start also sees the maximum updated.
        // The status message follows later, which is why a test has to wait for it separately.
        ++log.started;
        setStatusMessage (getThreadName() + " running");

        // Waits in steps of 5 ms, so that a request to exit is noticed soon even if release is
        // never signalled.
        while (! threadShouldExit())
            if (release.wait (5))
                break;

        // Plays a job that is slow to obey: it applies when an exit was requested, while a job
        // ended by release alone returns at once.
        if (threadShouldExit() && lingerMs > 0)
            juce::Thread::sleep (lingerMs);

        --log.running;
        ++log.returned;
    }

    Log& log;
    // Resets itself after a successful wait and keeps a signal given before the wait, so a test
    // may release a job at any time.
    juce::WaitableEvent release;
    // Read on the job's thread without a lock, so it has to be set before the job is handed to a
    // holder.
    int lingerMs = 0;
};

// The tests expect nextJobStarting() for each job that follows another and allJobsFinished() once
// at the end: three jobs give next 2 and all 1, a queue cancelled during its first job gives 0 and
// 1.
struct CountingListener : public Holder::Listener
{
    void nextJobStarting() override { ++next; }
    void allJobsFinished() override { ++all; }
    int next = 0, all = 0;
};

// An editor in a shown window at scale 1 with a 640 by 420 interface, the size the tests' expected
// bounds rely on. The rig's listener is registered from the start.
struct EditorRig
{
    EditorRig()
    {
        processor.reset (ovra::createFrontendProcessorFromEmbeddedData());
        processor->setInterfaceSize (640, 420);
        processor->setGlobalScaleFactor (1.0, juce::dontSendNotification);
        editor = std::make_unique<ovra::FrontendProcessorEditor> (*processor);
        editor->setGlobalScaleFactor (1.0f);
        shown = std::make_unique<ScopedWindow> (*editor, editor->getWidth(), editor->getHeight());
        processor->addJobListener (&listener);
    }

    // Takes things down in the reverse order of their making. The explicit resets matter for the
    // processor: listener is declared last and would otherwise be destroyed before it.
    ~EditorRig()
    {
        processor->removeJobListener (&listener);
        shown.reset();
        editor.reset();
        processor.reset();
    }

    Holder& holder() { return *processor; }
    // Needs the editor, so it must not be called once a test has reset it; holder() still works
    // then.
    Overlay* overlay() { return editor->getProgressOverlay(); }

    // Declared first, so it is in place before the processor is created and goes after everything
    // else in the rig.
    ovra::test::ScopedHome home;
    std::unique_ptr<ovra::FrontendProcessor> processor;
    std::unique_ptr<ovra::FrontendProcessorEditor> editor;
    std::unique_ptr<ScopedWindow> shown;
    CountingListener listener;
};

TEST (ThreadWithQuasiModalProgressWindow, TheEditorsOverlayIsTheHoldersAndWithoutJobsItIsHiddenAndBlocksNothing)
{
    EditorRig rig;
    auto* overlay = rig.overlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_EQ (rig.holder().getOverlay(), overlay) << "the editor hands the overlay to the main controller";
    EXPECT_EQ (overlay->getParentComponent(), rig.editor->getContainer());
    EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 640, 420)) << "the whole unscaled content area";
    rig.editor->setGlobalScaleFactor (1.5f);
    EXPECT_EQ (rig.editor->getWidth(), 960);
    EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 640, 420)) << "unscaled at any scale";
    rig.editor->setGlobalScaleFactor (1.0f);
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_FALSE (rig.holder().getWindowDelayer().isTimerRunning());
    EXPECT_EQ (rig.holder().getNumJobs(), 0);

    const auto centre = rig.editor->getLocalBounds().getCentre();
    auto* hit = rig.editor->getComponentAt (centre);
    // getComponentAt() returns the deepest component at the point, so a hit on a child of the
    // overlay has to be ruled out as well as one on the overlay itself.
    EXPECT_TRUE (hit != overlay && ! overlay->isParentOf (hit)) << "clicks reach the interface";

    // Cancelling an empty queue only tells the listeners and keeps the overlay hidden; a listener
    // deleted while registered is skipped.
    CountingListener listener;
    auto gone = std::make_unique<CountingListener>();
    rig.holder().addJobListener (&listener);
    // The second registration is deliberate: all is 1 after the cancel, so a listener added twice
    // is told once.
    rig.holder().addJobListener (&listener);
    rig.holder().addJobListener (gone.get());
    gone.reset();
    rig.holder().cancelAllJobs();
    EXPECT_EQ (listener.all, 1);
    EXPECT_EQ (listener.next, 0);
    EXPECT_FALSE (overlay->isVisible());
    rig.holder().removeJobListener (&listener);

    // The editor's deletion leaves the holder without an overlay.
    rig.editor.reset();
    EXPECT_EQ (rig.holder().getOverlay(), nullptr);
}

TEST (ThreadWithQuasiModalProgressWindow, ThreeQueuedJobsRunOneAfterAnotherWithTheOverallProgress)
{
    EditorRig rig;
    auto* overlay = rig.overlay();
    auto& holder = rig.holder();
    auto& listener = rig.listener;

    Log log;
    // Plain pointers beside the holder's ownership; each may be used until its job is released and
    // the message loop runs again.
    TestJob* jobs[3];

    for (int i = 0; i < 3; ++i)
    {
        auto job = std::make_unique<TestJob> (log, "Job " + juce::String (i + 1));
        jobs[i] = job.get();
        holder.addJob (std::move (job));
        EXPECT_EQ (jobs[i]->getHolder(), &holder);
    }

    EXPECT_EQ (holder.getNumJobs(), 3);
    // The progress counts the jobs finished before the current one, while doneJobs includes the
    // current one: during the third of three jobs doneJobs is 3 and the progress 2/3.
    const double expected[] = { 0.0, 1.0 / 3.0, 2.0 / 3.0 };

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (pumpUntil ([&] { return log.started.load() == i + 1; })) << i;
        auto* job = jobs[i];
        EXPECT_EQ (holder.getCurrentJob(), job);
        EXPECT_TRUE (overlay->isVisible());
        EXPECT_EQ (overlay->getDialog(), &job->getAlertWindow());
        EXPECT_DOUBLE_EQ (overlay->progress, expected[i]) << i;
        EXPECT_EQ (overlay->totalJobs, 3);
        EXPECT_EQ (overlay->doneJobs, i + 1);
        EXPECT_EQ (listener.next, i);
        EXPECT_TRUE (pumpUntil ([&] { return job->getShownStatusMessage() == job->getThreadName() + " running"; }));

        // The job's window is centred on the overlay, the progress bar 20 pixels below it.
        const auto window = job->getAlertWindow().getBounds();
        EXPECT_EQ (window.getCentre(), overlay->getLocalBounds().getCentre());
        EXPECT_EQ (overlay->getProgressBar().getBounds(), juce::Rectangle<int> (window.getX(), window.getBottom() + 20, window.getWidth(), 24));

        // While visible the overlay takes the clicks.
        auto* hit = rig.editor->getComponentAt (rig.editor->getLocalBounds().getTopLeft() + juce::Point<int> (2, 2));
        EXPECT_TRUE (hit == overlay || overlay->isParentOf (hit));

        if (i == 1)
        {
            const auto png = ovra::test::screenshotFile ("job_queue_overlay_over_editor");
            ovra::test::runMessageLoopFor (150);
            EXPECT_TRUE (rig.shown->saveScreenshot (png)) << png.getFullPathName();
        }

        // Comes last in the turn, because the holder may delete the job as soon as messages are
        // pumped after it.
        job->release.signal();
    }

    ASSERT_TRUE (pumpUntil ([&] { return holder.getNumJobs() == 0; }));
    EXPECT_EQ (log.mostAtOnce.load(), 1) << "one after another";
    EXPECT_EQ (log.deleted.load(), 3);
    EXPECT_EQ (log.deletedWhileRunning.load(), 0);
    EXPECT_EQ (listener.next, 2);
    EXPECT_EQ (listener.all, 1);
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_EQ (overlay->progress, 0.0);
    EXPECT_EQ (overlay->doneJobs, 0);
    EXPECT_EQ (overlay->totalJobs, 0);
}

TEST (ThreadWithQuasiModalProgressWindow, TheCurrentJobsCancelButtonCancelsAllAndEachThreadStopsWithinItsTimeOut)
{
    EditorRig rig;
    auto* overlay = rig.overlay();
    auto& holder = rig.holder();
    auto& listener = rig.listener;

    Log log;
    auto first = std::make_unique<TestJob> (log, "Slow to stop", 5000);
    // The 100 ms lie well within the job's time-out of 5000 ms, so its thread can return by itself
    // and returned reaches 1.
    first->lingerMs = 100;
    auto* current = first.get();
    holder.addJob (std::move (first));
    holder.addJob (std::make_unique<TestJob> (log, "Second"));
    holder.addJob (std::make_unique<TestJob> (log, "Third"));
    ASSERT_TRUE (pumpUntil ([&] { return log.started.load() == 1; }));

    auto* cancel = current->getCancelButton();
    ASSERT_NE (cancel, nullptr);
    EXPECT_EQ (cancel->getButtonText(), "Cancel");
    // The click is delivered through the message loop, so nothing is cancelled until the pump
    // below. From then on current and cancel may dangle.
    cancel->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return holder.getNumJobs() == 0; }));

    EXPECT_EQ (log.deleted.load(), 3);
    EXPECT_EQ (log.returned.load(), 1) << "the running job's thread returned before it was deleted";
    EXPECT_EQ (log.deletedWhileRunning.load(), 0);
    EXPECT_EQ (log.started.load(), 1) << "the queued jobs never start";
    EXPECT_EQ (listener.all, 1);
    EXPECT_EQ (listener.next, 0);
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_EQ (overlay->doneJobs, 0);
    EXPECT_EQ (overlay->totalJobs, 0);
    EXPECT_EQ (overlay->progress, 0.0);

    // Gives a queued job that was wrongly kept the time to start before the count is checked
    // again.
    ovra::test::runMessageLoopFor (250);
    EXPECT_EQ (log.started.load(), 1);
}

TEST (ThreadWithQuasiModalProgressWindow, AJobAddedWhileOneRunsWaitsAndShowingTheCurrentOneAgainCountsItOnce)
{
    EditorRig rig;
    auto* overlay = rig.overlay();
    auto& holder = rig.holder();

    Log log;
    auto first = std::make_unique<TestJob> (log, "First");
    auto* a = first.get();
    holder.addJob (std::move (first));
    ASSERT_TRUE (pumpUntil ([&] { return log.started.load() == 1; }));

    auto second = std::make_unique<TestJob> (log, "Second");
    auto* b = second.get();
    holder.addJob (std::move (second));
    ovra::test::runMessageLoopFor (150);
    EXPECT_EQ (log.started.load(), 1) << "the second waits for the first";
    EXPECT_EQ (overlay->doneJobs, 1);
    EXPECT_EQ (overlay->progress, 0.0);

    // The window delayer shows the current job again once and stops; it is not counted again.
    overlay->setDialog (nullptr);
    // Started by hand with a short interval, so that the timer and not a change in the queue
    // brings the window back.
    holder.getWindowDelayer().startTimer (10);
    ASSERT_TRUE (pumpUntil ([&] { return overlay->isVisible(); }));
    EXPECT_FALSE (holder.getWindowDelayer().isTimerRunning());
    EXPECT_EQ (overlay->getDialog(), &a->getAlertWindow());
    EXPECT_EQ (overlay->doneJobs, 1);

    a->release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return log.started.load() == 2; }));
    EXPECT_EQ (overlay->totalJobs, 2);
    // The second of two jobs is current, so one of two is finished: 1/2. Had the repeated showing
    // been counted, doneJobs would have been one too high here.
    EXPECT_DOUBLE_EQ (overlay->progress, 0.5);
    EXPECT_EQ (overlay->getDialog(), &b->getAlertWindow());
    b->release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return holder.getNumJobs() == 0; }));
}

TEST (ThreadWithQuasiModalProgressWindow, TheMainControllersDeletionStopsARunningJob)
{
    // Declared outside the rig's block because the jobs deleted along with the processor still
    // write to it.
    Log log;

    {
        EditorRig rig;
        rig.holder().addJob (std::make_unique<TestJob> (log, "Until the end"));
        rig.holder().addJob (std::make_unique<TestJob> (log, "Never started"));
        ASSERT_TRUE (pumpUntil ([&] { return log.started.load() == 1; }));

        // Without an editor the job runs on; its window left with the overlay.
        rig.editor.reset();
        EXPECT_EQ (rig.holder().getCurrentJob()->getAlertWindow().getParentComponent(), nullptr);
        EXPECT_EQ (log.returned.load(), 0);
    }

    // Neither job was released, so the first returned because it was asked to exit. The second was
    // deleted without having run, hence 1 returned but 2 deleted.
    EXPECT_EQ (log.returned.load(), 1);
    EXPECT_EQ (log.deleted.load(), 2);
    EXPECT_EQ (log.deletedWhileRunning.load(), 0);
}

TEST (ThreadWithQuasiModalProgressWindow, AHolderWithoutAnOverlayStillRunsItsJobs)
{
    Holder holder;
    CountingListener listener;
    holder.addJobListener (&listener);
    Log log;

    auto job = std::make_unique<TestJob> (log, "Alone");
    auto* j = job.get();
    holder.addJob (std::move (job));
    EXPECT_EQ (holder.getOverlay(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return log.started.load() == 1; }));

    // An overlay of another kind is not taken for one.
    juce::Component other;
    holder.setOverlay (&other);
    EXPECT_EQ (holder.getOverlay(), nullptr);
    // With a job running but no overlay accepted, this must leave the foreign component alone; its
    // child count is checked at the end.
    holder.showCurrentJob();

    j->release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return holder.getNumJobs() == 0; }));
    EXPECT_EQ (listener.all, 1);
    EXPECT_EQ (other.getNumChildComponents(), 0);
}
} // namespace ThreadWithQuasiModalProgressWindowGuiTest
