#pragma once

#include "jit/types/Block.h"
#include "jit/types/NativeTypes.h"

#include <cstdint>

namespace tumo
{

/** A 16-byte typed constant: the value of an immediate, a constant, an initialiser-list item or a
    resolved constant symbol. The layout (type id, 32-bit size, 64 value bits) is also the layout
    of a `block` handed to compiled code, so a Block value can be passed as one.

    The payload holds a Double as its 64 bits, a Float in the low half (high half zero), an Integer
    sign-extended, and a Pointer's address or a Block's sample pointer. */
class TypedValue
{
public:
    /** All zero: type Void. */
    TypedValue() noexcept = default;

    TypedValue (int value) noexcept;
    TypedValue (float value) noexcept;
    TypedValue (double value) noexcept;

    /** A Block with the block's sample count and data pointer. */
    TypedValue (const block& b) noexcept;

    /** A Pointer to an address, with the size of what it points to. */
    TypedValue (void* address, int size) noexcept;

    /** A value of a native type from a variant: Float, Double and Integer take the variant's
        number, Pointer keeps a zero address, any other id gives an empty Block. */
    TypedValue (const juce::var& value, Types::ID type);

    Types::ID getType() const noexcept { return type; }
    int getSize() const noexcept { return size; }

    /** Integer gives its value, Float and Double are truncated toward zero, others give 0. */
    int toInt() const noexcept;

    /** Float gives its value, Double is narrowed, Integer converted, others give 0. */
    float toFloat() const noexcept;

    /** Double gives its value, Float is widened, Integer converted, others give 0. */
    double toDouble() const noexcept;

    /** The address of a Pointer or the sample pointer of a Block (null for other types). */
    void* getPointer() const noexcept;

    /** A Block with this value's count and pointer when it is a Block, otherwise an empty one. */
    block toBlock() const noexcept;

    /** The 64 value bits as they are stored. */
    uint64_t getRawPayload() const noexcept { return payload; }

    /** Where the number of an int, float or double lies: compiled code stores a value there. */
    void* getValueAddress() noexcept { return &payload; }

    /** The low 32 bits of the payload as a signed int (an Integer's value, whatever the type). */
    int getRawInt() const noexcept { return static_cast<int32_t> (static_cast<uint32_t> (payload)); }

    /** For floating-point values: a Float widened; any other type's payload read as a double. */
    double getFloatingAsDouble() const noexcept;

    /** For floating-point values: a Float as is; any other type's payload read as a double and
        narrowed. */
    float getFloatingAsFloat() const noexcept;

    /** The value as a variant: Integer as an int, Float and Double as a double; any other type
        (Void, Block, Pointer) as an empty variant. */
    juce::var toVar() const;

    /** Sets all 16 bytes to zero (type Void). */
    void clear() noexcept { *this = TypedValue(); }

    /** Same type and: floats and doubles equal or closer than 1e-4 (so NaN equals nothing),
        equal ints, Blocks with the same data pointer (counts ignored), Pointers with the same
        address and size; two Void values are equal, values of other types never. */
    bool operator== (const TypedValue& other) const noexcept;
    bool operator!= (const TypedValue& other) const noexcept { return ! (*this == other); }

    /** The value's text: int and pointer in decimal; a whole float or double prints its digits
        and "." ("2."), otherwise its text without trailing zeros; a float adds "f" ("1.5f").
        Any other type prints the low 32 bits as an int. */
    juce::String toString() const;

private:
    template <typename Target>
    Target convertTo() const noexcept;

    /** Only the low 8 bits of the stored id name the type. */
    Types::ID baseType() const noexcept { return static_cast<Types::ID> (type & 0xff); }

    Types::ID type = Types::Void;
    int32_t size = 0;
    uint64_t payload = 0;
};

static_assert (sizeof (TypedValue) == 16, "a TypedValue is the 16-byte record compiled code reads");

/** The same record under the name the type system uses. */
using NativeValue = TypedValue;

namespace Types
{
/** The value as a double (see TypedValue::toDouble). */
inline double toDouble (const TypedValue& v) noexcept { return v.toDouble(); }

/** The value as a literal of exported C++ source code. Floats and doubles print the shortest
    text that reads back as the same value: whole values as their digits and a bare point
    ("2.", "-3."), huge whole values and fractions in the library's form, whose exponent is kept
    whole ("1e+30", "1e-10", "0.25"); a Float adds "f". A Pointer prints its address in
    hexadecimal; any other type the low 32 bits of its payload as an int. */
juce::String getCppValueString (const TypedValue& v);
} // namespace Types

/** Stores the value's native bits at base + byteOffset: Float and Integer 4 bytes, Double and
    Pointer 8 bytes, Block the whole 16-byte record; any other type writes nothing. */
void writeTypedValue (void* base, int byteOffset, const TypedValue& v) noexcept;

} // namespace tumo
