// The framework slider bound to a knob of a real interface script, driven through the window's
// mouse: drags, the text entry, the resets, a slider a global modulator drives, the value texts of
// the modes and the mode switches.
#include "tests/scripting/components/controls/BoundControlTestHelpers.h"
#include "tests/support/HostileNumbers.h"
#include "tests/support/RealKeyboard.h"

#include "vq_modules/modulators/lfo/LfoModulator.h"
#include "vq_modules/synthesisers/GlobalModulatorContainer.h"

namespace VqSliderGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** A linear fader bound to the knob. */
struct BoundSlider
{
    // The default width of 128 lies above the 25 pixels up to which a shift-click drags instead of
    // opening the text entry. The tree is held by reference and must outlive this object.
    explicit BoundSlider (ControlTree& t, int width = 128) : tree (t), window (slider, width, 24)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // setup binds the slider to the attribute and fixes the value that the reset gestures go
        // back to, so a test that wants a certain default has to arrange it before building this
        // object.
        slider.setup (tree.p, ControlTree::knob, "Knob");
        slider.setModeIndex (VqSlider::Linear);
        // Pulls the attribute into the slider, since a test may have set it before the binding.
        // Without a notification this counts as display only, not as a user's edit.
        slider.updateValue (juce::dontSendNotification);
    }

    ControlTree& tree;
    // Declared before the window, which takes a reference to it on construction: members are built
    // in this order and destroyed in reverse, so the slider exists for as long as the window shows
    // it.
    VqSlider slider { "Knob" };
    ControlWindow<VqSlider> window;
};

TEST (VqSlider, EveryMoveOfADragWritesTheAttributeAndTheDragIsOneUndoStep)
{
    ControlTree tree;
    tree.setAttribute (ControlTree::knob, 0.2f);
    BoundSlider b (tree);
    ASSERT_FLOAT_EQ ((float) b.slider.getValue(), 0.2f);
    // Setting the start value and binding must not count as undo steps, because the end of the
    // test expects the drag to be the only one.
    tree.clearUndo();

    auto& mouse = b.window.mouse;
    mouse.press (b.slider, b.window.at (0.1f));

    // Read after the press, not before it: a press on the track can already move the value, here
    // from 0.2 towards 0.1, and the rising sequence is measured from there.
    double previous = b.slider.getValue();

    for (float x : { 0.3f, 0.6f, 0.9f })
    {
        mouse.drag (b.slider, b.window.at (x));
        EXPECT_GT (b.slider.getValue(), previous) << x;
        EXPECT_FLOAT_EQ (tree.attribute (ControlTree::knob), (float) b.slider.getValue()) << x;
        previous = b.slider.getValue();
    }

    mouse.release (b.slider, b.window.at (0.9f));
    const float afterDrag = tree.attribute (ControlTree::knob);
    EXPECT_GT (afterDrag, 0.8f);
    EXPECT_TRUE (tree.mc.hasControlsChanged());

    // Three moves were written, yet one action remains. Its undo has to land on 0.2, the value
    // before the press, and not on a value from the middle of the drag; an empty history
    // afterwards rules out a second transaction.
    EXPECT_EQ (tree.undo().getNumActionsInCurrentTransaction(), 1);
    ASSERT_TRUE (tree.undo().undo());
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::knob), 0.2f);
    EXPECT_FALSE (tree.undo().canUndo());
    ASSERT_TRUE (tree.undo().redo());
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::knob), afterDrag);
}

TEST (VqSlider, ShiftClickOpensTheTextEntryOnlyOnSlidersWiderThan25Pixels)
{
    ControlTree tree;
    tree.setAttribute (ControlTree::knob, 0.5f);

    {
        // The block ends this binding before the narrow slider is bound to the same knob. The
        // click at 0.9 is far from the value 0.5, so a click that dragged would show in the
        // attribute.
        BoundSlider b (tree);
        b.window.mouse.setKeys (juce::ModifierKeys::shiftModifier);
        b.window.mouse.click (b.slider, b.window.at (0.9f));

        auto* editor = b.slider.getInputEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getText(), b.slider.getTextFromValue (0.5));
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 128, VqSlider::textEntryHeight));
        EXPECT_FLOAT_EQ (tree.attribute (ControlTree::knob), 0.5f) << "a shift-click does not drag";
    }

    // Exactly 25 pixels is still too narrow, as the limit is exclusive. The knob still stands at
    // 0.5 from the first half, so a value above 0.6 can only come from this click at 0.95.
    BoundSlider narrow (tree, 25);
    narrow.window.mouse.setKeys (juce::ModifierKeys::shiftModifier);
    narrow.window.mouse.click (narrow.slider, narrow.window.at (0.95f));
    EXPECT_EQ (narrow.slider.getInputEditor(), nullptr);
    EXPECT_GT (tree.attribute (ControlTree::knob), 0.6f) << "the narrow slider dragged instead";
}

