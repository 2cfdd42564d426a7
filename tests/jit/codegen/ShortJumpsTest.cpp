// Forward jumps encoded in two bytes where what they jump over is sure to fit, through whole
// programs: every size of true branch around the limit compiles and computes what the closed
// form says, a branch holding a call or a loop keeps the long form, and a short one is short.
// The pass itself, on hand-made code: which jumps it marks at the edge of the reach.
#include "jit/codegen/ShortJumps.h"
#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"

#include <gtest/gtest.h>

namespace ShortJumpsTest
{

using namespace tumo;
using namespace tumo::jit;

/** int f(int x) with an if whose true branch adds x * k for k = 1..n, and an else-less if of
    doubles after it; inside a loop over a span when asked. */
juce::String program (int n, bool inLoop)
{
    juce::String body;

    for (int k = 1; k <= n; ++k)
        body << "        r += x * " << k << ";\n        d = d * 0.5 + 1.0;\n";

    juce::String p = "span<int, 3> s = { 1, 1, 1 };\nint g(int v) { return v + 1; }\n";
    p << "int f(int x)\n{\n    int r = 0;\n    double d = 0.0;\n";

    if (inLoop)
        p << "    for (auto& e : s)\n    {\n";

    p << "    if (x > 3)\n    {\n" << body << "    }\n    if (d > 1.5)\n        r += 1000;\n";

    if (inLoop)
        p << "    }\n";

    return p + "    return r;\n}\n"
               "int withCall(int x) { int r = 0; if (x > 3) r = g(x) + g(r); return r; }\n"
               "int withLoop(int x) { int r = 0; if (x > 3) { for (auto& e : s) r += e * x; } return r; }\n";
}

TEST (ShortJumps, EverySizeOfBranchComputesItsClosedForm)
{
    for (const bool inlining : { false, true })
    {
        for (const bool inLoop : { false, true })
        {
            for (int n = 1; n <= 24; ++n)
            {
                GlobalScope global;

                if (inlining)
                    global.addOptimizationPass ("Inlining");

                Compiler c (global);
                c.setAssemblyListing (n == 1);
                auto obj = c.compileJitObject (program (n, inLoop));
                ASSERT_TRUE (c.getLastError().isEmpty()) << c.getLastError() << " at n = " << n;

                using F = int (*) (int);
                auto f = reinterpret_cast<F> (obj.getFunction (juce::Identifier ("f")).functionPointer);
                auto withCall = reinterpret_cast<F> (obj.getFunction (juce::Identifier ("withCall")).functionPointer);
                auto withLoop = reinterpret_cast<F> (obj.getFunction (juce::Identifier ("withLoop")).functionPointer);
                ASSERT_NE (f, nullptr);
                ASSERT_NE (withCall, nullptr);
                ASSERT_NE (withLoop, nullptr);

                const auto expected = [n, inLoop] (int x) {
                    int r = 0;
                    double d = 0.0;

                    for (int pass = 0; pass < (inLoop ? 3 : 1); ++pass)
                    {
                        if (x > 3)
                            for (int k = 1; k <= n; ++k)
                            {
                                r += x * k;
                                d = d * 0.5 + 1.0;
                            }

                        if (d > 1.5)
                            r += 1000;
                    }

                    return r;
                };

                EXPECT_EQ (f (5), expected (5)) << n << " " << inLoop << " " << inlining;
                EXPECT_EQ (f (1), 0) << n;
                EXPECT_EQ (withCall (5), 7) << n;
                EXPECT_EQ (withCall (1), 0) << n;
                EXPECT_EQ (withLoop (5), 15) << n;
                EXPECT_EQ (withLoop (2), 0) << n;

                if (n == 1 && ! inlining && ! inLoop)
                {
                    // The one-statement branch is jumped over in two bytes.
                    const auto lines = juce::StringArray::fromLines (c.getAssemblyCode());
                    bool shortForward = false;

                    for (const auto& l : lines)
                        shortForward = shortForward || (l.trim().startsWith ("short j") && l.contains ("jle"));

                    EXPECT_TRUE (shortForward) << c.getAssemblyCode();
                }
            }
        }
    }
}

/** A step of hand-made code: a jump to label 0 or 1, a binding of one, a nop, data, alignment.
    The jumps are conditional but one: the register allocator drops code no path reaches. */
enum class Step
{
    JzTo0,
    LongJzTo0,
    JnzTo1,
    JmpTo0,
    Bind0,
    Bind1,
    Nop,
    Data,
    Align64
};

/** Emits the steps into one function and returns the listing's jump lines in order. */
juce::StringArray jumpLinesOf (const std::vector<Step>& steps)
{
    asmjit::JitRuntime runtime;
    asmjit::CodeHolder code;
    asmjit::StringLogger logger;
    code.init (runtime.environment());
    code.setLogger (&logger);
    asmjit::x86::Compiler cc (&code);
    addShortJumpPass (cc);
    cc.addFunc (asmjit::FuncSignatureT<void>());
    const asmjit::Label labels[] = { cc.newLabel(), cc.newLabel() };

    for (const auto s : steps)
    {
        switch (s)
        {
            case Step::JzTo0:     cc.jz (labels[0]); break;
            case Step::LongJzTo0: cc.long_().jz (labels[0]); break;
            case Step::JnzTo1:    cc.jnz (labels[1]); break;
            case Step::JmpTo0:    cc.jmp (labels[0]); break;
            case Step::Bind0:      cc.bind (labels[0]); break;
            case Step::Bind1:      cc.bind (labels[1]); break;
            case Step::Nop:        cc.nop(); break;
            case Step::Data:       cc.embedUInt8 (0x90); break;
            case Step::Align64:    cc.align (asmjit::AlignMode::kCode, 64); break;
        }
    }

    cc.ret();
    cc.endFunc();
    EXPECT_EQ (cc.finalize(), asmjit::kErrorOk);

    juce::StringArray jumps;

    for (const auto& l : juce::StringArray::fromLines (juce::String (logger.data())))
        if (l.contains (" L") && ! l.trim().startsWith ("L"))
            jumps.add (l.trim().upToFirstOccurrenceOf (" L", false, false));

    return jumps;
}

TEST (ShortJumps, ThePassMarksTheForwardJumpsThatSurelyReach)
{
    using S = Step;

    // The steps given, then n nops.
    const auto nops = [] (int n, std::vector<Step> v) {
        v.insert (v.end(), static_cast<size_t> (n), Step::Nop);
        return v;
    };

    const auto with = [] (std::vector<Step> a, const std::vector<Step>& b) {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    };

    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        juce::StringArray expected;
    };

