/*
 * Turns the embedded font bytes into typefaces with fixed family and style names, and picks
 * italic, bold and plain variants of fonts. Four raw faces are created on first use and wrapped in
 * eight named ones, which the getTypeface and getTypefaceFor functions hand out from one shared
 * table. The variant functions first try the embedded families and otherwise fall back to JUCE's
 * own style flags.
 */
#include "vq_core/fonts/EmbeddedFonts.h"

#include <optional>

namespace ovra
{
namespace embedded_fonts
{
// The arrays are declared without a bound, so sizeof cannot be used on them here and each needs
// its separate size.
extern const unsigned char oxygenBold[];
extern const std::size_t oxygenBoldSize;
extern const unsigned char oxygenRegular[];
extern const std::size_t oxygenRegularSize;
extern const unsigned char sourceCodeProRegular[];
extern const std::size_t sourceCodeProRegularSize;
extern const unsigned char sourceCodeProBold[];
extern const std::size_t sourceCodeProBoldSize;
} // namespace embedded_fonts

namespace
{
/** A typeface under our own family and style names that draws with another typeface's glyphs. */
class NamedTypeface : public juce::Typeface
{
public:
    NamedTypeface (juce::Typeface::Ptr source, const juce::String& family, const juce::String& styleName)
        : juce::Typeface (family, styleName), inner (std::move (source))
    {
    }

    float getAscent() const override { return inner->getAscent(); }
    float getDescent() const override { return inner->getDescent(); }
    float getHeightToPointsFactor() const override { return inner->getHeightToPointsFactor(); }
    float getStringWidth (const juce::String& text) override { return inner->getStringWidth (text); }

    // Glyph numbers have a meaning only within the typeface that issued them, so positions,
    // outlines and edge tables must all come from the same inner face.
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        inner->getGlyphPositions (text, glyphs, xOffsets);
    }

    bool getOutlineForGlyph (int glyph, juce::Path& path) override { return inner->getOutlineForGlyph (glyph, path); }

    juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& t, float height) override
    {
        return inner->getEdgeTableForGlyph (glyph, t, height);
    }

    bool isHinted() const override { return inner->isHinted(); }

private:
    // Must not be null, as the overrides forward to it. The counted reference keeps the raw face
    // alive after the table's constructor has dropped its own.
    const juce::Typeface::Ptr inner;
};

/** Every embedded face once with each of the four style names, made on first use. */
struct EmbeddedFaces
{
    static EmbeddedFaces& get()
    {
        static EmbeddedFaces faces;
        return faces;
    }

    // [family][bold][italic]: family 0 Oxygen, 1 Source Code Pro.
    juce::Typeface::Ptr styled[2][2][2];

private:
    EmbeddedFaces()
    {
        using namespace embedded_fonts;
        const juce::Typeface::Ptr raw[2][2] = {
            { create (oxygenRegular, oxygenRegularSize), create (oxygenBold, oxygenBoldSize) },
            { create (sourceCodeProRegular, sourceCodeProRegularSize), create (sourceCodeProBold, sourceCodeProBoldSize) }
        };
        const juce::String families[2] = { EmbeddedFonts::oxygenFamily, EmbeddedFonts::sourceCodeProFamily };
        const char* styles[2][2] = { { "Regular", "Italic" }, { "Bold", "Bold Italic" } };

        // The italic index changes only the style name: styled[0][1][1] is named "Bold Italic" but
        // draws with raw[0][1], the upright Oxygen Bold, which it shares with styled[0][1][0].
        for (int f = 0; f < 2; ++f)
            for (int b = 0; b < 2; ++b)
                for (int i = 0; i < 2; ++i)
                    styled[f][b][i] = new NamedTypeface (raw[f][b], families[f], styles[b][i]);
    }

    static juce::Typeface::Ptr create (const unsigned char* data, std::size_t size)
    {
        auto face = juce::Typeface::createSystemTypefaceFor (data, size);
        jassert (face != nullptr);
        return face;
    }
};

