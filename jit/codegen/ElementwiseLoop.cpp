/*
 * Recognises a loop body that is nothing but plain float arithmetic on its own element and emits
 * it as packed code, with two vectors per pass. Matching walks the syntax tree and records the
 * steps in postfix order, with a list of the values that stay the same during the loop. Emission
 * copies those values into all lanes of a vector ahead of the loop and then replays the steps on a
 * stack of vectors. A call on an object may count as such a value once its counter has run out,
 * which emitSettledTest checks at run time. The packed loop takes whole groups only and leaves its
 * pointer at the first element it did not handle.
 */
#include "jit/codegen/ElementwiseLoop.h"

#include "jit/codegen/AsmCodeGenerator.h"
#include "jit/scopes/BaseScope.h"
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/RootClassData.h"
#include "jit/syntax/AssignmentNodes.h"
#include "jit/syntax/BlockNodes.h"
#include "jit/syntax/CallNodes.h"
#include "jit/syntax/OperatorNodes.h"
#include "jit/syntax/ValueNodes.h"
#include "jit/types/CachedCast.h"
#include "jit/types/StructType.h"

#include <algorithm>
#include <cstring>

namespace tumo
{
namespace jit
{

using namespace asmjit;

namespace
{
bool isPlainFloat (const TypeDesc& t)
{
    return ! t.isComplexType() && ! t.isRef && t.type == Types::Float;
}

bool isPackedOperator (TokenType op)
{
    // The packed forms of these give each element the bits of the scalar form.
    return op == JitTokens::plus || op == JitTokens::minus || op == JitTokens::times || op == JitTokens::divide;
}

// The answer assign stands for "no packed form": matchStatement refuses a compound assignment that
// yields it, so an operator outside these four ends the match.
TokenType operatorOfCompoundAssignment (TokenType op)
{
    // A compound assignment holds its binary operator; the written forms are taken too.
    switch (op)
    {
        case JitTokens::plus:
        case JitTokens::plusEquals: return JitTokens::plus;
        case JitTokens::minus:
        case JitTokens::minusEquals: return JitTokens::minus;
        case JitTokens::times:
        case JitTokens::timesEquals: return JitTokens::times;
        case JitTokens::divide:
        case JitTokens::divideEquals: return JitTokens::divide;
        default: return JitTokens::assign;
    }
}

// Both getNumElementsPerGroup and emit decide by this host feature, so the group size the caller
// is told and the one in the code agree.
bool hasAvx()
{
    return CpuInfo::host().hasFeature (CpuFeatures::X86::kAVX);
}

bool hasAvx2()
{
    return CpuInfo::host().hasFeature (CpuFeatures::X86::kAVX2);
}
} // namespace

ElementwiseLoop ElementwiseLoop::match (Operations::Statement* body, const TypedSymbol& iterator, RegisterPool& pool,
                                        const std::vector<LoopMembers::Object>& objectsInRegisters)
{
    ElementwiseLoop loop;
    // Borrowed for the duration of the match, since matchSettlingCall needs the list deep inside
    // the recursion.
    loop.heldObjects = &objectsInRegisters;

    // A failed match may already have recorded steps and invariants; returning a new object drops
    // them.
    if (body == nullptr || ! isPlainFloat (iterator.typeInfo) || ! loop.matchStatement (body, iterator, pool))
        return {};

    // The list belongs to the caller, so the returned loop must not keep a pointer to it.
    loop.heldObjects = nullptr;
    return loop;
}

// Takes a call without arguments as the value of one float member of its object. That stands only
// while the object's counter member is zero or below, so the code has to pass emitSettledTest
// before it may use the packed loop.
bool ElementwiseLoop::matchSettlingCall (Operations::Statement* s)
{
    using namespace Operations;

    auto* call = cachedCast<FunctionCall> (s);
    auto* inliner = call != nullptr ? call->function.inliner.get() : nullptr;

    if (inliner == nullptr || ! inliner->reachesMembersThroughGenerator || inliner->settledCounter.isNull() || call->getNumArguments() != 0
        || call->getNumChildStatements() != 1 || heldObjects == nullptr)
        return false;

    auto* object = cachedCast<VariableReference> (call->objectExpression.get());
    auto* declaring = object != nullptr ? object->variableScope.get() : nullptr;

    // Only an object declared in the outermost class will do: its address is then fixed in the
    // root data, and its members are found by adding their offsets.
    if (declaring == nullptr || declaring->getScopeType() != BaseScope::Class || declaring->getRootClassScope() != declaring)
        return false;

    auto* type = dynamic_cast<StructType*> (object->symbol.typeInfo.complexType.get());
    auto* root = declaring->getRootData();

    if (type == nullptr || root == nullptr || ! root->contains (object->symbol))
        return false;

    const auto* address = static_cast<const uint8_t*> (root->getDataPointer (object->symbol.id));

    // Only an object whose members the loop holds: nothing else reaches its memory.
    const bool held = std::any_of (heldObjects->begin(), heldObjects->end(), [address] (const LoopMembers::Object& o) { return o.address == address; });

    // The result is broadcast as a float and the counter tested as 32 bits, so other member types
    // are refused. The null test stands first, and the member types are looked up only for a held
    // object.
    if (address == nullptr || ! held || ! isPlainFloat (type->getMemberTypeInfo (inliner->settledResult))
        || type->getMemberTypeInfo (inliner->settledCounter).type != Types::Integer || type->getMemberTypeInfo (inliner->settledCounter).isComplexType())
        return false;

    const void* counter = address + type->getMemberOffset (inliner->settledCounter);

    // One object settles the loop; a second would need a test of its own.
    if (settledCounter != nullptr && settledCounter != counter)
        return false;

    // Further calls on the same object get past the test above: each adds an invariant, yet they
    // share this counter and its single test.
    settledCounter = counter;
    Invariant i;
    i.heldMember = address + type->getMemberOffset (inliner->settledResult);
    invariants.push_back (i);
    // The step keeps an index rather than a pointer, because the vector may move its elements when
    // later invariants are added.
    steps.push_back ({ StepType::loadInvariant, JitTokens::assign, static_cast<int> (invariants.size()) - 1 });
    return true;
}

// Jumps to the label if the counter is zero or negative and falls through otherwise: 3 goes on, 0
// and -1 jump. It needs the counter address that matchSettlingCall records.
void ElementwiseLoop::emitSettledTest (AsmCodeGenerator& gen, const Label& settled) const
{
    auto& cc = gen.cc;
    // A member the loop keeps in a register may be newer there than in memory, so the register is
    // asked for first.
    const auto counter = gen.registerPool->loopMembers.find (cc, settledCounter, Types::Integer, false);

    if (counter.isGp())
    {
        cc.test (counter.as<x86::Gp>().r32(), counter.as<x86::Gp>().r32());
    }
    else
    {
        auto a = cc.newGpq();
        emitDataAddress (cc, a, settledCounter);
        cc.cmp (x86::dword_ptr (a), 0);
    }

    // The comparison is signed. Both test of a register with itself and cmp with 0 leave the
    // overflow flag clear, so one jump serves both branches.
    cc.jle (settled);
}

bool ElementwiseLoop::matchStatement (Operations::Statement* s, const TypedSymbol& iterator, RegisterPool& pool)
{
    using namespace Operations;

    if (auto* block = cachedCast<StatementBlock> (s))
    {
        // An inlined body returns a value through its own label: not a plain list.
        if (block->isInlinedFunction)
            return false;

        // Statements are matched in order, so a later one works on the element as the earlier one
        // left it. An empty block matches with no steps, and the packed loop then stores its
        // elements back unchanged.
        for (int i = 0; i < block->getNumChildStatements(); ++i)
            if (! matchStatement (block->getChildPointer (i), iterator, pool))
                return false;

        return true;
    }

    auto* a = cachedCast<Assignment> (s);

    if (a == nullptr || a->isFirstAssignment || a->complexAssignFunction != nullptr || a->getNumChildStatements() != 2)
        return false;

    auto* target = a->getTargetVariable();

    // Sub-expression 1 is the target and 0 the value. The target has to be the iterator itself,
    // not something reached through an object, as the packed loop stores to no other place.
    if (target == nullptr || target != a->getSubExpr (1) || target->symbol.id != iterator.id || target->getObjectExpression() != nullptr
        || target->getObjectAddress().getType() != Types::Void || ! isPlainFloat (target->getTypeInfo()))
        return false;

    const auto op = operatorOfCompoundAssignment (a->assignmentType);

    // Separates a plain assignment from a compound one whose operator has no packed form, since
    // both give assign here.
    if (a->assignmentType != JitTokens::assign && op == JitTokens::assign)
        return false;

    if (! matchExpression (a->getSubExpr (0), iterator, pool))
        return false;

    // The value's steps come first, so the result is on top of the stack when this one runs. For x
    // = x * 0.5f + g the list is loadElement, loadInvariant 0, binary times, loadInvariant 1,
    // binary plus, storeElement; x *= 0.5f gives loadInvariant 0, combineElement times.
    steps.push_back ({ op == JitTokens::assign ? StepType::storeElement : StepType::combineElement, op, -1 });
    return true;
}

// Success appends steps that leave exactly one more vector on emit's stack; the binary step relies
// on this for its two operands. On failure the steps added so far remain, and match discards them.
bool ElementwiseLoop::matchExpression (Operations::Statement* s, const TypedSymbol& iterator, RegisterPool& pool)
{
    using namespace Operations;

    auto* e = dynamic_cast<Expression*> (s);

    if (e == nullptr || ! isPlainFloat (e->getTypeInfo()))
        return false;

    // A constant of another type is refused, not converted, so the packed code never works with a
    // value whose conversion was left out.
    const auto addConstant = [this] (const TypedValue& v) {
        if (v.getType() != Types::Float)
            return false;

        Invariant i;
        i.constant = v.toFloat();
        invariants.push_back (i);
        steps.push_back ({ StepType::loadInvariant, JitTokens::assign, static_cast<int> (invariants.size()) - 1 });
        return true;
    };

    if (auto* imm = cachedCast<Immediate> (s))
        return addConstant (imm->value);

    if (cachedCast<FunctionCall> (s) != nullptr)
        return matchSettlingCall (s);

    if (auto* op = cachedCast<BinaryOp> (s))
    {
        if (! isPackedOperator (op->op) || op->getNumChildStatements() != 2)
            return false;

        // Left before right: emit pops the right operand first, and swapping the two would turn a
        // - b into b - a.
        if (! matchExpression (op->getChildPointer (0), iterator, pool) || ! matchExpression (op->getChildPointer (1), iterator, pool))
            return false;

        steps.push_back ({ StepType::binary, op->op, -1 });
        return true;
    }

    auto* v = cachedCast<VariableReference> (s);

    if (v == nullptr || v->getNumChildStatements() != 0 || v->getObjectExpression() != nullptr || v->getObjectAddress().getType() != Types::Void
        || ! isPlainFloat (v->symbol.typeInfo))
        return false;

    if (v->symbol.id == iterator.id)
    {
        steps.push_back ({ StepType::loadElement, JitTokens::assign, -1 });
        return true;
    }

    // A constant expression needs neither register nor address, so this is asked before the search
    // for where the variable lives.
    if (v->isConstExpr())
        return addConstant (v->getConstExprValue());

    // The body writes nothing but its element: any other float is the same in every iteration,
    // taken from where it is at the loop's start.
    auto* declaring = v->variableScope.get();

    if (declaring == nullptr)
        return false;

    Invariant i;
    auto* bound = pool.findBoundRegister (declaring, v->symbol.id);

    // A value already in a vector register is used from there, even a dirty one, since the
    // register then has the newest value.
    if (bound != nullptr && bound->isActiveOrDirtyGlobalRegister() && bound->hasRegister() && bound->reg.isXmm())
    {
        i.reg = bound;
    }
    else if (declaring->getScopeType() == BaseScope::Class)
    {
        // A member of a struct is reached through its object, a dirty copy is newer than memory.
        auto* cs = dynamic_cast<ClassScope*> (declaring);
        auto* root = declaring->getRootData();

        if (cs == nullptr || cs->getType() != nullptr || root == nullptr || ! root->contains (v->symbol)
            || (bound != nullptr && (bound->dirty || bound->state == AssemblyRegister::DirtyGlobalRegister)))
            return false;

        // Only the address is noted; the load is emitted ahead of the packed loop, so it sees what
        // the member holds when the loop starts.
        i.address = root->getDataPointer (v->symbol.id);

        if (i.address == nullptr)
            return false;
    }
    else
    {
        // A variable of any other scope that is not in a vector register has no known place to
        // load from, so the loop stays scalar.
        return false;
    }

    invariants.push_back (i);
    steps.push_back ({ StepType::loadInvariant, JitTokens::assign, static_cast<int> (invariants.size()) - 1 });
    return true;
}

// Two vectors an iteration hide the latency of a short body; the loop's overhead is then shared
// by 16 floats (8 without AVX).
constexpr int unroll = 2;

// The number of floats one pass handles. For a range shorter than this the packed loop is skipped
// and the pointer does not move.
int ElementwiseLoop::getNumElementsPerGroup()
{
    return (hasAvx() ? 8 : 4) * unroll;
}

// Here p and e are the addresses of the first element and of the end; p is advanced, e only read.
// With AVX and 100 floats the range is 400 bytes, of which 384 are handled in 6 passes, and p
// stops 4 floats before e.
void ElementwiseLoop::emit (AsmCodeGenerator& gen, const x86::Gp& p, const x86::Gp& e) const
{
    auto& cc = gen.cc;
    const bool avx = hasAvx();
    const bool avx2 = avx && hasAvx2();
    const int vectorBytes = avx ? 32 : 16;
    const int groupBytes = vectorBytes * unroll;

    auto skip = cc.newLabel();
    auto vectorEnd = cc.newGpq();
    cc.mov (vectorEnd, e);
    cc.sub (vectorEnd, p);
    // Rounds the byte count down to whole groups: 400 & -64 is 384. This works only while
    // groupBytes is a power of two, which a change of unroll must preserve, and e must not lie
    // below p.
    cc.and_ (vectorEnd, -groupBytes);
    cc.jz (skip);
    // Turns the rounded length into the end address. It comes after the jump because the add would
    // overwrite the zero flag the jump reads.
    cc.add (vectorEnd, p);

    const auto newVector = [&] { return avx ? x86::Vec (cc.newYmm()) : x86::Vec (cc.newXmm()); };

    // Every lane of a vector holds the invariant's value.
    std::vector<x86::Vec> broadcast;

    // One vector is added per invariant in the same order, so a step's index fits both lists.
    for (const auto& i : invariants)
    {
        auto v = newVector();

        // The memory form of vbroadcastss needs only AVX, the register form AVX2, so a value in
        // memory takes this shorter way on both.
        if (i.heldMember == nullptr && i.reg == nullptr && i.address != nullptr && avx)
        {
            auto a = cc.newGpq();
            emitDataAddress (cc, a, i.address);
            cc.vbroadcastss (v.as<x86::Ymm>(), x86::dword_ptr (a));
            broadcast.push_back (v);
            continue;
        }

        x86::Xmm scalar;

        if (i.heldMember != nullptr)
        {
            // As with the counter, the copy in the loop's register is preferred to memory, which
            // may be behind.
            const auto r = gen.registerPool->loopMembers.find (cc, i.heldMember, Types::Float, false);

            if (r.isXmm())
            {
                scalar = r.as<x86::Xmm>();
            }
            else
            {
                auto a = cc.newGpq();
                emitDataAddress (cc, a, i.heldMember);
                scalar = cc.newXmm();
                cc.movss (scalar, x86::dword_ptr (a));
            }
        }
        else if (i.reg != nullptr)
        {
            // This is the variable's own register, not a copy. The code below only reads it, so
            // the variable keeps its value.
            scalar = i.reg->reg.as<x86::Xmm>();
        }
        else if (i.address != nullptr)
        {
            auto a = cc.newGpq();
            emitDataAddress (cc, a, i.address);
            scalar = cc.newXmm();
            cc.movss (scalar, x86::dword_ptr (a));
        }
        else
        {
            // The constant travels as its bit pattern through an integer register, 0.5f as
            // 0x3F000000, so negative zero and NaN bits arrive unchanged.
            uint32_t bits = 0;
            std::memcpy (&bits, &i.constant, sizeof (bits));
            auto g = cc.newGpd();
            cc.mov (g, bits);
            scalar = cc.newXmm();
            cc.movd (scalar, g);
        }

        if (avx2)
        {
            cc.vbroadcastss (v.as<x86::Ymm>(), scalar);
        }
        else if (avx)
        {
            // AVX alone cannot broadcast from a register: vpermilps fills four lanes with lane 0,
            // then vinsertf128 repeats that half in the upper one.
            auto low = cc.newXmm();
            cc.vpermilps (low, scalar, 0);
            cc.vinsertf128 (v.as<x86::Ymm>(), low.ymm(), low, 1);
        }
        else
        {
            // shufps overwrites its first operand, so the scalar is copied first; it may be the
            // register of a live variable.
            cc.movaps (v.as<x86::Xmm>(), scalar);
            cc.shufps (v.as<x86::Xmm>(), v.as<x86::Xmm>(), 0);
        }

        broadcast.push_back (v);
    }

    // The operand for one of the vectors of a pass: with AVX, lane 1 starts 32 bytes, or 8 floats,
    // after p.
    const auto memoryOf = [&] (int lane) { return x86::ptr (p, lane * vectorBytes, static_cast<uint32_t> (vectorBytes)); };

    // The result gets a new vector because a and b may be a broadcast value or the current
    // element, which later steps or the next pass still read.
    const auto emitOp = [&] (TokenType op, const x86::Vec& a, const x86::Vec& b) {
        auto r = newVector();

        if (avx)
        {
            const auto y = r.as<x86::Ymm>();
            const auto l = a.as<x86::Ymm>(), m = b.as<x86::Ymm>();

            switch (op)
            {
                case JitTokens::plus: cc.vaddps (y, l, m); break;
                case JitTokens::minus: cc.vsubps (y, l, m); break;
                case JitTokens::times: cc.vmulps (y, l, m); break;
                default: cc.vdivps (y, l, m); break;
            }
        }
        else
        {
            const auto x = r.as<x86::Xmm>();
            // The SSE forms write over their left operand, hence the copy.
            cc.movaps (x, a.as<x86::Xmm>());

            switch (op)
            {
                case JitTokens::plus: cc.addps (x, b.as<x86::Xmm>()); break;
                case JitTokens::minus: cc.subps (x, b.as<x86::Xmm>()); break;
                case JitTokens::times: cc.mulps (x, b.as<x86::Xmm>()); break;
                default: cc.divps (x, b.as<x86::Xmm>()); break;
            }
        }

        return r;
    };

    auto loopStart = cc.newLabel();
    cc.align (AlignMode::kCode, 64);
    gen.emitComment ("loop_vector {");
    cc.bind (loopStart);

    // The lanes run step by step side by side, so that their operations overlap.
    x86::Vec element[unroll];
    std::vector<x86::Vec> stack[unroll];

    for (int lane = 0; lane < unroll; ++lane)
    {
        element[lane] = newVector();

        // Unaligned moves, here and for the store, since a range of floats need not start at a
        // vector boundary.
        if (avx)
            cc.vmovups (element[lane].as<x86::Ymm>(), memoryOf (lane));
        else
            cc.movups (element[lane].as<x86::Xmm>(), memoryOf (lane));
    }

    for (const auto& step : steps)
    {
        for (int lane = 0; lane < unroll; ++lane)
        {
            auto& s = stack[lane];

            switch (step.type)
            {
                case StepType::loadElement: s.push_back (element[lane]); break;
                case StepType::loadInvariant: s.push_back (broadcast[static_cast<size_t> (step.invariant)]); break;
                case StepType::binary:
                {
                    // The right operand was pushed last and so comes off first, which matters for
                    // minus and divide.
                    const auto b = s.back();
                    s.pop_back();
                    const auto a = s.back();
                    s.pop_back();
                    s.push_back (emitOp (step.op, a, b));
                    break;
                }
                case StepType::storeElement:
                    // Nothing is stored yet: the lane's element now simply names another vector.
                    // Later statements read that one, and memory is written once after the last
                    // step.
                    element[lane] = s.back();
                    s.pop_back();
                    break;
                case StepType::combineElement:
                {
                    const auto b = s.back();
                    s.pop_back();
                    element[lane] = emitOp (step.op, element[lane], b);
                    break;
                }
            }
        }
    }

    for (int lane = 0; lane < unroll; ++lane)
    {
        if (avx)
            cc.vmovups (memoryOf (lane), element[lane].as<x86::Ymm>());
        else
            cc.movups (memoryOf (lane), element[lane].as<x86::Xmm>());
    }

    // The test can be for equality, as vectorEnd lies a whole number of groups after p. It can
    // stand at the bottom because the jump to skip has already ruled out an empty range.
    cc.add (p, groupBytes);
    cc.cmp (p, vectorEnd);
    gen.emitComment ("loop_vector }");
    cc.jne (loopStart);

    // The scalar code after this is not VEX-encoded: clearing the upper halves spares it the
    // transition cost on cores that charge one.
    if (avx)
        cc.vzeroupper();

    // Short ranges arrive here from before the broadcasts, so they have used no wide register and
    // need no vzeroupper.
    cc.bind (skip);
}

} // namespace jit
} // namespace tumo
