// Filmstrip knobs and toggles, and the black text buttons, painted into images: every frame of a
// strip has its own colour, so the pixel at the origin tells which frame was drawn.
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"

#include "ui/look_and_feel/BlackTextButtonLookAndFeel.h"
#include "ui/look_and_feel/FilmstripLookAndFeel.h"

namespace FilmstripLookAndFeelTest
{
using namespace ovra;
using ovra::test::paintInto;

// Hues are k / 7 of the colour circle, so k from 0 to 6 gives seven distinct colours. Frame 7
// would wrap round to the red of frame 0, so a strip tested by colour can hold at most seven
// frames.
juce::Colour frameColour (int k) { return juce::Colour::fromHSV ((float) k / 7.0f, 1.0f, 1.0f, 1.0f); }

/** A strip of frames of w x h, frame k filled with frameColour (k), stacked or side by side. */
juce::Image makeStrip (int frames, int w, int h, bool vertical)
{
    // The strip grows along one axis: seven 20 x 20 frames make 20 x 140 stacked or 140 x 20 side
    // by side.
    return paintInto (vertical ? w : w * frames, vertical ? h * frames : h, [&] (juce::Graphics& g) {
        for (int k = 0; k < frames; ++k)
        {
            g.setColour (frameColour (k));
            g.fillRect (vertical ? 0 : k * w, vertical ? k * h : 0, w, h);
        }
    });
}

/** The frame whose colour the pixel shows (whatever its alpha), -1 for none. */
int frameAt (const juce::Image& image, int x, int y, int frames)
{
    // The pixel is made opaque before the comparison, so a frame dimmed to half alpha still
    // matches its colour. The tolerance of 3 takes up the rounding that a translucent pixel's
    // colour goes through. A fully transparent pixel matches nothing and ends in -1.
    for (int k = 0; k < frames; ++k)
        if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 0 && test::colourDistance (c.withAlpha ((juce::uint8) 0xff), frameColour (k)) <= 3)
            return k;
    return -1;
}

TEST (FilmstripLookAndFeel, FrameSizesComeFromTheStripCount)
{
    FilmstripLookAndFeel laf;
    const juce::Image strip (juce::Image::ARGB, 128, 6400, true);
    // A count of 0 must give a size of 0 x 0 instead of reaching a division by the count.
    laf.setFilmstripImage (strip, 0, true);
    EXPECT_EQ (laf.getStripWidth(), 0);
    EXPECT_EQ (laf.getStripHeight(), 0);
    // Stacked, the height is divided and the width kept: 6400 / 100 = 64.
    laf.setFilmstripImage (strip, 100, true);
    EXPECT_EQ (laf.getStripWidth(), 128);
    EXPECT_EQ (laf.getStripHeight(), 64);
    // Side by side, the width is divided as integers: 128 / 100 = 1, with the remainder dropped.
    laf.setFilmstripImage (strip, 100, false);
    EXPECT_EQ (laf.getStripWidth(), 1);
    EXPECT_EQ (laf.getStripHeight(), 6400);
}

