#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** The one way the engine reaches the system clipboard. Tests and headless hosts install a
    Handler that keeps the text; without one JUCE's SystemClipboard is used. Writes always happen
    on the message thread: a caller on any other thread posts them there, so no thread but the
    message thread ever touches the platform clipboard. */
namespace Clipboard
{
class Handler
{
public:
    virtual ~Handler() = default;

    /** Message thread. */
    virtual void copyText (const juce::String& text) = 0;

    /** The thread that asks. */
    virtual juce::String getText() = 0;
};

/** Installs a handler for the whole process (nullptr: the system clipboard again). The handler
    must outlive every copy that may still be posted. */
void setHandler (Handler* newHandler) noexcept;
Handler* getHandler() noexcept;

struct ScopedHandler
{
    explicit ScopedHandler (Handler& h) noexcept : previous (getHandler()) { setHandler (&h); }
    ~ScopedHandler() { setHandler (previous); }

    Handler* previous;
};

/** Puts the text on the clipboard: at once on the message thread, else posted there (dropped
    when there is no message manager). */
void copyText (const juce::String& text);

juce::String getText();
} // namespace Clipboard

} // namespace ovra
