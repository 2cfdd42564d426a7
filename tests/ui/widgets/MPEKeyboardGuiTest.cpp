// The MPE keyboard in a window: touches and the mouse through the window's peer play notes that
// cycle channels, drags bend, slide and press them (the messages wait in the keyboard state for
// the next block), notes that pass the state appear in the channel range, the octave buttons,
// and the keys and notes by pixels.
#include "tests/support/GuiTestSupport.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "ui/widgets/MPEKeyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace MPEKeyboardGuiTest
{
using namespace ovra;
using namespace ovra::test;

constexpr int width = 480; // keys 20 pixels wide
constexpr int height = 100;

/** Mouse and pen events sent into the window's peer, as the windowing system sends them: two
    sources pressed at once, as two fingers are (JUCE makes no touch sources on Linux). */
struct Fingers
{
    explicit Fingers (juce::Component& w) : window (w) {}

    /** The source hovers there first, as a pen or mouse does before it presses. */
    void down (int finger, juce::Point<int> p, float pressure = juce::MouseInputSource::defaultPressure)
    {
        send (finger, p, 0, juce::MouseInputSource::defaultPressure);
        send (finger, p, juce::ModifierKeys::leftButtonModifier, pressure);
    }

    void drag (int finger, juce::Point<int> p, float pressure = juce::MouseInputSource::defaultPressure)
    {
        send (finger, p, juce::ModifierKeys::leftButtonModifier, pressure);
    }

    void up (int finger, juce::Point<int> p) { send (finger, p, 0, juce::MouseInputSource::defaultPressure); }

    /** Finger 0 is the mouse, finger 1 the pen. */
    void send (int finger, juce::Point<int> p, int buttons, float pressure)
    {
        time += 10;
        const auto type = finger == 0 ? juce::MouseInputSource::InputSourceType::mouse : juce::MouseInputSource::InputSourceType::pen;
        const auto mods = juce::ModifierKeys().withFlags (buttons);
        juce::ModifierKeys::currentModifiers = mods;
        window.getPeer()->handleMouseEvent (type, p.toFloat(), mods, pressure, juce::MouseInputSource::defaultOrientation,
                                            time, {}, 0);
        juce::ModifierKeys::currentModifiers = {};
    }

    juce::Component& window;
    juce::int64 time = 2000000;
};

struct Shown
{
    explicit Shown (MainController& mc) : keyboard (&mc)
    {
        keyboard.setBounds (0, 0, width, height);
        window = std::make_unique<ScopedWindow> (keyboard, width, height);
    }

    ~Shown() { window.reset(); }

    /** A point on key i (0-23) at the given height. */
    static juce::Point<int> onKey (int i, int y = 80) { return { i * 20 + 10, y }; }

    MPEKeyboard keyboard;
    std::unique_ptr<ScopedWindow> window;
    Fingers fingers { keyboard };
};

/** The messages other than notes that wait in the state for the next block, as raw bytes. */
std::vector<std::vector<int>> takePendingMessages (CustomKeyboardState& state)
{
    juce::MidiBuffer buffer;
    buffer.ensureSize (4096);
    state.processNextMidiBuffer (buffer, 0, 512, true);

    std::vector<std::vector<int>> result;

    for (const auto m : buffer)
    {
        const int kind = m.data[0] & 0xf0;

        if (kind != 0x80 && kind != 0x90)
            result.push_back (std::vector<int> (m.data, m.data + m.numBytes));
    }

    return result;
}

/** Host MIDI passing the state as the audio callback hands it over. */
void passHostMidi (CustomKeyboardState& state, std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer buffer;

    for (const auto& m : messages)
        buffer.addEvent (m, 0);

    state.processNextMidiBuffer (buffer, 0, 512, true);
}

const MPEKeyboard::Note* findNote (const MPEKeyboard& kb, int noteNumber, int channel)
{
    for (int i = 0; i < kb.getNotes().size(); ++i)
        if (kb.getNotes()[i].noteNumber == noteNumber && kb.getNotes()[i].channel == channel)
            return &kb.getNotes()[i];

    return nullptr;
}

TEST (MPEKeyboard, DragsBendSlideAndPressWithinTheirLimitsAndWaitInTheState)
{
    AudioTestController mc (false);
    Shown s (mc);
    auto& state = mc.getKeyboardState();

    EXPECT_TRUE (s.keyboard.isMPEKeyboard());
    EXPECT_EQ (s.keyboard.getKeyWidth(), 20.0f);
    EXPECT_EQ (s.keyboard.getLowKey(), 36);
    EXPECT_EQ (s.keyboard.getHiKey(), 60);

    // The mouse presses key 5 half way down: the first touch plays on channel 1.
    s.fingers.down (0, Shown::onKey (5, 50));
    ASSERT_EQ (s.keyboard.getNotes().size(), 1);
    const auto& note = s.keyboard.getNotes()[0];
    EXPECT_EQ (note.noteNumber, 41);
    EXPECT_EQ (note.channel, 1);
    EXPECT_EQ (note.fromTouch, 1);
    EXPECT_EQ (note.glide, 8192);
    EXPECT_EQ (note.slide, 64);
    EXPECT_EQ (note.startX, 110);
    EXPECT_EQ (note.startY, 50);
    EXPECT_TRUE (state.isNoteOn (1, 41));
    EXPECT_EQ (s.keyboard.getNextChannel(), 2);
    takePendingMessages (state);

    struct DragCase
    {
        int dx, dy, glide, slide;
    };

    for (const auto& c : { DragCase { 20, 0, 8192 + 170, 64 },       // one key width
                           DragCase { 480, 0, 12288, 64 },           // the whole keyboard
                           DragCase { 2000, -50, 16383, 96 },        // beyond: the wheel's end
                           DragCase { -2000, 80, 0, 13 },            // left of the start
                           DragCase { 0, -400, 8192, 127 } })        // slide at its top
    {
        s.fingers.drag (0, { 110 + c.dx, 50 + c.dy });
        EXPECT_EQ (note.glide, c.glide) << c.dx;
        EXPECT_EQ (note.slide, c.slide) << c.dy;
        EXPECT_EQ (note.currentX, 110 + c.dx);
        EXPECT_EQ (note.currentY, 50 + c.dy);

        const std::vector<std::vector<int>> expected { { 0xe0, c.glide & 0x7f, c.glide >> 7 }, { 0xb0, 74, c.slide } };
        EXPECT_EQ (takePendingMessages (state), expected) << c.dx << " " << c.dy;
    }

    s.fingers.up (0, { 110, 50 });
    EXPECT_EQ (s.keyboard.getNotes().size(), 0);
    EXPECT_FALSE (state.isNoteOn (1, 41));

    // A pen that presses: its pressure goes with it and comes first among its messages.
    s.fingers.down (1, Shown::onKey (2), 0.5f);
    ASSERT_EQ (s.keyboard.getNotes().size(), 1);
    EXPECT_EQ (s.keyboard.getNotes()[0].pressure, 63);
    EXPECT_EQ (s.keyboard.getNotes()[0].channel, 2);
    takePendingMessages (state);

    s.fingers.drag (1, Shown::onKey (2), 0.25f);
    const std::vector<std::vector<int>> expected { { 0xd1, 31 }, { 0xe1, 0, 64 }, { 0xb1, 74, 64 } };
    EXPECT_EQ (takePendingMessages (state), expected);
    EXPECT_EQ (s.keyboard.getNotes()[0].pressure, 31);
    s.fingers.up (1, Shown::onKey (2));
}

TEST (MPEKeyboard, TwoTouchesOnOneKeyAreTwoNotesEachBentByItsOwnFinger)
{
    AudioTestController mc (false);
    Shown s (mc);
    auto& state = mc.getKeyboardState();

    s.fingers.down (0, Shown::onKey (3));
    s.fingers.down (1, Shown::onKey (3));
    ASSERT_EQ (s.keyboard.getNotes().size(), 2);
    EXPECT_TRUE (state.isNoteOn (1, 39));
    EXPECT_TRUE (state.isNoteOn (2, 39));

    // The echo of each note-on (channel 2 lies in the shown range) adds nothing.
    s.keyboard.handleUpdateNowIfNeeded();
    EXPECT_EQ (s.keyboard.getNotes().size(), 2);
    takePendingMessages (state);

    s.fingers.drag (1, Shown::onKey (3) + juce::Point<int> (40, 0));
    const auto* first = findNote (s.keyboard, 39, 1);
    const auto* second = findNote (s.keyboard, 39, 2);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    EXPECT_EQ (first->glide, 8192);
    EXPECT_EQ (second->glide, 8192 + 341);

    const auto pending = takePendingMessages (state);
    ASSERT_EQ (pending.size(), 2u);
    EXPECT_EQ (pending[0][0], 0xe1) << "only the second finger's channel bends";

    s.fingers.up (0, Shown::onKey (3));
    EXPECT_FALSE (state.isNoteOn (1, 39));
    EXPECT_TRUE (state.isNoteOn (2, 39));
    s.fingers.up (1, Shown::onKey (3));
    EXPECT_FALSE (state.isNoteOn (2, 39));
    EXPECT_EQ (s.keyboard.getNotes().size(), 0);
}

TEST (MPEKeyboard, ReleasingAFingerWhoseNoteHasGoneReleasesEveryNote)
{
    AudioTestController mc (false);
    Shown s (mc);
    auto& state = mc.getKeyboardState();

    s.fingers.down (0, Shown::onKey (2)); // channel 1
    s.fingers.down (1, Shown::onKey (7)); // channel 2
    s.keyboard.handleUpdateNowIfNeeded();

    // The host ends the second finger's note.
    passHostMidi (state, { juce::MidiMessage::noteOff (2, 43) });
    s.keyboard.handleUpdateNowIfNeeded();
    ASSERT_EQ (s.keyboard.getNotes().size(), 1);
    EXPECT_TRUE (state.isNoteOn (1, 38));

    s.fingers.up (1, Shown::onKey (7));
    EXPECT_EQ (s.keyboard.getNotes().size(), 0);
    EXPECT_FALSE (state.isNoteOn (1, 38)) << "the first finger's note is released as well";
    s.fingers.up (0, Shown::onKey (2));
}

TEST (MPEKeyboard, NotesPassingTheStateShowInTheChannelRangeAndFollowTheirMessages)
{
    AudioTestController mc (false);
    Shown s (mc);
    auto& state = mc.getKeyboardState();

    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xf7 };
    passHostMidi (state, { juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90), juce::MidiMessage::noteOn (3, 43, (juce::uint8) 100),
                           juce::MidiMessage (sysex, (int) sizeof (sysex)) });
    s.keyboard.handleUpdateNowIfNeeded();

    ASSERT_EQ (s.keyboard.getNotes().size(), 1) << "channel 1 lies outside the range 2-16";
    const auto& n = s.keyboard.getNotes()[0];
    EXPECT_EQ (n.channel, 3);
    EXPECT_EQ (n.fromTouch, 0);
    EXPECT_EQ (n.sourceIndex, -1);
    EXPECT_EQ (n.strokeVelocity, 100);
    EXPECT_EQ (n.liftVelocity, 0);
    EXPECT_EQ (juce::Point<int> (n.startX, n.startY), juce::Point<int> (150, 50)) << "key 7, half its height";
    EXPECT_EQ (juce::Point<int> (n.currentX, n.currentY), juce::Point<int> (n.startX, n.startY)) << "a glide line of length 0";

    // The other messages of its channel move it; those of another channel do not.
    passHostMidi (state, { juce::MidiMessage::pitchWheel (3, 12288), juce::MidiMessage::controllerEvent (3, 74, 96),
                           juce::MidiMessage::channelPressureChange (3, 100), juce::MidiMessage::pitchWheel (4, 0) });
    s.keyboard.handleUpdateNowIfNeeded();
    EXPECT_EQ (n.glide, 12288);
    EXPECT_EQ (n.currentX, 150 + width);
    EXPECT_EQ (n.slide, 96);
    EXPECT_EQ (n.currentY, 0);
    EXPECT_EQ (n.pressure, 100);

    // A black key's note starts at half its own (shorter) height; a note outside the 24 keys has
    // none.
    passHostMidi (state, { juce::MidiMessage::noteOn (5, 37, (juce::uint8) 60), juce::MidiMessage::noteOn (5, 90, (juce::uint8) 60) });
    s.keyboard.handleUpdateNowIfNeeded();
    ASSERT_NE (findNote (s.keyboard, 37, 5), nullptr);
    EXPECT_EQ (findNote (s.keyboard, 37, 5)->startY, 25);
    ASSERT_NE (findNote (s.keyboard, 90, 5), nullptr);
    EXPECT_EQ (findNote (s.keyboard, 90, 5)->startX, 0);

    passHostMidi (state, { juce::MidiMessage::noteOff (3, 43), juce::MidiMessage::noteOn (5, 37, (juce::uint8) 0) });
    s.keyboard.handleUpdateNowIfNeeded();
    ASSERT_EQ (s.keyboard.getNotes().size(), 1);
    EXPECT_EQ (s.keyboard.getNotes()[0].noteNumber, 90);

    // A new range: the next touch plays on its lowest channel, and channel 1 shows now.
    s.keyboard.setChannelRange ({ 1, 4 });
    EXPECT_EQ (s.keyboard.getNextChannel(), 1);
    passHostMidi (state, { juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90) });
    s.keyboard.handleUpdateNowIfNeeded();
    EXPECT_NE (findNote (s.keyboard, 40, 1), nullptr);
    EXPECT_EQ (s.keyboard.getNumDroppedMessages(), 0);
}

