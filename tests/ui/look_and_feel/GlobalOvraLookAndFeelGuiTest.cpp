// The global look-and-feel painted into images: knob frames by the power law, toggle boxes, the
// widget background's brightness factors, bar sliders, two-value texts, combo boxes and the
// built-in images.
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"

#include "ui/look_and_feel/BuiltInImages.h"
#include "ui/look_and_feel/ComponentColours.h"
#include "ui/look_and_feel/GlobalOvraLookAndFeel.h"
#include "vq_core/fonts/EmbeddedFonts.h"

namespace GlobalOvraLookAndFeelTest
{
using namespace ovra;
using ovra::test::imageDistance;
using ovra::test::paintInto;

// The size shared by the drawn and the expected knobs. Two images are compared pixel by pixel, so
// both must be painted at it.
constexpr int knobW = 128, knobH = 56;

/** What drawRotarySlider must show for frame k at the given alpha: the widget background, then
    the body and arc frames of the built-in strips. */
juce::Image expectedKnob (juce::Slider& s, int k, juce::uint8 alpha)
{
    const auto body = loadBuiltInImage (0), arc = loadBuiltInImage (1);
    return paintInto (knobW, knobH, [&] (juce::Graphics& g) {
        // The background comes first, as the knob frames are blended over it. It starts at x 12,
        // so it shows through behind the knob's right part.
        GlobalOvraLookAndFeel::drawWidgetBackground (g, 12, 10, knobW - 12, 30, &s, false);
        // drawImage takes its opacity from the current colour, so black serves here just to carry
        // the alpha.
        g.setColour (juce::Colours::black.withAlpha (alpha));
        // Frames are 96 x 96, stacked, and drawn at half size. Frame 127 starts at 127 x 96 =
        // 12192 and ends at 12288, the strip's full height.
        g.drawImage (body, 0, 3, 48, 48, 0, k * 96, 96, 96);
        g.drawImage (arc, 0, 3, 48, 48, 0, k * 96, 96, 96);
    });
}

TEST (GlobalOvraLookAndFeel, KnobsShowTheFrameThePowerLawPicksAtTheirAlphaWithTheTextBoxForcedRight)
{
    struct Case
    {
        const char* name;
        double minimum, maximum, value, skew;
        bool disabled, parentDisabled;
        int frame;
        juce::uint8 alpha;
    };
    // The index is cut down, not rounded. Value 5 in -10 to 10 has the proportion 0.75, and 0.75
    // cubed x 127 = 53.6 gives 53; 0.25 x 127 = 31.75 gives 31. A disabled parent dims the knob
    // just as disabling the slider itself does.
    const Case cases[] = {
        { "minimum", 0.0, 1.0, 0.0, 1.0, false, false, 0, 0xff },
        { "maximum", 0.0, 1.0, 1.0, 1.0, false, false, 127, 0xff },
        { "skew 0.3", 0.0, 1.0, 0.5, 0.3, false, false, (int) (std::pow (0.5, 0.3) * 127.0), 0xff },
        { "skew 3", -10.0, 10.0, 5.0, 3.0, false, false, (int) (std::pow (0.75, 3.0) * 127.0), 0xff },
        { "disabled", 0.0, 1.0, 0.25, 1.0, true, false, 31, 0x7f },
        { "disabled parent", 0.0, 1.0, 0.75, 1.0, false, true, 95, 0x7f },
        { "maximum equal to minimum", 1.0, 1.0, 1.0, 1.0, false, false, 0, 0xff },
    };

    GlobalOvraLookAndFeel laf;
    // The expected image has no name text, so the comparison must stop at x 45, short of the
    // frame's full 48 pixels.
    const juce::Rectangle<int> knobArea (0, 3, 45, 48); // left of the name text
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component parent;
        // The text box starts out below the knob and read-only, so that the checks at the end
        // prove that drawing changed both.
        juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
        s.setTextBoxIsEditable (false);
        parent.addAndMakeVisible (s);
        s.setName ("Knob");
        s.setBounds (0, 0, knobW, knobH);
        s.setRange (c.minimum, c.maximum, 0.0);
        s.setSkewFactor (c.skew);
        s.setValue (c.value, juce::dontSendNotification);
        s.setEnabled (! c.disabled);
        // JUCE reports a child as disabled when its parent is, which is why the slider needs a
        // real parent here.
        parent.setEnabled (! c.parentDisabled);

        // The area, position and angles are all -1, which gives nothing to draw from. Everything
        // visible must come from the slider's bounds and value.
        const auto drawn = paintInto (knobW, knobH, [&] (juce::Graphics& g) {
            laf.drawRotarySlider (g, -1, -1, -1, -1, -1.0f, -1.0f, -1.0f, s);
        });

        // The frame that fits best is the one the power law picks, and it fits exactly.
        int best = -1, bestDistance = 1 << 30;
        // Searching all 128 frames, and not just testing the expected one, makes a failure name
        // the frame that was really drawn. On a tie the lowest index stays.
        for (int k = 0; k < 128; ++k)
            if (const int d = imageDistance (drawn, expectedKnob (s, k, c.alpha), knobArea); d < bestDistance)
                bestDistance = d, best = k;
        EXPECT_EQ (best, c.frame);
        EXPECT_EQ (bestDistance, 0);
        // The same frame at the other alpha must differ clearly, otherwise the distance of 0 above
        // would say nothing about dimming.
        EXPECT_GT (imageDistance (drawn, expectedKnob (s, c.frame, c.alpha == 0xff ? 0x7f : 0xff), knobArea), 20)
            << "the alpha is told apart";

        EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::TextBoxRight);
        EXPECT_TRUE (s.isTextBoxEditable());
        EXPECT_EQ (s.getTextBoxWidth(), 80);
        EXPECT_EQ (s.getTextBoxHeight(), 28);
    }
}

