// The level meter painted into images: the invisible default bar, the limits of the mono bars,
// the bar from the right, the glow, the LED lines of the stereo types and where they stand, the
// type that draws nothing, the decibel fall of setPeak and the state it is built with; and a
// sheet of every type for a person to look at.
#include "tests/support/GuiTestSupport.h"
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"

#include "ui/meters/VuMeter.h"

#include <gtest/gtest.h>

#include <memory>

namespace VuMeterGuiTest
{
using namespace ovra;
using namespace ovra::test;

bool lit (const juce::Image& image, int x, int y, float threshold = 0.3f)
{
    return image.getPixelAt (x, y).getBrightness() > threshold;
}

/** A meter with a red outline on black, a white LED colour, the type and size given. */
std::unique_ptr<VuMeter> makeMeter (int type, int w, int h, bool visibleLed = true)
{
    auto m = std::make_unique<VuMeter> (0.0f, 0.0f);
    m->type = type;
    m->outlineColour = juce::Colours::red;
    if (visibleLed)
        m->ledColour = juce::Colours::white;
    m->setSize (w, h);
    return m;
}

/** The runs of lit columns in one row between x0 and x1: their count and the last lit column. */
std::pair<int, int> litRuns (const juce::Image& image, int y, int x0, int x1)
{
    int runs = 0, last = -1;
    bool inRun = false;
    for (int x = x0; x < x1; ++x)
    {
        const bool on = lit (image, x, y);
        if (on && ! inRun)
            ++runs;
        if (on)
            last = x;
        inRun = on;
    }
    return { runs, last };
}

TEST (VuMeter, MonoBarsShowTheirLimitedValueAndTheDefaultColourShowsNone)
{
    for (int type : { 0, 1 })
    {
        // The default LED colour has alpha 0: background and outline only, whatever the value.
        auto hidden = makeMeter (type, 40, 40, false);
        hidden->leftValue = 0.8f;
        auto image = paintComponent (*hidden);
        EXPECT_EQ (image.getPixelAt (0, 20), juce::Colour (juce::Colours::red)) << type;
        for (int y = 1; y < 39; ++y)
            for (int x = 1; x < 39; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), juce::Colour (juce::Colours::black)) << type << " " << x << " " << y;

        // 1.5 is a full bar, a negative value none.
        auto full = makeMeter (type, 40, 40);
        full->leftValue = 1.5f;
        auto fullImage = paintComponent (*full);
        EXPECT_TRUE (lit (fullImage, 3, 35, 0.1f)) << type;
        EXPECT_TRUE (lit (fullImage, 36, 4, 0.1f)) << type;

        full->leftValue = -0.5f;
        auto emptyImage = paintComponent (*full);
        EXPECT_FALSE (lit (emptyImage, 20, 20, 0.02f)) << type;
        EXPECT_FALSE (lit (emptyImage, 3, 37, 0.02f)) << type;
    }

    // Right to left: 0.5 on 104 pixels fills x 52 to 102.
    auto fromRight = makeMeter (0, 104, 20);
    fromRight->rightToLeft = true;
    fromRight->leftValue = 0.5f;
    auto image = paintComponent (*fromRight);
    EXPECT_FALSE (lit (image, 51, 10, 0.1f));
    EXPECT_TRUE (lit (image, 52, 10, 0.1f));
    EXPECT_TRUE (lit (image, 101, 10, 0.1f));
    EXPECT_FALSE (lit (image, 102, 10, 0.1f));
    EXPECT_FLOAT_EQ (fromRight->lastBarWidth, 50.0f);

    // Without the flag the same bar starts at x 2.
    fromRight->rightToLeft = false;
    image = paintComponent (*fromRight);
    EXPECT_TRUE (lit (image, 2, 10, 0.1f));
    EXPECT_TRUE (lit (image, 51, 10, 0.1f));
    EXPECT_FALSE (lit (image, 53, 10, 0.1f));
}

TEST (VuMeter, AVerticalBarGlowsOnlyFromSixteenPixelsWide)
{
    for (int w : { 15, 16 })
    {
        auto m = makeMeter (1, w, 60);
        m->ledColour = juce::Colours::black.withAlpha (1.0f); // the bar itself stays black
        m->leftValue = 0.5f;
        auto image = paintComponent (*m);

        // Just above the bar's top (y 30), in its middle.
        EXPECT_EQ (lit (image, w / 2, 27, 0.02f), w >= 16) << w;
    }
}

TEST (VuMeter, StereoTypesDrawLedLinesFromTheirDecibelLevels)
{
    // -50 dB on a 100-pixel type 2 meter: lines at x 3, 6, ..., 48 in both rows.
    auto horizontal = makeMeter (2, 100, 20);
    horizontal->leftValue = -50.0f;
    horizontal->rightValue = -100.0f;
    auto image = paintComponent (*horizontal);
    const auto top = litRuns (image, 5, 1, 99);
    EXPECT_EQ (top.first, 16);
    EXPECT_EQ (top.second, 48);
    EXPECT_EQ (litRuns (image, 15, 1, 99).first, 0); // -100 dB: no line

    // Type 3: the lowest line at h - 4, then every 3 pixels upwards, left column only here.
    auto vertical = makeMeter (3, 20, 60);
    vertical->leftValue = 0.0f;
    vertical->rightValue = -100.0f;
    image = paintComponent (*vertical);
    EXPECT_TRUE (lit (image, 5, 56));
    EXPECT_FALSE (lit (image, 5, 57));
    EXPECT_FALSE (lit (image, 5, 54));
    EXPECT_TRUE (lit (image, 5, 53));
    EXPECT_TRUE (lit (image, 5, 50));
    EXPECT_FALSE (lit (image, 15, 56)); // the right column at -100 dB

    // A level halfway (-50 dB) stops at half the height.
    vertical->leftValue = -50.0f;
    image = paintComponent (*vertical);
    EXPECT_TRUE (lit (image, 5, 32));
    EXPECT_FALSE (lit (image, 5, 26));
}

