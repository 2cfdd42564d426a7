// The MPE panel over a real tree: its rows and the add row, connecting a modulator through the
// kill-state handler on the loading thread, the mode box's table of attributes, the curve and
// plot of the clicked row, the switch and the notifications from other threads, the layout areas
// and the icon factory.

#include "tests/ui/floating_tiles/panels/MPEPanelTestHelpers.h"
#include "ui/floating_tiles/FloatingTileContentFactory.h"
#include "ui/floating_tiles/panels/PanelTypes.h"
#include "ui/plotter/Plotter.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/threading/KillStateHandler.h"

#include <memory>
#include <thread>

namespace MPEPanelTest
{
using namespace ovra;
using namespace ovra::test;

using KSH = MainController::KillStateHandler;
using MPEPanelOverTree = MPETree;

/** Records the thread kind of every mode change it hears. */
struct ModeWatcher : public MpeListener
{
    explicit ModeWatcher (MainController& c) : mc (c) {}

    void mpeModeChanged (bool isOn) override
    {
        if (isOn)
            kindWhenOn.store ((int) mc.getKillStateHandler().getCurrentThread());
    }

    void mpeModulatorAssigned (MPEModulator*, bool) override {}
    void mpeDataReloaded() override {}

    MainController& mc;
    std::atomic<int> kindWhenOn { -1 };
};

/** Holds the loading thread in a job of the test's own until open() or the end of the scope.
    Waiting for the audio alone does not hold a queued add job back: once the host has called no
    block for a while (as a sanitizer's slowdown makes it), queued tree work runs at once. */
struct LoadingThreadGate
{
    explicit LoadingThreadGate (AudioTestController& mc)
    {
        // The job may start after the gate has gone: it holds the event itself.
        mc.getSampleManager().addPreloadFunction (mc.synth, [e = opened] (SuspendableProcessor*)
                                                  {
                                                      e->wait (20000);
                                                      return SafeFunctionCall::Done;
                                                  });
    }

    ~LoadingThreadGate() { open(); }
    void open() { opened->signal(); }

