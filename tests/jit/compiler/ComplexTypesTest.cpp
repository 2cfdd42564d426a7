// Structs, complex-type variables, range loops, subscripts and the wrap, dyn and variadic
// operations, compiled through the compiler facade and run on real data.
#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/syntax/ComplexTypeNodes.h"
#include "jit/types/Block.h"
#include "jit/types/StructType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace ComplexTypesTest
{

using namespace tumo;
using namespace tumo::jit;

// Compiles one program on construction and keeps the results. A failed compile isn't reported
// here, so a test has to check error before it calls a function through get. The compiler is kept
// because tests ask it for types afterwards.
struct Compiled
{
    explicit Compiled (const juce::String& code, bool inlining = false)
    {
        // The pass is registered before the compiler is created, which lets a test run the same
        // program with and without inlining.
        if (inlining)
            global.addOptimizationPass ("Inlining");

        compiler = std::make_unique<Compiler> (global);

        // The container template the library registers; a program names it as container::chain.
        VariadicSubType::Ptr chain = new VariadicSubType (QualifiedId::fromString ("container::chain"));
        chain->functions.add (Operations::makeVariadicGetFunction (chain->variadicId));
        compiler->registerVariadicType (chain);

        obj = compiler->compileJitObject (code);
        error = compiler->getLastError();
        ast = compiler->getAST();
    }

    // Signature is a plain function type such as float (float). The cast checks nothing, so it
    // must match the compiled function; a block argument is passed as void*, the address of a
    // record.
    template <typename Signature>
    Signature* get (const char* name) const
    {
        return reinterpret_cast<Signature*> (obj.getFunction (juce::Identifier (name)).functionPointer);
    }

    // Declared first and so destroyed last: the compiler was built on this scope, and obj holds
    // code compiled in it.
    GlobalScope global;
    std::unique_ptr<Compiler> compiler;
    JitObject obj;
    juce::String error, ast;
};

/** A block record as compiled code receives it, over the given samples. */
struct BlockRecord
{
    // The record refers to the caller's samples without copying them, as the loops that scale an
    // array in place show, so the array has to outlive it.
    BlockRecord (float* samples, int count) : record (block (samples, count)) {}

    /** The raw count field, with bits above the 28 of the count. */
    void setCountField (uint32_t field) { std::memcpy (reinterpret_cast<char*> (&record) + 4, &field, sizeof (field)); }

    TypedValue record;
};

TEST (Structs, MembersMethodsAndLocalObjects)
{
    const juce::String code ("struct S\n{\n    float a = 1.0f;\n    double b = 2.0;\n    void f() {}\n    static const int N = 4;\n"
                             "    float scaled(float x) { return a * x; }\n    void setA(float v) { a = v; }\n};\n"
                             "S s;\n"
                             "float callScaled(float x) { return s.scaled(x); }\n"
                             "float setAndRead(float v) { s.setA(v); return s.a; }\n"
                             "double readB() { return s.b; }\n"
                             "float twoLocals()\n{\n    span<float, 4> l = { 1.0f, 2.0f, 3.0f, 4.0f };\n"
                             "    span<float, 4> m = { 5.0f, 6.0f, 7.0f, 8.0f };\n    return l[0] + l[3] + m[1];\n}\n");

    for (const bool inlining : { false, true })
    {
        Compiled c (code, inlining);
        ASSERT_EQ (c.error, "") << inlining;

        auto* st = dynamic_cast<StructType*> (c.compiler->getComplexType (QualifiedId::fromString ("S")).get());
        ASSERT_NE (st, nullptr);
        ASSERT_EQ (st->getNumMembers(), 2) << "functions and constants are no members";
        EXPECT_EQ (st->getMember (0)->id.toString(), "a");
        EXPECT_EQ (st->getMember (1)->id.toString(), "b");
        // The float fills bytes 0 to 3, and the double is aligned to 8, which leaves 4 bytes of
        // padding.
        EXPECT_EQ (st->getMemberOffset ("b"), 8u);

        // The method reaches the object's members through its hidden pointer, called or inlined.
        EXPECT_EQ (c.get<double()> ("readB")(), 2.0);
        // These three calls depend on their order. a starts at 1, so 3 gives 3; setAndRead then
        // stores 4 in the global s, and the same call gives 4 * 3 = 12.
        EXPECT_EQ (c.get<float (float)> ("callScaled") (3.0f), 3.0f);
        EXPECT_EQ (c.get<float (float)> ("setAndRead") (4.0f), 4.0f);
        EXPECT_EQ (c.get<float (float)> ("callScaled") (3.0f), 12.0f);

        // Each local object has its own slot: a shared one would give 5 + 8 + 6.
        EXPECT_EQ (c.get<float()> ("twoLocals")(), 11.0f);
    }
}

TEST (Structs, MemberErrors)
{
    EXPECT_EQ (Compiled ("struct S\n{\n    void x = 1;\n};").error, "Line 3: Can't define a void variable");
}

TEST (Loops, KindsAndIteratorTypes)
{
    // The bodies differ in how they first use the iterator. x = 0.0f overwrites it unread, so
    // LoadIterator is 0; i += 1 and x *= x need the old value, so it is 1.
    Compiled c ("span<float, 4> s;\ndyn<int> d;\n"
                "void overSpan() { for (auto x : s) { x = 0.0f; } }\n"
                "void overDyn() { for (auto i : d) { i += 1; } }\n"
                "void overBlock(block b) { for (auto& x : b) { x *= x; } }\n"
                "void overInt(int v) { for (auto x : v) { x = 1; } }\n");
    ASSERT_EQ (c.error, "");

    // A dyn shows as "Block" and a block as "CustomObject"; a first plain store spares the load.
    EXPECT_TRUE (c.ast.contains ("Loop: LoopType=Span, LoadIterator=0, Iterator=float ")) << c.ast;
    EXPECT_TRUE (c.ast.contains ("Loop: LoopType=Block, LoadIterator=1, Iterator=int ")) << c.ast;
    EXPECT_TRUE (c.ast.contains ("Loop: LoopType=CustomObject, LoadIterator=1, Iterator=float ")) << c.ast;
    // A loop over an int still compiles, but its type stays Undefined. The call below only shows
    // that running it returns.
    EXPECT_TRUE (c.ast.contains ("Loop: LoopType=Undefined")) << c.ast;
    c.get<void (int)> ("overInt") (3);

    // Each program is broken into lines so that the reported line can be checked too. The last
    // case shows that an if is no loop: a continue inside it is still refused.
    const std::pair<const char*, const char*> errors[] = {
        { "void f(block b)\n{\n    for (int x : b) { x = 1; }\n}", "Line 3: Illegal iterator type" },
        { "span<float, 2> s;\nvoid f()\n{\n    for (int x : s) {}\n}", "Line 4: iterator type mismatch: int expected: float" },
        { "void f()\n{\n    break;\n}", "Line 3: a break may only be used within a loop or switch" },
        { "void f()\n{\n    if (1 > 0) { continue; }\n    return;\n}", "Line 3: a continue may only be used within a loop or switch" },
    };

    for (const auto& [program, error] : errors)
        EXPECT_EQ (Compiled (program).error, error) << program;
}

TEST (Loops, BlocksInPlaceEmptyAndMaskedCounts)
{
    Compiled c ("void scale(block b) { for (auto& x : b) { x *= 2.0f; } }\n"
                "int count(block b) { int n = 0; for (auto& x : b) { n += 1; } return n; }\n");
    ASSERT_EQ (c.error, "");

    float samples[20] = { 1, 2, 3, 4 };
    BlockRecord four (samples, 4);
    c.get<void (void*)> ("scale") (&four.record);
    EXPECT_EQ (samples[0], 2.0f);
    EXPECT_EQ (samples[3], 8.0f);
    EXPECT_EQ (samples[4], 0.0f) << "nothing past the count";

    // A count of 0 runs no iteration: the end test alone would run past the data.
    BlockRecord empty (samples, 0);
    c.get<void (void*)> ("scale") (&empty.record);
    EXPECT_EQ (samples[0], 2.0f);
    EXPECT_EQ (c.get<int (void*)> ("count") (&empty.record), 0);

    // 0x10000010 has bit 28 set and 0x10 = 16 below it. Taken whole, the field would send the loop
    // far past the array; the masked 16 fits into its 20 elements.
    BlockRecord masked (samples, 0);
    masked.setCountField (0x10000010u);
    EXPECT_EQ (c.get<int (void*)> ("count") (&masked.record), 16) << "the count is the low 28 bits";
}

TEST (Loops, BreakContinueAndWriteBack)
{
    Compiled c ("span<float, 4> a = { 1.0f, 2.0f, 3.0f, 4.0f };\nspan<int, 3> rows = { 1, 2, 3 };\n"
                // continue skips 2, break stops at 4: 1 + 3.
                "float skipAndStop() { float s = 0.0f; for (auto x : a) { if (x == 2.0f) continue; if (x == 4.0f) break; s += x; } return s; }\n"
                // The inner break leaves only the inner loop, the inner continue goes on inside it.
                "int nested()\n{\n    int n = 0;\n    for (auto r : rows)\n    {\n        for (auto x : a)\n        {\n"
                "            if (x == 2.0f) continue;\n            if (x > 3.0f) break;\n            n += r * 10;\n        }\n"
                "        if (r == 2) break;\n        n += 1;\n    }\n    return n;\n}\n"
                // A break keeps what the body wrote into the current element.
                "void doubleUntilBig(block b) { for (auto& x : b) { x = x * 2.0f; if (x > 5.0f) break; } }\n"
                // A store under a condition first: the other elements stay as they were.
                "void clearSecond(block b) { int i = 0; for (auto& x : b) { if (i == 1) x = 0.0f; i += 1; } }\n");
    ASSERT_EQ (c.error, "");

    EXPECT_EQ (c.get<float()> ("skipAndStop")(), 4.0f);
    // In each row, x = 1 and x = 3 add r * 10, 2 is skipped and 4 leaves the inner loop. Row 1
    // gives 20 + 1, row 2 gives 40 and breaks before its own + 1, and row 3 is not reached.
    EXPECT_EQ (c.get<int()> ("nested")(), 20 + 1 + 40);
    EXPECT_TRUE (c.ast.contains ("LoopType=CustomObject, LoadIterator=1")) << c.ast;

    float samples[4] = { 1, 2, 3, 4 };
    BlockRecord b (samples, 4);
    c.get<void (void*)> ("doubleUntilBig") (&b.record);
    // 3 becomes 6, which is over 5, so the loop ends there. The 6 must still reach the array, and
    // the 4 after it stays untouched.
    EXPECT_EQ (samples[2], 6.0f);
    EXPECT_EQ (samples[3], 4.0f);

    float others[4] = { 1, 2, 3, 4 };
    BlockRecord o (others, 4);
    // x is assigned only when i is 1. The element has to be loaded first all the same, or the
    // write-back would put an undefined value into the other three.
    c.get<void (void*)> ("clearSecond") (&o.record);
    EXPECT_EQ (others[0], 1.0f);
    EXPECT_EQ (others[1], 0.0f);
    EXPECT_EQ (others[2], 3.0f);
    EXPECT_EQ (others[3], 4.0f);
}

TEST (Subscripts, IndexRules)
{
    // An empty string means that the program must compile. A span needs an index known to be in
    // range at compile time: a constant below its size, or a wrap whose limit isn't larger.
    // wrap<9> could reach 8, one past the end. A block accepts a run-time index because its bounds
    // are checked when the code runs.
    const std::pair<const char*, const char*> cases[] = {
        { "float f() { return s[0] + s[7]; }", "" },
        { "float f() { return s[8]; }", "Line 2: constant index out of bounds" },
        { "float f() { return s[-1]; }", "Line 2: constant index out of bounds" },
        { "float f() { return s[1.0f]; }", "Line 2: index must be an integer value" },
        { "float f(int i) { return s[i]; }", "Line 2: Can't use non-constant or non-wrapped index" },
        { "wrap<8> w;\nfloat f() { return s[w]; }", "" },
        { "wrap<9> w;\nfloat f() { return s[w]; }", "Line 3: wrap limit exceeds span size" },
        { "dyn<float> d;\nfloat f() { return d[0]; }", "Line 3: Can't use []-operator" },
        { "float f(block b, int i) { return b[i + 1]; }", "" },
    };

    for (const auto& [body, error] : cases)
        EXPECT_EQ (Compiled (juce::String ("span<float, 8> s;\n") + body).error, error) << body;
}

TEST (Subscripts, ElementsAndBlockBounds)
{
    Compiled c ("span<float, 8> s = { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f };\nwrap<8> w;\n"
                "float atWrapped(int i) { w = i; return s[w]; }\n"
                "float writeThird(float v) { s[2] = v; return s[2] + s[3]; }\n"
                "float read(block b, int i) { return b[i]; }\n"
                "void write(block b, int i, float v) { b[i] = v; }\n");
    ASSERT_EQ (c.error, "");

    // 11 wraps to 11 - 8 = 3, whose element is 4; -1 wraps to 7, whose element is 8.
    EXPECT_EQ (c.get<float (int)> ("atWrapped") (11), 4.0f);
    EXPECT_EQ (c.get<float (int)> ("atWrapped") (-1), 8.0f);
    EXPECT_EQ (c.get<float (float)> ("writeThird") (10.0f), 14.0f);

    // The array has one element more than the block counts, so samples[3] is real memory just past
    // the block, and a stray write would change its 4.
    float samples[4] = { 1, 2, 3, 4 };
    float guard = 99.0f;
    BlockRecord b (samples, 3);
    EXPECT_EQ (c.get<float (void*, int)> ("read") (&b.record, 2), 3.0f);
    // Has to be checked here, since the accesses below go out of bounds on purpose.
    EXPECT_FALSE (c.global.hasOutOfBoundsAccess());

    EXPECT_EQ (c.get<float (void*, int)> ("read") (&b.record, 3), 0.0f);
    c.get<void (void*, int, float)> ("write") (&b.record, 3, 5.0f);
    EXPECT_EQ (samples[3], 4.0f) << "a write past the count goes nowhere";
    EXPECT_EQ (guard, 99.0f);
    EXPECT_EQ (c.global.getOutOfBoundsMessage(), "Out of bounds buffer access: 3");
}

TEST (ComplexTypes, WrapDynAndVariadicOperations)
{
    Compiled c ("wrap<8> w8;\nwrap<5> w5;\nspan<float, 4> data = { 1.0f, 2.0f, 3.0f, 4.0f };\ndyn<float> none;\n"
                "int store8(int v) { w8 = v; return w8; }\n"
                "int store5(int v) { w5 = v; return w5; }\n"
                "int localWrap(int v) { wrap<5> l = v; return l; }\n"
                "float sumBound() { dyn<float> d = data; float s = 0.0f; for (auto& x : d) { s += x; } return s + d.size(); }\n"
                "int visitNone() { int n = 0; for (auto& x : none) { n += 1; } return n + none.size(); }\n");
    ASSERT_EQ (c.error, "");

    // Powers of two are masked; other limits keep the floor remainder, so -1 is the last index.
    const std::tuple<const char*, int, int> stores[] = {
        { "store8", 11, 3 }, { "store8", -1, 7 }, { "store5", 12, 2 }, { "store5", -1, 4 }, { "store5", -6, 4 },
        { "localWrap", -1, 4 }, { "localWrap", 7, 2 },
    };

    // For a limit of 5, -6 = -2 * 5 + 4 gives 4, where the % of C++ would give -1. For a limit of
    // 8, 11 & 7 is 3.
    for (const auto& [name, value, expected] : stores)
        EXPECT_EQ (c.get<int (int)> (name) (value), expected) << name << " " << value;

    // The loop sums 1 + 2 + 3 + 4 = 10 through the dyn, and size() adds 4.
    EXPECT_EQ (c.get<float()> ("sumBound")(), 14.0f);
    EXPECT_EQ (c.get<int()> ("visitNone")(), 0) << "a dyn of no elements runs no iteration";

    EXPECT_EQ (Compiled ("int f()\n{\n    dyn<float> d = 2;\n    return d.size();\n}").error, "Line 3: Can't assignconst int to dyn<float>");
}

TEST (ComplexTypes, GetOfVariadicContainers)
{
    const juce::String structs ("struct A { float x = 1.0f; };\nstruct B { double y = 2.0; int z = 3; };\n"
                                "container::chain<A, B> c;\n");

    for (const bool inlining : { false, true })
    {
        Compiled c (structs + "double readY() { return c.get<1>().y; }\n"
                              "float writeX(float v) { c.get<0>().x = v; return c.get<0>().x; }\n",
                    inlining);
        ASSERT_EQ (c.error, "");
        EXPECT_TRUE (c.ast.contains ("MemoryReference: Offset=0")) << c.ast;
        // B starts right after A although its first member is a double, so code that reaches y
        // must cope with an address that need not be a multiple of 8.
        EXPECT_TRUE (c.ast.contains ("MemoryReference: Offset=4")) << "after the 4 bytes of A" << c.ast;
        EXPECT_EQ (c.get<double()> ("readY")(), 2.0);
        EXPECT_EQ (c.get<float (float)> ("writeX") (5.0f), 5.0f);
    }

    // The container holds two elements, so index 2 is the first invalid one. get takes exactly one
    // argument, which must be an integer and not a type.
    const std::pair<const char*, const char*> errors[] = {
        { "double f() { return c.get<2>().y; }", "Line 4: Can't find subtype with index 2" },
        { "double f() { return c.get<0, 1>().y; }", "Line 4: template amount mismatch. Expected 1" },
        { "double f() { return c.get<A>().y; }", "Line 4: template type mismatch. Expected integer value" },
    };

    for (const auto& [body, error] : errors)
        EXPECT_EQ (Compiled (structs + body).error, error) << body;
}

TEST (Structs, RecompilingLeavesNoTypeAlive)
{
    // Member functions are kept by their struct type, and their inlined bodies name the type:
    // nothing of a compile may stay alive after it.
    const juce::String code ("struct V\n{\n    span<float, 4> data = { 1.0f, 2.0f, 3.0f, 4.0f };\n    wrap<4> index;\n"
                             "    float sum() { float s = 0.0f; for (auto x : data) s += x; return s; }\n"
                             "    float at() { return data[index]; }\n};\nV v;\n"
                             "float f() { V local; return v.sum() + v.at() + local.sum(); }\n");

    for (const bool inlining : { false, true })
    {
        // Taken before this mode compiles anything, so it counts only the types that were alive
        // already.
        const auto before = ComplexType::getNumLiveTypes();

        for (int i = 0; i < 3; ++i)
        {
            Compiled c (code, inlining);
            ASSERT_EQ (c.error, "");
            // v.sum() is 10, v.at() reads data[0] = 1 because the index starts at 0, and
            // local.sum() adds another 10.
            EXPECT_EQ (c.get<float()> ("f")(), 21.0f);
        }

        // Checked after the loop, when the last Compiled is destroyed; inside it, the types of the
        // current program would still be counted.
        EXPECT_EQ (ComplexType::getNumLiveTypes(), before) << inlining;
    }
}

} // namespace ComplexTypesTest
