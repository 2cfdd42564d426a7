// The label of script labels: a password label shows one asterisk per character, in the label
// and in its editor; return starts a new line only in a multi-line editor.
#include "tests/support/RealKeyboard.h"
#include "tests/support/GuiTestSupport.h"

#include "scripting/components/controls/MultilineLabel.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <gtest/gtest.h>

namespace MultilineLabelGuiTest
{
using namespace ovra;

/** The runs of columns that hold ink brighter than the background (the glyphs, left to right)
    inside rows top to bottom. */
int countInkRuns (const juce::Image& image, int top, int bottom, int left, int right)
{
    int runs = 0;
    bool inRun = false;

    for (int x = left; x < right; ++x)
    {
        bool ink = false;

        for (int y = top; y < bottom && ! ink; ++y)
            ink = image.getPixelAt (x, y).getBrightness() > 0.5f;

        if (ink && ! inRun)
            ++runs;

        inRun = ink;
    }

    return runs;
}

juce::Image paintComponent (juce::Component& c)
{
    juce::Image out (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (out);
    c.paintEntireComponent (g, false);
    return out;
}

/** A 160 x 30 label, white text on black, in a window so that its editor can open. */
struct LabelRig
{
    LabelRig()
    {
        label.setColour (juce::Label::backgroundColourId, juce::Colours::black);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setColour (juce::Label::outlineColourId, juce::Colour (0xff404040));
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
        label.setColour (juce::TextEditor::textColourId, juce::Colours::white);
        label.setJustificationType (juce::Justification::centredLeft);
        // An embedded face: the ink runs do not depend on the fonts the machine has installed.
        label.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular, 20.0f));
        label.setSize (160, 30);
        window = std::make_unique<test::ScopedWindow> (label, 160, 30);
    }

    MultilineLabel label { "Password" };
    std::unique_ptr<test::ScopedWindow> window;
};

TEST (MultilineLabel, APasswordShowsOneAsteriskPerCharacter)
{
    LabelRig rig;
    rig.label.setText ("abc", juce::dontSendNotification);

    rig.label.setPasswordMode (true);
    const auto masked = paintComponent (rig.label);
    EXPECT_EQ (countInkRuns (masked, 4, 26, 4, 156), 3);

    // The same three asterisks as the font draws them on their own, where the label puts its
    // text; the outline is 2 pixels wide.
    juce::Image reference (juce::Image::ARGB, 160, 30, true);
    {
        juce::Graphics g (reference);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.setFont (rig.label.getFont());
        g.drawFittedText ("***", rig.label.getBorderSize().subtractedFrom (rig.label.getLocalBounds()),
                          juce::Justification::centredLeft, 1);
    }

    for (int y = 2; y < 28; ++y)
        for (int x = 2; x < 158; ++x)
            ASSERT_EQ (masked.getPixelAt (x, y), reference.getPixelAt (x, y)) << x << ", " << y;

    EXPECT_EQ (masked.getPixelAt (0, 15), juce::Colour (0xff404040));
    EXPECT_EQ (masked.getPixelAt (1, 15), juce::Colour (0xff404040));

    // Unmasked the text is drawn as it is: not the asterisks.
    rig.label.setPasswordMode (false);
    const auto plain = paintComponent (rig.label);
    int differing = 0;

    for (int y = 4; y < 26; ++y)
        for (int x = 4; x < 60; ++x)
            differing += plain.getPixelAt (x, y) != masked.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (differing, 20);

    // The editor masks as well, and the label draws no asterisks under it.
    rig.label.setPasswordMode (true);
    rig.label.showEditor();
    auto* editor = rig.label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getPasswordCharacter(), (juce::juce_wchar) '*');
    EXPECT_EQ (editor->getText(), "abc");
    editor->setHighlightedRegion ({});
    editor->setCaretVisible (false);
    test::ScopedWindow::pump (50);
    const auto editing = paintComponent (rig.label);
    EXPECT_EQ (countInkRuns (editing, 4, 26, 4, 156), 3);

    juce::Image labelOnly (juce::Image::ARGB, 160, 30, true);
    {
        juce::Graphics g (labelOnly);
        rig.label.paint (g);
    }
    EXPECT_EQ (countInkRuns (labelOnly, 4, 26, 4, 156), 0);
    rig.label.hideEditor (true);
}

TEST (MultilineLabel, ReturnStartsALineOnlyWhenMultiline)
{
    for (const bool multiline : { false, true })
    {
        SCOPED_TRACE (multiline ? "multiline" : "single line");
        LabelRig rig;
        rig.label.setMultiline (multiline);
        rig.label.setEditable (true);
        rig.label.showEditor();

        auto* editor = rig.label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->isMultiLine(), multiline);
        EXPECT_EQ (editor->getPasswordCharacter(), (juce::juce_wchar) 0) << "no mask without password mode";

        editor->insertTextAtCaret ("one");
        test::RealKeyboard keyboard;
        EXPECT_TRUE (keyboard.press (*editor, "Return").arrived);
        test::ScopedWindow::pump (50); // the editor posts its return to the label

        if (multiline)
        {
            ASSERT_EQ (rig.label.getCurrentTextEditor(), editor) << "still editing";
            editor->insertTextAtCaret ("two");
            EXPECT_EQ (editor->getText(), "one\ntwo");
            rig.label.hideEditor (false);
            EXPECT_EQ (rig.label.getText(), "one\ntwo");
        }
        else
        {
            EXPECT_EQ (rig.label.getCurrentTextEditor(), nullptr) << "return ends the edit";
            EXPECT_EQ (rig.label.getText(), "one");
        }
    }
}
} // namespace MultilineLabelGuiTest
