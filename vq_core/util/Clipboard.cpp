/*
 * Sends clipboard access through one process-wide handler pointer, or to the system clipboard
 * while it is null; copyText() moves to the message thread before copyNow() runs.
 */
#include "vq_core/util/Clipboard.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace ovra::Clipboard
{
namespace
{
std::atomic<Handler*> handler { nullptr };

void copyNow (const juce::String& text)
{
    // Read when the copy runs, not when it was posted, so a handler installed in between receives
    // the text.
    if (auto* h = handler.load())
        h->copyText (text);
    else
        juce::SystemClipboard::copyTextToClipboard (text);
}
} // namespace

void setHandler (Handler* newHandler) noexcept { handler.store (newHandler); }
Handler* getHandler() noexcept { return handler.load(); }

void copyText (const juce::String& text)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr)
        return;

    if (mm->isThisTheMessageThread())
        copyNow (text);
    else
        juce::MessageManager::callAsync ([text] { copyNow (text); });
}

juce::String getText()
{
    if (auto* h = handler.load())
        return h->getText();

    return juce::SystemClipboard::getTextFromClipboard();
}
} // namespace ovra::Clipboard
