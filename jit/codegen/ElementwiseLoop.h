#pragma once

#include "jit/codegen/AssemblyRegister.h"
#include "jit/codegen/LoopMembers.h"
#include "jit/parser/JitTokens.h"
#include "jit/syntax/Statement.h"

#include <asmjit/x86.h>

#include <vector>

namespace tumo
{
class BaseScope;

namespace jit
{

class AsmCodeGenerator;

/** A range-loop body over float elements that computes each element from that element and
    values the loop does not change, as a short program over a stack of values. Such a body
    runs on 8 elements at a time (4 without AVX): the packed forms of the float add, subtract,
    multiply and divide give the same bits per element as the scalar ones, so the loop's results
    do not depend on where the packed loop ends and the scalar loop takes over. */
class ElementwiseLoop
{
public:
    /** The body as a program, or an empty program when it does anything else (a write other
        than to the element, a call, a branch, another type, a read of another element...). The
        register pool must hold the state at the loop's start: the loop-invariant values are
        taken from there. */
    static ElementwiseLoop match (Operations::Statement* body, const TypedSymbol& iterator, RegisterPool& pool,
                                  const std::vector<LoopMembers::Object>& objectsInRegisters);

    /** The body calls a member function of an object the loop holds in registers that is pure
        only once the object has settled (a smoothed value at its target): the packed loop then
        runs from the first element after the object settles, entered through emitSettledTest. */
    bool waitsForSettling() const noexcept { return settledCounter != nullptr; }

    /** Jumps to the label once the held object has settled (its counter is 0 or less). Called
        where the scalar loop has stepped to its next element. */
    void emitSettledTest (AsmCodeGenerator& gen, const asmjit::Label& settled) const;

    bool isEmpty() const noexcept { return steps.empty(); }

    /** The elements one iteration of the packed loop takes. */
    static int getNumElementsPerGroup();

    /** Runs the packed loop from p up to the last whole group of elements before e (float
        elements, 4 bytes apart), leaving p at the first element the scalar loop handles. */
    void emit (AsmCodeGenerator& gen, const asmjit::x86::Gp& p, const asmjit::x86::Gp& e) const;

private:
    struct Invariant
    {
        AssemblyRegister::Ptr reg;  // held in this register at the loop's start
        const void* heldMember = nullptr; // else the member the loop holds in a register
        const void* address = nullptr; // else read from class data here
        float constant = 0.0f;  // else this value
    };

    enum class StepType
    {
        loadElement,
        loadInvariant,
        binary,
        storeElement,
        combineElement
    };

    struct Step
    {
        StepType type;
        TokenType op = JitTokens::assign;
        int invariant = -1;
    };

    bool matchStatement (Operations::Statement* s, const TypedSymbol& iterator, RegisterPool& pool);
    bool matchExpression (Operations::Statement* s, const TypedSymbol& iterator, RegisterPool& pool);
    bool matchSettlingCall (Operations::Statement* s);

    const std::vector<LoopMembers::Object>* heldObjects = nullptr;
    const void* settledCounter = nullptr;

    std::vector<Step> steps;
    std::vector<Invariant> invariants;
};

} // namespace jit
} // namespace tumo
