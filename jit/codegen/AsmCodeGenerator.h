#pragma once

#include "jit/codegen/AssemblyRegister.h"
#include "jit/parser/JitTokens.h"
#include "jit/syntax/Statement.h"
#include "jit/types/FunctionSignature.h"

#include <vector>

namespace tumo
{
namespace jit
{

class BaseCompiler;
class RegisterPool;

/** A register of the pool with a memory operand or data of its own: its operand and state. */
struct HeldMemoryValue
{
    AssemblyRegister* r;
    asmjit::x86::Mem memory;
    AssemblyRegister::State state;
    bool hasMemory;
    uint32_t registerId;  // the virtual register holding the value or address
};

using HeldMemoryValues = std::vector<HeldMemoryValue>;
HeldMemoryValues getMemoryValuesInRegisters (RegisterPool* pool);

/** Where paths meet: memory read into a register on one path only leaves garbage in that
    register on the other path, and so does the address register of a class variable's memory
    operand made on one path, and a value or address moved into another virtual register on one
    path (that register is set on that path only). Such a value loaded since heldBefore was taken gives up its
    virtual register, so that its next use reads the memory again (written values are stored at
    once: the memory is up to date), and such an operand is made again at the next use. */
void forgetMemoryValuesLoadedInBranch (RegisterPool* pool, const HeldMemoryValues& heldBefore);

/** Emits the x86-64 instructions of one operation of the syntax tree through an asmjit
    compiler. The node that emits makes one on the stack with the compiler of its function, the
    register pool and the native type the operation works in, and hands it the registers of its
    operands. Writes to a variable of the global scope fail at the generator's location.

    Vector moves of 16 bytes through memory use unaligned moves unless the address is known to
    be 16-byte aligned (constant-pool entries): class data and members align only to their type. */
class AsmCodeGenerator
{
public:
    using RegPtr = AssemblyRegister::Ptr;
    using RegList = AssemblyRegister::List;
    using X86Compiler = asmjit::x86::Compiler;
    using Location = ParserHelpers::CodeLocation;

    /** Sets the generator's type and restores the previous one when it leaves. */
    struct ScopedTypeSwitch
    {
        ScopedTypeSwitch (AsmCodeGenerator& g, Types::ID t) : gen (g), previous (g.type) { gen.type = t; }
        ~ScopedTypeSwitch() { gen.type = previous; }

        AsmCodeGenerator& gen;
        Types::ID previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedTypeSwitch)
    };

    /** A temporary register for one operation: from the pool when there is one (given up again
        when the guard ends), else a raw asmjit register. */
    struct ScratchRegister
    {
        ScratchRegister (AsmCodeGenerator& g, BaseScope* scope, const TypeDesc& t);
        ~ScratchRegister();

        asmjit::x86::Reg get() const;
        asmjit::x86::Gp gp() const { return get().as<asmjit::x86::Gp>(); }
        asmjit::x86::Xmm xmm() const { return get().as<asmjit::x86::Xmm>(); }

        asmjit::x86::Reg raw;
        RegPtr poolRegister;

        JUCE_DECLARE_NON_COPYABLE (ScratchRegister)
    };

    AsmCodeGenerator (X86Compiler& compiler, RegisterPool* pool, Types::ID t, Location l = {});

    /** Attaches the text to the next emitted instruction of the listing. */
    void emitComment (const char* text);

    // Values and operators

    void emitStore (RegPtr target, RegPtr source);

    /** Writes the register back to its class variable (or to the given address). */
    void emitMemoryWrite (RegPtr source, void* address = nullptr);

    /** At the end of one path of a branch: a class variable to be stored back whose value this
        path put into a register (not the one it had when heldBefore was taken) is stored now,
        since the other paths never set that register; where the paths meet it is read again. */
    void storeValuesWrittenOnPath (const HeldMemoryValues& heldBefore);

    asmjit::x86::Mem createStack (Types::ID t);
    asmjit::x86::Mem emitSpillToStack (RegPtr r);
    void emitFloatingLoad (RegPtr r, const asmjit::x86::Mem& m);

