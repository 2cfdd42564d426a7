// The compiler's vocabulary: qualified ids, type descriptors, symbols, function descriptions, typed
// values and the native type table.
#include "jit/codegen/FunctionClass.h"
#include "jit/types/FunctionSignature.h"
#include "tests/jit/support/JitTestTypes.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

namespace recordsTest
{
using namespace tumo;
using namespace tumo::jit;

QualifiedId idOf (const char* text) { return QualifiedId::fromString (text); }

TEST (QualifiedId, PushPopAndParents)
{
    QualifiedId fresh;
    EXPECT_FALSE (fresh.isValid());
    EXPECT_EQ (fresh.pop().getErrorMessage(), "Can't pop namespace");

    QualifiedId ab;
    ab.push ("a");
    ab.push ("b");
    EXPECT_EQ (ab.toString(), "a::b");
    EXPECT_EQ (ab.getNamespaces().size(), 1);
    EXPECT_TRUE (ab == idOf ("a::b"));

    auto x = idOf ("x");
    EXPECT_FALSE (x.getParent().isValid());
    EXPECT_EQ (x.getParent().toString(), "");
    EXPECT_TRUE (x.pop().wasOk());
    EXPECT_FALSE (x.isValid());

    EXPECT_EQ (idOf ("A::B::x").getParent().toString(), "A::B");
    EXPECT_EQ (idOf ("A::B").getChildId ("x").toString(), "A::B::x");

    EXPECT_FALSE (idOf ("").isValid());
    EXPECT_TRUE (idOf ("::a") == idOf ("a"));
    EXPECT_FALSE (idOf ("a::").isValid());

    EXPECT_TRUE (idOf ("A::x") != idOf ("B::x"));
    EXPECT_TRUE (idOf ("x") != idOf ("A::x"));
    EXPECT_TRUE (idOf ("x") == idOf ("x"));

    EXPECT_FALSE (QualifiedId::null().isValid());
    EXPECT_TRUE (idOf ("A::null").isValid());
    EXPECT_EQ (QualifiedId::null().toString(), "null");
}

// The comparisons that spare making ids agree with making them, and a copy changed by push or pop
// leaves the id it was copied from as it was.
TEST (QualifiedId, ParentAndChildTestsAgreeWithMadeIds)
{
    const QualifiedId ids[] = { QualifiedId(), idOf ("a"), idOf ("b"), idOf ("a::b"), idOf ("b::b"), idOf ("a::b::c"),
                                idOf ("a::x"), QualifiedId::null(), idOf ("null::a") };
    const juce::Identifier names[] = { "a", "b", "c", "x" };

    for (const auto& p : ids)
    {
        for (const auto& c : ids)
        {
            EXPECT_EQ (p.isParentOf (c), c.getParent() == p) << p.toString() << " / " << c.toString();

            for (const auto& n : names)
                EXPECT_EQ (p.isChildOfThis (c, n), p.getChildId (n) == c) << p.toString() << " + " << n.toString() << " / " << c.toString();
        }

        // A sibling made from a child shares its namespace list and is the child of that name.
        for (const auto& first : names)
        {
            for (const auto& n : names)
            {
                const auto sibling = p.getChildId (first).withIdentifier (n);
                EXPECT_TRUE (sibling == p.getChildId (n)) << p.toString() << " + " << first.toString() << " -> " << n.toString();
                EXPECT_EQ (sibling.toString(), p.getChildId (n).toString());
            }
        }
    }

    // A change to one sibling leaves the shared list of the other alone.
    const auto x = idOf ("a::b::x");
    auto y = x.withIdentifier ("y");
    y.push ("z");
    EXPECT_EQ (x.toString(), "a::b::x");
    EXPECT_EQ (y.toString(), "a::b::y::z");

    const auto abc = idOf ("a::b::c");
    auto copy = abc;
    copy.pop();
    copy.push ("d");
    copy.push ("e");
    EXPECT_EQ (abc.toString(), "a::b::c");
    EXPECT_EQ (copy.toString(), "a::b::d::e");
    EXPECT_EQ (abc.getParent().toString(), "a::b");
    EXPECT_EQ (abc.getParent().getParent().getParent().toString(), "");
}

TEST (TypeDesc, PrintsAndComparesAsTypesDo)
{
    ComplexType::Ptr s = new test::FixedTestType ("span<float, 3>");
    ComplexType::Ptr other = new test::FixedTestType ("dyn<float>");

    EXPECT_EQ (TypeDesc (s).toString(), "span<float, 3>");
    EXPECT_EQ (TypeDesc (s, true).toString(), "const span<float, 3>");
    EXPECT_TRUE (TypeDesc (s).isRef);
    EXPECT_EQ (TypeDesc (s).type, Types::Pointer);
    EXPECT_EQ (TypeDesc (Types::Integer, false, true).toString(), "int&");
    EXPECT_EQ (TypeDesc (Types::Double, true).toString(), "const double");
    EXPECT_EQ (TypeDesc().toString(), "any");

    s->aliasId = idOf ("Buffer");
    EXPECT_EQ (TypeDesc (s).toString(), "Buffer");
    s->aliasId = {};

    EXPECT_TRUE (TypeDesc (Types::Integer) != TypeDesc (Types::Float));
    EXPECT_FALSE (TypeDesc (Types::Integer, true) != TypeDesc (Types::Integer, false, true));
    EXPECT_TRUE (TypeDesc (s) != TypeDesc (Types::Pointer));
    EXPECT_TRUE (TypeDesc (s) != TypeDesc (other));
    EXPECT_FALSE (TypeDesc (s) != TypeDesc (new test::FixedTestType ("span<float, 3>")));

    EXPECT_EQ (TypeDesc (s).getRequiredByteSize(), 12u);
    EXPECT_EQ (TypeDesc (Types::Block).getRequiredByteSize(), 16u);
    EXPECT_EQ (TypeDesc (Types::Double).getRequiredAlignment(), 8u);
    EXPECT_EQ (TypeDesc (s).getTypedIfComplexType<test::FixedTestType>(), s.get());
    EXPECT_EQ (TypeDesc (Types::Float).getTypedIfComplexType<test::FixedTestType>(), nullptr);
}

TEST (TypeDesc, DefaultInitialiserLists)
{
    struct DefaultCase
    {
        Types::ID type;
        Types::ID valueType;
    };

    const DefaultCase cases[] = {
        { Types::Integer, Types::Integer }, { Types::Float, Types::Float }, { Types::Double, Types::Double },
        { Types::Pointer, Types::Pointer }, { Types::Void, Types::Block }, { Types::Block, Types::Block },
        { Types::Dynamic, Types::Block },
    };

    for (const auto& c : cases)
    {
        TypedValue v (123);
        ASSERT_TRUE (TypeDesc (c.type).makeDefaultInitialiserList()->getValue (0, v).wasOk());
        EXPECT_EQ (v.getType(), c.valueType) << (int) c.type;
        EXPECT_EQ (v.getSize(), 0);
        EXPECT_EQ (v.getRawPayload(), 0u);
    }

    ComplexType::Ptr s = new test::FixedTestType ("pair");
    EXPECT_EQ (TypeDesc (s).makeDefaultInitialiserList()->toString(), "{ 7, 8}");
}

TEST (TypedSymbol, ResolvedWhenItsTypeIsSet)
{
    const TypedSymbol unresolved (idOf ("x"), TypeDesc());
    EXPECT_FALSE (unresolved.resolved);
    EXPECT_EQ (unresolved.toString(), "unresolved x");

    EXPECT_EQ (TypedSymbol (idOf ("A::x"), Types::Float).toString(), "float A::x");
    EXPECT_TRUE (TypedSymbol (idOf ("s"), TypeDesc (new test::FixedTestType ("S"))).resolved);
}

TEST (TypedValue, TextsOfValues)
{
    struct TextCase
    {
        TypedValue value;
        const char* text;
    };

    const TextCase cases[] = {
        { TypedValue (2.0), "2." },   { TypedValue (2.0f), "2.f" },   { TypedValue (1.5f), "1.5f" },
        { TypedValue (0.25), "0.25" }, { TypedValue (-0.5), "-0.5" }, { TypedValue (0.1f), "0.1f" },
        { TypedValue (-7), "-7" },    { TypedValue (1e6), "1000000." }, { TypedValue (2.0000001), "2." },
        { TypedValue (reinterpret_cast<void*> (4096), 4), "4096" }, { TypedValue(), "0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.value.toString(), juce::String (c.text)) << c.text;
}

TEST (TypedValue, LayoutConversionsAndWrites)
{
    float samples[3] = { 1.0f, 2.0f, 3.0f };
    const TypedValue b (block (samples, 3));

    EXPECT_EQ (b.getType(), Types::Block);
    EXPECT_EQ (b.getSize(), 3);
    EXPECT_EQ (b.getPointer(), samples);
    EXPECT_EQ (b.toBlock().getData(), samples);

    EXPECT_EQ (TypedValue (-2.7).toInt(), -2);
    EXPECT_EQ (TypedValue (1e300).toInt(), std::numeric_limits<int>::max());
    EXPECT_EQ (TypedValue (-3).toDouble(), -3.0);
    EXPECT_EQ (TypedValue (-3).getRawPayload(), static_cast<uint64_t> (-3LL));
    EXPECT_EQ (TypedValue (juce::var (2.7), Types::Integer).toInt(), 2);
    EXPECT_EQ (TypedValue (juce::var (0.0), Types::Void).getType(), Types::Block);

    unsigned char memory[24];
    std::memset (memory, 0xee, sizeof (memory));
    writeTypedValue (memory, 4, TypedValue (1.5f));
    float f;
    std::memcpy (&f, memory + 4, 4);
    EXPECT_EQ (f, 1.5f);
    EXPECT_EQ (memory[8], 0xee);

    writeTypedValue (memory, 0, b);
    int32_t header[2];
    void* data;
    std::memcpy (header, memory, 8);
    std::memcpy (&data, memory + 8, 8);
    EXPECT_EQ (header[0], 128);
    EXPECT_EQ (header[1], 3);
    EXPECT_EQ (data, samples);

    std::memset (memory, 0xee, sizeof (memory));
    writeTypedValue (memory, 0, TypedValue());
    EXPECT_EQ (memory[0], 0xee);
}

namespace nativeCalls
{
void* lastObject = nullptr;
TypedValue lastBlock;

void blockOnly (void* record) { lastObject = nullptr; std::memcpy (&lastBlock, record, sizeof (TypedValue)); }
void objectAndBlock (void* object, void* record) { lastObject = object; std::memcpy (&lastBlock, record, sizeof (TypedValue)); }
int countSamples (void* record) { TypedValue v; std::memcpy (&v, record, sizeof (v)); return v.getSize(); }
double twice (double a, double b) { return a + b; }
float noArgs() { return 1.0f; }
} // namespace nativeCalls

TEST (FunctionSignature, NativeFunctionsAndBlockCallbacks)
{
    const FunctionSignature add ("add", nativeCalls::twice);
    EXPECT_EQ (add.id.toString(), "add");
    EXPECT_EQ (add.returnType.type, Types::Double);
    ASSERT_EQ (add.args.size(), 2);
    EXPECT_EQ (add.args[1].id.toString(), "add::Param1");
    EXPECT_EQ (add.args[1].typeInfo.type, Types::Double);
    EXPECT_EQ (FunctionSignature ("one", nativeCalls::noArgs).args.size(), 0);

    FunctionSignature named = add;
    named.setDescription ("adds", { "", "right" });
    EXPECT_EQ (named.description, "adds");
    EXPECT_EQ (named.args[0].id.toString(), "add::Param0");
    EXPECT_EQ (named.args[1].id.toString(), "right");
    EXPECT_EQ (named.addArgs (4, Types::Float).id.toString(), "add::Param4");
    named.addArg ("z", Types::Integer);
    EXPECT_EQ (named.args.getLast().toString(), "int add::z");

    float samples[5] = {};
    block b (samples, 5);

    FunctionSignature empty;
    empty.callVoid (b);
    EXPECT_EQ (empty.call<int> (b), 0);

    FunctionSignature withObject;
    int object = 0;
    withObject.objectPointer = &object;
    withObject.functionPointer = reinterpret_cast<void*> (nativeCalls::objectAndBlock);
    withObject.callVoid (b);
    EXPECT_EQ (nativeCalls::lastObject, &object);
    EXPECT_EQ (nativeCalls::lastBlock.getType(), Types::Block);
    EXPECT_EQ (nativeCalls::lastBlock.getSize(), 5);
    EXPECT_EQ (nativeCalls::lastBlock.getPointer(), samples);

    FunctionSignature freeFunction;
    freeFunction.functionPointer = reinterpret_cast<void*> (nativeCalls::blockOnly);
    freeFunction.callVoid (b);
    EXPECT_EQ (nativeCalls::lastObject, nullptr);
    EXPECT_EQ (nativeCalls::lastBlock.getPointer(), samples);

    freeFunction.functionPointer = reinterpret_cast<void*> (nativeCalls::countSamples);
    EXPECT_EQ (freeFunction.call<int> (b), 5);
}

TEST (FunctionSignature, CopiesShareTheInlinerAndMovesEmptyTheSource)
{
    FunctionSignature original ("add", nativeCalls::twice);
    original.inliner = new Inliner (original.id);

    const FunctionSignature copy = original;
    EXPECT_EQ (copy.inliner.get(), original.inliner.get());

    FunctionSignature moved (std::move (original));
    EXPECT_EQ (moved.inliner.get(), copy.inliner.get());
    EXPECT_TRUE (original.inliner == nullptr);
    EXPECT_FALSE (original.id.isValid());
    EXPECT_EQ (original.functionPointer, nullptr);
    EXPECT_TRUE (original.args.isEmpty());
    EXPECT_EQ (original.returnType.type, Types::Dynamic);

    FunctionSignature target;
    target = std::move (moved);
    EXPECT_EQ (target.id.toString(), "add");
    EXPECT_FALSE (moved.id.isValid());
}

TEST (NativeTypes, NamesSizesAndDisplay)
{
    using H = Types::Helpers;
    EXPECT_EQ (H::getTypeName (Types::Pointer), "pointer");
    EXPECT_EQ (H::getTypeName (Types::Dynamic), "any");
    EXPECT_EQ (H::getTypeName (static_cast<Types::ID> (7)), "unknown");
    EXPECT_EQ (H::getTypeSize (Types::Block), 16u);
    EXPECT_EQ (H::getTypeSize (Types::Dynamic), 0u);
    EXPECT_TRUE (H::isNativeType (Types::Void));
    EXPECT_FALSE (H::isNativeType (Types::Dynamic));
    EXPECT_TRUE (H::isFloatingPoint (Types::Float));
    EXPECT_FALSE (H::isFloatingPoint (Types::Integer));
    EXPECT_EQ (H::getTypeFromStringValue ("2"), Types::Integer);
    EXPECT_EQ (H::getTypeFromStringValue ("2.5"), Types::Double);
    EXPECT_EQ (H::getTypeFromStringValue ("2.5f"), Types::Float);
    EXPECT_EQ (H::getTypeFromStringValue ("2f"), Types::Integer);

    struct DisplayCase
    {
        int typeOrKind;
        juce::uint32 colour;
        char letter;
    };

    const DisplayCase cases[] = {
        { Types::Float, 0xff7559a4, 'f' }, { Types::Integer, 0xffbe952c, 'i' }, { Types::Void, 0xffffffff, 'v' },
        { 7, 0x00000000, 'u' },            { 9000, 0xff1e90ff, 'F' },          { 9003, 0xffffebcd, 'C' },
        { 9002, juce::Colour (0xffffff00).withSaturation (0.3f).getARGB(), 'T' },
        { Types::Dynamic, 0x12345678, 'z' }, { 9005, 0x12345678, 'z' },
    };

    for (const auto& c : cases)
    {
        juce::Colour colour (0x12345678);
        char letter = 'z';
        getTypeColourAndLetter (c.typeOrKind, colour, letter);
        EXPECT_EQ (colour.getARGB(), c.colour) << c.typeOrKind;
        EXPECT_EQ (letter, c.letter) << c.typeOrKind;
    }

    EXPECT_EQ (FunctionClass::getSpecialSymbol (FunctionClass::AssignOverload).toString(), "operator=");
    EXPECT_EQ (FunctionClass::getSpecialSymbol (FunctionClass::Subscript).toString(), "operator[]");
    EXPECT_FALSE (FunctionClass::getSpecialSymbol (static_cast<FunctionClass::SpecialSymbols> (3)).isValid());
}

} // namespace recordsTest
