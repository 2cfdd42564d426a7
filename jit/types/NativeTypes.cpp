#include "jit/types/NativeTypes.h"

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

void getTypeColourAndLetter (int typeOrKind, juce::Colour& colour, char& letter)
{
    if (typeOrKind < Types::Dynamic)
    {
        const auto id = static_cast<Types::ID> (typeOrKind);
        auto* row = findNativeTypeRow (id);
        colour = juce::Colour (row != nullptr ? row->colour : 0x00000000u);
        letter = static_cast<char> (Types::Helpers::getTypeName (id).toLowerCase()[0]);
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
