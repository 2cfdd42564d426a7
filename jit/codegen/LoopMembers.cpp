/*
 * Keeps a stack of scopes, one per open loop, and patches loads and stores into code that asmjit
 * has already recorded as nodes. begin pushes a scope and remembers the cursor; find and
 * findOnStack share findMember, which hands out a member's register and inserts its load back at
 * that remembered node. recordExit notes the nodes where control leaves, and end pops the scope
 * and writes the changed members back there and at the cursor. Each begin therefore needs one end
 * or abandon, innermost first.
 */
#include "jit/codegen/LoopMembers.h"

#include "jit/codegen/AssemblyRegister.h"

#include <algorithm>

namespace tumo
{
namespace jit
{

using namespace asmjit;

namespace
{
/** Emits through `emit` after `point` and leaves `point` at the last inserted node; the cursor
    and a pending inline comment stay where they were. */
template <typename Emit>
void insertAfter (x86::Compiler& cc, BaseNode*& point, Emit&& emit)
{
    // A pending inline comment would otherwise attach to the first inserted instruction instead of
    // the one it was set for.
    const char* comment = cc.inlineComment();
    cc.resetInlineComment();
    auto* previous = cc.setCursor (point);
    emit();
    auto* last = cc.cursor();
    // If the cursor stood on point itself, returning to it would put the following code ahead of
    // what was just inserted, so it moves on to the last new node.
    cc.setCursor (previous == point ? last : previous);
    point = last;
    cc.setInlineComment (comment);
}

void move (x86::Compiler& cc, Types::ID type, const Operand& dst, const Operand& src)
{
    switch (type)
    {
        case Types::Float:   cc.emit (x86::Inst::kIdMovss, dst, src); break;
        case Types::Double:  cc.emit (x86::Inst::kIdMovsd, dst, src); break;
        case Types::Integer: cc.emit (x86::Inst::kIdMov, dst, src); break;
        default: break;
    }
}

/** The member's memory through its absolute address in a new register. */
x86::Mem memoryAt (x86::Compiler& cc, const uint8_t* address, Types::ID type)
{
    auto base = cc.newGpq();
    emitDataAddress (cc, base, address);
    return x86::ptr (base, 0, type == Types::Double ? 8u : 4u);
}

x86::Mem withSize (x86::Mem m, Types::ID type)
{
    // The operand is a copy, so the caller's keeps its size; the width must fit the move, 8 bytes
    // for a double and 4 for a float or int.
    m.setSize (type == Types::Double ? 8u : 4u);
    return m;
}

bool isSameSlot (const x86::Mem& a, const x86::Mem& b) noexcept
{
    // The operand size is left out of the comparison, so one member named with different sizes
    // still gets one register.
    return a.hasBase() && b.hasBase() && a.baseType() == b.baseType() && a.baseId() == b.baseId() && a.hasIndex() == b.hasIndex()
        && (! a.hasIndex() || a.indexId() == b.indexId()) && a.offset() == b.offset();
}

/** The member lies in the object's stack slot. */
bool slotHolds (const LoopMembers::Object& o, const x86::Mem& m) noexcept
{
    if (o.address != nullptr || ! o.slot.hasBase() || ! m.hasBase() || m.hasIndex() || o.slot.hasIndex() || m.baseType() != o.slot.baseType()
        || m.baseId() != o.slot.baseId())
        return false;

    // The range is half open: a slot at offset 16 with size 8 holds offsets 16 to 23, and 24
    // belongs to the next object.
    return m.offset() >= o.slot.offset() && m.offset() < o.slot.offset() + static_cast<int64_t> (o.size);
}
} // namespace

void LoopMembers::begin (x86::Compiler& cc, const void* loop, const std::vector<Object>& objects)
{
    Scope s;
    s.loop = loop;
    s.loadPoint = cc.cursor();

    for (const auto& o : objects)
        if ((o.address != nullptr || o.slot.hasBase()) && o.size > 0 && ! isHeld (o))
            s.objects.push_back (o);

    // Pushed even when no object qualified, so that end and abandon still pair with this begin.
    scopes.push_back (std::move (s));
}

bool LoopMembers::end (x86::Compiler& cc)
{
    if (scopes.empty())
        return false;

    auto s = std::move (scopes.back());
    scopes.pop_back();

    // Runs once all of the body is known, so an exit recorded before the first write stores that
    // member too. This is sound because the register was loaded ahead of the loop and holds the
    // memory's value until then.
    const auto storeWritten = [&cc, &s] {
        for (const auto& m : s.members)
            if (m.written)
                move (cc, m.type, m.address != nullptr ? memoryAt (cc, m.address, m.type) : withSize (m.slot, m.type), m.reg);
    };

    for (auto* exit : s.exits)
        insertAfter (cc, exit, storeWritten);

    cc.setInlineComment ("store loop members");
    storeWritten();
    cc.resetInlineComment();
    // True also for members that were only read, which need no store.
    return ! s.members.empty();
}

void LoopMembers::abandon() noexcept
{
    if (! scopes.empty())
        scopes.pop_back();
}

bool LoopMembers::isHeld (const Object& object) const noexcept
{
    for (const auto& s : scopes)
    {
        for (const auto& o : s.objects)
        {
            if (object.address != nullptr && object.address >= o.address && object.address < o.address + o.size)
                return true;

            if (object.address == nullptr && slotHolds (o, object.slot))
                return true;
        }
    }

    return false;
}

bool LoopMembers::holdsStable (const void* address, const x86::Mem& slot) const noexcept
{
    const auto* a = static_cast<const uint8_t*> (address);

    for (const auto& s : scopes)
        for (const auto& o : s.objects)
            if (a != nullptr ? (o.address != nullptr && a >= o.address && a < o.address + o.size) : slotHolds (o, slot))
                return o.stable;

    return false;
}

template <typename Holds, typename Matches, typename MemoryOf>
x86::Reg LoopMembers::findMember (x86::Compiler& cc, Types::ID type, bool forWriting, Holds&& holds, Matches&& matches, MemoryOf&& memoryOf,
                                  const Member& prototype)
{
    if (type != Types::Float && type != Types::Double && type != Types::Integer)
        return {};

    for (auto& s : scopes)
    {
        if (std::none_of (s.objects.begin(), s.objects.end(), holds))
            continue;

        for (auto& m : s.members)
        {
            if (matches (m))
            {
                // Every generator reads a member with its one type.
                jassert (m.type == type);
                // The flag only ever goes up: a later read must not cancel the store an earlier
                // write needs.
                m.written = m.written || forWriting;
                return m.reg;
            }
        }

        Member m = prototype;
        m.type = type;
        m.written = forWriting;
        m.reg = newVirtualRegister (cc, type == Types::Float ? TypeId::kFloat32x1 : (type == Types::Double ? TypeId::kFloat64x1 : TypeId::kUInt32));

        // memoryOf is called inside the insertion, so the instructions that form an address also
        // land before the loop and not in its body.
        insertAfter (cc, s.loadPoint, [&] { move (cc, type, m.reg, memoryOf()); });
        s.members.push_back (m);
        return m.reg;
    }

    return {};
}

x86::Reg LoopMembers::find (x86::Compiler& cc, const void* address, Types::ID type, bool forWriting)
{
    const auto* a = static_cast<const uint8_t*> (address);
    Member prototype;
    prototype.address = a;

    return findMember (
        cc, type, forWriting, [a] (const Object& o) { return o.address != nullptr && a >= o.address && a < o.address + o.size; },
        [a] (const Member& m) { return m.address == a; }, [&] { return memoryAt (cc, a, type); }, prototype);
}

x86::Reg LoopMembers::findOnStack (x86::Compiler& cc, const x86::Mem& member, Types::ID type, bool forWriting)
{
    Member prototype;
    prototype.slot = member;

    return findMember (
        cc, type, forWriting, [&member] (const Object& o) { return slotHolds (o, member); },
        [&member] (const Member& m) { return m.address == nullptr && isSameSlot (m.slot, member); }, [&] { return withSize (member, type); },
        prototype);
}

void LoopMembers::recordExit (x86::Compiler& cc, const void* loop)
{
    // Call this before the leaving code is emitted, since the stores go directly after the node
    // recorded here. With null, a return from two nested loops is recorded in both scopes, and
    // each later adds its own stores.
    for (auto& s : scopes)
        if (loop == nullptr || s.loop == loop)
            s.exits.push_back (cc.cursor());
}

} // namespace jit
} // namespace tumo