    std::shared_ptr<juce::WaitableEvent> opened = std::make_shared<juce::WaitableEvent> (true);
};

TEST_F (MPEPanelOverTree, TheFactoryMakesItAndTheRowsAreTheConnectedModulatorsAndTheAddRow)
{
    registerPanelTypes();
    auto& panel = build();
    EXPECT_EQ (panel.getTypeId().toString(), "MPEPanel");
    EXPECT_EQ (panel.getList().getRowHeight(), 31) << "2.2 x the font height 14";
    EXPECT_EQ (panel.getPanelColour (FloatingTileContent::itemColour1), juce::Colour (0x7FFFFFFF));
    EXPECT_EQ (panel.getPanelColour (FloatingTileContent::itemColour2), juce::Colour (0x19FFFFFF));
    EXPECT_EQ (panel.getPanelLookAndFeel().fillColour, juce::Colour (0x19FFFFFF)) << "fill from itemColour2";
    EXPECT_EQ (panel.getPanelLookAndFeel().lineColour, juce::Colour (0x7FFFFFFF)) << "line from itemColour1";

    // The row height follows the font; the look-and-feel takes font and colours from the JSON.
    {
        auto& large = build (R"({"Type": "MPEPanel", "FontSize": 20, "ColourData": {"itemColour1": "ff112233", "textColour": "ff445566"}})");
        EXPECT_EQ (large.getList().getRowHeight(), 44);
        EXPECT_EQ (large.getPanelLookAndFeel().lineColour, juce::Colour (0xff112233));
        EXPECT_EQ (large.getPanelLookAndFeel().textColour, juce::Colour (0xff445566));
        EXPECT_EQ (large.getPanelLookAndFeel().font.getHeight(), 20.0f);
    }

    auto& again = build();
    auto& model = again.getModel();
    EXPECT_EQ (model.getNumRows(), 3);
    EXPECT_EQ (model.getModulatorForRow (0), gain);
    EXPECT_EQ (model.getModulatorForRow (1), pitch);
    EXPECT_EQ (model.getModulatorForRow (2), nullptr);

    switchOn (again);
    EXPECT_NE (rowOf (again, 0), nullptr);
    EXPECT_NE (rowOf (again, 1), nullptr);
    EXPECT_NE (dynamic_cast<MPELastRow*> (again.getList().getComponentForRowNumber (2)), nullptr);

    // Right-clicking the add row opens nothing: it has no modulator.
    MenuChooser menus;
    PopupMenus::ScopedHandler scope (menus);
    model.listBoxItemClicked (2, pressOn (again.getList(), juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (menus.numMenus, 0);

    // With every modulator connected there is no add row.
    data().addConnection (pan);
    EXPECT_EQ (model.getNumRows(), 3);
    again.getNotifier().refresh();
    EXPECT_NE (rowOf (again, 2), nullptr);
}

TEST (MPEPanelWithoutModulators, HasNoAddRow)
{
    ScopedHome home;
    AudioTestController mc;
    FloatingTile root (&mc, nullptr);
    auto& panel = buildPanel<MPEPanel> (root, R"({"Type": "MPEPanel"})");
    EXPECT_EQ (panel.getModel().getNumRows(), 0);
}

TEST_F (MPEPanelOverTree, AddingRunsOnTheLoadingThreadThenSelectsShowsAndScrollsToTheNewModulator)
{
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread audio (mc);
    audio.block (512);

    root.setBounds (0, 0, 900, 260); // a list of 50 pixels: three rows of 31 do not fit
    auto& panel = build();
    data().setMpeMode (true);
    panel.getNotifier().timerCallback();

    auto* addRow = dynamic_cast<MPELastRow*> (panel.getList().getComponentForRowNumber (2));
    ASSERT_NE (addRow, nullptr);

    MenuChooser menus;
    menus.wanted = "Stereo Pan";
    PopupMenus::ScopedHandler scope (menus);

    {
        LoadingThreadGate gate (mc);
        addRow->buttonClicked (&addRow->addButton);

        ASSERT_EQ (menus.items.size(), 1u);
        EXPECT_EQ (menus.items[0].id, 1);
        EXPECT_TRUE (menus.items[0].enabled);
        EXPECT_FALSE (menus.items[0].ticked);

        // Audio runs, so the connection waits for the loading thread.
        EXPECT_FALSE (data().contains (pan));
    }

    ASSERT_TRUE (audio.renderUntil ([&] { return panel.getCurrentModulator() == pan; }));
    EXPECT_TRUE (data().contains (pan));
    EXPECT_EQ (panel.getModel().getNumRows(), 3) << "every modulator connected: no add row";
    EXPECT_EQ (panel.getList().getSelectedRow(), 2) << "the new modulator's row";
    EXPECT_EQ (panel.getCurveEditor().getEditedTable(), pan->getTable (0));
    ASSERT_NE (panel.getPlotter(), nullptr);
    EXPECT_EQ (pan->getPlotter(), panel.getPlotter());

    auto* viewport = panel.getList().getViewport();
    EXPECT_GT (viewport->getViewPositionY(), 0);
    EXPECT_EQ (viewport->getViewPositionY(), viewport->getViewedComponent()->getHeight() - viewport->getViewHeight());

    // Nothing that comes later undoes the selection: the connection's notification came first.
    for (int i = 0; i < 10; ++i)
    {
        audio.block (512);
        runMessageLoopFor (15);
    }

    EXPECT_EQ (panel.getCurrentModulator(), pan);
    EXPECT_EQ (panel.getList().getSelectedRow(), 2);
}

TEST_F (MPEPanelOverTree, AnAddJobWhoseModulatorHasGoneDoesNothing)
{
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread audio (mc);
    audio.block (512);

    auto& panel = build();
    switchOn (panel);
    auto* addRow = dynamic_cast<MPELastRow*> (panel.getList().getComponentForRowNumber (2));
    ASSERT_NE (addRow, nullptr);

    // The loading thread is held until the modulator has gone.
    LoadingThreadGate gate (mc);

    MenuChooser menus;
    menus.wanted = "Stereo Pan";
    PopupMenus::ScopedHandler scope (menus);
    addRow->buttonClicked (&addRow->addButton);
    ASSERT_FALSE (data().contains (pan));

    // The modulator goes before the loading thread gets to the add job.
    panChain->getHandler()->remove (pan);
    pan = nullptr;
    gate.open();

    for (int i = 0; i < 10; ++i)
    {
        audio.block (512);
        runMessageLoopFor (15);
    }

    EXPECT_EQ (data().getNumConnected(), 2);
    EXPECT_EQ (panel.getCurrentModulator(), nullptr);
    EXPECT_EQ (panel.getModel().getNumRows(), 2) << "no add row: nothing left to connect";
}

TEST_F (MPEPanelOverTree, TheShowAfterAConnectionDoesNothingWhenThePanelHasGone)
{
    auto& panel = build();
    switchOn (panel);
    auto* addRow = dynamic_cast<MPELastRow*> (panel.getList().getComponentForRowNumber (2));
    ASSERT_NE (addRow, nullptr);

    MenuChooser menus;
    menus.wanted = "Stereo Pan";
    PopupMenus::ScopedHandler scope (menus);
    addRow->buttonClicked (&addRow->addButton);
    EXPECT_TRUE (data().contains (pan)) << "audio is off: the job ran at once";

    // The delayed show is still to come when the panel goes.
    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "Note"})")).wasOk());
    runMessageLoopFor (120);
    EXPECT_EQ (pan->getPlotter(), nullptr);
}

TEST_F (MPEPanelOverTree, TheModeBoxWritesTheTableToTheAttributesAndReadsThemBack)
{
    auto& panel = build();
    switchOn (panel);

    auto* gainRow = rowOf (panel, 0);
    auto* pitchRow = rowOf (panel, 1);
    ASSERT_TRUE (gainRow != nullptr && pitchRow != nullptr);
    data().addConnection (pan);
    panel.getNotifier().refresh();
    gainRow = rowOf (panel, 0);
    pitchRow = rowOf (panel, 1);
    auto* panRow = rowOf (panel, 2);
    ASSERT_NE (panRow, nullptr);

    EXPECT_EQ (gainRow->modeBox.getNumItems(), 3);
    EXPECT_EQ (pitchRow->modeBox.getNumItems(), 3);
    ASSERT_EQ (panRow->modeBox.getNumItems(), 6);
    for (int id = 1; id <= 6; ++id)
        EXPECT_EQ (panRow->modeBox.getItemText (id - 1), MPEPanel::getModeNames()[id - 1]);
    EXPECT_EQ (panRow->modeBox.getItemId (5), 6);

    struct Case
    {
        int id;
        float mono, retrigger;
        bool bipolar;
    };

    // The retrigger value before each choice is 1: "Polyphonic" keeps it.
    const Case table[] = { { 1, 0.0f, 1.0f, false }, { 2, 1.0f, 0.0f, false }, { 3, 1.0f, 1.0f, false },
                           { 4, 0.0f, 1.0f, true },  { 5, 1.0f, 0.0f, true },  { 6, 1.0f, 1.0f, true } };

    for (auto* r : { gainRow, pitchRow, panRow })
    {
        auto* m = r->getModulator();

        for (const auto& c : table)
        {
            if (c.id > r->modeBox.getNumItems())
                continue;

            m->setAttribute (EnvelopeModulator::Retrigger, 1.0f, juce::dontSendNotification);
            m->setIsBipolar (true);
            r->modeBox.setSelectedId (0, juce::dontSendNotification); // so that every choice is a change
            r->modeBox.setSelectedId (c.id, juce::sendNotificationSync);

            const auto context = m->getId() + " id " + juce::String (c.id);
            EXPECT_EQ (m->getAttribute (EnvelopeModulator::Monophonic), c.mono) << context;
            EXPECT_EQ (m->getAttribute (EnvelopeModulator::Retrigger), c.retrigger) << context;

            // Gain never touches the flag; pitch clears it with every choice of 1 to 3.
            EXPECT_EQ (m->isBipolar(), m == gain ? true : c.bipolar) << context;
        }
    }

    // A change made elsewhere: the box reads it back once the modulator says it changed.
    struct ReadBack
    {
        MPEModulator* m;
        MPERow* row;
        float mono, retrigger;
        bool bipolar;
        int expected;
    };

    // Each differs from what the box shows before.
    for (const auto& c : { ReadBack { pan, panRow, 0.0f, 1.0f, false, 1 }, ReadBack { pan, panRow, 1.0f, 1.0f, true, 6 },
                           ReadBack { pitch, pitchRow, 1.0f, 0.0f, true, 2 }, ReadBack { gain, gainRow, 0.0f, 1.0f, true, 1 } })
    {
        c.m->setAttribute (EnvelopeModulator::Monophonic, c.mono, juce::dontSendNotification);
        c.m->setAttribute (EnvelopeModulator::Retrigger, c.retrigger, juce::dontSendNotification);
        c.m->setIsBipolar (c.bipolar);
        c.m->sendChangeMessage();
        EXPECT_TRUE (pumpUntil ([&] { return c.row->modeBox.getSelectedId() == c.expected; })) << c.m->getId() << " " << c.expected;
    }
}

TEST_F (MPEPanelOverTree, TheRowControlsAreBoundToTheModulatorInTheUnitsOfItsMode)
{
    auto& panel = build();
    data().addConnection (pan);
    switchOn (panel);

    struct Case
    {
        int row;
        int valueMode;
        double low, high;
    };

    for (const auto& c : { Case { 0, VqSlider::NormalizedPercentage, 0.0, 1.0 }, Case { 1, VqSlider::Linear, -12.0, 12.0 },
                           Case { 2, VqSlider::Pan, -100.0, 100.0 } })
    {
        auto* r = rowOf (panel, c.row);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->gestureBox.getNumItems(), 5);
        EXPECT_EQ (r->gestureBox.getItemText (3), "Stroke");
        EXPECT_EQ (r->gestureBox.getParameter(), (int) MPEModulator::GestureCC);
        EXPECT_EQ (r->smoothingSlider.getMode(), (int) VqSlider::Time);
        EXPECT_EQ (r->smoothingSlider.getMaximum(), 2000.0);
        EXPECT_EQ (r->smoothingSlider.getParameter(), (int) MPEModulator::SmoothingTime);
        EXPECT_EQ (r->defaultSlider.getParameter(), (int) MPEModulator::DefaultValue);
        EXPECT_EQ (r->intensitySlider.getParameter(), (int) MPEModulator::SmoothedIntensity);

        for (auto* s : { &r->defaultSlider, &r->intensitySlider })
        {
            EXPECT_EQ (s->getMode(), c.valueMode) << c.row;
            EXPECT_EQ (s->getMinimum(), c.low) << c.row;
            EXPECT_EQ (s->getMaximum(), c.high) << c.row;
        }

        EXPECT_FALSE (r->meter.isEnabled());
        EXPECT_FALSE (r->curvePreview.isEnabled());
        EXPECT_EQ (r->curvePreview.getEditedTable(), r->getModulator()->getTable (0));
    }

