// Initialising memory images of every complex type from initialiser lists: the bytes each
// accepted list writes, the exact message of each refusal, and the default lists.
#include "jit/types/DynType.h"
#include "jit/types/SpanType.h"
#include "jit/types/VariadicTypeBase.h"
#include "jit/types/WrapType.h"
#include "tests/jit/support/TypeTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace typeInitialiserTest
{
using namespace tumo;
using namespace tumo::jit;
using test::ListText;
using test::makeStruct;

// One expected field of an image: the value at that offset, or untouched bytes (Void).
struct Field
{
    // In bytes from the start of the image.
    int offset;
    // Its type also decides how many bytes are compared and how. A default-made value is of type
    // Void and stands for bytes that must not have been written.
    TypedValue value;
};

// Images are filled with this byte before initialising. It is not zero, so a zero that was written
// can be told from a place that was left alone.
constexpr unsigned char untouchedByte = 0xee;

// Compares one field and returns an empty text if it is as expected, otherwise what was found, so
// that a failed expectation prints the wrong value. The bytes are copied out with memcpy because a
// byte image holds no real float or int objects to read through a pointer.
juce::String checkField (const unsigned char* image, const Field& f)
{
    const auto* at = image + f.offset;

    switch (f.value.getType())
    {
        case Types::Float:   { float v;   std::memcpy (&v, at, 4); return v == f.value.toFloat() ? "" : "float " + juce::String (v); }
        case Types::Double:  { double v;  std::memcpy (&v, at, 8); return v == f.value.toDouble() ? "" : "double " + juce::String (v); }
        case Types::Integer: { int32_t v; std::memcpy (&v, at, 4); return v == f.value.toInt() ? "" : "int " + juce::String (v); }
        case Types::Pointer: { void* v;   std::memcpy (&v, at, 8); return v == f.value.getPointer() ? "" : "pointer"; }
        default:
            // An untouched field covers four bytes from its offset, whatever type would lie there.
            for (int i = 0; i < 4; ++i)
                if (at[i] != untouchedByte)
                    return "written";
            return {};
    }
}

// Makes a span with a finished layout, since the tests ask for its size right away. A count of 0
// is used too.
ComplexType::Ptr span (const TypeDesc& element, int n)
{
    ComplexType::Ptr s = new SpanType (element, n);
    s->finaliseLayout();
    return s;
}

// Runs a table of lists against fresh images. A refused list also has its fields compared, because
// the rule is not "all or nothing": values written before the refusal stay in the image.
TEST (TypeInitialiser, AcceptedListsWriteTheirBytesAndRefusalsSayWhy)
{
    // Layouts used by the table: two 4-byte members lie at 0 and 4, and the span member of WS has
    // its elements at 4 and 8.
    const auto twoFloats = makeStruct ("S", { { "a", Types::Float }, { "b", Types::Float } });
    const auto floatInt = makeStruct ("FI", { { "f", Types::Float }, { "i", Types::Integer } });
    const auto withSpan = makeStruct ("WS", { { "a", Types::Float }, { "s", TypeDesc (span (Types::Float, 2)) } });
    const auto oneInt = makeStruct ("I", { { "i", Types::Integer } });
    const auto withBlock = makeStruct ("B", { { "b", Types::Block } });
    const auto withWrap = makeStruct ("W", { { "w", TypeDesc (new WrapType (4)) }, { "f", Types::Float } });

    auto* chain = new VariadicTypeBase (new VariadicSubType (QualifiedId::fromString ("container::chain")));
    ComplexType::Ptr container (chain);
    chain->addType (floatInt);
    chain->addType (oneInt);
    // Finalised once both sub-types are in, as the offsets follow from them: the float and int
    // take bytes 0 to 7, and the single int lies at 8.
    chain->finaliseLayout();

    // The default value makes these fields of type Void, which checkField reads as "not written".
    const Field untouched0 { 0, {} }, untouched4 { 4, {} }, untouched8 { 8, {} };

    // An empty error means that the list must be accepted; otherwise the message must match
    // exactly.
    struct InitCase
    {
        const char* what;
        ComplexType::Ptr type;
        const char* list;
        const char* error;
        std::vector<Field> fields;
    };

    // Count errors come before any write, so offset 0 stays untouched, while a type mismatch keeps
    // the elements before it. The index in a message is that of the innermost list: { { 1.0f, 2 },
    // { 3, 4 } } fails at the 3 and reports index 0. Floor modulo never gives a negative index: -6
    // is -2 * 5 + 4, so wrap<5> stores 4, and -2.5f becomes -2 and then 1 in wrap<3>. A dyn checks
    // both values first: with { p, b } even the pointer is not written.
    const InitCase cases[] = {
        // Structs: members in order, a short list leaves the rest, a native member takes only
        // its own type.
        { "struct, short list", twoFloats, "{ 1.0f }", "", { { 0, 1.0f }, untouched4 } },
        { "struct, full list", twoFloats, "{ 1.0f, 2.0f }", "", { { 0, 1.0f }, { 4, 2.0f } } },
        { "struct, extra values are ignored", twoFloats, "{ 1.0f, 2.0f, 3.0f }", "", { { 0, 1.0f }, { 4, 2.0f } } },
        { "struct, a double is no float", twoFloats, "{ 1.0 }", "type mismatch at index 0", { untouched0 } },
        { "struct, an int is no float", twoFloats, "{ 1.0f, 2 }", "type mismatch at index 1", { { 0, 1.0f }, untouched4 } },
        { "struct, empty list", twoFloats, "{ }", "", { untouched0, untouched4 } },
        { "struct, one-value nested list", oneInt, "{ { 5 } }", "", { { 0, 5 } } },
        { "struct, a nested list of two is no value", oneInt, "{ { 5, 6 } }", "type mismatch at index 0", { untouched0 } },
        { "struct, span member from a list", withSpan, "{ 1.0f, { 2.0f, 3.0f } }", "", { { 0, 1.0f }, { 4, 2.0f }, { 8, 3.0f } } },
        { "struct, span member from one value", withSpan, "{ 1.0f, 2.0f }", "", { { 4, 2.0f }, { 8, 2.0f } } },
        { "struct, span member refuses", withSpan, "{ 1.0f, { 2.0f, 3 } }", "type mismatch at index 1: int", { { 0, 1.0f }, { 4, 2.0f }, untouched8 } },
        { "struct, block member", withBlock, "{ b }", "", { { 0, 128 }, { 4, 0 }, { 8, TypedValue (nullptr, 0) } } },
        { "struct, wrap member", withWrap, "{ 6, 1.5f }", "", { { 0, 2 }, { 4, 1.5f } } },

        // Spans: one value for all elements or one per element.
        { "span, one value fills all", span (Types::Float, 4), "{ 1.0f }", "", { { 0, 1.0f }, { 4, 1.0f }, { 8, 1.0f }, { 12, 1.0f } } },
        { "span, a value each", span (Types::Integer, 3), "{ 1, 2, 3 }", "", { { 0, 1 }, { 4, 2 }, { 8, 3 } } },
        { "span, wrong count", span (Types::Float, 4), "{ 1.0f, 2.0f }", "initialiser list size mismatch. Expected: 4, Actual: 2", { untouched0 } },
        { "span, empty list", span (Types::Float, 4), "{ }", "initialiser list size mismatch. Expected: 4, Actual: 0", { untouched0 } },
        { "span, type mismatch keeps what came before", span (Types::Float, 2), "{ 1.0f, 2 }", "type mismatch at index 1: int", { { 0, 1.0f }, untouched4 } },
        { "span, double element 2 of floats", span (Types::Float, 3), "{ 1.0f, 2.0f, 3.0 }", "type mismatch at index 2: double", { { 4, 2.0f }, untouched8 } },
        { "span, no value in a nested list", span (Types::Double, 2), "{ 1.0, { } }", "Can't resolve value at index 1", { { 0, 1.0 }, untouched8 } },
        { "span of 0, empty list", span (Types::Float, 0), "{ }", "", {} },
        { "span of 0, one value", span (Types::Float, 0), "{ 1.0f }", "", {} },
        { "span of structs", span (TypeDesc (floatInt), 2), "{ { 1.0f, 2 }, { 3.0f, 4 } }", "", { { 0, 1.0f }, { 4, 2 }, { 8, 3.0f }, { 12, 4 } } },
        { "span of structs from one list", span (TypeDesc (floatInt), 2), "{ { 1.0f, 2 } }", "", { { 8, 1.0f }, { 12, 2 } } },
        { "span of structs refuses", span (TypeDesc (floatInt), 2), "{ { 1.0f, 2 }, { 3, 4 } }", "type mismatch at index 0", { { 4, 2 }, untouched8 } },
        { "nested spans", span (TypeDesc (span (Types::Integer, 2)), 2), "{ { 1, 2 }, { 3, 4 } }", "", { { 0, 1 }, { 4, 2 }, { 8, 3 }, { 12, 4 } } },

        // Wrapped indexes hold values by floor modulo.
        { "wrap<4> from 5", new WrapType (4), "{ 5 }", "", { { 0, 1 } } },
        { "wrap<4> from -1", new WrapType (4), "{ -1 }", "", { { 0, 3 } } },
        { "wrap<5> from -1", new WrapType (5), "{ -1 }", "", { { 0, 4 } } },
        { "wrap<5> from -6", new WrapType (5), "{ -6 }", "", { { 0, 4 } } },
        { "wrap<3> from 2.9 truncates", new WrapType (3), "{ 2.9 }", "", { { 0, 2 } } },
        { "wrap<3> from -2.5f truncates then wraps", new WrapType (3), "{ -2.5f }", "", { { 0, 1 } } },
        { "wrap<4> from a pointer", new WrapType (4), "{ p }", "", { { 0, 0 } } },
        { "wrap from nothing", new WrapType (4), "{ }", "Can't initialise with more than one value", { untouched0 } },
        { "wrap from two values", new WrapType (4), "{ 1, 2 }", "Can't initialise with more than one value", { untouched0 } },
        { "wrap<0>", new WrapType (0), "{ 1 }", "Can't wrap an index to wrap<0>", { untouched0 } },

        // Dyns take a pointer and a count.
        { "dyn, pointer and count", new DynType (Types::Float), "{ p, 3 }", "", { { 0, 0 }, { 4, 3 }, { 8, TypedValue (nullptr, 0) } } },
        { "dyn, pointer only", new DynType (Types::Float), "{ p }", "", { { 0, 0 }, untouched4, { 8, TypedValue (nullptr, 0) } } },
        { "dyn, empty list", new DynType (Types::Float), "{ }", "", { { 0, 0 }, untouched4, untouched8 } },
        { "dyn, count first", new DynType (Types::Float), "{ 3, p }", "type mismatch at index 0: int", { untouched0, untouched4 } },
        { "dyn, a block count", new DynType (Types::Float), "{ p, b }", "type mismatch at index 1: block", { untouched0, untouched4 } },

        // Variadic containers: one list per sub-type.
        { "variadic", container, "{ { 1.0f, 2 }, { 3 } }", "", { { 0, 1.0f }, { 4, 2 }, { 8, 3 } } },
        { "variadic, one value for a sub-type", container, "{ { 1.0f, 2 }, 3 }", "", { { 8, 3 } } },
        { "variadic, too many", container, "{ { 1.0f, 2 }, { 3 }, { 4 } }", "initialiser amount mismatch.", { untouched0 } },
        { "variadic, too few", container, "{ { 1.0f, 2 } }", "initialiser amount mismatch.", { untouched0 } },
        { "variadic, sub-type refuses", container, "{ { 1.0f, 2 }, { 3.0f } }", "type mismatch at index 0", { { 4, 2 }, untouched8 } },
    };

    for (const auto& c : cases)
    {
        // Puts the name and the list of the case into every failure message below.
        SCOPED_TRACE (juce::String (c.what) + " " + c.list);
        // Every case gets its own image, so types shared between rows see no bytes of an earlier
        // case. At least 16 bytes are taken, so that a span of 0 elements still gets real memory
        // and a field at offset 12, or a pointer at 8, can be read for a small type.
        std::vector<unsigned char> image (juce::jmax<size_t> (c.type->getByteSize(), 16), untouchedByte);
        const auto r = c.type->initialiseMemory (image.data(), ListText::parse (c.list));
        // Message and result are compared separately: an accepted list must leave the message
        // empty, and a refused one must both fail and say why.
        EXPECT_EQ (r.getErrorMessage(), juce::String (c.error));
        EXPECT_EQ (r.wasOk(), juce::String (c.error).isEmpty());

        // This runs after a refusal as well, which is how the table proves what a refused list
        // leaves behind.
        for (const auto& f : c.fields)
            EXPECT_EQ (checkField (image.data(), f), "") << "at offset " << f.offset;
    }
}

// Builds a struct with a member of each kind, takes its default list, and shows that this list is
// accepted by the same type and fills its memory.
TEST (TypeInitialiser, DefaultListsInitialiseEveryType)
{
    const auto floatInt = makeStruct ("FI", { { "f", Types::Float }, { "i", Types::Integer } });
    // The raw pointer is kept for the calls that belong to StructType; the handle voice owns the
    // object.
    auto* withDefaults = new StructType (QualifiedId::fromString ("Voice"));
    ComplexType::Ptr voice (withDefaults);
    // gain brings its own default. The members that follow have none, so theirs come from their
    // types.
    withDefaults->addMember ("gain", Types::Float, InitialiserList::makeSingleList (TypedValue (0.5f)));
    withDefaults->addMember ("pair", TypeDesc (floatInt));
    withDefaults->addMember ("data", TypeDesc (span (Types::Double, 2)));
    withDefaults->addMember ("index", TypeDesc (new WrapType (8)));
    withDefaults->addMember ("view", TypeDesc (new DynType (Types::Float)));
    // Replaces the default of a member that already exists. An unknown name is reported with
    // false.
    EXPECT_TRUE (withDefaults->setDefaultValues ("index", InitialiserList::makeSingleList (TypedValue (11))));
    EXPECT_FALSE (withDefaults->setDefaultValues ("missing", nullptr));
    // Comes after the last addMember, because the size and the offsets read below depend on all
    // members.
    withDefaults->finaliseLayout();

    const auto defaults = voice->makeDefaultInitialiserList();
    // One nested list per member, in order. The span has a single zero for both elements, and the
    // index still shows 11: wrapping happens when memory is initialised, not in the list.
    EXPECT_EQ (defaults->toString(), "{ { 0.5f}, { { 0.f}, { 0}}, { 0.}, { 11}, { 0, 0}}");

    std::vector<unsigned char> image (voice->getByteSize(), untouchedByte);
    ASSERT_TRUE (voice->initialiseMemory (image.data(), defaults).wasOk());

    // These two offsets are asked from the type, while the earlier ones are written out: gain is
    // at 0, the pair at 4 and 8, and the doubles need a multiple of 8, so they start at 16 and not
    // at 12.
    const auto indexOffset = static_cast<int> (withDefaults->getMemberOffset ("index"));
    const auto viewOffset = static_cast<int> (withDefaults->getMemberOffset ("view"));
    // The index holds 3, which is 11 modulo 8. Both doubles are zero although the list has one
    // value for them. The count of the view is written here, unlike with a list that has a pointer
    // only, since the default list names both.
    const Field expected[] = { { 0, 0.5f }, { 4, 0.0f }, { 8, 0 }, { 16, 0.0 }, { 24, 0.0 }, { indexOffset, 3 },
                               { viewOffset, 0 }, { viewOffset + 4, 0 }, { viewOffset + 8, TypedValue (nullptr, 0) } };

    for (const auto& f : expected)
        EXPECT_EQ (checkField (image.data(), f), "") << "at offset " << f.offset;

    // A dyn's default list is the pointer, then the count.
    const auto dynDefaults = DynType (Types::Float).makeDefaultInitialiserList();
    // The first child is read next, so the count has to be right before going on.
    ASSERT_EQ (dynDefaults->getNumChildren(), 2);
    TypedValue first;
    ASSERT_TRUE (dynDefaults->getValue (0, first).wasOk());
    // The printed list shows 0 for the pointer and for the count, so the order of the two can be
    // told only by the type of the value.
    EXPECT_EQ (first.getType(), Types::Pointer);

    // Spans of a native element default to one zero for all elements; spans of complex ones to
    // one nested copy of the element's defaults.
    EXPECT_EQ (span (Types::Block, 3)->makeDefaultInitialiserList()->toString(), "{ 0}");
    // Three pairs of braces: the span's list, the one copy for all elements, and a list for each
    // member of the struct.
    EXPECT_EQ (span (TypeDesc (floatInt), 3)->makeDefaultInitialiserList()->toString(), "{ { { 0.f}, { 0}}}");
    EXPECT_EQ (WrapType (3).makeDefaultInitialiserList()->toString(), "{ 0}");
}

} // namespace typeInitialiserTest
