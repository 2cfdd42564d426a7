/*
 * Carries console messages from the writing threads to the console document and the log.
 * writeToConsole queues a message and triggers an update, whose drain() empties the queue on the
 * message thread. Clear requests and the drop count travel beside the queue as atomics.
 */
#include "vq_core/main/CodeHandler.h"

#include "vq_core/processor/Processor.h"

namespace ovra
{
MainController::CodeHandler::CodeHandler (MainController& m) : mc (m)
{
    consoleDoc.clearUndoHistory();
    juce::ignoreUnused (mc);
}

MainController::CodeHandler::~CodeHandler()
{
    // Comes first so that no pending update calls drain() while the members are being destroyed.
    cancelPendingUpdate();

    // Queued messages hold processor references; they go with the console.
    ConsoleMessage m;
    while (messages.pop (m))
        m = ConsoleMessage();
}

void MainController::CodeHandler::writeToConsole (const juce::String& text, int kind, const Processor* p) noexcept
{
    ConsoleMessage m;
    m.kind = kind;
    m.processor = const_cast<Processor*> (p);
    m.text = text;

    if (! messages.push (m))
        numDropped.fetch_add (1);

    // Triggered after a failed push too, so that the drop gets reported.
    triggerAsyncUpdate();
}

juce::String MainController::CodeHandler::getDisplayText (const ConsoleMessage& m)
{
    if (auto* p = dynamic_cast<Processor*> (m.processor.get()))
        return p->getId() + ": " + m.text;

    return m.text;
}

void MainController::CodeHandler::drain()
{
    // Only the document is emptied: messages still queued, even those written before the request,
    // are appended below.
    if (clearRequested.exchange (false))
        consoleDoc.replaceAllContent ({});

    juce::String added;
    ConsoleMessage m;

    auto log = [&added] (const juce::String& text) {
        added << text << "\n";
        juce::Logger::writeToLog (text);
    };

    while (messages.pop (m))
    {
        log (getDisplayText (m));
        m = ConsoleMessage();
    }

    // numDropped only grows, so the difference is what is new: 5 dropped with 3 already reported
    // logs 2.
    if (const int dropped = numDropped.load(); dropped != numDroppedReported)
    {
        log (juce::String (dropped - numDroppedReported) + " console messages were dropped: more than "
             + juce::String (queueCapacity) + " were waiting.");
        numDroppedReported = dropped;
    }

    if (added.isEmpty())
        return;

    consoleDoc.insertText (consoleDoc.getNumCharacters(), added);

    // With 2003 lines the excess is 3, and everything before the start of line index 3 goes, which
    // removes the three oldest lines.
    if (const int excess = consoleDoc.getNumLines() - maxDocumentLines; excess > 0)
        consoleDoc.deleteSection (0, juce::CodeDocument::Position (consoleDoc, excess, 0).getPosition());

    // Otherwise the undo history would gather the edits of each drain and hold on to removed text.
    consoleDoc.clearUndoHistory();
}

void MainController::CodeHandler::clearConsole() noexcept
{
    clearRequested.store (true);
    triggerAsyncUpdate();
}
} // namespace ovra
