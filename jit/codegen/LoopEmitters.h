#pragma once

#include "jit/codegen/AsmCodeGenerator.h"
#include "jit/codegen/ElementwiseLoop.h"

#include <vector>

namespace tumo
{
namespace jit
{

class SpanType;
class DynType;

/** Emits one range loop over the elements of a span, a dyn or a block: the pointer set-up, a
    test that skips a target without elements, the iterator load, the body, the write-back of a
    written iterator, the step and the back jump. "continue" jumps to the continue label (the
    write-back and the step), "break" to the exit label, which also writes a written iterator
    back before it leaves the loop. The members the loop keeps in registers are loaded before it
    and stored back after its end, which "break" reaches too. */
class LoopEmitterBase
{
public:
    using RegPtr = AssemblyRegister::Ptr;

    LoopEmitterBase (const TypedSymbol& iterator, RegPtr target, Operations::Statement::Ptr body, bool loadIterator);
    virtual ~LoopEmitterBase() = default;

    /** The whole loop, the body's code included; the generator works in the iterator's type. */
    void emitLoop (AsmCodeGenerator& gen, BaseCompiler* compiler, BaseScope* scope);

    asmjit::Label continueLabel;
    asmjit::Label exitLabel;
    Operations::Statement::Ptr loopBody;
    TypedSymbol iteratorSymbol;
    RegPtr target;
    Types::ID iteratorType = Types::Void;
    bool loadIterator = true;

    /** A native iterator (which names its element: a written one is stored back) whose element
        the body may also reach another way
        (a subscript of the target, a nested loop over it, a call): it is read and written
        where the element lives, never held in a register across the body. */
    bool iteratorInMemory = false;

    /** The body writes memory through an address (a member, a subscript, an iterator by
        reference) or makes a call: a value read through an object's address before the loop
        is read again inside it. */
    bool bodyWritesThroughAddresses = true;

    /** An object iterator written without "&" whose elements the body may write another way: it
        names a copy of its element, taken at the start of each iteration. */
    bool copyObjectElement = false;

    /** Class-data objects whose native members the loop keeps in registers (nothing in the
        body reaches their memory otherwise), and the loop's identity for the exits out of it. */
    std::vector<LoopMembers::Object> objectsInRegisters;
    const void* loopIdentity = nullptr;

    /** The class variables the body reads or writes, held in registers, when the body calls a
        function after which they are read again (one that may write the class data): they
        count as written from the loop's start, so every such call stores them first. */
    std::vector<AssemblyRegister*> classVariablesAcrossCalls;

    /** A body over float elements that only computes each element from itself and values the
        loop does not change: the elements but the last few run through it packed first. */
    ElementwiseLoop elementwise;

protected:
    /** Loads the first element's address into p and the end address into e; answers the stride. */
    virtual int setUp (AsmCodeGenerator& gen, const asmjit::x86::Gp& p, const asmjit::x86::Gp& e) = 0;

    /** The number of elements when the target's type fixes it, else -1. */
    virtual int getKnownNumElements() const { return -1; }

    /** Whether the target can hold no element, so the loop needs its guard. */
    virtual bool mayBeEmpty() const { return true; }
    virtual const char* getOpenComment() const { return "loop_span {"; }
    virtual const char* getCloseComment() const { return "loop_span }"; }

    /** The address of the target's data in a new register. */
    asmjit::x86::Gp loadAddress (AsmCodeGenerator& gen, AssemblyRegister& r);

private:
    void moveElement (AsmCodeGenerator& gen, AssemblyRegister& it, const asmjit::x86::Gp& p, bool toIterator);

    JUCE_DECLARE_NON_COPYABLE (LoopEmitterBase)
};

class SpanLoopEmitter : public LoopEmitterBase
{
public:
    SpanLoopEmitter (const TypedSymbol& i, RegPtr t, Operations::Statement::Ptr body, bool load, SpanType* s)
        : LoopEmitterBase (i, t, body, load), spanType (s) {}

    SpanType* spanType;

protected:
    int setUp (AsmCodeGenerator& gen, const asmjit::x86::Gp& p, const asmjit::x86::Gp& e) override;
    int getKnownNumElements() const override;
    bool mayBeEmpty() const override;
};

class DynLoopEmitter : public LoopEmitterBase
{
public:
    DynLoopEmitter (const TypedSymbol& i, RegPtr t, Operations::Statement::Ptr body, bool load, DynType* d)
        : LoopEmitterBase (i, t, body, load), dynType (d) {}

    DynType* dynType;

protected:
    int setUp (AsmCodeGenerator& gen, const asmjit::x86::Gp& p, const asmjit::x86::Gp& e) override;
};

/** The count of a block is its low 28 bits. */
class BlockLoopEmitter : public LoopEmitterBase
{
public:
    using LoopEmitterBase::LoopEmitterBase;

protected:
    int setUp (AsmCodeGenerator& gen, const asmjit::x86::Gp& p, const asmjit::x86::Gp& e) override;
    const char* getOpenComment() const override { return "loop_block {"; }
    const char* getCloseComment() const override { return "loop_block }"; }
};

} // namespace jit
} // namespace tumo