TEST (MPEKeyboard, TheOctaveButtonsMoveTheLowestKeyWithinItsLimits)
{
    AudioTestController mc (false);
    MPEKeyboard kb (&mc);

    struct OctaveCase
    {
        int from;
        bool up;
        int to;
    };

    for (const auto& c : { OctaveCase { 96, true, 108 }, OctaveCase { 108, true, 108 }, OctaveCase { 12, false, 0 },
                           OctaveCase { 13, false, 1 }, OctaveCase { 5, false, 0 }, OctaveCase { 36, false, 24 } })
    {
        kb.setLowestKeyToDisplay (c.from);
        kb.buttonClicked (c.up ? &kb.getOctaveUpButton() : &kb.getOctaveDownButton());
        EXPECT_EQ (kb.getLowestKey(), c.to) << c.from << (c.up ? " up" : " down");
    }

    EXPECT_FALSE (kb.getOctaveUpButton().isVisible() || kb.getOctaveUpButton().getParentComponent() != nullptr);
}

int brightness (juce::Colour c) { return (c.getRed() + c.getGreen() + c.getBlue()) / 3; }

TEST (MPEKeyboard, KeysAndNotesArePaintedInTheKeyboardColours)
{
    AudioTestController mc (false);
    MPEKeyboard kb (&mc);
    kb.setBounds (0, 0, width, height);
    kb.setLowestKeyToDisplay (48);
    auto& state = mc.getKeyboardState();

    // Keys 0 and 2 (white) on channel 3 without pressure, with a soft and a full stroke; key 4
    // (white) on channel 4, pressed hard.
    passHostMidi (state, { juce::MidiMessage::noteOn (3, 48, (juce::uint8) 20), juce::MidiMessage::noteOn (3, 50, (juce::uint8) 127),
                           juce::MidiMessage::noteOn (4, 52, (juce::uint8) 127), juce::MidiMessage::channelPressureChange (4, 127) });
    kb.handleUpdateNowIfNeeded();
    ASSERT_EQ (kb.getNotes().size(), 3);

    const auto image = kb.createComponentSnapshot (kb.getLocalBounds(), false, 1.0f);
    const int midY = 50;

    // Fill by pressure: key 2 (channel 3, pressure 0) faint, key 4 (channel 4, pressure 127) white.
    const auto faint = image.getPixelAt (2 * 20 + 10, 85);
    const auto full = image.getPixelAt (4 * 20 + 10, 85);
    EXPECT_LT (brightness (faint), 60);
    EXPECT_GT (brightness (full), 240);

    // The velocity ring around the note's point: a soft stroke is dimmer than a full one (both
    // on a faint fill).
    const auto softRing = image.getPixelAt (0 * 20 + 10 + 5, midY);
    const auto fullRing = image.getPixelAt (2 * 20 + 10 + 5, midY);
    EXPECT_GT (brightness (fullRing), 200);
    EXPECT_LT (brightness (softRing), brightness (fullRing) - 100);

    // Black keys are lines in colour 1 (half-transparent white on black), white keys faint
    // fills; the gaps between keys are the background.
    EXPECT_GT (brightness (image.getPixelAt (30, 20)), 90);
    EXPECT_LT (brightness (image.getPixelAt (30, 20)), 160);
    EXPECT_GE (brightness (image.getPixelAt (110, 80)), 8) << "key 5";
    EXPECT_LT (brightness (image.getPixelAt (110, 80)), 30);
    EXPECT_LE (brightness (image.getPixelAt (101, 80)), 3) << "between keys 4 and 5";
    EXPECT_LE (brightness (image.getPixelAt (70, 80)), 3) << "below the line of black key 3";

    // The keyboard panel's colours replace the defaults.
    kb.setColour (MPEKeyboard::noteColour, juce::Colour (0xffff0000));
    const auto red = kb.createComponentSnapshot (kb.getLocalBounds(), false, 1.0f).getPixelAt (4 * 20 + 10, 85);
    EXPECT_GT (red.getRed(), 240);
    EXPECT_LT (red.getGreen(), 20);
}
} // namespace MPEKeyboardGuiTest
