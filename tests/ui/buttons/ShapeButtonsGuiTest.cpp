// The icon factory "Processor Icons" and the shape button with an icon per toggle state, driven
// through JUCE's component API (clicks sent into a real window under Xvfb) and checked by the
// pixels it paints.
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"
#include "ui/buttons/ChainBarPathFactory.h"
#include "ui/buttons/OvraShapeButton.h"

#include <set>

namespace ShapeButtonsGuiTest
{
using ovra::ChainBarPathFactory;
using ovra::OvraShapeButton;

// Clicks and state changes are counted apart, so a test can tell a silent change of state from one
// that reached listeners in either way.
struct ClickCounter : public juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    void buttonStateChanged (juce::Button*) override { ++stateChanges; }
    int clicks = 0;
    int stateChanges = 0;
};

/** The button as it paints itself, without its drop shadow, on a transparent image: the shape's
    pixels then carry exactly the button's colour. */
juce::Image paintWithoutShadow (OvraShapeButton& b)
{
    EXPECT_NE (b.getComponentEffect(), nullptr) << "the shape is drawn with a drop shadow";
    // The component does not own its effect, so the pointer is kept here and put back after
    // painting; the next call then finds the shadow again.
    auto* effect = b.getComponentEffect();
    b.setComponentEffect (nullptr);

    juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
    {
        // The inner block ends the graphics context before the image is handed back and read.
        juce::Graphics g (image);
        b.paintEntireComponent (g, true);
    }

    b.setComponentEffect (effect);
    return image;
}

/** Which pixels the shape covers. */
std::vector<bool> coverage (const juce::Image& image)
{
    // Pixels go in row by row, so two results can be compared directly when the images have the
    // same size. Any alpha above zero counts, which includes the soft edge of a shape.
    std::vector<bool> covered;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            covered.push_back (image.getPixelAt (x, y).getAlpha() > 0);

    return covered;
}

// Each channel may differ by the tolerance, to allow for rounding when a translucent colour is
// stored and read back: at the default of 3, an expected alpha of 0xcc accepts 0xc9 to 0xcf.
bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance
           && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

TEST (ChainBarPathFactory, KnowsItsThirteenIconsByTheUrlRuleAndRegistersThemInTableOrder)
{
    const char* expectedOrder[] = { "midi", "gain", "pitch", "fx", "sample-start", "group-fade", "speaker",
                                    "master-effects", "script", "polyphonic-effects", "voice-start-modulator",
                                    "time-variant-modulator", "envelope" };

    // The id list stays empty until the first createPath call, so the checks on its size and order
    // have to come after a lookup.
    ChainBarPathFactory fresh;
    EXPECT_EQ (fresh.getId(), "Processor Icons");
    EXPECT_TRUE (fresh.getIdList().isEmpty());
    EXPECT_TRUE (fresh.createPath ("sampler").isEmpty()) << "an unknown id";
    ASSERT_EQ (fresh.getIdList().size(), 13) << "even an unknown id registers the whole table";

    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (fresh.getIdList()[i], expectedOrder[i]);

    ChainBarPathFactory f;
    // Equal paths give equal strings and the set folds them, so thirteen entries mean that no two
    // ids share a shape.
    std::set<std::string> shapes;

    for (auto* id : expectedOrder)
    {
        const auto p = f.createPath (id);
        EXPECT_FALSE (p.isEmpty()) << id;
        EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 100.0f).contains (p.getBounds())) << id;
        shapes.insert (p.toString().toStdString());
    }

    EXPECT_EQ (shapes.size(), 13u) << "every id has a shape of its own";
    EXPECT_EQ (f.getIdList().size(), 13) << "each id registered once";

    // Asked names are reduced before the lookup: capitals become small, spaces become hyphens and
    // brackets drop out, so "(fx)" finds "fx".
    struct Case { const char* asked; const char* meant; };
    const Case cases[] = { { "Envelope", "envelope" }, { "Voice Start Modulator", "voice-start-modulator" },
                           { "MIDI", "midi" }, { "Master Effects", "master-effects" }, { "(fx)", "fx" } };

    for (const auto& c : cases)
        EXPECT_EQ (f.createPath (c.asked).toString(), f.createPath (c.meant).toString()) << c.asked;

    // None of these may find an icon: "envelopes" shows that the whole id has to match and not
    // just its start, and the last one that an accented letter is not taken for a plain e.
    const juce::String hostile[] = { "", " ", "envelopes", "http://envelope", juce::String::repeatedString ("envelope", 100000),
                                     juce::String::fromUTF8 ("\xc3\x89nvelope") };

    // The message is cut to 40 characters, since one of the ids is 800000 long.
    for (const auto& id : hostile)
        EXPECT_TRUE (f.createPath (id).isEmpty()) << id.substring (0, 40);

    EXPECT_TRUE (f.getOfferedIds().isEmpty());
    EXPECT_EQ (f.getDescriptions().size(), 0);
}

