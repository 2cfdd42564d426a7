// The number badge painted into images: nothing for 0 (or under a look-and-feel without the badge
// drawing), the default badge in the top-right corner of the inset area, shrunk to a small area,
// and a look-and-feel's own drawNumberTag; a sheet of badges for a person to look at.
#include "tests/support/GuiTestSupport.h"
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"

#include "ui/look_and_feel/NumberTag.h"

namespace NumberTagTest
{
using namespace ovra;
using ovra::test::paintComponent;

/** Pixels of the badge's outline and number: near-white and clearly visible (the shadow is red). */
bool isForeground (juce::Colour c) { return c.getAlpha() > 60 && c.getGreen() > 120 && c.getBlue() > 120; }

/** The bounds of the foreground pixels (empty when there are none). */
juce::Rectangle<int> foregroundBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isForeground (image.getPixelAt (x, y)))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                bounds = any ? bounds.getUnion (pixel) : pixel;
                any = true;
            }
    return bounds;
}

struct RecordingLookAndFeel : public juce::LookAndFeel_V4,
                              public NumberTag::LookAndFeelMethods
{
    void drawNumberTag (juce::Graphics& g, juce::Colour c, juce::Rectangle<int> area, int offset, int size, int number) override
    {
        ++calls;
        colour = c;
        lastArea = area;
        lastOffset = offset;
        lastSize = size;
        lastNumber = number;
        g.fillAll (juce::Colours::lime);
    }

    int calls = 0, lastOffset = 0, lastSize = 0, lastNumber = 0;
    juce::Colour colour;
    juce::Rectangle<int> lastArea;
};

TEST (NumberTag, ZeroDrawsNothingAndTheBadgeLetsTheMouseThrough)
{
    NumberTag tag (3.0f, 14.0f, juce::Colours::red);
    tag.setSize (60, 40);

    bool clicks = true, childClicks = true;
    tag.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);

    EXPECT_EQ (tag.getNumber(), 0);
    EXPECT_FALSE (test::anyPainted (paintComponent (tag), tag.getLocalBounds()));

    // The default drawing shows nothing below 1 either.
    tag.setNumber (-1);
    EXPECT_FALSE (test::anyPainted (paintComponent (tag), tag.getLocalBounds()));

    // A look-and-feel without the badge drawing draws no badge.
    juce::LookAndFeel_V4 plain;
    tag.setNumber (5);
    tag.setLookAndFeel (&plain);
    EXPECT_FALSE (test::anyPainted (paintComponent (tag), tag.getLocalBounds()));
    tag.setLookAndFeel (nullptr);
}

TEST (NumberTag, TheDefaultBadgeSitsInTheTopRightCornerOfTheInsetArea)
{
    NumberTag tag (3.0f, 14.0f, juce::Colour (0xffff0000));
    tag.setSize (60, 40);
    tag.setNumber (7);
    const auto image = paintComponent (tag);

    // The badge box: (60 - 3 - 14, 3, 14, 14). The outline runs 1 pixel inside it; the number
    // lies within.
    const auto fg = foregroundBounds (image);
    EXPECT_NEAR (fg.getX(), 44, 1) << fg.toString();
    EXPECT_NEAR (fg.getY(), 4, 1) << fg.toString();
    EXPECT_NEAR (fg.getRight(), 56, 1) << fg.toString();
    EXPECT_NEAR (fg.getBottom(), 16, 1) << fg.toString();

    // The number's strokes in the middle of the badge, in white at alpha 0xb3 (blended).
    EXPECT_GE (test::maxAlpha (image, { 47, 6, 6, 8 }), 0xb3);
    bool strokeFound = false;
    for (int y = 6; y < 14; ++y)
        for (int x = 47; x < 53; ++x)
            strokeFound = strokeFound || isForeground (image.getPixelAt (x, y));
    EXPECT_TRUE (strokeFound);

    // The shadow: the badge colour, faint, just outside the box (radius 6) and nowhere further.
    const auto shadow = image.getPixelAt (41, 10);
    EXPECT_GT (shadow.getAlpha(), 0);
    EXPECT_LE (shadow.getAlpha(), 0x4c);
    EXPECT_GT (shadow.getRed(), shadow.getGreen());
    EXPECT_FALSE (test::anyPainted (image, { 0, 0, 36, 40 }));
    EXPECT_FALSE (test::anyPainted (image, { 0, 24, 60, 16 }));
}