    /** left = left op right; answers left. Int "/" and "%" never trap: a zero divisor gives 0,
        INT_MIN / -1 gives INT_MIN and INT_MIN % -1 gives 0. Float and double "%" is fmod. */
    RegPtr emitBinaryOp (TokenType op, RegPtr left, RegPtr right);

    /** target = left * right in one instruction when both are ints, right a constant and left
        in a register (the three-operand multiply reads left where it is, with no copy into
        target first); false, with nothing emitted, otherwise. */
    bool emitProductOfConstant (TokenType op, RegPtr target, RegPtr left, RegPtr right);

    /** target = left op right as 0 or 1; a float or double comparison with NaN is false, "!="
        true. */
    void emitCompare (TokenType op, RegPtr target, RegPtr left, RegPtr right);

    void emitNegation (RegPtr target, RegPtr expression);

    /** r = !r as a truth value: 1 for 0, 0 for anything else. */
    RegPtr emitLogicalNot (RegPtr r);

    void emitIncrement (RegPtr target, RegPtr expression, bool isPre, bool isDecrement);
    void emitCast (RegPtr target, RegPtr source, Types::ID sourceType);

    /** "&&" or "||" over the node's two operands with short-circuit evaluation; the operands
        count as truth values and the node's new register holds 0 or 1. */
    void emitLogicOp (Operations::Expression& op, TokenType t, BaseCompiler* compiler, BaseScope* scope);

    /** The host's native signature of the function; fails when it takes more than 16 arguments
        (the object pointer included). */
    static juce::Result fillSignature (const FunctionSignature& spec, asmjit::FuncSignatureBuilder& sig, bool addObjectPointer);

    /** Binds the parameter of that index (-1: the object pointer) of the function being
        compiled to the register; a native parameter passed by reference becomes a memory
        location through the pointer argument. */
    void emitParameter (asmjit::FuncNode* function, const FunctionSignature& spec, bool hasObjectPointer, RegPtr r, int parameterIndex);

    /** Before a read or write through a float, double or int reference, which may be a class
        variable of its type: written class variables of that type go to memory, and the
        reference's value held in a register is read from memory again when such a class
        variable is held in one (written by name since the reference was read). */
    void emitReferenceAccess (AssemblyRegister& reference);

    /** Puts a native value where its address can be passed and loads the address into target. */
    /** Locals passed by reference through a slot of the stack, read back after the call. */
    using ReferenceReloads = std::vector<std::pair<AssemblyRegister*, asmjit::x86::Mem>>;

    void emitReferenceArgument (RegPtr value, RegPtr target, ReferenceReloads* reloads = nullptr);
    void emitReferenceReloads (const ReferenceReloads& reloads);

    /** The code of a breakpoint: every named register's value into its row of the global
        scope's breakpoint handler, and the line number. */
    void dumpVariables (BaseScope* scope, int lineNumber);

    // Addressing, aggregates, calls, branches and returns

    /** Makes target the element at index of parent. A block element's index is checked at run
        time (unsigned) against the block's count: out of range a read gives 0 and a write goes
        nowhere, and the global scope keeps the first bad index. */
    /** indexIsTemporary: the index holds a value in [0, n) (a wrap's), which an element of
        1, 2, 4 or 8 bytes is addressed with directly. */
    void emitSpanReference (RegPtr target, RegPtr parent, RegPtr index, size_t elementSize, bool indexIsTemporary = false);

    void emitMemberAccess (RegPtr target, RegPtr object, const TypedValue& memberOffset);

    /** A native member (float, double or int) of the object at that byte offset, for an
        assembly generator: its register while a loop keeps the object's members in registers
        (`forWriting` marks it to be stored back), else its memory. */
    asmjit::Operand getMemberOperand (AssemblyRegister& object, size_t offset, Types::ID memberType, bool forWriting);