TEST (GlobalOvraLookAndFeel, ToggleBackgroundsBrightenByTheirFactorsAndTextNeedsRoom)
{
    GlobalOvraLookAndFeel laf;

    // Top of the box (above the gradient's start at y 8): the top colour x 1.1, or x 1.6 hovered.
    // Lower down with a black top: the bottom colour x 1.0, or x 1.9 hovered, by the gradient's
    // position (y + 0.5 - 8) / (height - 2 + 24).
    struct Case
    {
        bool hovered;
        float topFactor, bottomFactor;
    };
    for (const auto& c : { Case { false, 1.1f, 1.0f }, Case { true, 1.6f, 1.9f } })
    {
        SCOPED_TRACE (c.hovered ? "hovered" : "not hovered");
        juce::ToggleButton b ("Toggle");
        b.setBounds (0, 0, 120, 30);
        // A transparent outline keeps its own colour away from the pixels probed near the right
        // edge.
        b.setColour (outlineColourId, juce::Colours::transparentBlack);

        // With both gradient colours alike, the position within the gradient does not matter for
        // the first probe.
        b.setColour (itemColourId, juce::Colour (0xff505050));
        b.setColour (itemColour2Id, juce::Colour (0xff505050));
        auto image = paintInto (120, 30, [&] (juce::Graphics& g) { laf.drawToggleButton (g, b, c.hovered, false); });
        // 0x50 is 80, so 88 is expected normally and 128 when hovered.
        const int top = juce::roundToInt (0x50 * c.topFactor);
        // The text box spans x 30 to 114 at this width, so x 116 reads the background without
        // glyphs.
        EXPECT_NEAR (image.getPixelAt (116, 2).getRed(), top, 1);

        // Black stays black under any brightness factor, which leaves the bottom colour as the
        // sole source of the red that is read next.
        b.setColour (itemColourId, juce::Colours::black);
        b.setColour (itemColour2Id, juce::Colour (0xff606060));
        image = paintInto (120, 30, [&] (juce::Graphics& g) { laf.drawToggleButton (g, b, c.hovered, false); });
        // Row 25 gives 17.5 / 52 = 0.337. The red is then about 32 normally (0.337 x 96) and about
        // 61 when hovered (0.337 x 182.4). The wider tolerance of 3 leaves room for the gradient's
        // own rounding.
        const float t = (25.5f - 8.0f) / (28.0f + 24.0f);
        EXPECT_NEAR (image.getPixelAt (116, 25).getRed(), t * juce::jmin (255.0f, 0x60 * c.bottomFactor), 3.0f);
    }

    // The icon frame at its alpha; the text only where its box (30, 6, width - 36, height - 12) is
    // not empty: 36 wide or 12 high leave none, 13 high one row (glyphs spill over it). At 37 wide
    // the one column fits no glyph, so pixels cannot tell that boundary.
    struct IconCase
    {
        bool on, enabled;
        int width, height;
        bool text;
    };
    // Two 32 x 32 frames, off above on, so the "on" frame is read from y 32.
    const auto strip = loadBuiltInImage (3);
    for (const auto& c : { IconCase { true, true, 120, 30, true }, IconCase { false, true, 120, 30, true },
                           IconCase { true, false, 120, 30, true }, IconCase { true, true, 36, 30, false },
                           IconCase { false, true, 120, 12, false }, IconCase { true, true, 120, 13, true } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.on ? " on" : " off")
                      + (c.enabled ? "" : " disabled"));
        juce::ToggleButton b ("Toggle");
        b.setBounds (0, 0, c.width, c.height);
        b.setToggleState (c.on, juce::dontSendNotification);
        b.setEnabled (c.enabled);
        // The colours are set before either image is painted, because the reference below reads
        // them from the same button.
        setDefaultColours (b, false);

        const auto drawn = paintInto (c.width, c.height, [&] (juce::Graphics& g) { laf.drawToggleButton (g, b, false, false); });
        const auto withoutText = paintInto (c.width, c.height, [&] (juce::Graphics& g) {
            // The background stops two pixels above the button's bottom edge.
            GlobalOvraLookAndFeel::drawWidgetBackground (g, 0, 0, c.width, c.height - 2, &b, false);
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (c.enabled ? 0xff : 0x7f)));
            // The icon is centred in the full height, not in the background's: 7 at a height of
            // 30. At 12 it starts at -2, so its top and bottom rows are clipped.
            g.drawImage (strip, 7, (c.height - 16) / 2, 16, 16, 0, c.on ? 32 : 0, 32, 32);
        });

        EXPECT_EQ (imageDistance (drawn, withoutText, { 0, 0, 30, c.height }), 0) << "background and icon";
        // The reference holds everything but the text, so any difference right of x 30 means that
        // text was drawn.
        const bool textDrawn = imageDistance (drawn, withoutText, { 30, 0, c.width - 30, c.height }) > 0;
        EXPECT_EQ (textDrawn, c.text);
    }
}

