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

    /** The value's text: int and pointer in decimal; a whole float or double prints its digits
        and "." ("2."), otherwise its text without trailing zeros; a float adds "f" ("1.5f").
        Any other type prints the low 32 bits as an int. */
    juce::String toString() const;

private:
    template <typename Target>
    Target convertTo() const noexcept;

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
} // namespace Types

/** Stores the value's native bits at base + byteOffset: Float and Integer 4 bytes, Double and
    Pointer 8 bytes, Block the whole 16-byte record; any other type writes nothing. */
void writeTypedValue (void* base, int byteOffset, const TypedValue& v) noexcept;

} // namespace tumo
