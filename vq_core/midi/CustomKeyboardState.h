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
    calling the callback) are dropped rather than played late; those queued before the first block
    the state ever took are taken with it whatever their age, since no host had started calling
    yet (a restore while the plug-in loads queues the MPE reset, and the host starts whenever it
    will: what a fresh instance plays must not depend on that). */
class CustomKeyboardState : public SafeChangeBroadcaster
{
public:
    static constexpr int numKeyColours = 127;
    static constexpr juce::uint32 defaultKeyColour = 0x00000000;
    static constexpr int defaultLowestKey = 40;
    static constexpr int queueCapacity = 512;
    static constexpr double maxEventAgeMs = 500.0;
    static constexpr int maxKeyEventsPerBlock = 128;
    static constexpr int maxListeners = 8;

    /** Hears what passes the state, on the thread that passes it: keys played through noteOn and
        noteOff on the playing thread, the host's MIDI on the audio thread. A listener therefore
        only records (a lock-free queue, an atomic) and must neither block nor allocate. Messages
        queued with injectMessage are not reported. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Channels 1-16, velocities 0-1. */
        virtual void handleNoteOn (CustomKeyboardState& state, int midiChannel, int midiNoteNumber, float velocity) noexcept = 0;
        virtual void handleNoteOff (CustomKeyboardState& state, int midiChannel, int midiNoteNumber, float velocity) noexcept = 0;

        /** Every other message of the host's MIDI, system messages included; the data is the
            host's and lives only for the call. */
        virtual void handleMidiMessage (CustomKeyboardState& state, const juce::MidiMessageMetadata& message) noexcept = 0;
    };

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

    /** Any thread but the audio thread: queues a channel message (a controller, a pitch wheel, a
        channel pressure) for the next audio block, as if it had been played on screen. Listeners
        are not told. Anything but a channel message of its proper length is ignored. */
    void injectMessage (const juce::MidiMessage& m);

    /** Message thread: at most maxListeners at once; false when the list is full (a listener
        added twice counts once). */
    bool addListener (Listener* l);

    /** Message thread: returns once no other thread is inside a call to any listener, so the
        listener may go right after. Never call it from inside a listener call. */
    void removeListener (Listener* l);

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

    /** Listeners hear the key when notify is set and it was queued. */
    void push (const juce::MidiMessage& m, bool notify);
    void apply (const juce::uint8* data, int numBytes) noexcept;
    void tellListeners (const juce::MidiMessageMetadata& m) noexcept;

    /** Calls f for every registered listener; lock-free (any thread). */
    template <typename Function>
    void callListeners (Function&& f) noexcept
    {
        listenerCalls.fetch_add (1);

        for (auto& slot : listeners)
            if (auto* l = slot.load())
                f (*l);

        listenerCalls.fetch_sub (1);
    }

    BoundedMultiProducerQueue<KeyEvent> queue { queueCapacity };
    std::atomic<uint16_t> noteStates[128];
    std::atomic<juce::uint32> keyColours[numKeyColours];
    std::atomic<int> lowestKey { defaultLowestKey };
    std::atomic<int> numDropped { 0 };
    std::atomic<bool> tookFirstBlock { false };

    // A slot is emptied before the remover waits for the calls in progress to end, so a call
    // that starts after the wait cannot see the removed listener.
    std::atomic<Listener*> listeners[maxListeners] {};
    std::atomic<int> listenerCalls { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomKeyboardState)
};
} // namespace ovra
