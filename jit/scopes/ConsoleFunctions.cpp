/*
 * Builds the signatures through which compiled code reaches a host object, then implements the
 * console's routines on top of them. Print routines post a small message by value, while dump
 * copies the class data into a slot and posts only its index. Dispatch pops messages, makes text
 * and frees the slots. Cell sequence numbers and slot states are the only hand-over between
 * threads, so each must change after the data it guards. A dump needs an earlier prepareDump call
 * that made its slots large enough.
 */
#include "jit/scopes/ConsoleFunctions.h"

#include "jit/scopes/ClassScope.h"
#include "jit/scopes/GlobalScope.h"

#include <cstring>

namespace tumo
{
namespace jit
{

JitCallableObject::~JitCallableObject()
{
    // Weak references to this object turn null here, after the derived destructor has already run.
    masterReference.clear();
}

// Returns a new signature that the caller must pass on, as registerAllObjectFunctions does with
// addFunction. The function pointer is still to be set by the caller.
FunctionSignature* JitCallableObject::createMemberFunction (Types::ID returnType, const Identifier& name, const juce::Array<Types::ID>& argumentTypes)
{
    auto* f = new FunctionSignature();
    f->id = classSymbol.getChildId (name);
    f->objectPointer = this;
    f->codeToInsert = objectName + "." + name.toString() + "()";
    f->returnType = TypeDesc (returnType);

    for (int i = 0; i < argumentTypes.size(); ++i)
        f->args.add (f->addArgs (i, argumentTypes[i]));

    return f;
}

// ConsoleFunctions -----------------------------------------------------------------------------

ConsoleFunctions::ConsoleFunctions (GlobalScope* scope)
    : JitCallableObject (QualifiedId::fromString ("Console")), globalScope (scope)
{
    registeredScope = scope;

    // Cell i starts with sequence i, which marks it free for the producer that claims position i.
    for (size_t i = 0; i < static_cast<size_t> (queueSize); ++i)
        cells[i].sequence.store (i, std::memory_order_relaxed);

    registerAllObjectFunctions (scope);

    // Without a message manager no timer runs, so queued messages stay until
    // dispatchPendingMessages is called directly.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (20);
}

ConsoleFunctions::~ConsoleFunctions()
{
    // The timer callback reads the cells and slots, so it has to end before they are destroyed.
    stopTimer();
}

void ConsoleFunctions::registerAllObjectFunctions (GlobalScope*)
{
    struct Row
    {
        Types::ID returnType;
        const char* name;
        juce::Array<Types::ID> args;
        void* routine;
        const char* description;
        const char* argumentName;
    };

    // The casts to void* drop the routines' types, so the compiler cannot check a row: its return
    // and argument types must match the routine by hand. The three print rows differ only in these
    // types.
    const Row rows[] = {
        { Types::Float, "print", { Types::Float }, reinterpret_cast<void*> (&ConsoleFunctions::printFloat), "prints a float value to the console", "value" },
        { Types::Double, "print", { Types::Double }, reinterpret_cast<void*> (&ConsoleFunctions::printDouble), "prints a double value to the console", "value" },
        { Types::Integer, "print", { Types::Integer }, reinterpret_cast<void*> (&ConsoleFunctions::printInt), "prints a integer value to the console", "value" },
        { Types::Void, "stop", { Types::Integer }, reinterpret_cast<void*> (&ConsoleFunctions::stop), "Breaks the execution if condition is true and dumps all variables", "condition" },
        { Types::Void, "dump", {}, reinterpret_cast<void*> (&ConsoleFunctions::dump), "Dumps the current state of the class data", nullptr },
    };

    for (const auto& r : rows)
    {
        auto* f = createMemberFunction (r.returnType, r.name, r.args);
        f->functionPointer = r.routine;
        addFunction (f);

        juce::StringArray names;

        if (r.argumentName != nullptr)
            names.add (r.argumentName);

        setDescription (r.description, names);
    }
}

// The queue: a bounded multi-producer, single-consumer ring of cells, each with a sequence
// number that says whose turn it is. Producers claim a position with one compare-and-swap.

bool ConsoleFunctions::push (const Message& m) noexcept
{
    auto position = enqueuePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& cell = cells[position % static_cast<size_t> (queueSize)];
        const auto sequence = cell.sequence.load (std::memory_order_acquire);
        // Position 256 maps to cell 0. While message 0 is unread that cell holds 1, so the
        // difference is -255 and the queue is full; once it is popped the cell holds 256 and the
        // difference is 0.
        const auto difference = static_cast<intptr_t> (sequence) - static_cast<intptr_t> (position);

        if (difference == 0)
        {
            // A failed exchange loads the current value into position, so the next round tries
            // that one.
            if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                cell.message = m;
                // The release store comes after the message is written, so a consumer that sees
                // position + 1 also sees the whole message.
                cell.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            return false;
        }
        else
        {
            // Another producer has already claimed this position.
            position = enqueuePosition.load (std::memory_order_relaxed);
        }
    }
}

bool ConsoleFunctions::pop (Message& m) noexcept
{
    auto& cell = cells[dequeuePosition % static_cast<size_t> (queueSize)];
    const auto sequence = cell.sequence.load (std::memory_order_acquire);

    // A cell that is claimed but not yet written also ends the search, even if later cells are
    // ready; this keeps messages in order of their positions.
    if (static_cast<intptr_t> (sequence) - static_cast<intptr_t> (dequeuePosition + 1) < 0)
        return false;

    m = cell.message;
    // Hands the cell to the producer one lap later: popping position 3 stores 259, and 259 % 256
    // is cell 3 again.
    cell.sequence.store (dequeuePosition + static_cast<size_t> (queueSize), std::memory_order_release);
    ++dequeuePosition;
    return true;
}

void ConsoleFunctions::post (const Message& m) noexcept
{
    if (! push (m))
        numDropped.fetch_add (1);
}

float ConsoleFunctions::printFloat (ConsoleFunctions* console, float value) noexcept
{
    if (console != nullptr)
    {
        Message m;
        m.kind = Kind::Float;
        m.number = value;
        console->post (m);
    }

    return value;
}

double ConsoleFunctions::printDouble (ConsoleFunctions* console, double value) noexcept
{
    if (console != nullptr)
    {
        Message m;
        m.kind = Kind::Double;
        m.number = value;
        console->post (m);
    }

    return value;
}

int ConsoleFunctions::printInt (ConsoleFunctions* console, int value) noexcept
{
    if (console != nullptr)
    {
        Message m;
        m.kind = Kind::Int;
        m.integer = value;
        console->post (m);
    }

    return value;
}

void ConsoleFunctions::stop (ConsoleFunctions* console, int condition)
{
    if (condition == 0 || console == nullptr)
        return;

    // This message goes straight to the log, not through the queue.
    if (auto* g = console->globalScope.get())
        if (! g->getBreakpointHandler().stop())
            g->logMessage ("Breakpoint ignored on the message thread\n");
}

const RootClassData* ConsoleFunctions::findCurrentClassData() const noexcept
{
    auto* g = globalScope.get();

    if (g == nullptr)
        return nullptr;

    BaseScope* s = g->getCurrentClassScope();

    // Climbs to the scope directly below the global one, because a nested class scope has no data
    // table of its own.
    while (s != nullptr && s->getParent() != nullptr && s->getParent()->getScopeType() != BaseScope::Global)
        s = s->getParent();

    auto* cs = dynamic_cast<ClassScope*> (s);
    return cs != nullptr ? cs->getOwnRootData() : nullptr;
}

void ConsoleFunctions::dump (ConsoleFunctions* console) noexcept
{
    if (console == nullptr)
        return;

    auto* data = console->findCurrentClassData();

    if (data == nullptr)
        return;

    const auto size = static_cast<size_t> (data->getAllocatedSize());

    for (int i = 0; i < numDumpSlots; ++i)
    {
        auto& slot = console->dumpSlots[i];
        int expected = slotFree;

        // Claiming the slot keeps other dumps and prepareDump away from its storage during the
        // copy.
        if (! slot.state.compare_exchange_strong (expected, slotWriting))
            continue;

        if (slot.capacity < size)
        {
            slot.state.store (slotFree);
            continue;
        }

        if (size > 0)
            std::memcpy (slot.data.get(), data->getData(), size);

        slot.size = size;
        slot.source = data;
        // Must precede the push: the consumer may free the slot as soon as the message is visible,
        // and a later store would mark it queued forever.
        slot.state.store (slotQueued);

        Message m;
        m.kind = Kind::Dump;
        m.dumpSlot = i;

        if (! console->push (m))
        {
            // No message refers to the slot, so it is given back here; the break leads to the drop
            // count below.
            slot.state.store (slotFree);
            break;
        }

        return;
    }

    console->numDropped.fetch_add (1);
}

void ConsoleFunctions::prepareDump (const RootClassData& data)
{
    const auto size = static_cast<size_t> (data.getAllocatedSize());

    for (auto& slot : dumpSlots)
    {
        int expected = slotFree;

        // A slot the code is using keeps its storage; it is grown at the next compile.
        if (! slot.state.compare_exchange_strong (expected, slotResizing))
            continue;

        // Storage only grows, so a smaller class reuses what a larger one left.
        if (slot.capacity < size)
        {
            slot.data.allocate (size, true);
            slot.capacity = size;
        }

        slot.state.store (slotFree);
    }
}

void ConsoleFunctions::dispatchPendingMessages()
{
    Message m;

    while (pop (m))
    {
        // With the global scope gone, messages are still popped and their slots freed, but no text
        // is logged.
        auto* g = globalScope.get();
        juce::String text;

        switch (m.kind)
        {
            case Kind::Float:  text = juce::String (static_cast<float> (m.number)) + "\n"; break;
            case Kind::Double: text = juce::String (m.number) + "\n"; break;
            case Kind::Int:    text = juce::String (m.integer) + "\n"; break;
            case Kind::Dump:
            {
                if (! juce::isPositiveAndBelow (m.dumpSlot, numDumpSlots))
                    break;

                // The stored source is only compared, never dereferenced, since its class data may
                // be gone by now. On a mismatch the text stays empty and nothing is logged.
                auto& slot = dumpSlots[m.dumpSlot];

                // Only the class data that is still current can say what the bytes mean.
                if (auto* data = findCurrentClassData(); data != nullptr && data == slot.source
                                                          && static_cast<size_t> (data->getAllocatedSize()) == slot.size)
                    text = data->dumpTable (slot.data.get()) + "\n";

                // Cleared while the slot is still held; after the next store a new dump may write
                // its own source.
                slot.source = nullptr;
                slot.state.store (slotFree);
                break;
            }
        }

        if (g != nullptr && text.isNotEmpty())
            g->logMessage (text);
    }
}

} // namespace jit
} // namespace tumo