    const Case cases[] = {
        // Eight instructions are at most 120 bytes, nine may be 135.
        { "8 nops", with (nops (8, { S::JzTo0 }), { S::Bind0 }), { "short jz" } },
        { "9 nops", with (nops (9, { S::JzTo0 }), { S::Bind0 }), { "jz" } },
        { "unconditional", { S::JmpTo0, S::Bind0, S::Nop }, { "short jmp" } },
        { "asked long", with (nops (1, { S::LongJzTo0 }), { S::Bind0 }), { "long jz" } },
        // Data between has no bound.
        { "data", with (nops (1, { S::JzTo0 }), { S::Data, S::Bind0 }), { "jz" } },
        // Alignment counts its whole size: 30 + 64 fits, 30 + 64 + 45 does not.
        { "align", with (nops (2, { S::JzTo0 }), { S::Align64, S::Bind0 }), { "short jz" } },
        { "align and 3", with (nops (2, { S::JzTo0 }), with (nops (3, { S::Align64 }), { S::Bind0 })), { "jz" } },
        // A jump counts for the ones before it: the first covers 9, the second 7.
        { "two to one label", with (with (nops (1, { S::JzTo0 }), nops (7, { S::JzTo0 })), { S::Bind0 }), { "jz", "short jz" } },
        // Each jump settles at its own label: the second label is 8 past the first jump, or 10.
        { "two labels", with (with (nops (3, { S::JzTo0, S::JnzTo1 }), nops (3, { S::Bind0 })), { S::Bind1 }), { "short jz", "short jnz" } },
        { "two labels, far", with (with (nops (3, { S::JnzTo1, S::JzTo0 }), nops (6, { S::Bind0 })), { S::Bind1 }), { "jnz", "short jz" } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (jumpLinesOf (c.steps).joinIntoString (", "), c.expected.joinIntoString (", ")) << c.what;
    }
}

} // namespace ShortJumpsTest
