// The slider pack driven through a real window under Xvfb, with the SliderPackData read back:
// the bar layout, presses, drags past the edges, the right-button line, double-clicks, the
// listeners and a change from another thread. Then the pixels of the bars, the flash and the value
// overlay, including the data without values and the step size of 0.
#include "tests/support/GuiTestSupport.h"
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"

#include "ui/widgets/SliderPack.h"
#include "vq_core/notification/updaters/PooledUIUpdater.h"

#include <thread>

namespace SliderPackTest
{
using namespace ovra;
using ovra::test::MouseDriver;

std::vector<float> values (const SliderPackData& d)
{
    std::vector<float> v;
    for (int i = 0; i < d.getNumSliders(); ++i)
        v.push_back (d.getValue (i));
    return v;
}

void setAll (SliderPackData& d, std::initializer_list<float> v)
{
    d.setNumSliders ((int) v.size());
    int i = 0;
    for (auto x : v)
        d.setValue (i++, x, juce::dontSendNotification);
}

struct RecordingListener : public SliderPack::Listener
{
    void packSliderChanged (SliderPack*, int index) override { indexes.push_back (index); }
    std::vector<int> indexes;
};

/** A pack of width x 50 at (10, 10) in a window, on data with 4 values of 0.5 and an undo
    manager, delivered by a pooled updater the test ticks by hand. */
struct Rig
{
    explicit Rig (int width = 100) : data (&um, &updater)
    {
        setAll (data, { 0.5f, 0.5f, 0.5f, 0.5f });
        pack = std::make_unique<SliderPack> (&data);
        parent.addAndMakeVisible (*pack);
        pack->setBounds (10, 10, width, 50);
        window = std::make_unique<test::ScopedWindow> (parent, width + 20, 70);
    }

