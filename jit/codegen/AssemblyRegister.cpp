#include "jit/codegen/AssemblyRegister.h"

#include "jit/scopes/ClassScope.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace tumo
{
namespace jit
{

namespace
{
std::atomic<int> assemblyRegisterCounter { 0 };

Types::ID registerKindOf (const TypeDesc& t) noexcept
{
    return t.isComplexType() ? Types::Pointer : t.type;
}

bool isSameMemoryOperand (const asmjit::x86::Mem& a, const asmjit::x86::Mem& b) noexcept
{
    return a == b;
}
} // namespace

namespace
{
thread_local const ClassDataAddressing* currentAddressing = nullptr;
} // namespace

const ClassDataAddressing* ClassDataAddressing::current() noexcept
{
    return currentAddressing;
}

ClassDataAddressing::ScopedSetter::ScopedSetter (const ClassDataAddressing* a) noexcept : previous (currentAddressing)
{
    currentAddressing = a;
}

ClassDataAddressing::ScopedSetter::~ScopedSetter()
{
    currentAddressing = previous;
}

void emitDataAddress (asmjit::x86::Compiler& cc, const asmjit::x86::Gp& dst, const void* address)
{
    const auto* a = currentAddressing;
    const auto* p = static_cast<const char*> (address);

    if (a != nullptr && a->base.isValid() && p >= a->start && p <= a->start + a->size)
        cc.lea (dst, asmjit::x86::ptr (a->base, static_cast<int32_t> (p - a->start)));
    else
        cc.mov (dst, asmjit::Imm (reinterpret_cast<int64_t> (address)));
}

asmjit::x86::Reg newVirtualRegister (asmjit::x86::Compiler& cc, asmjit::TypeId typeId)
{
    char name[16];
    char digits[12];
    int numDigits = 0;

    for (auto index = static_cast<unsigned> (cc.virtRegs().size()); numDigits == 0 || index > 0; index /= 10)
        digits[numDigits++] = static_cast<char> ('0' + index % 10);

    int length = 0;
    name[length++] = '%';

    while (numDigits > 0)
        name[length++] = digits[--numDigits];

    name[length] = 0;

    asmjit::x86::Reg reg;
    cc._newReg (&reg, typeId, name);
    return reg;
}

AssemblyRegister::AssemblyRegister (const TypeDesc& t)
    : index (++assemblyRegisterCounter), type (t), variable (QualifiedId::null(), TypeDesc())
{
}

bool AssemblyRegister::hasRegister() const noexcept
{
    return reg.signature() != 0 && reg.id() != asmjit::BaseReg::kIdBad;
}

void AssemblyRegister::createRegister (X86Compiler& cc)
{
    if (hasRegister())
    {
        if (state == Reusable)
            state = InRegister;

        return;
    }

    switch (getType())
    {
        case Types::Float:   reg = newVirtualRegister (cc, asmjit::TypeId::kFloat32x1); break;
        case Types::Double:  reg = newVirtualRegister (cc, asmjit::TypeId::kFloat64x1); break;
        case Types::Integer: reg = newVirtualRegister (cc, asmjit::TypeId::kUInt32); break;
        case Types::Block:   reg = newVirtualRegister (cc, asmjit::TypeId::kUInt64); break;
        case Types::Pointer:
            reg = newVirtualRegister (cc, isSimd4Float() ? asmjit::TypeId::kFloat32x4 : asmjit::TypeId::kUInt64);
            break;
        default: break;
    }

    state = InRegister;
}

TypedValue AssemblyRegister::readValue() const
{
    if (dataKind == DataKind::Immediate)
        return immediate;

    if (dataKind == DataKind::Memory && dataPointer != nullptr)
    {
        switch (getType())
        {
            case Types::Float:   { float f; std::memcpy (&f, dataPointer, sizeof (f)); return TypedValue (f); }
            case Types::Double:  { double d; std::memcpy (&d, dataPointer, sizeof (d)); return TypedValue (d); }
            case Types::Integer: { int i; std::memcpy (&i, dataPointer, sizeof (i)); return TypedValue (i); }
            default: break;
        }
    }

    return {};
}

void AssemblyRegister::createMemoryLocation (X86Compiler& cc)
{
    using namespace asmjit;

    const auto t = getType();
    const bool isNativeData = ! type.isComplexType() && t != Types::Pointer;

    if (isNativeData && dataKind == DataKind::Memory && isGlobalMemory() && ! variable.typeInfo.isConst)
    {
        auto address = newVirtualGpq (cc);
        emitDataAddress (cc, address, dataPointer);
        const uint32_t size = (t == Types::Double || t == Types::Block) ? 8 : 4;
        memory = x86::ptr (address, 0, size);
        hasCustomMemoryLocation = true;
    }
    else
    {
        const auto v = readValue();

        switch (t)
        {
            case Types::Float:
            {
                const auto f = v.toFloat();
                // Only +0 is the cleared register: -0 keeps its sign bit from the pool.
                isZero = f == 0.0f && ! std::signbit (f);
                memory = cc.newFloatConst (ConstPoolScope::kLocal, f);
                break;
            }
            case Types::Double:
            {
                const auto d = v.toDouble();
                isZero = d == 0.0 && ! std::signbit (d);
                memory = cc.newDoubleConst (ConstPoolScope::kLocal, d);
                break;
            }
            case Types::Integer:
                immediateIntValue = v.toInt();
                isZero = immediateIntValue == 0;
                break;
            case Types::Pointer:
            {
                // An immediate holds the object's address; a member's data pointer is the object.
                auto* address = dataKind == DataKind::Immediate ? immediate.getPointer() : dataPointer;
                memory = x86::qword_ptr (reinterpret_cast<uint64_t> (address));
                break;
            }
            default: break;
        }
    }

    state = InMemory;
}

void AssemblyRegister::loadMemoryIntoRegister (X86Compiler& cc, bool forceLoad)
{
    using namespace asmjit;

    if (! forceLoad && hasRegister())
        return;

    if (state == PointerSet)
        createMemoryLocation (cc);

    if (! forceLoad && state == InRegister)
        return;

    // A register that never got a value has nothing to load.
    const bool hasNothingToLoad = state == Unset || state == Reusable;
    createRegister (cc);

    if (hasNothingToLoad)
        return;

    switch (getType())
    {
        case Types::Float:  cc.movss (reg.as<x86::Xmm>(), memory); break;
        case Types::Double: cc.movsd (reg.as<x86::Xmm>(), memory); break;
        case Types::Integer:
        case Types::Block:
            if (hasCustomMemoryLocation)
                cc.mov (reg.as<x86::Gp>(), memory);
            else
                cc.mov (reg.as<x86::Gp>(), Imm (immediateIntValue));
            break;
        case Types::Pointer:
            if (isSimd4Float() && ! hasCustomMemoryLocation && ! memory.hasBase() && ! memory.hasIndex())
            {
                // Class data at an absolute address, which is no displacement.
                auto address = newVirtualGpq (cc);
                emitDataAddress (cc, address, reinterpret_cast<const void*> (memory.offset()));
                cc.movups (reg.as<x86::Xmm>(), x86::ptr (address, 0, 16));
            }
            else if (isSimd4Float())
                cc.movups (reg.as<x86::Xmm>(), memory);
            else if (hasCustomMemoryLocation)
                cc.lea (reg.as<x86::Gp>(), memory);
            else if (! memory.hasBase() && ! memory.hasIndex() && memory.offset() != 0)
                emitDataAddress (cc, reg.as<x86::Gp>(), reinterpret_cast<const void*> (memory.offset()));
            break;
        default: break;
    }

    state = InRegister;
}

asmjit::x86::Reg AssemblyRegister::getMemoryLocationForWriting (const ParserHelpers::CodeLocation& where)
{
    if ((hasCustomMemoryLocation && customMemoryIsGlobal) || isGlobalMemory() || variable.typeInfo.isRef)
        dirty = true;

    if (variable.id.isValid())
    {
        if (isIter)
            dirty = true;

        // The register's scope is the one that declares the symbol.
        auto* s = scope.get();
        const auto scopeType = s != nullptr ? s->getScopeType() : BaseScope::Nested;

        if (! isIter && (scopeType == BaseScope::Class || variable.typeInfo.isRef))
        {
            dirty = true;
            state = DirtyGlobalRegister;
        }
        else if (scopeType == BaseScope::Global)
        {
            where.throwError ("can't write to global variables");
        }
    }

    return reg;
}

void AssemblyRegister::setImmediateValue (const TypedValue& v)
{
    immediate = v;
    dataKind = DataKind::Immediate;
    dataPointer = &immediate;
    reg.reset();
    hasCustomMemoryLocation = false;
    state = PointerSet;
}

void AssemblyRegister::setDataPointer (void* address)
{
    dataKind = DataKind::Memory;
    dataPointer = address;
    reg.reset();
    hasCustomMemoryLocation = false;
    state = PointerSet;
}

void AssemblyRegister::setCustomMemoryLocation (const asmjit::x86::Mem& m, bool isGlobal)
{
    memory = m;
    dirty = false;
    customMemoryIsGlobal = isGlobal;
    reg.reset();
    hasCustomMemoryLocation = true;
    state = InMemory;
}

void AssemblyRegister::setScope (BaseScope* s)
{
    scope = s;
    symbolChanged();
}

void AssemblyRegister::setReference (BaseScope* s, const TypedSymbol& symbol)
{
    auto* declaring = pool != nullptr ? pool->getDeclaringScope (s, symbol.id) : s != nullptr ? s->getScopeForSymbol (symbol.id) : nullptr;
    scope = declaring != nullptr ? declaring : s;
    variable = symbol;
    symbolChanged();
}

void AssemblyRegister::setVariable (const TypedSymbol& symbol)
{
    variable = symbol;
    symbolChanged();
}

void AssemblyRegister::symbolChanged()
{
    if (pool != nullptr)
        pool->indexSymbol (*this);
}

void AssemblyRegister::setReusable (bool shouldBeReusable)
{
    if (reusable == shouldBeReusable)
        return;

    reusable = shouldBeReusable;

    if (pool != nullptr)
        pool->listAsReusable (*this, shouldBeReusable);
}

bool AssemblyRegister::matchesSymbol (BaseScope* s, const QualifiedId& id) const
{
    auto* declaring = pool != nullptr ? pool->getDeclaringScope (s, id) : s != nullptr ? s->getScopeForSymbol (id) : nullptr;
    return declaring == scope.get() && variable.id == id;
}

bool AssemblyRegister::isGlobalMemory() const
{
    if (! variable.id.isValid())
        return false;

    auto* s = scope.get();

    if (s == nullptr)
        return false;

    auto* data = s->getRootData();
    return data != nullptr && data->contains (variable);
}

bool AssemblyRegister::isGlobalVariableRegister() const
{
    return (hasCustomMemoryLocation && customMemoryIsGlobal) || isGlobalMemory() || variable.typeInfo.isRef;
}

void* AssemblyRegister::getGlobalDataPointer() const
{
    if (getType() == Types::Pointer)
        return dataKind == DataKind::Immediate ? immediate.getPointer() : dataPointer;

    if (isGlobalMemory())
        if (auto* data = scope->getRootData())
            return data->getDataPointer (variable.id);

    return nullptr;
}

void AssemblyRegister::flagForReuse (bool force)
{
    // A register other expressions found by its memory operand is still read by them.
    if (force || (state == InRegister && ! isIter && ! dirty && numMemoryReferences == 0))
    {
        setReusable (true);
        state = Reusable;
    }
}

bool AssemblyRegister::flagForReuseIfAnonymous()
{
    if (isAnonymous())
        flagForReuse();

    return ! isAnonymous();
}

void AssemblyRegister::clearDirtyFlag()
{
    dirty = false;
    state = InRegister;
}

bool AssemblyRegister::isConsumableTemporary() const noexcept
{
    return isAnonymous() && state == InRegister && hasRegister() && ! reusable && ! hasCustomMemoryLocation && numMemoryReferences == 0
        && dataKind == DataKind::None && ! isIter && ! dirty;
}

void AssemblyRegister::takeOverTemporary (AssemblyRegister& temporary)
{
    jassert (temporary.isConsumableTemporary() && temporary.getType() == getType());
    std::swap (reg, temporary.reg);
    state = InRegister;
    temporary.flagForReuse();
}

void AssemblyRegister::setUsed()
{
    setReusable (false);
    state = InRegister;
}

void AssemblyRegister::clear()
{
    clearFor (nullptr);
}

void AssemblyRegister::clearFor (BaseScope* newScope)
{
    isIter = false;
    immediateIntValue = 0;
    dataPointer = nullptr;
    dataKind = DataKind::None;
    immediate = {};
    dirty = false;
    setReusable (false);

    // Most registers taken again are for a value of the same scope: the weak reference stays.
    if (scope.get() != newScope)
        scope = newScope;

    variable = TypedSymbol (QualifiedId::null(), TypeDesc());

    // Without a symbol the register is not indexed: only an entry it had is to be dropped.
    if (indexedName != nullptr)
        symbolChanged();

    state = Reusable;
}

bool AssemblyRegister::matchesMemoryLocation (const AssemblyRegister& other) const
{
    if (! hasCustomMemoryLocation || ! other.hasCustomMemoryLocation)
        return false;

    if (type.isComplexType() != other.type.isComplexType())
        return false;

    const bool typesMatch = type.isComplexType() ? ComplexType::isSameType (*type.complexType, *other.type.complexType)
                                                 : type.type == other.type.type;

    return typesMatch && isSameMemoryOperand (memory, other.memory);
}

RegisterPool::~RegisterPool()
{
    clear();
}

void RegisterPool::clear()
{
    // Nodes may keep registers after the pool is done with them.
    for (auto* r : registers)
    {
        r->pool = nullptr;
        r->poolIndex = -1;
        r->listedKind = -1;
        r->indexedScope = nullptr;
        r->indexedName = nullptr;
    }

    registers.clear();

    // Emptied, not dropped: the next function lists its free registers under the same few
    // kinds, and each list's block was freed here and made again there.
    for (auto& f : freeLists)
        f.second.clear();

    symbolIndex.clear();
    loopDepth = 0;
    loopMembers.clear();
}

RegisterPool::SymbolKey RegisterPool::keyOf (const void* scope, const QualifiedId& id) noexcept
{
    return { scope, id.getIdentifier().getCharPointer().getAddress() };
}

PoolIndexSet& RegisterPool::freeListOf (int kind)
{
    for (auto& f : freeLists)
        if (f.first == kind)
            return f.second;

    freeLists.push_back ({ kind, {} });
    return freeLists.back().second;
}

void RegisterPool::add (AssemblyRegister* r)
{
    r->pool = this;
    r->poolIndex = registers.size();
    registers.add (r);

    if (r->canBeReused())
        listAsReusable (*r, true);

    indexSymbol (*r);
}

void RegisterPool::listAsReusable (AssemblyRegister& r, bool shouldBeListed)
{
    if (r.listedKind >= 0)
    {
        freeListOf (r.listedKind).erase (r.poolIndex);
        r.listedKind = -1;
    }

    if (shouldBeListed && r.loopHolds == 0)
    {
        r.listedKind = static_cast<int> (registerKindOf (r.type));
        freeListOf (r.listedKind).insert (r.poolIndex);
    }
}

void RegisterPool::holdForLoop (AssemblyRegister& r, bool shouldHold)
{
    r.loopHolds += shouldHold ? 1 : -1;
    jassert (r.loopHolds >= 0);

    if (r.loopHolds == 0 && r.reusable && r.pool != nullptr)
        r.pool->listAsReusable (r, true);
}

void RegisterPool::indexSymbol (AssemblyRegister& r)
{
    const auto poolIndex = r.poolIndex;

    if (r.indexedName != nullptr)
    {
        symbolIndex.erase (r.indexedName, r.indexedScope, [poolIndex] (int i) { return i == poolIndex; });
        r.indexedScope = nullptr;
        r.indexedName = nullptr;
    }

    auto* s = r.getScope();

    if (s == nullptr || ! r.getVariableId().isValid())
        return;

    const auto key = keyOf (s, r.getVariableId());
    symbolIndex.add (key.name, key.scope, poolIndex);
    r.indexedScope = key.scope;
    r.indexedName = key.name;
}

AssemblyRegister* RegisterPool::findBoundRegister (const BaseScope* scope, const QualifiedId& id) const
{
    if (scope == nullptr || ! id.isValid())
    {
        for (auto* r : registers)
            if (r->getScope() == scope && r->getVariableId() == id)
                return r;

        return nullptr;
    }

    // The index keeps no order: the first bound register in pool order is the lowest index.
    const auto key = keyOf (scope, id);
    AssemblyRegister* first = nullptr;

    symbolIndex.forEach (key.name, key.scope, [&] (int i) {
        if (first != nullptr && first->poolIndex < i)
            return;

        if (auto* r = registers.getObjectPointer (i); r->getScope() == scope && r->getVariableId() == id)
            first = r;
    });

    return first;
}

AssemblyRegister::Ptr RegisterPool::takeFree (AssemblyRegister* r, BaseScope* scope, const TypeDesc& type)
{
    // Cleared for the new scope at once: the pool's symbol index is updated once, not for no
    // scope and then for this one.
    r->clearFor (scope);
    // The virtual register is kept; a memory operand of the previous value is not.
    r->hasCustomMemoryLocation = false;
    r->customMemoryIsGlobal = false;
    r->isZero = false;
    r->numMemoryReferences = 0;
    r->memory.reset();
    r->type = type;
    return r;
}

AssemblyRegister::Ptr RegisterPool::acquireRegister (BaseScope* scope, const TypeDesc& type)
{
    AssemblyRegister* free = nullptr;

    if (freeListOf (static_cast<int> (registerKindOf (type))).findFirst ([&] (int i) {
            free = registers.getObjectPointer (i);
            return true;
        }))
        return takeFree (free, scope, type);

    AssemblyRegister::Ptr r = new AssemblyRegister (type);
    r->setScope (scope);
    add (r.get());
    return r;
}

AssemblyRegister::Ptr RegisterPool::acquireImmediateRegister (BaseScope* scope, const TypeDesc& type)
{
    // Those with a virtual register stay for values that need one.
    AssemblyRegister* free = nullptr;

    if (freeListOf (static_cast<int> (registerKindOf (type))).findFirst ([&] (int i) {
            free = registers.getObjectPointer (i);
            return ! free->hasRegister();
        }))
        return takeFree (free, scope, type);

    AssemblyRegister::Ptr r = new AssemblyRegister (type);
    r->setScope (scope);
    add (r.get());
    return r;
}

void RegisterPool::releaseImmediate (AssemblyRegister* r)
{
    if (r != nullptr && r->isImmediate() && r->isAnonymous() && ! r->hasRegister() && ! r->dirty && ! r->isIter
        && ! r->hasCustomMemoryLocation && r->numMemoryReferences == 0
        && (r->state == AssemblyRegister::InMemory || r->state == AssemblyRegister::PointerSet))
        r->flagForReuse (true);
}

AssemblyRegister::Ptr RegisterPool::findEqualMemoryRegister (AssemblyRegister::Ptr r)
{
    if (r == nullptr || ! r->hasCustomMemoryLocation)
        return r;

    for (auto* other : registers)
    {
        if (other == r.get())
            continue;

        if ((other->isMemoryLocation() || other->isActive()) && other->matchesMemoryLocation (*r))
        {
            r->clear();
            r->setReusable (true);
            other->numMemoryReferences++;
            return other;
        }
    }

    return r;
}

AssemblyRegister::Ptr RegisterPool::getRegisterWithMemory (AssemblyRegister::Ptr r) const
{
    if (r == nullptr)
        return nullptr;

    for (auto* other : registers)
        if (other->hasCustomMemoryLocation && other->isActive() && isSameMemoryOperand (other->memory, r->memory))
            return other;

    return nullptr;
}

AssemblyRegister::List RegisterPool::getListOfDirtyGlobals() const
{
    AssemblyRegister::List list;

    for (auto* r : registers)
        if (r->isDirtyGlobalMemory())
            list.add (r);

    return list;
}

AssemblyRegister::List RegisterPool::getNamedRegisters() const
{
    AssemblyRegister::List list;

    for (auto* r : registers)
        if (r->getVariableId().isValid())
            list.add (r);

    return list;
}

BaseScope* RegisterPool::getDeclaringScope (BaseScope* scope, const QualifiedId& id)
{
    if (scope == nullptr)
        return nullptr;

    // The global scope answers from its function classes, not from the scope tree.
    if (scope->getScopeType() == BaseScope::Global)
        return scope->getScopeForSymbol (id);

    // Below the global scope the answer goes by the id's namespaces only (the scope whose id is
    // the symbol's parent, or the class at the top for a parent nobody declared): the locals and
    // parameters of one body share one answer.
    const auto& names = id.getNamespaces();
    const auto numNames = names.size();
    const auto last = numNames > 0 ? reinterpret_cast<std::uintptr_t> (names.getReference (numNames - 1).getCharPointer().getAddress()) : std::uintptr_t (0);
    auto& e = declaringScopes[((last >> 4) ^ (last >> 10) ^ static_cast<std::uintptr_t> (numNames)) % numDeclaringScopes];
    const auto generation = BaseScope::getTreeGeneration();

    if (e.generation == generation && e.scope == scope)
    {
        const auto& known = e.id.getNamespaces();

        if (known.size() == numNames && std::equal (known.begin(), known.end(), names.begin()))
            return e.declaring;
    }

    e.declaring = scope->getScopeForSymbol (id);
    // Read again: another thread's compile may have made or destroyed a scope meanwhile.
    e.generation = generation == BaseScope::getTreeGeneration() ? generation : 0;
    e.scope = scope;
    e.id = id;
    return e.declaring;
}

AssemblyRegister::Ptr findRegisterForSymbol (RegisterPool& pool, BaseScope* scope, const TypedSymbol& symbol)
{
    auto* declaring = pool.getDeclaringScope (scope, symbol.id);

    if (declaring == nullptr)
        declaring = scope;

    if (auto* bound = pool.findBoundRegister (declaring, symbol.id))
    {
        // Given up after its last use (a local of an inlined body, a finished loop's iterator)
        // but not taken over yet: a later copy of the same code names the symbol again, and the
        // register must not go to another value while it holds this one.
        bound->setReusable (false);
        return bound;
    }

    // Class data is given its address next, which drops the register's virtual register: it
    // takes a free register without one, and one given up by a value keeps its virtual register
    // for the next value that needs it.
    const bool isClassData = declaring != nullptr && declaring->getScopeType() == BaseScope::Class;
    auto r = isClassData ? pool.acquireImmediateRegister (scope, symbol.typeInfo) : pool.acquireRegister (scope, symbol.typeInfo);
    r->setScope (declaring);
    r->setVariable (symbol);
    return r;
}

} // namespace jit
} // namespace tumo