    EXPECT_EQ (rowOf (panel, 1)->defaultSlider.getTextValueSuffix(), " st.");

    // A slider move reaches the modulator; the row follows a change made elsewhere.
    auto* pitchRow = rowOf (panel, 1);
    pitchRow->intensitySlider.setValue (7.0, juce::sendNotificationSync);
    EXPECT_NEAR (pitch->getAttribute (MPEModulator::SmoothedIntensity), 7.0f, 1.0e-4f);
    pitch->setAttribute (MPEModulator::GestureCC, (float) MPEModulator::Lift, juce::dontSendNotification);
    pitch->sendChangeMessage();
    EXPECT_TRUE (pumpUntil ([&] { return pitchRow->gestureBox.getText() == "Lift"; }));

    // A bypassed modulator's gesture, intensity and smoothing are disabled.
    pitch->setBypassed (true, juce::dontSendNotification);
    pitch->sendChangeMessage();
    EXPECT_TRUE (pumpUntil ([&] { return ! pitchRow->intensitySlider.isEnabled(); }));
    EXPECT_FALSE (pitchRow->smoothingSlider.isEnabled());
    EXPECT_FALSE (pitchRow->gestureBox.isEnabled());
    EXPECT_TRUE (pitchRow->defaultSlider.isEnabled());
}

