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

    triggerAsyncUpdate();
}

void MainController::CodeHandler::clearConsole() noexcept
{
    clearRequested.store (true);
    triggerAsyncUpdate();
}
} // namespace ovra
