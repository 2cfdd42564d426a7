// The dialog with a worker thread on a real (virtual) display: its buttons driven through JUCE's
// button API, the task on its worker, the status line and the progress bar fed from the worker,
// its colours, and its teardown inside the plug-in editor (the worker stops before anything of
// the dialog goes).
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/editor/FrontendProcessorEditor.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "ui/look_and_feel/ComponentColours.h"
#include "ui/windows/DialogWindowWithBackgroundThread.h"
#include "ui/windows/ModalBaseWindow.h"

#include <atomic>
#include <memory>

namespace DialogWindowWithBackgroundThreadGuiTest
{
using ovra::DialogWindowWithBackgroundThread;
using ovra::test::pumpUntil;
using ovra::test::ScopedWindow;

/** What a test dialog's task did; outlives the dialog. */
struct TaskRecord
{
    std::atomic<int> runs { 0 };           // runTask entered
    std::atomic<int> returns { 0 };        // runTask left
    std::atomic<int> finished { 0 };       // taskFinished
    std::atomic<int> callbacks { 0 };      // finishCallback
    std::atomic<bool> sawStop { false };   // the task saw isStopRequested
    std::atomic<bool> returnedBeforeDestruction { false };
    std::atomic<bool> destroyed { false };
    juce::WaitableEvent release;           // lets a running task end on its own
    juce::WaitableEvent returned;          // signalled when runTask leaves
    juce::String threadName;
};

/** A task that waits until it is released or asked to stop; after a stop request it lingers a
    little (the dialog must wait for it) and may send one more status message. */
struct TestDialog : public DialogWindowWithBackgroundThread
{
    TestDialog (TaskRecord& r, bool withOk = true) : DialogWindowWithBackgroundThread ("Test Task"), record (r)
    {
        addBasicComponents (withOk);
    }

    ~TestDialog() override
    {
        record.returnedBeforeDestruction = record.runs.load() == record.returns.load();
        record.destroyed = true;
    }

    void runTask() override
    {
        // Before the count: the test reads the name once it sees the count.
        if (auto* t = juce::Thread::getCurrentThread())
            record.threadName = t->getThreadName();

        ++record.runs;

        showStatusMessage (firstMessage);
        progress = taskProgress;

        while (! isStopRequested())
        {
            if (record.release.wait (5))
                break;
        }

        if (isStopRequested())
        {
            record.sawStop = true;
            juce::Thread::sleep (lingerMs);

            if (messageWhileStopping.isNotEmpty())
                showStatusMessage (messageWhileStopping);
        }

        ++record.returns;
        record.returned.signal();
    }

    void taskFinished() override { ++record.finished; }
    bool canStartTask() override { return mayStart; }

    juce::TextButton* button (const juce::String& name)
    {
        for (auto* c : getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getName() == name)
                return b;

        return nullptr;
    }

    juce::String state() { return getTextEditor ("state")->getText(); }

    TaskRecord& record;
    bool mayStart = true;
    int lingerMs = 0;
    juce::String firstMessage = "working";
    juce::String messageWhileStopping;
    double taskProgress = 0.25;
};

struct TestWindow : public juce::Component,
                    public ovra::ModalBaseWindow
{
    TestWindow() { addAndMakeVisible (inner); }
    void resized() override { inner.setBounds (getLocalBounds()); }
    juce::Component inner;
};

/** A test dialog in a window of its own; shown by the test after it has set the dialog up. */
class DialogWithWorker : public ::testing::Test
{
protected:
    void show() { dialog->showInModalBaseWindow (&window.inner); }

    // The record first: the window deletes the dialog, which writes to it, when it goes.
    TaskRecord record;
    TestWindow window;
    ScopedWindow shown { window, 700, 500 };
    TestDialog* dialog = new TestDialog (record);
    juce::Component::SafePointer<juce::Component> watch { dialog };
};

TEST_F (DialogWithWorker, OkTwiceStartsOneWorkerAndTheEndedTaskFinishesAndCloses)
{
    dialog->finishCallback = [this] { ++record.callbacks; };
    show();

    EXPECT_EQ (dialog->stopTimeoutMs.load(), 6000);
    ASSERT_NE (dialog->button ("OK"), nullptr);
    dialog->button ("OK")->triggerClick();
    dialog->button ("OK")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return record.runs.load() == 1; }));
    ovra::test::runMessageLoopFor (50);
    EXPECT_EQ (record.runs.load(), 1) << "the second press is ignored while the worker exists";
    EXPECT_EQ (record.threadName, "Test Task") << "the worker is named after the dialog";

    // The status line and the progress bar follow the worker.
    EXPECT_TRUE (pumpUntil ([&] { return dialog->state() == "working"; }));
    EXPECT_TRUE (pumpUntil ([&] { return dialog->getDisplayedProgress() == 0.25; }));

    record.release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; })) << "the dialog closes after the task";
    EXPECT_EQ (record.finished.load(), 1);
    EXPECT_EQ (record.callbacks.load(), 1);
    EXPECT_TRUE (record.returnedBeforeDestruction.load());
    EXPECT_EQ (window.getModalComponent(), nullptr);
}

