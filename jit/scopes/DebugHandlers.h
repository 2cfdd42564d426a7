#pragma once

#include "jit/types/TypedSymbol.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace tumo
{
namespace jit
{

/** A log target for compile and console messages; held weakly by the global scope. */
struct DebugHandler
{
    virtual ~DebugHandler() { masterReference.clear(); }
    virtual void logMessage (const juce::String& text) = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DebugHandler)
};

/** The host's tables and audio files that compiled code reads as blocks. The first block
    registered for an id stays: a host registers data that stays valid while code uses it. */
class BufferHandler
{
public:
    struct Entry
    {
        juce::String text;
        Identifier id;
        TypedValue block;
        bool createdOnDemand = false;
        int reserved0 = 0;
        int reserved1 = 0;
    };

    virtual ~BufferHandler() = default;

    /** A host registers its buffers here (through getData); the base registers none. */
    virtual void registerExternalItems() {}

    /** "Table" or "AudioFile" followed by the index. */
    static Identifier getBufferId (int index, bool isTable);

    /** The block registered for the id; an unknown id registers the given block first. */
    TypedValue getData (const Identifier& id, const TypedValue& block);

    /** Lets the host register its buffers again; entries registered before stay. */
    void reset() { registerExternalItems(); }

    int getNumEntries() const { return entries.size(); }

private:
    juce::OwnedArray<Entry> entries;
};

/** Lets compiled code pause itself at a breakpoint and show its variables. The code's thread
    waits in stop (in steps of 100 ms) until the message thread resumes or aborts it; listeners
    learn the state on the message thread. Only the three atomic flags are shared between the
    threads; the rows are read by the debugger while the code waits. */
class BreakpointHandler : public juce::AsyncUpdater
{
public:
    static constexpr int numRows = 128;

    struct Entry
    {
        TypedSymbol symbol { QualifiedId::null(), TypeDesc (Types::Void) };
        TypedValue value;
        int kind = 0;
        bool flag = false;
        bool used = false;

        /** Where compiled code writes the value: the pointer of a pointer value, the number
            inside the value for int, float and double, else the value record itself. */
        void* getWriteAddress();
    };

    struct Listener
    {
        virtual ~Listener() { masterReference.clear(); }
        virtual void breakpointWasHit (BreakpointHandler& handler, bool canRun) = 0;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    BreakpointHandler();
    ~BreakpointHandler() override;

    void addListener (Listener* l);
    void removeListener (Listener* l);

    /** On the code's thread: with the handler enabled, tells the listeners and waits until
        resume or abort; disabled, returns at once. On the message thread it returns at once
        and answers false: a resume needs that thread, so waiting there would never end. */
    bool stop();

    /** On the message thread: lets the waiting code go on, unless an abort is pending. */
    void resume();

    /** On the message thread: releases the waiting code for good; resume is refused until
        shouldAbort has taken the request. */
    void abort();

    /** Takes and clears the abort request and empties the table. */
    bool shouldAbort();

    /** The row for a variable: the one already holding its id, else the first unused one (then
        filled with the symbol, kind 1 and a zero value of its type); null when all rows hold
        other symbols. */
    Entry* getEntryForSymbol (const TypedSymbol& s);

    int getNumUsedRows() const noexcept { return numUsedRows; }
    const Entry& getRow (int index) const { return rows[index]; }
    bool canRunNow() const noexcept { return canRun.load() != 0; }

    /** How long code has waited in stop altogether, in milliseconds (a run's timing leaves it out). */
    double getPausedMilliseconds() const noexcept { return pausedMilliseconds.load(); }

    bool enabled = false;
    int lineNumber = 0;

private:
    void handleAsyncUpdate() override;

    Entry rows[numRows];
    int numUsedRows = 0;
    juce::Array<juce::WeakReference<Listener>> listeners;
    std::atomic<uint8_t> abortRequested { 0 };
    std::atomic<uint8_t> canRun { 1 };
    std::atomic<uint8_t> resumed { 0 };
    std::atomic<double> pausedMilliseconds { 0.0 };

    JUCE_DECLARE_NON_COPYABLE (BreakpointHandler)
};

} // namespace jit
} // namespace tumo
