// Sizes, alignments, member offsets and element strides of structs, spans, dyns, wrapped indexes
// and variadic containers, nested in one another.
#include "jit/types/DynType.h"
#include "jit/types/SpanType.h"
#include "jit/types/VariadicTypeBase.h"
#include "jit/types/WrapType.h"
#include "tests/jit/support/TypeTestHelpers.h"

#include <gtest/gtest.h>

namespace typeLayoutTest
{
using namespace tumo;
using namespace tumo::jit;
using test::makeStruct;

// Returns the span with its layout already finalised, so callers can read sizes from it or nest it
// in another type right away.
ComplexType::Ptr span (const TypeDesc& element, int n)
{
    ComplexType::Ptr s = new SpanType (element, n);
    s->finaliseLayout();
    return s;
}

ComplexType::Ptr finalised (ComplexType::Ptr t)
{
    t->finaliseLayout();
    return t;
}

// Builds a finalised container from the given types, kept in list order. The list may be empty.
ComplexType::Ptr variadic (std::initializer_list<ComplexType::Ptr> types)
{
    auto* v = new VariadicTypeBase (new VariadicSubType (QualifiedId::fromString ("container::chain")));
    // p takes hold of the new object before types are added, while v stays as the typed pointer
    // through which addType() is reached. Returning p hands the object on to the caller.
    ComplexType::Ptr p (v);

    for (auto& t : types)
        v->addType (t);

    v->finaliseLayout();
    return p;
}

TEST (TypeLayout, SizesAlignmentsAndOffsets)
{
    const auto floatDouble = makeStruct ("FD", { { "a", Types::Float }, { "b", Types::Double } });
    const auto doubleFloat = makeStruct ("DF", { { "a", Types::Double }, { "b", Types::Float } });
    const auto oneDouble = makeStruct ("D", { { "d", Types::Double } });

    struct MemberOffset
    {
        const char* name;
        size_t offset;
    };

    struct LayoutCase
    {
        const char* what;
        ComplexType::Ptr type;
        size_t size, alignment;
        // Members to check by name, not necessarily all that the struct has. An empty list skips
        // the cast to StructType below, which lets spans, dyns, wraps and containers share this
        // table.
        std::vector<MemberOffset> offsets;
    };

    // Expected alignments of non-empty structs are those of the first member, not of the widest:
    // float then double gives 4, double then float gives 8, and a leading wrap gives 0. A member
    // is still moved up to its own alignment. In "P" the float ends at 4, the inner struct needs 8
    // and so starts there, and 8 + 12 bytes end at 20. No padding follows the last member, so the
    // stride of an array must be rounded separately: the 12-byte double-float struct takes 16 in a
    // span, and three of them take 48.
    const LayoutCase cases[] = {
        { "float then double", floatDouble, 16, 4, { { "a", 0 }, { "b", 8 } } },
        { "double then float: no trailing padding", doubleFloat, 12, 8, { { "a", 0 }, { "b", 8 } } },
        // Without data members an object still takes a byte, so each one has an address of its own.
        { "empty struct", makeStruct ("E", {}), 1, 1, {} },
        { "struct holding a struct", makeStruct ("O", { { "inner", TypeDesc (doubleFloat) }, { "x", Types::Float } }), 16, 8, { { "inner", 0 }, { "x", 12 } } },
        { "struct holding a struct second", makeStruct ("P", { { "a", Types::Float }, { "inner", TypeDesc (doubleFloat) } }), 20, 4, { { "a", 0 }, { "inner", 8 } } },
        { "struct holding a span", makeStruct ("Q", { { "a", Types::Float }, { "s", TypeDesc (span (Types::Double, 2)) } }), 24, 4, { { "s", 8 } } },
        { "int then block", makeStruct ("B", { { "i", Types::Integer }, { "b", Types::Block } }), 32, 4, { { "b", 16 } } },
        { "wrap members take no padding", makeStruct ("W", { { "a", Types::Float }, { "w", TypeDesc (new WrapType (5)) }, { "d", Types::Double } }), 16, 4, { { "w", 4 }, { "d", 8 } } },
        { "struct led by a wrap", makeStruct ("V", { { "w", TypeDesc (new WrapType (3)) }, { "f", Types::Float } }), 8, 0, { { "f", 4 } } },
        { "span of four floats is 4-aligned", span (Types::Float, 4), 16, 4, {} },
        { "span of float-double structs", span (TypeDesc (floatDouble), 2), 32, 4, {} },
        { "span of double-float structs rounds to 16", span (TypeDesc (doubleFloat), 3), 48, 8, {} },
        { "nested spans", span (TypeDesc (span (Types::Float, 3)), 2), 24, 4, {} },
        { "span of spans of structs", span (TypeDesc (span (TypeDesc (doubleFloat), 2)), 2), 64, 8, {} },
        { "span of wraps", span (TypeDesc (new WrapType (4)), 3), 12, 0, {} },
        { "negative count is empty", span (Types::Float, -3), 0, 4, {} },
        { "variadic: sub-types back to back", variadic ({ doubleFloat, oneDouble }), 20, 8, {} },
        { "variadic without sub-types", variadic ({}), 0, 0, {} },
        { "dyn", finalised (new DynType (TypeDesc (doubleFloat))), 16, 8, {} },
        { "wrap", new WrapType (7), 4, 0, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.type->getByteSize(), c.size);
        EXPECT_EQ (c.type->getAlignment(), c.alignment);
        // This holds for the bare wrap in the last row too, which is created without a call to
        // finaliseLayout().
        EXPECT_TRUE (c.type->isFinalised);

        for (const auto& m : c.offsets)
        {
            auto* s = dynamic_cast<StructType*> (c.type.get());
            // A failed assertion leaves the whole test, so s is not dereferenced when null, and
            // the remaining rows are not checked either.
            ASSERT_NE (s, nullptr);
            EXPECT_EQ (s->getMemberOffset (m.name), m.offset) << m.name;
        }
    }
}

TEST (TypeLayout, PaddingAndStrides)
{
    const auto floatDouble = makeStruct ("FD", { { "a", Types::Float }, { "b", Types::Double } });
    auto* fd = dynamic_cast<StructType*> (floatDouble.get());
    // The stored offset is the end of the previous member, before padding. getMemberOffset() gives
    // the sum of both, here 4 + 4 = 8, so code that reads the offset field directly has to add the
    // padding itself.
    EXPECT_EQ (fd->getMember (1)->offset, 4u);
    EXPECT_EQ (fd->getMember (1)->padding, 4u);
    // An unknown name gives 0, which is also the offset of the first member. The result alone
    // therefore can't tell a caller whether the member exists.
    EXPECT_EQ (fd->getMemberOffset ("missing"), 0u);

    // The same stride for a span and for a dyn over the same element: a dyn made from a span
    // reads the span's elements.
    const auto doubleFloat = makeStruct ("DF", { { "a", Types::Double }, { "b", Types::Float } });
    const TypeDesc element (doubleFloat);
    // The struct takes 12 bytes with alignment 8, so the stride is rounded up to 16.
    EXPECT_EQ (SpanType (element, 3).getElementSize(), 16u);
    EXPECT_EQ (DynType (element).getElementSize(), 16u);
    EXPECT_EQ (DynType (Types::Double).getElementSize(), 8u);
    // Three floats take 12 bytes with alignment 4. That is already a multiple, so nothing is
    // added.
    EXPECT_EQ (DynType (TypeDesc (span (Types::Float, 3))).getElementSize(), 12u);

    const auto container = variadic ({ doubleFloat, floatDouble });
    auto* v = dynamic_cast<VariadicTypeBase*> (container.get());
    // The second sub-type starts right where the first one's 12 bytes end.
    EXPECT_EQ (v->getOffsetForSubType (1), 12u);
    // An index past the last sub-type gives the end of them all, 12 + 16 = 28, while getSubType()
    // answers such an index with null.
    EXPECT_EQ (v->getOffsetForSubType (9), 28u);
    EXPECT_EQ (v->getSubType (2), nullptr);

    // Finalising twice changes nothing; a struct is laid out once.
    fd->finaliseLayout();
    EXPECT_EQ (fd->getMemberOffset ("b"), 8u);
}

TEST (TypeLayout, SimdTypesAreSpansOfFourFloats)
{
    const auto fourFloats = span (Types::Float, 4);
    EXPECT_TRUE (SpanType::isSimdType (TypeDesc (fourFloats)));
    EXPECT_FALSE (SpanType::isSimdType (TypeDesc (span (Types::Double, 4))));
    EXPECT_FALSE (SpanType::isSimdType (TypeDesc (span (Types::Float, 8))));
    // A struct around a single float has the size of a float, yet a span of four of them doesn't
    // count: the element type itself must be float.
    EXPECT_FALSE (SpanType::isSimdType (TypeDesc (span (TypeDesc (makeStruct ("F", { { "f", Types::Float } })), 4))));
    EXPECT_FALSE (SpanType::isSimdType (TypeDesc (Types::Float)));
}

// Stands for an object laid out by the C++ compiler. The test never registers skipped, so the
// described type has a gap that it must neither close up nor count as padding of its own.
struct HostObject
{
    int first = 3;
    double skipped = 0.0;
    float gain = 0.5f;
    double rate = 44100.0;
};

TEST (TypeLayout, ExternalMembersKeepTheirHostOffsets)
{
    HostObject host;
    auto* s = new StructType (QualifiedId::fromString ("Host"));
    ComplexType::Ptr p (s);
    // The object's address and a reference to one of its members go in together. The reference has
    // to point into that same object, since the expected offset is the member's distance from its
    // start, and the member's current value becomes the default used further down.
    s->addExternalMember ("first", &host, host.first);
    s->addExternalMember ("gain", &host, host.gain);
    s->addExternalMember ("rate", &host, host.rate);
    s->finaliseLayout();

    EXPECT_TRUE (s->hasExternalMembers);
    EXPECT_EQ (s->getMemberOffset ("gain"), offsetof (HostObject, gain));
    EXPECT_EQ (s->getMemberOffset ("rate"), offsetof (HostObject, rate));
    // The size reaches to the end of the last registered member, gap included. With 8-byte aligned
    // doubles, rate lies at 24 and ends at 32, which is also the size of the host object.
    EXPECT_EQ (s->getByteSize(), sizeof (HostObject));
    EXPECT_EQ (s->getMemberTypeInfo ("gain").type, Types::Float);

    // Initialising an image from the defaults copies the host's values into its fields.
    HostObject image;
    // A new HostObject already holds the expected values through its member initialisers. Without
    // clearing them first, the checks would pass even if nothing had been copied.
    image.first = 0;
    image.gain = 0.0f;
    image.rate = 0.0;
    ASSERT_TRUE (s->initialiseMemory (&image, s->makeDefaultInitialiserList()).wasOk());
    EXPECT_EQ (image.first, 3);
    EXPECT_EQ (image.gain, 0.5f);
    EXPECT_EQ (image.rate, 44100.0);
}

} // namespace typeLayoutTest