TEST (FilmstripLookAndFeel, KnobsPickTheFrameOfTheirProportionScaledAndDimmed)
{
    struct Case
    {
        const char* name;
        int strips;
        bool vertical;
        double minimum, maximum, value, skew;
        bool enabled;
        int frame;
    };
    // The frame is the proportion raised to the skew, times the last index, cut down to an
    // integer. At 0.5 with skew 3 that is 6 x 0.125 = 0.75, so frame 0, where rounding would give
    // 1. An empty range has no proportion and must land on frame 0.
    const Case cases[] = {
        { "minimum", 7, true, 0.0, 1.0, 0.0, 1.0, true, 0 },
        { "maximum", 7, true, 0.0, 1.0, 1.0, 1.0, true, 6 },
        { "middle, horizontal", 7, false, 0.0, 1.0, 0.5, 1.0, true, 3 },
        { "skew 3", 7, true, 0.0, 1.0, 0.5, 3.0, true, (int) (6 * std::pow (0.5, 3.0)) },
        { "one strip", 1, true, 0.0, 1.0, 1.0, 1.0, true, 0 },
        { "maximum equal to minimum", 7, true, 2.0, 2.0, 2.0, 1.0, true, 0 },
        { "disabled", 7, true, 0.0, 1.0, 1.0, 1.0, false, 6 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FilmstripLookAndFeel laf;
        laf.setFilmstripImage (makeStrip (c.strips, 20, 20, c.vertical), c.strips, c.vertical);
        juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        s.setBounds (0, 0, 60, 60);
        // An interval of 0 keeps values unsnapped, and the range goes in before the value because
        // JUCE limits a value to the range in force.
        s.setRange (c.minimum, c.maximum, 0.0);
        s.setSkewFactor (c.skew);
        s.setValue (c.value, juce::dontSendNotification);
        s.setEnabled (c.enabled);

        // The position and angles passed are 0 in all cases, yet frames 3 and 6 are expected too:
        // the frame has to come from the slider's own value.
        const auto image = paintInto (60, 60, [&] (juce::Graphics& g) { laf.drawRotarySlider (g, 0, 0, 60, 60, 0, 0, 0, s); });
        EXPECT_NEAR (image.getPixelAt (10, 10).getAlpha(), c.enabled ? 0xff : 0x7f, 1);
        EXPECT_EQ (frameAt (image, 10, 10, c.strips), c.frame);
        // (25, 25) lies outside the 20 x 20 frame but inside the 60 x 60 area, so a frame
        // stretched to fit would paint it.
        EXPECT_EQ (image.getPixelAt (25, 25).getAlpha(), 0) << "drawn at its own size";
    }

    // A scale factor of 2 draws a 20 x 20 frame as 40 x 40 at the origin.
    FilmstripLookAndFeel laf;
    laf.setFilmstripImage (makeStrip (2, 20, 20, true), 2, true);
    laf.scaleFactor = 2.0f;
    // An untouched slider stands at its minimum, hence frame 0 below.
    juce::Slider s;
    const auto image = paintInto (60, 60, [&] (juce::Graphics& g) { laf.drawRotarySlider (g, 0, 0, 60, 60, 0, 0, 0, s); });
    // (38, 38) is reached only if the frame is enlarged to 40 x 40, and (41, 41) lies just past
    // its edge.
    EXPECT_EQ (frameAt (image, 38, 38, 2), 0);
    EXPECT_EQ (image.getPixelAt (41, 41).getAlpha(), 0);

    // Scale factors a script might set that give no drawable size draw nothing.
    for (float scale : { 0.0f, -2.0f, 1.0e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        // 20 x 1.0e30 does not fit an int, and NaN fails every ordered comparison, so a plain
        // check for sizes of zero or less would let both through.
        laf.scaleFactor = scale;
        const auto none = paintInto (60, 60, [&] (juce::Graphics& g) { laf.drawRotarySlider (g, 0, 0, 60, 60, 0, 0, 0, s); });
        EXPECT_FALSE (test::anyPainted (none, none.getBounds())) << scale;
    }
}

TEST (FilmstripLookAndFeel, TogglesWithTwoOrSixStripsPickTheirFrameAndOthersFallBack)
{
    struct Case
    {
        int strips;
        bool on, hovered, down;
        int frame; // -1: drawn by the global look-and-feel
    };
    // With two strips only the toggle state counts. With six, "on" adds 1 to a base of 0 for idle,
    // 4 for hovered and 2 for down, and down wins over hovered: on, hovered and down together give
    // 3, not 5.
    const Case cases[] = {
        { 2, false, false, false, 0 }, { 2, true, false, false, 1 },  { 2, true, true, true, 1 },
        { 6, false, false, false, 0 }, { 6, true, false, false, 1 },  { 6, false, false, true, 2 },
        { 6, true, false, true, 3 },   { 6, false, true, false, 4 },  { 6, true, true, false, 5 },
        { 6, true, true, true, 3 },    { 3, true, false, false, -1 }, { 4, false, false, false, -1 },
        { 5, true, true, false, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.strips) + " strips" + (c.on ? " on" : " off") + (c.hovered ? " hovered" : "")
                      + (c.down ? " down" : ""));
        FilmstripLookAndFeel laf;
        laf.setFilmstripImage (makeStrip (c.strips, 30, 20, true), c.strips, true);
        juce::ToggleButton b ("Toggle");
        b.setBounds (0, 0, 120, 30);
        b.setToggleState (c.on, juce::dontSendNotification);

        const auto image = paintInto (120, 30, [&] (juce::Graphics& g) { laf.drawToggleButton (g, b, c.hovered, c.down); });
        // (15, 10) is the middle of a 30 x 20 frame. In the fallback cases it must show none of
        // the strip's colours.
        EXPECT_EQ (frameAt (image, 15, 10, c.strips), c.frame);
        if (c.frame < 0)
        {
            GlobalOvraLookAndFeel global;
            const auto expected = paintInto (120, 30, [&] (juce::Graphics& g) { global.drawToggleButton (g, b, c.hovered, c.down); });
            EXPECT_EQ (test::imageDistance (image, expected, image.getBounds()), 0);
        }
    }

    // Without an image both drawings are the global look-and-feel's.
    FilmstripLookAndFeel empty;
    GlobalOvraLookAndFeel global;
    juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxRight);
    s.setBounds (0, 0, 128, 56);
    const auto mine = paintInto (128, 56, [&] (juce::Graphics& g) { empty.drawRotarySlider (g, 0, 0, 0, 0, 0, 0, 0, s); });
    const auto theirs = paintInto (128, 56, [&] (juce::Graphics& g) { global.drawRotarySlider (g, 0, 0, 0, 0, 0, 0, 0, s); });
    EXPECT_EQ (test::imageDistance (mine, theirs, mine.getBounds()), 0);
}

