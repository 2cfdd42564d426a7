// The expression row under Xvfb: the curves the small and the large display draw (painted into
// images), compile errors and values that are not finite, a constant expression, the hover
// marker, and the field that writes the property only on Return.
#include <gtest/gtest.h>

#include "tests/support/RealKeyboard.h"

#include "tests/nodegraph/editor/EditorTestRig.h"

#include "nodegraph/editor/ExpressionPropertyComponent.h"
#include "vq_core/fonts/EmbeddedFonts.h"

namespace ExpressionPropertyGuiTest
{
using namespace vennet;
using namespace vennet::test;
using Display = ExpressionPropertyComponent::Comp::Display;

const juce::Colour green = juce::Colour (0xff008000).withSaturation (0.3f).withBrightness (0.4f);
const juce::Colour red = juce::Colour (0xffff0000).withSaturation (0.3f).withBrightness (0.4f);
const juce::Colour curve = green.overlaidWith (Display::curveColour);

/** The pixels of an area brighter than the curve under a label box: the label's text. */
int countBrightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getBrightness() > 0.78f ? 1 : 0;

    return n;
}

/** A display of the expression, laid out at that size. */
std::unique_ptr<Display> displayOf (const juce::String& expression, bool small, int size)
{
    juce::Value v (expression);
    auto d = std::make_unique<Display> (v, small);
    d->setSize (size, size);
    return d;
}

TEST (ExpressionPropertyGui, CurvesOfTheEmptyTextAndOfInput)
{
    // The empty text: the triangle right of the diagonal from bottom left to top right.
    auto empty = displayOf ("", true, 32);
    auto image = snapshotOf (*empty);
    EXPECT_TRUE (isNear (image.getPixelAt (28, 16), red.overlaidWith (Display::curveColour), 4));
    EXPECT_TRUE (isNear (image.getPixelAt (4, 16), red, 4));

    // "input": the ramp, 0 at the left bottom to 1 at the right top.
    auto ramp = displayOf ("input", false, 300);
    EXPECT_TRUE (ramp->isOk());
    EXPECT_EQ (ramp->getSamples().size(), Display::numLargeSamples);
    EXPECT_EQ (ramp->getMinValue(), 0.0);
    EXPECT_EQ (ramp->getMaxValue(), 1.0);
    image = snapshotOf (*ramp);
    EXPECT_TRUE (isNear (image.getPixelAt (250, 150), curve, 4));
    EXPECT_TRUE (isNear (image.getPixelAt (50, 150), green, 4));
    EXPECT_TRUE (isNear (image.getPixelAt (200, 120), curve, 4));
    EXPECT_TRUE (isNear (image.getPixelAt (120, 150), green, 4));

    // The labels: dark boxes at the bottom left ("0.0") and at the top right ("1.0") with light
    // text in them.
    const auto font = ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::OxygenBold, 14.0f);
    const int minBox = font.getStringWidth ("0.0") + 15;
    const int maxBox = font.getStringWidth ("1.0") + 15;
    EXPECT_GT (countBrightPixels (image, { 3, 277, minBox - 6, 20 }), 3);
    EXPECT_GT (countBrightPixels (image, { 300 - maxBox + 3, 3, maxBox - 6, 20 }), 3);
    EXPECT_EQ (countBrightPixels (image, { 3, 3, 40, 20 }), 0);

    auto small = displayOf ("input", true, 32);
    EXPECT_EQ (small->getSamples().size(), Display::numSmallSamples);
    EXPECT_FALSE (small->getLabel().isVisible());

    ovra::test::ScopedWindow window (*ramp, 300, 300);
    ovra::test::ScopedWindow::pump (50);
    window.saveScreenshot (ovra::test::screenshotFile ("expression-large-display"));
}

TEST (ExpressionPropertyGui, ErrorsAndValuesThatAreNotFinite)
{
    struct Case
    {
        const char* expression;
        bool smallOk, largeOk;
        const char* largeLabel; // "" where the compiler's message is expected
    };

    // 1 / (input - 64/127) is infinite at the 65th of 128 inputs only, none of the 32 hits it.
    for (const auto& c : { Case { "input +", false, false, "" }, Case { "1.0 / (input - 64.0 / 127.0)", true, false, "Invalid values" },
                           Case { "Math.sqrt (input - 0.5)", false, false, "Invalid values" },
                           Case { "input; } double x() { return 1.0", false, false, "" } })
    {
        SCOPED_TRACE (c.expression);
        auto small = displayOf (c.expression, true, 32);
        auto large = small->createLargeDisplay();
        EXPECT_EQ (large->getWidth(), 300);
        EXPECT_EQ (small->isOk(), c.smallOk);
        EXPECT_EQ (large->isOk(), c.largeOk);
        EXPECT_EQ (snapshotOf (*large).getPixelAt (150, 10), red);

        const auto text = large->getLabel().getText();

        if (juce::String (c.largeLabel).isNotEmpty())
            EXPECT_EQ (text, c.largeLabel);
        else
            EXPECT_TRUE (text.startsWith ("Line ")) << text;

        EXPECT_EQ (large->getLabel().getBounds(), juce::Rectangle<int> (0, 268, 300, 32));
        EXPECT_TRUE (large->getCurve().isEmpty());
    }
}

