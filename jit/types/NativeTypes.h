#pragma once

#include <juce_core/juce_core.h>

namespace juce { class Colour; }

namespace tumo
{
namespace Types
{

/** The native types of the language. The values are bit-like and compared as numbers everywhere;
    every complex type counts as Pointer wherever a native id is needed. Dynamic marks a type
    still to be determined (an `auto` declaration, a default descriptor). */
enum ID : int
{
    Void = 0,
    Float = 16,
    Double = 32,
    Integer = 64,
    Block = 128,
    Pointer = 143,
    Dynamic = 255,
    numIds
};

/** Small questions about native type ids, answered from one table. */
struct Helpers
{
    /** "void", "float", "double", "int", "block", "pointer", "any"; "unknown" for other values. */
    static juce::String getTypeName (ID type);

    /** 4, 8, 4, 16, 8 for float, double, int, block, pointer; 0 otherwise. Also the alignment. */
    static size_t getTypeSize (ID type);

    static bool isFloatingPoint (ID type) noexcept { return type == Float || type == Double; }

    /** Void, float, double, int, block or pointer (Dynamic is not). */
    static bool isNativeType (ID type) noexcept;

    /** The type of a number literal's text: no "." is int, a "." without "f" double, else float. */
    static ID getTypeFromStringValue (const juce::String& literalText);
};

} // namespace Types

/** The colour and letter the code editor's autocomplete and watch views show for a native type id
    (below 255) or for a kind of debug entry (9000 to 9004). Other values leave both unchanged. */
void getTypeColourAndLetter (int typeOrKind, juce::Colour& colour, char& letter);

} // namespace tumo