TEST (OvraShapeButton, WithoutAnOffShapeBothStatesShowOneShapeInTheirColours)
{
    ChainBarPathFactory factory;
    ClickCounter counter;
    // No name is given for the off state, so the on shape serves for both.
    OvraShapeButton b ("fx", &counter, factory);
    b.setSize (64, 64);

    EXPECT_EQ (b.getOnShape().toString(), b.getOffShape().toString());

    const auto off = paintWithoutShadow (b);
    // The centre pixel lies inside this shape, so it carries the full button colour and not a
    // blended edge.
    const auto centreOff = off.getPixelAt (32, 32);
    EXPECT_TRUE (sameColour (centreOff, juce::Colour (0x7fffffffu))) << centreOff.toString();

    b.setToggleStateAndUpdateIcon (true);
    EXPECT_TRUE (b.getToggleState());
    const auto on = paintWithoutShadow (b);
    const auto centreOn = on.getPixelAt (32, 32);
    EXPECT_TRUE (sameColour (centreOn, juce::Colour (0xcc90ffb1u))) << centreOn.toString();

    EXPECT_EQ (coverage (off), coverage (on)) << "the same shape in both states";

    // A new on colour takes effect at once, at alpha 0xcc.
    b.setOnColour (juce::Colour (0xffff0000u));
    EXPECT_TRUE (sameColour (paintWithoutShadow (b).getPixelAt (32, 32), juce::Colour (0xccff0000u)));

    EXPECT_EQ (counter.clicks, 0) << "setting the state tells no listener";
    EXPECT_EQ (counter.stateChanges, 0);
}

TEST (OvraShapeButton, SettingTheCurrentStateChangesNothingAndNotifiesNobody)
{
    ChainBarPathFactory factory;
    ClickCounter counter;
    // The third name is the on shape and the last one the off shape; as they cover different
    // pixels, coverage alone tells which is drawn.
    OvraShapeButton b ("envelope", &counter, factory, "gain");
    b.setSize (48, 48);
    const auto before = paintWithoutShadow (b);

    // A new button starts off, so this sets the state it already has.
    b.setToggleStateAndUpdateIcon (false);
    EXPECT_FALSE (b.getToggleState());
    EXPECT_EQ (coverage (paintWithoutShadow (b)), coverage (before));

    b.setToggleStateAndUpdateIcon (true);
    // The second call must leave the button on; if it toggled instead, the coverage would equal
    // the first image again.
    b.setToggleStateAndUpdateIcon (true);
    EXPECT_NE (coverage (paintWithoutShadow (b)), coverage (before)) << "on shows the other shape";
    EXPECT_EQ (counter.clicks, 0);
    EXPECT_EQ (counter.stateChanges, 0);
}

