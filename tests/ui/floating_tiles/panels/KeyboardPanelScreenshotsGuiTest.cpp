// A PNG for a person to look at, build/screenshots/KeyboardPanels.png: the keyboard panel with the
// standard keyboard (a held key), the keyboard panel with the MPE keyboard (three notes, bent,
// slid and pressed), and the MIDI activity lamp lit by a note through the engine.
#include "frontend/automation/MacroManager.h"
#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/PooledImages.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/panels/ActivityLedPanel.h"
#include "ui/floating_tiles/panels/MidiKeyboardPanel.h"
#include "ui/widgets/MPEKeyboard.h"

#include <gtest/gtest.h>


namespace KeyboardPanelScreenshotsGuiTest
{
using namespace ovra;
using namespace ovra::test;

struct Background : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303438)); }
};

juce::MemoryBlock lampPng (juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, 24, 24, true);
    juce::Graphics g (image);
    g.setColour (c);
    g.fillEllipse (3.0f, 3.0f, 18.0f, 18.0f);
    return pngOf (image);
}

TEST (KeyboardPanelScreenshots, StandardAndMpeKeyboardsAndTheLamp)
{
    ScopedHome home;
    AudioTestController mc;
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread audio (mc);

    fillProjectImagePool (mc, { { "{PROJECT_FOLDER}led/on.png", lampPng (juce::Colour (0xff40ff60)) },
                                { "{PROJECT_FOLDER}led/off.png", lampPng (juce::Colour (0xff404040)) } });

    Background window;
    FloatingTile standard (&mc, nullptr), mpe (&mc, nullptr), led (&mc, nullptr);

    for (auto* t : { &standard, &mpe, &led })
        window.addAndMakeVisible (t);

    standard.setBounds (10, 10, 600, 72);
    mpe.setBounds (10, 92, 600, 120);
    led.setBounds (10, 222, 100, 28);

    ASSERT_TRUE (standard.setContent (juce::JSON::parse (R"({"Type": "Keyboard", "LowKey": 36, "KeyWidth": 16})")).wasOk());
    ASSERT_TRUE (mpe.setContent (juce::JSON::parse (R"({"Type": "Keyboard", "MPEKeyboard": true})")).wasOk());
    ASSERT_TRUE (led.setContent (juce::JSON::parse (R"({"Type": "ActivityLed", "OnImage": "{PROJECT_FOLDER}led/on.png",
        "OffImage": "{PROJECT_FOLDER}led/off.png"})")).wasOk());

    mc.getMacroManager().getMidiControlAutomationHandler()->getMPEData().setMpeMode (true);
    auto* mpePanel = dynamic_cast<MidiKeyboardPanel*> (mpe.getCurrentFloatingPanel());
    ASSERT_NE (mpePanel, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return mpePanel->getKeyboardBase().isMPEKeyboard(); }));
    auto* mpeKeyboard = dynamic_cast<MPEKeyboard*> (mpePanel->getKeyboard());
    ASSERT_NE (mpeKeyboard, nullptr);
    mpeKeyboard->setLowestKeyToDisplay (48);

    // The lamp's own timer would take the input flag while the notes are awaited (on a slow
    // machine that is longer than its 100 ms): the test ticks it itself.
    auto* lamp = dynamic_cast<ActivityLedPanel*> (led.getCurrentFloatingPanel());

    if (lamp != nullptr)
        lamp->stopTimer();

    // Host notes on three channels, then their gestures, through the engine's audio callback.
    audio.block (512, midiOf ({ { juce::MidiMessage::noteOn (2, 48, (juce::uint8) 127), 0 },
                                { juce::MidiMessage::noteOn (3, 52, (juce::uint8) 80), 0 },
                                { juce::MidiMessage::noteOn (4, 57, (juce::uint8) 40), 0 },
                                { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));
    audio.block (512, midiOf ({ { juce::MidiMessage::pitchWheel (3, 8192 + 700), 0 },
                                { juce::MidiMessage::controllerEvent (3, 74, 90), 0 },
                                { juce::MidiMessage::channelPressureChange (2, 110), 0 },
                                { juce::MidiMessage::channelPressureChange (4, 30), 0 } }));
    ASSERT_TRUE (pumpUntil ([&] { return mpeKeyboard->getNotes().size() == 3; }));

    if (lamp != nullptr)
    {
        lamp->timerCallback();
        EXPECT_TRUE (lamp->isOn());
    }

    ScopedWindow shown (window, 620, 260);
    ScopedWindow::pump (100);
    const auto file = screenshotFile ("KeyboardPanels");
    EXPECT_TRUE (shown.saveScreenshot (file));
    EXPECT_TRUE (file.existsAsFile());

    mc.getMacroManager().getMidiControlAutomationHandler()->getMPEData().setMpeMode (false);
}
} // namespace KeyboardPanelScreenshotsGuiTest
