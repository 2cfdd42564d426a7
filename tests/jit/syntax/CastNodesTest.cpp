// Written casts compiled and run, casts that disappear, and the float4 view of float spans with
// its checks, also on a copy.
#include "tests/jit/support/TreeTestHarness.h"
#include "jit/types/SpanType.h"

#include <gtest/gtest.h>

namespace CastNodesTest
{
using namespace tumo;
using namespace tumo::jit;
using namespace tumo::jit::Operations;
using tumo::jit::test::TreeHarness;

TEST (CastNodes, NativeConversions)
{
    {
        TreeHarness t;
        t.setParameters ({ "a" });
        t.add (t.ret (new Cast (t.at (1), t.local ("a", TypeDesc (Types::Float)), Types::Integer)));
        auto f = t.compile<int, float>();
        ASSERT_NE (f, nullptr) << t.h.errors.text;

        for (auto [in, out] : { std::pair<float, int> { 2.9f, 2 }, { -1.5f, -1 }, { 0.0f, 0 } })
            EXPECT_EQ (f (in), out) << in;
    }

    {
        TreeHarness t;
        t.setParameters ({ "a" });
        t.add (t.ret (new Cast (t.at (1), t.local ("a", TypeDesc (Types::Integer)), Types::Double)));
        auto f = t.compile<double, int>();
        ASSERT_NE (f, nullptr) << t.h.errors.text;
        EXPECT_DOUBLE_EQ (f (-7), -7.0);
    }
}

TEST (CastNodes, CastToTheSameTypeDisappears)
{
    TreeHarness t;
    t.setParameters ({ "a" });
    auto a = t.local ("a", TypeDesc (Types::Integer));
    auto r = t.ret (new Cast (t.at (1), a, Types::Integer));
    t.add (r);

    auto f = t.compile<int, int>();
    ASSERT_NE (f, nullptr) << t.h.errors.text;
    EXPECT_EQ (r->getSubExpr (0), a.get());
    EXPECT_EQ (test::countInListing (t.h.listing, "cvt"), 0);
    EXPECT_EQ (f (4), 4);
}

TEST (CastNodes, SimdViewOfFloatSpans)
{
    struct Case
    {
        TypeDesc element;
        int size;
        int expectedElements;   // after the data pass
        const char* error;      // of the type check
    };

    const Case cases[] = {
        { TypeDesc (Types::Float), 8, 2, "" },
        { TypeDesc (Types::Float), 6, 1, "Line 2: Span needs to be multiple of 4 to be convertible to SIMD" },
        { TypeDesc (Types::Integer), 8, 2, "Line 2: Can't convert non-float to SIMD" },
    };

    for (const auto& c : cases)
    {
        for (bool cloned : { false, true })
        {
            SCOPED_TRACE (juce::String (int (&c - cases)) + (cloned ? " cloned" : ""));
            TreeHarness t;
            ComplexType::Ptr span = new SpanType (c.element, c.size);
            Expression::Ptr simd = new CastedSimd (t.at (2), t.local ("s", TypeDesc (span), 2));

            if (cloned)
                simd = dynamic_cast<Expression*> (simd->clone (t.at (2)).get());

            ASSERT_NE (simd, nullptr);
            t.add (simd.get());
            t.runPasses ({ BaseCompiler::AllocatingData }, t.body.get(), &t.h.functionScope);

            auto* view = simd->getTypeInfo().getTypedIfComplexType<SpanType>();
            ASSERT_NE (view, nullptr);
            EXPECT_EQ (view->getNumElements(), c.expectedElements);
            EXPECT_EQ (view->getElementType().toString(), "float4");
            EXPECT_TRUE (simd->getTypeInfo().isRef);

            EXPECT_EQ (TreeHarness::errorOf ([&] { t.runPasses ({ BaseCompiler::CheckingTypes }, t.body.get(), &t.h.functionScope); }),
                       c.error);
        }
    }

    // Only spans have a float4 view.
    TreeHarness t;
    t.add (new CastedSimd (t.at (3), t.local ("f", TypeDesc (Types::Float), 3)));
    EXPECT_EQ (TreeHarness::errorOf ([&] { t.runFrontEnd(); }), "Line 3: Can't convert non-span to SIMD span");
}

} // namespace CastNodesTest
