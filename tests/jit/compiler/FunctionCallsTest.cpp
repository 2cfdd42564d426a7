// Calls and inlining through the compiler facade: call types in the value tree, overload
// choice, reference parameters, class data across calls, the shape of an inlined body, and
// compiled code that calls per sample without allocating.
#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

namespace FunctionCallsTest
{

using namespace tumo;
using namespace tumo::jit;

struct Compiled
{
    explicit Compiled (const juce::String& code, bool inlining = false)
    {
        if (inlining)
            global.addOptimizationPass ("Inlining");

        Compiler c (global);
        obj = c.compileJitObject (code);
        error = c.getLastError();
        ast = c.getAST();
        assembly = c.getAssemblyCode();
    }

    template <typename Signature>
    Signature* get (const char* name) const
    {
        return reinterpret_cast<Signature*> (obj.getFunction (juce::Identifier (name)).functionPointer);
    }

    GlobalScope global;
    JitObject obj;
    juce::String error, ast, assembly;
};

TEST (FunctionCalls, BodiesStayInTheTreeDumpOnlyWhenKeptOrInlined)
{
    const char* code = "int f(int x) { return x + 41; }\nint g(int x) { return f(x); }\n";

    struct Case
    {
        bool keep, inlining, bodiesInDump;
    };

    for (const auto& c : { Case { false, false, false }, Case { true, false, true }, Case { false, true, true } })
    {
        GlobalScope global;

        if (c.inlining)
            global.addOptimizationPass ("Inlining");

        Compiler compiler (global);
        compiler.setFunctionBodiesKept (c.keep);
        auto obj = compiler.compileJitObject (code);
        ASSERT_TRUE (compiler.getLastError().isEmpty()) << compiler.getLastError();

        // A body let go after its code is emitted leaves the code and its callers working.
        EXPECT_EQ (reinterpret_cast<int (*) (int)> (obj.getFunction (juce::Identifier ("g")).functionPointer) (1), 42);
        EXPECT_EQ (compiler.getAST().contains ("ReturnStatement"), c.bodiesInDump) << compiler.getAST();
        EXPECT_TRUE (compiler.getAST().contains ("int f(int x)"));
    }
}

TEST (FunctionCalls, CallTypesAndOverloadChoice)
{
    const juce::String code ("float f(float x) { return 1.0f; }\n"
                             "float f(double x) { return 2.0f; }\n"
                             "float callFloat(float v) { return f(v); }\n"
                             "float callDouble() { return f(1.0); }\n"
                             "float callMath(float v) { return Math.sin(v); }\n"
                             "int callConsole(int v) { return Console.print(v); }\n");
    Compiled c (code);
    ASSERT_EQ (c.error, "");

    EXPECT_TRUE (c.ast.contains ("FunctionCall: Signature=float f(float f::x), CallType=RootFunction")) << c.ast;
    EXPECT_TRUE (c.ast.contains ("FunctionCall: Signature=float f(double f::x), CallType=RootFunction")) << c.ast;
    EXPECT_TRUE (c.ast.contains ("Signature=float Math::sin(float input), CallType=ApiFunction")) << c.ast;
    EXPECT_TRUE (c.ast.contains ("Signature=int Console::print(int value), CallType=ApiFunction")) << c.ast;

    EXPECT_EQ (c.get<float (float)> ("callFloat") (0.0f), 1.0f);
    EXPECT_EQ (c.get<float()> ("callDouble")(), 2.0f);

    // No conversion is tried: an int argument matches neither overload.
    EXPECT_EQ (Compiled (code + "float callInt() { return f(1); }").error, "Line 7: Wrong argument types for function call");
}

TEST (FunctionCalls, NamedArgumentsAreCopiedTemporariesPassedOn)
{
    Compiled c ("float g(float a) { return a; }\nfloat f(float x) { return g(x) + g(x * 2.0f); }");
    ASSERT_EQ (c.error, "");
    const auto listing = c.assembly.fromFirstOccurrenceOf ("; function float f", false, false);
    EXPECT_EQ (listing.indexOf ("Parameter Save"), listing.lastIndexOf ("Parameter Save")) << listing;
    EXPECT_GE (listing.indexOf ("Parameter Save"), 0) << listing;
    EXPECT_EQ (c.get<float (float)> ("f") (1.5f), 4.5f);
}

TEST (FunctionCalls, ErrorsAtTheCall)
{
    const std::pair<const char*, const char*> cases[] = {
        { "void add(float& t, float a) { t += a; }\nvoid f(float a, float b)\n{\n    add(a + b, 1.0f);\n}", "Line 4: Can't use rvalues for reference parameters" },
        { "float x = 1.0f;\nfloat f() { return x(2.0f); }", "Line 2: Can't find function x" },
        { "float f() { return Math.sin(1); }", "Line 1: Wrong argument types for function call" },
        // Functions are known from their definition on: a call before it finds none.
        { "float g(float v) { return later(v); }\nfloat later(float v) { return v; }", "Line 1: Can't find function later" },
        // A function has no entry point while its own body is compiled, and no number of
        // inlined copies ends a recursion.
        { "int f(int x)\n{\n    return x > 0 ? f(x - 1) : 0;\n}", "Line 3: Can't call recursive function f" },
    };

    for (const auto& [code, error] : cases)
        for (bool inlining : { false, true })
            EXPECT_EQ (Compiled (code, inlining).error, error) << code << (inlining ? " (Inlining)" : "");
}

TEST (FunctionCalls, ClassDataAcrossCallsAgreesWithAndWithoutInlining)
{
    // A class variable written before a call is seen by the callee, a reference argument is
    // written through, and the caller reads what the callee wrote.
    const juce::String code ("float gain = 0.0f;\n"
                             "float scaled(float x) { return x * gain; }\n"
                             "void add(float& target, float amount) { target += amount; }\n"
                             "float run(float x)\n{\n    gain = 2.0f;\n    float y = scaled(x);\n    add(gain, 1.0f);\n    add(y, gain);\n    return y + gain;\n}\n");

    for (bool inlining : { false, true })
    {
        Compiled c (code, inlining);
        ASSERT_EQ (c.error, "");
        // y = 3 * 2 = 6, gain = 3, y = 9: 9 + 3.
        EXPECT_EQ (c.get<float (float)> ("run") (3.0f), 12.0f) << inlining;
        EXPECT_EQ (*static_cast<float*> (c.obj.getCompiledClass()->getClassScope()->getOwnRootData()->getData()), 3.0f) << inlining;
    }
}

TEST (FunctionCalls, ClassVariableWritesSurviveCallsOnOtherPaths)
{
    // A call stores the written class variables and reads them back after it; the writes must
    // still reach memory on the paths that skip the call (a branch not taken, the iterations
    // before), and the callee's own writes must not be lost either.
    struct Case
    {
        const char* body;
        int counter;
        int otherAfterTwoRuns;
    };

    const Case cases[] = {
        { "for (auto& s : xs)\n    {\n        if (s > 0.5f)\n            bump();\n        counter = counter + 1;\n    }\n", 6, 4 },
        { "for (auto& s : xs)\n    {\n        counter = counter + 1;\n        if (s > 0.5f)\n            bump();\n    }\n", 6, 4 },
        { "for (auto& s : xs)\n    {\n        if (s > 0.5f)\n            addTen();\n        counter = counter + 1;\n    }\n", 26, 0 },
        { "counter = counter + 1;\n    if (xs[0] < 0.5f)\n        bump();\n", 1, 0 },
        // A written class variable read back after a call in a branch, taken or never taken.
        { "other = counter;\n    for (auto& s : xs)\n    {\n        if (s > 0.5f)\n            bump();\n        counter = counter + 1;\n    }\n", 6, 8 },
        { "other = counter;\n    for (auto& s : xs)\n    {\n        if (s > 5.0f)\n            bump();\n        counter = counter + 1;\n    }\n", 6, 6 },
    };

    for (const auto& k : cases)
    {
        const auto code = juce::String ("int counter = 0;\nint other = 0;\nspan<float, 6> xs = { 0.9f, 0.1f, 0.2f, 0.9f, 0.1f, 0.1f };\n"
                                        "void bump() { other = other + 1; }\nvoid addTen() { counter = counter + 10; }\n"
                                        "int run()\n{\n    ")
                        + k.body + "    return counter;\n}\n";

        for (bool inlining : { false, true })
        {
            SCOPED_TRACE (code + (inlining ? " (inlined)" : ""));
            Compiled c (code, inlining);
            ASSERT_EQ (c.error, "");
            auto* run = c.get<int()> ("run");
            ASSERT_NE (run, nullptr);
            EXPECT_EQ (run(), k.counter);
            EXPECT_EQ (run(), 2 * k.counter);
            auto* data = c.obj.getCompiledClass()->getClassScope()->getOwnRootData();
            EXPECT_EQ (*static_cast<int*> (data->getDataPointer (QualifiedId::fromString ("counter"))), 2 * k.counter);
            EXPECT_EQ (*static_cast<int*> (data->getDataPointer (QualifiedId::fromString ("other"))), k.otherAfterTwoRuns);
        }
    }
}

TEST (FunctionCalls, InlinedBodyBindsItsArgumentsOnce)
{
    // The argument with the side effect is evaluated once although the body reads it twice.
    const juce::String code ("float f(float a, float b) { return a * a + b; }\n"
                             "float g(float x, float y) { return f(Console.print(x), y * 2.0f); }\n");

    Compiled c (code, true);
    ASSERT_EQ (c.error, "");

    // The arguments stand in front of the body in the order a call evaluates them.
    const auto block = c.ast.indexOf ("InlinedFunction");
    ASSERT_GE (block, 0) << c.ast;
    const auto after = c.ast.substring (block);
    const auto arg1 = after.indexOf ("InlinedArgument: Arg=1, ParameterName=float f::b");
    const auto arg0 = after.indexOf ("InlinedArgument: Arg=0, ParameterName=float f::a");
    ASSERT_GE (arg0, 0) << c.ast;
    EXPECT_GT (arg1, arg0) << c.ast;
    EXPECT_FALSE (c.ast.contains ("CallType=RootFunction")) << c.ast;
    EXPECT_TRUE (c.ast.contains ("InlinedParameter")) << c.ast;

    struct Log : public DebugHandler
    {
        void logMessage (const juce::String& t) override { texts.add (t); }
        juce::StringArray texts;
    } log;

    c.global.addDebugHandler (&log);
    EXPECT_EQ (c.get<float (float, float)> ("g") (3.0f, 1.0f), 11.0f);
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return log.texts.size() >= 1; }));
    ovra::test::runMessageLoopFor (30);
    EXPECT_EQ (log.texts, juce::StringArray ("3\n"));
}

TEST (FunctionCalls, PerSampleCallsAllocateNothing)
{
    const juce::String code ("float state = 0.0f;\n"
                             "float shape(float x) { return Math.tanh(x) * 0.5f; }\n"
                             "float process(float input)\n{\n"
                             "    state = Math.range(state + input, -1.0f, 1.0f);\n"
                             "    float s = shape(state) + Math.fmod(input, 0.25f) + Math.sin(input);\n"
                             "    Console.print(s);\n"
                             "    Console.dump();\n"
                             "    return s;\n}\n");

    for (bool inlining : { false, true })
    {
        Compiled c (code, inlining);
        ASSERT_EQ (c.error, "");
        auto* process = c.get<float (float)> ("process");
        ASSERT_NE (process, nullptr);
        process (0.1f);    // a first call may fault pages in, as the first audio block would

        float sum = 0.0f;

        {
            ovra::test::ScopedAllocationCount counting;

            for (int i = 0; i < 512; ++i)
                sum += process (0.001f * static_cast<float> (i));

            EXPECT_EQ (ovra::test::allocationCount.load(), 0) << inlining;
        }

        EXPECT_TRUE (std::isfinite (sum));
        ovra::test::runMessageLoopFor (40);
    }
}

} // namespace FunctionCallsTest
