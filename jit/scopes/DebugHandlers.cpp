/*
 * Gives compiled code the host's buffers by id and lets that code pause at a breakpoint with its
 * variables on show. A pause is a handshake: stop clears the flags, posts an async update and
 * polls on the code's thread, while resume or abort sets a flag from the message thread. The row
 * table fills from the front as symbols are asked for and is emptied by shouldAbort.
 */
#include "jit/scopes/DebugHandlers.h"

namespace tumo
{
namespace jit
{

// Index 2 gives "Table2" for a table and "AudioFile2" otherwise.
Identifier BufferHandler::getBufferId (int index, bool isTable)
{
    return Identifier ((isTable ? "Table" : "AudioFile") + juce::String (index));
}

// A linear search in which the first match wins, so b is ignored for a known id. An unknown id
// stores b and is found by the next call.
TypedValue BufferHandler::getData (const Identifier& id, const TypedValue& b)
{
    for (auto* e : entries)
        if (e->id == id)
            return TypedValue (e->block.toBlock());

    auto* e = entries.add (new Entry());
    e->id = id;
    e->block = b;
    e->createdOnDemand = true;
    return TypedValue (e->block.toBlock());
}

// The switch looks at the type of the stored value, so the row needs its typed value before this
// address is taken.
void* BreakpointHandler::Entry::getWriteAddress()
{
    switch (value.getType())
    {
        case Types::Pointer:
            return value.getPointer();
        case Types::Integer:
        case Types::Float:
        case Types::Double:
            return value.getValueAddress();
        default:
            return &value;
    }
}

BreakpointHandler::BreakpointHandler() = default;

BreakpointHandler::~BreakpointHandler()
{
    // A callback still queued would otherwise reach a handler that is already destroyed.
    cancelPendingUpdate();
}

void BreakpointHandler::addListener (Listener* l)
{
    for (auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void BreakpointHandler::removeListener (Listener* l)
{
    // Backwards, so a removal does not shift entries still to be visited.
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
}

void BreakpointHandler::handleAsyncUpdate()
{
    // Read once, so the listeners of one round get the same state.
    const auto state = canRun.load() != 0;

    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners.getReference (i).get())
            l->breakpointWasHit (*this, state);
}

bool BreakpointHandler::stop()
{
    if (! enabled)
        return true;

    if (juce::MessageManager::existsAndIsCurrentThread())
        return false;

    canRun.store (0);
    // Cleared before the update is posted; cleared later, it could wipe out a quick resume and
    // leave the loop waiting.
    resumed.store (0);
    triggerAsyncUpdate();

    const auto start = juce::Time::getMillisecondCounterHiRes();

    // An abort also ends the wait and stays pending, so later stops fall through until shouldAbort
    // takes it.
    while (abortRequested.load() == 0 && resumed.load() == 0)
        juce::Thread::sleep (100);

    // Only this thread writes the sum; readers take it whole.
    pausedMilliseconds.store (pausedMilliseconds.load() + juce::Time::getMillisecondCounterHiRes() - start);
    return true;
}

void BreakpointHandler::resume()
{
    if (abortRequested.load() != 0)
        return;

    canRun.store (1);
    resumed.store (1);
    triggerAsyncUpdate();
}

void BreakpointHandler::abort()
{
    abortRequested.store (1);
}

bool BreakpointHandler::shouldAbort()
{
    // The exchange reads and clears in one step, so one request is reported once.
    const auto wasRequested = abortRequested.exchange (0) != 0;

    for (auto& r : rows)
        r.used = false;

    numUsedRows = 0;
    return wasRequested;
}

BreakpointHandler::Entry* BreakpointHandler::getEntryForSymbol (const TypedSymbol& s)
{
    // Rows fill from the front and are emptied together, so the first unused row proves that the
    // id is not further on. With a and b stored, asking for c fills row 2 and raises the count to
    // 3.
    for (auto& r : rows)
    {
        if (r.used && r.symbol.id == s.id)
            return &r;

        if (! r.used)
        {
            r.used = true;
            ++numUsedRows;
            r.symbol = s;
            r.kind = 1;

            switch (s.typeInfo.type)
            {
                case Types::Integer: r.value = TypedValue (0); break;
                case Types::Float:   r.value = TypedValue (0.0f); break;
                case Types::Double:  r.value = TypedValue (0.0); break;
                case Types::Pointer: r.value = TypedValue (nullptr, 0); break;
                default:             r.value = TypedValue (block()); break;
            }

            return &r;
        }
    }

    return nullptr;
}

} // namespace jit
} // namespace tumo
