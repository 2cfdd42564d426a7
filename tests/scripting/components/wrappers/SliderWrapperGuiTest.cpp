// The slider wrapper against real interface scripts: the range rules in a table, sensitivity,
// tooltips, drags of knobs and range sliders, and the value popup inside a floating tile.
#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"

namespace SliderWrapperGuiTest
{
using namespace ovra;
using namespace ovra::test;
using SS = ScriptingApi::Content::ScriptSlider;

TEST (SliderWrapper, TheRangeUpdateFollowsTheModeAndRefusesUnusableRanges)
{
    const struct
    {
        // Script lines run after the knob is declared. Properties a row does not set keep their
        // defaults, among them the middle position of -1, which lies outside 0 to 10 and so leaves
        // those rows unskewed.
        const char* properties;
        int mode;
        // The range the slider must end up with, not the one the script asked for. An unusable
        // range becomes 0 to 1, and "TempoSync" cuts -5 to 40 down to 0 to 18.
        double minimum, maximum;
        // False where the range was refused: an empty one, or one reaching up to 200000. The row
        // from -100000 to 10 is still accepted.
        bool enabled;
        // Shows the skew. In 0 to 10 a middle position of 2 puts 2 at half travel. A middle
        // position of 0 lies on the edge and is ignored, so half travel gives the plain middle, 5.
        double valueAtHalfTravel;
        const char* suffix; ///< null: not checked
    } cases[] = {
        { "K.set(\"min\", 0); K.set(\"max\", 0);", SS::Linear, 0.0, 1.0, false, 0.5, nullptr },
        { "K.set(\"max\", 200000);", SS::Linear, 0.0, 1.0, false, 0.5, nullptr },
        // The default middle position -1 lies inside this range: the skew puts it in the middle.
        { "K.set(\"min\", -100000); K.set(\"max\", 10);", SS::Linear, -100000.0, 10.0, true, -1.0, nullptr },
        { "K.set(\"mode\", \"TempoSync\"); K.set(\"min\", -5); K.set(\"max\", 40); K.set(\"defaultValue\", 30);", SS::TempoSync, 0.0, 18.0, true, 9.0, nullptr },
        { "K.set(\"min\", 0); K.set(\"max\", 10); K.set(\"middlePosition\", 0);", SS::Linear, 0.0, 10.0, true, 5.0, nullptr },
        { "K.set(\"min\", 0); K.set(\"max\", 10); K.set(\"middlePosition\", 2);", SS::Linear, 0.0, 10.0, true, 2.0, nullptr },
        { "K.set(\"min\", 0); K.set(\"max\", 10); K.set(\"suffix\", \" apples\");", SS::Linear, 0.0, 10.0, true, 5.0, " apples" },
    };

    for (const auto& c : cases)
    {
        // Names the row's script in a failure message, since the checks are the same lines for all
        // rows.
        SCOPED_TRACE (c.properties);
        ShownInterface t (juce::String ("const var K = Content.addKnob(\"K\", 0, 0);\n") + c.properties);
        auto* w = t.sliderWrapper (0);
        ASSERT_NE (w, nullptr);

        // The whole refresh runs the range update after the content component placed the knob.
        w->updateComponent();
        auto* s = t.slider (0);

        EXPECT_EQ (s->getMode(), c.mode);
        EXPECT_DOUBLE_EQ (s->getMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ (s->getMaximum(), c.maximum);
        EXPECT_EQ (s->isEnabled(), c.enabled);
        // The skew goes through floating point powers, so the tolerance grows with the value: 9
        // allows 9.0e-6. The lower bound of 1.0 keeps it at 1.0e-6 for small values such as 0.5.
        EXPECT_NEAR (s->proportionOfLengthToValue (0.5), c.valueAtHalfTravel, 1.0e-6 * juce::jmax (1.0, std::abs (c.valueAtHalfTravel)));

        if (c.suffix != nullptr)
        {
            EXPECT_EQ (s->getTextValueSuffix(), c.suffix);
        }

        // The next visibility update enables a control the range update disabled.
        t.cc->updateComponentVisibility (w);
        EXPECT_TRUE (s->isEnabled());
    }

    // The slider's own range, which a controller learned on it takes, steps as the knob does.
    for (const auto* step : { "1", "0.25", "0.01" })
    {
        ShownInterface t (juce::String ("const var K = Content.addKnob(\"K\", 0, 0);\nK.set(\"min\", 0); K.set(\"max\", 10); K.set(\"stepSize\", ")
                          + step + ");");
        t.sliderWrapper (0)->updateComponent();
        // The step is read in two ways, from the slider's range and as its interval, and both must
        // match the script. Updating just one of them would fail here.
        EXPECT_DOUBLE_EQ (t.slider (0)->getRange().interval, juce::String (step).getDoubleValue()) << "step " << step;
        EXPECT_DOUBLE_EQ (t.slider (0)->getInterval(), juce::String (step).getDoubleValue()) << "step " << step;
    }

    // A suffix shows only in "Linear".
    ShownInterface t ("const var K = Content.addKnob(\"K\", 0, 0);\nK.set(\"mode\", \"Decibel\"); K.set(\"suffix\", \" apples\");");
    // Asks only that the script's suffix is absent; what "Decibel" shows in its place is left
    // open.
    EXPECT_NE (t.slider (0)->getTextValueSuffix(), " apples");
}

TEST (SliderWrapper, SensitivityTwoThenOneKeeps500PixelsAndTheTooltipFollowsTheValue)
{
    // The placeholder appears twice to show that each occurrence is replaced and not just the
    // first.
    ShownInterface t ("const var K = Content.addKnob(\"K\", 0, 0);\n"
                      "K.set(\"tooltip\", \"now {VALUE}, still {VALUE}\");\n");
    auto* s = t.slider (0);

    ASSERT_TRUE (t.run ("K.set(\"mouseSensitivity\", 2.0);").wasOk());
    t.tick();
    EXPECT_EQ (s->getMouseDragSensitivity(), 500);

    // The order matters: 1.0 leaves the drag distance as it was, which shows only after another
    // value has set it to 500.
    ASSERT_TRUE (t.run ("K.set(\"mouseSensitivity\", 1.0);").wasOk());
    t.tick();
    EXPECT_EQ (s->getMouseDragSensitivity(), 500);

    // Two values are needed. If the first replacement were written back into the script's tooltip,
    // no {VALUE} would be left for 0.75 to fill and the tooltip would stay at 0.25.
    for (double v : { 0.25, 0.75 })
    {
        ASSERT_TRUE (t.run ("K.setValue(" + juce::String (v) + ");").wasOk());
        t.tick();
        // The slider formats the expected text itself, so the test does not depend on the number
        // of decimals shown.
        const auto text = s->getTextFromValue (v);
        EXPECT_DOUBLE_EQ (s->getValue(), v);
        EXPECT_EQ (s->getTooltip(), "now " + text + ", still " + text);
    }
}

TEST (SliderWrapper, DraggingAKnobRunsTheScriptCallbackWithItsValue)
{
    ShownInterface t ("const var K = Content.addKnob(\"K\", 20, 20);\nK.set(\"width\", 80); K.set(\"height\", 80);\n");
    auto* s = t.slider (0);
    MouseDriver mouse (*t.cc);

    // Drops records left from building the interface, so the wait below can only be met by a
    // callback that the drag causes.
    t.p->probe.clear();

    // Above the value box, which takes presses of its own.
    mouse.press (*s, { 40, 20 });

    // Positions are local to the knob. The last step ends at (40 + 30, 20 - 48) = (70, -28), above
    // its upper edge, and the drag goes on there because the pressed component keeps the mouse.
    // The release at the same point adds no movement.
    for (int step = 1; step <= 6; ++step)
        mouse.drag (*s, { 40 + 5 * step, 20 - 8 * step });

    mouse.release (*s, { 70, -28 });

    // Without this check a drag that moved nothing could pass, as the comparisons below would then
    // set 0 against 0.
    ASSERT_GT (s->getValue(), 0.0);
    // The script callback does not have to be finished when the release returns, so the test waits
    // for a record before it reads the last one.
    ASSERT_TRUE (t.waitForRecords (1));
    EXPECT_NEAR ((double) t.p->probe.get().getLast().value, s->getValue(), 1.0e-6);
    EXPECT_NEAR (t.p->getAttribute (0), s->getValue(), 1.0e-6);
}

TEST (SliderWrapper, DraggingTheUpperThumbOfARangeSliderRunsTheCallbackWithTheUpperValue)
{
    ShownInterface t ("const var R = Content.addKnob(\"R\", 0, 0);\n"
                      "R.set(\"style\", \"Range\"); R.set(\"width\", 200); R.set(\"height\", 30);\n"
                      "R.set(\"min\", 0); R.set(\"max\", 100); R.set(\"stepSize\", 1);\n"
                      "R.setMinValue(20); R.setMaxValue(60);\n");
    auto* s = t.slider (0);
    // Asserted first because the minimum and maximum value of a JUCE slider have a meaning only in
    // styles with more than one thumb.
    ASSERT_TRUE (s->isTwoValue());
    // Brings the script's 20 and 60 into the control. The thumb's pixel position is worked out
    // from the slider's layout next, so the values have to be there before.
    t.cc->updateComponentValue (0);
    ASSERT_DOUBLE_EQ (s->getMaxValue(), 60.0);

    const int upperX = juce::roundToInt (s->getPositionOfValue (60.0));
    MouseDriver mouse (*t.cc);
    t.p->probe.clear();
    // The press lands on the upper thumb itself, at half the height of 30. The lower thumb at 20
    // is far away, so there is no doubt which of the two the drag takes.
    mouse.press (*s, { upperX, 15 });
    mouse.drag (*s, { upperX + 30, 15 });
    mouse.release (*s, { upperX + 30, 15 });

    // 30 pixels of a slider 200 wide over 0 to 100 are about 15 steps. The exact number depends on
    // the track's length, so the test asks for more than 60 and then compares slider, callback and
    // script component with each other.
    ASSERT_GT (s->getMaxValue(), 60.0);
    ASSERT_TRUE (t.waitForRecords (1));
    EXPECT_DOUBLE_EQ ((double) t.p->probe.get().getLast().value, s->getMaxValue());
    EXPECT_DOUBLE_EQ (dynamic_cast<SS*> (t.p->getContent()->getComponent (0))->getMaxValue(), s->getMaxValue());
    EXPECT_DOUBLE_EQ (s->getMinValue(), 20.0) << "the lower thumb stays";
}

// ------------------------------------------------------------------------------------ value popup

const juce::String popupKnob = "const var K = Content.addKnob(\"K\", 100, 50);\nK.set(\"width\", 40); K.set(\"height\", 40);\n";

TEST (ValuePopup, ADragShowsTheDefaultPopupInTheTileThatFollowsTheValueAndGoesAfterTheDrag)
{
    TiledInterface t (popupKnob + "K.set(\"showValuePopup\", \"Above\");\n");
    auto* s = t.slider (0);
    auto* w = t.sliderWrapper (0);
    // The mouse works on the tile and not on the content component, since the popup becomes a
    // child of the tile.
    MouseDriver mouse (*t.tile);

    mouse.press (*s, { 20, 5 });

    for (int step = 1; step <= 4; ++step)
        mouse.drag (*s, { 20 + 3 * step, 5 - 4 * step });

    auto* popup = w->getCurrentPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getParentComponent(), t.tile.get());
    EXPECT_TRUE (popup->isAlwaysOnTop());
    // The update is called by hand instead of waiting for the popup's timer, so the text belongs
    // to the value read on the next line.
    popup->updateText();
    EXPECT_EQ (popup->getShownText(), s->getTextFromValue (s->getValue()));

    // Size: margin 3 around the text in the "Default" font at 14.
    const auto font = t.cc->getValuePopupProperties()->getFont();
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    // 6 is the margin of 3 on both sides, and 5 is added to the text width after rounding up. A
    // text 30.2 wide gives 6 + 31 + 5 = 42; the height is 6 + 14 = 20.
    EXPECT_EQ (popup->getWidth(), 6 + (int) std::ceil (font.getStringWidthFloat (popup->getShownText())) + 5);
    EXPECT_EQ (popup->getHeight(), 6 + (int) font.getHeight());

    // Pixels: the white 2-pixel border and the 0xAA222222 fill.
    const auto image = popup->createComponentSnapshot (popup->getLocalBounds(), false);
    writePng (image, "ValuePopup-Default");
    // x = 1 is inside the 2-pixel border, and half the height keeps clear of the corners. (3, 3)
    // below lies just within the border, on the fill.
    const auto border = image.getPixelAt (1, popup->getHeight() / 2);
    EXPECT_GT (border.getBrightness(), 0.9f);
    EXPECT_GT (border.getAlpha(), 0xF0);
    const auto fill = image.getPixelAt (3, 3);
    // ARGB images store colours multiplied by alpha, so a half-transparent colour comes back
    // slightly rounded: 0x22 is 34, stored as 34 * 170 / 255 = 22.67 in whole numbers. The
    // tolerance of 3 covers that.
    EXPECT_NEAR (fill.getAlpha(), 0xAA, 3);
    EXPECT_NEAR (fill.getRed(), 0x22, 3);

    // The text follows the value; an unchanged text asks for no repaint.
    const int changes = popup->getNumTextChanges();
    popup->updateText();
    EXPECT_EQ (popup->getNumTextChanges(), changes);
    mouse.drag (*s, { 40, -20 });
    popup->timerCallback();
    EXPECT_EQ (popup->getShownText(), s->getTextFromValue (s->getValue()));

    // "No" shows none.
    ASSERT_TRUE (t.run ("K.set(\"showValuePopup\", \"No\");").wasOk());
    // The first popup is still up because its drag has not ended. Getting the same pointer back
    // shows that this start neither replaced nor removed it.
    w->sliderDragStarted (s);
    EXPECT_EQ (w->getCurrentPopup(), popup) << "no new popup";

    // The drag ends: 200 ms later the popup fades and goes.
    mouse.release (*s, { 40, -20 });
    EXPECT_TRUE (w->getValuePopupHandler().isTimerRunning());
    EXPECT_EQ (w->getValuePopupHandler().getTimerInterval(), 200);
    // Called directly, so the test need not wait out the 200 ms. The callback also stops its
    // timer: it runs once per drag end.
    w->getValuePopupHandler().timerCallback();
    EXPECT_EQ (w->getCurrentPopup(), nullptr);
    EXPECT_FALSE (w->getValuePopupHandler().isTimerRunning());

    // The wrapper giving up its pointer is not enough; the popup must have left the tile too. The
    // search goes by type because the tile has other children.
    for (auto* child : t.tile->getChildren())
        EXPECT_EQ (dynamic_cast<ScriptCreatedComponentWrapper::ValuePopup*> (child), nullptr);
}

TEST (ValuePopup, AMarginOf10MakesThePopup14PixelsLargerAndNoTileShowsNone)
{
    // Builds a tiled interface of its own for each call, with the popup data ahead of the knob,
    // and returns width and height as a point. No popup gives (0, 0).
    auto popupSize = [] (const juce::String& data) {
        TiledInterface t (data + popupKnob);
        t.sliderWrapper (0)->showValuePopup();
        auto* popup = t.sliderWrapper (0)->getCurrentPopup();
        return popup != nullptr ? popup->getBounds().getBottomRight() - popup->getPosition() : juce::Point<int>();
    };

    const auto standard = popupSize ("");
    const auto wide = popupSize ("Content.setValuePopupData({\"margin\": 10});\n");
    // The margin counts on both sides: 2 * (10 - 3) = 14. Text and font are the same in both
    // popups, so nothing else changes the size.
    EXPECT_EQ (wide.x - standard.x, 14);
    EXPECT_EQ (wide.y - standard.y, 14);

    ShownInterface untiled (popupKnob);
    untiled.sliderWrapper (0)->showValuePopup();
    EXPECT_EQ (untiled.sliderWrapper (0)->getCurrentPopup(), nullptr);
}

TEST (ValuePopup, PositionsFollowShowValuePopup)
{
    // Control bounds (100, 50, 40, 40) in the tile; a popup of w x h.
    const struct
    {
        const char* where;
        const char* style;
        int x, y; ///< with the popup's width pw and height ph subtracted as the rule says
        // How much of the popup's size is subtracted: 0 nothing, -1 half, -2 all of it. "Left"
        // takes the whole width, so the popup's right edge ends at 90, 10 before the knob.
        int pwFactor, phFactor;
    } cases[] = {
        { "Above", "Knob", 120, 25, -1, 0 },       // (x + w/2 - pw/2, y - 25)
        { "Below", "Knob", 120, 90, -1, 0 },       // (x + w/2 - pw/2, y + h)
        { "Below", "Horizontal", 120, 100, -1, 0 }, // bars 10 lower
        { "Left", "Knob", 90, 70, -2, -1 },        // (x - pw - 10, y + h/2 - ph/2)
        { "Right", "Knob", 150, 70, 0, -1 },       // (x + w + 10, y + h/2 - ph/2)
        { "No", "Knob", 0, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.where) + " " + c.style);
        TiledInterface t (popupKnob + "K.set(\"showValuePopup\", \"" + c.where + "\"); K.set(\"style\", \"" + c.style + "\");\n");
        auto* w = t.sliderWrapper (0);
        // Called directly, this makes a popup for "No" as well; it is the start of a drag that
        // honours "No". The last row can therefore still ask for the position.
        w->showValuePopup();
        auto* popup = w->getCurrentPopup();
        ASSERT_NE (popup, nullptr);

        const int pw = popup->getWidth(), ph = popup->getHeight();
        // Halves are cut towards zero, as integer division does: a width of 41 gives 120 - 20 =
        // 100 for "Above".
        const juce::Point<int> expected (c.x + (c.pwFactor == -1 ? -pw / 2 : c.pwFactor == -2 ? -pw : 0),
                                         c.y + (c.phFactor == -1 ? -ph / 2 : 0));
        EXPECT_EQ (w->getValuePopupPosition ({ 100, 50, 40, 40 }), expected);

        // For "No" only the computed point (0, 0) is checked; the other rows also compare where
        // the popup really sits.
        if (juce::String (c.where) != "No")
        {
            EXPECT_EQ (popup->getPosition(), expected) << "the popup sits there in the tile";
        }
    }
}
} // namespace SliderWrapperGuiTest
