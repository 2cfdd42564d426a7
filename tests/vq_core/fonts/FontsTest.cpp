/*
 * Checks how the main controller turns font names into fonts, and how the plain, italic and bold
 * variants of a font are derived. Tests with custom fonts build a "CustomFonts" tree from a font
 * file on disk, hand it to restoreCustomFonts and then ask for fonts by name. Where the face
 * matters, it is compared by typeface pointer, or by drawing when the reference was loaded from a
 * file. The last test is separate and covers the documentation identifiers.
 */
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "vq_core/fonts/DocumentationIds.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <gtest/gtest.h>

using namespace ovra;
using namespace ovra::test;

namespace
{
// The tests read these files from the installed font package, so they depend on this folder
// existing on the machine.
const juce::File oxygenFolder ("/usr/share/fonts/truetype/oxygen");

juce::MemoryBlock fileBytes (const juce::String& name)
{
    // The result of the load is not looked at: a missing file leaves the block empty, which the
    // fixture's SetUp turns into a failure for the monospace file.
    juce::MemoryBlock data;
    oxygenFolder.getChildFile (name).loadFileAsData (data);
    return data;
}

/** A "CustomFonts" child; an empty MemoryBlock stands for a "Data" that is not binary. */
juce::ValueTree fontChild (const juce::MemoryBlock& data, const juce::String& id)
{
    juce::ValueTree c ("Font");
    // Callers pass {} as data to get a child whose "Data" is a string, the case in which loading
    // has to stop.
    if (data.isEmpty())
        c.setProperty ("Data", "not a block", nullptr);
    else
        c.setProperty ("Data", juce::var (data), nullptr);
    // Set even when the id is empty, so an entry without a usable id still carries the property.
    c.setProperty ("FontId", id, nullptr);
    return c;
}

// The width depends on both face and height, so fonts must be brought to the same height before
// their widths are compared.
float widthOf (const juce::Font& f) { return f.getStringWidthFloat ("Hamburgefonstiv 0123"); }

/** The same outlines at the same height: the glyphs come from the same face. */
bool drawsLike (const juce::Font& font, const juce::Font& reference)
{
    // A typeface's outline does not depend on the font's height, so the bounds compare the faces
    // and the width adds the height. The comparison is exact, without a tolerance, because the
    // same face at the same height gives the same numbers.
    juce::Path a, b;
    font.getTypefacePtr()->getOutlineForGlyph ('R', a);
    reference.getTypefacePtr()->getOutlineForGlyph ('R', b);
    return a.getBounds() == b.getBounds() && widthOf (font) == widthOf (reference);
}

// Each test gets a fresh fixture and with it a new controller, so custom typefaces and a changed
// global font do not carry over to the next test.
class FontsTest : public ::testing::Test
{
protected:
    TestMainController mc;
    const juce::MemoryBlock mono = fileBytes ("OxygenMono-Regular.ttf");

    // A fatal failure in SetUp keeps the test body from running, so a missing package is reported
    // once with its remedy and not as a series of odd font mismatches.
    void SetUp() override { ASSERT_FALSE (mono.isEmpty()) << "fonts-oxygen is missing: run scripts/setup"; }
};
} // namespace

TEST_F (FontsTest, EmbeddedFamiliesDrawWithTheEmbeddedFacesWhenAskedForByName)
{
    const auto regularFile = fileBytes ("Oxygen-Sans.ttf");
    const auto boldFile = fileBytes ("Oxygen-Sans-Bold.ttf");
    // References made directly from the font files, without the controller's name lookup. They are
    // brought to 14 points below to match the fonts under test.
    const juce::Font fileRegular (juce::Typeface::createSystemTypefaceFor (regularFile.getData(), regularFile.getSize()));
    const juce::Font fileBold (juce::Typeface::createSystemTypefaceFor (boldFile.getData(), boldFile.getSize()));

    const auto regular = mc.getFontFromString ("Oxygen", 14.0f);
    EXPECT_EQ (regular.getTypefaceName(), "Oxygen");
    EXPECT_FALSE (regular.isBold());
    EXPECT_TRUE (drawsLike (regular, fileRegular.withHeight (14.0f)));

    // The suffix is split off: "Oxygen Bold" becomes the family "Oxygen" with the bold flag.
    const auto bold = mc.getFontFromString ("Oxygen Bold", 14.0f);
    EXPECT_EQ (bold.getTypefaceName(), "Oxygen");
    EXPECT_TRUE (bold.isBold());
    EXPECT_FALSE (bold.isItalic());
    EXPECT_TRUE (drawsLike (bold, fileBold.withHeight (14.0f)));
    // Shows that drawsLike can tell the two faces apart; without this, the positive checks would
    // prove little.
    EXPECT_FALSE (drawsLike (bold, regular));

    // Both flags, and still the embedded (bold) outlines: the family has no italic face.
    const auto both = mc.getFontFromString ("Oxygen Italic Bold", 14.0f);
    EXPECT_TRUE (both.isBold() && both.isItalic());
    EXPECT_TRUE (drawsLike (both, fileBold.withHeight (14.0f)));

    const auto code = mc.getFontFromString ("Source Code Pro", 12.0f);
    EXPECT_EQ (code.getTypefacePtr()->getName(), "Source Code Pro");
    EXPECT_FLOAT_EQ (code.getStringWidthFloat ("iiii"), code.getStringWidthFloat ("MMMM")); // monospaced
}

