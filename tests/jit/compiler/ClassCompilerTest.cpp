// The pass order of a class compile, the optimisation driver, the class data block, compile
// results, the log levels and the log tokeniser.
#include "jit/compiler/ClassCompiler.h"
#include "jit/compiler/JitObject.h"
#include "jit/compiler/Optimizations.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/scopes/RootClassData.h"

#include <gtest/gtest.h>

#include <vector>

namespace ClassCompilerTest
{
using namespace tumo;
using namespace tumo::jit;
using Operations::Statement;

struct Log : public DebugHandler
{
    void logMessage (const juce::String& text) override { lines.add (text); }
    juce::StringArray lines;
};

// Records the pass of every process call that reaches it.
struct RecordingNode : public Statement
{
    RecordingNode (Location l, std::vector<int>& p) : Statement (l), passes (p) {}

    void process (BaseCompiler* compiler, BaseScope* scope) override
    {
        passes.push_back (compiler->getCurrentPass());
        Statement::process (compiler, scope);
        processAllChildren (compiler, scope);
    }

    TypeDesc getTypeInfo() const override { return TypeDesc (Types::Void); }
    Statement::Ptr clone (Location l) const override { return new RecordingNode (l, passes); }
    juce::Identifier getStatementId() const override { return "Recording"; }

    std::vector<int>& passes;
};

// Answers true for its first changes calls.
struct TestOptimization : public OptimizationPass
{
    explicit TestOptimization (int changesToMake = 0) : changes (changesToMake) {}
    tumo::jit::Identifier getName() const override { return "Test"; }

    bool optimise (BaseCompiler*, BaseScope*, Statement::Ptr) override
    {
        ++calls;
        return changes-- > 0;
    }

    int changes, calls = 0;
};

struct Fixture : public ::testing::Test
{
    Fixture() { handler.pushNamespace ({}); }

    std::unique_ptr<ClassCompiler> makeCompiler()
    {
        auto c = std::make_unique<ClassCompiler> (&global, handler, QualifiedId::fromString ("Test"));
        c->setLogger (&log);
        return c;
    }

    // A tree with one recording node, run through the class passes.
    std::vector<int> runRecordingTree (ClassCompiler& c)
    {
        std::vector<int> passes;
        const juce::String text ("x");
        const Statement::Location l (text.getCharPointer(), text.getCharPointer());
        SyntaxTree::Ptr tree = new SyntaxTree (l, {});
        tree->addStatement (new RecordingNode (l, passes));
        c.runClassPasses (c.getFunctionClass()->getClassScope(), tree.get());
        return passes;
    }

    GlobalScope global;
    NamespaceHandler handler;
    Log log;
};

using ClassCompiler_ = Fixture;

TEST_F (ClassCompiler_, PassOrderWithAndWithoutOptimizations)
{
    auto plain = makeCompiler();
    EXPECT_EQ (runRecordingTree (*plain), (std::vector<int> { 1, 2, 4, 5, 6, 7, 9, 10, 11 }));

    // The empty optimisation stages keep the pass number.
    for (auto stage : { BaseCompiler::OptimizationStage1, BaseCompiler::OptimizationStage2, BaseCompiler::OptimizationStage3 })
    {
        plain->executePass (stage, nullptr, nullptr);
        EXPECT_EQ (plain->getCurrentPass(), BaseCompiler::CompilingFunctions);
    }

    auto optimising = makeCompiler();
    optimising->passes.add (new TestOptimization());
    EXPECT_EQ (runRecordingTree (*optimising), (std::vector<int> { 1, 2, 4, 5, 3, 6, 7, 9, 8, 10, 11 }));
    EXPECT_TRUE (log.lines.isEmpty());
}

TEST_F (ClassCompiler_, AChangeRestartsTheSweepAndLogsTheRepeat)
{
    auto c = makeCompiler();
    auto* first = new TestOptimization (1);
    auto* second = new TestOptimization();
    c->passes.add (first);
    c->passes.add (second);

    const auto passes = runRecordingTree (*c);
    // Stage 1: first changes (restart), then first and second; stage 2: first and second. Only
    // the first optimisation of a sweep walks the tree: the second is offered what it recorded.
    EXPECT_EQ (first->calls, 3);
    EXPECT_EQ (second->calls, 2);
    EXPECT_EQ (std::count (passes.begin(), passes.end(), 3), 2);
    EXPECT_EQ (log.lines, juce::StringArray ("-- Repeat optimizations\n"));
}

// Names the nodes it is offered; changes at the offers listed in changeAt (counted from 1).
struct OrderOptimization : public OptimizationPass
{
    OrderOptimization (juce::String& o, std::vector<int> changes) : order (o), changeAt (std::move (changes)) {}
    tumo::jit::Identifier getName() const override { return "Order"; }