TEST_F (MPEPanelOverTree, TheSwitchStartsOffFollowsTheModeAndSwitchesOnTheLoadingThread)
{
    data().setMpeMode (true);
    auto& panel = build();

    // Until the first tick the panel shows MPE as off, whatever the engine says.
    EXPECT_FALSE (panel.getSwitch().getToggleState());
    EXPECT_FALSE (panel.getList().isVisible());
    EXPECT_EQ (panel.getSwitch().getButtonText(), "Enable MPE Mode");
    panel.getNotifier().timerCallback();
    EXPECT_TRUE (panel.getSwitch().getToggleState());
    EXPECT_TRUE (panel.getList().isVisible());

    // A notification from another thread is applied by the next tick.
    std::thread other ([this] { data().setMpeMode (false); });
    other.join();
    EXPECT_TRUE (panel.getNotifier().isPending());
    EXPECT_TRUE (panel.getSwitch().getToggleState());
    panel.getNotifier().timerCallback();
    EXPECT_FALSE (panel.getSwitch().getToggleState());
    EXPECT_FALSE (panel.getNotifier().isPending());

    // The switch itself: the mode changes on the loading thread, with the audio running.
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread audio (mc);
    audio.block (512);
    ModeWatcher watcher (mc);
    data().addListener (&watcher);
    watcher.kindWhenOn = -1;

    panel.getSwitch().setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (data().isMpeEnabled()) << "not yet: the job waits for the loading thread";
    // The listeners hear of the change just after the mode is set, on the same thread.
    ASSERT_TRUE (audio.renderUntil ([&] { return data().isMpeEnabled() && watcher.kindWhenOn.load() != -1; }));
    EXPECT_EQ (watcher.kindWhenOn.load(), (int) KSH::SampleLoadingThread);
    EXPECT_TRUE (pumpUntil ([&] { return ! panel.getNotifier().isPending(); }));
    EXPECT_TRUE (panel.getSwitch().getToggleState());
    data().removeListener (&watcher);
}