TEST (GlobalOvraLookAndFeel, BarSlidersFillByProportionAndDimWhenDisabled)
{
    GlobalOvraLookAndFeel laf;
    // Three unlike colours, so that a probe tells fill, background and outline apart.
    const juce::Colour bg (0xff000080), thumb (0xff00ff00), track (0xffff0000);

    struct Case
    {
        juce::Slider::SliderStyle style;
        double value;
        bool enabled;
        juce::Point<int> probe;
        juce::Colour expected;
    };
    using S = juce::Slider;
    // Horizontal bars fill from the left and vertical ones from the bottom: at 0.5 of 100 pixels,
    // y 75 is filled and y 25 is not. The probe at x 2 checks that a value of 0 leaves no sliver
    // of fill, and those at x 97 and y 2 check that a value of 1 reaches the outline.
    const Case cases[] = {
        { S::LinearBar, 0.0, true, { 50, 10 }, bg },          { S::LinearBar, 0.0, true, { 2, 10 }, bg },
        { S::LinearBar, 1.0, true, { 97, 10 }, thumb },       { S::LinearBar, 0.5, true, { 25, 10 }, thumb },
        { S::LinearBar, 0.5, true, { 75, 10 }, bg },          { S::LinearBarVertical, 0.0, true, { 10, 50 }, bg },
        { S::LinearBarVertical, 1.0, true, { 10, 2 }, thumb }, { S::LinearBarVertical, 0.5, true, { 10, 75 }, thumb },
        { S::LinearBarVertical, 0.5, true, { 10, 25 }, bg },
        { S::LinearBarVertical, 0.5, false, { 10, 75 }, thumb.withAlpha (0.4f) },
        { S::LinearBar, 0.5, false, { 75, 10 }, bg.withAlpha (0.4f) },
    };

    for (const auto& c : cases)
    {
        const bool vertical = c.style == S::LinearBarVertical;
        SCOPED_TRACE (juce::String (vertical ? "vertical " : "horizontal ") + juce::String (c.value)
                      + (c.enabled ? "" : " disabled"));
        S s (c.style, S::NoTextBox);
        s.setBounds (0, 0, vertical ? 20 : 100, vertical ? 100 : 20);
        s.setRange (0.0, 1.0, 0.0);
        s.setValue (c.value, juce::dontSendNotification);
        s.setEnabled (c.enabled);
        s.setColour (S::backgroundColourId, bg);
        s.setColour (S::thumbColourId, thumb);
        s.setColour (S::trackColourId, track);

        const auto image = paintInto (s.getWidth(), s.getHeight(), [&] (juce::Graphics& g) {
            // The three positions are 0 whatever the value, so the fill has to be worked out from
            // the slider.
            laf.drawLinearSlider (g, 0, 0, s.getWidth(), s.getHeight(), 0.0f, 0.0f, 0.0f, c.style, s);
        });
        EXPECT_LE (test::colourDistance (image.getPixelAt (c.probe.x, c.probe.y), c.expected), 1);
        // The corner belongs to the outline, which takes the track colour and fades to 0.4 along
        // with the rest.
        EXPECT_LE (test::colourDistance (image.getPixelAt (0, 0), c.enabled ? track : track.withAlpha (0.4f)), 1)
            << "outline";
    }
}

