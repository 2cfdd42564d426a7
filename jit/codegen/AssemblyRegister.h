#pragma once

#include "jit/codegen/LoopMembers.h"
#include "jit/parser/CodeLocation.h"
#include "jit/types/AddressPairTable.h"
#include "jit/types/SmallObjectCache.h"
#include "jit/types/TypedSymbol.h"

#include <asmjit/x86.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tumo
{
namespace jit
{

class BaseScope;
class RegisterPool;

/** A new virtual register of that type with the name asmjit gives an unnamed one ("%" and its
    index), made without the formatting asmjit spends on it for every register. */
asmjit::x86::Reg newVirtualRegister (asmjit::x86::Compiler& cc, asmjit::TypeId typeId);

/** The registers the generator makes for itself, of the types asmjit's newGpq(), newGpd(),
    newGpb(), newXmm() and newXmmPs() give them, named as newVirtualRegister names them: asmjit
    formats each unnamed register's name through snprintf. */
inline asmjit::x86::Gp newVirtualGpq (asmjit::x86::Compiler& cc) { return newVirtualRegister (cc, asmjit::TypeId::kUInt64).as<asmjit::x86::Gp>(); }
inline asmjit::x86::Gp newVirtualGpd (asmjit::x86::Compiler& cc) { return newVirtualRegister (cc, asmjit::TypeId::kUInt32).as<asmjit::x86::Gp>(); }
inline asmjit::x86::Gp newVirtualGpb (asmjit::x86::Compiler& cc) { return newVirtualRegister (cc, asmjit::TypeId::kUInt8).as<asmjit::x86::Gp>(); }
inline asmjit::x86::Xmm newVirtualXmm (asmjit::x86::Compiler& cc) { return newVirtualRegister (cc, asmjit::TypeId::kInt32x4).as<asmjit::x86::Xmm>(); }
inline asmjit::x86::Xmm newVirtualXmmPs (asmjit::x86::Compiler& cc) { return newVirtualRegister (cc, asmjit::TypeId::kFloat32x4).as<asmjit::x86::Xmm>(); }

/** Where the code of the function being emitted finds its class data. By default every address
    is an immediate, so the code serves the one block it was compiled for. A program compiled to
    serve several copies of its data (a polyphonic code node's voices) gets the block's address
    as every function's last argument: an address inside the block is then that register plus
    its offset. Addresses outside the block (the host's objects, the global scope's records)
    stay immediates. Set for the emitting thread while a function is open. */
struct ClassDataAddressing
{
    const char* start = nullptr;
    size_t size = 0;
    asmjit::x86::Gp base;

    /** The addressing of the function this thread emits (null: absolute). */
    static const ClassDataAddressing* current() noexcept;

    struct ScopedSetter
    {
        explicit ScopedSetter (const ClassDataAddressing* a) noexcept;
        ~ScopedSetter();

        const ClassDataAddressing* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedSetter)
    };
};

/** Puts a data address into dst: the immediate, or base plus offset for an address inside the
    class data of a function whose data comes as an argument. Every address of class data the
    code generator puts into code goes through here. */
void emitDataAddress (asmjit::x86::Compiler& cc, const asmjit::x86::Gp& dst, const void* address);

/** Where one value of the generated code lives: an asmjit virtual register, a memory operand,
    an immediate, or only the address of its data so far. The syntax-tree nodes and the code
    generator share these objects by reference count (a plain one, like the nodes': they
    belong to the compiling thread); the compiler's pool keeps every one of them for the whole
    compile. */
struct AssemblyRegister : public juce::SingleThreadedReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<AssemblyRegister>;
    using List = juce::ReferenceCountedArray<AssemblyRegister>;
    using X86Compiler = asmjit::x86::Compiler;

    enum State
    {
        PointerSet = 0,       // only the data's address is known
        InMemory,             // addressable through the memory operand, or an int immediate
        Unset,                // just made
        InRegister,           // the value is in the register
        DirtyGlobalRegister,  // in the register and written: must be stored back
        Reusable              // given up; its register may be taken over
    };

    explicit AssemblyRegister (const TypeDesc& type);
    ~AssemblyRegister() override = default;

    // A compile makes and frees about twenty for every function.
    TUMO_JIT_SMALL_OBJECT_ALLOCATION

    /** Makes the virtual register for the type unless there is one (a given-up register becomes
        active again). Float f32, double f64, int 32-bit, block 64-bit, float4 four floats, any
        other complex type 64-bit; other types get none. */
    void createRegister (X86Compiler& cc);

    /** The memory operand or immediate from the data: class members of native type through a
        64-bit register holding their address, float and double constants in the function's
        constant pool, ints as immediates, complex values at their absolute address. */
    void createMemoryLocation (X86Compiler& cc);

    /** Emits the load of the value into the register; unless forced, nothing happens for a
        register that already has one. */
    void loadMemoryIntoRegister (X86Compiler& cc, bool forceLoad = false);

    /** Records a write and answers the register the write names. A class variable or a
        reference becomes dirty (to be stored back); writing a variable of the global scope
        fails with a located error at `where`. */
    asmjit::x86::Reg getMemoryLocationForWriting (const ParserHelpers::CodeLocation& where);

    asmjit::x86::Reg getRegisterForReadOp() const { return reg; }
    asmjit::x86::Mem getMemoryLocationForReading() const { return memory; }
    int getImmediateIntValue() const noexcept { return immediateIntValue; }

    /** The value is the immediate v (a Pointer value's address is used as the address itself);
        the register keeps its own copy. */
    void setImmediateValue (const TypedValue& v);

    /** The value lives at that address (a class member's data). */
    void setDataPointer (void* address);

    /** The value lives at a memory operand made elsewhere (an element or member address);
        `isGlobal` marks memory whose writes must reach the caller (class data, a reference). */
    void setCustomMemoryLocation (const asmjit::x86::Mem& m, bool isGlobal);

    /** Binds the register to the symbol and to the scope that declares it. */
    void setReference (BaseScope* s, const TypedSymbol& symbol);
    bool matchesSymbol (BaseScope* s, const QualifiedId& id) const;

    /** The value lives at its own data address (setDataPointer), from which a memory operand
        is made at its first load. */
    bool hasOwnDataMemory() const noexcept { return dataKind == DataKind::Memory; }

    /** The symbol is a data member of the outermost class. */
    bool isGlobalMemory() const;
    bool isGlobalVariableRegister() const;

    /** A complex value's address, a class member's address, else null. */
    void* getGlobalDataPointer() const;

    void flagForReuse (bool force = false);

    /** flagForReuse for an anonymous temporary; answers whether the register is a named one. */
    bool flagForReuseIfAnonymous();

    void clearDirtyFlag();
    void setUsed();

    /** An anonymous value of an operation or a call in a register of its own, which the code
        reading it uses up: no memory, immediate, loop register or shared read stands behind it. */
    bool isConsumableTemporary() const noexcept;

    /** Once the operation that read it is emitted, a consumable temporary is given up: the
        next value of its kind takes its virtual register instead of asmjit getting a new one. */
    void releaseIfConsumed()
    {
        if (isConsumableTemporary())
            flagForReuse();
    }

    /** Instead of a copy of the temporary: this register names the temporary's virtual register
        from now on, and the temporary, given up, takes this one's (which must hold no value that
        is still read). The native types must match. */
    void takeOverTemporary (AssemblyRegister& temporary);

    /** Ready for another value: its register, memory operand and type stay. */
    void clear();

    bool isMemoryLocation() const noexcept { return state == InMemory; }

    /** The value is an immediate of the code (setImmediateValue). */
    bool isImmediate() const noexcept { return dataKind == DataKind::Immediate; }
    bool isActive() const noexcept { return state == InRegister; }
    bool isActiveOrDirtyGlobalRegister() const noexcept { return state == InRegister || state == DirtyGlobalRegister; }
    bool isUnloadedImmediate() const noexcept { return state == InMemory && ! hasCustomMemoryLocation && type.type == Types::Integer; }
    bool matchesMemoryLocation (const AssemblyRegister& other) const;
    bool hasSharedMemoryLocation() const noexcept { return numMemoryReferences > 0; }
    bool hasRegister() const noexcept;
    bool canBeReused() const noexcept { return reusable; }

    /** Marks the register as free for the next value of its kind (or takes the mark away),
        keeping the pool's lists of free registers up to date. */
    void setReusable (bool shouldBeReusable);

    /** Binds the register to the symbol alone (the scope stays), keeping the pool's symbol
        index up to date. */
    void setVariable (const TypedSymbol& symbol);
    bool isDirtyGlobalMemory() const noexcept { return dirty; }
    bool isSimd4Float() const { return type.isSimdType(); }
    const QualifiedId& getVariableId() const noexcept { return variable.id; }
    bool isAnonymous() const { return ! variable.id.isValid(); }

    /** Pointer for a complex type, else the native id. */
    Types::ID getType() const noexcept { return type.isComplexType() ? Types::Pointer : type.type; }

    BaseScope* getScope() const { return scope.get(); }
    void setScope (BaseScope* s);

    int numMemoryReferences = 0;
    int index = 0;
    bool hasCustomMemoryLocation = false;
    bool customMemoryIsGlobal = false;  // also: a write through the memory makes the register dirty
    bool isIter = false;
    bool isZero = false;
    State state = Unset;
    bool dirty = false;
    int immediateIntValue = 0;
    TypeDesc type;
    asmjit::x86::Mem memory;
    asmjit::x86::Reg reg;
    void* dataPointer = nullptr;
    TypedSymbol variable;

private:
    friend class RegisterPool;

    /** Tells the pool that holds the register that its scope or symbol changed. */
    void symbolChanged();

    /** clear(), with the scope set to newScope instead of none. */
    void clearFor (BaseScope* newScope);

    // The pool that holds the register and its place there, the kind under which the pool
    // lists it as reusable and the key of the symbol index it is listed under.
    RegisterPool* pool = nullptr;
    int poolIndex = -1;
    int listedKind = -1;
    // Loop bodies being emitted whose top reads the value in this register: given up meanwhile,
    // it stays off the free list, so no other value takes its virtual register.
    int loopHolds = 0;
    const void* indexedScope = nullptr;
    const void* indexedName = nullptr;

    enum class DataKind
    {
        None,
        Immediate,  // dataPointer is &immediate
        Memory      // dataPointer is the value's own memory
    };

    TypedValue readValue() const;

    DataKind dataKind = DataKind::None;
    TypedValue immediate;
    juce::WeakReference<BaseScope> scope;
    bool reusable = false;
};

