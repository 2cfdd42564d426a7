// Memory dumps and type texts of every complex type, character for character.
#include "jit/types/DynType.h"
#include "jit/types/SpanType.h"
#include "jit/types/VariadicTypeBase.h"
#include "jit/types/WrapType.h"
#include "tests/jit/support/TypeTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace typeDumpTest
{
using namespace tumo;
using namespace tumo::jit;
using test::ListText;
using test::makeStruct;

// Writes an address as the dump does, in decimal. The cast to 64 bits picks an integer type that
// the string class can print.
juce::String at (const void* p)
{
    return juce::String (static_cast<juce::uint64> (reinterpret_cast<uintptr_t> (p)));
}

// The line dumpNativeValue writes.
juce::String line (int level, const char* type, const juce::String& name, const char* value, int size, int offset, const void* address)
{
    // The indentation is two spaces per level. The value comes in as finished text, because its
    // form depends on the type: a float prints as 1.5f, an int as 3.
    return Types::getIndentation (level) + type + " " + name + "{ Value: " + value + ", Size: " + juce::String (size)
           + ", Offset: " + juce::String (offset) + ", Absolute: " + at (address) + " }\n";
}

// Dumps the value at data. The same pointer is passed as the start of the data and as the place of
// the value, so the printed offsets count from the value itself.
juce::String dump (ComplexType& t, void* data, int startLevel = 0)
{
    juce::String s;
    int level = startLevel;
    t.dumpMemory (s, level, data, data);
    // The level is passed by reference and raised for nested lines. A type that did not set it
    // back would indent everything dumped after it too deeply.
    EXPECT_EQ (level, startLevel);
    return s;
}

// The layout is finalised before the span is handed out, so callers can use its size and offsets
// at once.
ComplexType::Ptr span (const TypeDesc& element, int n)
{
    ComplexType::Ptr s = new SpanType (element, n);
    s->finaliseLayout();
    return s;
}

// The expected lines are spelled out here instead of built with line(), which makes this the
// independent proof of the format that the other tests build on.
TEST (TypeDump, NativeValueLines)
{
    // With the image aligned to 8, offset 8 is aligned for a float and offset 6 is not, whether
    // one looks at the offset or at the address.
    alignas (8) unsigned char image[16] = {};
    const float f = 1.5f;
    std::memcpy (image + 8, &f, 4);

    juce::String s;
    Types::dumpNativeValue (s, 1, "S::a", image, image + 8, 4, Types::Float);
    EXPECT_EQ (s, "  float S::a{ Value: 1.5f, Size: 4, Offset: 8, Absolute: " + at (image + 8) + " }\n");

    // The warning of a misaligned value begins the next line.
    s = {};
    // The float is copied bytewise, as a direct store at an address not divisible by 4 would be
    // undefined behaviour. 6 leaves a remainder of 2, hence the warning.
    std::memcpy (image + 6, &f, 4);
    Types::dumpNativeValue (s, 0, "x", image, image + 6, 4, Types::Float);
    EXPECT_EQ (s, "float x{ Value: 1.5f, Size: 4, Offset: 6, Absolute: " + at (image + 6) + " }\n (Unaligned!)");

    // Other types print a zero; types outside the table print as auto, and a size of 0 is
    // never misaligned.
    s = {};
    Types::dumpNativeValue (s, 0, "p", image, image + 3, 0, Types::Dynamic);
    EXPECT_EQ (s, "auto p{ Value: 0, Size: 0, Offset: 3, Absolute: " + at (image + 3) + " }\n");
}

TEST (TypeDump, DumpsOfEveryType)
{
    // Inside Pair, a lies at 0 and b at 8. Outer puts its int at 0 and the pair at 4.
    const auto pair = makeStruct ("ns::Pair", { { "a", Types::Float }, { "b", Types::Double } });
    const auto outer = makeStruct ("Outer", { { "i", Types::Integer }, { "p", TypeDesc (pair) } });

    alignas (16) unsigned char image[64] = {};
    // One list fills the whole image. The pair is then dumped alone from image + 4, where its
    // offsets start again at 0, and once more as part of Outer, where they are 4 and 12.
    ASSERT_TRUE (outer->initialiseMemory (image, ListText::parse ("{ 3, { 1.5f, 0.25 } }")).wasOk());

    EXPECT_EQ (dump (*pair, image + 4),
               line (1, "float", "ns::Pair::a", "1.5f", 4, 0, image + 4)
               + line (1, "double", "ns::Pair::b", "0.25", 8, 8, image + 12));

    // The pair takes its first member's alignment, 4, so inside Outer its double lies at 12 and
    // the dump says so.
    EXPECT_EQ (dump (*outer, image),
               line (1, "int", "Outer::i", "3", 4, 0, image)
               + "  Outer p\n"
               + line (2, "float", "ns::Pair::a", "1.5f", 4, 4, image + 4)
               + line (2, "double", "ns::Pair::b", "0.25", 8, 12, image + 12) + " (Unaligned!)");

    // A dump started deeper indents every line deeper.
    EXPECT_TRUE (dump (*pair, image + 4, 2).startsWith ("      float ns::Pair::a"));

    const auto floats = span (Types::Float, 2);
    // The image is used again: initialising overwrites the bytes at its start, and the dump reads
    // no further than the type's own size.
    ASSERT_TRUE (floats->initialiseMemory (image, ListText::parse ("{ 1.0f, 2.5f }")).wasOk());
    EXPECT_EQ (dump (*floats, image),
               line (1, "float", "[0]", "1.f", 4, 0, image) + line (1, "float", "[1]", "2.5f", 4, 4, image + 4));

    const auto pairs = span (TypeDesc (makeStruct ("P", { { "x", Types::Integer } })), 2);
    ASSERT_TRUE (pairs->initialiseMemory (image, ListText::parse ("{ { 4 }, { 5 } }")).wasOk());
    // Every struct element gets a heading, and its members go one level deeper. Offsets count from
    // the start of the span, so the x of the second element is at 4.
    EXPECT_EQ (dump (*pairs, image),
               "  Span[0]: \n" + line (2, "int", "P::x", "4", 4, 0, image)
               + "  Span[1]: \n" + line (2, "int", "P::x", "5", 4, 4, image + 4));

    // With an alias set, the headings of the elements carry it in place of the word Span.
    pairs->aliasId = QualifiedId::fromString ("Voices");
    EXPECT_TRUE (dump (*pairs, image).startsWith ("  Voices[0]: \n"));

    WrapType wrap (8);
    const int32_t index = 6;
    std::memcpy (image, &index, 4);
    // A wrapped index dumps as its bare number and a line break. Level 3 is passed to show that no
    // indentation is added.
    EXPECT_EQ (dump (wrap, image, 3), "6\n");

    auto* chain = new VariadicTypeBase (new VariadicSubType (QualifiedId::fromString ("container::chain")));
    ComplexType::Ptr container (chain);
    chain->addType (makeStruct ("A", { { "a", Types::Integer } }));
    chain->addType (makeStruct ("B", { { "b", Types::Float } }));
    ASSERT_TRUE (container->initialiseMemory (image, ListText::parse ("{ { 1 }, { 2.0f } }")).wasOk());
    // The heading names the container with its sub-types and is not indented at level 0. The
    // members lie at level 2, in the order in which the types were added.
    EXPECT_EQ (dump (*container, image),
               "variadic template container::chain<A,B>\n"
               + line (2, "int", "A::a", "1", 4, 0, image)
               + line (2, "float", "B::b", "2.f", 4, 4, image + 4));
}

TEST (TypeDump, DynamicSpansShowTheirHeaderAndElements)
{
    // A dyn takes 16 bytes: its count lies at 4 and its data pointer at 8.
    alignas (16) unsigned char image[16] = {};
    DynType floats (Types::Float);
    ASSERT_TRUE (floats.initialiseMemory (image, ListText::parse ("{ p, 0 }")).wasOk());

    const auto header = [&] (int count, const void* data)
    {
        return "size: " + juce::String (count) + "\t Absolute: " + at (image + 4) + "\n"
               + "data: " + at (data) + "\t Absolute: " + at (image + 8) + "\n";
    };

    EXPECT_EQ (dump (floats, image), header (0, nullptr));

    // Elements are dumped relative to the dump's own data start; a null view with a count
    // shows no elements.
    float samples[2] = { 0.5f, -1.0f };
    // A list with just a pointer leaves the count as it was, so the 2 is written into the image by
    // hand below.
    ASSERT_TRUE (floats.initialiseMemory (image, InitialiserList::makeSingleList (TypedValue (samples, 8))).wasOk());
    const int32_t two = 2;
    std::memcpy (image + 4, &two, 4);

    juce::String s;
    int level = 0;
    // The third argument is the start from which offsets count, the fourth the place of the dyn
    // itself. The elements lie outside the image, so samples serves as the start, and they show
    // offsets 0 and 4.
    floats.dumpMemory (s, level, samples, image);
    EXPECT_EQ (s, header (2, samples) + line (1, "float", "[0]", "0.5f", 4, 0, samples) + line (1, "float", "[1]", "-1.f", 4, 4, samples + 1));

    // Count 3 with a null pointer: the dump must print the header and stop, as reading an element
    // would go through null.
    ASSERT_TRUE (floats.initialiseMemory (image, ListText::parse ("{ p, 3 }")).wasOk());
    EXPECT_EQ (dump (floats, image), header (3, nullptr));
}

// Compares the printed text of types, nested ones included, first without and then with an alias.
TEST (TypeDump, TypeTexts)
{
    const auto pair = makeStruct ("ns::Pair", { { "a", Types::Float } });

    auto* chain = new VariadicTypeBase (new VariadicSubType (QualifiedId::fromString ("container::chain")));
    ComplexType::Ptr container (chain);
    EXPECT_EQ (container->toString(), "container::chain<");
    chain->addType (pair);
    EXPECT_EQ (container->toString(), "container::chain<ns::Pair>");
    chain->addType (span (Types::Float, 2));
    chain->addType (new WrapType (3));

    // The handle keeps a type alive that was created just for its row.
    struct TextCase
    {
        ComplexType::Ptr type;
        const char* text;
    };

    const TextCase cases[] = {
        { span (Types::Float, 4), "span<float, 4>" },
        { span (TypeDesc (pair), 2), "span<ns::Pair, 2>" },
        { span (TypeDesc (span (Types::Integer, 3)), 2), "span<span<int, 3>, 2>" },
        { new DynType (Types::Double), "dyn<double>" },
        { new DynType (TypeDesc (Types::Float, true)), "dyn<const float>" },
        { new WrapType (8), "wrap<8>" },
        { pair, "ns::Pair" },
        { container, "container::chain<ns::Pair,span<float, 2>,wrap<3>>" },
    };

    // Without an alias, toString, the display name and the text of a TypeDesc are the same; a
    // const TypeDesc puts "const " in front.
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.type->toString(), c.text);
        EXPECT_EQ (c.type->getDisplayName(), c.text);
        EXPECT_EQ (TypeDesc (c.type).toString(), c.text);
        EXPECT_EQ (TypeDesc (c.type, true).toString(), juce::String ("const ") + c.text);
    }

    // An alias replaces the type's text wherever a type is printed; toString keeps its own.
    ComplexType::Ptr buffer = span (Types::Float, 4);
    buffer->aliasId = QualifiedId::fromString ("float4");
    EXPECT_EQ (buffer->toString(), "span<float, 4>");
    EXPECT_EQ (TypeDesc (buffer).toString(), "float4");
    EXPECT_EQ (span (TypeDesc (buffer), 2)->toString(), "span<float4, 2>");
    EXPECT_EQ (DynType (TypeDesc (buffer)).toString(), "dyn<float4>");
    // Adding this type changes the container's text, so it has to come after the table above,
    // which expects three sub-types.
    chain->addType (buffer);
    EXPECT_EQ (container->toString(), "container::chain<ns::Pair,span<float, 2>,wrap<3>,float4>");
}

} // namespace typeDumpTest
