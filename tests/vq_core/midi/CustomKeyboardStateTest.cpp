// The on-screen keyboard state: keys played on the message thread reach the audio callback
// through its lock-free queue, host notes light the keys, and the callback neither allocates nor
// waits for the keyboard while keys arrive.
#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ovra;
using namespace ovra::test;

TEST (CustomKeyboardState, ScreenKeysPlayAndHostNotesLightTheKeys)
{
    AudioTestController mc;
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread at (mc);
    at.block (512);

    auto& keyboard = mc.getKeyboardState();
    EXPECT_EQ (keyboard.getLowestKeyToDisplay(), 40);
    EXPECT_EQ (keyboard.getColourForSingleKey (60).getARGB(), CustomKeyboardState::defaultKeyColour);

    // A key played on screen shows at once and sounds in the next block.
    keyboard.noteOn (1, 64, 0.8f);
    EXPECT_TRUE (keyboard.isNoteOn (1, 64));
    EXPECT_TRUE (keyboard.isNoteOnForChannels (0x0001, 64));
    EXPECT_FALSE (keyboard.isNoteOnForChannels (0x0002, 64));
    at.block (512);
    EXPECT_EQ (mc.root->getNumActiveVoices(), 1);

    keyboard.noteOff (1, 64, 0.0f);
    EXPECT_FALSE (keyboard.isNoteOn (1, 64));
    EXPECT_TRUE (at.renderUntil ([&] { return mc.root->getNumActiveVoices() == 0; }));

    // A host note lights its key on its channel; all notes off clears every key.
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (3, 70, (juce::uint8) 90), 0);
    at.block (512, host);
    EXPECT_TRUE (keyboard.isNoteOn (3, 70));
    EXPECT_FALSE (keyboard.isNoteOn (1, 70));
    mc.requestAllNotesOff();
    at.block (512);
    EXPECT_FALSE (keyboard.isNoteOn (3, 70));

    // A key that waited longer than half a second (a host not calling back) is not played late.
    keyboard.noteOn (1, 72, 0.8f);
    juce::Thread::sleep (600);
    at.block (512);
    EXPECT_FALSE (keyboard.isNoteOn (1, 72));
    EXPECT_EQ (keyboard.getNumDroppedEvents(), 1);

    // Colours: stored for keys 0-126, reset all at once.
    keyboard.setColourForSingleKey (60, juce::Colours::red);
    keyboard.setColourForSingleKey (127, juce::Colours::red);
    EXPECT_EQ (keyboard.getColourForSingleKey (60), juce::Colours::red);
    EXPECT_EQ (keyboard.getColourForSingleKey (127).getARGB(), CustomKeyboardState::defaultKeyColour);
    keyboard.resetKeyColours();
    EXPECT_EQ (keyboard.getColourForSingleKey (60).getARGB(), CustomKeyboardState::defaultKeyColour);
}

TEST (CustomKeyboardState, TheCallbackNeitherAllocatesNorWaitsWhileKeysArrive)
{
    AudioTestController mc (true, false, 64);
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread at (mc);
    auto& keyboard = mc.getKeyboardState();

    // A host hands the same, already grown buffer every block.
    juce::AudioSampleBuffer out (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    keyboard.noteOn (1, 30, 1.0f);
    at.process (out, midi);
    keyboard.noteOff (1, 30, 0.0f);
    at.process (out, midi);

    std::atomic<bool> audioDone { false };
    std::atomic<int> allocations { -1 }, blocks { 0 };

    std::thread host ([&] {
        at.call ([&] {
            ScopedAllocationCount counting;

            for (int i = 0; i < 300; ++i)
            {
                midi.clear();
                mc.processBlockCommon (out, midi);
                ++blocks;
            }

            allocations = allocationCount.load();
        });
        audioDone = true;
    });

    // The message thread plays keys the whole time.
    int played = 0;
    while (! audioDone.load())
    {
        const int note = 40 + played % 24;
        keyboard.noteOn (1, note, 0.7f);
        keyboard.noteOff (1, note, 0.0f);
        ++played;
        std::this_thread::yield();
    }

    host.join();

    EXPECT_EQ (blocks.load(), 300);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_GT (played, 0);
}
