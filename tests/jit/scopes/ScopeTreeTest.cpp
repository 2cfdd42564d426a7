// The scope tree: kinds and ids by depth, walks to the outermost class, either end of a scope
// pair destroyed first, and the class runtime's code mappings.
#include "jit/compiler/NamespaceHandler.h"
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/GlobalScope.h"

#include <asmjit/x86.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace ScopeTreeTest
{
using namespace tumo;
using namespace tumo::jit;

QualifiedId qid (const char* text) { return QualifiedId::fromString (text); }

TEST (ScopeTree, KindsIdsAndWalks)
{
    GlobalScope global;
    ClassScope synth (&global, qid ("Synth"));
    FunctionScope process (&synth, qid ("Synth::process"));
    RegisterScope loop (&process, qid ("loop"));
    RegisterScope inner (&loop, qid ("Synth::other::inner"));    // another parent: only the name is kept
    ClassScope deepStruct (&inner, qid ("Synth::process::loop::inner::S"));

    struct KindCase { BaseScope* scope; BaseScope::ScopeType type; const char* id; };
    const KindCase cases[] = {
        { &global, BaseScope::Global, "" },
        { &synth, BaseScope::Class, "Synth" },
        { &process, BaseScope::Function, "Synth::process" },
        { &loop, BaseScope::Nested, "Synth::process::loop" },
        { &inner, BaseScope::Nested, "Synth::process::loop::inner" },
        { &deepStruct, BaseScope::Class, "Synth::process::loop::inner::S" },   // named: Class at any depth
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.scope->getScopeType(), c.type) << c.id;
        EXPECT_EQ (c.scope->getScopeId().toString(), juce::String (c.id));
        EXPECT_EQ (c.scope->getGlobalScope(), &global) << c.id;
    }

    // A plain register scope right under a class scope is a function-level scope.
    RegisterScope block (&synth, qid ("block"));
    EXPECT_EQ (block.getScopeType(), BaseScope::Function);

    // Only the outermost class owns a runtime and data table; every walk ends there.
    EXPECT_NE (synth.getRuntime(), nullptr);
    EXPECT_NE (synth.getOwnRootData(), nullptr);
    EXPECT_EQ (deepStruct.getRuntime(), nullptr);
    EXPECT_EQ (deepStruct.getOwnRootData(), nullptr);
    EXPECT_EQ (deepStruct.getRootClassScope(), &synth);
    EXPECT_EQ (deepStruct.getRootData(), synth.getOwnRootData());
    EXPECT_EQ (global.getRootClassScope(), nullptr);
    EXPECT_EQ (global.getCurrentClassScope(), &synth);

    NamespaceHandler handler;
    synth.handler = &handler;
    EXPECT_EQ (loop.getNamespaceHandler(), &handler);
    EXPECT_EQ (BaseScope::findScopeWithId (&synth, qid ("Synth::process::loop")), &loop);
    EXPECT_EQ (synth.getScopeForSymbol (qid ("Synth::process::x")), &process);
    EXPECT_EQ (synth.getScopeForSymbol (qid ("Synth::unknown::x")), &synth);   // undeclared names belong to the class

    global.registerGlobalSymbols (handler);
    EXPECT_EQ (global.getScopeForSymbol (qid ("Console")), &global);
    EXPECT_TRUE (synth.isKnownSymbol (qid ("Console")));
}