/** Pool indices in ascending order, one bit each: a register is listed and unlisted whenever a
    value gives it up or takes it, which a tree set paid for with a node allocation each time. */
class PoolIndexSet
{
public:
    void insert (int index)
    {
        const auto w = wordOf (index);

        if (w >= words.size())
            words.resize (w + 1, 0);

        if ((words[w] & bitOf (index)) == 0)
        {
            words[w] |= bitOf (index);
            lowest = std::min (lowest, w);
            ++count;
        }
    }

    void erase (int index)
    {
        if (const auto w = wordOf (index); w < words.size() && (words[w] & bitOf (index)) != 0)
        {
            words[w] &= ~bitOf (index);
            --count;
        }
    }

    bool empty() const noexcept { return count == 0; }

    /** Calls visit (index) from the lowest index up until it answers true; true if it did. */
    template <typename Visit>
    bool findFirst (const Visit& visit)
    {
        if (count == 0)
            return false;

        // Every word below the lowest one listed is empty.
        while (words[lowest] == 0)
            ++lowest;

        for (auto w = lowest; w < words.size(); ++w)
            for (auto bits = words[w]; bits != 0; bits &= bits - 1)
                if (visit (static_cast<int> (w * 64 + static_cast<size_t> (__builtin_ctzll (bits)))))
                    return true;

        return false;
    }

