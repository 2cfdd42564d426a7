/*
 * Emits the x86 code that assigns and reads a wrapped int, binds a dyn to a span and reads a dyn's
 * count. The generators take target, object and arguments from their InlineData and fail before
 * they emit if one they need is null. The wrap pair asks the code generator for the operand of the
 * wrap's value, a register while a loop holds it and memory otherwise. The dyn pair reaches its
 * fields through memoryOf, which falls back on loadAddress when there is no operand with a base.
 */
#include "jit/codegen/ComplexTypeInliners.h"

#include "jit/codegen/AsmCodeGenerator.h"
#include "jit/types/DynType.h"
#include "jit/types/SpanType.h"

namespace tumo
{
namespace jit
{
namespace ComplexTypeInliners
{

using namespace asmjit;

x86::Gp loadAddress (x86::Compiler& cc, AssemblyRegister& r)
{
    // The address goes into a register of its own, so callers may keep or change it without
    // touching the one that belongs to r.
    auto a = cc.newGpq();

    // A register that only knows its data pointer has no operand yet, and both the mov of an
    // absolute address and the lea below read r.memory.
    if (r.state == AssemblyRegister::PointerSet)
        r.createMemoryLocation (cc);

    // Float, double and float4 registers hold the value itself, not its address, so those types go
    // on to the memory operand. A dirty register does too, as only InRegister is accepted.
    if (r.hasRegister() && r.state == AssemblyRegister::InRegister && ! r.isSimd4Float() && r.getType() != Types::Float
        && r.getType() != Types::Double)
    {
        cc.mov (a, r.reg.as<x86::Gp>());
        return a;
    }

    // A 64-bit absolute address is no displacement.
    if (! r.memory.hasBase() && ! r.memory.hasIndex())
        emitDataAddress (cc, a, reinterpret_cast<const void*> (r.memory.offset()));
    else
        cc.lea (a, r.memory);

    return a;
}

x86::Mem memoryOf (x86::Compiler& cc, AssemblyRegister& r, uint32_t size)
{
    if (r.state == AssemblyRegister::PointerSet)
        r.createMemoryLocation (cc);

    x86::Mem m;

    // An operand with a base is used as it is; a pointer in a register becomes the base of a new
    // one; the rest needs an extra instruction to load the address. The result is a copy, so
    // dynAssign and dynSize can shift its offset while r.memory stays put.
    if (r.isMemoryLocation() && r.memory.hasBase())
        m = r.memory;
    else if (r.getType() == Types::Pointer && ! r.isSimd4Float() && r.hasRegister() && r.state == AssemblyRegister::InRegister)
        m = x86::ptr (r.reg.as<x86::Gp>());
    else
        m = x86::ptr (loadAddress (cc, r));

    m.setSize (size);
    return m;
}

namespace ComplexTypeInlinerHelpers
{
// Folds three failures (no data, data of another kind, no generator) into one null, so callers
// have a single pointer to test before they use gen.
AsmInlineData* asmData (InlineData* d)
{
    auto* a = d != nullptr ? d->toAsmInlineData() : nullptr;
    return a != nullptr && a->gen != nullptr ? a : nullptr;
}
} // namespace ComplexTypeInlinerHelpers

using namespace ComplexTypeInlinerHelpers;

juce::Result wrapAssign (InlineData* d, int limit)
{
    auto* data = asmData (d);
    // Without a separate target the object itself is assigned. The new value is the second
    // argument, so a shorter list fails below.
    auto* current = data != nullptr ? (data->target != nullptr ? data->target : data->object) : nullptr;
    auto* newValue = data != nullptr && data->args.size() > 1 ? data->args[1] : nullptr;

    if (current == nullptr || newValue == nullptr)
        return juce::Result::fail ("Can't inline function");

    auto& cc = data->gen->cc;

    // A loop may hold the wrap's value in a register of its own, which takes the folded value
    // (a limit of a power of two folds in that register).
    const auto held = data->gen->getMemberOperand (*current, 0, Types::Integer, true);
    // Folding in place suits a power of two because one mask finishes the job. Other limits work
    // in a fresh register, and the result is copied to the held one at the end.
    auto r = held.isReg() && limit > 0 && juce::isPowerOfTwo (limit) ? held.as<x86::Gp>().r32() : cc.newGpd();

    // This has to come before the tests below: it is what turns an int constant into an immediate,
    // and isUnloadedImmediate answers false while the state is PointerSet.
    if (newValue->state == AssemblyRegister::PointerSet)
        newValue->createMemoryLocation (cc);

    // An unloaded immediate is also in the state InMemory, so it must be asked for before
    // isMemoryLocation, or the code would read from an operand that holds no address of the value.
    if (newValue->isUnloadedImmediate())
        cc.mov (r, newValue->getImmediateIntValue());
    else if (newValue->hasRegister() && newValue->isActiveOrDirtyGlobalRegister())
        cc.mov (r, newValue->reg.as<x86::Gp>().r32());
    else if (newValue->isMemoryLocation())
        cc.mov (r, memoryOf (cc, *newValue, 4));
    else
    {
        newValue->loadMemoryIntoRegister (cc);
        cc.mov (r, newValue->reg.as<x86::Gp>().r32());
    }

    if (limit < 1)
    {
        // A limit below 1 leaves no range to fold into, so the value becomes 0 and no division by
        // zero is emitted.
        cc.xor_ (r, r);
    }
    else if (juce::isPowerOfTwo (limit))
    {
        // In two's complement the mask is a floor modulo for negative values too: with a limit of
        // 8, 13 & 7 is 5 and -1 & 7 is 7.
        cc.and_ (r, limit - 1);
    }
    else
    {
        // The remainder of a signed division takes the dividend's sign; a negative one is moved
        // up by the limit, so every value lands in 0 to limit - 1.
        auto remainder = cc.newGpd();
        auto divisor = cc.newGpd();
        auto shifted = cc.newGpd();
        cc.mov (divisor, limit);
        // cdq spreads the sign of r over remainder, which makes the pair the 64-bit dividend idiv
        // expects. The quotient replaces r. For -13 and a limit of 10 the remainder is -3.
        cc.cdq (remainder, r);
        cc.idiv (remainder, r, divisor);
        // The corrected value is computed in any case and taken only if the sign flag is set,
        // which avoids a branch: -3 becomes 7, while 3 stays 3.
        cc.lea (shifted, x86::ptr (remainder, limit));
        cc.test (remainder, remainder);
        cc.cmovs (remainder, shifted);
        cc.mov (r, remainder);
    }

    // Memory gets a store and a held register a copy, unless the value was folded in that very
    // register.
    if (! held.isReg())
        cc.mov (held.as<x86::Mem>(), r);
    else if (held.as<x86::Gp>().id() != r.id())
        cc.mov (held.as<x86::Gp>(), r);

    return juce::Result::ok();
}

juce::Result wrapRead (InlineData* d)
{
    auto* data = asmData (d);

    if (data == nullptr || data->target == nullptr || data->object == nullptr)
        return juce::Result::fail ("Can't inline function");

    auto& cc = data->gen->cc;
    auto* object = data->object;

    const auto held = data->gen->getMemberOperand (*object, 0, Types::Integer, false);

    // Held in a loop's register: the value is copied where it is read, as it would be loaded.
    if (held.isReg())
    {
        auto* target = data->target;
        target->createRegister (cc);
        cc.mov (target->reg.as<x86::Gp>().r32(), held.as<x86::Gp>());
        // The mov above was emitted by hand, so the state is set by hand as well; otherwise a
        // later read would try to load the value from memory.
        target->state = AssemblyRegister::InRegister;
        return juce::Result::ok();
    }

    const auto m = held.as<x86::Mem>();
    // A write through the target must reach the caller if the object's own memory does: global
    // custom memory, a member of the outermost class, or a reference. No load is emitted here; it
    // follows when the target is first read.
    const bool isGlobal = (object->hasCustomMemoryLocation && object->customMemoryIsGlobal) || object->isGlobalMemory()
                       || object->variable.typeInfo.isRef;
    data->target->setCustomMemoryLocation (m, isGlobal);
    return juce::Result::ok();
}

juce::Result dynAssign (InlineData* d)
{
    auto* data = asmData (d);
    auto* target = data != nullptr ? (data->target != nullptr ? data->target : data->object) : nullptr;
    auto* other = data != nullptr && data->args.size() > 1 ? data->args[1] : nullptr;

    if (target == nullptr || other == nullptr)
        return juce::Result::fail ("Can't inline function");

    // Only a span is accepted, because its element count is part of its type and can be written as
    // an immediate below.
    auto* span = other->type.getTypedIfComplexType<SpanType>();

    if (span == nullptr)
        return juce::Result::fail ("Can't assign" + other->type.toString() + " to " + target->type.toString());

    auto& cc = data->gen->cc;
    // The dyn gets the address of the span's data, not a copy, so it sees later changes to the
    // elements.
    auto address = loadAddress (cc, *other);
    auto m = memoryOf (cc, *target, 4);
    data->gen->emitComment ("zero first 4 bytes");
    cc.mov (m, 0);
    m.addOffset (DynType::countOffset);
    data->gen->emitComment ("size");
    cc.mov (m, span->getNumElements());
    // The operand already stands at countOffset, so only the difference to dataOffset is added.
    m.addOffset (DynType::dataOffset - DynType::countOffset);
    // The operand was made for 4-byte fields; the address needs all 8 bytes.
    m.setSize (8);
    data->gen->emitComment ("object ptr");
    cc.mov (m, address);
    return juce::Result::ok();
}

juce::Result dynSize (InlineData* d)
{
    auto* data = asmData (d);

    if (data == nullptr || data->target == nullptr || data->object == nullptr)
        return juce::Result::fail ("Can't inline function");

    auto& cc = data->gen->cc;
    auto m = memoryOf (cc, *data->object, 4);
    // The 4-byte operand moves from the start of the dyn to its count, the field dynAssign fills
    // with the span's element count.
    m.addOffset (DynType::countOffset);
    data->target->createRegister (cc);
    cc.mov (data->target->reg.as<x86::Gp>().r32(), m);
    data->target->state = AssemblyRegister::InRegister;
    return juce::Result::ok();
}

} // namespace ComplexTypeInliners
} // namespace jit
} // namespace tumo
