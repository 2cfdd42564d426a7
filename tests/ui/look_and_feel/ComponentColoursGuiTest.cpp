// The shared colour ids and the styled path drawing.
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"

#include "ui/look_and_feel/ComponentColours.h"

namespace ComponentColoursTest
{
using namespace ovra;

TEST (ComponentColours, DefaultColoursReachTheChildrenOnlyWhenAskedTo)
{
    for (bool recursive : { false, true })
    {
        juce::Component parent, child, grandChild;
        parent.addChildComponent (child);
        child.addChildComponent (grandChild);
        setDefaultColours (parent, recursive);

        const std::pair<int, juce::uint32> expected[] = { { backgroundColourId, 0x00000000 }, { itemColourId, 0x66333333 },
                                                          { itemColour2Id, 0xfb111111 },      { outlineColourId, 0x4cffffff },
                                                          { textColourId, 0xffffffff } };
        for (auto [id, argb] : expected)
        {
            EXPECT_EQ (parent.findColour (id), juce::Colour (argb));
            EXPECT_EQ (grandChild.isColourSpecified (id), recursive) << juce::String::toHexString (id);
            EXPECT_EQ (grandChild.findColour (id) == juce::Colour (argb), recursive || argb == 0xff000000u);
        }
    }
}

TEST (ComponentColours, PathsWithBordersGetTheirOutlineStrokeAndTheStrongerGlow)
{
    juce::Path box;
    box.addRectangle (15.0f, 10.0f, 30.0f, 20.0f);
    auto draw = [&] (bool borders) {
        return test::paintInto (60, 40, [&] (juce::Graphics& g) { drawPathWithBorders (g, box, 60.0f, 40.0f, borders); });
    };
    const auto with = draw (true), without = draw (false);

    // The bounds' outline, far from the path's glow: only with borders, at alpha 0x19.
    EXPECT_EQ (with.getPixelAt (0, 35).getAlpha(), 0x19);
    EXPECT_EQ (without.getPixelAt (0, 35).getAlpha(), 0);

    // The stroke along the path's edge.
    EXPECT_GT (with.getPixelAt (15, 20).getAlpha(), without.getPixelAt (15, 20).getAlpha() + 40);

    // Inside: the fill's gradient (alpha 0x88 at the top towards 0x11 at y 40) under the glow.
    EXPECT_GT (with.getPixelAt (30, 12).getAlpha(), with.getPixelAt (30, 28).getAlpha());
    EXPECT_GT (with.getPixelAt (30, 20).getAlpha(), without.getPixelAt (30, 20).getAlpha()) << "twice the glow";
    EXPECT_GT (without.getPixelAt (30, 20).getAlpha(), 75) << "the fill at y 20 and the glow above it";

    // The glow reaches a few pixels beyond the path.
    EXPECT_GT (without.getPixelAt (12, 20).getAlpha(), 0);
    EXPECT_EQ (without.getPixelAt (5, 20).getAlpha(), 0);
}
} // namespace ComponentColoursTest