    void clear()
    {
        words.clear();
        lowest = 0;
        count = 0;
    }

private:
    static size_t wordOf (int index) noexcept { return static_cast<size_t> (index) >> 6; }
    static uint64_t bitOf (int index) noexcept { return uint64_t (1) << (index & 63); }

    std::vector<uint64_t> words;
    size_t lowest = 0;
    int count = 0;
};

/** The compiler's registers in creation order. A register given up is handed to the next value
    of its kind and keeps its virtual register. The free registers of each kind and the registers
    bound to each symbol are indexed in pool order, so that a long function's look-ups do not
    walk the whole pool: the answers are those of a walk from the start. */
class RegisterPool
{
public:
    RegisterPool() = default;
    ~RegisterPool();

    /** A reusable register of the same kind (native id, one kind for all complex types) cleared
        and given the scope and type, else a new one appended. */
    AssemblyRegister::Ptr acquireRegister (BaseScope* scope, const TypeDesc& type);

    /** For an immediate: a reusable register of the kind that holds no virtual register (those
        with one stay for values that need it), else a new one. */
    AssemblyRegister::Ptr acquireImmediateRegister (BaseScope* scope, const TypeDesc& type);

    /** Gives an anonymous immediate that was never loaded into a register back once the
        operation that read it is emitted, so that a long function does not grow the pool. */
    static void releaseImmediate (AssemblyRegister* r);

