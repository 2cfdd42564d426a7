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

// The type system's names for the questions above, and the few it adds. All read the same table.

/** "void", "float", "double", "int", "block", "pointer", "any"; "unknown" for other values. */
inline juce::String getTypeName (ID type) { return Helpers::getTypeName (type); }

/** The byte size of a native value, also its alignment: 4, 8, 4, 16, 8; 0 for other ids. */
inline size_t getNativeSize (ID type) { return Helpers::getTypeSize (type); }

/** Void, float, double, int, block or pointer; false for Dynamic and unknown ids. */
inline bool isNativeType (ID type) noexcept { return Helpers::isNativeType (type); }

inline bool isFloatingPoint (ID type) noexcept { return Helpers::isFloatingPoint (type); }

/** The type of a number literal's text: no "." is int, a "." without "f" double, else float. */
inline ID getTypeOfLiteral (const juce::String& literalText) { return Helpers::getTypeFromStringValue (literalText); }

/** The name of a native type; "auto" for Dynamic and unknown ids. */
juce::String getTypeNameOrAuto (ID type);

/** Float, double or int. */
bool isNumeric (ID type) noexcept;

/** Equal ids, or two numeric ids. */
bool areCompatible (ID a, ID b) noexcept;

/** "double", "float", "int" and "bool" (as int), "block"; Void for every other text (exact,
    case-sensitive). */
ID getTypeFromName (const juce::String& name);

/** The first letter of the lower-cased type name ('u' for unknown ids, 'a' for Dynamic). */
char getTypeLetter (ID type);

/** The ARGB colour of a type's icon; white for Dynamic, transparent black for unknown ids. */
juce::uint32 getTypeColour (ID type) noexcept;

/** Two blanks per level; empty for levels of 0 or below. */
juce::String getIndentation (int level);

/** Appends one line of a memory dump for a native value at an address: its type (or "auto"), the
    name, then "{ Value: ", ", Size: ", ", Offset: " (from dataStart), ", Absolute: " and " }".
    A value whose offset is no multiple of its size gets " (Unaligned!)" after the line break.
    Float, Double and Integer values are read from the address; other types print 0. A copy of
    the data is dumped with the original's address as shownAddress (the absolute address shown). */
void dumpNativeValue (juce::String& s, int level, const juce::String& name, const void* dataStart,
                      const void* address, size_t size, ID type, const void* shownAddress = nullptr);

} // namespace Types

/** The colour and letter the code editor's autocomplete and watch views show for a native type id
    (below 255) or for a kind of debug entry (9000 to 9004). Other values leave both unchanged. */
void getTypeColourAndLetter (int typeOrKind, juce::Colour& colour, char& letter);

} // namespace tumo
