// The MIDI-learn menu of the bound controls, read and answered through the menu seam, with the
// macro badge, the read-only rules, touch-and-hold and what unbound controls do.
#include "tests/scripting/components/controls/BoundControlTestHelpers.h"

#include "vq_modules/modulators/envelopes/MPEModulator.h"
#include "vq_modules/modulators/lfo/LfoModulator.h"

#include <functional>
#include <thread>

namespace MidiLearnMenuGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** A linear knob bound to the tree's knob, in a window. */
struct MenuRig
{
    // The window is constructed with the slider, so the slider has to stay declared before it. The
    // tree comes before both and is destroyed last, after the control bound to it.
    explicit MenuRig (const juce::String& moreInit = {}) : tree (moreInit), window (slider, 128, 24)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        // Without a text box the whole width belongs to the track, so the mouse positions used by
        // the tests land on the slider itself.
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setup (tree.p, ControlTree::knob, "Knob");
        slider.setModeIndex (VqSlider::Linear);
        slider.updateValue (juce::dontSendNotification);
    }

    // The id decides whether the menu finds the modulator: for the control "Knob" it has to be
    // "KnobMPE". The modulator is handed to the chain's handler, and the returned pointer is only
    // for looking it up, not for deleting.
    MPEModulator* addMpeModulator (const juce::String& id)
    {
        auto* m = new MPEModulator (&tree.mc, id, 8, Modulation::Mode::Gain);
        tree.mc.synth->getGainModulatorChain()->getHandler()->add (m, nullptr);
        return m;
    }

    // Switches the frontend macros on, clears all names and then gives out the new ones by
    // position. An empty string leaves its slot unnamed: { "Cutoff", "", "Drive" } names macros 0
    // and 2. The list must not be longer than numMacros.
    void nameMacros (std::initializer_list<const char*> names)
    {
        tree.mc.setFrontendMacrosEnabled (true);

        for (int i = 0; i < MacroControlBroadcaster::numMacros; ++i)
            tree.macros().getMacroControlData (i)->setMacroName ({});

        int i = 0;
        for (auto* n : names)
            tree.macros().getMacroControlData (i++)->setMacroName (n);
    }

    // Opens the menu with the given item ids as answers and returns its text. The text shows the
    // menu as it was before the answer took effect, so a choice becomes visible only in the next
    // call. Assigning replaces answers an earlier call may have left.
    juce::String menuWith (std::initializer_list<int> answers = {})
    {
        menu.answers.assign (answers.begin(), answers.end());
        slider.showMidiLearnMenu();
        return menu.lastMenu();
    }

    auto& mpe() { return tree.automation().getMPEData(); }

    ControlTree tree;
    VqSlider slider { "Knob" };
    ControlWindow<VqSlider> window;
    MenuRecorder menu;
};

