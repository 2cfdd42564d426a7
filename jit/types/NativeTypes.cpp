#include "jit/types/NativeTypes.h"

#include "jit/types/TypedValue.h"

#include <cstring>

#include <juce_graphics/juce_graphics.h>

namespace tumo
{

namespace
{
struct NativeTypeRow
{
    Types::ID id;
    const char* name;
    size_t size;
    juce::uint32 colour;
};

// The one table of native types: name, byte size (also the alignment) and display colour.
constexpr NativeTypeRow nativeTypeRows[] = {
    { Types::Void,    "void",    0,  0xffffffff },
    { Types::Float,   "float",   4,  0xff7559a4 },
    { Types::Double,  "double",  8,  0xff7559a4 },
    { Types::Integer, "int",     4,  0xffbe952c },
    { Types::Block,   "block",   16, 0xff7559a4 },
    { Types::Pointer, "pointer", 8,  0xff00ffff },
};

const NativeTypeRow* findNativeTypeRow (Types::ID id) noexcept
{
    for (const auto& row : nativeTypeRows)
        if (row.id == id)
            return &row;

    return nullptr;
}
} // namespace

juce::String Types::Helpers::getTypeName (ID type)
{
    if (auto* row = findNativeTypeRow (type))
        return row->name;

    return type == Dynamic ? "any" : "unknown";
}

size_t Types::Helpers::getTypeSize (ID type)
{
    auto* row = findNativeTypeRow (type);
    return row != nullptr ? row->size : 0;
}

bool Types::Helpers::isNativeType (ID type) noexcept
{
    return findNativeTypeRow (type) != nullptr;
}

Types::ID Types::Helpers::getTypeFromStringValue (const juce::String& literalText)
{
    if (! literalText.containsChar ('.'))
        return Integer;

    return literalText.containsChar ('f') ? Float : Double;
}

juce::String Types::getTypeNameOrAuto (ID type)
{
    return isNativeType (type) ? getTypeName (type) : juce::String ("auto");
}

bool Types::isNumeric (ID type) noexcept
{
    return type == Float || type == Double || type == Integer;
}

bool Types::areCompatible (ID a, ID b) noexcept
{
    return a == b || (isNumeric (a) && isNumeric (b));
}

Types::ID Types::getTypeFromName (const juce::String& name)
{
    if (name == "double") return Double;
    if (name == "float")  return Float;
    if (name == "int" || name == "bool") return Integer;
    if (name == "block")  return Block;
    return Void;
}

char Types::getTypeLetter (ID type)
{
    return static_cast<char> (getTypeName (type).toLowerCase()[0]);
}

juce::uint32 Types::getTypeColour (ID type) noexcept
{
    if (auto* row = findNativeTypeRow (type))
        return row->colour;

    return type == Dynamic ? 0xffffffffu : 0x00000000u;
}

juce::String Types::getIndentation (int level)
{
    return level > 0 ? juce::String::repeatedString ("  ", level) : juce::String();
}

void Types::dumpNativeValue (juce::String& s, int level, const juce::String& name, const void* dataStart,
                             const void* address, size_t size, ID type, const void* shownAddress)
{
    const auto* shown = shownAddress != nullptr ? shownAddress : address;
    NativeValue value;

    switch (type)
    {
        case Float:   { float f;   std::memcpy (&f, address, sizeof (f)); value = NativeValue (f); break; }
        case Double:  { double d;  std::memcpy (&d, address, sizeof (d)); value = NativeValue (d); break; }
        case Integer: { int i;     std::memcpy (&i, address, sizeof (i)); value = NativeValue (i); break; }
        default: break;
    }

    const auto offset = static_cast<juce::uint64> (static_cast<const char*> (address) - static_cast<const char*> (dataStart));


    s << getIndentation (level) << getTypeNameOrAuto (type) << " " << name
      << "{ Value: " << getCppValueString (value)
      << ", Size: " << juce::String (static_cast<juce::uint64> (size))
      << ", Offset: " << juce::String (offset)
      << ", Absolute: " << juce::String (static_cast<juce::uint64> (reinterpret_cast<uintptr_t> (shown)))
      << " }\n";

    // A value without bytes (void, unknown ids) has no alignment to miss.
    if (size != 0 && offset % size != 0)
        s << " (Unaligned!)";
}

void getTypeColourAndLetter (int typeOrKind, juce::Colour& colour, char& letter)
{
    if (typeOrKind < Types::Dynamic)
    {
        const auto id = static_cast<Types::ID> (typeOrKind);
        colour = juce::Colour (Types::getTypeColour (id));
        letter = Types::getTypeLetter (id);
        return;
    }

    switch (typeOrKind)
    {
        case 9000: colour = juce::Colour (0xff1e90ff); letter = 'F'; break;
        case 9001: colour = juce::Colour (0xff00ffff); letter = 'A'; break;
        case 9002: colour = juce::Colour (0xffffff00).withSaturation (0.3f); letter = 'T'; break;
        case 9003: colour = juce::Colour (0xffffebcd); letter = 'C'; break;
        case 9004: colour = juce::Colour (0xffffffff); letter = 'T'; break;
        default: break;
    }
}

} // namespace tumo
