// The register pool and its registers: reuse by kind, what is never reused, shared memory
// operands, symbol lookup, the write rules of class, local and global variables, immediates, and
// the return register a tree takes in register allocation.
#include "jit/types/SpanType.h"
#include "tests/jit/support/AsmTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace RegisterPoolTest
{
using namespace tumo;
using namespace tumo::jit;
using tumo::jit::test::AsmFunctionHarness;

// Drives the register pool by hand and compares object identity and state to tell which pooled
// register came back. Registers come from the harness as temporaries or immediates, or from the
// pool by scope and type or by symbol; they then get a virtual register or a memory operand and
// may be given up again. What a later request returns depends on kind, on pool index and on
// whether a virtual register is attached. The tests build their own harness, so pool sizes and
// indexes count from an empty pool.
TEST (RegisterPool, ReusesAGivenUpRegisterOnlyForItsKind)
{
    AsmFunctionHarness h;
    h.open<void>();
    auto& pool = h.compiler.registerPool;

    auto f = h.temporary (TypeDesc (Types::Float));
    f->createRegister (h.asmCompiler());
    const auto virtualId = f->reg.id();
    f->flagForReuse();
    EXPECT_EQ (f->state, AssemblyRegister::Reusable);

    // Asked for while the float is free, so only the difference in kind can keep it from being
    // handed out.
    auto d = h.temporary (TypeDesc (Types::Double));
    EXPECT_NE (d.get(), f.get());

    auto again = h.temporary (TypeDesc (Types::Float));
    EXPECT_EQ (again.get(), f.get());
    EXPECT_FALSE (again->canBeReused());
    // A reused register keeps its virtual register: creating it again only brings the state back
    // to InRegister, and the id stays the one saved above.
    again->createRegister (h.asmCompiler());
    EXPECT_EQ (again->reg.id(), virtualId);
    EXPECT_EQ (again->state, AssemblyRegister::InRegister);
    // Three requests made two registers, because the third got the first one back.
    EXPECT_EQ (pool.size(), 2);

    // All complex types are one kind.
    ComplexType::Ptr span = new SpanType (TypeDesc (Types::Float), 3);
    ComplexType::Ptr other = new SpanType (TypeDesc (Types::Integer), 5);
    auto c = h.temporary (TypeDesc (span));
    c->createRegister (h.asmCompiler());
    c->flagForReuse();
    EXPECT_EQ (h.temporary (TypeDesc (other)).get(), c.get());
}

// Registers handed out again go lowest pool index first, across a pool of more than a few
// dozen; a value with no virtual register of its own takes only one that has none.
TEST (RegisterPool, HandsOutTheEarliestGivenUpRegisterFirst)
{
    AsmFunctionHarness h;
    h.open<void>();
    auto& pool = h.compiler.registerPool;
    const TypeDesc f (Types::Float);

    std::vector<AssemblyRegister::Ptr> made;

    // None is given up during the loop, so each request adds a register and made[i] has pool index
    // i, from 0 to 149.
    for (int i = 0; i < 150; ++i)
    {
        made.push_back (h.temporary (f));

        // Number 140 is the only one left without a virtual register, which makes it the only one
        // an immediate may take below.
        if (i != 140)
            made.back()->createRegister (h.asmCompiler());
    }

    // Given up out of index order, so the order of giving up can't pass for the order of handing
    // out.
    for (int i : { 100, 3, 70, 140 })
        made[static_cast<size_t> (i)]->flagForReuse (true);

    // 3, 70 and 100 are free and come earlier, but they have virtual registers, so the immediate
    // passes over them to 140. The temporary on the next line then takes 3, the lowest index.
    EXPECT_EQ (pool.acquireImmediateRegister (&h.functionScope, f).get(), made[140].get());
    EXPECT_EQ (h.temporary (f).get(), made[3].get());

    // One below the lowest handed out so far, given up later, comes first again.
    made[1]->flagForReuse (true);
    EXPECT_EQ (h.temporary (f).get(), made[1].get());
    EXPECT_EQ (h.temporary (f).get(), made[70].get());

    // Taken back before anyone asked for it.
    made[100]->setReusable (false);
    // With 100 taken back and 1, 3, 70 and 140 handed out, nothing is free. Both requests have to
    // extend the pool, at indexes 150 and 151.
    auto immediate = pool.acquireImmediateRegister (&h.functionScope, f);
    auto temporary = h.temporary (f);
    EXPECT_EQ (immediate.get(), pool.getRegister (150));
    EXPECT_EQ (temporary.get(), pool.getRegister (151));
}

TEST (RegisterPool, IteratorsAndDirtyRegistersAreKeptUnlessForced)
{
    AsmFunctionHarness h;
    h.open<void>();

    auto iter = h.temporary (TypeDesc (Types::Float));
    iter->createRegister (h.asmCompiler());
    iter->isIter = true;
    auto dirty = h.temporary (TypeDesc (Types::Float));
    dirty->createRegister (h.asmCompiler());
    dirty->dirty = true;
    auto memory = h.immediate (TypedValue (2.0f));

    // Three separate reasons to stay: the iterator mark, the dirty mark, and an immediate that was
    // never loaded into a register. The unforced call leaves them as they are and reports nothing.
    for (auto r : { iter, dirty, memory })
    {
        r->flagForReuse();
        EXPECT_FALSE (r->canBeReused());
    }

    EXPECT_NE (h.temporary (TypeDesc (Types::Float)).get(), iter.get());

    // The argument forces the release, which overrides the iterator mark.
    iter->flagForReuse (true);
    EXPECT_TRUE (iter->canBeReused());
    EXPECT_EQ (iter->state, AssemblyRegister::Reusable);

    // A named variable is not given up as a temporary.
    auto named = h.temporary (TypeDesc (Types::Integer));
    named->createRegister (h.asmCompiler());
    named->setReference (&h.functionScope, TypedSymbol (QualifiedId::fromString ("Test::f::i"), TypeDesc (Types::Integer)));
    // True comes back although the register is kept, so the result must not be read as "given up".
    EXPECT_TRUE (named->flagForReuseIfAnonymous());
    EXPECT_FALSE (named->canBeReused());
}

TEST (RegisterPool, EqualMemoryOperandsShareOneRegister)
{
    AsmFunctionHarness h;
    h.open<void>();
    auto& pool = h.compiler.registerPool;
    auto base = h.asmCompiler().newGpq();

    auto first = h.temporary (TypeDesc (Types::Float));
    first->setCustomMemoryLocation (asmjit::x86::ptr (base, 8, 4), true);
    // With no equal operand in the pool, a register is its own answer.
    EXPECT_EQ (pool.findEqualMemoryRegister (first).get(), first.get());

    auto second = h.temporary (TypeDesc (Types::Float));
    second->setCustomMemoryLocation (asmjit::x86::ptr (base, 8, 4), true);
    // The match is the earlier register, and the one passed in is given up on the way. A caller
    // has to go on with the returned register, since the pool may hand the other one out again.
    // The count of 1 covers the additional user, not the first.
    auto shared = pool.findEqualMemoryRegister (second);
    EXPECT_EQ (shared.get(), first.get());
    EXPECT_EQ (first->numMemoryReferences, 1);
    EXPECT_TRUE (first->hasSharedMemoryLocation());
    EXPECT_EQ (second->state, AssemblyRegister::Reusable);

    // Another displacement or another type is other memory.
    auto elsewhere = h.temporary (TypeDesc (Types::Float));
    elsewhere->setCustomMemoryLocation (asmjit::x86::ptr (base, 12, 4), true);
    EXPECT_EQ (pool.findEqualMemoryRegister (elsewhere).get(), elsewhere.get());

    // Base, displacement and the size of 4 bytes all equal those of the first operand, which
    // leaves the type as the only difference.
    auto asInt = h.temporary (TypeDesc (Types::Integer));
    asInt->setCustomMemoryLocation (asmjit::x86::ptr (base, 8, 4), true);
    EXPECT_EQ (pool.findEqualMemoryRegister (asInt).get(), asInt.get());
}

TEST (RegisterPool, SymbolLookupFindsTheDeclaringScopesRegister)
{
    AsmFunctionHarness h;
    h.open<void>();
    auto& pool = h.compiler.registerPool;
    RegisterScope inner (&h.functionScope, QualifiedId::fromString ("Test::f::inner"));

    const TypedSymbol local (QualifiedId::fromString ("Test::f::x"), TypeDesc (Types::Integer));
    // The first look-up makes the register. The second starts one scope further in and must end at
    // the same one, because the id Test::f::x belongs to the function scope and not to the scope
    // asked from.
    auto fromFunction = findRegisterForSymbol (pool, &h.functionScope, local);
    auto fromInner = findRegisterForSymbol (pool, &inner, local);
    EXPECT_EQ (fromFunction.get(), fromInner.get());
    EXPECT_EQ (fromFunction->getScope(), &h.functionScope);
    EXPECT_TRUE (fromFunction->matchesSymbol (&inner, local.id));

    const TypedSymbol other (QualifiedId::fromString ("Test::f::y"), TypeDesc (Types::Integer));
    EXPECT_NE (findRegisterForSymbol (pool, &inner, other).get(), fromFunction.get());
    // Three look-ups of two symbols leave two named registers.
    EXPECT_EQ (pool.getNamedRegisters().size(), 2);
}

// Look-ups of one body ask the same few declaring scopes over and over; a scope made or
// destroyed between two of them changes the answer.
TEST (RegisterPool, DeclaringScopeFollowsScopesMadeAndDestroyed)
{
    AsmFunctionHarness h;
    h.open<void>();
    auto& pool = h.compiler.registerPool;
    const auto id = QualifiedId::fromString ("Test::f::inner::z");
    // Asked before the inner scope exists, so that an answer remembered from here would be wrong
    // inside the block.
    auto* before = pool.getDeclaringScope (&h.functionScope, id);
    EXPECT_EQ (before, h.functionScope.getScopeForSymbol (id));

    {
        RegisterScope inner (&h.functionScope, QualifiedId::fromString ("Test::f::inner"));
        EXPECT_EQ (pool.getDeclaringScope (&h.functionScope, id), &inner);
        EXPECT_EQ (pool.getDeclaringScope (&inner, id), &inner);
    }

    // The inner scope is gone by now; a remembered answer would point to a destroyed object.
    EXPECT_EQ (pool.getDeclaringScope (&h.functionScope, id), before);
}

TEST (RegisterPool, WritesToClassLocalAndGlobalVariables)
{
    AsmFunctionHarness h;
    h.open<void>();
    auto& pool = h.compiler.registerPool;

    const TypedSymbol member (QualifiedId::fromString ("Test::x"), TypeDesc (Types::Float));
    auto* data = h.classScope->getOwnRootData();
    // The size is added before the block is allocated, and the symbol goes in last, so the member
    // has an address when the register asks for its data pointer.
    data->addToDataSize (member.typeInfo);
    data->allocateData();
    ASSERT_TRUE (data->add (h.classScope, member).wasOk());

    auto m = findRegisterForSymbol (pool, &h.functionScope, member);
    EXPECT_TRUE (m->isGlobalMemory());
    EXPECT_EQ (m->getGlobalDataPointer(), data->getDataPointer (member.id));
    m->setDataPointer (data->getDataPointer (member.id));
    m->loadMemoryIntoRegister (h.asmCompiler());
    // Asking for the location to write to is what marks the register dirty: its value may now
    // differ from the class data, and the pool lists it among the dirty globals.
    m->getMemoryLocationForWriting ({});
    EXPECT_EQ (m->state, AssemblyRegister::DirtyGlobalRegister);
    EXPECT_TRUE (m->isDirtyGlobalMemory());
    EXPECT_EQ (pool.getListOfDirtyGlobals().size(), 1);

    // The same write request on a local leaves the state at InRegister, as there is no class data
    // behind it to bring up to date.
    auto local = findRegisterForSymbol (pool, &h.functionScope, TypedSymbol (QualifiedId::fromString ("Test::f::y"), TypeDesc (Types::Float)));
    local->createRegister (h.asmCompiler());
    local->getMemoryLocationForWriting ({});
    EXPECT_EQ (local->state, AssemblyRegister::InRegister);
    EXPECT_FALSE (local->isDirtyGlobalMemory());

    const juce::String program ("int a;\nglobalValue = 2;");
    const ParserHelpers::CodeLocation where (program.getCharPointer(), program.getCharPointer() + program.indexOf ("global"));
    auto g = pool.acquireRegister (&h.global, TypeDesc (Types::Integer));
    g->setReference (&h.global, TypedSymbol (QualifiedId::fromString ("globalValue"), TypeDesc (Types::Integer)));

    try
    {
        g->getMemoryLocationForWriting (where);
        FAIL() << "the write was accepted";
    }
    catch (const ParserHelpers::CodeLocation::Error& e)
    {
        EXPECT_EQ (e.toString(), "Line 2: can't write to global variables");
    }
}

TEST (RegisterPool, ImmediatesGetTheirMemoryOrValue)
{
    AsmFunctionHarness h;
    h.open<void>();

    auto zero = h.immediate (TypedValue (0.0f));
    EXPECT_TRUE (zero->isZero);
    EXPECT_TRUE (zero->memory.hasBase());  // the constant pool
    EXPECT_EQ (zero->state, AssemblyRegister::InMemory);

    // NaN compares neither below nor above zero, so a zero check built from those two comparisons
    // would get this one wrong.
    EXPECT_FALSE (h.immediate (TypedValue (std::numeric_limits<float>::quiet_NaN()))->isZero);
    EXPECT_FALSE (h.immediate (TypedValue (1.5))->isZero);

    // An int keeps its value outside the memory operand: there is no base or index and the offset
    // is 0, not 42. The value has to be read with getImmediateIntValue.
    auto i = h.immediate (TypedValue (42));
    EXPECT_EQ (i->getImmediateIntValue(), 42);
    EXPECT_FALSE (i->memory.hasBaseOrIndex());
    EXPECT_EQ (i->memory.offset(), 0);
    EXPECT_TRUE (i->isUnloadedImmediate());
    EXPECT_TRUE (h.immediate (TypedValue (0))->isZero);
}

TEST (RegisterPool, ATreeWithAReturnTypeTakesItsReturnRegisterInRegisterAllocation)
{
    AsmFunctionHarness h;
    SyntaxTree::Ptr tree = new SyntaxTree ({}, QualifiedId::fromString ("Test::f"));

    tree->process (&h.compiler, &h.functionScope);
    EXPECT_EQ (tree->returnRegister, nullptr);

    tree->returnType = TypeDesc (Types::Double);
    // A return type alone is not enough; the pass has to be register allocation as well.
    h.compiler.setCurrentPass (BaseCompiler::CheckingTypes);
    tree->process (&h.compiler, &h.functionScope);
    EXPECT_EQ (tree->returnRegister, nullptr);

    h.compiler.setCurrentPass (BaseCompiler::AllocatingRegisters);
    tree->process (&h.compiler, &h.functionScope);
    ASSERT_NE (tree->returnRegister, nullptr);
    EXPECT_EQ (tree->returnRegister->getType(), Types::Double);
    EXPECT_EQ (tree->returnRegister->getScope(), &h.functionScope);
    // The tree was processed three times, and the single pooled register shows that the first two
    // runs took none.
    EXPECT_EQ (h.compiler.registerPool.size(), 1);
}

} // namespace RegisterPoolTest
