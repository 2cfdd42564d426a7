// The button wrapper against real interface scripts: clicks, radio groups, momentary buttons and
// MIDI learn through the toggle button, and the filmstrip frames it paints.
#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"

#include "scripting/components/controls/VqToggleButton.h"
#include "scripting/components/wrappers/ButtonWrapper.h"
#include "ui/look_and_feel/FilmstripLookAndFeel.h"

namespace ButtonWrapperGuiTest
{
using namespace ovra;
using namespace ovra::test;

// Start of most scripts in these tests. It ends with a line break so that further statements can
// be appended, and its only component has index 0 for both control<>() and getAttribute().
const juce::String oneButton = "const var B = Content.addButton(\"B\", 10, 10);\n";

TEST (ButtonWrapper, AClickTogglesAndRunsTheCallbackWithOneThenZero)
{
    ShownInterface t (oneButton + "B.set(\"text\", \"Go\");\n");
    auto* b = t.control<VqToggleButton> (0);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->getButtonText(), "Go");
    MouseDriver mouse (*t.cc);
    // Drops whatever was recorded while the interface was built, so that the record counts below
    // refer to the clicks alone.
    t.p->probe.clear();

    mouse.click (*b, { 10, 10 });
    // The toggle state changes with the click, but the script callback may run later, so the
    // record is waited for.
    ASSERT_TRUE (t.waitForRecords (1));
    EXPECT_TRUE (b->getToggleState());
    EXPECT_FLOAT_EQ (t.p->getAttribute (0), 1.0f);

    mouse.click (*b, { 10, 10 });
    ASSERT_TRUE (t.waitForRecords (2));
    EXPECT_FALSE (b->getToggleState());
    // Both records are read at the end, in the order in which they came in: the first click gave
    // 1, the second 0.
    EXPECT_EQ ((double) t.p->probe.get()[0].value, 1.0);
    EXPECT_EQ ((double) t.p->probe.get()[1].value, 0.0);
}

// Clicks A, then B, then A again, so the switching is checked in both directions. The attributes 0
// and 1 belong to A and B in the order in which the script adds them.
TEST (ButtonWrapper, TwoButtonsOfOneRadioGroupTurnEachOtherOff)
{
    ShownInterface t ("const var A = Content.addButton(\"A\", 10, 10);\nA.set(\"radioGroup\", 4);\n"
                      "const var B = Content.addButton(\"B\", 10, 50);\nB.set(\"radioGroup\", 4);\n");
    auto* a = t.control<VqToggleButton> (0);
    auto* b = t.control<VqToggleButton> (1);
    ASSERT_TRUE (a != nullptr && b != nullptr);
    EXPECT_EQ (a->getRadioGroupId(), 4);
    MouseDriver mouse (*t.cc);

    mouse.click (*a, { 10, 10 });
    EXPECT_TRUE (a->getToggleState());
    mouse.click (*b, { 10, 10 });
    EXPECT_TRUE (b->getToggleState());
    EXPECT_FALSE (a->getToggleState());
    EXPECT_FLOAT_EQ (t.p->getAttribute (0), 0.0f) << "the button turned off writes its attribute";
    EXPECT_FLOAT_EQ (t.p->getAttribute (1), 1.0f);

    mouse.click (*a, { 10, 10 });
    EXPECT_TRUE (a->getToggleState());
    EXPECT_FALSE (b->getToggleState());
}

// The attribute is read between press and release, so the 1 must come from the press alone. A full
// click would leave 0 behind and hide whether the press wrote anything.
TEST (ButtonWrapper, AMomentaryButtonWritesOnPressAndOnRelease)
{
    ShownInterface t (oneButton + "B.set(\"isMomentary\", true);\n");
    auto* b = t.control<VqToggleButton> (0);
    ASSERT_NE (b, nullptr);
    EXPECT_TRUE (b->isMomentary());
    MouseDriver mouse (*t.cc);

    mouse.press (*b, { 10, 10 });
    EXPECT_FLOAT_EQ (t.p->getAttribute (0), 1.0f);
    mouse.release (*b, { 10, 10 });
    EXPECT_FLOAT_EQ (t.p->getAttribute (0), 0.0f);
}

// "saveInPreset" is still off when "enableMidiLearn" is set, so the later setting wins over the
// block that the earlier one caused.
TEST (ButtonWrapper, SaveInPresetOffBlocksMidiLearnUntilEnableMidiLearnIsSetAgain)
{
    ShownInterface t (oneButton);
    auto* b = t.control<VqToggleButton> (0);
    ASSERT_NE (b, nullptr);
    EXPECT_TRUE (b->isMidiLearnEnabled());

    // Runs on the interface that is already shown, so the button object stays the same and
    // receives the change with the next tick().
    ASSERT_TRUE (t.run ("B.set(\"saveInPreset\", false);").wasOk());
    t.tick();
    EXPECT_FALSE (b->isMidiLearnEnabled());

    ASSERT_TRUE (t.run ("B.set(\"enableMidiLearn\", true);").wasOk());
    t.tick();
    EXPECT_TRUE (b->isMidiLearnEnabled());
}

// ------------------------------------------------------------------------------------ filmstrips

/** A vertical strip of square frames, each filled with its own colour. */
struct Filmstrip
{
    // script() gives the button the same 20 by 20 pixels, so one frame fills it without scaling.
    static constexpr int frameSize = 20;

