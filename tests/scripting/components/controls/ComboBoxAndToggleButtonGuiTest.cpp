// The framework combo box and toggle button bound to the combo box and the button of a real
// interface script: what a selection or a click writes, how the attribute reads back, the
// momentary button and edits without the undo manager.
#include "tests/scripting/components/controls/BoundControlTestHelpers.h"

namespace ComboBoxAndToggleButtonGuiTest
{
using namespace ovra;
using namespace ovra::test;

// Offers ids 1 to 5 labelled "A" to "E", so a test can read the attribute and the selected id as
// the same number. It holds only a reference to the tree, which therefore has to be declared
// before it and outlive it.
struct BoundCombo
{
    explicit BoundCombo (ControlTree& t) : tree (t)
    {
        // Ids start at 1 because JUCE reserves 0 for "nothing selected". For i = 3 the label is
        // 'A' + 2, which is "C".
        for (int i = 1; i <= 5; ++i)
            combo.addItem (juce::String::charToString ((juce::juce_wchar) ('A' + i - 1)), i);

        combo.setup (tree.p, ControlTree::combo, "Combo");
        // Takes the attribute's present value into the box without a notification, so this first
        // read is not reported as a selection.
        combo.updateValue (juce::dontSendNotification);
    }

    ControlTree& tree;
    VqComboBox combo { "Combo" };
};

TEST (VqComboBox, ASelectionWritesItsIdAndMovesAMacroTheUserMayChange)
{
    ControlTree tree;
    // Set before the box is bound, so that the update in BoundCombo's constructor already finds id
    // 1.
    tree.setAttribute (ControlTree::combo, 1.0f);
    BoundCombo b (tree);
    ASSERT_EQ (b.combo.getSelectedId(), 1);

    auto* macro = tree.macros().getMacroControlData (0);
    // The last argument makes the macro entry editable. Left out, the entry is read-only and the
    // box is disabled, as the next test shows.
    macro->addParameter (tree.p, ControlTree::combo, "Combo", b.combo.getRange(), false);
    ASSERT_FALSE (b.combo.isReadOnly());
    // Drops everything the preparation recorded, so the action counts below belong to the
    // selection alone.
    tree.clearUndo();

    b.combo.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::combo), 3.0f);
    // Ids 1 to 5 are spread over the macro's 0 to 127: id 3 is (3 - 1) / (5 - 1) = 0.5 of the way,
    // and 0.5 x 127 = 63.5.
    EXPECT_FLOAT_EQ (macro->getCurrentValue(), 63.5f);
    // Moving the macro adds no action of its own; otherwise one undo could not be relied on to
    // take back the whole selection.
    EXPECT_EQ (tree.undo().getNumActionsInCurrentTransaction(), 1);

    // No selection writes nothing.
    b.combo.setSelectedId (0, juce::sendNotificationSync);
    // The box itself does go blank; it is the attribute and the history that stay as they were.
    EXPECT_EQ (b.combo.getSelectedId(), 0);
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::combo), 3.0f);
    EXPECT_EQ (tree.undo().getNumActionsInCurrentTransaction(), 1);

    ASSERT_TRUE (tree.undo().undo());
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::combo), 1.0f);
}

TEST (VqComboBox, TheAttributeSelectsTheNearestIdAndAReadOnlyMacroDisablesTheBox)
{
    ControlTree tree;
    BoundCombo b (tree);

    // 2.6 rounds up to id 3 and 2.4 down to id 2. 5.0 is the last valid id, and 0.0 matches no
    // item, so the box ends up with no selection.
    for (auto [value, id] : { std::pair<float, int> { 2.6f, 3 }, { 2.4f, 2 }, { 5.0f, 5 }, { 0.0f, 0 } })
    {
        tree.setAttribute (ControlTree::combo, value);
        b.combo.updateValue (juce::dontSendNotification);
        EXPECT_EQ (b.combo.getSelectedId(), id) << value;
    }

    EXPECT_TRUE (b.combo.isEnabled());
    // Without the last argument the entry is read-only. The box has to be disabled by the
    // connection itself, as no updateValue follows.
    tree.macros().getMacroControlData (2)->addParameter (tree.p, ControlTree::combo, "Combo", b.combo.getRange());
    EXPECT_FALSE (b.combo.isEnabled());
    // The tag counts macros from 1, so index 2 shows as 3.
    EXPECT_EQ (b.combo.getNumberTag().getNumber(), 3);

    // One item: the macro still gets a finite value.
    VqComboBox single ("Single");
    single.addItem ("Only", 1);
    single.setup (tree.p, ControlTree::knob, "Single");
    tree.macros().getMacroControlData (4)->addParameter (tree.p, ControlTree::knob, "Single", single.getRange(), false);
    // With a single item the lowest and highest ids are both 1, so scaling (1 - 1) / (1 - 1) would
    // be 0 / 0. The macro has to get 0 instead.
    single.mirrorValueToMacro (1.0);
    EXPECT_FLOAT_EQ (tree.macros().getMacroControlData (4)->getCurrentValue(), 0.0f);
}