TEST_F (DialogWithWorker, CancelWhileTheTaskRunsClosesAtOnceAndWaitsForTheWorker)
{
    dialog->lingerMs = 150; // the worker takes a while to react
    show();

    dialog->button ("OK")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return record.runs.load() == 1; }));

    auto* cancel = dialog->button ("Cancel");
    cancel->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }));

    // Closed in the click itself: by then the worker had returned.
    EXPECT_TRUE (record.sawStop.load());
    EXPECT_EQ (record.returns.load(), 1);
    EXPECT_TRUE (record.returnedBeforeDestruction.load());
    EXPECT_EQ (record.finished.load(), 0) << "a cancelled task does not finish";
    EXPECT_EQ (window.getModalComponent(), nullptr);
}

TEST_F (DialogWithWorker, CancelWithoutAWorkerAndOkThatMayNotStart)
{
    dialog->mayStart = false;
    show();

    dialog->button ("OK")->triggerClick();
    ovra::test::runMessageLoopFor (50);
    EXPECT_NE (watch, nullptr) << "canStartTask false keeps the dialog open";
    EXPECT_EQ (dialog->getWorker(), nullptr);
    EXPECT_EQ (record.runs.load(), 0);

    dialog->button ("Cancel")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }));
    EXPECT_EQ (record.runs.load(), 0);

    // Without an OK button only Cancel is added.
    TaskRecord other;
    TestDialog noOk (other, false);
    EXPECT_EQ (noOk.button ("OK"), nullptr);
    EXPECT_NE (noOk.button ("Cancel"), nullptr);
}

TEST_F (DialogWithWorker, StopTaskAndKeepDialogLeavesItOpenAndOkStartsANewWorker)
{
    show();

    // Before any worker it changes nothing: a later task still finishes.
    dialog->stopTaskAndKeepDialog();
    EXPECT_FALSE (dialog->isStopRequested());

    dialog->button ("OK")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return record.runs.load() == 1; }));
    dialog->stopTaskAndKeepDialog();
    ASSERT_TRUE (pumpUntil ([&] { return dialog->getWorker() == nullptr; }));
    ovra::test::runMessageLoopFor (50);
    EXPECT_NE (watch, nullptr);
    EXPECT_EQ (record.finished.load(), 0);
    EXPECT_TRUE (record.sawStop.load());

    dialog->button ("OK")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return record.runs.load() == 2; })) << "OK starts a new worker";
    record.release.signal();
    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }));
    EXPECT_EQ (record.finished.load(), 1);
}

TEST_F (DialogWithWorker, AStatusMessageWhileTheWorkerStopsIsDroppedWithoutDeadlock)
{
    dialog->messageWhileStopping = "too late";
    show();

    dialog->button ("OK")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return dialog->state() == "working"; }));

    // The message thread is busy (it waits for the worker) while the worker sends a message: the
    // worker does not wait for the message thread.
    dialog->stopTaskAndKeepDialog();
    EXPECT_TRUE (record.returned.wait (ovra::test::defaultWaitMilliseconds)) << "the worker hung on the message thread";
    ASSERT_TRUE (pumpUntil ([&] { return dialog->getWorker() == nullptr; }));
    EXPECT_EQ (dialog->state(), "working") << "the message sent while stopping is dropped";

    // From the message thread (no worker) the message is shown at once.
    dialog->showStatusMessage ("idle");
    EXPECT_EQ (dialog->state(), "idle");

    // Deleting it while the worker runs and sends a message on its way out: no deadlock either.
    dialog->button ("OK")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return record.runs.load() == 2; }));
    dialog->destroy();
    EXPECT_EQ (watch, nullptr);
    EXPECT_EQ (record.returns.load(), 2);
    EXPECT_TRUE (record.returnedBeforeDestruction.load());
}

