// Native values: equality, C++ literal texts, variants and the raw accessors; the small
// questions of the native type table.
#include "jit/types/TypedValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace nativeValueTest
{
using namespace tumo;

TEST (NativeValue, Equality)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // The block values below point into this array, so it has to live as long as the cases do.
    float samples[4] = {};
    int target = 0;

    // One pair of values with the expected answer; the text names the pair when a check fails.
    struct EqualityCase
    {
        const char* what;
        NativeValue a, b;
        bool equal;
    };

    // The type has to match first, so 0.5f and 0.5 differ. Floating values then get a tolerance:
    // 0.10005 is 0.00005 from 0.1 and equal, 0.101 is 0.001 away and not. Equal infinities need
    // care, as their difference is NaN. Blocks compare by data pointer alone, pointers by address
    // and size.
    const EqualityCase cases[] = {
        { "floats within 1e-4", NativeValue (0.1f), NativeValue (0.10005f), true },
        { "floats 1e-3 apart", NativeValue (0.1f), NativeValue (0.101f), false },
        { "float and double of one value", NativeValue (0.5f), NativeValue (0.5), false },
        { "doubles within 1e-4", NativeValue (2.0), NativeValue (2.00005), true },
        { "double NaN never equals itself", NativeValue (nan), NativeValue (nan), false },
        { "float NaN never equals itself", NativeValue (static_cast<float> (nan)), NativeValue (static_cast<float> (nan)), false },
        { "infinities of one sign", NativeValue (inf), NativeValue (inf), true },
        { "infinities of two signs", NativeValue (inf), NativeValue (-inf), false },
        { "ints", NativeValue (-3), NativeValue (-3), true },
        { "ints one apart", NativeValue (3), NativeValue (4), false },
        { "int and float", NativeValue (1), NativeValue (1.0f), false },
        { "blocks: counts are not compared", NativeValue (block (samples, 4)), NativeValue (block (samples, 2)), true },
        { "blocks of two pointers", NativeValue (block (samples, 4)), NativeValue (block (samples + 1, 3)), false },
        { "pointers: sizes are compared", NativeValue (&target, 4), NativeValue (&target, 8), false },
        { "pointers of one address and size", NativeValue (&target, 4), NativeValue (&target, 4), true },
        { "void values", NativeValue(), NativeValue(), true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.a == c.b, c.equal) << c.what;
        // Checked separately, so that the two operators stay exact opposites, for NaN as well.
        EXPECT_EQ (c.a != c.b, ! c.equal) << c.what;
    }
}

