#include "vq_core/threading/ThreadWithQuasiModalProgressWindow.h"

namespace ovra
{
// ------------------------------------------------------------------------------ the job

ThreadWithQuasiModalProgressWindow::ThreadWithQuasiModalProgressWindow (const juce::String& title, int timeoutMs)
    : juce::Thread (title),
      alertWindow (std::make_unique<juce::AlertWindow> (title, juce::String(), juce::MessageBoxIconType::NoIcon)),
      stopTimeoutMs (timeoutMs)
{
    alertWindow->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
}

ThreadWithQuasiModalProgressWindow::~ThreadWithQuasiModalProgressWindow()
{
    stopJobThread();
    stopTimer();
}

void ThreadWithQuasiModalProgressWindow::stopJobThread()
{
    stopThread (stopTimeoutMs);
}

bool ThreadWithQuasiModalProgressWindow::launch()
{
    if (cancelled.load())
        return false;

    launched = true;

    // A priority can only be changed from the thread itself (and has no effect on Linux): a
    // thread that already runs keeps the one it has.
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::normal);

    startTimer (statusIntervalMs);
    showStatusMessage();
    return true;
}

void ThreadWithQuasiModalProgressWindow::completed (bool)
{
    if (holder != nullptr)
        holder->onJobFinished();
}

void ThreadWithQuasiModalProgressWindow::setStatusMessage (const juce::String& newMessage)
{
    const juce::ScopedLock sl (messageLock);
    statusMessage = newMessage;
}

juce::String ThreadWithQuasiModalProgressWindow::getStatusMessage() const
{
    const juce::ScopedLock sl (messageLock);
    return statusMessage;
}

juce::TextButton* ThreadWithQuasiModalProgressWindow::getCancelButton() const noexcept
{
    for (auto* c : alertWindow->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (c))
            return b;

    return nullptr;
}

void ThreadWithQuasiModalProgressWindow::showStatusMessage()
{
    // The window's text is set under the lock, so the thread never waits for a repaint.
    const juce::ScopedLock sl (messageLock);
    shownMessage = statusMessage;
    alertWindow->setMessage (shownMessage);
}

void ThreadWithQuasiModalProgressWindow::timerCallback()
{
    if (isThreadRunning())
    {
        showStatusMessage();
        return;
    }

    stopTimer();
    stopJobThread();
    cancelled.store (false);

    // The holder deletes the job here.
    completed (false);
}

// ------------------------------------------------------------------------------ the holder

ThreadWithQuasiModalProgressWindow::Holder::Listener::~Listener()
{
    masterReference.clear();
}

void ThreadWithQuasiModalProgressWindow::Holder::OverlayControl::resetJobCounts() noexcept
{
    doneJobs = 0;
    totalJobs = 0;
    progress = 0.0;
}

void ThreadWithQuasiModalProgressWindow::Holder::WindowDelayer::timerCallback()
{
    stopTimer();
    holder.showCurrentJob();
}

ThreadWithQuasiModalProgressWindow::Holder::Holder() = default;

ThreadWithQuasiModalProgressWindow::Holder::~Holder()
{
    windowDelayer.stopTimer();
    cancelPendingUpdate();
    deleteAllJobs();
}

void ThreadWithQuasiModalProgressWindow::Holder::addJob (std::unique_ptr<ThreadWithQuasiModalProgressWindow> job)
{
    if (job == nullptr)
        return;

    job->setHolder (this);
    jobs.add (job.release());
    requestNextJob();
}

void ThreadWithQuasiModalProgressWindow::Holder::setOverlay (juce::Component* newOverlay)
{
    overlay = newOverlay;
}

ThreadWithQuasiModalProgressWindow::Holder::OverlayControl* ThreadWithQuasiModalProgressWindow::Holder::getOverlayControl() const
{
    return dynamic_cast<OverlayControl*> (overlay.getComponent());
}

void ThreadWithQuasiModalProgressWindow::Holder::addJobListener (Listener* l)
{
    if (l != nullptr)
        listeners.addIfNotAlreadyThere (l);
}

void ThreadWithQuasiModalProgressWindow::Holder::removeJobListener (Listener* l)
{
    listeners.removeAllInstancesOf (l);
}

void ThreadWithQuasiModalProgressWindow::Holder::sendToListeners (void (Listener::*notification)())
{
    // A listener may register or go while it is told.
    const auto copy = listeners;

    for (const auto& l : copy)
        if (auto* listener = l.get())
            (listener->*notification)();
}

void ThreadWithQuasiModalProgressWindow::Holder::handleAsyncUpdate()
{
    auto* job = jobs.getFirst();

    // A job appended while the current one runs only asks again: the current one is not started
    // (or counted) twice.
    if (job == nullptr || job->hasBeenLaunched())
        return;

    showCurrentJob();
    job->launch();
}

void ThreadWithQuasiModalProgressWindow::Holder::showCurrentJob()
{
    auto* job = jobs.getFirst();
    auto* o = getOverlayControl();

    if (job == nullptr || o == nullptr)
        return;

    if (countedJob != job)
    {
        // The jobs started so far count too: a job appended while another ran is part of the
        // total (the queue alone would show it as the last of one).
        countedJob = job;
        o->totalJobs = juce::jmax (o->totalJobs, o->doneJobs + jobs.size());
        o->progress = o->totalJobs > 0 ? (double) o->doneJobs / (double) o->totalJobs : 0.0;
        o->doneJobs += 1;
    }

    if (auto* cancel = job->getCancelButton())
        cancel->addListener (this);

    o->setDialog (&job->getAlertWindow());
}

void ThreadWithQuasiModalProgressWindow::Holder::onJobFinished()
{
    if (jobs.isEmpty())
        return;

    if (countedJob == jobs.getFirst())
        countedJob = nullptr;

    jobs.remove (0, true);

    if (! jobs.isEmpty())
    {
        sendToListeners (&Listener::nextJobStarting);
        requestNextJob();
        return;
    }

    onAllJobsDone();

    if (jobs.isEmpty())
        if (auto* o = getOverlayControl())
            o->resetJobCounts();
}

void ThreadWithQuasiModalProgressWindow::Holder::onAllJobsDone()
{
    sendToListeners (&Listener::allJobsFinished);

    if (auto* o = getOverlayControl())
        o->setDialog (nullptr);
}

void ThreadWithQuasiModalProgressWindow::Holder::cancelAllJobs()
{
    onAllJobsDone();

    if (auto* o = getOverlayControl())
        o->resetJobCounts();

    deleteAllJobs();
}

void ThreadWithQuasiModalProgressWindow::Holder::buttonClicked (juce::Button*)
{
    cancelAllJobs();
}

void ThreadWithQuasiModalProgressWindow::Holder::deleteAllJobs()
{
    countedJob = nullptr;

    // Out of the queue first: a job that goes must not find itself (or the others) queued.
    juce::OwnedArray<ThreadWithQuasiModalProgressWindow> going;
    going.swapWith (jobs);

    for (auto* job : going)
    {
        job->stopTimer();

        // Before the job's own destructor runs, so its run never sees a half-destroyed job.
        job->stopJobThread();
    }

    going.clear (true);
}
} // namespace ovra
