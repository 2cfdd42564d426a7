/*
 * Publishes a fixed table of named colours as script constants and offers one function that swaps
 * a colour's alpha. The constructor walks the table and registers each entry, widening its value
 * to 64 bits. withAlpha goes the other way: it cuts such a constant back to 32 bits, and returns a
 * signed 32-bit result. Neither keeps any state beyond the registered constants.
 */
#include "scripting/api/ScriptingApiColours.h"

namespace ovra
{
namespace ScriptingApi
{
namespace
{
// The extended colour keywords of CSS (grey spellings only, without ghostwhite, lawngreen and
// moccasin, and a darker darkgrey), after the two transparent ones.
const Colours::NamedColour colourTable[Colours::numColours] = {
    { "transparentBlack", 0x00000000 }, { "transparentWhite", 0x00FFFFFF },
    { "aliceblue", 0xFFF0F8FF }, { "antiquewhite", 0xFFFAEBD7 }, { "aqua", 0xFF00FFFF }, { "aquamarine", 0xFF7FFFD4 },
    { "azure", 0xFFF0FFFF }, { "beige", 0xFFF5F5DC }, { "bisque", 0xFFFFE4C4 }, { "black", 0xFF000000 },
    { "blanchedalmond", 0xFFFFEBCD }, { "blue", 0xFF0000FF }, { "blueviolet", 0xFF8A2BE2 }, { "brown", 0xFFA52A2A },
    { "burlywood", 0xFFDEB887 }, { "cadetblue", 0xFF5F9EA0 }, { "chartreuse", 0xFF7FFF00 }, { "chocolate", 0xFFD2691E },
    { "coral", 0xFFFF7F50 }, { "cornflowerblue", 0xFF6495ED }, { "cornsilk", 0xFFFFF8DC }, { "crimson", 0xFFDC143C },
    { "cyan", 0xFF00FFFF }, { "darkblue", 0xFF00008B }, { "darkcyan", 0xFF008B8B }, { "darkgoldenrod", 0xFFB8860B },
    { "darkgrey", 0xFF555555 }, { "darkgreen", 0xFF006400 }, { "darkkhaki", 0xFFBDB76B }, { "darkmagenta", 0xFF8B008B },
    { "darkolivegreen", 0xFF556B2F }, { "darkorange", 0xFFFF8C00 }, { "darkorchid", 0xFF9932CC }, { "darkred", 0xFF8B0000 },
    { "darksalmon", 0xFFE9967A }, { "darkseagreen", 0xFF8FBC8F }, { "darkslateblue", 0xFF483D8B }, { "darkslategrey", 0xFF2F4F4F },
    { "darkturquoise", 0xFF00CED1 }, { "darkviolet", 0xFF9400D3 }, { "deeppink", 0xFFFF1493 }, { "deepskyblue", 0xFF00BFFF },
    { "dimgrey", 0xFF696969 }, { "dodgerblue", 0xFF1E90FF }, { "firebrick", 0xFFB22222 }, { "floralwhite", 0xFFFFFAF0 },
    { "forestgreen", 0xFF228B22 }, { "fuchsia", 0xFFFF00FF }, { "gainsboro", 0xFFDCDCDC }, { "gold", 0xFFFFD700 },
    { "goldenrod", 0xFFDAA520 }, { "grey", 0xFF808080 }, { "green", 0xFF008000 }, { "greenyellow", 0xFFADFF2F },
    { "honeydew", 0xFFF0FFF0 }, { "hotpink", 0xFFFF69B4 }, { "indianred", 0xFFCD5C5C }, { "indigo", 0xFF4B0082 },
    { "ivory", 0xFFFFFFF0 }, { "khaki", 0xFFF0E68C }, { "lavender", 0xFFE6E6FA }, { "lavenderblush", 0xFFFFF0F5 },
    { "lemonchiffon", 0xFFFFFACD }, { "lightblue", 0xFFADD8E6 }, { "lightcoral", 0xFFF08080 }, { "lightcyan", 0xFFE0FFFF },
    { "lightgoldenrodyellow", 0xFFFAFAD2 }, { "lightgreen", 0xFF90EE90 }, { "lightgrey", 0xFFD3D3D3 }, { "lightpink", 0xFFFFB6C1 },
    { "lightsalmon", 0xFFFFA07A }, { "lightseagreen", 0xFF20B2AA }, { "lightskyblue", 0xFF87CEFA }, { "lightslategrey", 0xFF778899 },
    { "lightsteelblue", 0xFFB0C4DE }, { "lightyellow", 0xFFFFFFE0 }, { "lime", 0xFF00FF00 }, { "limegreen", 0xFF32CD32 },
    { "linen", 0xFFFAF0E6 }, { "magenta", 0xFFFF00FF }, { "maroon", 0xFF800000 }, { "mediumaquamarine", 0xFF66CDAA },
    { "mediumblue", 0xFF0000CD }, { "mediumorchid", 0xFFBA55D3 }, { "mediumpurple", 0xFF9370DB }, { "mediumseagreen", 0xFF3CB371 },
    { "mediumslateblue", 0xFF7B68EE }, { "mediumspringgreen", 0xFF00FA9A }, { "mediumturquoise", 0xFF48D1CC }, { "mediumvioletred", 0xFFC71585 },
    { "midnightblue", 0xFF191970 }, { "mintcream", 0xFFF5FFFA }, { "mistyrose", 0xFFFFE4E1 }, { "navajowhite", 0xFFFFDEAD },
    { "navy", 0xFF000080 }, { "oldlace", 0xFFFDF5E6 }, { "olive", 0xFF808000 }, { "olivedrab", 0xFF6B8E23 },
    { "orange", 0xFFFFA500 }, { "orangered", 0xFFFF4500 }, { "orchid", 0xFFDA70D6 }, { "palegoldenrod", 0xFFEEE8AA },
    { "palegreen", 0xFF98FB98 }, { "paleturquoise", 0xFFAFEEEE }, { "palevioletred", 0xFFDB7093 }, { "papayawhip", 0xFFFFEFD5 },
    { "peachpuff", 0xFFFFDAB9 }, { "peru", 0xFFCD853F }, { "pink", 0xFFFFC0CB }, { "plum", 0xFFDDA0DD },
    { "powderblue", 0xFFB0E0E6 }, { "purple", 0xFF800080 }, { "red", 0xFFFF0000 }, { "rosybrown", 0xFFBC8F8F },
    { "royalblue", 0xFF4169E1 }, { "saddlebrown", 0xFF8B4513 }, { "salmon", 0xFFFA8072 }, { "sandybrown", 0xFFF4A460 },
    { "seagreen", 0xFF2E8B57 }, { "seashell", 0xFFFFF5EE }, { "sienna", 0xFFA0522D }, { "silver", 0xFFC0C0C0 },
    { "skyblue", 0xFF87CEEB }, { "slateblue", 0xFF6A5ACD }, { "slategrey", 0xFF708090 }, { "snow", 0xFFFFFAFA },
    { "springgreen", 0xFF00FF7F }, { "steelblue", 0xFF4682B4 }, { "tan", 0xFFD2B48C }, { "teal", 0xFF008080 },
    { "thistle", 0xFFD8BFD8 }, { "tomato", 0xFFFF6347 }, { "turquoise", 0xFF40E0D0 }, { "violet", 0xFFEE82EE },
    { "wheat", 0xFFF5DEB3 }, { "white", 0xFFFFFFFF }, { "whitesmoke", 0xFFF5F5F5 }, { "yellow", 0xFFFFFF00 },
    { "yellowgreen", 0xFF9ACD32 }
};
} // namespace

// The table has static storage, so the pointer stays valid for the whole program. There is no end
// marker: callers must stop after numColours entries. Values are not unique, as aqua and cyan or
// fuchsia and magenta show, so a name cannot be recovered from its colour.
const Colours::NamedColour* Colours::getTable() noexcept { return colourTable; }

// The base class gets the number of constants, the same number that sizes the table. Adding a
// colour means raising numColours too: too many entries do not compile, while too few would leave
// entries with a null name, which the loop below would pass on.
Colours::Colours() : ApiClass (numColours)
{
    // Widening from an unsigned value keeps the number positive: white is 4294967295 here, where a
    // 32-bit signed integer would make it -1.
    for (const auto& c : colourTable)
        addConstant (c.name, (juce::int64) c.argb);

    // The function needs no object, since withAlpha is static, so the first argument is ignored.
    addFunction ("withAlpha", [] (ApiClass*, juce::var colour, juce::var alpha) -> juce::var { return withAlpha (colour, alpha); });
}

// Red, 0xFFFF0000, with alpha 0.5 gives 127.998, cut to 127 or 0x7F, hence 0x7FFF0000. With alpha
// 1 the result is 0xFFFF0000 again, but as a signed integer it is -65536, whereas the constant is
// 4294901760. The two do not compare equal as numbers although their 32 bits are the same.
int Colours::withAlpha (const juce::var& colour, const juce::var& alpha)
{
    // The integer conversion keeps the low 32 bits of a 64-bit constant.
    const auto c = (juce::uint32) (juce::int64) colour;
    // Tested before it is scaled, so large or negative values never reach the conversion to an
    // unsigned integer. A NaN fails both comparisons and ends up fully transparent.
    const auto a = (float) (double) alpha;

    juce::uint32 alphaByte = 0;

    // Below 1 the product stays under 256, so the byte cannot spill over in the shift. The factor
    // gives nearly equal steps: 0.003 still yields 0, 0.004 yields 1, and 0.999 already yields
    // 255.
    if (a >= 1.0f)
        alphaByte = 255;
    else if (a > 0.0f)
        alphaByte = (juce::uint32) (a * 255.996f);

    // The old alpha is masked out before the new one is put in; without the mask the two would be
    // merged by the OR.
    return (int) ((alphaByte << 24) | (c & 0x00FFFFFFu));
}
} // namespace ScriptingApi
} // namespace ovra