TEST (ExpressionPropertyGui, AConstantIsAFlatLineAtHalfHeight)
{
    // Also far from 0: the range is the samples' own.
    for (auto [text, constant] : { std::pair<const char*, double> { "1.0e7", 1.0e7 }, { "-2.0e7", -2.0e7 } })
    {
        auto far = displayOf (text, false, 300);
        EXPECT_TRUE (far->isOk()) << text;
        EXPECT_EQ (far->getMinValue(), constant) << text;
        EXPECT_EQ (far->getMaxValue(), constant) << text;
        EXPECT_NEAR (far->getCurve().getBounds().getY(), 150.0f, 0.5f) << text;
    }

    auto d = displayOf ("0.5", false, 300);
    EXPECT_TRUE (d->isOk());
    EXPECT_EQ (d->getMinValue(), 0.5);
    EXPECT_EQ (d->getMaxValue(), 0.5);

    const auto bounds = d->getCurve().getBounds();
    EXPECT_TRUE (std::isfinite (bounds.getY()) && std::isfinite (bounds.getHeight()));
    EXPECT_NEAR (bounds.getY(), 150.0f, 0.5f);
    EXPECT_NEAR (bounds.getBottom(), 300.0f, 0.5f);

    auto image = snapshotOf (*d);
    EXPECT_TRUE (isNear (image.getPixelAt (150, 200), curve, 4));
    EXPECT_TRUE (isNear (image.getPixelAt (150, 100), green, 4));

    // The hover marker sits on the line.
    EXPECT_EQ (d->getHoverPoint (0.5f), juce::Point<int> (150, 150));
    d->mouseMove (mouseEvent (*d, { 150.0f, 60.0f }, { 150.0f, 60.0f }, juce::ModifierKeys()));
    image = snapshotOf (*d);
    EXPECT_EQ (image.getPixelAt (150, 150), Display::hoverColour);

    {
        ovra::test::ScopedWindow window (*d, 300, 300);
        ovra::test::ScopedWindow::pump (50);
        window.saveScreenshot (ovra::test::screenshotFile ("expression-constant-hover"));
    }

    d->mouseExit (mouseEvent (*d, { 0.0f, 0.0f }, { 0.0f, 0.0f }, juce::ModifierKeys()));
    EXPECT_NE (snapshotOf (*d).getPixelAt (150, 150), Display::hoverColour);
}

TEST (ExpressionPropertyGui, OnlyAPlainReturnCommits)
{
    juce::ValueTree tree ("Connection");
    tree.setProperty (PropertyIds::Expression, "input", nullptr);
    ExpressionPropertyComponent row (PropertyIds::Expression.toString(), tree.getPropertyAsValue (PropertyIds::Expression, nullptr, true));
    row.setSize (300, 32);
    auto& comp = row.getComp();
    auto& editor = comp.getEditor();
    EXPECT_EQ (editor.getText(), "input");

    // The display is a square at the right, the editor the rest, 3 pixels short.
    EXPECT_EQ (comp.getDisplay().getWidth(), juce::jmin (comp.getWidth(), comp.getHeight() + 3));
    EXPECT_EQ (editor.getRight(), comp.getDisplay().getX());
    EXPECT_EQ (editor.getHeight(), comp.getHeight() - 3);

    ovra::test::ScopedWindow window (row, 300, 32);
    ovra::test::ScopedWindow::pump (50);

    editor.setText ("input * 0.5", false);
    ovra::test::ScopedWindow::pump (20);
    EXPECT_EQ (tree.getProperty (PropertyIds::Expression).toString(), "input");

    // Pressed through the X server into the editor: Return with a modifier commits nothing; the
    // row's listener sees a plain Return before the editor does.
    ovra::test::RealKeyboard keyboard;

    for (auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        EXPECT_TRUE (keyboard.press (editor, "Return", juce::ModifierKeys (mods)).arrived);
        EXPECT_EQ (tree.getProperty (PropertyIds::Expression).toString(), "input") << mods;
    }

    EXPECT_TRUE (keyboard.press (editor, "Return").arrived);
    EXPECT_EQ (tree.getProperty (PropertyIds::Expression).toString(), "input * 0.5");

    // The display follows the committed text.
    EXPECT_TRUE (ovra::test::pumpUntil ([&] { return comp.getDisplay().getMaxValue() == 0.5; }));
}
} // namespace ExpressionPropertyGuiTest