TEST (OvraShapeButton, AToggleModeButtonClickedTwiceReturnsToItsOffShapeAndColours)
{
    ChainBarPathFactory factory;
    ClickCounter counter;

    // The window is declared before the button, so the button is destroyed first and leaves a
    // parent that still exists.
    juce::Component window;
    OvraShapeButton b ("envelope", &counter, factory, "gain");
    window.addAndMakeVisible (b);
    b.setBounds (8, 8, 48, 48);
    b.setToggleModeWithColourChange();
    b.setToggleModeWithColourChange(); // a second call adds no second self-listener

    // Declared after the window and the button, the shown window and the mouse driver are gone
    // before the components they refer to.
    ovra::test::ScopedWindow shown (window, 64, 64);
    ovra::test::MouseDriver mouse (window);

    // The shared mouse may still lie where an earlier test left it, over the button: moved away,
    // the first image shows the off colour without the hover tint.
    mouse.release (window, { 2, 2 });
    // The button learns of the mouse through messages, so they have to be handled before painting.
    ovra::test::ScopedWindow::pump (20);
    const auto offImage = paintWithoutShadow (b);
    // The off shape ("gain") is a wedge: solid at its lower right corner.
    EXPECT_TRUE (sameColour (offImage.getPixelAt (44, 40), juce::Colour (0x7fffffffu))) << offImage.getPixelAt (44, 40).toString();

    // The position is in the button's own coordinates: the middle of its 48 by 48 area.
    mouse.click (b, { 24, 24 });
    EXPECT_TRUE (b.getToggleState());
    mouse.release (window, { 2, 2 }); // the mouse moves off the button
    ovra::test::ScopedWindow::pump (20);
    const auto onImage = paintWithoutShadow (b);
    EXPECT_NE (coverage (onImage), coverage (offImage)) << "the on shape (envelope)";

    // Every fully covered pixel carries the on colour at alpha 0xcc.
    int covered = 0;

    for (int y = 0; y < onImage.getHeight(); ++y)
    {
        for (int x = 0; x < onImage.getWidth(); ++x)
        {
            const auto c = onImage.getPixelAt (x, y);

            // The limit sits two below the expected 0xcc to allow for rounding, while softer edge
            // pixels with lower alpha are left out of the colour check.
            if (c.getAlpha() >= 0xca)
            {
                ++covered;
                ASSERT_TRUE (sameColour (c, juce::Colour (0xcc90ffb1u))) << x << "," << y << " " << c.toString();
            }
        }
    }

    // Without a minimum count, an image with no solid pixels would pass the loop above unchecked.
    EXPECT_GT (covered, 20);

    mouse.click (b, { 24, 24 });
    EXPECT_FALSE (b.getToggleState());

    // The mouse still lies over the button: under it the off colour is 0xcc white; moved away,
    // the button paints exactly as before the clicks.
    mouse.release (window, { 2, 2 });
    ovra::test::ScopedWindow::pump (20);
    const auto again = paintWithoutShadow (b);
    EXPECT_EQ (coverage (again), coverage (offImage));

    // This comparison has no tolerance: after two clicks the colours must return exactly, not just
    // the shape.
    bool samePixels = true;
    for (int y = 0; y < again.getHeight(); ++y)
        for (int x = 0; x < again.getWidth(); ++x)
            samePixels = samePixels && again.getPixelAt (x, y) == offImage.getPixelAt (x, y);

    EXPECT_TRUE (samePixels);
    // The outside listener hears each of the two clicks once, next to the button's own listening
    // to itself.
    EXPECT_EQ (counter.clicks, 2);
}

TEST (OvraShapeButton, AnUnknownIdShowsNothing)
{
    ChainBarPathFactory factory;
    // A button may be built without a listener, and an id the factory does not know gives an empty
    // shape instead of failing.
    OvraShapeButton b ("sampler", nullptr, factory);
    b.setSize (32, 32);
    EXPECT_TRUE (b.getOnShape().isEmpty());

    for (bool state : { false, true })
    {
        b.setToggleStateAndUpdateIcon (state);
        const auto image = paintWithoutShadow (b);
        const auto covered = coverage (image);
        EXPECT_EQ (std::count (covered.begin(), covered.end(), true), 0) << state;
    }
}

TEST (OvraShapeButton, ScreenshotOfARowOfShapeButtons)
{
    // The opaque dark ground fixes what the translucent icons blend to, which the colour limits at
    // the end depend on.
    struct Row : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff262626)); }
    } row;

    ChainBarPathFactory factory;
    // The row does not own its children; this array does, and being declared after the row and the
    // factory it deletes the buttons before either goes.
    juce::OwnedArray<OvraShapeButton> buttons;
    const auto& ids = ChainBarPathFactory::getIconIds();

    for (size_t i = 0; i < ids.size(); ++i)
    {
        auto* b = buttons.add (new OvraShapeButton (ids[i], nullptr, factory));
        row.addAndMakeVisible (b);
        // Each button is 32 wide with a gap of 12, so the first covers x = 10 to 41 and the second
        // x = 54 to 85, the ranges scanned below.
        b->setBounds (10 + (int) i * 44, 10, 32, 32);
        // Odd positions are on, so the first two buttons already show both states.
        b->setToggleStateAndUpdateIcon (i % 2 == 1);
    }

    ovra::test::ScopedWindow shown (row, 10 + (int) ids.size() * 44, 52);
    const auto png = ovra::test::screenshotFile ("shape_buttons");
    ASSERT_TRUE (shown.saveScreenshot (png)) << png.getFullPathName();

    // The first icon is drawn off (white), the second on (green): the screenshot shows both.
    const auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (image.isValid());
    bool greenSeen = false, whiteSeen = false;

    for (int y = 10; y < 42; ++y)
    {
        // Half-transparent white over the ground gives a red of about 0x92, above the limit of
        // 0x80, while the bare ground has 0x26.
        for (int x = 10; x < 42; ++x)
            whiteSeen = whiteSeen || image.getPixelAt (x, y).getRed() > 0x80;

        for (int x = 54; x < 86; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // The on colour at alpha 0xcc blends to a green of about 0xd4 and a red of about 0x7b.
            // The limit on red keeps white pixels from counting as green.
            greenSeen = greenSeen || (c.getGreen() > 0xa0 && c.getRed() < 0x90);
        }
    }

    EXPECT_TRUE (whiteSeen);
    EXPECT_TRUE (greenSeen);
}
} // namespace ShapeButtonsGuiTest
