// The MPE keyboard hears host MIDI on the audio thread: the audio callback feeds it notes, wheels
// and system exclusive while the message thread drains them, without a race (this file runs under
// ThreadSanitizer too) and without allocating on the feeding thread; a flood that does not fit
// its queue is dropped and counted.
#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "ui/widgets/MPEKeyboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace MPEKeyboardThreadsTest
{
using namespace ovra;
using namespace ovra::test;

TEST (MPEKeyboardThreads, TheAudioThreadFeedsNotesWithoutAllocatingWhileTheMessageThreadDrains)
{
    AudioTestController mc (true, false, 32);
    mc.prepareToPlay (44100.0, 512);
    HostAudioThread at (mc);

    MPEKeyboard kb (&mc);
    kb.setBounds (0, 0, 480, 100);

    juce::AudioSampleBuffer out (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);

    const juce::uint8 sysexBytes[] = { 0xf0, 0x7e, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x01, 0x02, 0x03, 0xf7 };
    const juce::MidiMessage sysex (sysexBytes, (int) sizeof (sysexBytes));
    // In bursts that fit the queue (four messages a block), each drained while it is fed and once
    // more before the next: a loaded machine may hold the message thread back, never the audio
    // thread, and the queue's limit is not what this test is about.
    constexpr int blocksPerBurst = 50, numBursts = 8, numBlocks = blocksPerBurst * numBursts;
    static_assert (blocksPerBurst * 4 < MPEKeyboard::queueCapacity, "a burst fits the queue");

    std::atomic<bool> audioDone { false };
    std::atomic<int> allocations { -1 }, blocks { 0 }, burstsFed { 0 }, burstsDrained { 0 };

    std::thread host ([&] {
        at.call ([&] {
            ScopedAllocationCount counting;

            for (int i = 0; i < numBlocks; ++i)
            {
                if (i > 0 && i % blocksPerBurst == 0)
                {
                    burstsFed = i / blocksPerBurst;

                    while (burstsDrained.load() < burstsFed.load())
                        std::this_thread::yield();
                }

                midi.clear();
                const int note = 36 + i % 24;
                midi.addEvent (juce::MidiMessage::noteOn (3, note, (juce::uint8) 90), 0);
                midi.addEvent (juce::MidiMessage::pitchWheel (3, 8192 + i), 1);
                midi.addEvent (sysex, 2);
                midi.addEvent (juce::MidiMessage::controllerEvent (3, 74, i % 128), 3);

                // Every note but the last one ends in its block.
                if (i + 1 < numBlocks)
                    midi.addEvent (juce::MidiMessage::noteOff (3, note), 4);

                mc.processBlockCommon (out, midi);
                ++blocks;
            }

            allocations = allocationCount.load();
        });
        audioDone = true;
    });

    int drains = 0;

    while (! audioDone.load())
    {
        const int fed = burstsFed.load();
        kb.handleUpdateNowIfNeeded();
        ++drains;
        burstsDrained = fed;
        std::this_thread::yield();
    }

    host.join();
    kb.handleUpdateNowIfNeeded();

    EXPECT_EQ (blocks.load(), numBlocks);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_GT (drains, 0);
    EXPECT_EQ (kb.getNumDroppedMessages(), 0);

    // Only the last note is held, with the last wheel and slide of its channel.
    ASSERT_EQ (kb.getNotes().size(), 1);
    EXPECT_EQ (kb.getNotes()[0].noteNumber, 36 + (numBlocks - 1) % 24);
    EXPECT_EQ (kb.getNotes()[0].glide, 8192 + numBlocks - 1);
    EXPECT_EQ (kb.getNotes()[0].slide, (numBlocks - 1) % 128);
}

TEST (MPEKeyboardThreads, MessagesBeyondTheQueueAreDroppedAndCounted)
{
    AudioTestController mc (false);
    MPEKeyboard kb (&mc);
    kb.setBounds (0, 0, 480, 100);
    auto& state = mc.getKeyboardState();

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (3, 40, (juce::uint8) 90), 0);

    constexpr int extra = 10;

    for (int i = 1; i < MPEKeyboard::queueCapacity + extra; ++i)
        midi.addEvent (juce::MidiMessage::channelPressureChange (3, i % 128), 0);

    {
        ScopedAllocationCount counting;
        state.processNextMidiBuffer (midi, 0, 512, true);
        EXPECT_EQ (allocationCount.load(), 0);
    }

    EXPECT_EQ (kb.getNumDroppedMessages(), extra);

    // The queue keeps the first ones in order: the note and the pressures up to its capacity.
    kb.handleUpdateNowIfNeeded();
    ASSERT_EQ (kb.getNotes().size(), 1);
    EXPECT_EQ (kb.getNotes()[0].pressure, (MPEKeyboard::queueCapacity - 1) % 128);

    // Room again once drained.
    state.processNextMidiBuffer (midi, 0, 512, true);
    EXPECT_EQ (kb.getNumDroppedMessages(), 2 * extra);
}
} // namespace MPEKeyboardThreadsTest