TEST (VqSlider, TheTextEntryTakesValuesInTheRangeAndItsMaximumOnReturnOnly)
{
    struct Case
    {
        const char* text;
        // Only returnKey is told apart; with another code the loop presses Escape.
        int key;
        float expected; ///< the attribute afterwards (it starts at 0.5)
    };

    // The Escape row uses 0.7, which Return would accept, so the unchanged 0.5 is due to the key
    // and not to the range.
    const Case cases[] = {
        { "0.3", juce::KeyPress::returnKey, 0.3f },
        { "1", juce::KeyPress::returnKey, 1.0f },    // the maximum itself
        { "1.5", juce::KeyPress::returnKey, 0.5f },  // above the range
        { "-0.1", juce::KeyPress::returnKey, 0.5f }, // below it
        { "0.7", juce::KeyPress::escapeKey, 0.5f },
    };

    for (const auto& c : cases)
    {
        // A fresh tree for each row, so that neither the value nor the undo history of an accepted
        // row reaches the next one.
        ControlTree tree;
        tree.setAttribute (ControlTree::knob, 0.5f);
        BoundSlider b (tree);
        tree.clearUndo();

        b.window.mouse.setKeys (juce::ModifierKeys::shiftModifier);
        b.window.mouse.click (b.slider, b.window.at (0.5f));
        // Shift let go, as a hand does before it types (the made click left it held in JUCE's state).
        b.window.mouse.setKeys ({});
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        auto* editor = b.slider.getInputEditor();
        ASSERT_NE (editor, nullptr) << c.text;

        editor->setText (c.text, juce::sendNotification);
        ovra::test::RealKeyboard keyboard;
        EXPECT_TRUE (keyboard.press (*editor, c.key == juce::KeyPress::returnKey ? "Return" : "Escape").arrived) << c.text;
        // The entry may close on a later message rather than inside the key press, so the
        // attribute is checked only once the editor is gone.
        EXPECT_TRUE (pumpUntil ([&] { return b.slider.getInputEditor() == nullptr; })) << c.text << ": the entry closes";

        EXPECT_FLOAT_EQ (tree.attribute (ControlTree::knob), c.expected) << c.text;
        // The expected value doubles as the flag for acceptance: 0.3 and 1.0 differ from the start
        // value and need an undo step, 0.5 means refused and needs none. The exact comparison
        // holds because 0.5 has an exact binary form.
        EXPECT_EQ (tree.undo().canUndo(), c.expected != 0.5f) << c.text << ": an accepted value is an undo step";
    }
}

TEST (VqSlider, DoubleClickAndAltClickResetToTheDefaultTheAttributeHadAtSetup)
{
    ControlTree tree;
    tree.setAttribute (ControlTree::knob, 0.9f);
    BoundSlider b (tree);

    // A later default does not move the reset value.
    ASSERT_TRUE (tree.run ("Knob.set(\"defaultValue\", 0.75);").wasOk());
    // Proves that the script's new default did arrive; otherwise a reset to 0.25, the default at
    // setup, would say nothing about which of the two the slider uses.
    ASSERT_FLOAT_EQ (tree.p->getDefaultValue (ControlTree::knob), 0.75f);

    b.window.mouse.doubleClick (b.slider, b.window.at (0.9f));
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::knob), 0.25f);

    // Moves the knob away from 0.25 again and shows it in the slider, so that the second reset is
    // not satisfied by what the double click left behind.
    tree.setAttribute (ControlTree::knob, 0.9f);
    b.slider.updateValue (juce::dontSendNotification);
    b.window.mouse.setKeys (juce::ModifierKeys::altModifier);
    b.window.mouse.click (b.slider, b.window.at (0.9f));
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::knob), 0.25f);
}

