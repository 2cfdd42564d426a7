// The preset browser's drawings painted into images and read back: the transparent defaults, the
// background gradient, the row highlight, the tag alphas and the tag-name correction, the dialog
// colours, the two button operations and the delete-mode row layout.
#include "vq_core/fonts/EmbeddedFonts.h"
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"

#include "ui/look_and_feel/PresetBrowserLookAndFeel.h"

#include <gtest/gtest.h>

namespace presetBrowserLafTest
{
using namespace ovra;
using namespace ovra::test;

// Exact comparison with no tolerance, so it suits two drawings made by the same code. It stops at
// the first pixel that differs.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // The sizes must match first: the loops run over a's extent only, so a larger b could
    // otherwise pass with its extra pixels never looked at.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (PresetBrowserLookAndFeel, DefaultsAndTransparentBackgroundsDrawNothing)
{
    DefaultPresetBrowserLookAndFeel laf;
    EXPECT_EQ (laf.backgroundColour.getARGB(), 0x00000000u);
    EXPECT_EQ (laf.highlightColour.getARGB(), 0xffffa700u);
    EXPECT_EQ (laf.favoriteColour.getARGB(), 0xffffa8a8u);
    EXPECT_EQ (laf.columnColour.getARGB(), 0x00000000u);
    EXPECT_EQ (laf.textColour.getARGB(), 0xe6ffffffu);
    EXPECT_EQ (laf.modalBackgroundColour.getARGB(), 0xb3ffffffu);

    juce::Component browser;
    browser.setSize (60, 40);
    // The default background colour has alpha 0, so a gradient derived from it must stay invisible
    // too. Any painted pixel would mean the drawing forced its own alpha.
    auto bg = paintInto (60, 40, [&] (juce::Graphics& g) { laf.drawPresetBrowserBackground (g, &browser); });
    EXPECT_FALSE (anyPainted (bg, bg.getBounds()));

    auto column = paintInto (60, 40, [&] (juce::Graphics& g) { laf.drawPresetBrowserColumnBackground (g, { 0, 0, 60, 40 }, {}); });
    EXPECT_FALSE (anyPainted (column, column.getBounds())) << "the frame keeps the column colour's transparency";

    // An opaque column colour gives the frame alpha 0x19.
    laf.columnColour = juce::Colours::white;
    column = paintInto (60, 40, [&] (juce::Graphics& g) { laf.drawPresetBrowserColumnBackground (g, { 0, 0, 60, 40 }, {}); });
    // 0x19 is 25, a tenth of 255 truncated. The maximum is taken over the whole image because the
    // exact pixels of the outline do not matter here.
    EXPECT_EQ (maxAlpha (column, column.getBounds()), 0x19);
    // The region is the 60 x 40 area less 4 pixels on each side: 60 - 8 = 52 and 40 - 8 = 32.
    // Together with the alpha check above it shows that the paint lies near the edges.
    EXPECT_FALSE (anyPainted (column, { 4, 4, 52, 32 })) << "only the outline";
}

TEST (PresetBrowserLookAndFeel, BackgroundIsAGradientFromTheBrighterColourToTheColour)
{
    PresetBrowserLookAndFeelMethods laf;
    laf.backgroundColour = juce::Colour (0xff336699);

    juce::Component browser;
    browser.setSize (20, 100);
    auto image = paintInto (20, 100, [&] (juce::Graphics& g) { laf.drawPresetBrowserBackground (g, &browser); });

    float h, s, b;
    laf.backgroundColour.getHSB (h, s, b);
    // The expected top keeps hue and saturation and raises brightness by a fifth. For 0xff336699
    // the brightness is 153 / 255 = 0.6, which becomes 0.72, so blue rises from 153 to about 184.
    // The limit of 1 matters only for colours brighter than about 0.83.
    const juce::Colour top (h, s, juce::jmin (1.0f, b * 1.2f), (juce::uint8) 0xff);

    // Blue changes by about 31 over 100 rows, roughly 0.3 a row, so a tolerance of 3 absorbs
    // rounding and the first row's small step into the gradient, yet still tells the two ends
    // apart.
    EXPECT_LE (colourDistance (image.getPixelAt (10, 0), top), 3) << image.getPixelAt (10, 0).toDisplayString (true);
    EXPECT_LE (colourDistance (image.getPixelAt (10, 99), laf.backgroundColour), 3) << image.getPixelAt (10, 99).toDisplayString (true);
    EXPECT_GT (image.getPixelAt (10, 0).getBlue(), image.getPixelAt (10, 99).getBlue());
}

TEST (PresetBrowserLookAndFeel, SelectedRowGetsTheHighlightGradientUnselectedOnlyItsText)
{
    PresetBrowserLookAndFeelMethods laf;
    laf.textColour = juce::Colours::black;

    // The last two flags are selected and delete mode. The 1 is the column index, which decides
    // where the text starts.
    auto selected = paintInto (150, 28, [&] (juce::Graphics& g) { laf.drawPresetBrowserListItem (g, 1, 0, "Row", { 0, 0, 150, 28 }, true, false); });
    // Far right of the row: no text, only the gradient.
    EXPECT_LE (std::abs (selected.getPixelAt (140, 0).getAlpha() - 0x4c), 2);
    // The alpha falls from 0x4c (76, about 0.3) to 0x33 (51, 0.2) down the row. That is 25 levels
    // over 28 rows, nearly one a row, hence the small tolerances at the first and last row.
    EXPECT_LE (std::abs (selected.getPixelAt (140, 27).getAlpha() - 0x33), 3);
    // The alpha is replaced by 0xff so that only the colour is compared, here with the default
    // highlight, which this test leaves unchanged.
    EXPECT_LE (colourDistance (selected.getPixelAt (140, 0).withAlpha ((juce::uint8) 0xff), juce::Colour (0xffffa700)), 2);

    auto plain = paintInto (150, 28, [&] (juce::Graphics& g) { laf.drawPresetBrowserListItem (g, 1, 0, "Row", { 0, 0, 150, 28 }, false, false); });
    // Column 1 starts its text at x 10. The three checks cover 0 to 10, 10 to 50 and 60 to 150;
    // the gap from 50 to 60 leaves room for differences in the width of the glyphs.
    EXPECT_FALSE (anyPainted (plain, { 0, 0, 10, 28 })) << "left of the text";
    EXPECT_TRUE (anyPainted (plain, { 10, 0, 40, 28 })) << "the text";
    EXPECT_FALSE (anyPainted (plain, { 60, 0, 90, 28 })) << "right of the text";

    // The preset column starts its text at 36, leaving the heart's room.
    auto preset = paintInto (150, 28, [&] (juce::Graphics& g) { laf.drawPresetBrowserListItem (g, 2, 0, "Row", { 0, 0, 150, 28 }, false, false); });
    EXPECT_FALSE (anyPainted (preset, { 0, 0, 36, 28 }));
    EXPECT_TRUE (anyPainted (preset, { 36, 0, 30, 28 }));
}

TEST (PresetBrowserLookAndFeel, TheDefaultLookDrawsUnselectedNamesLightOnTheDarkBrowser)
{
    // The browser's default background under a row that is not selected: the text's brightest
    // pixel stands well apart from it.
    DefaultPresetBrowserLookAndFeel laf;
    // A fixed face and size keep the result independent of whichever font the look would otherwise
    // hold; thin or small glyphs might have no fully covered pixel.
    laf.font = ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::OxygenRegular, 16.0f);
    auto row = paintInto (150, 28, [&] (juce::Graphics& g)
    {
        // The fill is opaque, so the pixels read back are the text already blended with the
        // browser's grey and not premultiplied text alone.
        g.fillAll (juce::Colour (0xff222222));
        laf.drawPresetBrowserListItem (g, 1, 0, "Row", { 0, 0, 150, 28 }, false, false);
    });