TEST (NumberTag, AnAreaSmallerThanTheSizeShrinksTheBadgeToIt)
{
    struct Case
    {
        int width, height;
        float offset, size;
        juce::Rectangle<int> badge; // the box the outline runs 1 pixel inside
    };
    // Sizes at which the number still fits the badge, so that the foreground is the outline's.
    const Case cases[] = {
        { 40, 16, 1.0f, 20.0f, { 19, 1, 20, 14 } }, // too low: the full width, the inset height
        { 16, 40, 1.0f, 20.0f, { 1, 1, 14, 20 } },  // too narrow: the inset width
        { 16, 16, 1.0f, 20.0f, { 1, 1, 14, 14 } },  // both
        { 40, 30, 0.0f, 14.0f, { 26, 0, 14, 14 } }, // no inset: flush with the corner
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        NumberTag tag (c.offset, c.size, juce::Colour (0xffff0000));
        tag.setSize (c.width, c.height);
        tag.setNumber (1);
        const auto fg = foregroundBounds (paintComponent (tag));
        const auto outline = c.badge.reduced (1);
        EXPECT_NEAR (fg.getX(), outline.getX(), 1) << fg.toString();
        EXPECT_NEAR (fg.getY(), outline.getY(), 1) << fg.toString();
        EXPECT_NEAR (fg.getRight(), outline.getRight(), 1) << fg.toString();
        EXPECT_NEAR (fg.getBottom(), outline.getBottom(), 1) << fg.toString();
    }

    // Hostile sizes: nothing beyond the component, no crash.
    for (float bad : { -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        NumberTag tag (bad, bad, juce::Colours::red);
        tag.setSize (20, 20);
        tag.setNumber (3);
        EXPECT_EQ (tag.getOffset(), 0.0f);
        EXPECT_EQ (tag.getTagSize(), 0.0f);
        paintComponent (tag);
    }
}

TEST (NumberTag, ALookAndFeelWithItsOwnBadgeDrawingIsUsed)
{
    RecordingLookAndFeel recording;
    NumberTag tag (2.6f, 13.5f, juce::Colour (0xff90ffb1));
    tag.setSize (50, 20);
    tag.setNumber (3);
    tag.setLookAndFeel (&recording);

    const auto image = paintComponent (tag);
    ASSERT_EQ (recording.calls, 1);
    EXPECT_EQ (recording.colour, juce::Colour (0xff90ffb1));
    EXPECT_EQ (recording.lastArea, juce::Rectangle<int> (0, 0, 50, 20));
    EXPECT_EQ (recording.lastOffset, 3); // nearest whole pixels
    EXPECT_EQ (recording.lastSize, 14);
    EXPECT_EQ (recording.lastNumber, 3);
    EXPECT_EQ (image.getPixelAt (5, 15), juce::Colours::lime);

    // Any number but 0 reaches the look-and-feel (a scripted one decides about -1 itself).
    tag.setNumber (-1);
    paintComponent (tag);
    EXPECT_EQ (recording.calls, 2);
    EXPECT_EQ (recording.lastNumber, -1);

    // Without a look-and-feel of its own the badge draws with its parent's.
    juce::Component parent;
    parent.setLookAndFeel (&recording);
    parent.addAndMakeVisible (tag);
    tag.setLookAndFeel (nullptr);
    paintComponent (tag);
    EXPECT_EQ (recording.calls, 3);
    parent.removeChildComponent (&tag);
    parent.setLookAndFeel (nullptr);
}

TEST (NumberTag, WritesASheetOfBadges)
{
    const float sizes[] = { 10.0f, 14.0f, 20.0f, 28.0f };
    const int numbers[] = { 1, 4, 12, 128 };
    const juce::Colour colours[] = { juce::Colour (0xff90ffb1), juce::Colour (0xffff6060), juce::Colour (0xff60a0ff),
                                     juce::Colour (0xffffd060) };
    const int cell = 64;

    juce::Image sheet (juce::Image::ARGB, cell * 4 + 20, cell * 4 + 40, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff202020));

    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            NumberTag tag (3.0f, sizes[row], colours[column]);
            tag.setSize (cell - 8, cell - 8);
            tag.setNumber (numbers[column]);

            juce::Graphics::ScopedSaveState s (g);
            g.setOrigin (10 + column * cell, 10 + row * cell);
            g.setColour (juce::Colour (0xff3a3a3a)); // the control the badge sits on
            g.fillRoundedRectangle (0.0f, 0.0f, (float) tag.getWidth(), (float) tag.getHeight(), 3.0f);
            tag.paintEntireComponent (g, false);
        }

    // The small badge at 14 in a small area: shrunk.
    NumberTag small (2.0f, 14.0f, colours[0]);
    small.setSize (14, 12);
    small.setNumber (9);
    {
        juce::Graphics::ScopedSaveState s (g);
        g.setOrigin (10, cell * 4 + 14);
        small.paintEntireComponent (g, false);
    }

    const auto png = test::screenshotFile ("number_tags");
    png.getParentDirectory().createDirectory();
    png.deleteFile();
    juce::FileOutputStream out (png);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat format;
    ASSERT_TRUE (format.writeImageToStream (sheet, out));
    EXPECT_TRUE (test::anyPainted (sheet, sheet.getBounds()));
}
} // namespace NumberTagTest