TEST (VqSlider, ASliderThatAGlobalModulatorDrivesFollowsItAndTakesNoDrags)
{
    // The knob edits the phase offset of an LFO that another one, in the global modulator
    // container, may drive.
    ControlTree tree;
    auto* container = new GlobalModulatorContainer (&tree.mc, "Global Modulator Container", 8);
    tree.mc.root->getHandler()->add (container, nullptr);
    auto* driver = new LfoModulator (&tree.mc, "Driver", Modulation::Mode::Gain);
    driver->setAttribute (LfoModulator::Frequency, 10.0f, juce::dontSendNotification);
    container->getGainModulatorChain()->getHandler()->add (driver, nullptr);
    auto* driven = new LfoModulator (&tree.mc, "Driven", Modulation::Mode::Gain);
    container->getGainModulatorChain()->getHandler()->add (driven, nullptr);

    driven->setAttribute (LfoModulator::PhaseOffset, 0.5f, juce::dontSendNotification);
    BoundSlider b (tree);
    // Rebinds the slider from the knob to the driven LFO. Mode and value are set again afterwards,
    // as the ones from the constructor belonged to the knob.
    b.slider.setup (driven, LfoModulator::PhaseOffset, "Phase");
    b.slider.setModeIndex (VqSlider::Linear);
    b.slider.updateValue (juce::dontSendNotification);
    auto& mouse = b.window.mouse;
    // Reads the module itself, so the checks do not depend on what the slider displays.
    auto phase = [&] { return driven->getAttribute (LfoModulator::PhaseOffset); };

    // A drag first, so that the slider has the state of a press it took.
    mouse.press (b.slider, b.window.at (0.5f));
    mouse.drag (b.slider, b.window.at (0.7f));
    mouse.release (b.slider, b.window.at (0.7f));
    ASSERT_GT (phase(), 0.5f);
    EXPECT_FALSE (b.slider.isConnectedToGlobalModulator());

    ASSERT_TRUE (driver->addParameterTarget (driven, LfoModulator::PhaseOffset, 0.0f, 1.0f).wasOk());
    EXPECT_TRUE (b.slider.isConnectedToGlobalModulator());
    // The first drag was a real edit; its history is dropped so that the later check sees only
    // what the refused gestures would add.
    tree.clearUndo();

    // The render moves the phase, and the slider shows where it went.
    juce::Array<float> seen;
    // More than 10 different values in 20 blocks show a phase that keeps moving with the render,
    // not one that jumped once when the target was added.
    for (int i = 0; i < 20; ++i)
    {
        tree.at.block (512);
        seen.addIfNotAlreadyThere (phase());
    }

    EXPECT_GT (seen.size(), 10);
    // No block is rendered from here until the gestures are checked, so the phase stands still and
    // a change could only come from the slider.
    const float moved = phase();
    b.slider.updateValue (juce::dontSendNotification);
    const double shown = b.slider.getValue();
    EXPECT_NEAR (shown, moved, 0.005) << "the linear mode's step";

    mouse.press (b.slider, b.window.at (0.1f));
    mouse.drag (b.slider, b.window.at (0.2f));
    mouse.release (b.slider, b.window.at (0.2f));
    // The reset by double click is a separate way to write the value and has to be refused as well
    // as the drag.
    mouse.doubleClick (b.slider, b.window.at (0.2f));

    EXPECT_FLOAT_EQ (phase(), moved);
    EXPECT_EQ (b.slider.getValue(), shown);
    EXPECT_FALSE (tree.undo().canUndo());

    // Without the target the slider is the user's again.
    EXPECT_TRUE (driver->removeParameterTarget (driven, LfoModulator::PhaseOffset));
    EXPECT_FALSE (b.slider.isConnectedToGlobalModulator());
    mouse.press (b.slider, b.window.at (0.1f));
    mouse.drag (b.slider, b.window.at (0.9f));
    mouse.release (b.slider, b.window.at (0.9f));
    EXPECT_NE (phase(), moved);
}

