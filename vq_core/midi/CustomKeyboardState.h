#pragma once

#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"
#include "vq_core/notification/queues/BoundedMultiProducerQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>

namespace ovra
{
/** The on-screen keyboard's state: which keys are down on which channel, the key colours and the
    lowest key a keyboard shows. Keys played on screen (or by any other thread) travel to the audio
    thread through a bounded lock-free queue; the audio callback merges them into the host MIDI at
    the start of its block and reads the host's notes into the key states, without a lock and
    without waiting. Every change is announced as a pooled change message (coalesced, delivered on
    the message thread).

    Key events older than half a second when the audio thread takes them (a host that was not
    calling the callback) are dropped rather than played late. */
class CustomKeyboardState : public SafeChangeBroadcaster
{
public:
    static constexpr int numKeyColours = 127;
    static constexpr juce::uint32 defaultKeyColour = 0x00000000;
    static constexpr int defaultLowestKey = 40;
    static constexpr int queueCapacity = 512;
    static constexpr double maxEventAgeMs = 500.0;
    static constexpr int maxKeyEventsPerBlock = 128;

    CustomKeyboardState();
    ~CustomKeyboardState() override;

    /** Any thread but the audio thread: queues the key for the next audio block and shows it as
        down (or up) at once. Channels 1-16; velocities 0-1. A key that finds the queue full is
        not played (and not shown). */
    void noteOn (int midiChannel, int midiNoteNumber, float velocity);
    void noteOff (int midiChannel, int midiNoteNumber, float velocity);

    /** Any thread but the audio thread: releases every key that is down on the channel (0: on
        every channel), through the queue. */
    void allNotesOff (int midiChannel);

    /** Any thread but the audio thread: queues a three-byte message (a controller, a pitch wheel)
        for the next audio block, as if it had been played on screen. */
    void injectMessage (const juce::MidiMessage& m);

    /** Any thread, the audio thread included: every key reads as up; nothing is queued. */
    void resetNoteStates() noexcept;

    bool isNoteOn (int midiChannel, int midiNoteNumber) const noexcept;
    /** Whether the key is down on any channel of the mask (bit n - 1 for channel n). */
    bool isNoteOnForChannels (int midiChannelMask, int midiNoteNumber) const noexcept;

    /** Audio thread: adds the queued keys to buffer at startSample, then reads the buffer's
        note-ons, note-offs and all-notes-off messages into the key states. Lock-free; it adds to
        the buffer only, which grows only when the host gave it less room than the block needs. */
    void processNextMidiBuffer (juce::MidiBuffer& buffer, int startSample, int numSamples, bool injectIndirectEvents) noexcept;

    /** Key colours (ARGB) for keys 0-126; any other key reads as the default and is not stored. */
    void setColourForSingleKey (int noteNumber, juce::Colour colour);
    juce::Colour getColourForSingleKey (int noteNumber) const noexcept;
    /** Sets every key colour back to the default, announcing each change. */
    void resetKeyColours();

    void setLowestKeyToDisplay (int key) noexcept { lowestKey.store (key); }
    int getLowestKeyToDisplay() const noexcept { return lowestKey.load(); }

    /** Key events that did not fit the queue, or were too old when the audio thread took them. */
    int getNumDroppedEvents() const noexcept { return numDropped.load(); }

private:
    struct KeyEvent
    {
        juce::uint8 bytes[3] {};
        double timeMs = 0.0;
    };

    void push (const juce::MidiMessage& m);
    void apply (const juce::uint8* data, int numBytes) noexcept;

    BoundedMultiProducerQueue<KeyEvent> queue { queueCapacity };
    std::atomic<uint16_t> noteStates[128];
    std::atomic<juce::uint32> keyColours[numKeyColours];
    std::atomic<int> lowestKey { defaultLowestKey };
    std::atomic<int> numDropped { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomKeyboardState)
};
} // namespace ovra
