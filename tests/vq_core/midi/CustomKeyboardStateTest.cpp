// The on-screen keyboard state: keys played on the message thread reach the audio callback
// through its lock-free queue, host notes light the keys, the callback neither allocates nor
// waits for the keyboard while keys arrive, and listeners hear keys and host MIDI.
#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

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

TEST (CustomKeyboardState, WhatWasQueuedBeforeTheFirstBlockIsTakenWithItHoweverLateTheHostStarts)
{
    // A restore while the plug-in loads queues the MPE reset (the wheel at its centre); the host
    // starts calling whenever it will, and what a fresh instance plays must not depend on that.
    CustomKeyboardState keyboard;
    keyboard.injectMessage (juce::MidiMessage::pitchWheel (1, 8192));
    keyboard.noteOn (1, 60, 0.8f);
    juce::Thread::sleep (600);

    juce::MidiBuffer first;
    keyboard.processNextMidiBuffer (first, 0, 512, true);
    EXPECT_EQ (first.getNumEvents(), 2);
    EXPECT_EQ (keyboard.getNumDroppedEvents(), 0);

    // Once the host has called, a key that waits as long is not played late.
    keyboard.noteOn (1, 62, 0.8f);
    juce::Thread::sleep (600);
    juce::MidiBuffer later;
    keyboard.processNextMidiBuffer (later, 0, 512, true);
    EXPECT_TRUE (later.isEmpty());
    EXPECT_EQ (keyboard.getNumDroppedEvents(), 1);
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
    std::atomic<int> allocations { -1 }, blocks { 0 }, played { 0 };

    std::thread host ([&] {
        // On an idle machine the blocks could all be done before the first key: start with one.
        while (played.load() == 0)
            std::this_thread::yield();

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
    do
    {
        const int note = 40 + played.load() % 24;
        keyboard.noteOn (1, note, 0.7f);
        keyboard.noteOff (1, note, 0.0f);
        ++played;
        std::this_thread::yield();
    } while (! audioDone.load());

    host.join();

    EXPECT_EQ (blocks.load(), 300);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_GT (played.load(), 0);
}

TEST (CustomKeyboardState, ListenersHearKeysAndHostMidiButNotInjectedMessages)
{
    struct Recorder : CustomKeyboardState::Listener
    {
        void handleNoteOn (CustomKeyboardState&, int channel, int note, float velocity) noexcept override
        {
            heard.add ("on " + juce::String (channel) + " " + juce::String (note) + " " + juce::String (juce::roundToInt (velocity * 127.0f)));
        }

        void handleNoteOff (CustomKeyboardState&, int channel, int note, float) noexcept override
        {
            heard.add ("off " + juce::String (channel) + " " + juce::String (note));
        }

        void handleMidiMessage (CustomKeyboardState&, const juce::MidiMessageMetadata& m) noexcept override
        {
            heard.add ("other " + juce::String::toHexString (m.data, m.numBytes));
        }

        juce::StringArray heard;
    };

    CustomKeyboardState state;
    Recorder a, b;
    EXPECT_TRUE (state.addListener (&a));
    EXPECT_TRUE (state.addListener (&a)); // once only
    EXPECT_TRUE (state.addListener (&b));

    state.noteOn (2, 60, 100.0f / 127.0f);
    state.noteOff (2, 60, 0.0f);

    // Injected messages wait for the block and are not reported; only channel messages of their
    // proper length are taken.
    for (const auto& m : { juce::MidiMessage::pitchWheel (3, 100), juce::MidiMessage::channelPressureChange (3, 50),
                           juce::MidiMessage::controllerEvent (3, 74, 10), juce::MidiMessage::programChange (3, 4) })
        state.injectMessage (m);

    const juce::uint8 sysexBytes[] = { 0xf0, 0x01, 0x02, 0xf7 };
    const juce::uint8 shortWheel[] = { 0xe2, 0x01 };
    state.injectMessage (juce::MidiMessage (sysexBytes, 4));
    state.injectMessage (juce::MidiMessage (shortWheel, 2));

    // The host's MIDI as the audio callback hands it over: notes and everything else.
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (4, 61, (juce::uint8) 90), 0);
    host.addEvent (juce::MidiMessage::noteOn (4, 61, (juce::uint8) 0), 1);
    host.addEvent (juce::MidiMessage (sysexBytes, 4), 2);
    host.addEvent (juce::MidiMessage::aftertouchChange (4, 61, 7), 3);
    state.processNextMidiBuffer (host, 0, 512, true);

    const juce::StringArray expected { "on 2 60 100", "off 2 60", "on 4 61 90", "off 4 61", "other f0 01 02 f7", "other a3 3d 07" };
    EXPECT_EQ (a.heard, expected);
    EXPECT_EQ (b.heard, expected);

    int injected = 0;
    for (const auto m : host)
        injected += m.samplePosition == 0 && (m.data[0] & 0xf0) >= 0xa0 ? 1 : 0;
    EXPECT_EQ (injected, 4) << "the four channel messages reached the block";

    state.removeListener (&a);
    state.noteOn (1, 30, 1.0f);
    EXPECT_EQ (a.heard.size(), expected.size());
    EXPECT_EQ (b.heard.size(), expected.size() + 1);

    // A full list refuses more.
    std::vector<Recorder> many (CustomKeyboardState::maxListeners);
    int added = 0;
    for (auto& r : many)
        added += state.addListener (&r) ? 1 : 0;
    EXPECT_EQ (added, CustomKeyboardState::maxListeners - 1);
}