    bool optimise (BaseCompiler*, BaseScope*, Statement::Ptr s) override
    {
        order << s->location.location.getAddress()[0];
        return std::find (changeAt.begin(), changeAt.end(), ++calls) != changeAt.end();
    }

    juce::String& order;
    std::vector<int> changeAt;
    int calls = 0;
};

TEST_F (ClassCompiler_, LaterOptimizationsAreOfferedTheNodesOfTheWalkInItsOrder)
{
    // A statement p with the children a, b and c, each named by the text it points at; the
    // second optimisation changes at its third offer (b), so the sweep starts again with a
    // fresh walk.
    const juce::String text ("pabc");
    std::vector<int> passes;
    const auto at = [&] (int i) { return Statement::Location (text.getCharPointer(), text.getCharPointer() + i); };
    SyntaxTree::Ptr tree = new SyntaxTree (at (0), {});
    Statement::Ptr p = new RecordingNode (at (0), passes);

    for (int i = 1; i < 4; ++i)
        p->addStatement (new RecordingNode (at (i), passes));

    tree->addStatement (p);

    juce::String firstOrder, secondOrder;
    auto c = makeCompiler();
    c->passes.add (new OrderOptimization (firstOrder, {}));
    c->passes.add (new OrderOptimization (secondOrder, { 3 }));
    c->executePass (BaseCompiler::OptimizationStage1, c->getFunctionClass()->getClassScope(), tree.get());

    EXPECT_EQ (firstOrder, "pabcpabc");
    EXPECT_EQ (secondOrder, "pabpabc");
    EXPECT_EQ (std::count (passes.begin(), passes.end(), BaseCompiler::OptimizationStage1), 8); // two walks of four nodes
    EXPECT_FALSE (c->restartingSweep);
    EXPECT_FALSE (c->recordingSweep);
    EXPECT_TRUE (c->sweepVisits.empty());
}

TEST_F (ClassCompiler_, OptimizationsComeFromTheGlobalList)
{
    global.addOptimizationPass ("ConstantFolding");
    global.addOptimizationPass ("NoSuchPass");
    global.addOptimizationPass ("Inlining");
    auto c = makeCompiler();

    ASSERT_EQ (c->passes.size(), 2);
    EXPECT_NE (dynamic_cast<ConstExprEvaluator*> (c->passes[0]), nullptr);
    EXPECT_NE (dynamic_cast<FunctionInliner*> (c->passes[1]), nullptr);

    const OptimizationFactory factory;
    juce::StringArray order;
    for (const auto& e : factory.getEntries())
        order.add (e.id.toString());
    EXPECT_EQ (order.joinIntoString (","), "Inlining,DeadCodeElimination,BinaryOpOptimisation,ConstantFolding");
}

TEST_F (ClassCompiler_, ClassDataBlockIsRoundedAndZeroed)
{
    for (const auto& [members, expected] : { std::pair<int, int> { 5, 32 }, { 8, 32 }, { 0, 0 } })
    {
        auto c = makeCompiler();
        auto* data = c->getFunctionClass()->getClassScope()->getOwnRootData();

        for (int i = 0; i < members; ++i)
            data->addToDataSize (TypeDesc (Types::Integer));

        const juce::String text;
        std::unique_ptr<JitCompiledFunctionClass> compiled (c->compileCode ({ text.getCharPointer(), text.getCharPointer() }, 0));
        ASSERT_TRUE (c->lastResult.wasOk()) << c->lastResult.getErrorMessage();
        EXPECT_EQ (data->getAllocatedSize(), expected) << members;

        auto* bytes = static_cast<const char*> (data->getData());
        for (int i = 0; i < expected; ++i)
            EXPECT_EQ (bytes[i], 0);
    }
}

TEST_F (ClassCompiler_, CompileResults)
{
    auto c = makeCompiler();

    auto compile = [&] (const juce::String& text) {
        return std::unique_ptr<JitCompiledFunctionClass> (c->compileCode ({ text.getCharPointer(), text.getCharPointer() }, text.length()));
    };

    auto empty = compile ("  // nothing\n");
    EXPECT_NE (empty, nullptr);
    EXPECT_TRUE (c->lastResult.wasOk());
    EXPECT_NE (c->syntaxTree, nullptr);

    const std::pair<const char*, const char*> failures[] = {
        { "/* never closed", "Line 1: Unterminated '/*' comment" },
        { "\nreturn 1;", "Line 2: Can't parse statement" },
    };

    for (const auto& f : failures)
    {
        log.lines.clear();
        auto compiled = compile (f.first);
        EXPECT_NE (compiled, nullptr) << f.first; // handed out after an error too
        EXPECT_EQ (c->lastResult.getErrorMessage(), f.second);
        EXPECT_EQ (log.lines, juce::StringArray (juce::String ("ERROR: ") + f.second + "\n"));
        EXPECT_EQ (c->syntaxTree, nullptr);
    }
}

TEST (ClassCompiler, FreshHandlerWithoutLogger)
{
    GlobalScope global;
    NamespaceHandler handler;
    ClassCompiler c (&global, handler, QualifiedId::fromString ("Fresh"));
    const juce::String text ("/*");
    std::unique_ptr<JitCompiledFunctionClass> compiled (c.compileCode ({ text.getCharPointer(), text.getCharPointer() }, 2));
    EXPECT_NE (compiled, nullptr);
    EXPECT_TRUE (c.lastResult.failed());
    EXPECT_NE (handler.getComplexType (QualifiedId::fromString ("float4")), nullptr);
}

TEST_F (ClassCompiler_, LogLevels)
{
    auto c = makeCompiler();
    c->logMessage (BaseCompiler::PassMessage, "pass");
    c->logMessage (BaseCompiler::ProcessMessage, "process");
    c->logMessage (BaseCompiler::VerboseProcessMessage, "folded");
    c->logMessage (BaseCompiler::Warning, "careful");
    EXPECT_EQ (log.lines, juce::StringArray ("-- folded\n", "WARNING: careful\n"));

    log.lines.clear();
    c->verbosity = 0;
    c->logMessage (BaseCompiler::Warning, "dropped");
    c->logMessage (BaseCompiler::Error, "kept");
    EXPECT_EQ (log.lines, juce::StringArray ("ERROR: kept\n"));

    c->setLogger (nullptr);
    c->logMessage (BaseCompiler::Error, "nowhere");
    EXPECT_EQ (log.lines.size(), 1);

    // The pass switcher restores the previous pass.
    c->setCurrentPass (BaseCompiler::ParsingFunctions);
    {
        BaseCompiler::ScopedPassSwitcher switcher (c.get(), BaseCompiler::InitialisingData);
        EXPECT_EQ (c->getCurrentPass(), BaseCompiler::InitialisingData);
    }
    EXPECT_EQ (c->getCurrentPass(), BaseCompiler::ParsingFunctions);
}

TEST (CompilerLogTokeniser, LineKinds)
{
    juce::CodeDocument doc;
    doc.replaceAllContent ("WARNING: w\n-- verbose\n- process\nERROR: e\nPass\nab");
    juce::CodeDocument::Iterator it (doc);
    Compiler::Tokeniser tokeniser;

    std::vector<int> kinds;
    while (! it.isEOF())
        kinds.push_back (tokeniser.readNextToken (it));

    EXPECT_EQ (kinds, (std::vector<int> { 1, 4, 3, 0, 2, 3, 3 }));
    EXPECT_EQ (tokeniser.getDefaultColourScheme().types.size(), 6);
    EXPECT_EQ (tokeniser.getDefaultColourScheme().types[1].name, "Warning");
}

/** The program compiled without passes and with a code node's four, no listing kept; check is
    handed the compiler, the object and the passes. */
template <typename Check>
void compileInCodeNodeModes (const juce::String& text, Check&& check)
{
    for (const auto& passes : { juce::StringArray(), juce::StringArray ({ "ConstantFolding", "DeadCodeElimination", "Inlining", "BinaryOpOptimisation" }) })
    {
        GlobalScope global;

        for (const auto& o : passes)
            global.addOptimizationPass (juce::Identifier (o));

        Compiler c (global);
        c.setAssemblyListing (false);
        auto obj = c.compileJitObject (text);
        check (c, obj, passes);
    }
}

// A long body hands each local's register on after its last use and each statement's temporary
// after its store: the virtual registers asmjit gets stay a handful however many locals there
// are (its allocator checks all of them at every instruction), and the value is the closed form.
TEST (ClassCompilerLocals, ALongBodyNeedsAFewVirtualRegisters)
{
    constexpr int numLocals = 2000;
    juce::String p = "int f(int x)\n{\n    int l0 = x;\n";
    int expectedOffset = 0;

    for (int i = 1; i < numLocals; ++i)
    {
        p << "    int l" << i << " = l" << (i - 1) << " + " << (i % 7) << ";\n";
        expectedOffset += i % 7;
    }

    p << "    return l" << (numLocals - 1) << ";\n}\n";

    compileInCodeNodeModes (p, [&] (Compiler& c, JitObject& obj, const juce::StringArray& passes) {
        ASSERT_EQ (c.getLastError(), "");

        const auto f = obj.getFunction (juce::Identifier ("f"));
        ASSERT_NE (f.functionPointer, nullptr);
        EXPECT_EQ (reinterpret_cast<int (*) (int)> (f.functionPointer) (5), 5 + expectedOffset);
        EXPECT_LT (c.getClassCompiler().mostVirtualRegistersInAFunction, 16) << passes.joinIntoString (",");
    });
}

// A local defined from an operation takes over the operation's register, and the temporary
// goes on with the register the local had; an operand read for the last time is worked on in
// place. The next operation's temporary, a later write or read of a local, a loop, a branch or
// another type must leave every local its own value.
TEST (ClassCompilerLocals, ALocalDefinedFromAnOperationKeepsItsValue)
{
    struct Case
    {
        const char* text;
        double (*expected) (int);
    };

    const Case cases[] = {
        { "int f(int x) { int a = x + 1; int b = x * 3; int c = a - b; return a * 100 + b * 10 + c; }",
          [] (int x) { return double ((x + 1) * 100 + x * 3 * 10 + (x + 1 - x * 3)); } },
        { "int f(int x) { int a = x + 1; a = a * 3; int b = x - 1; int c = b * b; return a + b * 10 + c * 100; }",
          [] (int x) { return double ((x + 1) * 3 + (x - 1) * 10 + (x - 1) * (x - 1) * 100); } },
        { "int f(int x) { int a = x + 2; if (x > 3) { int b = a * 2; a = b + 1; } int c = a - x; return a * 10 + c; }",
          [] (int x) { const int a = x > 3 ? (x + 2) * 2 + 1 : x + 2; return double (a * 10 + (a - x)); } },
        { "float f(int x) { float y = (float) x; float a = y * 2.0f; float b = y + 0.5f; float c = a - b; return a * 100.0f + b * 10.0f + c; }",
          [] (int x) { const float y = (float) x, a = y * 2.0f, b = y + 0.5f; return double (a * 100.0f + b * 10.0f + (a - b)); } },
        { "double f(int x) { double y = (double) x; double a = y * 0.25; double b = a + y; return a * 1000.0 + b; }",
          [] (int x) { const double y = x, a = y * 0.25; return a * 1000.0 + (a + y); } },
        { "int f(int x) { int a = x * x; int b = a + x; int c = b - a; int d = a * 2; return a + b * 10 + c * 100 + d * 1000; }",
          [] (int x) { const int a = x * x, b = a + x; return double (a + b * 10 + (b - a) * 100 + a * 2 * 1000); } },
        // The operand's last read: the operation may work on its register.
        { "int f(int x) { int a = x + 1; int b = a * 3; int c = b - 2; int d = c + b; return d; }",
          [] (int x) { const int b = (x + 1) * 3; return double (b - 2 + b); } },
        { "float f(int x) { float a = (float) x; float b = a * 0.5f; float c = b + 2.0f; return c; }",
          [] (int x) { return double ((float) x * 0.5f + 2.0f); } },
        // Not its last read: a later statement, the right side or a loop body reads it again.
        { "int f(int x) { int a = x + 1; int b = a + 5; return a * 100 + b; }", [] (int x) { return double ((x + 1) * 100 + x + 6); } },
        { "int f(int x) { int a = x + 1; int b = a + a; return b; }", [] (int x) { return double ((x + 1) * 2); } },
        { "span<int, 3> s = { 1, 2, 3 };\nint f(int x) { int a = x + 1; int t = 0; for (auto& e : s) { int u = a + e; t += u; } return t; }",
          [] (int x) { return double (3 * (x + 1) + 6); } },
        { "int f(int x) { int a = x + 4; if (x > 2) { int b = a - 1; return b; } int c = a + 1; return c; }",
          [] (int x) { return double (x > 2 ? x + 3 : x + 5); } },
    };

    for (const auto& passes : { juce::StringArray(), juce::StringArray ({ "Inlining" }),
                                juce::StringArray ({ "ConstantFolding", "DeadCodeElimination", "Inlining", "BinaryOpOptimisation" }) })
    {
        for (const auto& c : cases)
        {
            GlobalScope global;

            for (const auto& o : passes)
                global.addOptimizationPass (juce::Identifier (o));

            Compiler compiler (global);
            auto obj = compiler.compileJitObject (c.text);
            ASSERT_EQ (compiler.getLastError(), "") << c.text;

            const auto f = obj.getFunction (juce::Identifier ("f"));
            ASSERT_NE (f.functionPointer, nullptr) << c.text;
            const auto returnType = juce::String (c.text).fromLastOccurrenceOf ("\n", false, false).upToFirstOccurrenceOf (" ", false, false);

            for (const int x : { -3, 0, 2, 5, 11 })
            {
                double got = 0.0;

                if (returnType == "int")
                    got = reinterpret_cast<int (*) (int)> (f.functionPointer) (x);
                else if (returnType == "float")
                    got = reinterpret_cast<float (*) (int)> (f.functionPointer) (x);
                else
                    got = reinterpret_cast<double (*) (int)> (f.functionPointer) (x);

                EXPECT_EQ (got, c.expected (x)) << c.text << " x = " << x << " " << passes.joinIntoString (",");
            }
        }
    }
}

// A computed value that is used up where it goes (a conversion read by an operation, a local's
// first value, the first path of a ternary) keeps its virtual register for the operation, the
// local or the ternary's result instead of being copied into another one: asmjit's allocator
// sees fewer registers and moves. The values are the closed forms, with and without passes.
TEST (ClassCompilerLocals, AUsedUpValueLendsItsRegisterInsteadOfACopy)
{
    struct Case
    {
        const char* body;
        float x;
        float expected;
        int mostVirtualRegisters;
    };

    const Case cases[] = {
        { "float f (float x) { int i = (int) x; return (float) i * 0.5f + 1.0f; }", 7.5f, 4.5f, 2 },
        { "float f (float x) { float y = x * 3.0f; return y; }", 2.0f, 6.0f, 1 },
        { "float f (float x) { float y = x * 3.0f; float z = y - 1.0f; return z * y; }", 2.0f, 30.0f, 3 },
        { "float f (float x) { return x > 1.0f ? x * 2.0f : x * 3.0f; }", 2.0f, 4.0f, 3 },
        { "float f (float x) { return x > 1.0f ? x * 2.0f : x * 3.0f; }", 0.5f, 1.5f, 3 },
        { "float f (float x) { return x > 1.0f ? (x > 2.0f ? x * 2.0f : x - 5.0f) : (float) ((int) x * 3); }", 1.5f, -3.5f, 5 },
        { "float f (float x) { return x > 1.0f ? (x > 2.0f ? x * 2.0f : x - 5.0f) : (float) ((int) x * 3); }", 3.0f, 6.0f, 5 },
        { "float f (float x) { return x > 1.0f ? (x > 2.0f ? x * 2.0f : x - 5.0f) : (float) ((int) x * 3); }", -2.0f, -6.0f, 5 },
        { "span<float, 4> s = { 0.0f, 1.0f, 2.0f, 3.0f };\n"
          "float f (float x) { float t = 0.0f; for (auto k : s) { float y = k * x; t += (y > 2.0f ? y : y * 0.5f); } return t; }",
          1.5f, 8.25f, 8 },
        // A parameter read for the last time is worked on in place, down a chain of operations too;
        // one read again later, or in a loop or a branch, is copied first.
        { "float f (float x) { float y = x * 3.0f + 1.0f; return y * y; }", 2.0f, 49.0f, 2 },
        { "float f (float x) { float y = x * 3.0f; return y + x; }", 2.0f, 8.0f, 3 },
        { "span<float, 4> s = { 0.0f, 1.0f, 2.0f, 3.0f };\n"
          "float f (float x) { float t = 0.0f; for (auto k : s) { float y = x * k; t += y; } float z = x * 2.0f - t; return z + t; }",
          1.5f, 3.0f, 8 },
        { "float f (float x) { float t = 1.0f; if (x > 1.0f) { float y = x * 2.0f; t = y; } float z = x - t; return z; }", 2.0f, -2.0f, 3 },
        { "float f (float x) { float t = 1.0f; if (x > 1.0f) { float y = x * 2.0f; t = y; } float z = x - t; return z; }", 0.5f, -0.5f, 3 },
        // A conversion read by an operation gives its register up for the next one, and class
        // data takes none that a value gave up.
        { "float state = 0.0f;\n"
          "float f (float x) { float y = x * 0.5f + (float) (int) x; state += y; return (float) ((int) x * 2) + state; }",
          3.0f, 10.5f, 6 },
    };

    for (const auto& k : cases)
    {
        compileInCodeNodeModes (k.body, [&] (Compiler& c, JitObject& obj, const juce::StringArray& passes) {
            ASSERT_EQ (c.getLastError(), "") << k.body;

            const auto f = obj.getFunction (juce::Identifier ("f"));
            ASSERT_NE (f.functionPointer, nullptr) << k.body;
            EXPECT_EQ (reinterpret_cast<float (*) (float)> (f.functionPointer) (k.x), k.expected) << k.body << " " << k.x;
            EXPECT_LE (c.getClassCompiler().mostVirtualRegistersInAFunction, k.mostVirtualRegisters) << k.body << " " << passes.joinIntoString (",");
        });
    }
}

// An int times a constant, the int named elsewhere, is one three-operand multiply into the
// result's register, with no copy of the int first: checked in the listing, with the values.
TEST (ClassCompilerLocals, AnIntTimesAConstantNeedsNoCopyFirst)
{
    GlobalScope global;
    Compiler c (global);
    auto obj = c.compileJitObject ("int f (int i) { return i * -3 + i; }\n");
    ASSERT_EQ (c.getLastError(), "");

    const auto f = reinterpret_cast<int (*) (int)> (obj.getFunction (juce::Identifier ("f")).functionPointer);
    ASSERT_NE (f, nullptr);

    for (const int i : { 5, -7, 0, 715827883 })
        EXPECT_EQ (f (i), static_cast<int> (static_cast<unsigned> (i) * static_cast<unsigned> (-2))) << i;

    juce::StringArray multiplies;

    for (const auto& line : juce::StringArray::fromLines (c.getAssemblyCode()))
        if (line.trimStart().startsWith ("imul"))
            multiplies.add (line.upToFirstOccurrenceOf (";", false, false).trim());

    ASSERT_EQ (multiplies.size(), 1) << c.getAssemblyCode();
    EXPECT_TRUE (multiplies[0].endsWith (", -3") && multiplies[0].containsChar (',')
                 && multiplies[0].fromFirstOccurrenceOf (",", false, false).containsChar (','))
        << multiplies[0];
}

TEST (ClassCompilerFunctions, EveryFunctionOfACompileStartsWithItsOwnVirtualRegisters)
{
    // The functions of a compile are emitted one after the other through one asmjit compiler,
    // which must not carry a function's registers or code into the next; so must a compile
    // after a failed one on the same compiler.
    juce::String p ("int state = 0;\n");

    for (int i = 0; i < 40; ++i)
        p << "int f" << i << " (int x) { int y = x * " << (i + 2) << "; if (y > 10) state += y; else y = y - " << i
          << "; return y > " << i << " ? y : state; }\n";

    GlobalScope global;
    Compiler c (global);
    c.setAssemblyListing (false);

    for (const auto& text : { p, juce::String ("int f0 (int x) { return x }"), p })
    {
        auto obj = c.compileJitObject (text);

        if (text != p)
        {
            EXPECT_NE (c.getLastError(), "");
            continue;
        }

        ASSERT_EQ (c.getLastError(), "");
        EXPECT_LT (c.getClassCompiler().mostVirtualRegistersInAFunction, 16);
        int state = 0;

        for (int i = 0; i < 40; ++i)
        {
            const auto f = obj.getFunction (juce::Identifier ("f" + juce::String (i)));
            ASSERT_NE (f.functionPointer, nullptr) << i;
            const int y = 3 * (i + 2) > 10 ? 3 * (i + 2) : 3 * (i + 2) - i;

            if (3 * (i + 2) > 10)
                state += y;

            EXPECT_EQ (reinterpret_cast<int (*) (int)> (f.functionPointer) (3), y > i ? y : state) << i;
        }
    }
}

// A body spares the passes that initialise data and resolve symbols only while none of its
// nodes acts in them: a body holding one node that does (a call, a member access, a local object
// with defaults, a write to a constant) gets both, with and without passes.
TEST (ClassCompilerFunctions, ABodyKeepsThePassesItsNodesActIn)
{
    struct Case
    {
        const char* text;
        int expected;   // f (5), or the error when error is set
        const char* error;
    };

    const Case cases[] = {
        { "int g (int x) { return x * 2; }\nint f (int x) { return g (x) + 1; }", 11, nullptr },
        { "struct P { int a = 3; int b = 4; };\nint f (int x) { P p; p.b = p.b + x; return p.a * 100 + p.b; }", 309, nullptr },
        { "int f (int x) { span<int, 3> s; s[1] = x; return s[0] + s[1] * 10 + s[2]; }", 50, nullptr },
        { "int f (int x) { return x + (int) (Math.PI * 10.0); }", 36, nullptr },
        { "const int k = 2;\nint f (int x) { k = x; return k; }", 0, "Line 2: Can't change constant variable" },
        { "int f (int x) { const int k = 2; if (x > 1) k = x; return k; }", 0, "Line 1: Can't change constant variable" },
        { "int f (int x) { int y = x * 3; if (y > 10) y = y - 1; return y > 4 ? y : x; }", 14, nullptr },
    };

    for (const auto& c : cases)
    {
        compileInCodeNodeModes (c.text, [&] (Compiler& compiler, JitObject& obj, const juce::StringArray& passes) {
            if (c.error != nullptr)
            {
                EXPECT_EQ (compiler.getLastError(), c.error) << c.text;
                return;
            }

            const auto f = obj.getFunction (juce::Identifier ("f"));
            EXPECT_EQ (compiler.getLastError(), "") << c.text;

            if (f.functionPointer != nullptr)
            {
                EXPECT_EQ (reinterpret_cast<int (*) (int)> (f.functionPointer) (5), c.expected) << c.text << " " << passes.joinIntoString (",");
            }
        });
    }
}



// A compile gives asmjit's arenas back at its end, and the next compile takes them: given back to
// the heap, the heap gave their pages back to the system and a compile of 40,000 locals faulted
// 2,500 pages in again every time, a fifth more time per local than a compile of 20,000 took.
// What is kept is bounded.
TEST (ClassCompilerFunctions, ACompileTakesTheArenasTheOneBeforeLeft)
{
    using Emitter = ClassCompiler::FunctionEmitter;

    while (Emitter::takeSpare() != nullptr)
    {
    }

    juce::MemoryOutputStream text;
    text << "int f (int x)\n{\n    int l0 = x;\n";

    for (int i = 1; i < 10000; ++i)
        text << "    int l" << i << " = l" << (i - 1) << " + " << (i % 7) << ";\n";

    text << "    return l9999;\n}\n";
    const auto program = text.toString();
    GlobalScope global;

    auto compile = [&] (const juce::String& code) {
        Compiler c (global);
        c.setAssemblyListing (false);
        auto obj = c.compileJitObject (code);
        const auto f = obj.getFunction (juce::Identifier ("f"));
        return c.getLastError().isEmpty() && f.functionPointer != nullptr ? reinterpret_cast<int (*) (int)> (f.functionPointer) (1) : -1;
    };

    EXPECT_EQ (compile (program), 1 + 9999 / 7 * 21 + (9999 % 7) * (9999 % 7 + 1) / 2);

    auto left = Emitter::takeSpare();
    ASSERT_NE (left, nullptr);
    EXPECT_GT (left->getNumHeldBytes(), size_t (1) << 20) << "the arenas of 10,000 locals";
    const auto* leftAddress = left.get();
    Emitter::keepSpare (std::move (left));

    EXPECT_EQ (compile ("int f (int x) { return x * 3; }"), 3);
    left = Emitter::takeSpare();
    EXPECT_EQ (left.get(), leftAddress) << "the second compile took the first one's arenas and left them again";
    Emitter::keepSpare (std::move (left));

    while (Emitter::takeSpare() != nullptr)
    {
    }

    auto large = std::make_unique<Emitter>();
    large->code._zone.alloc (Emitter::maxSpareBytes + 1);
    EXPECT_GT (large->getNumHeldBytes(), Emitter::maxSpareBytes);
    Emitter::keepSpare (std::move (large));
    EXPECT_EQ (Emitter::takeSpare(), nullptr);
}

} // namespace ClassCompilerTest