TEST (VuMeter, ATypeOutsideTheFourDrawsNothing)
{
    for (int type : { -1, 4, 5 })
    {
        auto m = makeMeter (type, 50, 20);
        m->leftValue = 1.0f;
        EXPECT_FALSE (anyPainted (paintComponent (*m), m->getLocalBounds())) << type;
    }
}

TEST (VuMeter, SetPeakFallsByAtMostThreeDecibelsAndMonoFollowsAtOnce)
{
    VuMeter stereo (0.0f, 0.0f);
    stereo.type = VuMeter::StereoHorizontal;
    stereo.setPeak (1.0f, 0.5f);
    EXPECT_FLOAT_EQ (stereo.leftValue, 0.0f);
    EXPECT_FLOAT_EQ (stereo.rightValue, -3.0f); // -6 dB is more than one fall below 0
    stereo.setPeak (1.0f, 0.5f);
    EXPECT_FLOAT_EQ (stereo.rightValue, -6.0f);
    stereo.setPeak (1.0f, 0.5f);
    EXPECT_NEAR (stereo.rightValue, -6.0206f, 1e-3f); // 20 log10 (0.5)

    for (int call = 1; call <= 33; ++call)
    {
        stereo.setPeak (0.0f, 0.0f);
        ASSERT_FLOAT_EQ (stereo.leftValue, -3.0f * (float) call) << call;
    }
    stereo.setPeak (0.0f, 0.0f);
    EXPECT_FLOAT_EQ (stereo.leftValue, -100.0f);
    stereo.setPeak (0.0f, 0.0f);
    EXPECT_FLOAT_EQ (stereo.leftValue, -100.0f);

    // A louder level jumps up at once; hostile levels count as silence.
    stereo.setPeak (0.1f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (stereo.leftValue, -20.0f);
    EXPECT_FLOAT_EQ (stereo.rightValue, -100.0f);
    stereo.type = VuMeter::StereoVertical;
    stereo.setPeak (-1.0f, 0.0f);
    EXPECT_FLOAT_EQ (stereo.leftValue, -23.0f);

    VuMeter mono (0.0f, 0.0f);
    mono.setPeak (0.7f, 0.9f);
    EXPECT_FLOAT_EQ (mono.leftValue, 0.7f);
    EXPECT_FLOAT_EQ (mono.rightValue, 0.0f); // ignored
    mono.setPeak (-0.2f, 0.0f);
    EXPECT_FLOAT_EQ (mono.leftValue, 0.0f);
    mono.type = VuMeter::MonoVertical;
    mono.setPeak (0.25f, 0.0f);
    EXPECT_FLOAT_EQ (mono.leftValue, 0.25f);
}

TEST (VuMeter, ANewMeterHasItsStartingState)
{
    VuMeter m (0.25f, -3.0f);
    EXPECT_FALSE (m.rightToLeft);
    EXPECT_EQ (m.lastBarWidth, 0.0f);
    EXPECT_EQ (m.outlineColour, juce::Colour (0x00000000));
    EXPECT_EQ (m.ledColour, juce::Colour (0x0090bbb8));
    EXPECT_EQ (m.backgroundColour, juce::Colour (0xff000000));
    EXPECT_EQ (m.leftValue, 0.25f);
    EXPECT_EQ (m.rightValue, -3.0f);
    EXPECT_EQ (m.type, VuMeter::MonoHorizontal);
    EXPECT_TRUE (m.isOpaque());
}

TEST (VuMeter, ASheetOfEveryTypeForAPerson)
{
    juce::Component sheet;
    std::vector<std::unique_ptr<VuMeter>> meters;
    const int sizes[4][2] { { 120, 16 }, { 20, 80 }, { 120, 24 }, { 30, 80 } };
    const float levels[4][2] { { 0.6f, 0.0f }, { 0.7f, 0.0f }, { -12.0f, -30.0f }, { -6.0f, -40.0f } };
    int x = 10;

    for (int type = 0; type < 4; ++type)
    {
        auto m = std::make_unique<VuMeter> (levels[type][0], levels[type][1]);
        m->type = type;
        m->ledColour = juce::Colour (0xff90ffb1);
        m->outlineColour = juce::Colour (0x45ffffff);
        m->backgroundColour = juce::Colour (0xff333333);
        m->setBounds (x, 10, sizes[type][0], sizes[type][1]);
        x += sizes[type][0] + 10;
        sheet.addAndMakeVisible (*m);
        meters.push_back (std::move (m));
    }

    ScopedWindow window (sheet, x, 100);
    EXPECT_TRUE (window.saveScreenshot (screenshotFile ("VuMeterTypes")));
}

} // namespace VuMeterGuiTest