TEST (GlobalOvraLookAndFeel, TwoValueTextsShowTheIntervalsDecimalsOrTheSlidersOwn)
{
    GlobalOvraLookAndFeel laf;
    struct Case
    {
        double interval, low, high;
        const char* text;
    };
    // An interval of 0.01 means two decimals and 1.0 means none. An interval of 0 gives no hint,
    // so the slider's own setting of three places is used.
    for (const auto& c : { Case { 0.01, 2.5, 7.25, "2.50 - 7.25" }, Case { 1.0, 2.0, 7.0, "2 - 7" },
                           Case { 0.0, 2.5, 7.25, "2.500 - 7.250" } })
    {
        SCOPED_TRACE (c.text);
        juce::Slider s (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
        s.setBounds (0, 0, 160, 24);
        s.setRange (0.0, 10.0, c.interval);
        if (c.interval == 0.0)
            s.setNumDecimalPlacesToDisplay (3);
        // Both values are multiples of the interval, so snapping leaves them as they are.
        s.setMinAndMaxValues (c.low, c.high, juce::dontSendNotification);
        // With background, thumbs and track all black, the drawing comes down to white text on
        // black, which the reference can repeat exactly.
        for (auto id : { juce::Slider::backgroundColourId, juce::Slider::thumbColourId, juce::Slider::trackColourId })
            s.setColour (id, juce::Colours::black);
        s.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);

        const auto drawn = paintInto (160, 24, [&] (juce::Graphics& g) {
            laf.drawLinearSlider (g, 0, 0, 160, 24, 0.0f, 30.0f, 110.0f, juce::Slider::TwoValueHorizontal, s);
        });
        const auto expected = paintInto (160, 24, [&] (juce::Graphics& g) {
            g.fillAll (juce::Colours::black);
            g.setColour (juce::Colours::white);
            // The match is exact to the pixel, so face, height, rectangle and justification must
            // all agree with what the look-and-feel uses.
            g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular, 13.0f));
            g.drawText (c.text, 0, 0, 160, 24, juce::Justification::centred, false);
        });
        EXPECT_EQ (imageDistance (drawn, expected, drawn.getBounds()), 0);
    }
}