TEST_F (MPEPanelOverTree, TheAreasSplitTheTileAndALowPanelGivesEverythingToTheSwitch)
{
    auto& panel = build();
    switchOn (panel);

    struct Case
    {
        int width, height;
        juce::Rectangle<int> switchBounds, header, list, bar, bottom;
    };

    // 600 high: 32 for the switch, 284 for the list half (30 empty, 30 header), 284 below.
    const Case cases[] = {
        { 900, 600, { 2, 2, 896, 28 }, { 0, 62, 900, 30 }, { 0, 92, 900, 224 }, { 0, 316, 900, 30 }, { 0, 346, 900, 254 } },
        { 400, 20, { 2, 2, 396, 16 }, { 0, 20, 400, 0 }, { 0, 20, 400, 0 }, { 0, 20, 400, 0 }, { 0, 20, 400, 0 } },
        { 3, 101, { 2, 2, 0, 28 }, { 0, 62, 3, 4 }, { 0, 66, 3, 0 }, { 0, 66, 3, 30 }, { 0, 96, 3, 5 } },
    };

    for (const auto& c : cases)
    {
        root.setBounds (0, 0, c.width, c.height);
        const auto context = juce::String (c.width) + "x" + juce::String (c.height);
        EXPECT_EQ (panel.getSwitch().getBounds(), c.switchBounds) << context;
        EXPECT_EQ (panel.getListHeaderArea(), c.header) << context;
        EXPECT_EQ (panel.getListArea(), c.list) << context;
        EXPECT_EQ (panel.getBottomBarArea(), c.bar) << context;
        EXPECT_EQ (panel.getBottomArea(), c.bottom) << context;
        EXPECT_EQ (panel.getList().getBounds(), c.list.reduced (2)) << context;
    }

    // The curve editor and the plotter share the bottom area.
    root.setBounds (0, 0, 900, 600);
    clickRow (panel, 0);
    EXPECT_EQ (panel.getCurveEditor().getBounds(), juce::Rectangle<int> (2, 348, 446, 250));
    EXPECT_EQ (panel.getPlotter()->getBounds(), juce::Rectangle<int> (452, 348, 446, 250));

    // Switched off, nothing but the switch is shown.
    data().setMpeMode (false);
    panel.getNotifier().timerCallback();
    EXPECT_FALSE (panel.getList().isVisible());
    EXPECT_FALSE (panel.getCurveEditor().isVisible());
    EXPECT_EQ (panel.getPlotter(), nullptr);
}