    juce::UndoManager um;
    PooledUIUpdater updater;
    SliderPackData data;
    juce::Component parent;
    std::unique_ptr<SliderPack> pack;
    std::unique_ptr<test::ScopedWindow> window;
    MouseDriver mouse { parent };
};

//==================================================================================================

TEST (SliderPack, BarsShareTheWidthOrFollowTheirBoundaries)
{
    Rig rig;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (rig.pack->getSlider (i)->getBounds(), juce::Rectangle<int> (25 * i, 0, 24, 50)) << i;

    SliderPackData two (nullptr, nullptr);
    two.setNumSliders (2);
    SliderPack pack (&two);
    pack.setSize (200, 50);

    struct Case
    {
        juce::Array<juce::var> boundaries;
        juce::Rectangle<int> first, second;
    };
    const Case cases[] = {
        { { 0.0, 0.5, 1.0 }, { 0, 0, 100, 50 }, { 100, 0, 100, 50 } },
        { { 0.0, 0.01, 1.0 }, { 0, 0, 5, 50 }, { 5, 0, 198, 50 } },
        { { 0.0, 1.0 }, { 0, 0, 99, 50 }, { 100, 0, 99, 50 } },                      // not n + 1: equal shares
        { { 0.0, std::nan (""), 1.0 }, { 0, 0, 5, 50 }, { 5, 0, 5, 50 } },          // not finite: the narrowest
    };
    for (const auto& c : cases)
    {
        pack.setBarBoundaries (c.boundaries);
        EXPECT_EQ (pack.getSlider (0)->getBounds(), c.first) << juce::JSON::toString (c.boundaries, true);
        EXPECT_EQ (pack.getSlider (1)->getBounds(), c.second) << juce::JSON::toString (c.boundaries, true);
    }

    // Data without values lays out no bars and paints.
    two.setNumSliders (0);
    pack.setNumSliders (0);
    pack.setSize (150, 40);
    EXPECT_EQ (pack.getNumSliders(), 0);
    test::paintComponent (pack);
}

TEST (SliderPack, PressesAndDragsSetTheBarUnderTheMouseWithinTheRange)
{
    Rig rig;
    RecordingListener listener;
    rig.pack->addListener (&listener);
    rig.pack->addListener (&listener); // once only

    struct Step
    {
        const char* what;
        bool press;
        juce::Point<int> at;
        std::vector<float> expected;
    };
    const Step steps[] = {
        { "a press at the top", true, { 10, 0 }, { 1.0f, 0.5f, 0.5f, 0.5f } },
        { "a drag below the pack", false, { 10, 200 }, { 0.0f, 0.5f, 0.5f, 0.5f } },
        { "a drag above the pack", false, { 10, -50 }, { 1.0f, 0.5f, 0.5f, 0.5f } },
        { "a drag past the right edge", false, { 150, 25 }, { 1.0f, 0.5f, 0.5f, 0.5f } },
    };
    for (const auto& s : steps)
    {
        if (s.press)
            rig.mouse.press (*rig.pack, s.at);
        else
            rig.mouse.drag (*rig.pack, s.at);
        EXPECT_EQ (values (rig.data), s.expected) << s.what;
    }
    EXPECT_TRUE (rig.pack->isDragging());
    EXPECT_EQ (rig.pack->getCurrentIndex(), 3);
    EXPECT_DOUBLE_EQ (rig.pack->getCurrentValue(), 0.5);
    rig.mouse.release (*rig.pack, { 150, 25 });
    EXPECT_FALSE (rig.pack->isDragging());

    // Bar 3 was already 0.5: JUCE reports no change for it.
    EXPECT_EQ (listener.indexes, std::vector<int> ({ 0, 0, 0 }));

    rig.mouse.click (*rig.pack, { 90, 40 });
    EXPECT_FLOAT_EQ (rig.data.getValue (3), 0.2f);
    EXPECT_EQ (listener.indexes.back(), 3);

    // Every change went through the undo manager.
    rig.um.undo();
    EXPECT_FLOAT_EQ (rig.data.getValue (3), 0.5f);

    // A disabled pack changes nothing.
    rig.pack->setEnabled (false);
    rig.mouse.click (*rig.pack, { 90, 0 });
    EXPECT_FLOAT_EQ (rig.data.getValue (3), 0.5f);
}

TEST (SliderPack, BoundariesOfAnotherCountStillFindTheBarUnderTheMouse)
{
    Rig rig (200);
    setAll (rig.data, { 0.5f, 0.5f, 0.5f });
    rig.pack->setNumSliders (3);
    rig.pack->setBarBoundaries ({ 0.0, 0.9, 1.0 }); // 3 entries for 3 bars: equal layout
    EXPECT_EQ (rig.pack->getSlider (1)->getBounds(), juce::Rectangle<int> (66, 0, 66, 50));

    rig.mouse.click (*rig.pack, { 150, 0 });
    EXPECT_EQ (values (rig.data), std::vector<float> ({ 1.0f, 0.5f, 0.5f }));
}

TEST (SliderPack, ARightButtonLineSetsTheBarsItCrossesOnRelease)
{
    Rig rig;

    // From the top-left corner to beyond the bottom-right one (limited to it).
    rig.mouse.press (*rig.pack, { 0, 0 }, true);
    rig.mouse.drag (*rig.pack, { 300, 300 });
    EXPECT_EQ (values (rig.data), std::vector<float> (4, 0.5f)); // only on release
    rig.mouse.release (*rig.pack, { 300, 300 });
    test::ScopedWindow::pump (50); // the bars notify asynchronously

    // The line (0, 0) - (100, 50) at the bars' centres 12, 37, 62, 87.
    const auto v = values (rig.data);
    const std::vector<float> expected { 0.88f, 0.63f, 0.38f, 0.13f };
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (v[(size_t) i], expected[(size_t) i], 1.0e-6) << i;

    // A click without a drag: the line of zero length sets the clicked bar at half its height.
    rig.mouse.setKeys (juce::ModifierKeys::ctrlModifier);
    rig.mouse.click (*rig.pack, { 60, 40 });
    rig.mouse.setKeys ({});
    test::ScopedWindow::pump (50);
    EXPECT_NEAR (rig.data.getValue (2), 0.6f, 1.0e-6);
    EXPECT_NEAR (rig.data.getValue (1), 0.63f, 1.0e-6);
}

TEST (SliderPack, ADoubleClickResetsOneBarAndWithShiftAll)
{
    Rig rig;
    setAll (rig.data, { 0.1f, 0.2f, 0.3f, 0.4f });
    rig.pack->setDefaultValue (0.75);

    rig.mouse.doubleClick (*rig.pack, { 30, 10 });
    EXPECT_EQ (values (rig.data), std::vector<float> ({ 0.1f, 0.75f, 0.3f, 0.4f }));

    // The bars follow on the next pooled tick.
    rig.updater.timerCallback();
    EXPECT_DOUBLE_EQ (rig.pack->getSlider (1)->getValue(), 0.75);

    rig.mouse.setKeys (juce::ModifierKeys::shiftModifier);
    rig.mouse.doubleClick (*rig.pack, { 90, 10 });
    rig.mouse.setKeys ({});
    EXPECT_EQ (values (rig.data), std::vector<float> (4, 0.75f));
}

TEST (SliderPack, AValueChangedOnAnotherThreadShowsWithinOnePooledTick)
{
    Rig rig;
    std::thread writer ([&] { rig.data.setValue (2, 0.7f); });
    writer.join();

    EXPECT_DOUBLE_EQ (rig.pack->getSlider (2)->getValue(), 0.5);
    rig.updater.timerCallback();
    EXPECT_DOUBLE_EQ (rig.pack->getSlider (2)->getValue(), 0.7);

    // Values that are no normal floats show as 0.
    rig.data.setValue (1, std::numeric_limits<float>::quiet_NaN());
    rig.data.setValue (3, std::numeric_limits<float>::infinity());
    rig.updater.timerCallback();
    EXPECT_DOUBLE_EQ (rig.pack->getSlider (1)->getValue(), 0.0);
    EXPECT_DOUBLE_EQ (rig.pack->getSlider (3)->getValue(), 0.0);

    // A change of size arrives asynchronously and recreates the bars.
    rig.data.setNumSliders (6);
    test::ScopedWindow::pump (50);
    EXPECT_EQ (rig.pack->getNumSliders(), 6);
}

TEST (SliderPack, WithoutDataThePackEditsItsOwn128Values)
{
    SliderPack pack (nullptr);
    EXPECT_EQ (pack.getNumSliders(), 128);
    ASSERT_NE (pack.getData(), nullptr);
    EXPECT_EQ (pack.getData()->getNumSliders(), 128);
    EXPECT_EQ (pack.findColour (juce::Slider::backgroundColourId), juce::Colour (0x22000000));
    EXPECT_EQ (pack.findColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0x33ffffff));
    EXPECT_EQ (pack.findColour (juce::Slider::thumbColourId), juce::Colour (0x99ffffff));
    EXPECT_EQ (pack.getSlider (0)->getSliderStyle(), juce::Slider::LinearBarVertical);
    EXPECT_EQ (pack.getSlider (0)->findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack);
    bool clicks = true, childClicks = true;
    pack.getSlider (0)->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
}