    /** The register in which a loop keeps the int value of a wrap that nothing changes inside
        an expression (a local, or class data in a loop without inlined bodies), else an invalid
        register: a value read from it stays right until the statement ends. */
    asmjit::x86::Reg getStableLoopRegister (AssemblyRegister& object);

    /** Turns the node, a jump to `from` on one condition, into a jump to `to` on the opposite
        condition; false (nothing changed) for any other node. */
    bool invertJumpTo (asmjit::BaseNode* node, const asmjit::Label& from, const asmjit::Label& to);

    void emitMemberOffset (RegPtr target, RegPtr object, RegPtr offset);

    void emitStackInitialisation (RegPtr target, ComplexType::Ptr type, RegPtr expression, InitialiserList::Ptr list);
    void emitComplexTypeCopy (RegPtr target, RegPtr source, ComplexType::Ptr type);

    /** An assembly inliner's code, or a call of the native function. */
    juce::Result emitFunctionCall (RegPtr result, const FunctionSignature& f, RegPtr object, const RegList& args);

    /** Compares left with right as emitCompare does and jumps to target when the comparison
        holds (a NaN operand makes every comparison but "!=" false). */
    void emitCompareJump (TokenType op, RegPtr left, RegPtr right, const asmjit::Label& target);

    RegPtr emitBranch (const TypeDesc& returnType, Operations::Statement::Ptr condition, Operations::Statement::Ptr trueBranch,
                       Operations::Statement::Ptr falseBranch, BaseCompiler* compiler, BaseScope* scope);

    RegPtr emitTernaryOp (Operations::Expression& ternary, BaseCompiler* compiler, BaseScope* scope);

    void emitReturn (BaseCompiler* compiler, RegPtr returnRegister, RegPtr value);

    /** A jump to the continue label (which 0) or the exit label (which 1) of a loop. */
    void emitLoopControlFlow (const asmjit::Label& continueLabel, const asmjit::Label& exitLabel, int which);

    X86Compiler& cc;
    RegisterPool* registerPool = nullptr;
    Types::ID type = Types::Void;
    Location location;

private:
    asmjit::Operand sourceOf (AssemblyRegister& r) const;
    void writeAccess (AssemblyRegister& r);
    void writeThrough (AssemblyRegister& r);
    void forgetValuesThatMayAlias (const AssemblyRegister& written);
    /** Before a store of a whole object of size bytes at memory (set up, copied into): the
        alias rule for each of its values. */
    void forgetValuesThatMayAliasObject (const asmjit::x86::Mem& memory, size_t size);
    /** Drops the held values that may lie in size bytes at memory: of written's type only for
        a store of written, of every native type for an object. */
    void forgetHeldValuesIn (const asmjit::x86::Mem& memory, int64_t size, const AssemblyRegister* written);
    /** After a store through a native reference: the class variables of its type held in
        registers are read again (keeping their state), as after a call. */
    void reloadClassVariablesAfterReferenceWrite (const AssemblyRegister& written);
    /** Stores the written class data, elements and members held in registers, before code that
        reads them from memory (a call, a copy). A class variable stays to be stored back: a path
        that skips that code (a branch not taken, an earlier iteration) has not stored it. */
    void storeDirtyGlobals();
    void load (AssemblyRegister& r) { r.loadMemoryIntoRegister (cc); }
    asmjit::x86::Mem memoryOf (AssemblyRegister& r);
    void moveNative (Types::ID t, const asmjit::Operand& dst, const asmjit::Operand& src);
    void emitIntDivision (TokenType op, AssemblyRegister& left, AssemblyRegister& right);
    void emitFloatingModulo (AssemblyRegister& left, AssemblyRegister& right);
    void emitTruthValue (const asmjit::x86::Gp& target, const asmjit::x86::Gp& value);
    void recordOutOfBounds (BaseScope* scope, const asmjit::x86::Gp& index, bool isConstant, int constantIndex);
    void runCode (Operations::Statement* s, BaseCompiler* compiler, BaseScope* scope);
    void releaseIfTemporary (AssemblyRegister* r);
};

} // namespace jit
} // namespace tumo
