// Signatures, parameters, calls of native functions and assembly inliners, branches, the
// ternary, returns with written class variables, and the breakpoint code, compiled through the
// code generator and run.
#include "tests/jit/support/AsmTestHarness.h"

#include "jit/codegen/InlineData.h"

#include <gtest/gtest.h>

namespace AsmCallsBranchesTest
{
using namespace tumo;
using namespace tumo::jit;
using tumo::jit::test::AsmFunctionHarness;
using tumo::jit::test::EmitNode;
using Reg = AssemblyRegister::Ptr;
using NodePtr = juce::ReferenceCountedObjectPtr<EmitNode>;

int addInts (int a, int b) { return a * 10 + b; }
double mix (float a, double b, int c) { return static_cast<double> (a) + b * 2.0 + c * 100; }

struct Counter
{
    int base = 0;
};

int addBase (void* object, int x) { return static_cast<Counter*> (object)->base + x; }
void twice (int* x) { *x *= 2; }

AssemblyRegister::List regs (std::initializer_list<Reg> list)
{
    AssemblyRegister::List l;

    for (auto& r : list)
        l.add (r);

    return l;
}

NodePtr node (const TypeDesc& t, EmitNode::Emitter e = nullptr) { return new EmitNode (t, std::move (e)); }
NodePtr valueNode (Reg r) { return node (r->type, [r] (EmitNode& n, BaseCompiler*, BaseScope*) { n.reg = r; }); }

TEST (AsmCalls, NativeFunctionsWithAndWithoutObjectPointer)
{
    {
        AsmFunctionHarness h;
        h.open<int, int, int>();
        auto a = h.parameter (0, TypeDesc (Types::Integer));
        auto b = h.parameter (1, TypeDesc (Types::Integer));
        auto result = h.temporary (TypeDesc (Types::Integer));
        FunctionSignature spec ("addInts", addInts);
        ASSERT_TRUE (h.generator (Types::Integer).emitFunctionCall (result, spec, nullptr, regs ({ a, b })).wasOk());
        h.returnValue (result);
        auto f = h.finish<int (*) (int, int)>();
        ASSERT_NE (f, nullptr) << h.errors.text;
        EXPECT_EQ (f (4, 7), 47);
        EXPECT_TRUE (h.listing.contains ("call")) << h.listing;
    }

    {
        // Mixed argument types, one of them a constant.
        AsmFunctionHarness h;
        h.open<double, float, double>();
        auto a = h.parameter (0, TypeDesc (Types::Float));
        auto b = h.parameter (1, TypeDesc (Types::Double));
        auto result = h.temporary (TypeDesc (Types::Double));
        FunctionSignature spec ("mix", mix);
        ASSERT_TRUE (h.generator (Types::Double).emitFunctionCall (result, spec, nullptr, regs ({ a, b, h.immediate (TypedValue (3)) })).wasOk());
        h.returnValue (result);
        auto f = h.finish<double (*) (float, double)>();
        ASSERT_NE (f, nullptr) << h.errors.text;
        EXPECT_EQ (f (0.5f, 1.25), 303.0);
    }

    Counter pushed, passed;
    pushed.base = 1000;
    passed.base = 2000;

    FunctionSignature member;
    member.id = QualifiedId::fromString ("Counter::addBase");
    member.functionPointer = reinterpret_cast<void*> (addBase);
    member.returnType = TypeDesc (Types::Integer);
    member.addArg ("x", TypeDesc (Types::Integer));

    {
        // The function's own object, pushed as argument 0.
        AsmFunctionHarness h;
        h.open<int, int>();
        auto x = h.parameter (0, TypeDesc (Types::Integer));
        auto result = h.temporary (TypeDesc (Types::Integer));
        auto withObject = member;
        withObject.objectPointer = &pushed;
        ASSERT_TRUE (h.generator (Types::Integer).emitFunctionCall (result, withObject, nullptr, regs ({ x })).wasOk());
        h.returnValue (result);
        auto f = h.finish<int (*) (int)>();
        ASSERT_NE (f, nullptr) << h.errors.text;
        EXPECT_EQ (f (5), 1005);
        EXPECT_TRUE (h.listing.contains ("Push function object")) << h.listing;
    }

    {
        // An object held in a register: argument 0, the declared arguments from position 1.
        AsmFunctionHarness h;
        h.open<int, void*, int>();
        auto object = h.parameter (0, TypeDesc (Types::Pointer));
        auto x = h.parameter (1, TypeDesc (Types::Integer));
        auto result = h.temporary (TypeDesc (Types::Integer));
        ASSERT_TRUE (h.generator (Types::Integer).emitFunctionCall (result, member, object, regs ({ x })).wasOk());
        h.returnValue (result);
        auto f = h.finish<int (*) (void*, int)>();
        ASSERT_NE (f, nullptr) << h.errors.text;
        EXPECT_EQ (f (&passed, 7), 2007);
    }
}

TEST (AsmCalls, ReferenceArgumentsAreWrittenBack)
{
    FunctionSignature spec;
    spec.id = QualifiedId::fromString ("twice");
    spec.functionPointer = reinterpret_cast<void*> (twice);
    spec.returnType = TypeDesc (Types::Void);
    spec.addArg ("x", TypeDesc (Types::Integer, false, true));

    // int f (int a) { twice (a); return a + 1; }
    AsmFunctionHarness h;
    h.open<int, int>();
    auto a = h.parameter (0, TypeDesc (Types::Integer));
    auto address = h.temporary (TypeDesc (Types::Pointer));
    auto gen = h.generator (Types::Integer);
    gen.emitReferenceArgument (a, address);
    ASSERT_TRUE (gen.emitFunctionCall (nullptr, spec, nullptr, regs ({ address })).wasOk());
    auto out = h.temporary (TypeDesc (Types::Integer));
    gen.emitStore (out, a);
    gen.emitBinaryOp (JitTokens::plus, out, h.immediate (TypedValue (1)));
    h.returnValue (out);
    auto f = h.finish<int (*) (int)>();
    ASSERT_NE (f, nullptr) << h.errors.text;
    EXPECT_EQ (f (5), 11);
    EXPECT_EQ (f (-4), -7);
}

TEST (AsmCalls, AnAssemblyInlinerEmitsInPlace)
{
    FunctionSignature spec;
    spec.id = QualifiedId::fromString ("Math::twiceAndAdd");
    spec.returnType = TypeDesc (Types::Integer);
    spec.functionPointer = reinterpret_cast<void*> (addInts);
    spec.inliner = new Inliner (spec.id, [] (InlineData* data) {
        auto* d = data->toAsmInlineData();
        Reg target (d->target);
        d->gen->emitStore (target, d->args[0]);
        d->gen->emitBinaryOp (JitTokens::plus, target, d->args[0]);
        d->gen->emitBinaryOp (JitTokens::plus, target, d->args[1]);
        return juce::Result::ok();
    }, nullptr);

    AsmFunctionHarness h;
    h.open<int, int, int>();
    auto a = h.parameter (0, TypeDesc (Types::Integer));
    auto b = h.parameter (1, TypeDesc (Types::Integer));
    auto result = h.temporary (TypeDesc (Types::Integer));
    ASSERT_TRUE (h.generator (Types::Integer).emitFunctionCall (result, spec, nullptr, regs ({ a, b })).wasOk());
    h.returnValue (result);
    auto f = h.finish<int (*) (int, int)>();
    ASSERT_NE (f, nullptr) << h.errors.text;
    EXPECT_EQ (f (4, 7), 15);
    EXPECT_FALSE (h.listing.contains ("call")) << h.listing;

    // The inliner's failure comes back unchanged.
    spec.inliner = new Inliner (spec.id, [] (InlineData*) { return juce::Result::fail ("no inlining today"); }, nullptr);
    AsmFunctionHarness failing;
    failing.open<void>();
    EXPECT_EQ (failing.generator (Types::Integer).emitFunctionCall (failing.temporary (TypeDesc (Types::Integer)), spec, nullptr, {}).getErrorMessage(),
               "no inlining today");
}

TEST (AsmCalls, SignaturesAndTheArgumentLimit)
{
    FunctionSignature spec;
    spec.returnType = TypeDesc (Types::Float);
    spec.addArg ("a", TypeDesc (Types::Double));
    spec.addArg ("b", TypeDesc (Types::Integer));
    spec.addArg ("c", TypeDesc (Types::Block));
    spec.addArg ("d", TypeDesc (Types::Dynamic));

    asmjit::FuncSignatureBuilder sig;
    ASSERT_TRUE (AsmCodeGenerator::fillSignature (spec, sig, true).wasOk());
    EXPECT_EQ (sig.callConvId(), asmjit::CallConvId::kHost);
    EXPECT_EQ (sig.ret(), asmjit::TypeId::kFloat32);
    ASSERT_EQ (sig.argCount(), 4u) << "an argument of no native type adds nothing";
    EXPECT_EQ (sig.arg (0), asmjit::TypeId::kUInt64);
    EXPECT_EQ (sig.arg (1), asmjit::TypeId::kFloat64);
    EXPECT_EQ (sig.arg (2), asmjit::TypeId::kInt32);
    EXPECT_EQ (sig.arg (3), asmjit::TypeId::kUIntPtr);

    FunctionSignature many;
    many.functionPointer = reinterpret_cast<void*> (addInts);
    many.id = QualifiedId::fromString ("many");

    for (int i = 0; i < 16; ++i)
        many.addArg ("p" + juce::String (i), TypeDesc (Types::Integer));

    EXPECT_TRUE (AsmCodeGenerator::fillSignature (many, sig, false).wasOk());
    EXPECT_EQ (sig.argCount(), 16u);

    const auto tooMany = AsmCodeGenerator::fillSignature (many, sig, true);
    EXPECT_TRUE (tooMany.failed());
    EXPECT_TRUE (tooMany.getErrorMessage().contains ("17")) << tooMany.getErrorMessage();

    AsmFunctionHarness h;
    h.open<void>();
    Counter c;
    many.objectPointer = &c;
    EXPECT_EQ (h.generator (Types::Integer).emitFunctionCall (nullptr, many, nullptr, {}).getErrorMessage(), tooMany.getErrorMessage());
}

TEST (AsmCalls, ParametersByReferenceReachTheCallersVariable)
{
    // A member function int f (int& a, int b) { a = a + b; return a; } with its object first.
    FunctionSignature spec;
    spec.addArg ("a", TypeDesc (Types::Integer, false, true));
    spec.addArg ("b", TypeDesc (Types::Integer));

    AsmFunctionHarness h;
    h.open<int, void*, int*, int>();
    auto object = h.temporary (TypeDesc (Types::Pointer));
    auto a = h.temporary (TypeDesc (Types::Integer));
    auto b = h.temporary (TypeDesc (Types::Integer));
    auto gen = h.generator (Types::Integer);
    gen.emitParameter (h.function, spec, true, object, -1);
    gen.emitParameter (h.function, spec, true, a, 0);
    gen.emitParameter (h.function, spec, true, b, 1);
    EXPECT_TRUE (a->isMemoryLocation());
    EXPECT_TRUE (a->customMemoryIsGlobal);
    EXPECT_TRUE (b->hasRegister());

    auto sum = h.temporary (TypeDesc (Types::Integer));
    gen.emitStore (sum, a);
    gen.emitBinaryOp (JitTokens::plus, sum, b);
    gen.emitStore (a, sum);
    h.returnValue (sum);
    auto f = h.finish<int (*) (void*, int*, int)>();
    ASSERT_NE (f, nullptr) << h.errors.text;

    int x = 5;
    EXPECT_EQ (f (nullptr, &x, 3), 8);
    EXPECT_EQ (x, 8);
}

int branchTaken = 0;

TEST (AsmBranches, AnIfWithoutElse)
{
    for (bool constantCondition : { false, true })
    {
        AsmFunctionHarness h;
        h.open<void, int>();
        auto c = h.parameter (0, TypeDesc (Types::Integer));
        auto condition = constantCondition ? valueNode (h.immediate (TypedValue (1))) : valueNode (c);
        auto trueBranch = node (TypeDesc (Types::Void), [&h] (EmitNode&, BaseCompiler*, BaseScope*) {
            auto p = h.asmCompiler().newGpq();
            h.asmCompiler().mov (p, asmjit::Imm (reinterpret_cast<int64_t> (&branchTaken)));
            h.asmCompiler().mov (asmjit::x86::dword_ptr (p), 1);
        });

        auto ifNode = node (TypeDesc (Types::Void));
        ifNode->addStatement (condition.get());
        ifNode->addStatement (trueBranch.get());
        auto result = h.generator (Types::Integer).emitBranch (TypeDesc (Types::Void), condition.get(), trueBranch.get(), nullptr, &h.compiler, &h.functionScope);
        EXPECT_EQ (result, nullptr);
        h.returnValue (nullptr);
        auto f = h.finish<void (*) (int)>();
        ASSERT_NE (f, nullptr) << h.errors.text;

        for (int value : { 0, 3, -1 })
        {
            branchTaken = 0;
            f (value);
            EXPECT_EQ (branchTaken, constantCondition || value != 0 ? 1 : 0) << value;
        }

        const auto lines = juce::StringArray::fromLines (h.listing);
        const auto branchTest = test::findLine (lines, "Branch test");
        ASSERT_NE (branchTest, -1) << h.listing;
        // Without an else, the test jumps over the true branch on the opposite condition: no
        // jump is taken on the way through the true branch, nor a second one when it is skipped.
        EXPECT_TRUE (lines[branchTest].contains ("je")) << h.listing;
        EXPECT_TRUE (lines[branchTest - 1].contains ("cmp")) << h.listing;
        const auto trueCode = test::findLine (lines, "true branch", branchTest);
        ASSERT_GT (trueCode, branchTest) << h.listing;
        EXPECT_EQ (test::findLine (lines, "jmp", branchTest), -1) << h.listing;
        EXPECT_TRUE (lines[trueCode].contains ("mov")) << h.listing;
        // Nothing jumps to the start of the true branch, so no label is made for it.
        EXPECT_EQ (trueCode, branchTest + 1) << "the true branch right after the test\n" << h.listing;
        EXPECT_GT (test::findLine (lines, ":", trueCode), trueCode) << "the end label\n" << h.listing;

        if (constantCondition)
        {
            EXPECT_TRUE (lines[branchTest - 2].contains ("mov")) << h.listing;
        }
    }
}

TEST (AsmBranches, TernaryGivesTheChosenValue)
{
    AsmFunctionHarness h;
    h.open<float, int, float, float>();
    auto c = h.parameter (0, TypeDesc (Types::Integer));
    auto a = h.parameter (1, TypeDesc (Types::Float));
    auto b = h.parameter (2, TypeDesc (Types::Float));

    auto ternary = node (TypeDesc (Types::Float));
    ternary->addStatement (valueNode (c).get());
    ternary->addStatement (valueNode (a).get());
    ternary->addStatement (valueNode (b).get());

    auto result = h.generator (Types::Float).emitTernaryOp (*ternary, &h.compiler, &h.functionScope);
    ASSERT_NE (result, nullptr);
    h.returnValue (result);
    auto f = h.finish<float (*) (int, float, float)>();
    ASSERT_NE (f, nullptr) << h.errors.text;
    EXPECT_EQ (f (1, 2.5f, 3.5f), 2.5f);
    EXPECT_EQ (f (0, 2.5f, 3.5f), 3.5f);
    EXPECT_EQ (f (-7, 2.5f, 3.5f), 2.5f);
}

int* memberAddress = nullptr;
int readMember() { return *memberAddress; }

TEST (AsmReturns, WrittenClassVariablesAreStoredBeforeCallsAndReturns)
{
    AsmFunctionHarness h;
    const TypedSymbol x (QualifiedId::fromString ("Test::x"), TypeDesc (Types::Integer));
    auto* data = h.classScope->getOwnRootData();
    data->addToDataSize (x.typeInfo);
    data->allocateData();
    ASSERT_TRUE (data->add (h.classScope, x).wasOk());
    memberAddress = static_cast<int*> (data->getDataPointer (x.id));
    *memberAddress = 5;

    // int f (int a) { x = x + a; return readMember() * 100 + x; }
    h.open<int, int>();
    auto a = h.parameter (0, TypeDesc (Types::Integer));
    auto member = findRegisterForSymbol (h.compiler.registerPool, &h.functionScope, x);
    member->setDataPointer (memberAddress);
    auto gen = h.generator (Types::Integer);
    gen.emitBinaryOp (JitTokens::plus, member, a);
    EXPECT_EQ (member->state, AssemblyRegister::DirtyGlobalRegister);

    auto seen = h.temporary (TypeDesc (Types::Integer));
    ASSERT_TRUE (gen.emitFunctionCall (seen, FunctionSignature ("readMember", readMember), nullptr, {}).wasOk());
    gen.emitBinaryOp (JitTokens::times, seen, h.immediate (TypedValue (100)));
    gen.emitBinaryOp (JitTokens::plus, seen, member);
    gen.emitBinaryOp (JitTokens::plus, member, h.immediate (TypedValue (1)));
    h.returnValue (seen);
    auto f = h.finish<int (*) (int)>();
    ASSERT_NE (f, nullptr) << h.errors.text;

    EXPECT_EQ (f (3), 808);
    EXPECT_EQ (*memberAddress, 9) << "the write after the call is stored on return";
    EXPECT_EQ (f (1), 1010);
    EXPECT_EQ (*memberAddress, 11);
    EXPECT_TRUE (h.listing.contains ("Write class variable")) << h.listing;
}

TEST (AsmReturns, ABreakpointStoresTheNamedValuesAndTheLine)
{
    AsmFunctionHarness h;
    h.open<void, int, double>();
    auto i = h.parameter (0, TypeDesc (Types::Integer));
    auto d = h.parameter (1, TypeDesc (Types::Double));
    i->setReference (&h.functionScope, TypedSymbol (QualifiedId::fromString ("Test::f::i"), TypeDesc (Types::Integer)));
    d->setReference (&h.functionScope, TypedSymbol (QualifiedId::fromString ("Test::f::d"), TypeDesc (Types::Double)));
    h.generator (Types::Void).dumpVariables (&h.functionScope, 12);
    h.returnValue (nullptr);
    auto f = h.finish<void (*) (int, double)>();
    ASSERT_NE (f, nullptr) << h.errors.text;

    auto& handler = h.global.getBreakpointHandler();
    ASSERT_EQ (handler.getNumUsedRows(), 2);
    f (42, 2.5);
    EXPECT_EQ (handler.getRow (0).value.toInt(), 42);
    EXPECT_EQ (handler.getRow (1).value.toDouble(), 2.5);
    EXPECT_EQ (handler.lineNumber, 12);
}

} // namespace AsmCallsBranchesTest