TEST_F (FontsTest, NamesResolveThroughTheRegistryAndTheStyleSuffixes)
{
    juce::ValueTree fonts ("CustomFonts");
    // The monospace face is registered under a name that the suffix rules would otherwise read as
    // the family "Oxygen" in bold, so the two ways of resolving it give visibly different results.
    fonts.appendChild (fontChild (mono, "Oxygen Bold"), nullptr);
    mc.restoreCustomFonts (fonts);
    ASSERT_EQ (mc.getNumCustomTypefaces(), 1);

    // An id that names the entry wins over the suffix rules: no style flags.
    const auto custom = mc.getFontFromString ("Oxygen Bold", 20.0f);
    EXPECT_EQ (custom.getTypefacePtr(), mc.getTypefaceByName ("Oxygen Bold"));
    EXPECT_FALSE (custom.isBold());
    EXPECT_FLOAT_EQ (custom.getHeight(), 20.0f);

    // Either order sets both flags on the base family; an unknown family keeps its name.
    for (auto name : { "Nowhere Sans Bold Italic", "Nowhere Sans Italic Bold" })
    {
        // The height is checked along with the flags, because it has to survive the splitting of
        // the name.
        const auto f = mc.getFontFromString (name, 16.0f);
        EXPECT_EQ (f.getTypefaceName(), "Nowhere Sans") << name;
        EXPECT_TRUE (f.isBold() && f.isItalic()) << name;
        EXPECT_FLOAT_EQ (f.getHeight(), 16.0f);
        EXPECT_NE (f.getTypefacePtr(), nullptr); // the platform substitutes a face
    }

    // "Default" is the global font at its own height.
    const auto d = mc.getFontFromString ("Default", 40.0f);
    // The requested 40 is ignored: the global font comes back at 13.
    EXPECT_EQ (d, mc.getGlobalFont());
    EXPECT_FLOAT_EQ (d.getHeight(), 13.0f);
    EXPECT_EQ (d.getTypefaceName(), "Oxygen");

    // Heights are limited to the range 0.1 to 10000: 0.01 is raised to the lower end and 20000 is
    // cut to the upper one.
    EXPECT_FLOAT_EQ (mc.getFontFromString ("Oxygen", 0.01f).getHeight(), 0.1f);
    EXPECT_FLOAT_EQ (mc.getFontFromString ("Oxygen", 20000.0f).getHeight(), 10000.0f);
}