TEST (GlobalOvraLookAndFeel, ComboBoxLabelsSitBySizeAndTheArrowTakesTheTextColour)
{
    GlobalOvraLookAndFeel laf;
    struct Case
    {
        int height;
        juce::Rectangle<int> label;
    };
    // At a height of 19 the label keeps 2 pixels free above and below (19 - 4 = 15); at 20 and 32
    // it keeps 5 (20 - 10 = 10, 32 - 10 = 22). The label ends at x 100, left of the arrow.
    for (const auto& c : { Case { 19, { 5, 2, 95, 15 } }, Case { 20, { 5, 5, 95, 10 } }, Case { 32, { 5, 5, 95, 22 } } })
    {
        SCOPED_TRACE (c.height);
        juce::ComboBox box;
        box.setLookAndFeel (&laf);
        box.setColour (textColourId, juce::Colour (0xffff0000));
        box.setTextWhenNothingSelected ("Pick one");
        // The bounds come after the look-and-feel, so that it is the one asked to place the label.
        box.setBounds (0, 0, 120, c.height);

        auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getBounds(), c.label);

        const auto image = paintInto (120, c.height, [&] (juce::Graphics& g) {
            laf.drawComboBox (g, 120, c.height, false, 0, 0, 0, 0, box);
        });
        // The arrow is centred in the height: y is 6, 7 and 13 for the three sizes.
        const auto arrowCentre = image.getPixelAt (106, (c.height - 12) / 2 + 3);
        // Loose limits, since the arrow's edges may be blended with what lies beneath.
        EXPECT_GT (arrowCentre.getRed(), 200);
        EXPECT_LT (arrowCentre.getGreen(), 60);
        EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colour (0xffff0000)) << "handed to the label";

        // Handing the colour over makes the box build a new label (JUCE's combo box does on every
        // colour change), so the one read before is gone.
        label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (label, nullptr);

        // The placeholder: half the text colour's alpha, inside the label's rectangle only.
        const auto placeholder = paintInto (120, c.height, [&] (juce::Graphics& g) {
            laf.drawComboBoxTextWhenNothingSelected (g, box, *label);
        });
        // The strongest pixel is measured because the edges of glyphs are fainter than their
        // insides.
        EXPECT_NEAR (test::maxAlpha (placeholder, placeholder.getBounds()), 0x80, 1);
        EXPECT_FALSE (test::anyPainted (placeholder, { 0, 0, 120, c.label.getY() }));
        EXPECT_FALSE (test::anyPainted (placeholder, { 0, c.label.getBottom(), 120, c.height }));
        // JUCE expects no component to be using a look-and-feel when that is destroyed, so the box
        // lets go of it first.
        box.setLookAndFeel (nullptr);
    }
}

TEST (GlobalOvraLookAndFeel, RotaryTextBoxesSit3PixelsAboveTheBottomAndOtherLayoutsStayJuces)
{
    GlobalOvraLookAndFeel laf;
    // JUCE's own version 2 layout is the reference, so the test states just the difference from
    // it.
    juce::LookAndFeel_V2 plain;
    for (auto style : { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::LinearHorizontal })
    {
        juce::Slider s (style, juce::Slider::TextBoxBelow);
        s.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
        s.setBounds (0, 0, 100, 100);
        const auto mine = laf.getSliderLayout (s), juces = plain.getSliderLayout (s);
        EXPECT_EQ (mine.sliderBounds, juces.sliderBounds);
        // Setting y to 0 on both sides compares x, width and height alone; y follows on its own.
        EXPECT_EQ (mine.textBoxBounds.withY (0), juces.textBoxBounds.withY (0));
        // 100 - 20 - 3 = 77 for the rotary style.
        EXPECT_EQ (mine.textBoxBounds.getY(), style == juce::Slider::RotaryHorizontalVerticalDrag ? 77 : juces.textBoxBounds.getY());
    }
}