TEST_F (MPEPanelOverTree, RowsLayTheirControlsOutInTheHeaderColumns)
{
    auto& panel = build();
    switchOn (panel);
    auto* r = rowOf (panel, 0);
    ASSERT_NE (r, nullptr);

    struct Case
    {
        int width;
        juce::Rectangle<int> gesture, mode, curve, intensity, meter, deleteButton;
    };

    for (const auto& c : { Case { 800, { 100, 0, 80, 31 }, { 182, 2, 96, 27 }, { 282, 2, 46, 27 }, { 332, 2, 96, 27 },
                                  { 632, 2, 76, 27 }, { 777, 8, 15, 15 } },
                           Case { 150, { 100, 0, 50, 31 }, { 152, 2, 0, 27 }, { 152, 2, 0, 27 }, { 152, 2, 0, 27 },
                                  { 152, 2, 0, 27 }, { 158, 8, 0, 15 } } })
    {
        r->setSize (c.width, 31);
        EXPECT_EQ (r->gestureBox.getBounds(), c.gesture) << c.width;
        EXPECT_EQ (r->modeBox.getBounds(), c.mode) << c.width;
        EXPECT_EQ (r->curvePreview.getBounds(), c.curve) << c.width;
        EXPECT_EQ (r->intensitySlider.getBounds(), c.intensity) << c.width;
        EXPECT_EQ (r->meter.getBounds(), c.meter) << c.width;
        EXPECT_EQ (r->deleteButton.getBounds(), c.deleteButton) << c.width;
    }
}

TEST (MPEPanelIcons, EveryTextTheRowsShowFindsItsIconAndTheIdsAreListedInOrder)
{
    MPEPanel::Factory f;
    EXPECT_EQ (f.getId(), "MPE Icons");

    // Stopping at the match: only the ids compared so far are listed.
    EXPECT_FALSE (f.createPath ("Stroke").isEmpty());
    EXPECT_EQ (f.getIdList(), juce::StringArray ({ "delete", "bypass", "stroke" }));

    for (auto* id : { "Delete", "Bypass", "Press", "Slide", "Glide", "Stroke", "Lift" })
        EXPECT_FALSE (f.createPath (id).isEmpty()) << id;

    EXPECT_EQ (f.getIdList(), juce::StringArray ({ "delete", "bypass", "stroke", "press", "glide", "lift", "slide" }));
    EXPECT_TRUE (f.createPath ("Polyphonic").isEmpty());
    EXPECT_TRUE (f.createPath ("").isEmpty());
}
} // namespace MPEPanelTest
