// Forward jumps encoded in two bytes where what they jump over is sure to fit, through whole
// programs: every size of true branch around the limit compiles and computes what the closed
// form says, a branch holding a call or a loop keeps the long form, and a short one is short.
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

} // namespace ShortJumpsTest