TEST (DialogWindowWithBackgroundThread, ADialogShownNowhereStopsItsWorkerBeforeItGoes)
{
    TaskRecord record;
    auto* dialog = new TestDialog (record);
    dialog->lingerMs = 50;
    juce::Component::SafePointer<juce::Component> watch (dialog);

    dialog->button ("OK")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return record.runs.load() == 1; }));
    dialog->button ("Cancel")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return watch == nullptr; }));
    EXPECT_TRUE (record.returnedBeforeDestruction.load());
}

TEST (DialogWindowWithBackgroundThread, ChildrenCarryTheFiveComponentColoursAndTheWindowIsDark)
{
    TaskRecord record;
    TestDialog dialog (record);

    EXPECT_EQ (dialog.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff222222));
    EXPECT_EQ (dialog.findColour (juce::AlertWindow::textColourId), juce::Colour (0xffffffff));
    ASSERT_NE (dialog.getTextEditor ("state"), nullptr);
    EXPECT_TRUE (dialog.getTextEditor ("state")->isReadOnly());

    const std::pair<int, juce::uint32> colours[] = {
        { ovra::backgroundColourId, 0x00000000 },
        { ovra::itemColourId, 0x66333333 },
        { ovra::itemColour2Id, 0xfb111111 },
        { ovra::outlineColourId, 0x4cffffff },
        { ovra::textColourId, 0xffffffff },
    };

    int checked = 0;
    std::function<void (juce::Component&)> check = [&] (juce::Component& c) {
        for (const auto& [id, argb] : colours)
        {
            EXPECT_TRUE (c.isColourSpecified (id)) << c.getName() << " " << juce::String::toHexString (id);
            EXPECT_EQ (c.findColour (id).getARGB(), argb) << c.getName();
        }

        ++checked;

        for (auto* child : c.getChildren())
            check (*child);
    };

    int progressBars = 0, buttons = 0;

    for (auto* child : dialog.getChildren())
    {
        check (*child);
        progressBars += dynamic_cast<juce::ProgressBar*> (child) != nullptr ? 1 : 0;
        buttons += dynamic_cast<juce::TextButton*> (child) != nullptr ? 1 : 0;
    }

    EXPECT_EQ (progressBars, 1);
    EXPECT_EQ (buttons, 2);
    EXPECT_GE (checked, 4) << "status line, progress bar and two buttons at least";
}

TEST (DialogWindowWithBackgroundThread, InsideTheEditorItIsCentredAndTheEditorsDeletionStopsTheWorkerFirst)
{
    ovra::test::ScopedHome home;
    std::unique_ptr<ovra::FrontendProcessor> p (ovra::createFrontendProcessorFromEmbeddedData());
    p->setInterfaceSize (640, 420);
    p->setGlobalScaleFactor (1.0, juce::dontSendNotification);

    auto editor = std::make_unique<ovra::FrontendProcessorEditor> (*p);
    editor->setGlobalScaleFactor (1.0f);
    ScopedWindow shown (*editor, editor->getWidth(), editor->getHeight());

    TaskRecord record;
    auto* dialog = new TestDialog (record);
    dialog->firstMessage = "Extracting Orvenilde3_Samples.zt1 ...";
    dialog->taskProgress = 0.4;
    dialog->lingerMs = 100;
    juce::Component::SafePointer<juce::Component> watch (dialog);
    dialog->showInModalBaseWindow (editor->getContainer());

    EXPECT_EQ (editor->getModalComponent(), dialog) << "its one quasi-modal popup";
    EXPECT_EQ (dialog->getParentComponent(), editor.get());
    EXPECT_EQ (dialog->getBounds().getCentre(), editor->getLocalBounds().getCentre());
    EXPECT_TRUE (dialog->isShownQuasiModally());

    dialog->button ("OK")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return dialog->state() == dialog->firstMessage && dialog->getDisplayedProgress() == 0.4; }));
    ovra::test::runMessageLoopFor (700); // the progress bar moves towards its value step by step

    const auto png = ovra::test::screenshotFile ("dialog_with_background_thread_over_editor");
    EXPECT_TRUE (shown.saveScreenshot (png)) << png.getFullPathName();

    editor.reset();
    EXPECT_EQ (watch, nullptr);
    EXPECT_TRUE (record.destroyed.load());
    EXPECT_TRUE (record.sawStop.load());
    EXPECT_TRUE (record.returnedBeforeDestruction.load()) << "the worker stopped before the dialog was destroyed";
    EXPECT_EQ (record.finished.load(), 0);
}
} // namespace DialogWindowWithBackgroundThreadGuiTest