TEST (GlobalOvraLookAndFeel, HostileSliderValuesDrawTheFirstFrame)
{
    GlobalOvraLookAndFeel laf;
    juce::Slider reference (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxRight);
    reference.setBounds (0, 0, knobW, knobH);
    reference.setRange (0.0, 1.0, 0.0);
    reference.setValue (0.0, juce::dontSendNotification);
    // A plain slider at its minimum supplies the picture of frame 0 for the comparisons below.
    const auto first = paintInto (knobW, knobH, [&] (juce::Graphics& g) { laf.drawRotarySlider (g, 0, 0, 0, 0, 0, 0, 0, reference); });

    // Ranges that are empty or reversed, and values that are not numbers.
    for (auto [minimum, maximum, value] : { std::tuple { 3.0, 3.0, 3.0 }, std::tuple { 1.0e30, 1.0e30, 1.0e30 },
                                            std::tuple { 0.0, 1.0, std::nan ("") } })
    {
        juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxRight);
        s.setBounds (0, 0, knobW, knobH);
        s.setRange (minimum, maximum, 0.0);
        s.setValue (value, juce::dontSendNotification);
        // The index is checked directly as well as by its picture. Converting NaN to an int is
        // undefined in C++, so it must be dealt with before any cast.
        EXPECT_EQ (GlobalOvraLookAndFeel::getFrameIndex (s, 128), 0) << minimum << " " << value;
        const auto drawn = paintInto (knobW, knobH, [&] (juce::Graphics& g) { laf.drawRotarySlider (g, 0, 0, 0, 0, 0, 0, 0, s); });
        EXPECT_EQ (imageDistance (drawn, first, { 0, 3, 45, 48 }), 0);
    }

    // A tiny interval prints no more decimals than a double carries.
    juce::Slider two (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    // Taken literally, this interval would ask for 300 decimals.
    two.setRange (0.0, 1.0, 1.0e-300);
    two.setMinAndMaxValues (0.25, 0.5, juce::dontSendNotification);
    EXPECT_NO_THROW (paintInto (100, 20, [&] (juce::Graphics& g) {
        laf.drawLinearSlider (g, 0, 0, 100, 20, 0, 25, 50, juce::Slider::TwoValueHorizontal, two);
    }));
}

TEST (GlobalOvraLookAndFeel, BuiltInImagesAreDecodedOnceAndShared)
{
    // An index out of range yields a null image, not a failure.
    EXPECT_TRUE (loadBuiltInImage (-1).isNull());

    for (int i : { 0, 1, 2 })
    {
        const auto strip = loadBuiltInImage (i);
        EXPECT_EQ (strip.getWidth(), 96) << i;
        // 128 frames of 96 rows.
        EXPECT_EQ (strip.getHeight(), 12288) << i;
        // A juce::Image is a handle to shared pixel data. Equal pointers therefore prove that the
        // second call did not decode the strip again.
        EXPECT_EQ (strip.getPixelData(), loadBuiltInImage (i).getPixelData()) << "one decoded copy";
    }

    const auto toggle = loadBuiltInImage (3), seven = loadBuiltInImage (7);
    EXPECT_EQ (toggle.getWidth(), 32);
    EXPECT_EQ (toggle.getHeight(), 64);
    // Indices 3 and 7 name the same picture and must share one copy too.
    EXPECT_EQ (toggle.getPixelData(), seven.getPixelData());

    GlobalOvraLookAndFeel a, b;
    EXPECT_EQ (a.images[0].getPixelData(), b.images[0].getPixelData());
    // Slots of the images array are not numbered like the built-in images: slot 2 holds image 3
    // and slot 9 holds image 2.
    EXPECT_EQ (a.images[2].getPixelData(), toggle.getPixelData());
    EXPECT_EQ (a.images[9].getPixelData(), loadBuiltInImage (2).getPixelData());
    for (int slot : { 3, 4 })
    {
        EXPECT_EQ (a.images[slot].getWidth(), 170) << slot;
        // 128 frames of 12 rows each.
        EXPECT_EQ (a.images[slot].getHeight(), 1536) << slot;
    }
    // These slots stay empty, so code that draws from the array must expect null images in it.
    for (int slot : { 5, 6, 7, 8 })
        EXPECT_TRUE (a.images[slot].isNull()) << slot;
}
} // namespace GlobalOvraLookAndFeelTest