TEST (MidiLearnMenu, ItemsAndTicksFollowTheStateOfTheControl)
{
    struct Case
    {
        const char* name;
        // Runs on a fresh rig before the menu is opened.
        std::function<void (MenuRig&)> prepare;
        const char* expected;
    };

    // An expected menu lists each item as its id and text, separated by bars, with [x] for a tick.
    // "Add to" items have the id 50 plus the macro index, so the unnamed macro 1 leaves a gap
    // between 50 and 52.
    const Case cases[] = {
        { "plain", [] (MenuRig&) {}, "1 Midi Learn" },
        { "mpe gesture free", [] (MenuRig& r)
          {
              r.addMpeModulator ("KnobMPE");
              r.mpe().setMpeMode (true);
          },
          "1 Midi Learn | 3 Add MPE Gesture" },
        { "mpe gesture connected", [] (MenuRig& r)
          {
              // The modulator is connected before MPE is switched on; the menu then offers to
              // remove the gesture instead of adding it.
              r.mpe().addConnection (r.addMpeModulator ("KnobMPE"), juce::dontSendNotification);
              r.mpe().setMpeMode (true);
          },
          "1 Midi Learn | 4 Remove MPE Gesture" },
        { "mpe off", [] (MenuRig& r) { r.addMpeModulator ("KnobMPE"); }, "1 Midi Learn" },
        { "no gesture named after the control", [] (MenuRig& r)
          {
              r.addMpeModulator ("OtherMPE");
              r.mpe().setMpeMode (true);
          },
          "1 Midi Learn" },
        { "learned controller", [] (MenuRig& r)
          {
              r.tree.automation().startLearning (r.tree.p, ControlTree::knob, r.slider.getRange(), -1);
              // Assigning a controller ends the learning, so the expected item has no tick but a
              // second entry with the number 20.
              r.tree.automation().assignLearnedController (20);
          },
          "1 Midi Learn | 2 Remove Midi Learn 20" },
        { "learning", [] (MenuRig& r) { r.tree.automation().startLearning (r.tree.p, ControlTree::knob, r.slider.getRange(), -1); },
          "1 Midi Learn [x]" },
        { "another control learning", [] (MenuRig& r) { r.tree.automation().startLearning (r.tree.p, ControlTree::combo, r.slider.getRange(), -1); },
          "1 Midi Learn" },
        { "frontend macros", [] (MenuRig& r) { r.nameMacros ({ "Cutoff", "", "Drive" }); },
          "1 Midi Learn | 50 Add to Cutoff | 52 Add to Drive" },
        { "frontend macros without names", [] (MenuRig& r) { r.nameMacros ({}); }, "1 Midi Learn" },
        { "macro names without frontend macros", [] (MenuRig& r)
          {
              r.nameMacros ({ "Cutoff" });
              // nameMacros has switched the frontend macros on, so they are switched off
              // afterwards. The name remains, and the menu must still leave it out.
              r.tree.mc.setFrontendMacrosEnabled (false);
          },
          "1 Midi Learn" },
        { "in a macro", [] (MenuRig& r)
          {
              r.nameMacros ({ "Cutoff", "Drive" });
              // Once the control is in a macro, a single remove item takes the place of the "Add
              // to" items, although both macros have names.
              r.tree.macros().getMacroControlData (1)->addParameter (r.tree.p, ControlTree::knob, "Knob", r.slider.getRange());
          },
          "1 Midi Learn | 5 Remove Macro" },
    };

    for (const auto& c : cases)
    {
        // A new rig for each case keeps modulators, learned controllers and macro names from
        // leaking into the next one.
        MenuRig rig;
        c.prepare (rig);
        EXPECT_EQ (rig.menuWith(), c.expected) << c.name;
        EXPECT_EQ (rig.menu.shown, 1) << c.name;
    }
}

