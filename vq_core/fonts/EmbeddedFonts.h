#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{
/** The four typefaces carried inside the library: "Oxygen" Regular and Bold (TrueType) and
    "Source Code Pro" Regular and Bold (OpenType).

    Each is made once from its embedded bytes, on first use, and lives until the library unloads.
    JUCE on Linux does not register a typeface made from memory under its family name, and the
    Oxygen files call their family "Oxygen-Sans"; so the embedded faces are handed out as typefaces
    named "Oxygen" and "Source Code Pro" that draw with the embedded outlines. getTypefaceFor
    resolves a font asked for by one of these family names to them, whatever the platform knows. */
namespace EmbeddedFonts
{
enum class Face
{
    OxygenBold,
    OxygenRegular,
    SourceCodeProRegular,
    SourceCodeProBold
};

inline const juce::String oxygenFamily { "Oxygen" };
inline const juce::String sourceCodeProFamily { "Source Code Pro" };

/** The embedded typeface; its family is "Oxygen" or "Source Code Pro", its style "Regular" or
    "Bold". */
juce::Typeface::Ptr getTypeface (Face face);

/** A font of the embedded typeface with JUCE's default metrics (height 14). */
juce::Font getFont (Face face);

/** The same at a height. */
inline juce::Font getFont (Face face, float height) { return getFont (face).withHeight (height); }

/** For a family name of an embedded face: the embedded outlines with the style the flags ask for
    (the bold face for bold, the regular otherwise; neither family has an italic face, so an italic
    style draws upright). Null for any other family. */
juce::Typeface::Ptr getTypefaceFor (const juce::String& familyName, bool bold, bool italic);

/** The same for a font (its typeface name and style flags): what a look-and-feel's
    getTypefaceForFont answers for the embedded families. */
juce::Typeface::Ptr getTypefaceFor (const juce::Font& font);
} // namespace EmbeddedFonts

/** The italic form of a font: "Oxygen" becomes the embedded Oxygen Bold, "Source Code Pro" the
    embedded Source Code Pro Regular, any other family gets the italic flag (bold and underline
    kept). An italic (or oblique) font is returned unchanged. The height is kept. */
juce::Font getItalicVariantOfFont (const juce::Font& font);

/** The bold form: a font whose style name holds the word "Bold" is returned unchanged; "Oxygen"
    becomes the embedded Oxygen Bold and "Source Code Pro" the embedded Source Code Pro Regular (the
    markdown pages draw their bold code runs upright and regular), any other family gets JUCE's bold
    flag. The height is kept. */
juce::Font getBoldVariantOfFont (const juce::Font& font);

/** The plain form: the embedded regular face for the two embedded families, otherwise the font
    with its bold and italic flags cleared (underline kept). The height is kept. */
juce::Font getPlainVariantOfFont (const juce::Font& font);
} // namespace ovra
