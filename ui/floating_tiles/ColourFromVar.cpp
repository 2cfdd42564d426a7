/*
 * Turns a loosely typed value into a colour, choosing the reading by the value's own type.
 */
#include "ui/floating_tiles/ColourFromVar.h"

namespace ovra
{
juce::Colour getColourFromVar (const juce::var& value)
{
    // The mask keeps the low 32 bits, so -1 becomes opaque white.
    if (value.isInt() || value.isInt64())
        return juce::Colour ((juce::uint32) ((juce::int64) value & 0xffffffff));

    if (value.isString())
    {
        const auto text = value.toString();

        if (text.startsWith ("0x"))
            return juce::Colour ((juce::uint32) text.substring (2).getHexValue32());

        return juce::Colour ((juce::uint32) (text.getLargeIntValue() & 0xffffffff));
    }

    return juce::Colour();
}
} // namespace ovra