// The index is the first subscript of EmbeddedFaces::styled, so the order here must match raw and
// families there. The name must match exactly; -1 stands for any other family.
int familyIndex (const juce::String& familyName)
{
    if (familyName == EmbeddedFonts::oxygenFamily)
        return 0;
    if (familyName == EmbeddedFonts::sourceCodeProFamily)
        return 1;
    return -1;
}

bool isItalicStyle (const juce::Font& font)
{
    const auto style = font.getTypefaceStyle();
    return style.contains ("Italic") || style.contains ("Oblique");
}
} // namespace

namespace EmbeddedFonts
{
juce::Typeface::Ptr getTypeface (Face face)
{
    auto& faces = EmbeddedFaces::get();

    switch (face)
    {
        case Face::OxygenBold: return faces.styled[0][1][0];
        case Face::OxygenRegular: return faces.styled[0][0][0];
        case Face::SourceCodeProRegular: return faces.styled[1][0][0];
        case Face::SourceCodeProBold: return faces.styled[1][1][0];
    }

    // Reached only by a value outside the four enumerators.
    return nullptr;
}

juce::Font getFont (Face face) { return juce::Font (getTypeface (face)); }

juce::Typeface::Ptr getTypefaceFor (const juce::String& familyName, bool bold, bool italic)
{
    const auto f = familyIndex (familyName);
    // The family is tested first, so a foreign name does not cause the embedded faces to be made.
    // "Source Code Pro" in bold gives f = 1 and styled[1][1][0].
    return f < 0 ? nullptr : EmbeddedFaces::get().styled[f][bold ? 1 : 0][italic ? 1 : 0];
}

juce::Typeface::Ptr getTypefaceFor (const juce::Font& font)
{
    return getTypefaceFor (font.getTypefaceName(), font.isBold(), font.isItalic());
}
} // namespace EmbeddedFonts

namespace
{
/** For a font of an embedded family (a name beginning "Oxygen" or "Source"), the embedded face
    the variant uses at the font's height; nothing for any other family. */
std::optional<juce::Font> embeddedVariant (const juce::Font& font, EmbeddedFonts::Face oxygen, EmbeddedFonts::Face source)
{
    const auto name = font.getTypefaceName();

    // The prefix test is wider than familyIndex: "Oxygen-Sans" gets an embedded variant here,
    // while getTypefaceFor answers null for it. The new font starts at JUCE's default height, so
    // the height must be copied; other settings such as underline are not carried over.
    if (name.startsWith ("Oxygen"))
        return EmbeddedFonts::getFont (oxygen).withHeight (font.getHeight());

    if (name.startsWith ("Source"))
        return EmbeddedFonts::getFont (source).withHeight (font.getHeight());

    return std::nullopt;
}
} // namespace

juce::Font getItalicVariantOfFont (const juce::Font& font)
{
    // An embedded result is styled "Bold" or "Regular", so a second call does not stop here but
    // arrives at the same face again.
    if (isItalicStyle (font))
        return font;

    using EmbeddedFonts::Face;
    return embeddedVariant (font, Face::OxygenBold, Face::SourceCodeProRegular).value_or (font.italicised());
}

juce::Font getBoldVariantOfFont (const juce::Font& font)
{
    // The whole word: "SemiBold" or "Boldface" are no bold style of their own here.
    if (juce::StringArray::fromTokens (font.getTypefaceStyle(), " ", "").contains ("Bold"))
        return font;

    using EmbeddedFonts::Face;
    // A Source Code Pro font already styled "Bold" or "Bold Italic" has returned above and keeps
    // its face; only its other styles become the regular one.
    return embeddedVariant (font, Face::OxygenBold, Face::SourceCodeProRegular).value_or (font.boldened());
}

juce::Font getPlainVariantOfFont (const juce::Font& font)
{
    using EmbeddedFonts::Face;

    // There is no early return for a font that is already plain: a matching family name is enough
    // to switch it to the embedded face.
    if (auto embedded = embeddedVariant (font, Face::OxygenRegular, Face::SourceCodeProRegular))
        return *embedded;

    auto plain = font;

    if (font.getTypefaceStyle().contains ("Bold") || font.isItalic())
    {
        plain.setBold (false);
        plain.setItalic (false);
    }

    return plain;
}
} // namespace ovra