//==================================================================================================

/** A pack whose own background and outline are transparent, so that only the bars paint. */
void onlyBars (SliderPack& pack, juce::Colour thumb)
{
    pack.setSliderColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    pack.setSliderColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    pack.setSliderColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);
    pack.setSliderColour (juce::Slider::thumbColourId, thumb);
}

TEST (SliderPack, BipolarBarsGrowFromTheMiddle)
{
    SliderPackData data (nullptr, nullptr);
    data.setRange (-1.0, 1.0, 0.01);
    setAll (data, { 0.0f, 1.0f, -1.0f, 0.5f });
    SliderPack pack (&data);
    onlyBars (pack, juce::Colour (0xff00ff00));
    pack.setSize (100, 50);

    const auto image = test::paintComponent (pack);
    const auto painted = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 0xf0; };

    EXPECT_FALSE (painted (12, 10)); // 0: no bar
    EXPECT_FALSE (painted (12, 40));
    EXPECT_TRUE (painted (37, 3));   // 1: the middle to the top
    EXPECT_TRUE (painted (37, 22));
    EXPECT_FALSE (painted (37, 40));
    EXPECT_FALSE (painted (62, 10)); // -1: the middle to the bottom
    EXPECT_TRUE (painted (62, 30));
    EXPECT_TRUE (painted (62, 48));
    EXPECT_TRUE (painted (87, 18));  // 0.5: the middle to a quarter
    EXPECT_FALSE (painted (87, 8));

    // The gradient: the thumb colour at the top, darker (brightness x 0.9) at the bottom.
    EXPECT_GT (image.getPixelAt (37, 3).getGreen(), image.getPixelAt (62, 48).getGreen());
    EXPECT_NEAR (image.getPixelAt (62, 48).getGreen(), 0xff * 0.9, 8);

    // A disabled pack draws its bars translucent.
    pack.setEnabled (false);
    EXPECT_LT (test::paintComponent (pack).getPixelAt (37, 3).getAlpha(), 0x70);
}