TEST_F (FontsTest, AnEntryWithoutIdIsFoundOnlyByItsTypefacesOwnName)
{
    juce::ValueTree fonts ("CustomFonts");
    // Both children hold the same font data, so what distinguishes the entries is the id: this one
    // has none and is known by the name stored in the font, the next one by "Code".
    fonts.appendChild (fontChild (mono, {}), nullptr);
    fonts.appendChild (fontChild (mono, "Code"), nullptr);
    mc.restoreCustomFonts (fonts);
    ASSERT_EQ (mc.getNumCustomTypefaces(), 2);

    auto ownName = mc.getTypefaceByName ("Oxygen Mono");
    ASSERT_NE (ownName, nullptr);
    // The same data loaded twice gives two typefaces, so the lookup by the font's own name must
    // pick the entry without an id and not the one called "Code".
    EXPECT_NE (ownName, mc.getTypefaceByName ("Code"));
    EXPECT_EQ (mc.getFontFromString ("Oxygen Mono", 15.0f).getTypefacePtr(), ownName);

    // Found in the suffix step, so the flag applies to it.
    const auto bold = mc.getFontFromString ("Oxygen Mono Bold", 15.0f);
    EXPECT_EQ (bold.getTypefaceName(), "Oxygen Mono");
    EXPECT_TRUE (bold.isBold());

    juce::StringArray names;
    mc.getAllFontNames (names);
    // Called twice on the same array on purpose: names that are already in it must not be added
    // again.
    mc.getAllFontNames (names);
    // Compares contents and order: one name per custom entry, in the order of the tree, and no
    // embedded families.
    EXPECT_EQ (names, juce::StringArray ({ "Oxygen Mono", "Code" }));
}

TEST_F (FontsTest, LoadingStopsAtAChildWithoutBinaryData)
{
    juce::ValueTree fonts ("CustomFonts");
    fonts.appendChild (fontChild (mono, "First"), nullptr);
    fonts.appendChild (fontChild ({}, "Broken"), nullptr);
    fonts.appendChild (fontChild (mono, "Third"), nullptr);
    mc.restoreCustomFonts (fonts);

    // "Third" has valid data but comes after the broken child. Loading ends there instead of
    // skipping it, while "First" stays registered.
    EXPECT_EQ (mc.getNumCustomTypefaces(), 1);
    EXPECT_NE (mc.getTypefaceByName ("First"), nullptr);
    EXPECT_EQ (mc.getTypefaceByName ("Third"), nullptr);
    // ValueTree equality means the same underlying tree, not equal contents. The controller
    // therefore keeps the tree it was given, including the children it did not load.
    EXPECT_EQ (mc.getCustomFontTree(), fonts);
}

TEST_F (FontsTest, EmphasisVariantsSwitchEmbeddedFacesAndOtherFamiliesByFlag)
{
    using EmbeddedFonts::Face;
    const auto oxygenBold = EmbeddedFonts::getFont (Face::OxygenBold).withHeight (17.0f);

    const auto plain = getPlainVariantOfFont (oxygenBold);
    // Embedded families change emphasis by switching to another face, so the typeface pointer is
    // compared here and not a style flag.
    EXPECT_EQ (plain.getTypefacePtr(), EmbeddedFonts::getTypeface (Face::OxygenRegular));
    EXPECT_FLOAT_EQ (plain.getHeight(), 17.0f);

    const auto italic = getItalicVariantOfFont (EmbeddedFonts::getFont (Face::OxygenRegular).withHeight (11.0f));
    // The embedded family has no italic face, so the bold one stands in for emphasis.
    EXPECT_EQ (italic.getTypefacePtr(), EmbeddedFonts::getTypeface (Face::OxygenBold));
    EXPECT_FLOAT_EQ (italic.getHeight(), 11.0f);

    const auto code = EmbeddedFonts::getFont (Face::SourceCodeProBold).withHeight (12.0f);
    // For the embedded monospace family both variants lead to the regular face, even when starting
    // from bold.
    EXPECT_EQ (getItalicVariantOfFont (code).getTypefacePtr(), EmbeddedFonts::getTypeface (Face::SourceCodeProRegular));
    EXPECT_EQ (getPlainVariantOfFont (code).getTypefacePtr(), EmbeddedFonts::getTypeface (Face::SourceCodeProRegular));

    const juce::Font other ("Nowhere Sans", 15.0f, juce::Font::bold | juce::Font::underlined);
    // Outside the embedded families italic is added as a flag, and bold and underline stay.
    // Applying it a second time changes nothing.
    const auto otherItalic = getItalicVariantOfFont (other);
    EXPECT_TRUE (otherItalic.isItalic() && otherItalic.isBold() && otherItalic.isUnderlined());
    EXPECT_EQ (getItalicVariantOfFont (otherItalic), otherItalic);

    const auto otherPlain = getPlainVariantOfFont (otherItalic);
    // Plain removes bold and italic only; the underline and the height are kept.
    EXPECT_FALSE (otherPlain.isItalic() || otherPlain.isBold());
    EXPECT_TRUE (otherPlain.isUnderlined());
    EXPECT_FLOAT_EQ (otherPlain.getHeight(), 15.0f);
}

