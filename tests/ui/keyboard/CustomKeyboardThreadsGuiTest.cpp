// Keyboards come and go on the message thread while the audio thread merges the keyboard state's
// notes into its blocks and lights keys from host notes: the keyboards play, listen and unregister
// without a race (this file runs under ThreadSanitizer and AddressSanitizer too).
#include "tests/ui/keyboard/KeyboardTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace CustomKeyboardThreadsGuiTest
{
using namespace ovra;
using namespace ovra::test;

TEST (CustomKeyboardThreads, DestroyingKeyboardsWhileTheAudioThreadMergesTheirNotes)
{
    AudioTestController mc (true, false, 32);
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread at (mc);
    auto& state = mc.getKeyboardState();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread host ([&] {
        at.call ([&] {
            juce::AudioSampleBuffer out (2, 512);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);

            // Host notes on and off, so the keys light and go dark while keyboards listen.
            for (int i = 0; ! stop.load(); ++i)
            {
                midi.clear();
                const int note = 48 + i % 24;
                midi.addEvent (i % 2 == 0 ? juce::MidiMessage::noteOn (2, note, (juce::uint8) 90)
                                          : juce::MidiMessage::noteOff (2, note - 1),
                               0);
                mc.processBlockCommon (out, midi);
                blocks.fetch_add (1);
            }
        });
    });

    KeyboardParent parent;
    ScopedWindow window (parent, 600, 72);
    MouseDriver mouse (parent);

    for (int round = 0; round < 12; ++round)
    {
        auto kb = std::make_unique<CustomKeyboard> (&mc);
        kb->setUseVectorGraphics (true, round % 2 == 1);
        parent.addAndMakeVisible (*kb);
        kb->setBounds (0, 0, 600, 72);

        for (int n = 0; n < 4; ++n)
        {
            const auto r = kb->getRectangleForKey (60 + 2 * n);
            mouse.press (parent, r.getCentre().toInt());
            mouse.release (parent, r.getCentre().toInt());
        }

        // A key still held by the mouse when its keyboard goes is released with it.
        mouse.press (parent, kb->getRectangleForKey (72).getCentre().toInt());
        ScopedWindow::pump (20);
        EXPECT_TRUE (state.isNoteOn (1, 72));
        kb.reset();
        EXPECT_FALSE (state.isNoteOn (1, 72));
        mouse.release (parent, { 10, 10 });
    }

    const int blocksWhileKeyboardsLived = blocks.load();
    stop = true;
    host.join();

    EXPECT_GT (blocksWhileKeyboardsLived, 0);
    EXPECT_EQ (state.getNumChangeListeners(), 0);
    EXPECT_EQ (state.getNumDroppedEvents(), 0);

    // The keyboards' notes all reached the audio thread, and their keys read as up.
    for (int n = 0; n < 4; ++n)
        EXPECT_FALSE (state.isNoteOn (1, 60 + 2 * n));
    EXPECT_FALSE (state.isNoteOn (1, 72));
}

} // namespace CustomKeyboardThreadsGuiTest
