#pragma once

#include "jit/scopes/JitCallableObject.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace tumo
{
namespace jit
{

class RootClassData;

/** The built-in "Console" object: print(float|double|int), stop(int) and dump(). The functions
    run on the thread of the compiled code (the audio thread in a node) and there neither
    allocate nor lock: print and dump put the value, or a copy of the class data, into a bounded
    queue (a message is dropped and counted when it is full), and the message thread turns the
    queue into text for the global scope's log targets ("3\n" for print(3), the data table for
    dump). print returns its value. stop(condition) with a non-zero condition waits in the
    breakpoint handler while it is enabled. Owned by its global scope. */
class ConsoleFunctions : public JitCallableObject,
                         private juce::Timer
{
public:
    static constexpr int queueSize = 256;
    static constexpr int numDumpSlots = 4;

    explicit ConsoleFunctions (GlobalScope* scope);
    ~ConsoleFunctions() override;

    /** print float, double and int, stop and dump, in that order. */
    void registerAllObjectFunctions (GlobalScope* scope) override;

    /** Message thread: writes what the code queued to the log targets, in order. A timer calls
        it while a message manager exists. */
    void dispatchPendingMessages();

    /** Compiling thread: room for dumps of that class data, so that dump copies it without
        allocating. */
    void prepareDump (const RootClassData& data);

    int getNumDroppedMessages() const noexcept { return numDropped.load(); }

    // The routines compiled code calls (the object is the hidden first argument).
    static float printFloat (ConsoleFunctions* console, float value) noexcept;
    static double printDouble (ConsoleFunctions* console, double value) noexcept;
    static int printInt (ConsoleFunctions* console, int value) noexcept;
    static void stop (ConsoleFunctions* console, int condition);
    static void dump (ConsoleFunctions* console) noexcept;

private:
    enum class Kind
    {
        Float,
        Double,
        Int,
        Dump
    };

    struct Message
    {
        Kind kind = Kind::Int;
        double number = 0.0;
        int integer = 0;
        int dumpSlot = -1;
    };

    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        Message message;
    };

    enum SlotState
    {
        slotFree = 0,
        slotWriting,
        slotQueued,
        slotResizing
    };

    struct DumpSlot
    {
        std::atomic<int> state { slotFree };
        juce::HeapBlock<char> data;
        size_t capacity = 0;
        size_t size = 0;
        const RootClassData* source = nullptr;
    };

    void timerCallback() override { dispatchPendingMessages(); }

    /** Any thread: false (and nothing queued) when the queue is full. */
    bool push (const Message& m) noexcept;

    /** Message thread only. */
    bool pop (Message& m) noexcept;

    void post (const Message& m) noexcept;
    const RootClassData* findCurrentClassData() const noexcept;

    juce::WeakReference<GlobalScope> globalScope;
    Cell cells[queueSize];
    std::atomic<size_t> enqueuePosition { 0 };
    size_t dequeuePosition = 0;
    DumpSlot dumpSlots[numDumpSlots];
    std::atomic<int> numDropped { 0 };

    JUCE_DECLARE_NON_COPYABLE (ConsoleFunctions)
};

} // namespace jit
} // namespace tumo