TEST (MidiLearnMenu, MidiLearnArmsThenCancelsAndALearnedControllerMovesTheControl)
{
    MenuRig rig;
    auto& automation = rig.tree.automation();

    rig.menuWith ({ MacroControlledObject::learnItem });
    EXPECT_TRUE (automation.isLearningActive (rig.tree.p, ControlTree::knob));
    // The same item switches learning off when it is already on. The returned text still has the
    // tick because it was read before the choice cancelled the learning.
    EXPECT_EQ (rig.menuWith ({ MacroControlledObject::learnItem }), "1 Midi Learn [x]");
    EXPECT_FALSE (automation.isLearningActive());

    rig.menuWith ({ MacroControlledObject::learnItem });
    // Starts the knob at the bottom, so that a value near 1 can only come from the controller.
    rig.tree.setAttribute (ControlTree::knob, 0.0f);
    // This one message does two things: it binds controller 20 to the armed knob, and its value
    // 127 moves the knob to the top of its range.
    rig.tree.at.block (512, midiOf ({ { juce::MidiMessage::controllerEvent (1, 20, 127), 0 } }));
    // The new value need not be there after the first block, so rendering goes on until it arrives
    // or the limit is reached.
    EXPECT_TRUE (rig.tree.at.renderUntil ([&] { return rig.tree.attribute (ControlTree::knob) > 0.99f; }, 512, 200));
    EXPECT_EQ (automation.getMidiControllerNumber (rig.tree.p, ControlTree::knob), 20);

    // Makes the slider read the attribute the controller has changed; only then can its own value
    // be compared.
    rig.slider.updateValue (juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (rig.slider.getValue(), 1.0);

    EXPECT_EQ (rig.menuWith ({ MacroControlledObject::removeLearnItem }), "1 Midi Learn | 2 Remove Midi Learn 20");
    // -1 means that no controller is bound.
    EXPECT_EQ (automation.getMidiControllerNumber (rig.tree.p, ControlTree::knob), -1);
}

TEST (MidiLearnMenu, AControllerNumberChosenDirectlyReplacesTheBindingAndCancelsLearning)
{
    MenuRig rig;
    auto& automation = rig.tree.automation();
    automation.startLearning (rig.tree.p, ControlTree::knob, rig.slider.getRange(), -1);
    automation.assignLearnedController (20);
    // Learning is now armed for the combo box, while the knob is already bound to 20. A choice
    // made in the knob's menu has to end this learning as well, although it belongs to another
    // control.
    automation.startLearning (rig.tree.p, ControlTree::combo, rig.slider.getRange(), -1);

    // The entries stay out of the learn menu; their ids still bind.
    EXPECT_EQ (rig.menuWith ({ MacroControlledObject::controllerItem + 7 }), "1 Midi Learn | 2 Remove Midi Learn 20");
    EXPECT_FALSE (automation.isLearningActive());
    EXPECT_EQ (automation.getMidiControllerNumber (rig.tree.p, ControlTree::knob), 7);
    // The cancelled learning must not leave a binding on the combo box.
    EXPECT_EQ (automation.getMidiControllerNumber (rig.tree.p, ControlTree::combo), -1);

    // The old controller no longer moves the knob, the chosen one does.
    rig.tree.setAttribute (ControlTree::knob, 0.0f);
    rig.tree.at.block (512, midiOf ({ { juce::MidiMessage::controllerEvent (1, 20, 127), 0 } }));
    // One more block without MIDI gives a late change the chance to show up before the knob is
    // expected to be still at 0.
    rig.tree.at.block (512);
    EXPECT_FLOAT_EQ (rig.tree.attribute (ControlTree::knob), 0.0f);
    rig.tree.at.block (512, midiOf ({ { juce::MidiMessage::controllerEvent (1, 7, 127), 0 } }));
    EXPECT_TRUE (rig.tree.at.renderUntil ([&] { return rig.tree.attribute (ControlTree::knob) > 0.99f; }, 512, 200));

    // Ids beyond the controller numbers a message can carry are no choice.
    for (int id : { MacroControlledObject::controllerItem - 1, MacroControlledObject::controllerItem + 128, 100000 })
    {
        // The ids stand for the numbers -1, 128 and one far outside. MIDI controller numbers run
        // from 0 to 127, so each has to leave the binding at 7.
        rig.menuWith ({ id });
        EXPECT_EQ (automation.getMidiControllerNumber (rig.tree.p, ControlTree::knob), 7) << id;
    }

    juce::StringArray entries;
    const auto controllers = rig.slider.createControllerNumberMenu();
    // Keeps just the first entry, the ticked one and the one with id 426, which is enough to check
    // numbering and tick without listing the whole menu.
    for (juce::PopupMenu::MenuItemIterator it (controllers); it.next();)
        if (it.getItem().isTicked || entries.isEmpty() || it.getItem().itemID == 426)
            entries.add (juce::String (it.getItem().itemID) + " " + it.getItem().text + (it.getItem().isTicked ? " [x]" : ""));

    // An entry's id is 300 plus the controller number: 7 gives 307 and 126 gives 426.
    EXPECT_EQ (entries.joinIntoString (" | "), "301 CC #1 | 307 CC #7 [x] | 426 CC #126");
}

TEST (MidiLearnMenu, AddToAndRemoveMacroChangeTheMacroBroadcasterAndTheBadge)
{
    MenuRig rig;
    rig.nameMacros ({ "Cutoff", "Drive" });
    auto* drive = rig.tree.macros().getMacroControlData (1);

    // The offset from addToMacroItem is the macro index, so this picks macro 1, "Drive".
    rig.menuWith ({ MacroControlledObject::addToMacroItem + 1 });
    // An assertion rather than an expectation, because the lines below read entry 0 and need it to
    // exist.
    ASSERT_EQ (drive->getNumParameters(), 1);
    EXPECT_EQ (drive->getParameter (0)->getProcessor(), rig.tree.p);
    EXPECT_EQ (drive->getParameter (0)->getParameter(), ControlTree::knob);
    EXPECT_EQ (drive->getParameter (0)->getParameterName(), "Knob");
    EXPECT_EQ (rig.slider.getMacroIndex(), 1);
    // The index counts from 0 and the badge from 1, so macro 1 shows as 2.
    EXPECT_EQ (rig.slider.getNumberTag().getNumber(), 2);
    EXPECT_TRUE (rig.slider.getNumberTag().isVisible());

    rig.menuWith ({ MacroControlledObject::removeMacroItem });
    EXPECT_EQ (drive->getNumParameters(), 0);
    // Removing the entry has to reach the control as well: its index goes back to -1 and the badge
    // is hidden, without an update call in between.
    EXPECT_EQ (rig.slider.getMacroIndex(), -1);
    EXPECT_FALSE (rig.slider.getNumberTag().isVisible());

    // A dismissed menu changes nothing.
    rig.menuWith ({ 0 });
    EXPECT_EQ (drive->getNumParameters(), 0);
}

TEST (MidiLearnMenu, AddAndRemoveMpeGestureConnectTheModulatorNamedAfterTheControl)
{
    MenuRig rig;
    auto* m = rig.addMpeModulator ("KnobMPE");
    // The gesture items appear only while MPE is on, so it has to be switched on before the menu
    // is used.
    rig.mpe().setMpeMode (true);

    rig.menuWith ({ MacroControlledObject::addMpeItem });
    EXPECT_TRUE (rig.mpe().contains (m));
    // The first choice has connected the modulator, so this menu offers its removal; the answer
    // then takes it out again.
    EXPECT_EQ (rig.menuWith ({ MacroControlledObject::removeMpeItem }), "1 Midi Learn | 4 Remove MPE Gesture");
    EXPECT_FALSE (rig.mpe().contains (m));
}

TEST (MidiLearnMenu, NoMenuWhenMidiLearnIsDisabled)
{
    MenuRig rig;
    rig.slider.setMidiLearnEnabled (false);
    // The last argument makes it a right-click. With MIDI learn off, neither the press nor the
    // release may open a menu.
    rig.window.mouse.press (rig.slider, rig.window.at (0.5f), true);
    rig.window.mouse.release (rig.slider, rig.window.at (0.5f));
    EXPECT_EQ (rig.menu.shown, 0);

    rig.slider.setMidiLearnEnabled (true);
    rig.window.mouse.press (rig.slider, rig.window.at (0.5f), true);
    rig.window.mouse.release (rig.slider, rig.window.at (0.5f));
    EXPECT_EQ (rig.menu.shown, 1) << "right-click";

    // With ctrl held, a left click has to open the menu too, which takes the count from 1 to 2.
    rig.window.mouse.setKeys (juce::ModifierKeys::ctrlModifier);
    rig.window.mouse.click (rig.slider, rig.window.at (0.5f));
    EXPECT_EQ (rig.menu.shown, 2) << "ctrl-click";
}

TEST (MidiLearnMenu, AControlDeletedWhileItsMenuIsOpenIgnoresTheChoice)
{
    ControlTree tree;
    // Held by a unique_ptr so that the menu handler below can destroy it in the middle of its own
    // call.
    auto slider = std::make_unique<VqSlider> ("Knob");
    slider->setup (tree.p, ControlTree::knob, "Knob");

    // Plays a user who picks "Midi Learn" in the menu of a control that has just been deleted.
    // After the handler returns, showMidiLearnMenu has to find out that its control is gone before
    // it touches any member.
    struct DeletingHandler : public PopupMenus::Handler
    {
        int chooseItem (const juce::PopupMenu&, juce::Component*) override
        {
            // The handler refers to the test's own unique_ptr, so this destroys the slider and
            // leaves that pointer null.
            control.reset();
            return MacroControlledObject::learnItem;
        }

        std::unique_ptr<VqSlider>& control;
        explicit DeletingHandler (std::unique_ptr<VqSlider>& c) : control (c) {}
    } handler (slider);

    // Declared after the handler, so it is destroyed first and the handler outlives its
    // registration.
    const PopupMenus::ScopedHandler scope (handler);
    // The unique_ptr is emptied during the call, so the call goes through a plain pointer, which
    // must not be used afterwards.
    auto* raw = slider.get();
    raw->showMidiLearnMenu();

    EXPECT_EQ (slider, nullptr);
    // Acting on the returned choice would have armed learning for the knob.
    EXPECT_FALSE (tree.automation().isLearningActive());
}

// A control is read-only when it is disabled, or when it sits in a macro whose entry is read-only
// or has another name than the control. An editable entry under the right name leaves an enabled
// control editable.
TEST (BoundControls, ReadOnlyRules)
{
    struct Case
    {
        const char* name;
        bool enabled;
        // With -1 no entry is made, so the two entry fields below have no effect in that row.
        int macro;              ///< -1: in none
        const char* entryName;  ///< the name of the macro entry
        bool entryReadOnly;
        bool readOnly;
    };

    const Case cases[] = {
        { "enabled, in no macro", true, -1, "", false, false },
        { "disabled, in no macro", false, -1, "", false, true },
        { "read-only entry", true, 3, "Knob", true, true },
        { "editable entry", true, 3, "Knob", false, false },
        { "disabled with an editable entry", false, 3, "Knob", false, true },
        { "entry under another name", true, 3, "Other", false, true },
    };

    MenuRig rig;

    for (const auto& c : cases)
    {
        // The rig is shared by all rows, so the entry of the previous one has to be cleared before
        // the next is set up.
        rig.tree.macros().clearAllMacroControls();
        rig.slider.setControlEnabled (c.enabled);

        if (c.macro >= 0)
            rig.tree.macros().getMacroControlData (c.macro)->addParameter (rig.tree.p, ControlTree::knob, c.entryName,
                                                                           rig.slider.getRange(), c.entryReadOnly);

        // The index does not depend on the entry's name: the entry called "Other" is still found
        // in macro 3, and only the read-only check rejects it.
        EXPECT_EQ (rig.slider.getMacroIndex(), c.macro) << c.name;
        EXPECT_EQ (rig.slider.isReadOnly(), c.readOnly) << c.name;

        rig.slider.updateValue (juce::dontSendNotification);
        // The enabled state of the component follows the read-only rule when the control is
        // updated, so updateValue comes first.
        EXPECT_EQ (rig.slider.isEnabled(), ! c.readOnly) << c.name;
        // The badge has a number only while the control is read-only. A read-only entry in macro 3
        // gives 3 + 1 = 4, a disabled control in no macro gives -1 + 1 = 0, and an editable entry
        // gives 0 although the control is in a macro.
        EXPECT_EQ (rig.slider.getNumberTag().getNumber(), c.readOnly ? c.macro + 1 : 0) << c.name;
    }
}

TEST (BoundControls, TheBadgeFollowsMacroConnectionsMadeElsewhere)
{
    MenuRig rig;
    VqToggleButton button ("Button");
    // Bound to the same processor but to another attribute, so it shows whether a badge reacts to
    // connections that are not its own.
    button.setup (rig.tree.p, ControlTree::button, "Button");
    auto& macros = rig.tree.macros();

    // The connection is made through the broadcaster and not through the control, and the badge
    // has to follow without an updateValue: macro 3 shows as 4.
    macros.addControlledParameter (3, rig.tree.p->getId(), ControlTree::knob, "Knob", rig.slider.getRange());
    EXPECT_EQ (rig.slider.getNumberTag().getNumber(), 4);
    EXPECT_TRUE (rig.slider.getNumberTag().isVisible());
    EXPECT_FALSE (rig.slider.isEnabled()) << "the entry is read-only";
    EXPECT_FALSE (button.getNumberTag().isVisible()) << "another attribute";

    // Moving it to another macro.
    macros.addControlledParameter (6, rig.tree.p->getId(), ControlTree::knob, "Knob", rig.slider.getRange());
    EXPECT_EQ (rig.slider.getNumberTag().getNumber(), 7);

    // Macro 6 is the only one cleared here. The badge can drop to 0 only if the move has also
    // taken the knob out of macro 3.
    macros.getMacroControlData (6)->removeParameter ("Knob", rig.tree.p);
    EXPECT_EQ (rig.slider.getNumberTag().getNumber(), 0);
    EXPECT_FALSE (rig.slider.getNumberTag().isVisible());
    EXPECT_TRUE (rig.slider.isEnabled());

    // A connection made on another thread reaches the badge on the message thread.
    std::thread loader ([&] { macros.getMacroControlData (2)->addParameter (rig.tree.p, ControlTree::knob, "Knob", rig.slider.getRange()); });
    // Joined before the messages are pumped: the connection is complete by then, and the rig
    // captured by reference is no longer used by the other thread.
    loader.join();
    // The badge shows 3, for macro 2, once the message loop has run, so the test waits for it
    // instead of reading it at once.
    EXPECT_TRUE (pumpUntil ([&] { return rig.slider.getNumberTag().getNumber() == 3; }));
    macros.getMacroControlData (2)->removeParameter ("Knob", rig.tree.p);

    // A control bound later finds the connection that exists.
    macros.addControlledParameter (0, rig.tree.p->getId(), ControlTree::button, "Button", button.getRange());
    VqToggleButton late ("Button");
    late.setup (rig.tree.p, ControlTree::button, "Button");
    // setup itself looks for an existing connection; no change is sent after the button has been
    // bound.
    EXPECT_EQ (late.getNumberTag().getNumber(), 1);
    EXPECT_TRUE (late.getNumberTag().isVisible());
}

TEST (BoundControls, TouchAndHoldOpensTheMenuOnTouchDevicesOnly)
{
    MenuRig rig;
    auto& mouse = rig.window.mouse;

    {
        // On a desktop a press must not even start the timer. The block ends this device type
        // before the tablet's begins.
        ScopedDeviceType desktop (0);
        mouse.press (rig.slider, rig.window.at (0.5f));
        EXPECT_FALSE (rig.slider.isTouchTimerRunning());
        mouse.release (rig.slider, rig.window.at (0.5f));
    }

    ScopedDeviceType tablet (1);
    mouse.press (rig.slider, rig.window.at (0.5f));
    EXPECT_TRUE (rig.slider.isTouchTimerRunning());
    mouse.release (rig.slider, rig.window.at (0.5f));
    // Letting go early stops the timer, so a plain tap does not open the menu.
    EXPECT_FALSE (rig.slider.isTouchTimerRunning());

    // A finger that moved 8 pixels or more does not hold.
    mouse.press (rig.slider, rig.window.at (0.2f));
    // Moves 20 pixels, well over the limit.
    mouse.drag (rig.slider, rig.window.at (0.2f) + juce::Point<int> (20, 0));
    // Waits for the timer to end, so that the count of 0 below is taken when the hold can no
    // longer open a menu.
    pumpUntil ([&] { return ! rig.slider.isTouchTimerRunning(); });
    EXPECT_EQ (rig.menu.shown, 0);
    mouse.release (rig.slider, rig.window.at (0.5f));

    mouse.press (rig.slider, rig.window.at (0.5f));
    // Held without moving, the same press opens the menu as soon as the timer fires.
    EXPECT_TRUE (pumpUntil ([&] { return rig.menu.shown == 1; }));
    mouse.release (rig.slider, rig.window.at (0.5f));

    // The combo box and the button hold the same way.
    VqComboBox combo ("Combo");
    combo.setup (rig.tree.p, ControlTree::combo, "Combo");
    ControlWindow<VqComboBox> comboWindow (combo, 100, 24);
    comboWindow.mouse.press (combo, comboWindow.at (0.5f));
    EXPECT_TRUE (combo.isTouchTimerRunning());
    comboWindow.mouse.release (combo, comboWindow.at (0.5f));
    EXPECT_FALSE (combo.isTouchTimerRunning());
}

TEST (BoundControls, UnboundControlsAndControlsWhoseProcessorWentDoNothing)
{
    MenuRig rig;
    // Owned by the test and not by the tree, so it can be destroyed below while the controls are
    // still bound to it.
    auto lfo = std::make_unique<LfoModulator> (&rig.tree.mc, "Gone", Modulation::Mode::Gain);

    VqSlider slider ("S");
    VqComboBox combo ("C");
    VqToggleButton button ("B");
    combo.addItem ("A", 1);
    combo.addItem ("B", 2);
    // Gives the button something to open, so the check that a click shows no popup has a meaning.
    button.setPopupData (juce::JSON::parse ("{\"Type\": \"Spacer\"}"), { 0, 0, 100, 100 });

    // Goes through the input and the calls that normally need a processor, and expects no menu,
    // editor, popup or timer. It runs twice: before the controls are bound, and after their
    // processor has been destroyed.
    const auto exercise = [&] (const char* when)
    {
        // The touch timer runs only on touch devices, so without this the timer check below would
        // pass for the wrong reason.
        ScopedDeviceType tablet (1);
        // The second run starts with one menu already counted, so the count is compared with its
        // value on entry and not with 0.
        const int shownBefore = rig.menu.shown;

        ControlWindow<VqSlider> sw (slider);
        sw.mouse.click (slider, sw.at (0.5f), true);
        sw.mouse.click (slider, sw.at (0.7f));
        sw.mouse.setKeys (juce::ModifierKeys::shiftModifier);
        // A shift-click must not open the text editor for the value while there is no processor to
        // write to.
        sw.mouse.click (slider, sw.at (0.7f));
        EXPECT_EQ (slider.getInputEditor(), nullptr) << when;
        slider.setValue (0.3, juce::sendNotificationSync);
        // Called directly, because no timer runs that would lead here.
        slider.touchAndHold ({});
        slider.updateValue (juce::dontSendNotification);

        ControlWindow<VqComboBox> cw (combo);
        cw.mouse.click (combo, cw.at (0.5f), true);
        combo.setSelectedId (2, juce::sendNotificationSync);
        combo.touchAndHold ({});

        ControlWindow<VqToggleButton> bw (button);
        bw.mouse.click (button, bw.at (0.5f), true);
        bw.mouse.click (button, bw.at (0.5f));
        EXPECT_EQ (button.getCurrentPopup(), nullptr) << when;
        button.touchAndHold ({});

        EXPECT_FALSE (slider.isTouchTimerRunning() || combo.isTouchTimerRunning() || button.isTouchTimerRunning()) << when;

        for (MacroControlledObject* o : std::initializer_list<MacroControlledObject*> { &slider, &combo, &button })
        {
            o->showMidiLearnMenu();
            // With no processor there is no attribute to write, so the call has to return without
            // using one.
            o->setAttributeWithUndo (1.0f);
            EXPECT_FALSE (o->checkMacroLearnMode()) << when;
            EXPECT_FALSE (o->isConnectedToGlobalModulator()) << when;
            EXPECT_EQ (o->getMacroIndex(), -1) << when;
        }

        EXPECT_EQ (rig.menu.shown, shownBefore) << when;
    };

    exercise ("never bound");

    // All three share one attribute, since only the processor behind the binding matters here.
    slider.setup (lfo.get(), LfoModulator::Frequency, "S");
    combo.setup (lfo.get(), LfoModulator::Frequency, "C");
    button.setup (lfo.get(), LfoModulator::Frequency, "B");
    // Shows that a bound control does open its menu in this setup, so the missing menus in both
    // runs come from the missing processor.
    slider.showMidiLearnMenu();
    ASSERT_EQ (rig.menu.shown, 1) << "bound, the menu opens";

    // The controls are not told to unbind. They have to notice by themselves that the processor no
    // longer exists, instead of following a dangling pointer.
    lfo.reset();
    exercise ("processor gone");
}
} // namespace MidiLearnMenuGuiTest
