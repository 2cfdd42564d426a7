#include "jit/codegen/AsmCodeGenerator.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "jit/codegen/ComplexTypeInliners.h"
#include "jit/codegen/InlineData.h"
#include "jit/compiler/BaseCompiler.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/syntax/OperatorNodes.h"
#include "jit/types/CachedCast.h"
#include "jit/types/DynType.h"
#include "jit/types/SpanType.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace tumo
{
namespace jit
{


namespace
{
float floatRemainder (float a, float b) { return std::fmod (a, b); }
double doubleRemainder (double a, double b) { return std::fmod (a, b); }

uint32_t slotSizeOf (Types::ID t) noexcept
{
    switch (t)
    {
        case Types::Float:
        case Types::Integer: return 4;
        case Types::Double:
        case Types::Pointer: return 8;
        case Types::Block:   return 16;
        default:             return 0;
    }
}

/** The access size of a value of that type in memory. */
uint32_t accessSizeOf (Types::ID t) noexcept
{
    switch (t)
    {
        case Types::Float:
        case Types::Integer: return 4;
        case Types::Double:
        case Types::Block:
        case Types::Pointer: return 8;
        default:             return 0;
    }
}

asmjit::x86::Mem withAccessSize (asmjit::x86::Mem m, uint32_t size)
{
    m.setSize (size);
    return m;
}

/** A float, double or int of the class data. */
bool isNativeClassVariable (const AssemblyRegister& r)
{
    const auto t = r.getType();
    return (t == Types::Float || t == Types::Double || t == Types::Integer) && r.isGlobalMemory();
}

/** A float4 whose memory was written another way: its register's lanes are stale, so its
    next use loads it again. */
void forgetFloat4Register (AssemblyRegister& r)
{
    if (r.hasRegister() && r.isActiveOrDirtyGlobalRegister())
    {
        r.reg.reset();
        r.state = AssemblyRegister::InMemory;
    }

    r.dirty = false;
}

/** A float4 value with memory of its own (a variable, an element, a member), not only a
    register (the result of an operation). */
bool hasFloat4Memory (const AssemblyRegister& r)
{
    return r.isSimd4Float() && (r.hasCustomMemoryLocation || r.isGlobalMemory() || r.memory.hasBase());
}

bool givesValue (const TypeDesc& t) noexcept
{
    return t.isComplexType() || (t.type != Types::Void && t.type != Types::Dynamic);
}

bool isNativeNumber (Types::ID t) noexcept
{
    return t == Types::Float || t == Types::Double || t == Types::Integer;
}

/** The kind of register AssemblyRegister::createRegister makes for a native number. */
asmjit::RegType nativeRegisterType (Types::ID t) noexcept
{
    return t == Types::Integer ? asmjit::RegType::kX86_Gpd : asmjit::RegType::kX86_Xmm;
}
} // namespace

// --------------------------------------------------------------------------------------------

AsmCodeGenerator::ScratchRegister::ScratchRegister (AsmCodeGenerator& g, BaseScope* scope, const TypeDesc& t)
{
    if (g.registerPool != nullptr)
    {
        poolRegister = g.registerPool->acquireRegister (scope, t);
        poolRegister->createRegister (g.cc);
        return;
    }

    switch (t.isComplexType() ? Types::Pointer : t.type)
    {
        case Types::Float:   raw = newVirtualRegister (g.cc, asmjit::TypeId::kFloat32x1); break;
        case Types::Double:  raw = newVirtualRegister (g.cc, asmjit::TypeId::kFloat64x1); break;
        case Types::Integer: raw = newVirtualRegister (g.cc, asmjit::TypeId::kUInt32); break;
        case Types::Block:   raw = newVirtualRegister (g.cc, asmjit::TypeId::kUIntPtr); break;
        default: break;
    }
}

AsmCodeGenerator::ScratchRegister::~ScratchRegister()
{
    if (poolRegister != nullptr)
        poolRegister->flagForReuse (true);
}

asmjit::x86::Reg AsmCodeGenerator::ScratchRegister::get() const
{
    return poolRegister != nullptr ? poolRegister->reg : raw;
}

// --------------------------------------------------------------------------------------------

AsmCodeGenerator::AsmCodeGenerator (X86Compiler& compiler, RegisterPool* pool, Types::ID t, Location l)
    : cc (compiler), registerPool (pool), type (t), location (l)
{
}

void AsmCodeGenerator::emitComment (const char* text)
{
    // Comments only show in the listing, which is written through the logger.
    if (cc.logger() != nullptr)
        cc.setInlineComment (text);
}

asmjit::Operand AsmCodeGenerator::sourceOf (AssemblyRegister& r) const
{
    // A written class variable lives in its register until it is stored back.
    if (r.isActiveOrDirtyGlobalRegister() && r.hasRegister())
        return r.reg;

    if (r.hasCustomMemoryLocation && r.isMemoryLocation())
        return r.memory;

    if (r.isMemoryLocation())
    {
        if (r.getType() == Types::Integer)
            return asmjit::Imm (r.immediateIntValue);

        return r.memory;
    }

    return r.reg;
}

void AsmCodeGenerator::writeAccess (AssemblyRegister& r)
{
    r.getMemoryLocationForWriting (location);
}

void AsmCodeGenerator::writeThrough (AssemblyRegister& r)
{
    // A float4 with memory takes a written value at once, class data included, and is read
    // from its memory at its next use: its register, made on one path of a branch, would not
    // hold it on the other, and a write to one of its lanes goes to the memory.
    if (hasFloat4Memory (r) && r.hasRegister() && r.isActiveOrDirtyGlobalRegister())
    {
        cc.movups (ComplexTypeInliners::memoryOf (cc, r, 16), r.reg.as<asmjit::x86::Xmm>());
        forgetFloat4Register (r);
        return;
    }

    // Memory of its own that nothing stores back later (a stack element or a member of a local
    // object) takes a written value at once; class data and references are dirty and are stored
    // back with the other dirty registers.
    if (! r.hasCustomMemoryLocation || ! r.hasRegister())
        return;

    // A written element or member reached through an address register (the object pointer of
    // a method, an element address) is stored at once: inside a loop its address may change
    // with the next iteration and a "break" must not leave it unwritten; outside one a write in
    // a branch that is not taken must not be stored back from an unset register, and a later
    // read through another register of the same address must find the value in memory.
    const bool storeNow = r.customMemoryIsGlobal && r.memory.hasBase();

    if (r.dirty && ! storeNow)
        return;

    if (storeNow)
    {
        r.dirty = false;
        r.state = AssemblyRegister::InRegister;
    }

    if (r.isSimd4Float())
    {
        cc.movups (withAccessSize (r.memory, 16), r.reg.as<asmjit::x86::Xmm>());
        return;
    }

    const auto t = r.getType();

    if (t == Types::Integer || t == Types::Float || t == Types::Double)
        moveNative (t, withAccessSize (r.memory, accessSizeOf (t)), r.reg);

    if (storeNow)
        forgetValuesThatMayAlias (r);
}

void AsmCodeGenerator::storeDirtyGlobals()
{
    if (registerPool == nullptr)
        return;

    for (auto* r : registerPool->getListOfDirtyGlobals())
    {
        const auto state = r->state;
        emitMemoryWrite (r);

        if (isNativeClassVariable (*r))
        {
            r->dirty = true;
            r->state = state;
        }
    }
}

namespace
{
/** A float, double or int reached through a reference (a parameter or a local bound to
    storage), which may be a class variable of the same type. */
bool isNativeReference (const AssemblyRegister& r)
{
    const auto t = r.getType();
    return (t == Types::Float || t == Types::Double || t == Types::Integer) && r.variable.typeInfo.isRef && ! r.isIter
           && r.hasCustomMemoryLocation;
}

/** A class variable of that type held in a register: its value may be newer than its memory. */
bool holdsClassVariable (const AssemblyRegister& r, Types::ID t)
{
    return r.getType() == t && isNativeClassVariable (r) && r.hasRegister()
           && r.isActiveOrDirtyGlobalRegister() && r.getGlobalDataPointer() != nullptr;
}
} // namespace

void AsmCodeGenerator::emitReferenceAccess (AssemblyRegister& reference)
{
    if (registerPool == nullptr || ! isNativeReference (reference))
        return;

    const auto t = reference.getType();
    bool holdsAny = false;

    for (int i = 0; i < registerPool->size(); ++i)
    {
        auto* held = registerPool->getRegister (i);

        if (held == nullptr || held == &reference || ! holdsClassVariable (*held, t))
            continue;

        holdsAny = true;

        // Stored through an address of its own (a memory operand made earlier may name a
        // register set on another path) and left to be stored back: a path that skips this
        // access (a branch, an earlier iteration) has not stored it.
        if (held->dirty)
            emitMemoryWrite (held, held->getGlobalDataPointer());
    }

    if (holdsAny && reference.state == AssemblyRegister::InRegister && ! reference.dirty && reference.hasRegister())
    {
        reference.reg.reset();
        reference.state = AssemblyRegister::InMemory;
    }
}

void AsmCodeGenerator::reloadClassVariablesAfterReferenceWrite (const AssemblyRegister& written)
{
    if (registerPool == nullptr || ! isNativeReference (written))
        return;

    const auto t = written.getType();

    for (int i = 0; i < registerPool->size(); ++i)
    {
        auto* held = registerPool->getRegister (i);

        if (held == nullptr || held == &written || ! holdsClassVariable (*held, t))
            continue;

        // Into the register it has, through an address of its own: a memory operand made here
        // (the write may sit in a branch) would name a register other paths never set.
        auto address = newVirtualGpq (cc);
        emitDataAddress (cc, address, held->getGlobalDataPointer());
        cc.emit (t == Types::Float ? asmjit::x86::Inst::kIdMovss : (t == Types::Double ? asmjit::x86::Inst::kIdMovsd : asmjit::x86::Inst::kIdMov),
                 held->reg, asmjit::x86::ptr (address, 0, t == Types::Double ? 8u : 4u));
    }
}

void AsmCodeGenerator::forgetValuesThatMayAlias (const AssemblyRegister& written)
{
    reloadClassVariablesAfterReferenceWrite (written);

    // Two addresses in different registers may be one element (a loop's element and a
    // subscript of the same span, the object of an inlined method and a member reached by
    // name): a value of the same type held in a register for the other address is read from
    // memory again. The same base with another offset is other memory, and so is a class
    // variable, which no element or member overlaps (and whose register may hold a value that
    // is stored back later).
    if (registerPool == nullptr || ! written.hasCustomMemoryLocation || ! written.memory.hasBase() || written.hasOwnDataMemory())
        return;

    const auto t = written.getType();

    if (t != Types::Integer && t != Types::Float && t != Types::Double)
        return;

    forgetHeldValuesIn (written.memory, static_cast<int64_t> (accessSizeOf (t)), &written);
}

void AsmCodeGenerator::forgetValuesThatMayAliasObject (const asmjit::x86::Mem& object, size_t size)
{
    // An object set up again (a local object of a loop's body, of the second inlined copy of a
    // body in one expression) or copied into held the old values of its members and elements in
    // registers, which the code after it read instead of the new ones.
    if (registerPool != nullptr)
        forgetHeldValuesIn (object, static_cast<int64_t> (size), nullptr);
}

void AsmCodeGenerator::forgetHeldValuesIn (const asmjit::x86::Mem& memory, int64_t size, const AssemblyRegister* written)
{
    const auto start = memory.offset();
    const auto end = start + size;

    for (int i = 0; i < registerPool->size(); ++i)
    {
        auto* held = registerPool->getRegister (i);

        if (held == written || ! held->hasCustomMemoryLocation || held->state != AssemblyRegister::InRegister || held->dirty
            || held->hasOwnDataMemory() || ! held->hasRegister())
            continue;

        // A value stored aliases only values of its own type; an object holds values of any.
        const auto t = held->getType();

        if (written != nullptr ? (t != written->getType() || held->isSimd4Float())
                               : (t != Types::Integer && t != Types::Float && t != Types::Double && ! held->isSimd4Float()))
            continue;

        // The same base register with no overlap is other memory. Another register of the same
        // memory (the target of a compound operator and its right side, a subscript read before
        // the store) holds the old value.
        const auto& m = held->memory;
        const auto heldSize = static_cast<int64_t> (held->isSimd4Float() ? 16 : accessSizeOf (t));

        if (memory.hasBase() && m.hasBase() && ! m.hasIndex() && ! memory.hasIndex() && m.baseId() == memory.baseId()
            && m.baseType() == memory.baseType() && (m.offset() >= end || m.offset() + heldSize <= start))
            continue;

        held->reg.reset();
        held->state = AssemblyRegister::InMemory;
    }
}

asmjit::x86::Mem AsmCodeGenerator::memoryOf (AssemblyRegister& r)
{
    if (r.hasCustomMemoryLocation || r.isMemoryLocation())
        return r.memory;

    load (r);
    return asmjit::x86::ptr (r.reg.as<asmjit::x86::Gp>());
}

void AsmCodeGenerator::moveNative (Types::ID t, const asmjit::Operand& dst, const asmjit::Operand& src)
{
    switch (t)
    {
        case Types::Integer:
        case Types::Void:
        case Types::Block:  cc.emit (asmjit::x86::Inst::kIdMov, dst, src); break;
        case Types::Float:
        case Types::Double:
            // Between registers the whole register moves: movss and movsd would merge into the
            // target's upper lanes and so wait for its last writer, a false dependency that
            // lengthens every loop-carried chain; movaps is renamed away.
            if (dst.isReg() && src.isReg())
                cc.emit (asmjit::x86::Inst::kIdMovaps, dst, src);
            else
                cc.emit (t == Types::Float ? asmjit::x86::Inst::kIdMovss : asmjit::x86::Inst::kIdMovsd, dst, src);
            break;
        default: break;
    }
}

void AsmCodeGenerator::emitStore (RegPtr target, RegPtr source)
{
    if (target == nullptr || source == nullptr || target == source)
        return;

    const bool float4Target = target->isSimd4Float();

    if (target->hasCustomMemoryLocation && target->isMemoryLocation())
    {
        if (target->hasSharedMemoryLocation())
        {
            // Other expressions read this memory: the value goes into the target's own register
            // and is stored back later.
            if (source->state == AssemblyRegister::PointerSet)
                source->createMemoryLocation (cc);

            target->createRegister (cc);
            writeAccess (*target);
            target->dirty = true;
            target->state = AssemblyRegister::DirtyGlobalRegister;

            if (float4Target)
                cc.emit (source->isActiveOrDirtyGlobalRegister() ? asmjit::x86::Inst::kIdMovaps : asmjit::x86::Inst::kIdMovups, target->reg, sourceOf (*source));
            else
                moveNative (type, target->reg, sourceOf (*source));

            writeThrough (*target);
            return;
        }

        writeAccess (*target);
        load (*source);

        if (float4Target && ! source->isSimd4Float())
        {
            // A float goes into every lane.
            auto lanes = newVirtualXmmPs (cc);
            cc.movaps (lanes, source->reg.as<asmjit::x86::Xmm>());
            cc.shufps (lanes, lanes, 0);
            cc.movups (target->memory, lanes);
        }
        else if (float4Target)
            cc.movups (target->memory, source->reg.as<asmjit::x86::Xmm>());
        else if (type == Types::Integer || type == Types::Void || type == Types::Float || type == Types::Double)
            moveNative (type == Types::Void ? Types::Integer : type, target->memory, source->reg);

        // The memory holds the value now: nothing is left to store back.
        target->dirty = false;
        target->state = AssemblyRegister::InMemory;
        forgetValuesThatMayAlias (*target);
        return;
    }

    target->createRegister (cc);
    writeAccess (*target);

    if (source->isZero && source->isMemoryLocation() && ! source->hasCustomMemoryLocation)
    {
        if (type == Types::Integer)
        {
            cc.xor_ (target->reg.as<asmjit::x86::Gp>(), target->reg.as<asmjit::x86::Gp>());
            writeThrough (*target);
            return;
        }

        if (type == Types::Float || type == Types::Double)
        {
            cc.xorps (target->reg.as<asmjit::x86::Xmm>(), target->reg.as<asmjit::x86::Xmm>());
            writeThrough (*target);
            return;
        }
    }

    switch (type)
    {
        case Types::Integer:
        case Types::Void:
        case Types::Float:
        case Types::Double:
            if (source->state == AssemblyRegister::PointerSet)
                source->createMemoryLocation (cc);

            moveNative (type == Types::Void ? Types::Integer : type, target->reg, sourceOf (*source));
            writeThrough (*target);
            return;
        case Types::Block:
            load (*source);
            cc.mov (target->reg.as<asmjit::x86::Gp>(), source->reg.as<asmjit::x86::Gp>());
            return;
        default: break;
    }

    if (type != Types::Pointer)
        return;

    if (float4Target)
    {
        if (source->isSimd4Float())
        {
            if (source->state == AssemblyRegister::PointerSet)
                source->createMemoryLocation (cc);

            const auto src = sourceOf (*source);
            cc.emit (src.isReg() ? asmjit::x86::Inst::kIdMovaps : asmjit::x86::Inst::kIdMovups, target->reg, src);
        }
        else if (source->getType() == Types::Float)
        {
            if (source->state == AssemblyRegister::PointerSet)
                source->createMemoryLocation (cc);

            auto src = sourceOf (*source);

            if (src.isMem())
                src.as<asmjit::x86::Mem>().setSize (4);

            cc.emit (asmjit::x86::Inst::kIdMovss, target->reg, src);
            cc.shufps (target->reg.as<asmjit::x86::Xmm>(), target->reg.as<asmjit::x86::Xmm>(), 0);
        }

        writeThrough (*target);
        return;
    }

    if (source->state == AssemblyRegister::PointerSet)
        source->createMemoryLocation (cc);

    if (source->hasCustomMemoryLocation || (source->isMemoryLocation() && ! source->hasRegister()))
    {
        auto m = source->memory;

        if (! m.hasBase() && ! m.hasIndex())
            emitDataAddress (cc, target->reg.as<asmjit::x86::Gp>(), reinterpret_cast<const void*> (m.offset()));  // an absolute address
        else
            cc.lea (target->reg.as<asmjit::x86::Gp>(), m);
    }
    else
    {
        load (*source);
        cc.mov (target->reg.as<asmjit::x86::Gp>(), source->reg.as<asmjit::x86::Gp>());
    }
}

void AsmCodeGenerator::emitMemoryWrite (RegPtr source, void* address)
{
    if (source == nullptr || ! source->hasRegister())
        return;

    ScopedTypeSwitch sts (*this, source->getType());
    emitComment ("Write class variable ");

    asmjit::x86::Mem dest;

    if (address == nullptr && source->hasCustomMemoryLocation)
    {
        dest = source->memory;
    }
    else
    {
        auto* target = address != nullptr ? address : source->getGlobalDataPointer();

        if (target == nullptr)
            return;

        auto p = newVirtualGpq (cc);
        emitDataAddress (cc, p, target);
        dest = asmjit::x86::ptr (p, 0, accessSizeOf (type));
    }

    switch (type)
    {
        case Types::Integer: cc.mov (withAccessSize (dest, 4), source->reg.as<asmjit::x86::Gp>()); break;
        case Types::Float:   cc.movss (withAccessSize (dest, 4), source->reg.as<asmjit::x86::Xmm>()); break;
        case Types::Double:  cc.movsd (withAccessSize (dest, 8), source->reg.as<asmjit::x86::Xmm>()); break;
        default: break;
    }

    if (address == nullptr)
    {
        source->dirty = false;
        source->state = AssemblyRegister::InRegister;
    }
}

namespace
{
/** The snapshot is in the pool's order and the pool only grows: asked for the registers in
    pool order, the entries are found in one walk. */
struct HeldMemoryValueFinder
{
    explicit HeldMemoryValueFinder (const HeldMemoryValues& h) : next (h.data()), end (h.data() + h.size()) {}

    const HeldMemoryValue* find (const AssemblyRegister* r) noexcept
    {
        if (next != end && next->r == r)
            return next++;

        return nullptr;
    }

    const HeldMemoryValue* next;
    const HeldMemoryValue* end;
};
} // namespace

void AsmCodeGenerator::storeValuesWrittenOnPath (const HeldMemoryValues& heldBefore)
{
    if (registerPool == nullptr)
        return;

    HeldMemoryValueFinder finder (heldBefore);

    for (int i = 0; i < registerPool->size(); ++i)
    {
        auto* r = registerPool->getRegister (i);
        const auto* before = finder.find (r);

        if (! (r->dirty || r->state == AssemblyRegister::DirtyGlobalRegister) || r->isIter || ! r->hasRegister() || ! r->isGlobalMemory())
            continue;

        const auto t = r->getType();

        if (t != Types::Float && t != Types::Double && t != Types::Integer)
            continue;

        const bool heldAlready = before != nullptr && before->registerId == r->reg.id()
                                 && (before->state == AssemblyRegister::InRegister || before->state == AssemblyRegister::DirtyGlobalRegister);

        if (! heldAlready)
            emitMemoryWrite (r);
    }
}

asmjit::x86::Mem AsmCodeGenerator::createStack (Types::ID t)
{
    const auto size = slotSizeOf (t);
    auto m = cc.newStack (size, size);
    m.setSize (size);
    return m;
}

asmjit::x86::Mem AsmCodeGenerator::emitSpillToStack (RegPtr r)
{
    if (r->isMemoryLocation())
        return r->memory;

    const auto t = r->getType();
    const uint32_t size = t == Types::Pointer ? 8 : slotSizeOf (t);
    auto slot = cc.newStack (size, size);
    slot.setSize (size);
    load (*r);

    if (r->isSimd4Float())
    {
        slot = cc.newStack (16, 16);
        cc.movaps (slot, r->reg.as<asmjit::x86::Xmm>());
    }
    else if (r->reg.isVec())
    {
        cc.emit (t == Types::Double ? asmjit::x86::Inst::kIdMovsd : asmjit::x86::Inst::kIdMovss, slot, r->reg);
    }
    else
    {
        cc.mov (slot, r->reg.as<asmjit::x86::Gp>());
    }

    return slot;
}

void AsmCodeGenerator::emitFloatingLoad (RegPtr r, const asmjit::x86::Mem& m)
{
    r->createRegister (cc);

    if (! r->type.isComplexType() && r->type.type == Types::Double)
        cc.movsd (r->reg.as<asmjit::x86::Xmm>(), m);
    else
        cc.movss (r->reg.as<asmjit::x86::Xmm>(), m);
}

namespace
{
// idiv works in eax and edx, and a call takes its arguments and gives its result in fixed
// registers: asmjit's allocator may move what lives there into a register the caller keeps
// (rbx, rbp) without saving it in the prologue, so a function that divides or calls saves
// them all.
void keepCalleeSavedRegisters (asmjit::x86::Compiler& cc)
{
    if (auto* f = cc.func())
        f->frame().addDirtyRegs (asmjit::x86::rbx, asmjit::x86::rbp, asmjit::x86::r12, asmjit::x86::r13, asmjit::x86::r14, asmjit::x86::r15);
}
} // namespace

void AsmCodeGenerator::emitIntDivision (TokenType op, AssemblyRegister& left, AssemblyRegister& right)
{
    const bool isModulo = op == JitTokens::modulo;
    const auto l = left.reg.as<asmjit::x86::Gp>();

    keepCalleeSavedRegisters (cc);

    if (right.isUnloadedImmediate())
    {
        const auto divisor = right.immediateIntValue;

        if (divisor == 0 || (divisor == -1 && isModulo))
        {
            cc.xor_ (l, l);
            return;
        }

        if (divisor == -1)
        {
            cc.neg (l);  // INT_MIN stays INT_MIN
            return;
        }

        ScratchRegister d (*this, right.getScope(), TypeDesc (Types::Integer));
        // idiv takes no immediate: the divisor comes from the constant pool.
        auto c = cc.newInt32Const (asmjit::ConstPoolScope::kLocal, divisor);
        cc.cdq (d.gp(), l);
        cc.idiv (d.gp(), l, c);

        if (isModulo)
            cc.mov (l, d.gp());

        return;
    }

    // A zero divisor gives 0 and -1 is handled without idiv, so the division never traps.
    load (right);
    const auto r = right.reg.as<asmjit::x86::Gp>();
    auto zeroPath = cc.newLabel();
    auto minusOnePath = cc.newLabel();
    auto end = cc.newLabel();

    cc.test (r, r);
    cc.jz (zeroPath);
    cc.cmp (r, -1);
    cc.je (minusOnePath);

    {
        ScratchRegister d (*this, right.getScope(), TypeDesc (Types::Integer));
        cc.cdq (d.gp(), l);
        cc.idiv (d.gp(), l, r);

        if (isModulo)
            cc.mov (l, d.gp());
    }

    cc.jmp (end);
    cc.bind (minusOnePath);

    if (isModulo)
        cc.xor_ (l, l);
    else
        cc.neg (l);

    cc.jmp (end);
    cc.bind (zeroPath);
    cc.xor_ (l, l);
    cc.bind (end);
}

AsmCodeGenerator::RegPtr AsmCodeGenerator::emitBinaryOp (TokenType op, RegPtr left, RegPtr right)
{
    if (left->isSimd4Float())
    {
        load (*left);
        writeAccess (*left);
        auto l = left->reg.as<asmjit::x86::Xmm>();
        asmjit::x86::Xmm r;

        if (right->isSimd4Float())
        {
            load (*right);
            r = right->reg.as<asmjit::x86::Xmm>();
        }
        else
        {
            // The scalar goes into all four lanes of a register of its own.
            if (right->state == AssemblyRegister::PointerSet)
                right->createMemoryLocation (cc);

            r = newVirtualXmmPs (cc);
            cc.emit (asmjit::x86::Inst::kIdMovss, r, sourceOf (*right));
            cc.shufps (r, r, 0);
        }

        switch (op)
        {
            case JitTokens::plus:  cc.addps (l, r); break;
            case JitTokens::times: cc.mulps (l, r); break;
            case JitTokens::minus: cc.subps (l, r); break;
            default: break;
        }

        writeThrough (*left);
        return left;
    }

    load (*left);
    writeAccess (*left);

    if (right->state == AssemblyRegister::PointerSet)
        right->createMemoryLocation (cc);

    if (type == Types::Integer && (op == JitTokens::divide || op == JitTokens::modulo))
    {
        emitIntDivision (op, *left, *right);
        writeThrough (*left);
        return left;
    }

    if ((type == Types::Float || type == Types::Double) && op == JitTokens::modulo)
    {
        emitFloatingModulo (*left, *right);
        writeThrough (*left);
        return left;
    }

    const auto src = sourceOf (*right);

    auto pick = [&] (asmjit::InstId i, asmjit::InstId f, asmjit::InstId d)
    {
        return type == Types::Integer ? i : (type == Types::Float ? f : d);
    };

    asmjit::InstId id = asmjit::x86::Inst::kIdNone;

    switch (op)
    {
        case JitTokens::plus:   id = pick (asmjit::x86::Inst::kIdAdd, asmjit::x86::Inst::kIdAddss, asmjit::x86::Inst::kIdAddsd); break;
        case JitTokens::minus:  id = pick (asmjit::x86::Inst::kIdSub, asmjit::x86::Inst::kIdSubss, asmjit::x86::Inst::kIdSubsd); break;
        case JitTokens::times:  id = pick (asmjit::x86::Inst::kIdImul, asmjit::x86::Inst::kIdMulss, asmjit::x86::Inst::kIdMulsd); break;
        case JitTokens::divide: id = pick (asmjit::x86::Inst::kIdNone, asmjit::x86::Inst::kIdDivss, asmjit::x86::Inst::kIdDivsd); break;
        default: break;
    }

    if (id != asmjit::x86::Inst::kIdNone && (type == Types::Integer || type == Types::Float || type == Types::Double))
        cc.emit (id, left->reg, src);

    writeThrough (*left);
    return left;
}

bool AsmCodeGenerator::emitProductOfConstant (TokenType op, RegPtr target, RegPtr left, RegPtr right)
{
    if (type != Types::Integer || op != JitTokens::times || target->getType() != Types::Integer || left->getType() != Types::Integer
        || ! right->isUnloadedImmediate() || ! (left->isActiveOrDirtyGlobalRegister() && left->hasRegister()))
        return false;

    target->createRegister (cc);
    writeAccess (*target);
    cc.imul (target->reg.as<asmjit::x86::Gp>(), left->reg.as<asmjit::x86::Gp>(), right->getImmediateIntValue());
    writeThrough (*target);
    return true;
}

void AsmCodeGenerator::emitCompareJump (TokenType op, RegPtr left, RegPtr right, const asmjit::Label& target)
{
    ScopedTypeSwitch sts (*this, left->getType());
    load (*left);

    if (right->state == AssemblyRegister::PointerSet)
        right->createMemoryLocation (cc);

    if (type == Types::Integer)
    {
        cc.emit (asmjit::x86::Inst::kIdCmp, left->reg, sourceOf (*right));

        switch (op)
        {
            case JitTokens::greaterThan:        cc.jg (target); break;
            case JitTokens::lessThan:           cc.jl (target); break;
            case JitTokens::lessThanOrEqual:    cc.jle (target); break;
            case JitTokens::greaterThanOrEqual: cc.jge (target); break;
            case JitTokens::equals:             cc.je (target); break;
            case JitTokens::notEquals:          cc.jne (target); break;
            default: break;
        }

        return;
    }

    // The same flags as emitCompare reads: "<" and "<=" swap the operands so that "above"
    // stays false for NaN, "==" needs PF clear and "!=" holds when PF is set.
    const auto compareId = type == Types::Float ? asmjit::x86::Inst::kIdUcomiss : asmjit::x86::Inst::kIdUcomisd;
    const bool swapped = op == JitTokens::lessThan || op == JitTokens::lessThanOrEqual;

    if (swapped)
    {
        load (*right);
        cc.emit (compareId, right->reg, sourceOf (*left));
    }
    else
    {
        cc.emit (compareId, left->reg, sourceOf (*right));
    }

    switch (op)
    {
        case JitTokens::greaterThan:
        case JitTokens::lessThan:           cc.ja (target); break;
        case JitTokens::greaterThanOrEqual:
        case JitTokens::lessThanOrEqual:    cc.jae (target); break;
        case JitTokens::equals:
        {
            auto unordered = cc.newLabel();
            cc.jp (unordered);
            cc.je (target);
            cc.bind (unordered);
            break;
        }
        case JitTokens::notEquals:
            cc.jne (target);
            cc.jp (target);
            break;
        default: break;
    }
}

void AsmCodeGenerator::emitFloatingModulo (AssemblyRegister& left, AssemblyRegister& right)
{
    // SSE has no remainder: the library's fmod (the sign of the dividend, x % 0 is NaN).
    load (right);
    asmjit::InvokeNode* node = nullptr;
    keepCalleeSavedRegisters (cc);

    if (type == Types::Float)
        cc.invoke (&node, reinterpret_cast<uint64_t> (&floatRemainder), asmjit::FuncSignatureT<float, float, float> (asmjit::CallConvId::kHost));
    else
        cc.invoke (&node, reinterpret_cast<uint64_t> (&doubleRemainder), asmjit::FuncSignatureT<double, double, double> (asmjit::CallConvId::kHost));

    if (node == nullptr)
        return;

    node->setArg (0, left.reg);
    node->setArg (1, right.reg);
    node->setRet (0, left.reg);
}

void AsmCodeGenerator::emitCompare (TokenType op, RegPtr target, RegPtr left, RegPtr right)
{
    ScopedTypeSwitch sts (*this, left->getType());

    load (*left);

    if (right->state == AssemblyRegister::PointerSet)
        right->createMemoryLocation (cc);

    target->createRegister (cc);
    writeAccess (*target);
    const auto t = target->reg.as<asmjit::x86::Gp>();

    if (type == Types::Integer)
    {
        cc.emit (asmjit::x86::Inst::kIdCmp, left->reg, sourceOf (*right));

        switch (op)
        {
            case JitTokens::greaterThan:        cc.setg (t.r8()); break;
            case JitTokens::lessThan:           cc.setl (t.r8()); break;
            case JitTokens::lessThanOrEqual:    cc.setle (t.r8()); break;
            case JitTokens::greaterThanOrEqual: cc.setge (t.r8()); break;
            case JitTokens::equals:             cc.sete (t.r8()); break;
            case JitTokens::notEquals:          cc.setne (t.r8()); break;
            default: break;
        }

        cc.and_ (t, 1);
        return;
    }

    if (type != Types::Float && type != Types::Double)
        return;

    // An unordered result (a NaN operand) sets ZF, PF and CF. "<" and "<=" compare the operands
    // the other way round so that "above" tests stay false for NaN; "==" also needs PF clear and
    // "!=" is true when PF is set.
    const auto compareId = type == Types::Float ? asmjit::x86::Inst::kIdUcomiss : asmjit::x86::Inst::kIdUcomisd;
    const bool swapped = op == JitTokens::lessThan || op == JitTokens::lessThanOrEqual;

    if (swapped)
    {
        load (*right);
        cc.emit (compareId, right->reg, sourceOf (*left));
    }
    else
    {
        cc.emit (compareId, left->reg, sourceOf (*right));
    }

    // mov leaves the flags alone.
    cc.mov (t, 0);

    switch (op)
    {
        case JitTokens::greaterThan:
        case JitTokens::lessThan:           cc.seta (t.r8()); break;
        case JitTokens::greaterThanOrEqual:
        case JitTokens::lessThanOrEqual:    cc.setae (t.r8()); break;
        case JitTokens::equals:
        case JitTokens::notEquals:
        {
            auto s = newVirtualGpd (cc);
            cc.mov (s, 0);

            if (op == JitTokens::equals)
            {
                cc.sete (t.r8());
                cc.setnp (s.r8());
                cc.and_ (t, s);
            }
            else
            {
                cc.setne (t.r8());
                cc.setp (s.r8());
                cc.or_ (t, s);
            }
            break;
        }
        default: break;
    }
}

void AsmCodeGenerator::emitNegation (RegPtr target, RegPtr expression)
{
    emitStore (target, expression);
    load (*target);  // a memory target holds the value in its memory now

    switch (type)
    {
        case Types::Integer:
            cc.neg (target->reg.as<asmjit::x86::Gp>());
            break;
        case Types::Float:
            cc.mulss (target->reg.as<asmjit::x86::Xmm>(), cc.newFloatConst (asmjit::ConstPoolScope::kLocal, -1.0f));
            break;
        case Types::Double:
            cc.mulsd (target->reg.as<asmjit::x86::Xmm>(), cc.newDoubleConst (asmjit::ConstPoolScope::kLocal, -1.0));
            break;
        default: break;
    }

    writeThrough (*target);
}

void AsmCodeGenerator::emitTruthValue (const asmjit::x86::Gp& target, const asmjit::x86::Gp& value)
{
    cc.test (value, value);
    cc.mov (target, 0);
    cc.setne (target.r8());
}

AsmCodeGenerator::RegPtr AsmCodeGenerator::emitLogicalNot (RegPtr r)
{
    load (*r);
    writeAccess (*r);
    const auto g = r->reg.as<asmjit::x86::Gp>();
    cc.test (g, g);
    cc.mov (g, 0);
    cc.sete (g.r8());
    writeThrough (*r);
    return r;
}

void AsmCodeGenerator::emitIncrement (RegPtr target, RegPtr expression, bool isPre, bool isDecrement)
{
    const int delta = isDecrement ? -1 : 1;

    if (! isPre && target != nullptr)
        emitStore (target, expression);

    load (*expression);
    writeAccess (*expression);
    cc.add (expression->reg.as<asmjit::x86::Gp>(), delta);

    writeThrough (*expression);
}

void AsmCodeGenerator::emitCast (RegPtr target, RegPtr source, Types::ID sourceType)
{
    const auto targetType = type;

    if (targetType == sourceType)
    {
        emitStore (target, source);
        return;
    }

    target->createRegister (cc);
    writeAccess (*target);

    ScopedTypeSwitch sts (*this, sourceType);

    if (source->state == AssemblyRegister::PointerSet)
        source->createMemoryLocation (cc);

    // Conversions take no immediate.
    if (source->isUnloadedImmediate())
        load (*source);

    const asmjit::Operand src = source->isMemoryLocation() ? asmjit::Operand (source->memory) : asmjit::Operand (source->reg);
    asmjit::InstId id = asmjit::x86::Inst::kIdNone;

    switch (targetType)
    {
        case Types::Integer: id = sourceType == Types::Float ? asmjit::x86::Inst::kIdCvttss2si : (sourceType == Types::Double ? asmjit::x86::Inst::kIdCvttsd2si : id); break;
        case Types::Double:  id = sourceType == Types::Float ? asmjit::x86::Inst::kIdCvtss2sd : (sourceType == Types::Integer ? asmjit::x86::Inst::kIdCvtsi2sd : id); break;
        case Types::Float:   id = sourceType == Types::Double ? asmjit::x86::Inst::kIdCvtsd2ss : (sourceType == Types::Integer ? asmjit::x86::Inst::kIdCvtsi2ss : id); break;
        default: break;
    }

    if (id != asmjit::x86::Inst::kIdNone)
    {
        // A conversion into a vector register writes only its low lane: clearing the register
        // first cuts the dependency on whatever wrote it last.
        if (targetType != Types::Integer && ! (src.isReg() && src.as<asmjit::x86::Reg>() == target->reg))
            cc.xorps (target->reg.as<asmjit::x86::Xmm>(), target->reg.as<asmjit::x86::Xmm>());

        cc.emit (id, target->reg, src);
    }

    writeThrough (*target);
}

void AsmCodeGenerator::runCode (Operations::Statement* s, BaseCompiler* compiler, BaseScope* scope)
{
    if (s != nullptr)
        s->process (compiler, scope);
}


HeldMemoryValues getMemoryValuesInRegisters (RegisterPool* pool)
{
    HeldMemoryValues held;

    if (pool == nullptr)
        return held;

    const auto isHeld = [] (const AssemblyRegister& r) { return r.hasCustomMemoryLocation || r.hasOwnDataMemory() || r.isImmediate(); };

    // Counted first: every branch takes this list, which grew by doubling from nothing.
    size_t numHeld = 0;

    for (int i = 0; i < pool->size(); ++i)
        numHeld += isHeld (*pool->getRegister (i)) ? 1 : 0;

    held.reserve (numHeld);

    for (int i = 0; i < pool->size(); ++i)
        if (auto* r = pool->getRegister (i); isHeld (*r))
            held.push_back ({ r, r->memory, r->state, r->hasCustomMemoryLocation, r->reg.id() });

    return held;
}

void forgetMemoryValuesLoadedInBranch (RegisterPool* pool, const HeldMemoryValues& heldBefore)
{
    if (pool == nullptr)
        return;

    HeldMemoryValueFinder finder (heldBefore);

    for (int i = 0; i < pool->size(); ++i)
    {
        auto* r = pool->getRegister (i);
        const auto* before = finder.find (r);

        // Only a constant, a value with data of its own or one with a memory operand can have
        // been loaded on the path: most of the pool are temporaries and locals.
        if (! r->isImmediate() && ! r->hasOwnDataMemory() && ! r->hasCustomMemoryLocation)
            continue;

        // A constant first loaded on one path (the argument an inlined body reads as its
        // parameter, reserved while it does): read from the constant again.
        if (r->isImmediate() && r->isAnonymous() && ! r->dirty && before != nullptr && before->state == AssemblyRegister::InMemory
            && r->state == AssemblyRegister::InRegister)
        {
            r->reg.reset();
            r->state = AssemblyRegister::InMemory;
            continue;
        }

        // A loop's iterator held in a register is the loop's; one kept in its element is read
        // from there like any memory.
        if (r->dirty || (r->isIter && ! r->hasCustomMemoryLocation) || r->state == AssemblyRegister::DirtyGlobalRegister)
            continue;

        const bool known = before != nullptr;
        const bool sameMemory = known && before->hasMemory == r->hasCustomMemoryLocation && (! r->hasCustomMemoryLocation || before->memory == r->memory);
        // The same state in another virtual register is a register set on this path only.
        const bool wasInRegister = known && before->state == AssemblyRegister::InRegister && before->registerId == r->reg.id();

        // A class variable's memory operand (its address register) or an object's address
        // loaded on one path: made again at the next use.
        if (r->hasOwnDataMemory() && r->isGlobalMemory()
            && ((r->hasCustomMemoryLocation && ! sameMemory) || (r->getType() == Types::Pointer && r->state == AssemblyRegister::InRegister && ! wasInRegister)))
        {
            r->setDataPointer (r->dataPointer);
            continue;
        }

        if (r->hasCustomMemoryLocation && r->state == AssemblyRegister::InRegister && ! (sameMemory && wasInRegister))
        {
            r->reg.reset();
            r->state = AssemblyRegister::InMemory;
        }
    }
}

void AsmCodeGenerator::emitLogicOp (Operations::Expression& op, TokenType t, BaseCompiler* compiler, BaseScope* scope)
{
    const bool isAnd = t == JitTokens::logicalAnd;

    // The result is a register of its own: the operands may be variables.
    op.reg = registerPool != nullptr ? registerPool->acquireRegister (scope, TypeDesc (Types::Integer))
                                     : AssemblyRegister::Ptr (new AssemblyRegister (TypeDesc (Types::Integer)));
    op.reg->createRegister (cc);
    const auto result = op.reg->reg.as<asmjit::x86::Gp>();

    runCode (op.getSubExpr (0), compiler, scope);
    auto l = op.getSubRegister (0);
    load (*l);
    emitTruthValue (result, l->reg.as<asmjit::x86::Gp>());

    auto end = cc.newLabel();
    cc.cmp (result, isAnd ? 0 : 1);
    emitComment ("short circuit test");
    cc.je (end);

    const auto heldBefore = getMemoryValuesInRegisters (registerPool);
    runCode (op.getSubExpr (1), compiler, scope);
    auto r = op.getSubRegister (1);
    load (*r);
    emitTruthValue (result, r->reg.as<asmjit::x86::Gp>());
    storeValuesWrittenOnPath (heldBefore);

    emitComment ("Short circuit path");
    cc.bind (end);
    forgetMemoryValuesLoadedInBranch (registerPool, heldBefore);
}

juce::Result AsmCodeGenerator::fillSignature (const FunctionSignature& spec, asmjit::FuncSignatureBuilder& sig, bool addObjectPointer)
{
    // Started again in place: a copied builder would point at the other builder's argument list.
    sig.init (asmjit::CallConvId::kHost, asmjit::FuncSignature::kNoVarArgs, asmjit::TypeId::kVoid, sig._builderArgList, 0);

    int numArgs = (addObjectPointer ? 1 : 0) + (spec.takesDataBlock ? 1 : 0);

    for (const auto& a : spec.args)
        if (a.typeInfo.isComplexType() || a.typeInfo.type == Types::Pointer || a.typeInfo.type == Types::Float
            || a.typeInfo.type == Types::Double || a.typeInfo.type == Types::Integer || a.typeInfo.type == Types::Block)
            ++numArgs;

    if (numArgs > static_cast<int> (asmjit::Globals::kMaxFuncArgs))
        return juce::Result::fail ("Too many arguments for a native function: " + juce::String (numArgs) + " (at most "
                                   + juce::String (static_cast<int> (asmjit::Globals::kMaxFuncArgs)) + ", the object pointer included)");

    const auto& r = spec.returnType;

    if (! r.isComplexType())
    {
        switch (r.type)
        {
            case Types::Float:   sig.setRet (asmjit::TypeId::kFloat32); break;
            case Types::Double:  sig.setRet (asmjit::TypeId::kFloat64); break;
            case Types::Integer: sig.setRet (asmjit::TypeId::kInt32); break;
            case Types::Block:   sig.setRet (asmjit::TypeId::kUIntPtr); break;
            default: break;
        }
    }

    if (addObjectPointer)
        sig.addArg (asmjit::TypeId::kUInt64);

    for (const auto& a : spec.args)
    {
        const auto& t = a.typeInfo;

        // A native value passed by reference arrives as its address, whatever its type.
        if (t.isComplexType() || t.type == Types::Pointer || t.type == Types::Block || t.isRef)
            sig.addArg (asmjit::TypeId::kUIntPtr);
        else if (t.type == Types::Float)
            sig.addArg (asmjit::TypeId::kFloat32);
        else if (t.type == Types::Double)
            sig.addArg (asmjit::TypeId::kFloat64);
        else if (t.type == Types::Integer)
            sig.addArg (t.isRef ? asmjit::TypeId::kUIntPtr : asmjit::TypeId::kInt32);
    }

    if (spec.takesDataBlock)
        sig.addArg (asmjit::TypeId::kUIntPtr);

    return juce::Result::ok();
}

void AsmCodeGenerator::emitParameter (asmjit::FuncNode* function, const FunctionSignature& spec, bool hasObjectPointer, RegPtr r, int parameterIndex)
{
    r->createRegister (cc);
    const auto position = static_cast<uint32_t> (parameterIndex + (hasObjectPointer ? 1 : 0));
    const bool isReference = parameterIndex >= 0 && parameterIndex < spec.args.size()
                             && spec.args.getReference (parameterIndex).typeInfo.isRef;

    if (isReference && r->getType() != Types::Pointer)
    {
        auto p = newVirtualGpq (cc);
        function->setArg (position, p);
        r->reg.reset();
        r->setCustomMemoryLocation (asmjit::x86::ptr (p, 0, accessSizeOf (r->getType())), true);
        return;
    }

    function->setArg (position, r->reg);
}

void AsmCodeGenerator::emitReferenceArgument (RegPtr value, RegPtr target, ReferenceReloads* reloads)
{
    auto* s = value->getScope();
    const bool isClassData = value->isGlobalMemory() || (s != nullptr && s->getScopeType() == BaseScope::Class);

    if (isClassData)
    {
        // The callee writes the class data: a value waiting in a register goes there first, and
        // later reads take the data from memory. A class variable stays to be stored back: the
        // call may sit on a path (a branch, the right side of "||") that others skip.
        if (value->dirty)
        {
            if (auto* data = isNativeClassVariable (*value) ? value->getGlobalDataPointer() : nullptr)
                emitMemoryWrite (value, data);
            else
                emitMemoryWrite (value);
        }

        if (! value->hasCustomMemoryLocation)
        {
            if (auto* data = value->getGlobalDataPointer())
            {
                // The variable keeps its register, which the end of the call reads again: made
                // a memory location here, inside a loop or a branch, it would stand for the
                // variable on this path only.
                target->createRegister (cc);
                emitDataAddress (cc, target->reg.as<asmjit::x86::Gp>(), data);
                return;
            }
        }
    }
    else if (reloads != nullptr && ! value->hasCustomMemoryLocation)
    {
        // A local in a register: the callee gets the address of a slot holding its value, and
        // the register takes the slot's value back after the call (one slot for a local passed
        // twice), so the register stays the local's on every path.
        for (const auto& r : *reloads)
        {
            if (r.first == value.get())
            {
                target->createRegister (cc);
                cc.lea (target->reg.as<asmjit::x86::Gp>(), r.second);
                return;
            }
        }

        auto slot = cc.newStack (slotSizeOf (type), 0);
        slot.setSize (accessSizeOf (type));

        if (value->state == AssemblyRegister::PointerSet)
            value->createMemoryLocation (cc);

        load (*value);
        moveNative (type, slot, value->reg);
        reloads->emplace_back (value.get(), slot);
        target->createRegister (cc);
        cc.lea (target->reg.as<asmjit::x86::Gp>(), slot);
        return;
    }
    else if (value->hasCustomMemoryLocation)
    {
        // An element, a member or the referee of a reference: the callee gets its own address,
        // so its writes reach it. A value held in the register goes there first (one still to
        // be stored back stays so: the call may sit on a path others skip), and the register
        // takes the callee's value back after the call, on this path as on the others.
        if (value->hasRegister() && value->isActiveOrDirtyGlobalRegister())
        {
            if (value->dirty)
                emitMemoryWrite (value);

            if (reloads != nullptr)
                reloads->emplace_back (value.get(), value->memory);
        }
    }
    else
    {
        const auto size = slotSizeOf (type);
        auto slot = cc.newStack (size, 0);
        slot.setSize (accessSizeOf (type));

        if (value->state == AssemblyRegister::PointerSet)
            value->createMemoryLocation (cc);

        load (*value);
        moveNative (type, slot, value->reg);
        value->setCustomMemoryLocation (slot, false);
    }

    target->createRegister (cc);
    cc.lea (target->reg.as<asmjit::x86::Gp>(), value->memory);
}

void AsmCodeGenerator::emitReferenceReloads (const ReferenceReloads& reloads)
{
    for (const auto& r : reloads)
        if (r.first->hasRegister())
            moveNative (r.first->getType(), r.first->reg, r.second);
}

void AsmCodeGenerator::dumpVariables (BaseScope* scope, int lineNumber)
{
    auto* global = scope != nullptr ? scope->getGlobalScope() : nullptr;

    if (global == nullptr || registerPool == nullptr)
        return;

    auto& handler = global->getBreakpointHandler();

    for (auto* r : registerPool->getNamedRegisters())
    {
        auto* row = handler.getEntryForSymbol (r->variable);

        if (row == nullptr)
            continue;

        row->kind = r->isGlobalMemory() ? 1 : 0; // the debugger tells class data from locals

        const auto t = r->getType();

        if (t == Types::Float || t == Types::Double || t == Types::Integer)
        {
            if (r->state == AssemblyRegister::PointerSet || ! r->hasRegister())
                load (*r);

            emitMemoryWrite (r, row->getWriteAddress());
        }
    }

    ScratchRegister s (*this, scope, TypeDesc (Types::Block));
    cc.mov (s.gp(), asmjit::Imm (reinterpret_cast<int64_t> (&handler.lineNumber)));
    cc.mov (asmjit::x86::dword_ptr (s.gp()), lineNumber);
}

// --------------------------------------------------------------------------------------------

void AsmCodeGenerator::recordOutOfBounds (BaseScope* scope, const asmjit::x86::Gp& index, bool isConstant, int constantIndex)
{
    auto* global = scope != nullptr ? scope->getGlobalScope() : nullptr;

    if (global == nullptr)
        return;

    auto skip = cc.newLabel();
    auto record = newVirtualGpq (cc);
    cc.mov (record, asmjit::Imm (reinterpret_cast<int64_t> (global->getOutOfBoundsRecord())));
    cc.cmp (asmjit::x86::qword_ptr (record), 0);
    cc.jne (skip);

    auto value = newVirtualGpq (cc);

    if (isConstant)
        cc.mov (value.r32(), static_cast<uint32_t> (constantIndex));
    else
        cc.mov (value.r32(), index.r32());  // zero-extends into the upper half

    cc.bts (value, 32);
    cc.mov (asmjit::x86::qword_ptr (record), value);
    cc.bind (skip);
}

void AsmCodeGenerator::emitSpanReference (RegPtr target, RegPtr parent, RegPtr index, size_t elementSize, bool indexIsTemporary)
{
    if (index->state == AssemblyRegister::PointerSet)
        index->createMemoryLocation (cc);

    const bool isConstant = index->isUnloadedImmediate();
    const int k = isConstant ? index->immediateIntValue : 0;

    // A lane of a float4 that has memory is that memory, which a write must reach: a register
    // holding its value is stored if it is newer, and loaded again at the next use of the whole.
    if (parent->isSimd4Float() && ! parent->isMemoryLocation() && hasFloat4Memory (*parent))
    {
        if (parent->hasRegister() && (parent->dirty || parent->state == AssemblyRegister::DirtyGlobalRegister))
            cc.movups (ComplexTypeInliners::memoryOf (cc, *parent, 16), parent->reg.as<asmjit::x86::Xmm>());

        forgetFloat4Register (*parent);
    }

    // A lane of a float4 value in a register.
    if (parent->isSimd4Float() && ! parent->isMemoryLocation() && isConstant)
    {
        load (*parent);
        target->createRegister (cc);
        writeAccess (*target);
        const auto p = parent->reg.as<asmjit::x86::Xmm>();
        const auto t = target->reg.as<asmjit::x86::Xmm>();

        if (k == 0)
        {
            cc.movaps (t, p);
            return;
        }

        if (k < 0 || k > 3)
            return;

        auto x = newVirtualXmmPs (cc);
        cc.movaps (x, p);

        if (k == 1)
            cc.shufps (x, x, 0xE5);
        else if (k == 2)
            cc.unpckhpd (x, x);
        else
            cc.shufps (x, x, 0xE7);

        cc.movaps (t, x);
        return;
    }

    const auto elementAccess = accessSizeOf (type == Types::Pointer ? Types::Pointer : type);

    if (parent->getType() == Types::Block)
    {
        // Checked at run time against the block's element count: an index out of range points
        // the element at a zeroed slot of the stack, so a read gives 0 and a write goes nowhere.
        load (*parent);
        const auto b = parent->reg.as<asmjit::x86::Gp>();
        auto d = newVirtualGpq (cc);
        asmjit::x86::Gp idx;

        if (! isConstant)
        {
            load (*index);
            idx = index->reg.as<asmjit::x86::Gp>();
        }

        auto outOfRange = cc.newLabel();
        auto done = cc.newLabel();

        if (isConstant)
        {
            cc.cmp (asmjit::x86::dword_ptr (b, 4), k);
            cc.jbe (outOfRange);
        }
        else
        {
            cc.cmp (idx.r32(), asmjit::x86::dword_ptr (b, 4));
            cc.jae (outOfRange);
        }

        cc.mov (d, asmjit::x86::qword_ptr (b, 8));

        if (isConstant)
        {
            cc.add (d, static_cast<int32_t> (static_cast<uint32_t> (k) * 4u));
        }
        else
        {
            auto wide = newVirtualGpq (cc);
            cc.mov (wide.r32(), idx.r32());
            cc.lea (d, asmjit::x86::ptr (d, wide, 2));
        }

        cc.jmp (done);
        cc.bind (outOfRange);
        recordOutOfBounds (target->getScope() != nullptr ? target->getScope() : parent->getScope(), idx, isConstant, k);
        auto slot = cc.newStack (4, 4);
        cc.lea (d, slot);
        cc.mov (asmjit::x86::dword_ptr (d), 0);
        cc.bind (done);

        target->setCustomMemoryLocation (asmjit::x86::ptr (d, 0, 4), true);
        return;
    }

    const auto s = static_cast<int> (elementSize);
    asmjit::x86::Gp idx;
    uint32_t shift = 0;

    if (! isConstant)
    {
        load (*index);

        // Element sizes the addressing scales: the register is not changed.
        if (indexIsTemporary && (s == 1 || s == 2 || s == 4 || s == 8))
        {
            // Written as 32 bits, its upper half is zero, which for a value that is never
            // negative is its sign extension too.
            idx = index->reg.as<asmjit::x86::Gp>().r64();
        }
        else
        {
            // A copy of its own keeps the index variable intact and is wide enough to address with.
            idx = newVirtualGpq (cc);
            cc.movsxd (idx, index->reg.as<asmjit::x86::Gp>().r32());
        }

        if (s == 1 || s == 2 || s == 4 || s == 8)
        {
            shift = s == 1 ? 0 : (s == 2 ? 1 : (s == 4 ? 2 : 3));
        }
        else if (s > 0 && juce::isPowerOfTwo (s))
        {
            int log2 = 0;

            while ((1 << log2) < s)
                ++log2;

            cc.sal (idx, log2);
        }
        else
        {
            cc.imul (idx, s);
        }
    }

    asmjit::x86::Mem m;

    if (parent->state == AssemblyRegister::PointerSet)
        parent->createMemoryLocation (cc);

    // A 64-bit absolute address is no displacement: such a parent is addressed through a register.
    if (parent->isMemoryLocation() && ! parent->hasRegister() && (parent->memory.hasBase() || ! isConstant))
    {
        auto pm = parent->memory;

        if (isConstant)
        {
            m = pm;
            m.addOffset (static_cast<int64_t> (k) * s);
        }
        else
        {
            auto b = newVirtualGpq (cc);

            if (pm.hasBase())
                cc.lea (b, pm);  // the parent's base and displacement
            else
                emitDataAddress (cc, b, reinterpret_cast<const void*> (pm.offset()));  // an absolute address

            m = asmjit::x86::ptr (b, idx, shift);
        }
    }
    else
    {
        asmjit::x86::Gp p;

        // A float4 span's register would hold its values: its address is taken from its memory.
        if (parent->isSimd4Float())
        {
            p = ComplexTypeInliners::loadAddress (cc, *parent);
        }
        else
        {
            load (*parent);
            p = parent->reg.as<asmjit::x86::Gp>();
        }

        m = isConstant ? asmjit::x86::ptr (p, k * s) : asmjit::x86::ptr (p, idx, shift);
    }

    m.setSize (elementAccess);

    if (type == Types::Pointer && ! target->isSimd4Float())
    {
        target->createRegister (cc);
        cc.lea (target->reg.as<asmjit::x86::Gp>(), m);
        return;
    }

    if (target->isSimd4Float())
        m.setSize (16);

    target->setCustomMemoryLocation (m, parent->isGlobalVariableRegister());
}

asmjit::Operand AsmCodeGenerator::getMemberOperand (AssemblyRegister& object, size_t offset, Types::ID memberType, bool forWriting)
{
    if (registerPool != nullptr && registerPool->loopMembers.getNumOpenScopes() > 0)
    {
        if (auto* base = static_cast<uint8_t*> (object.getGlobalDataPointer()))
        {
            if (const auto r = registerPool->loopMembers.find (cc, base + offset, memberType, forWriting); r.isValid())
                return r;
        }
        else if (object.hasCustomMemoryLocation && ! object.customMemoryIsGlobal && object.memory.hasBase())
        {
            // A local object in its stack slot.
            auto m = object.memory;
            m.addOffset (static_cast<int64_t> (offset));

            if (const auto r = registerPool->loopMembers.findOnStack (cc, m, memberType, forWriting); r.isValid())
                return r;
        }
    }

    const auto size = accessSizeOf (memberType);
    auto m = ComplexTypeInliners::memoryOf (cc, object, size);
    m.addOffset (static_cast<int64_t> (offset));
    m.setSize (size);
    return m;
}

asmjit::x86::Reg AsmCodeGenerator::getStableLoopRegister (AssemblyRegister& object)
{
    if (registerPool == nullptr || registerPool->loopMembers.getNumOpenScopes() == 0)
        return {};

    auto& members = registerPool->loopMembers;

    if (auto* base = object.getGlobalDataPointer())
        return members.holdsStable (base, {}) ? members.find (cc, base, Types::Integer, false) : asmjit::x86::Reg();

    if (! object.hasCustomMemoryLocation || object.customMemoryIsGlobal || ! object.memory.hasBase() || ! members.holdsStable (nullptr, object.memory))
        return {};

    return members.findOnStack (cc, object.memory, Types::Integer, false);
}

void AsmCodeGenerator::emitMemberAccess (RegPtr target, RegPtr object, const TypedValue& memberOffset)
{
    int offset = 0;

    switch (memberOffset.getType())
    {
        case Types::Float:
        case Types::Double: offset = static_cast<int> (memberOffset.toDouble()); break;
        default:            offset = memberOffset.toInt(); break;
    }

    asmjit::x86::Mem m;

    if (object->state == AssemblyRegister::PointerSet)
        object->createMemoryLocation (cc);

    if (object->isMemoryLocation() && ! object->hasRegister() && object->memory.hasBase())
    {
        m = object->memory;
        m.addOffset (offset);
    }
    else
    {
        load (*object);
        m = asmjit::x86::ptr (object->reg.as<asmjit::x86::Gp>(), offset);
    }

    m.setSize (target->isSimd4Float() ? 16 : accessSizeOf (target->getType()));
    target->setCustomMemoryLocation (m, true);
}

void AsmCodeGenerator::emitMemberOffset (RegPtr target, RegPtr object, RegPtr offset)
{
    emitMemberAccess (target, object, TypedValue (offset->getImmediateIntValue()));
}

void AsmCodeGenerator::emitStackInitialisation (RegPtr target, ComplexType::Ptr complexType, RegPtr expression, InitialiserList::Ptr list)
{
    if (complexType == nullptr)
        return;

    const auto m = memoryOf (*target);
    forgetValuesThatMayAliasObject (m, complexType->getByteSize());

    if (list != nullptr)
    {
        const auto size = complexType->getByteSize();
        const auto alignment = complexType->getAlignment();
        std::vector<uint8_t> buffer (alignment + size, 0);
        complexType->initialiseMemory (buffer.data() + alignment, list);
        const auto* bytes = buffer.data() + alignment;

        if (size % 16 == 0)
        {
            auto x = newVirtualXmmPs (cc);

            for (size_t offset = 0; offset < size; offset += 16)
            {
                // Constant-pool entries are aligned to their size; the target need not be.
                auto c = cc.newConst (asmjit::ConstPoolScope::kLocal, bytes + offset, 16);
                cc.movaps (x, c);
                auto dst = m;
                dst.addOffset (static_cast<int64_t> (offset));
                dst.setSize (16);
                cc.movups (dst, x);
            }
        }
        else if (size % 4 == 0)
        {
            for (size_t offset = 0; offset < size; offset += 4)
            {
                int32_t v;
                std::memcpy (&v, bytes + offset, 4);
                auto dst = m;
                dst.addOffset (static_cast<int64_t> (offset));
                dst.setSize (4);
                cc.mov (dst, v);
            }
        }

        return;
    }

    if (expression == nullptr)
        return;

    auto* dyn = dynamic_cast<DynType*> (complexType.get());
    auto* span = expression->type.getTypedIfComplexType<SpanType>();

    if (dyn == nullptr || span == nullptr)
        return;

    load (*expression);
    auto dst = m;
    dst.setSize (4);
    emitComment ("zero first 4 bytes");
    cc.mov (dst, 0);
    dst.addOffset (4);
    emitComment ("size");
    cc.mov (dst, span->getNumElements());
    dst.addOffset (4);
    dst.setSize (8);
    emitComment ("object ptr");
    cc.mov (dst, expression->reg.as<asmjit::x86::Gp>());
}

void AsmCodeGenerator::emitComplexTypeCopy (RegPtr target, RegPtr source, ComplexType::Ptr complexType)
{
    if (complexType == nullptr)
        return;

    emitComment ("Copy complex type argument");

    // The copy works on memory: what is written in registers goes there first, as before a call.
    storeDirtyGlobals();
    forgetValuesThatMayAliasObject (memoryOf (*target), complexType->getByteSize());

    [&] {
        if (target->isSimd4Float())
        {
            // Four floats in one move. The source's register may hold a value newer than its
            // memory; the target's register would hold the old one, so the target is read from its
            // memory from now on.
            asmjit::x86::Xmm value;

            if (source->isSimd4Float() && source->hasRegister() && source->isActiveOrDirtyGlobalRegister())
            {
                value = source->reg.as<asmjit::x86::Xmm>();
            }
            else
            {
                value = newVirtualXmmPs (cc);
                cc.movups (value, ComplexTypeInliners::memoryOf (cc, *source, 16));
            }

            cc.movups (ComplexTypeInliners::memoryOf (cc, *target, 16), value);
            forgetFloat4Register (*target);
            return;
        }

        const auto z = static_cast<uint32_t> (complexType->getByteSize());
        const uint32_t chunk = z % 16 == 0 ? 16 : (z % 8 == 0 ? 8 : (z % 4 == 0 ? 4 : 1));
        const uint32_t n = chunk > 0 ? z / chunk : 0;

        if (n == 0)
            return;

        asmjit::x86::Reg temp;

        switch (chunk)
        {
            case 16: temp = newVirtualXmmPs (cc); break;
            case 8:  temp = newVirtualGpq (cc); break;
            case 4:  temp = newVirtualGpd (cc); break;
            default: temp = newVirtualGpb (cc); break;
        }

        const auto moveId = chunk == 16 ? asmjit::x86::Inst::kIdMovups : asmjit::x86::Inst::kIdMov;

        const auto dstMemory = memoryOf (*target);
        const auto srcMemory = source->isMemoryLocation() ? source->memory : memoryOf (*source);

        if (n <= 8)
        {
            for (uint32_t i = 0; i < n; ++i)
            {
                auto s = srcMemory;
                s.addOffset (static_cast<int64_t> (i * chunk));
                s.setSize (chunk);
                auto d = dstMemory;
                d.addOffset (static_cast<int64_t> (i * chunk));
                d.setSize (chunk);
                cc.emit (moveId, temp, s);
                cc.emit (moveId, d, temp);
            }

            return;
        }

        auto src = newVirtualGpq (cc);
        auto dst = newVirtualGpq (cc);
        auto end = newVirtualGpq (cc);
        cc.lea (dst, dstMemory);
        cc.lea (src, srcMemory);
        cc.lea (end, asmjit::x86::ptr (src, static_cast<int32_t> (z)));
        auto loop = cc.newLabel();
        cc.bind (loop);
        cc.emit (moveId, temp, asmjit::x86::ptr (src, 0, chunk));
        cc.emit (moveId, asmjit::x86::ptr (dst, 0, chunk), temp);
        cc.add (src, chunk);
        cc.add (dst, chunk);
        cc.cmp (src, end);
        cc.jne (loop);
    }();

    // Values of memory the copy may have written are read again, as after a call: a class
    // variable into its own register (keeping its state), an element or member from its memory
    // at its next use.
    if (registerPool == nullptr)
        return;

    const bool writesClassData = target->isGlobalMemory() || ! target->hasCustomMemoryLocation || target->customMemoryIsGlobal;

    // An element or member of the target itself (a local object's, a stack slot's).
    const auto targetMemory = target->memory;
    const auto inTarget = [&targetMemory] (const AssemblyRegister& r) {
        return targetMemory.hasBase() && r.memory.hasBase() && r.memory.baseId() == targetMemory.baseId()
               && r.memory.baseType() == targetMemory.baseType();
    };

    for (int i = 0; i < registerPool->size(); ++i)
    {
        auto* held = registerPool->getRegister (i);

        // An iterator held in its register is the element's value until the loop stores it
        // back; one by reference that lives in memory is an element read like any other.
        if (held == nullptr || held == target.get() || ! held->hasRegister() || (held->isIter && ! held->hasCustomMemoryLocation))
            continue;

        const auto t = held->getType();
        const bool isNative = t == Types::Float || t == Types::Double || t == Types::Integer;

        if (! isNative)
            continue;

        if (writesClassData && isNativeClassVariable (*held) && ! held->hasCustomMemoryLocation && held->isActiveOrDirtyGlobalRegister()
            && held->getGlobalDataPointer() != nullptr)
        {
            auto address = newVirtualGpq (cc);
            emitDataAddress (cc, address, held->getGlobalDataPointer());
            cc.emit (t == Types::Float ? asmjit::x86::Inst::kIdMovss : (t == Types::Double ? asmjit::x86::Inst::kIdMovsd : asmjit::x86::Inst::kIdMov),
                     held->reg, asmjit::x86::ptr (address, 0, t == Types::Double ? 8u : 4u));
        }
        else if (held->hasCustomMemoryLocation && held->state == AssemblyRegister::InRegister && ! held->dirty
                 && (held->customMemoryIsGlobal || inTarget (*held)))
        {
            held->reg.reset();
            held->state = AssemblyRegister::InMemory;
        }
    }
}

juce::Result AsmCodeGenerator::emitFunctionCall (RegPtr result, const FunctionSignature& f, RegPtr object, const RegList& args)
{
    if (f.inliner != nullptr && f.inliner->asmInliner)
    {
        AsmInlineData d (this);
        d.target = result.get();
        d.object = object.get();

        for (auto* a : args)
            d.args.add (a);

        return f.inliner->process (&d);
    }

    if (f.functionPointer == nullptr)
        return juce::Result::fail ("Can't call function without address: " + f.getSignature());

    const bool takesObject = object != nullptr || f.objectPointer != nullptr;

    asmjit::FuncSignatureBuilder sig;
    auto ok = fillSignature (f, sig, takesObject);

    if (ok.failed())
        return ok;

    // The callee may read class data: written class variables go there first (the breakpoint
    // function stores them itself).
    if (f.id.getIdentifier() != Identifier ("stop"))
        storeDirtyGlobals();

    asmjit::x86::Gp p;

    // An object of the class data sits at an address known now: loaded next to the call, it is
    // no value the caller must keep alive (and spill) across this call and the ones before.
    auto* objectData = object != nullptr && object->getType() == Types::Pointer && ! object->isSimd4Float() && ! object->hasCustomMemoryLocation
                                 && object->isGlobalMemory()
                           ? object->getGlobalDataPointer()
                           : nullptr;

    if (objectData != nullptr)
    {
        p = newVirtualGpq (cc);
        emitDataAddress (cc, p, objectData);
    }
    else if (object != nullptr)
    {
        load (*object);
    }

    if (object == nullptr && f.objectPointer != nullptr)
    {
        p = newVirtualGpq (cc);
        emitComment ("Push function object");
        emitDataAddress (cc, p, f.objectPointer);
    }

    for (auto* a : args)
    {
        if (a->state == AssemblyRegister::PointerSet)
            a->createMemoryLocation (cc);

        load (*a);
    }

    asmjit::InvokeNode* node = nullptr;
    // A line of its own: the register allocator moves an invoke's inline comment away from
    // the call instruction. Written only for a listing (the signature text is made for it).
    if (cc.logger() != nullptr)
    {
        const auto text = f.codeToInsert.isNotEmpty() ? f.codeToInsert : f.getSignature();
        cc.comment (text.toRawUTF8());
    }

    keepCalleeSavedRegisters (cc);
    cc.invoke (&node, reinterpret_cast<uint64_t> (f.functionPointer), sig);

    if (node == nullptr)
        return juce::Result::fail ("Can't emit call of " + f.getSignature());

    uint32_t position = 0;

    if (takesObject)
        node->setArg (position++, p.isValid() ? p : object->reg.as<asmjit::x86::Gp>());

    for (auto* a : args)
        node->setArg (position++, a->reg);

    // A function of the same program works on the caller's copy of the class data.
    if (f.takesDataBlock)
    {
        const auto* addressing = ClassDataAddressing::current();

        if (addressing == nullptr || ! addressing->base.isValid())
            return juce::Result::fail ("Can't call " + f.getSignature() + " without its class data");

        node->setArg (position++, addressing->base);
    }

    if (givesValue (f.returnType) && result != nullptr)
    {
        result->createRegister (cc);
        node->setRet (0, result->reg);
    }

    return juce::Result::ok();
}

void AsmCodeGenerator::releaseIfTemporary (AssemblyRegister* r)
{
    // An element read found again by its address is shared: another operand of the
    // expression (the left side of a + whose right side is this branch) still holds it.
    if (r != nullptr && r->isAnonymous() && r->isActive() && ! r->isIter && ! r->dirty && ! (r->hasCustomMemoryLocation && r->hasSharedMemoryLocation()))
        r->flagForReuse (true);
}

bool AsmCodeGenerator::invertJumpTo (asmjit::BaseNode* node, const asmjit::Label& from, const asmjit::Label& to)
{
    namespace Inst = asmjit::x86::Inst;

    // A jump on one condition only: a test that jumps twice (a float compared for equality,
    // the parity of an unordered result) is left as it is.
    const auto isConditionalJump = [] (asmjit::BaseNode* n) {
        if (n == nullptr || ! n->isInst())
            return false;

        const auto id = n->as<asmjit::InstNode>()->id();
        return id >= Inst::kIdJa && id <= Inst::kIdJz && id != Inst::kIdJmp && id != Inst::kIdJecxz;
    };

    if (! isConditionalJump (node) || isConditionalJump (node->prev()))
        return false;

    auto* jump = node->as<asmjit::InstNode>();

    if (jump->opCount() != 1 || ! jump->op (0).isLabel() || jump->op (0).as<asmjit::Label>().id() != from.id())
        return false;

    asmjit::InstId opposite = Inst::kIdNone;

    switch (jump->id())
    {
        case Inst::kIdJg:  opposite = Inst::kIdJle; break;
        case Inst::kIdJle: opposite = Inst::kIdJg; break;
        case Inst::kIdJl:  opposite = Inst::kIdJge; break;
        case Inst::kIdJge: opposite = Inst::kIdJl; break;
        case Inst::kIdJa:  opposite = Inst::kIdJbe; break;
        case Inst::kIdJbe: opposite = Inst::kIdJa; break;
        case Inst::kIdJae: opposite = Inst::kIdJb; break;
        case Inst::kIdJb:  opposite = Inst::kIdJae; break;
        case Inst::kIdJe:
        case Inst::kIdJz:  opposite = Inst::kIdJne; break;
        case Inst::kIdJne:
        case Inst::kIdJnz: opposite = Inst::kIdJe; break;
        default: return false;
    }

    jump->setId (opposite);
    jump->setOp (0, to);
    return true;
}

AsmCodeGenerator::RegPtr AsmCodeGenerator::emitBranch (const TypeDesc& returnType, Operations::Statement::Ptr condition,
                                                       Operations::Statement::Ptr trueBranch, Operations::Statement::Ptr falseBranch,
                                                       BaseCompiler* compiler, BaseScope* scope)
{
    RegPtr result;
    const bool givesResult = givesValue (returnType) && registerPool != nullptr;

    // A native result is taken from the pool where a path first stores into it: the path emitted
    // first mostly hands over its own register, and one taken here would be left unused (or
    // keep a free virtual register from that path's values).
    const auto acquireResult = [&] {
        if (result == nullptr)
            result = registerPool->acquireRegister (scope, returnType);
    };

    if (givesResult && (returnType.isComplexType() || ! isNativeNumber (returnType.type)))
    {
        acquireResult();
        result->createRegister (cc);
    }

    auto trueLabel = cc.newLabel();

    // A comparison as the condition jumps on its flags: no truth value is made and tested.
    auto* compare = condition != nullptr ? cachedCast<Operations::Compare> (condition.get()) : nullptr;
    auto* compareLeft = compare != nullptr ? compare->getSubExpr (0) : nullptr;
    auto* compareRight = compare != nullptr ? compare->getSubExpr (1) : nullptr;
    const auto compareType = compareLeft != nullptr ? compareLeft->getTypeInfo() : TypeDesc();
    const bool fused = compareLeft != nullptr && compareRight != nullptr && ! compareType.isComplexType()
                    && (compareType.type == Types::Integer || compareType.type == Types::Float || compareType.type == Types::Double)
                    && ! compareRight->getTypeInfo().isComplexType() && compareRight->getTypeInfo().type == compareType.type;

    if (fused)
    {
        compare->Operations::Statement::process (compiler, scope);
        runCode (compareLeft, compiler, scope);
        runCode (compareRight, compiler, scope);
        auto l = compare->getSubRegister (0);
        auto r = compare->getSubRegister (1);

        if (l == nullptr || r == nullptr)
            compare->throwError ("Can't generate the operands");

        emitCompareJump (compare->op, l, r, trueLabel);
        emitComment ("Branch test");
        l->flagForReuseIfAnonymous();
        r->flagForReuseIfAnonymous();
        RegisterPool::releaseImmediate (l.get());
        RegisterPool::releaseImmediate (r.get());
    }
    else
    {
        runCode (condition.get(), compiler, scope);
    }

    auto* conditionExpression = condition != nullptr && ! fused ? condition->asExpression() : nullptr;
    auto c = conditionExpression != nullptr ? conditionExpression->reg : nullptr;

    if (c != nullptr)
    {
        if (c->state == AssemblyRegister::PointerSet)
            c->createMemoryLocation (cc);

        const auto conditionType = c->getType();

        if (conditionType == Types::Float || conditionType == Types::Double)
        {
            // A float condition (of a ternary) is true when it is not 0, NaN included, as in C.
            load (*c);
            auto zero = newVirtualXmm (cc);
            cc.xorps (zero, zero);

            if (conditionType == Types::Float)
                cc.ucomiss (c->reg.as<asmjit::x86::Xmm>(), zero);
            else
                cc.ucomisd (c->reg.as<asmjit::x86::Xmm>(), zero);

            emitComment ("Branch test");
            cc.jne (trueLabel);
            cc.jp (trueLabel);
        }
        else
        {
            if (c->isUnloadedImmediate())
            {
                ScratchRegister t (*this, scope, TypeDesc (Types::Integer));
                cc.mov (t.gp(), c->immediateIntValue);
                cc.cmp (t.gp(), 0);
            }
            else
            {
                load (*c);
                cc.cmp (c->reg.as<asmjit::x86::Gp>(), 0);
            }

            emitComment ("Branch test");
            cc.jnz (trueLabel);
        }
        releaseIfTemporary (c.get());
    }

    bool firstPath = true;

    auto storeResult = [&] (Operations::Statement* branch)
    {
        const bool takesOver = firstPath;
        firstPath = false;

        if (! givesResult)
            return;

        if (auto* e = branch != nullptr ? branch->asExpression() : nullptr)
        {
            if (e->reg != nullptr)
            {
                acquireResult();

                // The path emitted first hands over its computed value's register as the result
                // (the result's own holds nothing yet): the other path stores into that one.
                if (takesOver && e->reg != result && e->reg->isConsumableTemporary() && e->reg->getType() == result->getType()
                    && (result->hasRegister() ? e->reg->reg.type() == result->reg.type() : e->reg->reg.type() == nativeRegisterType (result->getType())))
                {
                    result->takeOverTemporary (*e->reg);
                    return;
                }

                ScopedTypeSwitch sts (*this, result->getType());
                emitStore (result, e->reg);
                releaseIfTemporary (e->reg.get());
            }
        }
    };

    const auto heldBefore = getMemoryValuesInRegisters (registerPool);
    auto* branchTest = cc.cursor();
    emitComment ("false branch");

    if (falseBranch != nullptr)
    {
        runCode (falseBranch.get(), compiler, scope);
        storeResult (falseBranch.get());
    }

    storeValuesWrittenOnPath (heldBefore);

    // A false path without code (an if without else) jumps over the true branch on the
    // opposite condition instead of taking a jump to the end every time the condition fails.
    // Its jump keeps the label it had, bound at the end: no label is made that nothing jumps to
    // (an if without else is the commonest branch, and asmjit keeps every label to the end).
    const bool skipsTrueBranch = cc.cursor() == branchTest && invertJumpTo (branchTest, trueLabel, trueLabel);
    asmjit::Label endLabel = trueLabel;

    if (! skipsTrueBranch)
    {
        endLabel = cc.newLabel();
        cc.jmp (endLabel);
        cc.bind (trueLabel);
    }

    emitComment ("true branch");
    // What the false branch loaded is not loaded on the true branch's path either.
    forgetMemoryValuesLoadedInBranch (registerPool, heldBefore);
    runCode (trueBranch.get(), compiler, scope);
    storeResult (trueBranch.get());
    storeValuesWrittenOnPath (heldBefore);
    cc.bind (endLabel);
    forgetMemoryValuesLoadedInBranch (registerPool, heldBefore);

    // No path gave a value: the result is read all the same.
    if (givesResult)
    {
        acquireResult();

        if (! result->hasRegister())
            result->createRegister (cc);
    }

    return result;
}

AsmCodeGenerator::RegPtr AsmCodeGenerator::emitTernaryOp (Operations::Expression& ternary, BaseCompiler* compiler, BaseScope* scope)
{
    return emitBranch (ternary.getTypeInfo(), ternary.getChildStatement (0), ternary.getChildStatement (1),
                       ternary.getChildStatement (2), compiler, scope);
}

void AsmCodeGenerator::emitReturn (BaseCompiler* compiler, RegPtr returnRegister, RegPtr value)
{
    auto* pool = registerPool != nullptr ? registerPool : (compiler != nullptr ? &compiler->registerPool : nullptr);

    if (pool != nullptr)
    {
        // The function leaves every loop it is in: the members they hold are stored here too.
        pool->loopMembers.recordExit (cc);

        // The return ends its own path only: the code emitted after it (the other branch of an
        // if, the rest of a loop body) runs on paths that have not stored these values.
        for (auto* r : pool->getListOfDirtyGlobals())
        {
            const auto state = r->state;
            emitMemoryWrite (r);
            r->dirty = true;
            r->state = state;
        }
    }

    if (value == nullptr)
    {
        cc.ret();
        return;
    }

    RegPtr r = value;

    if (value->state == AssemblyRegister::PointerSet)
        value->createMemoryLocation (cc);

    if (! (value->isActiveOrDirtyGlobalRegister() && value->hasRegister()))
    {
        const bool sharedMemory = pool != nullptr && value->isMemoryLocation() && pool->getRegisterWithMemory (value) != nullptr;

        if (returnRegister != nullptr && ! sharedMemory)
        {
            emitStore (returnRegister, value);
            r = returnRegister;
        }
        else
        {
            load (*value);
        }
    }

    switch (type)
    {
        case Types::Float:
        case Types::Double:
        case Types::Integer:
        case Types::Block:
            r->createRegister (cc);
            cc.ret (r->reg);
            break;
        default: break;
    }
}

void AsmCodeGenerator::emitLoopControlFlow (const asmjit::Label& continueLabel, const asmjit::Label& exitLabel, int which)
{
    cc.jmp (which == 0 ? continueLabel : exitLabel);
}

} // namespace jit
} // namespace tumo
