#pragma once

#include "vq_core/main/MainController.h"
#include "vq_core/notification/queues/BoundedMultiProducerQueue.h"
#include "vq_core/notification/updaters/LockfreeAsyncUpdater.h"
#include "vq_core/threading/Dispatchable.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>

namespace ovra
{
class Processor;

/** The main controller's console: engine and script messages wait in a bounded lock-free queue
    for a console view, together with the document such a view shows. Any thread (the audio thread
    included) may write without blocking or allocating; once the queue holds its capacity, further
    messages are dropped and counted, so a runaway writer cannot grow the engine's memory.

    The message thread drains the queue (the asynchronous update, every 30 ms): each message is
    appended to the console document and, since no console view shows that document yet, also
    written to juce::Logger (standard error unless a logger is set), so that failures reach the
    user. Dropped messages are reported once the queue has room again. */
class MainController::CodeHandler : public Dispatchable,
                                    public LockfreeAsyncUpdater
{
public:
    static constexpr int queueCapacity = 8192;

    enum MessageKind
    {
        Normal = 1
    };

    struct ConsoleMessage
    {
        int kind = Normal;
        juce::WeakReference<Dispatchable> processor;
        juce::String text;
    };

    explicit CodeHandler (MainController& mc);
    ~CodeHandler() override;

    /** Any thread; never blocks. A message that finds the queue full is dropped and counted. */
    void writeToConsole (const juce::String& text, int kind = Normal, const Processor* p = nullptr) noexcept;

    /** Any thread: asks the view to empty itself. */
    void clearConsole() noexcept;

    bool isClearRequested() const noexcept { return clearRequested.load(); }

    int getNumQueuedMessages() const noexcept { return messages.size(); }
    int getNumDroppedMessages() const noexcept { return numDropped.load(); }

    /** Message thread: takes the oldest queued message out (what a view would do). */
    bool popMessage (ConsoleMessage& m) { return messages.pop (m); }

    juce::CodeDocument& getConsoleData() noexcept { return consoleDoc; }

    /** Message thread: moves every queued message into the document and the log, honouring a
        clear request first. The asynchronous update calls it. */
    void drain();

    /** The text a message is shown and logged with: the writing processor's id first, if any. */
    static juce::String getDisplayText (const ConsoleMessage& m);

    /** The document keeps at most this many lines; older ones are removed. */
    static constexpr int maxDocumentLines = 2000;

    void handleAsyncUpdate() override { drain(); }

private:
    BoundedMultiProducerQueue<ConsoleMessage> messages { queueCapacity };
    std::atomic<int> numDropped { 0 };
    int numDroppedReported = 0;
    std::atomic<bool> clearRequested { false };
    juce::CodeDocument consoleDoc;
    MainController& mc;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CodeHandler)
};
} // namespace ovra