struct BoundButton
{
    explicit BoundButton (ControlTree& t) : tree (t), window (button, 64, 24)
    {
        button.setup (tree.p, ControlTree::button, "Button");
        button.updateValue (juce::dontSendNotification);
    }

    ControlTree& tree;
    // Declared before the window, which is constructed with it. Members are built in declaration
    // order whatever the initialiser list says, and destroyed in reverse, so the window goes
    // first.
    VqToggleButton button { "Button" };
    ControlWindow<VqToggleButton> window;
};

TEST (VqToggleButton, HalfIsOnAndAClickWritesOneOrZeroAsOneUndoStep)
{
    ControlTree tree;
    BoundButton b (tree);

    // 0.5 is the first value that counts as on. The last row leaves the button off, so the first
    // click below switches it on.
    for (auto [value, on] : { std::pair<float, bool> { 0.5f, true }, { 0.49f, false }, { 1.0f, true }, { 0.0f, false } })
    {
        tree.setAttribute (ControlTree::button, value);
        b.button.updateValue (juce::dontSendNotification);
        EXPECT_EQ (b.button.getToggleState(), on) << value;
    }

    tree.clearUndo();
    b.window.mouse.click (b.button, b.window.at (0.5f));
    EXPECT_TRUE (b.button.getToggleState());
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::button), 1.0f);
    EXPECT_TRUE (tree.mc.hasControlsChanged());

    // The undo manager collects actions in one transaction until a new one begins. Without this
    // call, both clicks could be taken back by a single undo.
    tree.undo().beginNewTransaction();
    b.window.mouse.click (b.button, b.window.at (0.5f));
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::button), 0.0f);

    // Undo walks back click by click: from 0 to 1, then from 1 to 0, after which the history is
    // empty.
    ASSERT_TRUE (tree.undo().undo());
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::button), 1.0f);
    ASSERT_TRUE (tree.undo().undo());
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::button), 0.0f);
    EXPECT_FALSE (tree.undo().canUndo());

    // In a macro the user may change, a click sets the macro to 127 (or 0), and its undo step still
    // returns to the value before the click.
    b.button.updateValue (juce::dontSendNotification);
    auto* macro = tree.macros().getMacroControlData (5);
    macro->addParameter (tree.p, ControlTree::button, "Button", b.button.getRange(), false);
    tree.clearUndo();
    b.window.mouse.click (b.button, b.window.at (0.5f));
    EXPECT_FLOAT_EQ (macro->getCurrentValue(), 127.0f);
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::button), 1.0f);
    ASSERT_TRUE (tree.undo().undo());
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::button), 0.0f);
}

TEST (VqToggleButton, AMomentaryButtonIsOnWhilePressedWithAnUndoStepForPressAndRelease)
{
    ControlTree tree;
    BoundButton b (tree);
    b.button.setIsMomentary (true);
    tree.clearUndo();

    b.window.mouse.press (b.button, b.window.at (0.5f));
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::button), 1.0f);
    EXPECT_EQ (tree.undo().getNumActionsInCurrentTransaction(), 1);

    // The main controller's timer starts a new step between press and release.
    tree.undo().beginNewTransaction();
    b.window.mouse.release (b.button, b.window.at (0.5f));
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::button), 0.0f);
    // The count is 1 again rather than 2 because the release is recorded in the transaction that
    // has just begun.
    EXPECT_EQ (tree.undo().getNumActionsInCurrentTransaction(), 1);

    // The first undo takes back only the release, so the attribute returns to the pressed value 1;
    // the second takes back the press.
    ASSERT_TRUE (tree.undo().undo());
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::button), 1.0f);
    ASSERT_TRUE (tree.undo().undo());
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::button), 0.0f);
}

TEST (BoundControls, WithoutTheUndoManagerEditsLeaveTheHistoryEmpty)
{
    ControlTree tree;
    BoundButton b (tree);
    BoundCombo c (tree);
    VqSlider slider ("Knob");
    slider.setup (tree.p, ControlTree::knob, "Knob");
    slider.setModeIndex (VqSlider::Linear);

    // The list type is spelled out because the three addresses have different pointer types, from
    // which no common element type can be deduced.
    for (MacroControlledObject* o : std::initializer_list<MacroControlledObject*> { &b.button, &c.combo, &slider })
        o->setUseUndoManager (false);

    tree.clearUndo();
    b.window.mouse.click (b.button, b.window.at (0.5f));
    c.combo.setSelectedId (4, juce::sendNotificationSync);
    slider.setValue (0.4, juce::sendNotificationSync);
    // Writes the knob by a second route after setValue. The later write wins, hence 0.6 and not
    // 0.4 below, and this route has to respect the switched-off undo manager too.
    slider.setAttributeWithUndo (0.6f);

    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::button), 1.0f);
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::combo), 4.0f);
    EXPECT_FLOAT_EQ (tree.attribute (ControlTree::knob), 0.6f);
    EXPECT_FALSE (tree.undo().canUndo());
    EXPECT_EQ (tree.undo().getNumActionsInCurrentTransaction(), 0);
}
} // namespace ComboBoxAndToggleButtonGuiTest