TEST (SliderPack, TheDisplayedBarFlashesOrangeAndFadesInEightTicks)
{
    SliderPackData data (nullptr, nullptr);
    setAll (data, { 0.5f, 0.5f, 0.5f, 0.5f });
    SliderPack pack (&data);
    onlyBars (pack, juce::Colours::transparentBlack);
    pack.setSize (100, 50);

    data.setDisplayedIndex (2);
    data.sendSynchronousChangeMessage();
    EXPECT_FLOAT_EQ (pack.getFlashLevel (2), 0.4f);
    EXPECT_TRUE (pack.isTimerRunning());

    // Over the bar's value area (from its value at y 25 to the bottom) only.
    auto image = test::paintComponent (pack);
    const auto flash = image.getPixelAt (62, 40);
    EXPECT_NEAR (flash.getAlpha(), 102, 2);
    EXPECT_LE (test::colourDistance (flash.withAlpha ((juce::uint8) 255), juce::Colour (SliderPack::flashColour)), 3);
    EXPECT_EQ (image.getPixelAt (62, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (37, 40).getAlpha(), 0);

    for (int tick = 1; tick <= 8; ++tick)
    {
        pack.timerCallback();
        EXPECT_TRUE (pack.isTimerRunning()) << tick;
        const int expectedAlpha = juce::jmax (0, juce::roundToInt (255.0f * (0.4f - 0.05f * (float) tick)));
        EXPECT_NEAR (test::paintComponent (pack).getPixelAt (62, 40).getAlpha(), expectedAlpha, 2) << tick;
    }
    pack.timerCallback();
    EXPECT_FALSE (pack.isTimerRunning());

    // Without the flash flag nothing flashes and the timer does not fade.
    data.setFlashActive (false);
    data.setDisplayedIndex (1);
    data.sendSynchronousChangeMessage();
    EXPECT_TRUE (pack.isTimerRunning());
    pack.timerCallback();
    EXPECT_FLOAT_EQ (pack.getFlashLevel (1), 0.4f);
    EXPECT_EQ (test::paintComponent (pack).getPixelAt (37, 40).getAlpha(), 0);
}

TEST (SliderPack, TheValueTextHasDecimalsFromTheStepSize)
{
    struct Case
    {
        double value, step;
        const char* text;
    };
    const Case cases[] = {
        { 0.5, 0.01, "0.50" },      { 5.0, 1.0, "5" },          { 5.0, 10.0, "5" },
        { 250.0, 100.0, "250" },    { 0.123456789, 0.0, "0.123457" }, { 0.123456789, -1.0, "0.123457" },
        { 0.25, std::nan (""), "0.25" }, { 0.5, 1.0e-30, "0.500000000000000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SliderPack::getValueText (c.value, c.step), c.text) << c.value << " " << c.step;
}

TEST (SliderPack, TheOverlayShowsTheDraggedValueAtTheTopRightUnlessItsFlagIsClear)
{
    struct Case
    {
        double maximum, step;
        bool overlay;
        juce::String text; // empty: no overlay
    };
    const Case cases[] = {
        { 1.0, 0.01, true, " X 1 &  Y 0.50 " },
        { 10.0, 1.0, true, " X 1 &  Y 5 " },
        { 1.0, 0.0, true, " X 1 &  Y " + juce::String (0.5) + " " },
        { 1.0, 0.01, false, {} },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.data.setRange (0.0, c.maximum, c.step);
        rig.data.setShowValueOverlay (c.overlay);
        rig.pack->updateSliders();
        onlyBars (*rig.pack, juce::Colours::transparentBlack);

        rig.mouse.press (*rig.pack, { 30, 25 });
        const auto image = test::paintComponent (*rig.pack);
        rig.mouse.release (*rig.pack, { 30, 25 });

        const juce::Colour box (0xff222222);
        if (c.text.isEmpty())
        {
            EXPECT_FALSE (test::anyPainted (image, { 0, 0, 100, 18 })) << c.step;
            continue;
        }

        const int t = (int) std::ceil (juce::Font (14.0f).getStringWidthFloat (c.text));
        EXPECT_EQ (image.getPixelAt (100 - t, 1), box) << c.text;
        EXPECT_EQ (image.getPixelAt (99, 17), box) << c.text;
        EXPECT_EQ (image.getPixelAt (99 - t, 1).getAlpha(), 0) << c.text;
        EXPECT_EQ (image.getPixelAt (99, 18).getAlpha(), 0) << c.text;
    }
}
} // namespace SliderPackTest