    /** For a register standing for custom memory: an earlier memory-location or active register
        with the same type and memory operand, whose share count rises while the given one is
        cleared; otherwise the given register. */
    AssemblyRegister::Ptr findEqualMemoryRegister (AssemblyRegister::Ptr r);

    /** The first active register with a custom memory location identical to the given one's. */
    AssemblyRegister::Ptr getRegisterWithMemory (AssemblyRegister::Ptr r) const;

    /** While a loop body is emitted, a register its top reads is not handed to another value
        even if the body gives it up; released, it is listed as reusable if it was given up. */
    static void holdForLoop (AssemblyRegister& r, bool shouldHold);

    AssemblyRegister::List getListOfDirtyGlobals() const;
    AssemblyRegister::List getNamedRegisters() const;

    int size() const noexcept { return registers.size(); }
    AssemblyRegister::Ptr operator[] (int i) const { return registers[i]; }

    /** The register at that index without taking a reference (null out of range). */
    AssemblyRegister* getRegister (int i) const noexcept { return registers.getObjectPointer (i); }
    void clear();

    /** The first register in pool order bound to the symbol id in that scope (not null), else
        null. */
    AssemblyRegister* findBoundRegister (const BaseScope* scope, const QualifiedId& id) const;

    /** scope->getScopeForSymbol (id), null for a null scope. Every reference a body emits asks
        it, for a few ids over and over, and the search from the class scope at the top cost more
        than the rest of the register look-up: the last answers are kept while no scope was made
        or destroyed. */
    BaseScope* getDeclaringScope (BaseScope* scope, const QualifiedId& id);

    /** The number of loop bodies being emitted: inside one, a write to memory the caller sees
        is stored at once, since the address (an element, a member through the iterator) may
        change with every iteration. */
    int loopDepth = 0;

    /** The class-data members the loops being emitted keep in registers. */
    LoopMembers loopMembers;

private:
    friend struct AssemblyRegister;

    struct SymbolKey
    {
        const void* scope;
        const void* name;
    };

    static SymbolKey keyOf (const void* scope, const QualifiedId& id) noexcept;
    void add (AssemblyRegister* r);
    void listAsReusable (AssemblyRegister& r, bool shouldBeListed);
    void indexSymbol (AssemblyRegister& r);
    PoolIndexSet& freeListOf (int kind);
    AssemblyRegister::Ptr takeFree (AssemblyRegister* r, BaseScope* scope, const TypeDesc& type);

    AssemblyRegister::List registers;

    // Pool indices of the reusable registers of each kind, and of the registers bound to each
    // (final identifier, scope); entries are checked against the register when used. The
    // symbol index is one open-addressing block: a long function binds and unbinds a register
    // for every local, which a map of lists paid for with a node and a list block each time.
    std::vector<std::pair<int, PoolIndexSet>> freeLists;
    AddressPairTable<int> symbolIndex;

    struct DeclaringScope
    {
        const BaseScope* scope = nullptr;
        QualifiedId id;
        BaseScope* declaring = nullptr;
        unsigned generation = 0;
    };

    // Chosen by the last namespace's interned text and the number of namespaces.
    static constexpr size_t numDeclaringScopes = 16;
    DeclaringScope declaringScopes[numDeclaringScopes];

    JUCE_DECLARE_NON_COPYABLE (RegisterPool)
};

/** The pool's register bound to the symbol in the scope that declares it; made and bound when
    there is none. */
AssemblyRegister::Ptr findRegisterForSymbol (RegisterPool& pool, BaseScope* scope, const TypedSymbol& symbol);

} // namespace jit
} // namespace tumo