TEST (BlackTextButtonLookAndFeel, TogglesShowTheirCheckIconTextAndBottomRow)
{
    BlackTextButtonLookAndFeel laf;
    // The icon size is asserted first because the rectangles below are built on 18 x 18.
    ASSERT_EQ (laf.onImage.getWidth(), 18);
    ASSERT_EQ (laf.onImage.getHeight(), 18);
    ASSERT_EQ (laf.offImage.getWidth(), 18);

    for (bool on : { false, true })
    {
        juce::ToggleButton b ("Option");
        b.setBounds (0, 0, 120, 24);
        b.setToggleState (on, juce::dontSendNotification);
        const auto image = paintInto (120, 24, [&] (juce::Graphics& g) { laf.drawToggleButton (g, b, true, true); });

        const auto& icon = on ? laf.onImage : laf.offImage;
        // The icon is centred in the height: (24 - 18) / 2 = 3.
        const auto expectedIcon = paintInto (120, 24, [&] (juce::Graphics& g) { g.drawImageAt (icon, 0, 3); });
        // The compared area ends at 3 + 18 = 21 and includes the three rows above the icon, which
        // must stay empty.
        EXPECT_EQ (test::imageDistance (image, expectedIcon, { 0, 0, 18, 21 }), 0) << on;
        EXPECT_TRUE (test::anyPainted (image, { 24, 4, 94, 16 })) << "the text";
        EXPECT_NEAR (image.getPixelAt (60, 23).getAlpha(), 0x33, 1) << "the bottom row";
    }

    // A button of width 0 draws its icon and text but no bottom row.
    juce::ToggleButton b ("Option");
    b.setBounds (0, 0, 0, 24);
    // The image stays 120 wide although the button has no width, so a bottom row drawn by mistake
    // would show up in row 23.
    const auto image = paintInto (120, 24, [&] (juce::Graphics& g) { laf.drawToggleButton (g, b, false, false); });
    EXPECT_TRUE (test::anyPainted (image, { 0, 3, 18, 18 }));
    EXPECT_FALSE (test::anyPainted (image, { 0, 23, 120, 1 }));
}
} // namespace FilmstripLookAndFeelTest
