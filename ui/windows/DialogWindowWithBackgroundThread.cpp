#include "ui/windows/DialogWindowWithBackgroundThread.h"

#include "ui/look_and_feel/ComponentColours.h"
#include "ui/look_and_feel/DefaultLookAndFeel.h"

namespace ovra
{
namespace
{
// The progress bar polls at this rate; the copy follows it.
constexpr int progressCopyIntervalMs = 30;
constexpr int unfocusDelayMs = 200;
} // namespace

DialogWindowWithBackgroundThread::LoadingThread::LoadingThread (DialogWindowWithBackgroundThread& d)
    : juce::Thread (d.getName()), dialog (d)
{
}

void DialogWindowWithBackgroundThread::LoadingThread::run()
{
    dialog.runTask();
    dialog.triggerAsyncUpdate();
}

DialogWindowWithBackgroundThread::DialogWindowWithBackgroundThread (const juce::String& title)
    : juce::AlertWindow (title, juce::String(), juce::MessageBoxIconType::NoIcon)
{
    lookAndFeel = createDefaultLookAndFeel();
    setLookAndFeel (lookAndFeel.get());

    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff222222));
    setColour (juce::AlertWindow::textColourId, juce::Colours::white);

    focusReleaser.startTimer (unfocusDelayMs);
}

DialogWindowWithBackgroundThread::~DialogWindowWithBackgroundThread()
{
    stopWorker();
    progressCopier.stopTimer();
    focusReleaser.stopTimer();
    finishCallback = nullptr;

    // The children keep no reference to the look-and-feel that goes with the dialog.
    setLookAndFeel (nullptr);
    lookAndFeel.reset();
}

void DialogWindowWithBackgroundThread::addBasicComponents (bool addOkButton)
{
    addTextEditor ("state", juce::String(), "Status", false);
    getTextEditor ("state")->setReadOnly (true);

    addProgressBarComponent (shownProgress);
    progressCopier.startTimer (progressCopyIntervalMs);

    if (addOkButton)
        addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));

    addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    for (auto* child : getChildren())
    {
        setDefaultColours (*child, true);

        // The dialog decides what its buttons do: JUCE's own click action would end a modal state
        // the dialog may be in, whatever the button.
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
        {
            b->onClick = nullptr;
            b->addListener (this);
        }
    }
}

void DialogWindowWithBackgroundThread::showStatusMessage (const juce::String& message)
{
    // On behalf of the worker the attempt gives up once the worker is asked to stop, so a stopping
    // worker never waits for the message thread that waits for it.
    auto* w = worker.get();
    const bool onWorker = w != nullptr && juce::Thread::getCurrentThread() == w;
    const juce::MessageManagerLock mml (onWorker ? w : nullptr);

    if (! mml.lockWasGained())
        return;

    if (auto* editor = getTextEditor ("state"))
        editor->setText (message, juce::dontSendNotification);
}

void DialogWindowWithBackgroundThread::startTaskThread()
{
    stopWorker();
    worker = std::make_unique<LoadingThread> (*this);
    worker->startThread();
}

bool DialogWindowWithBackgroundThread::isStopRequested() const
{
    return worker != nullptr && worker->threadShouldExit();
}

void DialogWindowWithBackgroundThread::stopTaskAndKeepDialog()
{
    // Without a worker there is nothing to stop: a later task must still finish as usual.
    if (worker == nullptr)
        return;

    keepDialogAfterStop.store (true);
    worker->signalThreadShouldExit();
}

void DialogWindowWithBackgroundThread::stopWorker()
{
    if (worker == nullptr)
        return;

    worker->stopThread (stopTimeoutMs.load());
    worker.reset();
}

void DialogWindowWithBackgroundThread::prepareForDeletion()
{
    stopWorker();
}

void DialogWindowWithBackgroundThread::buttonClicked (juce::Button* b)
{
    const auto name = b->getName();

    if (name == "OK")
    {
        if (! canStartTask() || worker != nullptr)
            return;

        worker = std::make_unique<LoadingThread> (*this);
        worker->startThread();
        return;
    }

    if (name == "Cancel")
    {
        if (worker != nullptr)
        {
            worker->signalThreadShouldExit();
            worker->notify();
        }

        // Closes at once; the worker is stopped before the dialog goes.
        destroy();
        return;
    }

    extraButtonClicked (name);
}

void DialogWindowWithBackgroundThread::handleAsyncUpdate()
{
    if (keepDialogAfterStop.exchange (false))
    {
        stopWorker();
        return;
    }

    taskFinished();

    if (finishCallback)
        finishCallback();

    destroy();
}
} // namespace ovra
