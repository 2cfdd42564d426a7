#pragma once

#include "ui/keyboard/KeyboardBase.h"
#include "ui/keyboard/MPEKeyboardNotes.h"
#include "vq_core/midi/CustomKeyboardState.h"
#include "vq_core/notification/queues/BoundedMultiProducerQueue.h"
#include "vq_core/notification/updaters/LockfreeAsyncUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace ovra
{
class MainController;

/** The on-screen keyboard for MPE playing: two octaves of equal keys from the lowest key, where
    every finger (or the mouse) plays on a channel of its own, cycling through the MPE channel
    range. Moving a finger sideways bends its note (a whole keyboard width is 4096 steps of the
    pitch wheel), up and down changes its slide (controller 74), and pressing harder its channel
    pressure. It plays into the main controller's keyboard state and shows every note of its
    channel range that passes that state, from the host as well, with their bend, slide and
    pressure.

    The keyboard panel owns it. Everything but the keyboard-state callbacks runs on the message
    thread; those come from any thread (the audio thread for host MIDI) and only queue the message
    for the next asynchronous update. */
class MPEKeyboard : public juce::Component,
                    public CustomKeyboardState::Listener,
                    public LockfreeAsyncUpdater,
                    public juce::Button::Listener,
                    public KeyboardBase
{
public:
    using Note = MPEKeyboardNote;

    static constexpr int numKeys = 24;
    static constexpr int defaultLowestKey = 36;
    static constexpr int highestLowestKey = 108;

    /** Channel messages waiting for the message thread: 32 blocks of 32, all made at
        construction. */
    static constexpr int queueCapacity = 32 * 32;

    /** The colour ids of the keyboard (the keyboard panel sets them from its own colours). */
    enum ColourIds
    {
        bgColour = 0,   ///< the background gradient
        keyColour = 1,  ///< white keys (at a tenth of its alpha) and the lines of black keys
        noteColour = 2, ///< the fill of a pressed note, more opaque with more pressure
        lineColour = 3  ///< the line from where a note began to where it is now
    };

    /** The drawing of the keyboard and of its notes; paint uses the component's look-and-feel when
        it is one of these, else the keyboard's own DefaultLookAndFeel. */
    class MPEKeyboardLookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        virtual void drawKeyboard (MPEKeyboard& keyboard, juce::Graphics& g) = 0;
        virtual void drawPressedNote (MPEKeyboard& keyboard, const Note& note, juce::Graphics& g,
                                      juce::Rectangle<float> keyArea) = 0;
    };

    /** Rounded keys in the keyboard's colours, a line and a ring for each pressed note. */
    class DefaultLookAndFeel : public MPEKeyboardLookAndFeel
    {
    public:
        void drawKeyboard (MPEKeyboard& keyboard, juce::Graphics& g) override;
        void drawPressedNote (MPEKeyboard& keyboard, const Note& note, juce::Graphics& g,
                              juce::Rectangle<float> keyArea) override;
    };

    explicit MPEKeyboard (MainController* mc);
    ~MPEKeyboard() override;

    // ---------------------------------------------------------------------------- geometry

    /** Whether the key at this position (0-23) is a black one (the pattern of an octave from C). */
    static bool isBlackKey (int position) noexcept;

    /** The key of a note, or an empty rectangle when the note lies outside the 24 keys. */
    juce::Rectangle<float> getKeyArea (int noteNumber) const;
    bool hasKey (int noteNumber) const noexcept;

    // ---------------------------------------------------------------------------- settings

    /** The MPE channels that touches cycle through and that notes are shown from (both ends
        included, limited to 1-16); the next touch plays on the lowest. */
    void setChannelRange (juce::Range<int> channels);
    int getLowestChannel() const noexcept { return lowestChannel; }
    int getHighestChannel() const noexcept { return highestChannel; }
    int getNextChannel() const noexcept { return nextChannel; }

    int getLowestKey() const noexcept { return lowestKey; }

    // KeyboardBase
    bool isMPEKeyboard() const override { return true; }
    /** Limited to 0-127. */
    void setLowestKeyToDisplay (int key) override;
    float getKeyWidth() const override { return (float) getWidth() / (float) numKeys; }
    bool isDisplayingOctaveNumber() const override { return false; }
    int getLowKey() const override { return lowestKey; }
    int getHiKey() const override { return lowestKey + numKeys; }
    bool isUsingCustomGraphics() const override { return false; }
    float getBlackKeyRatio() const override { return 0.5f; }
    bool isToggleModeEnabled() const override { return false; }
    int getMidiChannel() const override { return -1; }
    void setUseCustomGraphics (bool) override {}
    /** Sets the lowest key from lowKey. */
    void setRange (int lowKey, int hiKey) override;
    void setKeyWidth (float) override {}
    /** Stored, never read back. */
    void setDisplayOctaveNumber (bool shouldDisplay) override { octaveNumberSetting = shouldDisplay ? 1 : 0; }
    void setBlackKeyRatio (float) override {}
    void setToggleMode (bool) override {}
    void setMidiChannel (int) override {}
    void setUseVectorGraphics (bool, bool) override {}
    bool isUsingVectorGraphics() const override { return true; }
    bool isUsingFlatStyle() const override { return false; }

    // ---------------------------------------------------------------------------- octave buttons

    /** The buttons are neither shown nor listened to by the keyboard: whoever shows them adds the
        keyboard as their listener. Up raises the lowest key an octave (to 108 at most), down
        lowers it (to 0 at least). */
    juce::TextButton& getOctaveUpButton() noexcept { return octaveUp; }
    juce::TextButton& getOctaveDownButton() noexcept { return octaveDown; }
    void buttonClicked (juce::Button* b) override;

    // ---------------------------------------------------------------------------- notes

    /** The index that tells the sources of a note apart: a finger's touch index (0-99), the
        mouse's 100 + its index, the pen's 200 + its index. */
    static int getSourceIndex (const juce::MouseInputSource& source) noexcept;

    /** The notes held now, in table order (message thread). */
    const MPEKeyboardNoteList& getNotes() const noexcept { return notes; }

    /** Channel messages that found the queue full, counted since construction (any thread). */
    int getNumDroppedMessages() const noexcept { return numDropped.load(); }

    // CustomKeyboardState::Listener: any thread, only queue.
    void handleNoteOn (CustomKeyboardState& state, int midiChannel, int midiNoteNumber, float velocity) noexcept override;
    void handleNoteOff (CustomKeyboardState& state, int midiChannel, int midiNoteNumber, float velocity) noexcept override;
    void handleMidiMessage (CustomKeyboardState& state, const juce::MidiMessageMetadata& message) noexcept override;

    /** Takes the queued messages in arrival order into the note table, then repaints. */
    void handleAsyncUpdate() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void paint (juce::Graphics& g) override;

private:
    /** A channel message as queued: status and up to two data bytes. */
    struct ChannelMessage
    {
        juce::uint8 bytes[3] {};
    };

    void queue (juce::uint8 status, juce::uint8 data1, juce::uint8 data2) noexcept;
    void handleQueuedMessage (const ChannelMessage& m);

    /** A note as the mouse or a MIDI note-on starts it, at its key (or at (0, 0) without one). */
    Note makeNote (int noteNumber, int channel, int y) const;

    void addNote (const Note& n) { notes.addNote (n); }

    static juce::uint8 statusFor (int kind, int channel) noexcept;

    DefaultLookAndFeel defaultLookAndFeel;
    BoundedMultiProducerQueue<ChannelMessage> incoming { queueCapacity };
    std::atomic<int> numDropped { 0 };
    int lowestChannel = 2;
    int highestChannel = 16;
    int octaveNumberSetting = 0;
    juce::TextButton octaveUp, octaveDown;
    MPEKeyboardNoteList notes;
    int nextChannel = 1;
    CustomKeyboardState& state;
    int lowestKey = defaultLowestKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MPEKeyboard)
};
} // namespace ovra