// The search passes by branches whose ids all start with another id, and remembers its answers:
// a scope whose id leaves its parent's is still found, and a scope made or destroyed after an
// answer changes the next one.
TEST (ScopeTree, SearchFollowsIdsThatLeaveTheParentAndChangesOfTheTree)
{
    GlobalScope global;
    ClassScope synth (&global, qid ("Synth"));
    FunctionScope process (&synth, qid ("Synth::process"));
    FunctionScope other (&synth, qid ("Synth::other"));
    ClassScope odd (&process, qid ("Elsewhere::S"));

    for (int repeat = 0; repeat < 2; ++repeat)
    {
        EXPECT_EQ (BaseScope::findScopeWithId (&synth, qid ("Elsewhere::S")), &odd);
        EXPECT_EQ (BaseScope::findScopeWithId (&synth, qid ("Synth::other")), &other);
        EXPECT_EQ (synth.getScopeForSymbol (qid ("Elsewhere::S::m")), &odd);
        EXPECT_EQ (synth.getScopeForSymbol (qid ("Synth::process::x")), &process);
    }

    EXPECT_EQ (BaseScope::findScopeWithId (&synth, qid ("Synth::later")), nullptr);

    {
        RegisterScope later (&synth, qid ("Synth::later"));
        EXPECT_EQ (BaseScope::findScopeWithId (&synth, qid ("Synth::later")), &later);
        EXPECT_EQ (BaseScope::findScopeWithId (&synth, qid ("Synth::later")), &later);
    }

    EXPECT_EQ (BaseScope::findScopeWithId (&synth, qid ("Synth::later")), nullptr);
}

// A class with many children is searched through an index of its children, yet in the order
// the children were made: with more children to look into than the search keeps at hand, an id
// declared twice still answers from the first child's branch, whichever scope was made first.
TEST (ScopeTree, ManyChildrenToSearchKeepTheOrderTheyWereMadeIn)
{
    GlobalScope global;
    ClassScope synth (&global, qid ("Synth"));
    std::vector<std::unique_ptr<FunctionScope>> functions;
    std::vector<std::unique_ptr<ClassScope>> leaving;

    // Each function holds a scope whose id leaves the function's, so every function is one a
    // search must always look into.
    for (int i = 0; i < 24; ++i)
    {
        functions.push_back (std::make_unique<FunctionScope> (&synth, qid (("Synth::f" + juce::String (i)).toRawUTF8())));
        leaving.push_back (std::make_unique<ClassScope> (functions.back().get(), qid (("Far::g" + juce::String (i)).toRawUTF8())));
    }

    ClassScope laterChildsCopy (functions[21].get(), qid ("Dup"));
    ClassScope earlierChildsCopy (functions[19].get(), qid ("Dup"));

    for (int repeat = 0; repeat < 2; ++repeat)
    {
        EXPECT_EQ (BaseScope::findScopeWithId (&synth, qid ("Far::g22")), leaving[22].get());
        EXPECT_EQ (BaseScope::findScopeWithId (&synth, qid ("Dup")), &earlierChildsCopy);
        EXPECT_EQ (synth.getScopeForSymbol (qid ("Dup::x")), &earlierChildsCopy);
        EXPECT_EQ (synth.getScopeForSymbol (qid ("Synth::f23::x")), functions[23].get());
    }
}

// Overloads share their id: among many children the first one made answers, and a child
// destroyed leaves the index, so the next search answers from the scopes still there.
TEST (ScopeTree, ManyChildrenForgetTheOnesDestroyed)
{
    GlobalScope global;
    ClassScope synth (&global, qid ("Synth"));
    std::vector<std::unique_ptr<FunctionScope>> functions;

    for (int i = 0; i < 20; ++i)
        functions.push_back (std::make_unique<FunctionScope> (&synth, qid (("Synth::f" + juce::String (i)).toRawUTF8())));

    auto firstOverload = std::make_unique<FunctionScope> (&synth, qid ("Synth::process"));
    FunctionScope secondOverload (&synth, qid ("Synth::process"));

    EXPECT_EQ (synth.getScopeForSymbol (qid ("Synth::process::x")), firstOverload.get());
    firstOverload.reset();
    EXPECT_EQ (synth.getScopeForSymbol (qid ("Synth::process::x")), &secondOverload);

    functions[7].reset();
    EXPECT_EQ (BaseScope::findScopeWithId (&synth, qid ("Synth::f7")), nullptr);
    EXPECT_EQ (BaseScope::findScopeWithId (&synth, qid ("Synth::f8")), functions[8].get());
    EXPECT_EQ (synth.getScopeForSymbol (qid ("Synth::f19::x")), functions[19].get());
}