TEST (NativeValue, CppLiteralTexts)
{
    struct LiteralCase
    {
        NativeValue value;
        const char* text;
    };

    // Whole floating values keep their dot ("3.") and floats add an f ("2.f"). Digits are as few
    // as read back exactly: a third takes 16 as a double and 8 as a float. A pointer prints as
    // bare hex and void as "0". The smallest int is written as a subtraction because 2147483648
    // does not fit an int.
    const LiteralCase cases[] = {
        { NativeValue (1.5f), "1.5f" },
        { NativeValue (3.0), "3." },
        { NativeValue (-3.0), "-3." },
        { NativeValue (0.0), "0." },
        { NativeValue (2.0f), "2.f" },
        { NativeValue (7), "7" },
        { NativeValue (-2147483647 - 1), "-2147483648" },
        { NativeValue (0.25), "0.25" },
        { NativeValue (0.1), "0.1" },
        { NativeValue (0.1f), "0.1f" },
        { NativeValue (1e-10), "1e-10" },
        { NativeValue (1.5e-10f), "1.5e-10f" },
        { NativeValue (2.0000001), "2.0000001" },
        { NativeValue (1.0 / 3.0), "0.3333333333333333" },
        { NativeValue (1.0f / 3.0f), "0.33333334f" },
        { NativeValue (1000000.0), "1000000." },
        { NativeValue (1e300), "1e+300" },
        { NativeValue (1e30f), "1e+30f" },
        { NativeValue (123456789012345678.0), "1.2345678901234568e+17" },
        { NativeValue (reinterpret_cast<void*> (0x1f00), 4), "1f00" },
        { NativeValue(), "0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Types::getCppValueString (c.value), juce::String (c.text)) << c.text;

    // Every finite double's text reads back as the same double.
    juce::Random r (71);

    // The fixed seed makes every run test the same values. Random bit patterns reach all
    // exponents, very small and very large ones included, which random numbers between 0 and 1
    // would not.
    for (int i = 0; i < 2000; ++i)
    {
        const auto bits = static_cast<uint64_t> (r.nextInt64());
        double d;
        // Copying the bytes is the defined way to reinterpret the bits; reading them through a
        // cast pointer would break the aliasing rules.
        std::memcpy (&d, &bits, sizeof (d));

        // Patterns with all exponent bits set are infinities or NaN, which have no literal to read
        // back.
        if (! std::isfinite (d))
            continue;

        const auto text = Types::getCppValueString (NativeValue (d));
        // The comparison is exact on purpose: a tolerance would hide a text with too few digits.
        EXPECT_EQ (std::strtod (text.toRawUTF8(), nullptr), d) << text;
        // Without a dot or an exponent the text would read as an integer literal, turning 3.0 into
        // the int 3.
        EXPECT_TRUE (text.containsAnyOf (".e")) << text;
    }
}

TEST (NativeValue, VariantsConversionsAndAccessors)
{
    // A variant, the type asked for, the type that results and the number it should hold.
    struct VarCase
    {
        juce::var in;
        Types::ID type;
        Types::ID resultType;
        double number;
    };

    // Conversion to int truncates towards zero, so -2.7 becomes -2. Pointer and Block drop the
    // number and hold 0. Void and Dynamic are not kept as types: both end up as a Block. An empty
    // variant gives 0.0 in the type asked for.
    const VarCase cases[] = {
        { 2.5, Types::Float, Types::Float, 2.5 },
        { 2.5, Types::Double, Types::Double, 2.5 },
        { 7, Types::Integer, Types::Integer, 7.0 },
        { -2.7, Types::Integer, Types::Integer, -2.0 },
        { 5, Types::Pointer, Types::Pointer, 0.0 },
        { 5, Types::Block, Types::Block, 0.0 },
        { 5, Types::Void, Types::Block, 0.0 },
        { 5, Types::Dynamic, Types::Block, 0.0 },
        { {}, Types::Double, Types::Double, 0.0 },
    };

    for (const auto& c : cases)
    {
        const NativeValue v (c.in, c.type);
        EXPECT_EQ (v.getType(), c.resultType) << (int) c.type;
        EXPECT_EQ (Types::toDouble (v), c.number) << (int) c.type;
        EXPECT_EQ (v.getSize(), 0);

        // Numbers come back as the same variant number; other types as an empty variant.
        if (Types::isNumeric (c.resultType))
            EXPECT_EQ (static_cast<double> (v.toVar()), c.number);
        else
            EXPECT_TRUE (v.toVar().isVoid());
    }

    EXPECT_TRUE (NativeValue (3).toVar().isInt());
    // A variant has no float kind, so a float comes back as a double; 1.5 is exact in both.
    EXPECT_TRUE (NativeValue (1.5f).toVar().isDouble());

    EXPECT_EQ (NativeValue (-3).toDouble(), -3.0);
    EXPECT_EQ (NativeValue (-2.7).toInt(), -2);
    // The stored double is narrowed to the nearest float, so the expected value is the float
    // literal and not -2.7 itself.
    EXPECT_EQ (NativeValue (-2.7).toFloat(), -2.7f);
    EXPECT_EQ (NativeValue (9).toFloat(), 9.0f);
    EXPECT_EQ (NativeValue (-5).getRawInt(), -5);
    // These accessors take either floating width: 0.5f is read as a double and 0.25, stored as a
    // double, as a float.
    EXPECT_EQ (NativeValue (0.5f).getFloatingAsDouble(), 0.5);
    EXPECT_EQ (NativeValue (0.25).getFloatingAsFloat(), 0.25f);
    EXPECT_EQ (NativeValue (0.25).getFloatingAsDouble(), 0.25);

    NativeValue cleared (4.0);
    cleared.clear();
    EXPECT_EQ (cleared.getType(), Types::Void);
    // The payload is reset along with the type, so nothing of the 4.0 remains in the raw bits.
    EXPECT_EQ (cleared.getRawPayload(), 0u);
}

TEST (NativeTypes, QuestionsOfTheTable)
{
    EXPECT_EQ (Types::getTypeOfLiteral ("2"), Types::Integer);
    EXPECT_EQ (Types::getTypeOfLiteral ("2.5"), Types::Double);
    EXPECT_EQ (Types::getTypeOfLiteral ("2.5f"), Types::Float);
    // The dot decides: without one the literal counts as an integer, even with an f at its end.
    EXPECT_EQ (Types::getTypeOfLiteral ("2f"), Types::Integer);

    struct NameCase
    {
        const char* name;
        Types::ID type;
    };

    // Matching is case-sensitive and "bool" is stored as an int. "pointer" is not accepted
    // although getTypeName returns it below, so the two functions are not inverses. Names that are
    // not found give Void.
    const NameCase names[] = { { "double", Types::Double }, { "float", Types::Float }, { "int", Types::Integer },
                               { "bool", Types::Integer }, { "block", Types::Block }, { "Float", Types::Void },
                               { "pointer", Types::Void }, { "", Types::Void } };

    for (const auto& n : names)
        EXPECT_EQ (Types::getTypeFromName (n.name), n.type) << n.name;

    // Differing numeric types go together, while a block matches neither a pointer nor a number.
    EXPECT_TRUE (Types::areCompatible (Types::Float, Types::Integer));
    EXPECT_TRUE (Types::areCompatible (Types::Block, Types::Block));
    EXPECT_FALSE (Types::areCompatible (Types::Block, Types::Pointer));
    EXPECT_FALSE (Types::areCompatible (Types::Double, Types::Block));

    struct IdCase
    {
        Types::ID id;
        const char* name;
        const char* nameOrAuto;
        size_t size;
        char letter;
        juce::uint32 colour;
    };

    // The last row uses an id outside the named ones: it must give fallback answers, with size 0
    // and letter 'u'. The two name columns differ only for Dynamic and this id, where "auto"
    // replaces "any" and "unknown".
    const IdCase ids[] = {
        { Types::Void, "void", "void", 0, 'v', 0xffffffff },
        { Types::Float, "float", "float", 4, 'f', 0xff7559a4 },
        { Types::Double, "double", "double", 8, 'd', 0xff7559a4 },
        { Types::Integer, "int", "int", 4, 'i', 0xffbe952c },
        { Types::Block, "block", "block", 16, 'b', 0xff7559a4 },
        { Types::Pointer, "pointer", "pointer", 8, 'p', 0xff00ffff },
        { Types::Dynamic, "any", "auto", 0, 'a', 0xffffffff },
        { static_cast<Types::ID> (7), "unknown", "auto", 0, 'u', 0x00000000 },
    };

    for (const auto& c : ids)
    {
        EXPECT_EQ (Types::getTypeName (c.id), c.name);
        EXPECT_EQ (Types::getTypeNameOrAuto (c.id), c.nameOrAuto);
        EXPECT_EQ (Types::getNativeSize (c.id), c.size) << c.name;
        EXPECT_EQ (Types::getTypeLetter (c.id), c.letter) << c.name;
        EXPECT_EQ (Types::getTypeColour (c.id), c.colour) << c.name;
        // The expectation is worked out from the id, so exactly Float, Double and Integer count as
        // numeric.
        EXPECT_EQ (Types::isNumeric (c.id), c.id == Types::Float || c.id == Types::Double || c.id == Types::Integer);
    }

    // Each level adds two spaces, so level 2 gives four; zero and negative levels give an empty
    // text.
    EXPECT_EQ (Types::getIndentation (2), "    ");
    EXPECT_EQ (Types::getIndentation (0), "");
    EXPECT_EQ (Types::getIndentation (-1), "");
}

} // namespace nativeValueTest