    explicit Filmstrip (int frames)
    {
        // The frames lie below each other: six of them make an image 20 pixels wide and 120 high,
        // with frame i starting at y = 20 * i.
        juce::Image image (juce::Image::ARGB, frameSize, frameSize * frames, true);

        for (int i = 0; i < frames; ++i)
        {
            // The hues are spread evenly around the colour circle. Two frames give red and cyan;
            // six give red, yellow, green, cyan, blue and magenta. Any two of them differ by about
            // 255 in at least one channel.
            colours.add (juce::Colour::fromHSV ((float) i / (float) frames, 1.0f, 1.0f, 1.0f));
            image.clear ({ 0, i * frameSize, frameSize, frameSize }, colours.getLast());
        }

        file = temp.dir.getChildFile ("strip" + juce::String (frames) + ".png");
        // The stream is closed at the end of the constructor, so the PNG is complete before a
        // script can name it.
        juce::FileOutputStream out (file);
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    /** The frame whose colour the middle of the button shows (-1: none). */
    int shownFrame (juce::Component& c) const
    {
        // A frame has a single colour, so one pixel from the middle is enough to identify it.
        const auto picture = c.createComponentSnapshot (c.getLocalBounds(), false);
        const auto pixel = picture.getPixelAt (picture.getWidth() / 2, picture.getHeight() / 2);

        for (int i = 0; i < colours.size(); ++i)
        {
            const auto& want = colours.getReference (i);

            // Accepts small rounding differences in each channel. A tolerance of 8 is far below
            // the distance between two frames, so at most one frame can match.
            if (std::abs (pixel.getRed() - want.getRed()) < 8 && std::abs (pixel.getGreen() - want.getGreen()) < 8
                && std::abs (pixel.getBlue() - want.getBlue()) < 8)
                return i;
        }

        return -1;
    }

    // The number of strips is passed to the script separately from the image, so callers give the
    // same number here as to the constructor.
    juce::String script (int numStrips) const
    {
        return oneButton + "B.set(\"width\", 20); B.set(\"height\", 20);\nB.set(\"filmstripImage\", \""
               + file.getFullPathName() + "\");\nB.set(\"numStrips\", " + juce::String (numStrips) + ");\n";
    }

    // Holds the folder of the image. The tests create the strip before the interface, so it
    // outlives the button that uses the file.
    ScopedTempDir temp;
    juce::File file;
    juce::Array<juce::Colour> colours;
};

TEST (ButtonWrapper, WithoutAFilmstripTheDefaultLookStaysWhenNumStripsChanges)
{
    ShownInterface t (oneButton);
    auto* b = t.control<VqToggleButton> (0);
    ASSERT_NE (b, nullptr);
    // Compared by address later on: the button must keep this very object, not get another one
    // that merely looks the same.
    auto* before = &b->getLookAndFeel();
    EXPECT_EQ (before, &t.mc.getGlobalLookAndFeel());

    ASSERT_TRUE (t.run ("B.set(\"numStrips\", 6);").wasOk());
    t.tick();
    EXPECT_EQ (&b->getLookAndFeel(), before);
    EXPECT_EQ (dynamic_cast<FilmstripLookAndFeel*> (&b->getLookAndFeel()), nullptr);
}

// With two frames the number is just the toggle state. With six it is 0, 4 or 2 for rest, hover
// and press, plus 1 when the button is on. The inner block closes the first interface before the
// second one opens.
TEST (ButtonWrapper, TheFilmstripFrameFollowsTheButtonState)
{
    {
        Filmstrip strip (2);
        ShownInterface t (strip.script (2));
        auto* b = t.control<VqToggleButton> (0);
        ASSERT_NE (b, nullptr);
        ASSERT_NE (dynamic_cast<FilmstripLookAndFeel*> (&b->getLookAndFeel()), nullptr);
        EXPECT_EQ (strip.shownFrame (*b), 0);

        MouseDriver mouse (*t.cc);
        mouse.click (*b, { 10, 10 });
        ASSERT_TRUE (b->getToggleState());
        EXPECT_EQ (strip.shownFrame (*b), 1);
        writePng (b->createComponentSnapshot (b->getLocalBounds(), false), "ButtonWrapper-Filmstrip2-On");
    }

    Filmstrip strip (6);
    ShownInterface t (strip.script (6));
    auto* b = t.control<VqToggleButton> (0);
    ASSERT_NE (b, nullptr);
    MouseDriver mouse (*t.cc);

    // Off: 0 at rest, 4 hovered, 2 pressed; on adds one. The mouse starts away from the button
    // (the window before left it over the same place).
    const juce::Point<int> away { 250, 150 }, middle { 10, 10 };
    mouse.hover (*t.cc, away);
    EXPECT_EQ (strip.shownFrame (*b), 0);
    mouse.hover (*b, middle);
    EXPECT_EQ (strip.shownFrame (*b), 4);
    mouse.press (*b, middle);
    EXPECT_EQ (strip.shownFrame (*b), 2);
    mouse.release (*b, middle);
    ASSERT_TRUE (b->getToggleState());
    // After the release the mouse is still over the button, which would show the hover frame 5, so
    // it is moved away to see the resting frame 1.
    mouse.hover (*t.cc, away);
    EXPECT_EQ (strip.shownFrame (*b), 1);
    mouse.hover (*b, middle);
    EXPECT_EQ (strip.shownFrame (*b), 5);
    // Pressed while on gives 2 + 1 = 3; the press is shown before any release changes the toggle
    // state.
    mouse.press (*b, middle);
    EXPECT_EQ (strip.shownFrame (*b), 3);
}
} // namespace ButtonWrapperGuiTest
