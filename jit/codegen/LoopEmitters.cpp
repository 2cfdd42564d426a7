#include "jit/codegen/LoopEmitters.h"

#include "jit/codegen/ComplexTypeInliners.h"

#include "jit/scopes/BaseScope.h"
#include "jit/types/DynType.h"
#include "jit/types/SpanType.h"

#include <algorithm>
#include <vector>

namespace tumo
{
namespace jit
{

using namespace asmjit;

LoopEmitterBase::LoopEmitterBase (const TypedSymbol& i, RegPtr t, Operations::Statement::Ptr body, bool load)
    : loopBody (body), iteratorSymbol (i), target (t), loadIterator (load)
{
    iteratorType = i.typeInfo.isComplexType() ? Types::Pointer : i.typeInfo.type;
}

x86::Gp LoopEmitterBase::loadAddress (AsmCodeGenerator& gen, AssemblyRegister& r)
{
    return ComplexTypeInliners::loadAddress (gen.cc, r);
}

void LoopEmitterBase::moveElement (AsmCodeGenerator& gen, AssemblyRegister& it, const x86::Gp& p, bool toIterator)
{
    auto& cc = gen.cc;
    const auto& t = iteratorSymbol.typeInfo;

    if (t.isComplexType())
    {
        if (t.isSimdType())
        {
            if (toIterator)
                cc.movups (it.reg.as<x86::Xmm>(), x86::ptr (p, 0, 16));
            else
                cc.movups (x86::ptr (p, 0, 16), it.reg.as<x86::Xmm>());
        }
        else if (toIterator)
        {
            // The iterator is the element's address: there is nothing to store back.
            cc.mov (it.reg.as<x86::Gp>(), p);
        }

        return;
    }

    switch (t.type)
    {
        case Types::Integer:
            if (toIterator)
                cc.mov (it.reg.as<x86::Gp>().r32(), x86::dword_ptr (p));
            else
                cc.mov (x86::dword_ptr (p), it.reg.as<x86::Gp>().r32());
            break;
        case Types::Float:
            if (toIterator)
                cc.movss (it.reg.as<x86::Xmm>(), x86::dword_ptr (p));
            else
                cc.movss (x86::dword_ptr (p), it.reg.as<x86::Xmm>());
            break;
        case Types::Double:
            if (toIterator)
                cc.movsd (it.reg.as<x86::Xmm>(), x86::qword_ptr (p));
            else
                cc.movsd (x86::qword_ptr (p), it.reg.as<x86::Xmm>());
            break;
        default: break;
    }
}

namespace
{
bool containsCall (asmjit::BaseNode* from)
{
    for (auto* n = from; n != nullptr; n = n->next())
        if (n->type() == asmjit::NodeType::kInvoke)
            return true;

    return false;
}
} // namespace

void LoopEmitterBase::emitLoop (AsmCodeGenerator& gen, BaseCompiler* compiler, BaseScope* scope)
{
    auto& cc = gen.cc;

    if (target == nullptr || loopBody == nullptr || gen.registerPool == nullptr)
        return;

    auto& members = gen.registerPool->loopMembers;
    members.begin (cc, loopIdentity, objectsInRegisters);

    struct MembersScope
    {
        explicit MembersScope (LoopMembers& m) : members (m), depth (m.getNumOpenScopes()) {}
        ~MembersScope() { if (members.getNumOpenScopes() == depth) members.abandon(); }
        LoopMembers& members;
        int depth;
    } membersScope (members);

    auto p = cc.newGpq();
    auto e = cc.newGpq();
    const auto stride = setUp (gen, p, e);
    auto* afterSetUp = cc.cursor();

    auto loopStart = cc.newLabel();
    auto end = cc.newLabel();
    continueLabel = cc.newLabel();
    exitLabel = cc.newLabel();

    // A span too short for one group of packed elements keeps its scalar loop alone.
    const auto known = getKnownNumElements();
    const bool packed = ! elementwise.isEmpty() && stride == 4 && (known < 0 || known >= elementwise.getNumElementsPerGroup());

    // A body that is pure only once an object it holds has settled enters its packed loop from
    // the scalar one, at the first element after that.
    const bool packedFirst = packed && ! elementwise.waitsForSettling();

    if (packedFirst)
        elementwise.emit (gen, p, e);

    // The end test follows the body, so a target without elements is skipped here (and so is
    // one whose elements the packed loop took all of).
    if (packedFirst || mayBeEmpty())
    {
        cc.cmp (p, e);
        cc.je (end);
    }

    auto* iteratorScope = gen.registerPool->getDeclaringScope (scope, iteratorSymbol.id);
    auto it = findRegisterForSymbol (*gen.registerPool, iteratorScope != nullptr ? iteratorScope : scope, iteratorSymbol);
    // Found again by a later copy of the loop, it may still be on the free list (an enclosing
    // loop gives up what its body addressed): the loop holds it now.
    it->setReusable (false);
    it->createRegister (cc);
    it->isIter = true;
    it->dirty = false;
    it->state = AssemblyRegister::InRegister;

    // A class variable written late in the body is newer than its memory when the next
    // iteration reaches a call that reads the class data back: it is stored before such calls
    // (and at the end), whatever the code before the call in this iteration wrote.
    for (auto* r : classVariablesAcrossCalls)
    {
        if (r->state == AssemblyRegister::InRegister && r->hasRegister())
        {
            r->dirty = true;
            r->state = AssemblyRegister::DirtyGlobalRegister;
        }
    }

    // A value held for memory before the loop (an element, a member, an outer iterator in its
    // element) may be written by the body through another name of the same memory (this
    // loop's iterator, a subscript, a reference, a call): in the loop it is read from its
    // memory again, and after the loop too.
    if (bodyWritesThroughAddresses)
    {
        for (int i = 0; i < gen.registerPool->size(); ++i)
        {
            auto* r = gen.registerPool->getRegister (i);
            const auto type = r->getType();

            if (r != it.get() && ! r->hasOwnDataMemory() && r->hasCustomMemoryLocation && r->state == AssemblyRegister::InRegister && ! r->dirty
                && ! r->isSimd4Float() && (type == Types::Float || type == Types::Double || type == Types::Integer))
            {
                r->reg.reset();
                r->state = AssemblyRegister::InMemory;
            }
        }
    }

    // Loop heads on a 64-byte boundary (functions start on one): a short body that straddles
    // two cache lines of the decoded-instruction cache runs at half speed on AMD cores, which a
    // 16-byte boundary does not prevent (a 21-byte gain loop at offset 0x30 took twice the time
    // of the same bytes at 0x40). The padding runs once per entry into the loop.
    cc.align (AlignMode::kCode, 64);
    gen.emitComment (getOpenComment());
    cc.bind (loopStart);

    // An object iterator is the element's address, which it needs whatever the body does.
    const auto& t = iteratorSymbol.typeInfo;

    const bool inMemory = iteratorInMemory && ! t.isComplexType()
                          && (t.type == Types::Integer || t.type == Types::Float || t.type == Types::Double);

    const bool copies = copyObjectElement && t.isComplexType() && ! t.isSimdType() && stride > 0;
    asmjit::x86::Mem copySlot;

    if (copies)
    {
        // One stack slot holds the copy in every iteration.
        copySlot = cc.newStack (static_cast<uint32_t> (stride), 8);
        auto value = cc.newGpq();
        int offset = 0;

        for (; offset + 8 <= stride; offset += 8)
        {
            cc.mov (value, x86::qword_ptr (p, offset));
            auto m = copySlot.cloneAdjusted (offset);
            m.setSize (8);
            cc.mov (m, value);
        }

        for (; offset + 4 <= stride; offset += 4)
        {
            cc.mov (value.r32(), x86::dword_ptr (p, offset));
            auto m = copySlot.cloneAdjusted (offset);
            m.setSize (4);
            cc.mov (m, value.r32());
        }

        cc.lea (it->reg.as<x86::Gp>(), copySlot);
        it->state = AssemblyRegister::InRegister;
        it->dirty = false;
    }
    else if (inMemory)
    {
        it->setCustomMemoryLocation (x86::ptr (p, 0, t.type == Types::Double ? 8u : 4u), true);
        it->isIter = true;
    }
    else
    {
        if (loadIterator || (t.isComplexType() && ! t.isSimdType()))
            moveElement (gen, *it, p, true);

        // A float4 element held in its register keeps its address too: a loop over the
        // iterator (a span of spans) walks the element where it lives.
        if (t.isSimdType())
            it->memory = x86::ptr (p, 0, 16);

        it->state = AssemblyRegister::InRegister;
        it->dirty = false;
    }

    auto& pool = *gen.registerPool;
    std::vector<AssemblyRegister*> liveBefore;

    for (int i = 0; i < pool.size(); ++i)
        if (auto* r = pool.getRegister (i); r->state != AssemblyRegister::Reusable)
            liveBefore.push_back (r);

    // The code after the loop is reached from the end of the last iteration, from a break, and
    // past an empty target: what the body loaded on its way (after a break or continue, or in the
    // first iteration only) is not loaded on every one of them.
    const auto heldBefore = getMemoryValuesInRegisters (gen.registerPool);

    // An element or member read through its address before the loop is used from its register
    // at the top of every iteration. The body may give that register up (a call may change the
    // memory, so the value is read again into a new register) and write the memory: the next
    // iteration would then see the value from before the loop. Such values are stored at once,
    // so at the end of the body their memory is current and is read back into the register the
    // top of the loop uses.
    struct HeldAtTop
    {
        AssemblyRegister* r;
        asmjit::x86::Reg reg;
        asmjit::x86::Mem memory;
        Types::ID type;
    };

    std::vector<HeldAtTop> heldAtTop;

    for (int i = 0; i < pool.size(); ++i)
    {
        auto* r = pool.getRegister (i);
        const auto type = r->getType();

        if (r != it.get() && r->hasCustomMemoryLocation && r->state == AssemblyRegister::InRegister && r->hasRegister() && ! r->dirty
            && ! r->isSimd4Float() && (type == Types::Float || type == Types::Double || type == Types::Integer))
            heldAtTop.push_back ({ r, r->reg, r->memory, type });
    }

    {
        // The top of the body reads the held values from their registers in every iteration:
        // given up in the body, such a register is not handed to another value, which would
        // then stand in it when the next iteration begins.
        struct InsideBody
        {
            InsideBody (RegisterPool& p, const std::vector<HeldAtTop>& h) : pool (p), held (h)
            {
                ++pool.loopDepth;

                for (const auto& x : held)
                    RegisterPool::holdForLoop (*x.r, true);
            }

            ~InsideBody()
            {
                for (const auto& x : held)
                    RegisterPool::holdForLoop (*x.r, false);

                --pool.loopDepth;
            }

            RegisterPool& pool;
            const std::vector<HeldAtTop>& held;
        } insideBody (pool, heldAtTop);

        loopBody->process (compiler, scope);
    }

    cc.bind (continueLabel);

    for (const auto& h : heldAtTop)
    {
        // Still holding the value, the register is current (a write stores through it); given
        // up, the value may have been written through another register since.
        if (h.r->isActiveOrDirtyGlobalRegister() && h.r->hasCustomMemoryLocation && h.r->memory == h.memory
            && h.r->hasRegister() && h.r->reg.id() == h.reg.id())
            continue;

        if (h.type == Types::Integer)
            cc.mov (h.reg.as<x86::Gp>().r32(), h.memory);
        else if (h.type == Types::Float)
            cc.movss (h.reg.as<x86::Xmm>(), h.memory);
        else
            cc.movsd (h.reg.as<x86::Xmm>(), h.memory);
    }

    const bool written = it->dirty;

    if (written)
        moveElement (gen, *it, p, false);

    cc.add (p, stride);

    const bool packedAfterSettling = packed && elementwise.waitsForSettling() && ! containsCall (afterSetUp);
    asmjit::Label settled;

    if (packedAfterSettling)
    {
        settled = cc.newLabel();
        elementwise.emitSettledTest (gen, settled);
    }

    // A call clobbers every register but those the callee saves, which the allocator does not
    // prefer: an end address live across the call would be spilled, reloaded on the way back
    // to the loop head and reached through one more jump each iteration. Read from a stack
    // slot of its own, it is not live in the body at all.
    if (containsCall (afterSetUp))
    {
        auto slot = cc.newStack (8, 8);
        slot.setSize (8);
        auto* bodyEnd = cc.setCursor (afterSetUp);
        cc.mov (slot, e);
        cc.setCursor (bodyEnd);
        cc.cmp (p, slot);
    }
    else
    {
        cc.cmp (p, e);
    }

    gen.emitComment (getCloseComment());
    cc.jne (loopStart);

    if (packedAfterSettling)
    {
        // Out of the loop's way: the packed groups, then the scalar loop for the rest, which
        // comes back here once per element and finds no group left.
        auto done = cc.newLabel();
        cc.jmp (done);
        cc.bind (settled);
        elementwise.emit (gen, p, e);
        cc.cmp (p, e);
        cc.jne (loopStart);
        cc.bind (done);
    }

    if (written)
    {
        // A break leaves with the current element: what the body wrote into it is kept too.
        cc.jmp (end);
        cc.bind (exitLabel);
        moveElement (gen, *it, p, false);
    }
    else
    {
        cc.bind (exitLabel);
    }

    cc.bind (end);
    forgetMemoryValuesLoadedInBranch (gen.registerPool, heldBefore);

    // A member the loop held lived in a register of the loop: a register that read it through
    // its address before the loop holds an old value, so such values are read from memory
    // again, which holds what the loop stored back.
    if (members.end (cc))
    {
        for (int i = 0; i < pool.size(); ++i)
        {
            auto* r = pool.getRegister (i);
            const auto type = r->getType();

            if (r->hasCustomMemoryLocation && r->customMemoryIsGlobal && r->state == AssemblyRegister::InRegister && ! r->isIter && ! r->dirty
                && ! r->isSimd4Float() && (type == Types::Float || type == Types::Double || type == Types::Integer))
            {
                // Without its register, or a load would keep the value from before the loop.
                r->reg.reset();
                r->state = AssemblyRegister::InMemory;
            }
        }
    }

    // The target was a float4 iterator of an enclosing loop: its register reads the element
    // again, which this loop may have written.
    if (target->isIter && target->isSimd4Float() && target->hasRegister() && target->memory.hasBase())
        cc.movups (target->reg.as<x86::Xmm>(), target->memory);

    // What the body addressed through the iterator or the element pointer names no memory
    // after the loop: such registers must not be found as equal memory later.
    for (int i = 0; i < pool.size(); ++i)
    {
        auto* r = pool.getRegister (i);

        // The iterator of a nested loop is given up already and stays bound to its symbol
        // (see below): handed to another value, a later copy of the nested loop would bind a
        // register of its own while its references name this one.
        const bool finishedIterator = r->state == AssemblyRegister::Reusable && ! r->canBeReused() && ! r->isAnonymous();

        if (r != it.get() && ! finishedIterator && r->hasCustomMemoryLocation && r->customMemoryIsGlobal
            && std::find (liveBefore.begin(), liveBefore.end(), r) == liveBefore.end())
        {
            r->dirty = false;
            r->flagForReuse (true);
        }
    }

    // The iterator stays bound to its symbol: an inlined function's body is copied into each
    // call with the scopes of the original, so the references of a second copy were bound to
    // this register before any loop was emitted; handed to another value, their loop would
    // count in a register of its own while its body read through this one.
    it->dirty = false;
    it->isIter = false;
    it->state = AssemblyRegister::Reusable;
}

int SpanLoopEmitter::setUp (AsmCodeGenerator& gen, const x86::Gp& p, const x86::Gp& e)
{
    const auto stride = spanType != nullptr ? static_cast<int> (spanType->getElementSize()) : 0;
    const auto n = spanType != nullptr ? spanType->getNumElements() : 0;

    gen.emitComment ("funky");
    auto a = loadAddress (gen, *target);
    gen.cc.mov (p, a);
    gen.cc.lea (e, x86::ptr (p, stride * n));
    return stride;
}

int SpanLoopEmitter::getKnownNumElements() const
{
    return spanType != nullptr ? spanType->getNumElements() : 0;
}

bool SpanLoopEmitter::mayBeEmpty() const
{
    return spanType == nullptr || spanType->getNumElements() <= 0;
}

int DynLoopEmitter::setUp (AsmCodeGenerator& gen, const x86::Gp& p, const x86::Gp& e)
{
    auto& cc = gen.cc;
    const auto size = dynType != nullptr ? static_cast<int> (dynType->getElementSize()) : 0;
    auto d = loadAddress (gen, *target);

    // The count is read as an unsigned 32-bit number and widened without sign.
    auto c = cc.newGpq();
    cc.mov (c.r32(), x86::dword_ptr (d, DynType::countOffset));
    cc.imul (c, c, size);
    cc.mov (p, x86::qword_ptr (d, DynType::dataOffset));
    cc.lea (e, x86::ptr (p, c));
    return size;
}

int BlockLoopEmitter::setUp (AsmCodeGenerator& gen, const x86::Gp& p, const x86::Gp& e)
{
    auto& cc = gen.cc;
    auto b = loadAddress (gen, *target);
    cc.mov (p, x86::qword_ptr (b, 8));
    cc.mov (e, x86::qword_ptr (b, 4));
    cc.and_ (e, 0xFFFFFFF);
    cc.imul (e, e, 4);
    cc.add (e, p);
    return 4;
}

} // namespace jit
} // namespace tumo