TEST_F (FontsTest, BoldVariantKeepsBoldStylesAndSwitchesEmbeddedFaces)
{
    using EmbeddedFonts::Face;

    // A style holding the word "Bold" is already bold, whatever else it says.
    const auto boldItalic = juce::Font ("Nowhere Sans", 12.0f, juce::Font::bold | juce::Font::italic);
    // Makes sure the style text really holds the word that the rule looks for; otherwise the next
    // check would not test that rule.
    ASSERT_EQ (boldItalic.getTypefaceStyle(), "Bold Italic");
    EXPECT_EQ (getBoldVariantOfFont (boldItalic), boldItalic);

    const auto oxygen = getBoldVariantOfFont (EmbeddedFonts::getFont (Face::OxygenRegular).withHeight (20.0f));
    // The face is switched and the height of the original font is carried over.
    EXPECT_EQ (oxygen.getTypefacePtr(), EmbeddedFonts::getTypeface (Face::OxygenBold));
    EXPECT_FLOAT_EQ (oxygen.getHeight(), 20.0f);

    // Code runs stay on the regular monospace face, also when they already were regular; the
    // embedded bold monospace face says "Bold" and is kept.
    const auto code = getBoldVariantOfFont (EmbeddedFonts::getFont (Face::SourceCodeProRegular).withHeight (13.0f));
    EXPECT_EQ (code.getTypefacePtr(), EmbeddedFonts::getTypeface (Face::SourceCodeProRegular));
    EXPECT_FLOAT_EQ (code.getHeight(), 13.0f);
    const auto boldCode = EmbeddedFonts::getFont (Face::SourceCodeProBold).withHeight (13.0f);
    EXPECT_EQ (getBoldVariantOfFont (boldCode).getTypefacePtr(), EmbeddedFonts::getTypeface (Face::SourceCodeProBold));

    const juce::Font other ("Nowhere Sans", 15.0f, juce::Font::underlined);
    const auto otherBold = getBoldVariantOfFont (other);
    EXPECT_TRUE (otherBold.isBold() && otherBold.isUnderlined());
    EXPECT_EQ (otherBold.getTypefaceName(), "Nowhere Sans");
    EXPECT_FLOAT_EQ (otherBold.getHeight(), 15.0f);

    // "SemiBold" is not the word "Bold".
    auto semi = other;
    // Applied to a copy, so the underlined font above keeps its style. The result must differ from
    // "SemiBold", which shows that the font was not returned unchanged as already bold.
    semi.setTypefaceStyle ("SemiBold");
    EXPECT_NE (getBoldVariantOfFont (semi).getTypefaceStyle(), "SemiBold");
}

TEST_F (FontsTest, GlobalFontFollowsSetGlobalFont)
{
    mc.setGlobalFont ("Source Code Pro");
    EXPECT_EQ (mc.getGlobalFont().getTypefaceName(), "Source Code Pro");
    // A named global font gets a height of 14, while the default one restored below has 13, so the
    // height changes along with the family.
    EXPECT_FLOAT_EQ (mc.getGlobalFont().getHeight(), 14.0f);

    mc.setGlobalFont ({});
    EXPECT_EQ (mc.getGlobalFont().getTypefacePtr(), EmbeddedFonts::getTypeface (EmbeddedFonts::Face::OxygenRegular));
    EXPECT_FLOAT_EQ (mc.getGlobalFont().getHeight(), 13.0f);
}

TEST (DocumentationIds, NameTheDocumentationRecordsProperties)
{
    // Each identifier is paired with the exact text expected of it, so renaming a property here or
    // in DocumentationIds shows up as a mismatch.
    const std::pair<juce::Identifier, const char*> ids[] = { { DocumentationIds::URL, "URL" },
                                                             { DocumentationIds::LinkType, "LinkType" },
                                                             { DocumentationIds::Content, "Content" },
                                                             { DocumentationIds::Data, "Data" },
                                                             { DocumentationIds::FilePath, "FilePath" } };
    for (const auto& [id, text] : ids)
    {
        EXPECT_EQ (id.toString(), text);
        EXPECT_EQ (id, juce::Identifier (text)) << "pooled: the same identifier as one made from the text";
    }
}