TEST (ScopeTree, EitherEndDestroyedFirst)
{
    GlobalScope global;

    {
        ClassScope synth (&global, qid ("Synth"));
        {
            FunctionScope f (&synth, qid ("Synth::f"));
            EXPECT_EQ (synth.getNumChildScopes(), 1);
        }
        EXPECT_EQ (synth.getNumChildScopes(), 0);
    }

    auto synth = std::make_unique<ClassScope> (&global, qid ("Synth"));
    auto f = std::make_unique<FunctionScope> (synth.get(), qid ("Synth::f"));
    RegisterScope nested (f.get(), qid ("n"));
    RegisterScope deeper (&nested, qid ("d"));
    EXPECT_EQ (deeper.getRootClassScope(), synth.get());
    EXPECT_EQ (deeper.getGlobalScope(), &global);
    synth.reset();
    EXPECT_EQ (f->getParent(), nullptr);
    EXPECT_EQ (f->getRootClassScope(), nullptr);
    EXPECT_EQ (f->getGlobalScope(), nullptr);
    EXPECT_EQ (deeper.getRootClassScope(), nullptr);   // every scope below the gone one, not just its children
    EXPECT_EQ (deeper.getRootData(), nullptr);
    EXPECT_EQ (deeper.getGlobalScope(), nullptr);
    f.reset();    // its own child outlives it and must not reach it either
    EXPECT_EQ (nested.getParent(), nullptr);
    EXPECT_EQ (global.getCurrentClassScope(), nullptr);

    // The global scope gone first: a class scope is still the outermost of its own.
    auto shortLived = std::make_unique<GlobalScope>();
    ClassScope orphan (shortLived.get(), qid ("Orphan"));
    FunctionScope g (&orphan, qid ("Orphan::g"));
    EXPECT_EQ (g.getGlobalScope(), shortLived.get());
    shortLived.reset();
    EXPECT_EQ (g.getGlobalScope(), nullptr);
    EXPECT_EQ (g.getRootClassScope(), &orphan);
    EXPECT_EQ (orphan.getRootClassScope(), &orphan);
}

// The permissions of the mapping that holds an address, like "r-xp"; empty when none does.
std::string permissionsOfMappingAt (const void* address)
{
    std::ifstream maps ("/proc/self/maps");
    std::string line;
    const auto a = reinterpret_cast<uintptr_t> (address);

    while (std::getline (maps, line))
    {
        std::istringstream fields (line);
        std::string range, perms;
        fields >> range >> perms;
        const auto dash = range.find ('-');
        const auto start = std::stoull (range.substr (0, dash), nullptr, 16);
        const auto end = std::stoull (range.substr (dash + 1), nullptr, 16);

        if (a >= start && a < end)
            return perms;
    }

    return {};
}

TEST (ScopeTree, ClassRuntimeCodeIsNeverWritableAndExecutable)
{
    GlobalScope global;
    ClassScope synth (&global, qid ("Synth"));
    auto* runtime = synth.getRuntime();
    ASSERT_NE (runtime, nullptr);

    asmjit::CodeHolder code;
    code.init (runtime->environment());
    asmjit::x86::Assembler a (&code);
    a.mov (asmjit::x86::eax, 42);
    a.ret();

    int (*fn)() = nullptr;
    ASSERT_EQ (runtime->add (&fn, &code), asmjit::kErrorOk);
    EXPECT_EQ (fn(), 42);

    const auto perms = permissionsOfMappingAt (reinterpret_cast<const void*> (fn));
    ASSERT_EQ (perms.size(), 4u);
    EXPECT_EQ (perms[2], 'x');
    EXPECT_NE (perms[1], 'w') << perms;
}

} // namespace ScopeTreeTest