TEST (VqSlider, ValueTextsOfTheModes)
{
    // Serves both directions: toText turns the value into the text, fromText the text into the
    // value.
    struct Case
    {
        int mode;
        double value;
        const char* text;
    };

    // Percentages are cut, not rounded: 0.505 gives 50% and 0.999 gives 99%. A bare cut would fail
    // for 0.29, though, since 0.29 * 100 is 28.999999999999996 in doubles and would read 28%.
    // Frequencies do round: 29.96 becomes 30.0. A tempo index drops its fraction, so 8.9 reads
    // like 8.
    const Case toText[] = {
        { VqSlider::Frequency, 29.96, "30.0 Hz" },
        { VqSlider::Frequency, 440.4, "440 Hz" },
        { VqSlider::Frequency, 2500.0, "2.5 kHz" },
        { VqSlider::Decibel, -6.0, "-6.0 dB" },
        { VqSlider::Time, 250.0, "250 ms" },
        { VqSlider::TempoSync, 5.0, "1/4" },
        { VqSlider::TempoSync, 8.9, "1/8" },
        { VqSlider::NormalizedPercentage, 0.505, "50%" },
        // On the knob's own steps, whose binary values lie a hair below the per cent they mean.
        { VqSlider::NormalizedPercentage, 0.29, "29%" },
        { VqSlider::NormalizedPercentage, 0.57, "57%" },
        { VqSlider::NormalizedPercentage, (double) 0.29f, "29%" },
        { VqSlider::NormalizedPercentage, 0.999, "99%" },
        { VqSlider::NormalizedPercentage, 1.0, "100%" },
    };

    for (const auto& c : toText)
    {
        // A new slider for each row, because a slider remembers values per mode. The conversions
        // need no bound processor.
        VqSlider s ("S");
        s.setModeIndex (c.mode);
        EXPECT_EQ (s.getTextFromValue (c.value), c.text) << c.mode << " " << c.value;
    }

    // A tempo text that names no tempo falls back to index 5, the one shown as 1/4.
    const Case fromText[] = {
        { VqSlider::Frequency, 2500.0, "2.5 kHz" },
        { VqSlider::Frequency, 440.0, "440 Hz" },
        { VqSlider::NormalizedPercentage, 0.5, "50" },
        { VqSlider::TempoSync, 8.0, "1/8" },
        { VqSlider::TempoSync, 5.0, "1/7" }, // no tempo name
        { VqSlider::Decibel, -12.5, "-12.5 dB" },
    };

    for (const auto& c : fromText)
    {
        VqSlider s ("S");
        s.setModeIndex (c.mode);
        EXPECT_DOUBLE_EQ (s.getValueFromText (c.text), c.value) << c.mode << " " << c.text;
    }

    // Typed numbers with long exponents or mantissas: the value their digits mean.
    VqSlider frequencyText ("F");
    frequencyText.setModeIndex (VqSlider::Frequency);
    VqSlider percentText ("P");
    percentText.setModeIndex (VqSlider::NormalizedPercentage);

    for (const auto& n : test::hostileNumbers::generate (500, 2543))
    {
        SCOPED_TRACE (n.text.substr (0, 200));
        // Compared exactly, not within a tolerance: the parsed number must be the nearest double
        // and be scaled by one operation. The division by 100 below matters too, as multiplying by
        // 0.01 can differ in the last bit.
        ASSERT_EQ (frequencyText.getValueFromText (juce::String (n.text.c_str()) + " kHz"), n.value * 1000.0);
        ASSERT_EQ (percentText.getValueFromText (juce::String (n.text.c_str()) + "%"), n.value / 100.0);
    }

    EXPECT_EQ (VqSlider::getSuffixForMode (VqSlider::Pan, 10.0), "R");
    // Zero counts as left; the suffix turns to R for positive values.
    EXPECT_EQ (VqSlider::getSuffixForMode (VqSlider::Pan, 0.0), "L");

    const auto frequency = VqSlider::getRangeForMode (VqSlider::Frequency);
    // The range is skewed: half of the slider's travel means 1500 Hz, not the arithmetic middle of
    // the range.
    EXPECT_NEAR (frequency.convertFrom0to1 (0.5), 1500.0, 1e-6);
    // An unknown mode index yields a range with interval 0 instead of failing.
    EXPECT_EQ (VqSlider::getRangeForMode (99).interval, 0.0);
}

