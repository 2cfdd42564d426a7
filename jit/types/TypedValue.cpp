/*
 * Packs a number, an address or a block's data pointer into 64 bits beside a type id, and turns
 * that record back into numbers, text or raw memory. Constructors copy the bits in with memcpy;
 * the readers pick the matching C++ type by the id before copying them out, so id and payload must
 * agree. The numeric getters share one conversion template. There are two text forms: a rounded
 * one for display, and one for exported source that must read back as the same value.
 */
#include "jit/types/TypedValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cstring>
#include <limits>
#include <type_traits>

namespace tumo
{

namespace
{
template <typename T>
uint64_t bitsOfTypedValuePayload (T value) noexcept
{
    static_assert (sizeof (T) <= sizeof (uint64_t), "payload is 64 bits");
    // Starting from zero keeps the bytes a 4-byte payload does not fill at zero, so equal floats
    // always give equal 64-bit payloads.
    uint64_t bits = 0;
    std::memcpy (&bits, &value, sizeof (T));
    return bits;
}

template <typename T>
T readTypedValuePayload (uint64_t bits) noexcept
{
    T value;
    std::memcpy (&value, &bits, sizeof (T));
    return value;
}

// Floating texts: a whole number prints its digits and a bare point ("2."); otherwise the
// library's six-digit form with trailing zeros removed.
juce::String floatingValueText (double value)
{
    // Infinity and NaN fail this test, because fmod returns NaN for them, and go on to the
    // library's text.
    if (std::fmod (value, 1.0) == 0.0)
    {
        // The largest double has 309 digits, so sign, point and terminator still fit.
        char digits[400];
        std::snprintf (digits, sizeof (digits), "%.0f.", value);
        return digits;
    }

    auto text = juce::String (value);

    // Zeros are trimmed only behind a point and without an exponent: "0.500" may become "0.5", but
    // "1.5e-10" would turn into "1.5e-1".
    if (text.containsChar ('.') && ! text.containsChar ('e'))
        return text.trimCharactersAtEnd ("0");

    // Six significant digits can round a fraction away (2.0000001 gives "2"): keep the point so
    // the text still reads as a floating value.
    if (text.containsOnly ("-0123456789"))
        return text + ".";

    return text;
}

// Truncation toward zero that stays defined for values an int cannot hold.
int truncateDoubleToInt (double value) noexcept
{
    // NaN compares false with both limits below and would otherwise reach the cast, which is
    // undefined for it.
    if (std::isnan (value))
        return 0;

    // Both limits are exact as doubles, so whatever passes the two tests truncates to a valid int:
    // 2147483646.9 gives 2147483646, while 3e9 gives 2147483647.
    if (value >= 2147483647.0)
        return std::numeric_limits<int>::max();

    if (value <= -2147483648.0)
        return std::numeric_limits<int>::min();

    return static_cast<int> (value);
}

// A floating value as the target type: ints by defined truncation, floats and doubles by cast.
template <typename Target, typename Source>
Target convertFloating (Source value) noexcept
{
    if constexpr (std::is_same_v<Target, int>)
        return truncateDoubleToInt (static_cast<double> (value));
    else
        return static_cast<Target> (value);
}
} // namespace

// Widening to 64 bits first extends the sign: -1 fills all 64 bits with ones, and its low half
// alone is still -1 for getRawInt.
TypedValue::TypedValue (int value) noexcept
    : type (Types::Integer), payload (bitsOfTypedValuePayload<int64_t> (value)) {}

TypedValue::TypedValue (float value) noexcept
    : type (Types::Float), payload (bitsOfTypedValuePayload (value)) {}

TypedValue::TypedValue (double value) noexcept
    : type (Types::Double), payload (bitsOfTypedValuePayload (value)) {}

// Only the address and the count are kept, so the samples must outlive every use of this value.
TypedValue::TypedValue (const block& b) noexcept
    : type (Types::Block), size (b.size()), payload (bitsOfTypedValuePayload (b.getData())) {}

TypedValue::TypedValue (void* address, int sizeOfTarget) noexcept
    : type (Types::Pointer), size (sizeOfTarget), payload (bitsOfTypedValuePayload (address)) {}

TypedValue::TypedValue (const juce::var& value, Types::ID t)
{
    switch (t)
    {
        case Types::Float:   *this = TypedValue (static_cast<float> (static_cast<double> (value))); break;
        case Types::Double:  *this = TypedValue (static_cast<double> (value)); break;
        // A double variant takes the detour through toInt to get its clamping: 3e9 becomes
        // 2147483647 and NaN becomes 0. Other variants use the variant's own int conversion.
        case Types::Integer: *this = value.isDouble() ? TypedValue (TypedValue (static_cast<double> (value)).toInt())
                                                      : TypedValue (static_cast<int> (value)); break;
        case Types::Pointer: *this = TypedValue (nullptr, 0); break;
        default:             *this = TypedValue (block()); break;
    }
}

// Reads the payload as the type it was stored as, then converts. An Integer payload came from an
// int, so the cast back to int loses nothing; as a float, large ints are rounded. Void, Block and
// Pointer have no number and give zero.
template <typename Target>
Target TypedValue::convertTo() const noexcept
{
    switch (baseType())
    {
        case Types::Integer: return static_cast<Target> (readTypedValuePayload<int64_t> (payload));
        case Types::Float:   return convertFloating<Target> (readTypedValuePayload<float> (payload));
        case Types::Double:  return convertFloating<Target> (readTypedValuePayload<double> (payload));
        default:             return Target();
    }
}

int TypedValue::toInt() const noexcept       { return convertTo<int>(); }
float TypedValue::toFloat() const noexcept   { return convertTo<float>(); }
double TypedValue::toDouble() const noexcept { return convertTo<double>(); }

void* TypedValue::getPointer() const noexcept
{
    if (baseType() == Types::Pointer || baseType() == Types::Block)
        return readTypedValuePayload<void*> (payload);

    return nullptr;
}

block TypedValue::toBlock() const noexcept
{
    if (baseType() == Types::Block)
        return block (static_cast<float*> (getPointer()), size);

    return {};
}

double TypedValue::getFloatingAsDouble() const noexcept
{
    if (baseType() == Types::Float)
        return static_cast<double> (readTypedValuePayload<float> (payload));

    return readTypedValuePayload<double> (payload);
}

float TypedValue::getFloatingAsFloat() const noexcept
{
    if (baseType() == Types::Float)
        return readTypedValuePayload<float> (payload);

    return static_cast<float> (readTypedValuePayload<double> (payload));
}

juce::var TypedValue::toVar() const
{
    switch (baseType())
    {
        case Types::Integer: return toInt();
        case Types::Float:
        case Types::Double:  return toDouble();
        default:             return {};
    }
}

// The tolerance makes this relation not transitive: 0.0 equals 0.00006 and that equals 0.00012,
// yet 0.0 does not equal 0.00012. It therefore cannot serve as a key comparison for sorted or
// hashed containers.
bool TypedValue::operator== (const TypedValue& other) const noexcept
{
    if (baseType() != other.baseType())
        return false;

    switch (baseType())
    {
        case Types::Float:
        {
            const auto a = toFloat(), b = other.toFloat();
            // The exact test comes first for infinities: two equal ones differ by NaN, which is
            // never below the tolerance.
            return a == b || std::abs (a - b) < 1e-4f;
        }
        case Types::Double:
        {
            const auto a = toDouble(), b = other.toDouble();
            return a == b || std::abs (a - b) < 1e-4;
        }
        case Types::Integer: return getRawInt() == other.getRawInt();
        case Types::Block:   return getPointer() == other.getPointer();
        case Types::Pointer: return getPointer() == other.getPointer() && size == other.size;
        case Types::Void:    return true;
        default:             return false;
    }
}

juce::String TypedValue::toString() const
{
    switch (type)
    {
        case Types::Integer: return juce::String (toInt());
        case Types::Pointer: return juce::String (payload);
        case Types::Double:  return floatingValueText (toDouble());
        case Types::Float:   return floatingValueText (static_cast<double> (toFloat())) + "f";
        default:             return juce::String (static_cast<int32_t> (static_cast<uint32_t> (payload)));
    }
}

namespace
{
// The fewest significant digits (up to a type's round-trip maximum) that read back as the value.
template <typename T>
std::string shortestRoundTripText (T value)
{
    char text[64];
    constexpr int maxDigits = std::numeric_limits<T>::max_digits10;

    // For 0.1f the first pass already writes "0.1" and stops. NaN never equals itself, so it runs
    // through every pass and leaves the library's text for it.
    for (int digits = 1; digits <= maxDigits; ++digits)
    {
        std::snprintf (text, sizeof (text), "%.*g", digits, static_cast<double> (value));

        // The comparison happens in T: 0.1 read as a double differs from 0.1f widened, and only
        // the cast back lets a float stop at its short text.
        if (static_cast<T> (std::strtod (text, nullptr)) == value)
            break;
    }

    return text;
}

// Whole values up to this magnitude print as plain digits; larger ones keep the exponent form,
// which is still a floating-point literal.
constexpr double largestWholeLiteralOfCppText = 1.0e15;

template <typename T>
juce::String cppFloatingLiteral (T value)
{
    const auto asDouble = static_cast<double> (value);

    // Whole values need their own branch because the shortest form of 100.0 would be "1e+02"; here
    // it gives "100.". Negative zero also passes and keeps its sign as "-0.".
    if (std::isfinite (asDouble) && std::fmod (asDouble, 1.0) == 0.0 && std::abs (asDouble) < largestWholeLiteralOfCppText)
    {
        // Below the limit there are at most 15 digits, so 32 characters leave room for sign, point
        // and terminator.
        char digits[32];
        std::snprintf (digits, sizeof (digits), "%.0f.", asDouble);
        return digits;
    }

    auto text = shortestRoundTripText (value);

    // A huge whole value can come out without point or exponent: make it read as floating.
    if (std::isfinite (asDouble) && text.find_first_of (".e") == std::string::npos)
        text += ".";

    return juce::String (text);
}
} // namespace

juce::String Types::getCppValueString (const TypedValue& v)
{
    switch (static_cast<Types::ID> (v.getType() & 0xff))
    {
        // The suffix relies on the point or exponent that cppFloatingLiteral puts into finite
        // values: "2.f" is a valid literal, "2f" is not.
        case Types::Float:   return cppFloatingLiteral (v.toFloat()) + "f";
        case Types::Double:  return cppFloatingLiteral (v.toDouble());
        case Types::Pointer: return juce::String::toHexString (static_cast<juce::int64> (v.getRawPayload()));
        default:             return juce::String (v.getRawInt());
    }
}

void writeTypedValue (void* base, int byteOffset, const TypedValue& v) noexcept
{
    // The offset counts bytes. The target may have any alignment, since the writes below use
    // memcpy, but it must have room for the full size of the stored type.
    auto* target = static_cast<char*> (base) + byteOffset;
    const auto bits = v.getRawPayload();

    switch (v.getType())
    {
        case Types::Float:
        // Narrowing the number first selects the low half by value, which is where a Float's bits
        // and an Integer's low 32 bits lie.
        case Types::Integer: { const auto low = static_cast<uint32_t> (bits); std::memcpy (target, &low, 4); break; }
        case Types::Double:
        case Types::Pointer: std::memcpy (target, &bits, 8); break;
        case Types::Block:   std::memcpy (target, &v, sizeof (TypedValue)); break;
        default: break;
    }
}

} // namespace tumo