    float brightest = 0.0f;
    for (int y = 0; y < 28; ++y)
        for (int x = 10; x < 60; ++x)
            brightest = juce::jmax (brightest, row.getPixelAt (x, y).getPerceivedBrightness());

    // The grey alone reads about 0.13 (34 / 255). White at alpha 0xe6 over it gives about 0.9 +
    // 0.1 x 0.13 = 0.91 where a glyph covers the whole pixel, so 0.7 separates light text from
    // dark text or none.
    EXPECT_GT (brightest, 0.7f);
}

TEST (PresetBrowserLookAndFeel, DeleteModeRowKeepsTheMarkInTheRightSquareAndTheTextLeftOfIt)
{
    PresetBrowserLookAndFeelMethods laf;
    laf.textColour = juce::Colours::black;

    // A 150 x 28 bank row: the column hands over 150 x 26.
    const juce::String longName ("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    // The name is far wider than the row on purpose: a short one would leave the strip before the
    // mark empty even if the text were not limited.
    auto image = paintInto (150, 28, [&] (juce::Graphics& g) { laf.drawPresetBrowserListItem (g, 1, 0, longName, { 0, 0, 150, 26 }, false, true); });

    // The mark's square is as wide as the row is high, 26, and sits at the right end: 150 - 26 =
    // 124. The text area stops 10 pixels before it, at 114.
    EXPECT_TRUE (anyPainted (image, { 124, 0, 26, 26 })) << "the mark";
    EXPECT_FALSE (anyPainted (image, { 124, 0, 3, 26 })) << "the mark's inset";
    EXPECT_FALSE (anyPainted (image, { 147, 0, 3, 26 }));
    EXPECT_FALSE (anyPainted (image, { 114, 0, 10, 26 })) << "text must end at x 114";
    EXPECT_TRUE (anyPainted (image, { 10, 0, 104, 26 }));

    // The mark is white at alpha 0xe6, whatever the text colour.
    const auto centre = image.getPixelAt (137, 13);
    // The point is the middle of the square: 124 + 13 = 137 across and 13 down.
    EXPECT_EQ (centre.getAlpha(), 0xe6);
    EXPECT_GE (centre.getRed(), 0xfc) << "premultiplied storage rounds";
}

TEST (PresetBrowserLookAndFeel, TagFillAlphaFollowsActiveAndBlinking)
{
    PresetBrowserLookAndFeelMethods laf;

    // The expected bytes are 0.1 x 255 = 25.5, cut to 25; 0.3 x 255 = 76.5, cut to 76; 0.4 x 255 =
    // 102; and 0.6 x 255 = 153. Rounding instead of truncating would break the first two.
    struct Case
    {
        bool blinking, active;
        int alpha;
    };

    // (active ? 0.4 : 0.1) + (blinking ? 0.2 : 0), truncated to a byte.
    for (const auto& c : { Case { false, false, 25 }, Case { true, false, 76 }, Case { false, true, 102 }, Case { true, true, 153 } })
    {
        // No text, so the fill shows alone (its outline lies over the edge pixels).
        auto image = paintInto (60, 24, [&] (juce::Graphics& g) { laf.drawPresetBrowserTag (g, c.blinking, c.active, false, {}, { 0, 0, 60, 24 }); });
        EXPECT_EQ (image.getPixelAt (30, 12).getAlpha(), c.alpha) << c.blinking << c.active;
        EXPECT_LT (image.getPixelAt (30, 0).getAlpha(), c.alpha) << "reduced by 1: only the outline's soft edge";
    }
}

TEST (PresetBrowserLookAndFeel, OnlyTheExactMisspeltTagNameIsCorrected)
{
    PresetBrowserLookAndFeelMethods laf;
    auto tag = [&] (const juce::String& name)
    { return paintInto (120, 24, [&] (juce::Graphics& g) { laf.drawPresetBrowserTag (g, false, true, true, name, { 0, 0, 120, 24 }); }); };

    EXPECT_TRUE (sameImage (tag ("Agressive"), tag ("Aggressive")));
    // This and the next check belong together: the lower-case misspelling must turn neither into
    // the capitalised correct name nor into the lower-case one.
    EXPECT_FALSE (sameImage (tag ("agressive"), tag ("Aggressive")));
    EXPECT_FALSE (sameImage (tag ("agressive"), tag ("aggressive"))) << "other spellings are shown as stored";
    // Asks the name lookup directly, without drawing, that a match in other letter case is left
    // alone.
    EXPECT_EQ (PresetBrowserLookAndFeelMethods::getShownTagName ("AGRESSIVE"), "AGRESSIVE");
}

TEST (PresetBrowserLookAndFeel, DialogFillsItsClipAndTheGrownDialogArea)
{
    PresetBrowserLookAndFeelMethods laf;
    auto image = paintInto (300, 240, [&] (juce::Graphics& g)
                            { laf.drawPresetBrowserDialog (g, { 100, 100, 100, 40 }, { 110, 150, 80, 20 }, {}, {}); });

    // Images store premultiplied colours: 0xb3ffffff reads back as 0xb3fdfdfd.
    EXPECT_LE (colourDistance (image.getPixelAt (5, 5), juce::Colour (0xb3ffffff)), 2) << "the backdrop";
    EXPECT_LE (colourDistance (image.getPixelAt (55, 120), juce::Colour (0xb3ffffff)), 2) << "outside the grown area";
    // The first point is the middle of the label area (110 + 40, 150 + 10). The second is 5 pixels
    // above that area, so the two differ only if the label has a drawing of its own.
    EXPECT_NE (image.getPixelAt (150, 160), image.getPixelAt (150, 145)) << "the label area";

    // Without the backdrop the grown dialog area reads its own colour.
    laf.modalBackgroundColour = juce::Colours::transparentBlack;
    auto box = paintInto (300, 240, [&] (juce::Graphics& g) { laf.drawPresetBrowserDialog (g, { 100, 100, 100, 40 }, {}, {}, {}); });
    // The dialog was given at 100, 100, so paint at 65, 65 shows that it grew by at least 35 to
    // the left and upwards. The next check keeps the left edge from going beyond x 59.
    EXPECT_LE (colourDistance (box.getPixelAt (65, 65), juce::Colour (0xfa212121)), 1) << box.getPixelAt (65, 65).toDisplayString (true);
    EXPECT_FALSE (anyPainted (box, { 0, 0, 59, 240 }));
    // The backdrop is needed again, as the degenerate case below is judged by a backdrop pixel.
    laf.modalBackgroundColour = juce::Colour (0xb3ffffff);

    // A degenerate dialog still draws without fault: negative sizes grow to nothing.
    auto degenerate = paintInto (40, 40, [&] (juce::Graphics& g)
                                 { laf.drawPresetBrowserDialog (g, { 10, 10, -500, -500 }, { 0, 0, -5, 0 }, "T", "x"); });
    EXPECT_LE (colourDistance (degenerate.getPixelAt (39, 39), juce::Colour (0xb3ffffff)), 2);
}

TEST (PresetBrowserLookAndFeel, ButtonsShowTheHighlightWhenToggledOnOrHovered)
{
    // Declared before the button, so it is destroyed after it. JUCE needs a look-and-feel to
    // outlive the components that use it, also when a failed ASSERT leaves the test before the
    // reset at its end.
    DefaultPresetBrowserLookAndFeel laf;
    juce::TextButton button ("Edit Tags");
    button.setSize (80, 24);
    button.setLookAndFeel (&laf);

    auto background = [&] (bool over)
    { return paintInto (80, 24, [&] (juce::Graphics& g) { laf.drawButtonBackground (g, button, juce::Colours::red, over, false); }); };

    // Hovering alone adds nothing here, because the hover box comes from drawButtonText, checked
    // further down. The red passed in would show if it were used for the fill.
    EXPECT_FALSE (anyPainted (background (true), { 0, 0, 80, 24 })) << "untoggled: nothing";

    button.setToggleState (true, juce::dontSendNotification);
    const auto on = background (false);
    EXPECT_EQ (on.getPixelAt (40, 12).getAlpha(), 0x19) << "toggled on, mouse away";
    EXPECT_FALSE (anyPainted (on, { 0, 0, 2, 24 }));

    // Text: full strength when toggled on or hovered, 179 otherwise; a press moves it down.
    auto text = [&] (bool over, bool down)
    { return paintInto (80, 24, [&] (juce::Graphics& g) { laf.drawButtonText (g, button, over, down); }); };
    EXPECT_EQ (maxAlpha (text (false, false), { 0, 0, 80, 24 }), 255);

    button.setToggleState (false, juce::dontSendNotification);
    // 179 is about 0.7 of 255. The button has to be toggled off first, since the toggled state
    // gives full strength without hovering.
    EXPECT_EQ (maxAlpha (text (false, false), { 0, 0, 80, 24 }), 179);
    const auto up = text (false, false);
    const auto down = text (false, true);
    // The pressed text is the same picture one row lower, so row y is compared with y + 1. The
    // loop ends at 22 because row 23 is the last of the 24.
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ (up.getPixelAt (x, y), down.getPixelAt (x, y + 1)) << x << "," << y;

    const auto hover = text (true, false);
    // The point lies near the corner, away from the centred text, so it reads the box alone.
    EXPECT_EQ (hover.getPixelAt (5, 3).getAlpha(), 0x19) << "the hover box";
    EXPECT_EQ (maxAlpha (hover, { 0, 0, 80, 24 }), 255);

    button.setLookAndFeel (nullptr);
}

TEST (PresetBrowserLookAndFeel, SearchBarFramesTheAreaAndFitsTheIconIntoItsFixedBox)
{
    PresetBrowserLookAndFeelMethods laf;
    auto image = paintInto (200, 30, [&] (juce::Graphics& g) { laf.drawPresetBrowserSearchBar (g, { 0, 0, 200, 30 }); });

    EXPECT_TRUE (anyPainted (image, { 6, 5, 18, 18 })) << "the icon";
    // The region starts just right of the icon box, which ends at x 6 + 18 = 24, and stays 3
    // pixels clear of the top and bottom and 5 of the right edge, where the frame runs.
    EXPECT_FALSE (anyPainted (image, { 25, 3, 170, 24 })) << "inside the frame, right of the icon";
    EXPECT_FALSE (anyPainted (image, { 3, 24, 20, 4 })) << "below the icon box";
    EXPECT_TRUE (anyPainted (image, { 100, 0, 1, 3 })) << "the frame";

    // The icon is turned by pi: its ring sits in the upper left of the box, the handle lower right.
    EXPECT_TRUE (anyPainted (image, { 6, 5, 9, 9 }));
    EXPECT_TRUE (anyPainted (image, { 18, 17, 5, 5 }));
}
} // namespace presetBrowserLafTest