TEST (VqSlider, EachModeKeepsItsLastValue)
{
    ControlTree tree;
    BoundSlider b (tree);
    auto& s = b.slider;

    // Both steps are needed: a mode remembers what the slider has shown, and the slider shows a
    // new attribute only after updateValue.
    const auto show = [&] (float v)
    {
        tree.setAttribute (ControlTree::knob, v);
        s.updateValue (juce::dontSendNotification);
    };

    s.setModeIndex (VqSlider::Frequency);
    show (440.0f);
    s.setModeIndex (VqSlider::Decibel);
    EXPECT_DOUBLE_EQ (s.getValue(), 0.0) << "nothing was seen in decibels yet";
    show (-6.0f);

    s.setModeIndex (VqSlider::Frequency);
    // The attribute was last set to -6, so 440 can only come from the slider's own memory of the
    // frequency mode.
    EXPECT_DOUBLE_EQ (s.getValue(), 440.0);
    EXPECT_EQ (s.getTextValueSuffix(), " Hz");

    // The same mode with another range keeps what it shows.
    s.setMode (VqSlider::Frequency, 20.0, 2000.0);
    EXPECT_DOUBLE_EQ (s.getValue(), 440.0);
    EXPECT_DOUBLE_EQ (s.getMaximum(), 2000.0);
    EXPECT_DOUBLE_EQ (s.getInterval(), 0.01);

    // The fourth argument is the value at half of the travel: -12 here, where an unskewed range
    // from -60 to 0 would have -30. The remembered -6 lies inside the range and on its 0.5 step,
    // so it returns unchanged.
    s.setMode (VqSlider::Decibel, -60.0, 0.0, -12.0, 0.5);
    EXPECT_DOUBLE_EQ (s.getValue(), -6.0);
    EXPECT_NEAR (s.proportionOfLengthToValue (0.5), -12.0, 1e-9);

    // A range without length, or with its middle outside, is refused.
    for (auto bad : { std::array<double, 3> { 1.0, 1.0, VqSlider::unset }, { 0.0, 1.0, 2.0 },
                      { 0.0, std::numeric_limits<double>::infinity(), VqSlider::unset } })
    {
        // Each call asks for the linear mode, but a refusal must leave everything as it was: range
        // -60 to 0, mode Decibel. The third row is refused for its infinite end.
        s.setMode (VqSlider::Linear, bad[0], bad[1], bad[2]);
        EXPECT_DOUBLE_EQ (s.getMinimum(), -60.0);
        EXPECT_DOUBLE_EQ (s.getMaximum(), 0.0);
        EXPECT_EQ (s.getMode(), VqSlider::Decibel);
    }

    // One message for each refused call, and none from the valid mode switches earlier in the
    // test.
    EXPECT_EQ (tree.takeConsoleMessages().size(), 3);
}

TEST (VqSlider, ATwoValueSliderNeverWritesItsAttribute)
{
    ControlTree tree;
    tree.setAttribute (ControlTree::knob, 0.3f);
    BoundSlider b (tree);
    b.slider.setSliderStyle (juce::Slider::TwoValueHorizontal);
    b.slider.setMinAndMaxValues (0.1, 0.6, juce::dontSendNotification);
    tree.clearUndo();

    // 0.8 matches neither thumb, so an update that pulled the attribute into the slider would move
    // one of them visibly.
    tree.setAttribute (ControlTree::knob, 0.8f);
    b.slider.updateValue (juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (b.slider.getMinValue(), 0.1);
    EXPECT_DOUBLE_EQ (b.slider.getMaxValue(), 0.6);

    auto& mouse = b.window.mouse;
    // Pressed where the upper thumb stands, at 0.6, so that this thumb is the one dragged.
    mouse.press (b.slider, b.window.at (0.6f));
    mouse.drag (b.slider, b.window.at (0.9f));
    mouse.release (b.slider, b.window.at (0.9f));
    // Shows that the drag really took hold; without this an unchanged attribute could also mean
    // that the mouse had missed the thumb.
    EXPECT_GT (b.slider.getMaxValue(), 0.8);

    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::knob), 0.8f);
    EXPECT_FALSE (tree.undo().canUndo());
}
} // namespace VqSliderGuiTest
