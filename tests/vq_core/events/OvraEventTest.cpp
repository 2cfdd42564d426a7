/*
 * Pins down the memory layout, limits and MIDI conversion of a 16-byte event. Eight single-byte
 * fields come first, then the event id and start offset with 16 bits each, and last a 32-bit word
 * that holds the timestamp together with the artificial and ignored flags. The number and value
 * bytes are read in several ways, as note and velocity, as controller data or as the two halves of
 * a pitch wheel value. Setters differ in how they treat values that do not fit: some limit them,
 * others keep the low bits, and the tests trace each kind.
 */
#include "vq_core/events/OvraEvent.h"

#include <gtest/gtest.h>

namespace ovraEventTest
{

using ovra::OvraEvent;
using Type = OvraEvent::Type;

TEST (OvraEvent, LayoutIsSixteenBytesInSpecifiedOrder)
{
    // Fields get different values so that two swapped fields would show.
    OvraEvent e (Type::NoteOn, 60, 100, 2);
    e.setTransposeAmount (-3);
    e.setGain (-6);
    e.setCoarseDetune (2);
    e.setFineDetune (-50);
    e.setEventId (0x1234);
    e.setStartOffset (0xABCD);
    e.setTimestamp (77);
    e.setArtificial();

    juce::uint8 bytes[16];
    // memcpy reads the bytes without breaking aliasing or alignment rules.
    std::memcpy (bytes, &e, 16);
    EXPECT_EQ (bytes[0], 1);
    EXPECT_EQ (bytes[1], 2);
    EXPECT_EQ (bytes[2], 60);
    EXPECT_EQ (bytes[3], 100);
    EXPECT_EQ ((juce::int8) bytes[4], -3);
    EXPECT_EQ ((juce::int8) bytes[5], -6);
    EXPECT_EQ ((juce::int8) bytes[6], 2);
    EXPECT_EQ ((juce::int8) bytes[7], -50);
    juce::uint16 id, offset;
    juce::uint32 word;
    // The wider fields are copied into integers of their own size, so the checks do not depend on
    // the byte order of the machine.
    std::memcpy (&id, bytes + 8, 2);
    std::memcpy (&offset, bytes + 10, 2);
    std::memcpy (&word, bytes + 12, 4);
    EXPECT_EQ (id, 0x1234);
    EXPECT_EQ (offset, 0xABCD);
    // The artificial flag is the top bit of the word and sits above the timestamp 77.
    EXPECT_EQ (word, 77u | 0x80000000u);
}

TEST (OvraEvent, DefaultIsAllZeroEmpty)
{
    OvraEvent e;
    juce::uint8 zero[16] = {};
    // Compares raw memory, so a byte left unset by the constructor would count too. Buffers rely
    // on this: a zeroed slot equals a default event.
    EXPECT_EQ (std::memcmp (&e, zero, 16), 0);
    EXPECT_TRUE (e.isEmpty());
    EXPECT_EQ (e.getTypeAsString(), "Empty");
}

TEST (OvraEvent, FourFieldConstructorLeavesTheRestZero)
{
    OvraEvent e (Type::Controller, 7, 99, 3);
    EXPECT_EQ (e.getControllerNumber(), 7);
    EXPECT_EQ (e.getControllerValue(), 99);
    EXPECT_EQ (e.getChannel(), 3);
    EXPECT_EQ (e.getEventId(), 0);
    EXPECT_EQ (e.getTimestampWord(), 0u);
    EXPECT_EQ (e.getGain(), 0);
}

TEST (OvraEvent, EqualityComparesAllBytes)
{
    OvraEvent a (Type::NoteOn, 60, 100, 1), b = a;
    EXPECT_EQ (a, b);
    b.setEventId (3);
    EXPECT_NE (a, b);
    // b starts again from a before each change, so every difference is tested alone: first the id,
    // then a flag, then the timestamp.
    b = a;
    b.ignoreEvent (true);
    EXPECT_NE (a, b);
    b = a;
    b.setTimestamp (1);
    EXPECT_NE (a, b);
}

TEST (OvraEvent, SwapWithExchangesEverything)
{
    OvraEvent a (Type::NoteOn, 60, 100, 1), b (Type::NoteOff, 61, 0, 2);
    a.setTimestamp (5);
    const auto a0 = a, b0 = b;
    a.swapWith (b);
    EXPECT_EQ (a, b0);
    EXPECT_EQ (b, a0);
}

// One message and the fields it should turn into. number and value are the two data bytes, read
// through the note getters whatever the type is.
struct MidiCase
{
    juce::MidiMessage message;
    Type type;
    int channel, number, value;
};

TEST (OvraEvent, ConvertsMidiAsSpecified)
{
    // The low nibble of a status byte counts channels from 0, so 0x95 is channel 6. Pitch wheel
    // 9000 is 70 * 128 + 40, which puts 40 in the number and 70 in the value. Controllers 120 and
    // 123 both become AllNotesOff and keep their number. Channel pressure has one data byte, which
    // lands in the number.
    const MidiCase cases[] = {
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), Type::NoteOn, 1, 60, 100 },
        { juce::MidiMessage (0x95, 64, 0), Type::NoteOff, 6, 64, 0 }, // note-on with velocity 0
        { juce::MidiMessage (0x8F, 64, 33), Type::NoteOff, 16, 64, 33 }, // release velocity kept
        { juce::MidiMessage::controllerEvent (2, 123, 0), Type::AllNotesOff, 2, 123, 0 },
        { juce::MidiMessage::controllerEvent (2, 120, 0), Type::AllNotesOff, 2, 120, 0 },
        { juce::MidiMessage::controllerEvent (2, 121, 5), Type::Controller, 2, 121, 5 },
        { juce::MidiMessage::pitchWheel (3, 9000), Type::PitchBend, 3, 9000 & 127, 9000 >> 7 },
        { juce::MidiMessage (0xA2, 60, 70), Type::Aftertouch, 3, 60, 70 },
        { juce::MidiMessage (0xD2, 70), Type::Aftertouch, 3, 70, 0 },
        { juce::MidiMessage (0xC4, 12), Type::ProgramChange, 5, 12, 0 },
        { juce::MidiMessage (0xF8), Type::Empty, 0, 0, 0 },
        { juce::MidiMessage::createSysExMessage ("abc", 3), Type::Empty, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        OvraEvent e (c.message);
        SCOPED_TRACE (c.message.getDescription());
        EXPECT_EQ (e.getType(), c.type);
        EXPECT_EQ (e.getChannel(), c.channel);
        EXPECT_EQ (e.getNoteNumber(), c.number);
        EXPECT_EQ (e.getVelocity(), c.value);
        EXPECT_FALSE (e.isIgnored());
        EXPECT_FALSE (e.isArtificial());
    }

    EXPECT_EQ (OvraEvent (juce::MidiMessage::pitchWheel (3, 9000)).getPitchWheelValue(), 9000);
}

TEST (OvraEvent, SystemMessageIsTheAllZeroEvent)
{
    auto m = juce::MidiMessage (0xF2, 3, 4);
    // Even the timestamp is dropped, as the result must equal a default event in all 16 bytes.
    m.setTimeStamp (50);
    EXPECT_EQ (OvraEvent (m), OvraEvent());
}

TEST (OvraEvent, MidiTimestampIsTruncatedAndClamped)
{
    auto m = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    m.setTimeStamp (12.9);
    EXPECT_EQ (OvraEvent (m).getTimestamp(), 12);
    m.setTimeStamp (-4.0);
    EXPECT_EQ (OvraEvent (m).getTimestamp(), 0);
    // 5.0e12 does not fit an int, where a plain cast would be undefined; the stored value is the
    // upper limit. It is read from the raw word because getTimestamp() returns fewer bits than are
    // stored.
    m.setTimeStamp (5.0e12);
    EXPECT_EQ (OvraEvent (m).getTimestampWord() & OvraEvent::writeMask, (juce::uint32) OvraEvent::maxTimestamp);
}

TEST (OvraEvent, TimestampClampsAndKeepsFlags)
{
    OvraEvent e (Type::NoteOn, 60, 1, 1);
    e.ignoreEvent (true);
    e.setArtificial();

    e.setTimestamp (-5);
    EXPECT_EQ (e.getTimestamp(), 0);

    e.setTimestamp (2000000000);
    // Writing keeps 30 bits, at most 2^30 - 1 = 1073741823. Reading returns only the low 28, at
    // most 2^28 - 1 = 268435455.
    EXPECT_EQ (e.getTimestampWord() & OvraEvent::writeMask, 1073741823u);
    EXPECT_EQ (e.getTimestamp(), 268435455);

    // Bit 28 is stored but not read, so 5 comes back.
    e.setTimestamp ((1 << 28) + 5);
    EXPECT_EQ (e.getTimestamp(), 5);

    EXPECT_TRUE (e.isIgnored());
    EXPECT_TRUE (e.isArtificial());

    // Clearing one flag must leave the other one in the same word alone.
    e.ignoreEvent (false);
    EXPECT_FALSE (e.isIgnored());
    EXPECT_TRUE (e.isArtificial());
}

TEST (OvraEvent, AddToTimestamp)
{
    OvraEvent e;
    e.setTimestamp (40);
    // 40 - 100 = -60, which is limited to 0.
    e.addToTimestamp (-100);
    EXPECT_EQ (e.getTimestamp(), 0);
    e.setTimestamp (40);
    e.addToTimestamp (24);
    EXPECT_EQ (e.getTimestamp(), 64);
    e.setTimestamp (OvraEvent::maxTimestamp);
    // The sum does not fit an int. It must end at the upper limit, not wrap to a negative number
    // and become 0.
    e.addToTimestamp (std::numeric_limits<int>::max()); // reads bits 0-27, then clamps
    EXPECT_EQ (e.getTimestampWord() & OvraEvent::writeMask, (juce::uint32) OvraEvent::maxTimestamp);
}

TEST (OvraEvent, GainClamps)
{
    OvraEvent e;
    // Gain is limited to the range -100 to 36 and is not cut to a byte first, which would turn
    // -120 into something else.
    e.setGain (50);
    EXPECT_EQ (e.getGain(), 36);
    e.setGain (-120);
    EXPECT_EQ (e.getGain(), -100);
    e.setGain (-6);
    EXPECT_EQ (e.getGain(), -6);
}

TEST (OvraEvent, NoteAndControllerNumberSetters)
{
    OvraEvent e;
    // The low byte is taken first and limited to 127 afterwards: 300 & 255 = 44 passes, while 200
    // fits the byte and becomes 127. Controller numbers are cut to a byte but not limited.
    e.setNoteNumber (300);
    EXPECT_EQ (e.getNoteNumber(), 44);
    e.setNoteNumber (200);
    EXPECT_EQ (e.getNoteNumber(), 127);
    e.setControllerNumber (200);
    EXPECT_EQ (e.getControllerNumber(), 200);
    e.setControllerNumber (300);
    EXPECT_EQ (e.getControllerNumber(), 44);
}

TEST (OvraEvent, SignedFieldsStoreTheLowByte)
{
    OvraEvent e;
    e.setTransposeAmount (-12);
    EXPECT_EQ (e.getTransposeAmount(), -12);
    e.setTransposeAmount (200); // low 8 bits, no clamp
    // 200 is 0xC8, which reads as -56 in a signed byte.
    EXPECT_EQ (e.getTransposeAmount(), (juce::int8) 200);
    e.setCoarseDetune (-24);
    e.setFineDetune (99);
    EXPECT_EQ (e.getCoarseDetune(), -24);
    EXPECT_EQ (e.getFineDetune(), 99);
}

TEST (OvraEvent, PitchWheelValue)
{
    OvraEvent e;
    // A 14-bit value split into 7-bit halves, low half in the number and high half in the
    // velocity: 16383 = 127 * 128 + 127 and 8192 = 64 * 128 + 0.
    e.setPitchWheelValue (16383);
    EXPECT_EQ (e.getNoteNumber(), 127);
    EXPECT_EQ (e.getVelocity(), 127);
    EXPECT_EQ (e.getPitchWheelValue(), 16383);
    e.setPitchWheelValue (8192);
    EXPECT_EQ (e.getNoteNumber(), 0);
    EXPECT_EQ (e.getVelocity(), 64);
}

TEST (OvraEvent, FrequencyAndPitchFactor)
{
    OvraEvent a (Type::NoteOn, 69, 100, 1);
    EXPECT_DOUBLE_EQ (a.getFrequency(), 440.0);
    EXPECT_EQ (a.getPitchFactor(), 1.0);

    OvraEvent b (Type::NoteOn, 60, 100, 1), c (Type::NoteOn, 72, 100, 1);
    // 60 + 12 = 72, so the transpose counts towards the frequency.
    b.setTransposeAmount (12);
    EXPECT_DOUBLE_EQ (b.getFrequency(), c.getFrequency());

    OvraEvent d;
    d.setCoarseDetune (1);
    // One semitone up and 100 cents down cancel out. The factor must then be exactly 1.0, so it is
    // compared without tolerance.
    d.setFineDetune (-100);
    EXPECT_EQ (d.getPitchFactor(), 1.0);

    OvraEvent f;
    f.setCoarseDetune (12);
    EXPECT_DOUBLE_EQ (f.getPitchFactor(), 2.0);
    f.setCoarseDetune (0);
    // 50 cents are half a semitone, hence 0.5 / 12 as the exponent.
    f.setFineDetune (50);
    EXPECT_DOUBLE_EQ (f.getPitchFactor(), std::pow (2.0, 0.5 / 12.0));
}

TEST (OvraEvent, TypeNames)
{
    const char* names[] = { "Empty", "NoteOn", "NoteOff", "Controller", "PitchBend", "Aftertouch", "AllNotesOff",
                            "SongPosition", "MidiStart", "MidiStop", "VolumeFade", "PitchFade", "TimerEvent", "ProgramChange" };

    // The position in names is the numeric type value, so changing the order of the types breaks
    // this test.
    for (int t = 0; t < 14; ++t)
    {
        OvraEvent e;
        e.setType ((Type) t);
        EXPECT_EQ (e.getTypeAsString(), names[t]);
    }

    for (int t : { 14, 15, 100, 255 })
    {
        OvraEvent e;
        e.setType ((Type) t);
        EXPECT_EQ (e.getTypeAsString(), "Undefined");
    }
}

TEST (OvraEvent, CreateVolumeFade)
{
    // The fade time keeps 14 bits, so 20000 comes back as 20000 - 16384 = 3616. The gain goes
    // through the usual limit and 50 becomes 36.
    auto e = OvraEvent::createVolumeFade (42, 20000, 50);
    EXPECT_TRUE (e.isVolumeFade());
    EXPECT_EQ (e.getChannel(), 1);
    EXPECT_EQ (e.getEventId(), 42);
    EXPECT_EQ (e.getFadeTime(), 20000 & 0x3FFF);
    EXPECT_EQ (e.getGain(), 36);
    EXPECT_EQ (e.getTransposeAmount(), 0);
    EXPECT_EQ (e.getCoarseDetune(), 0);
    EXPECT_EQ (e.getStartOffset(), 0);
    EXPECT_EQ (e.getTimestamp(), 0);
    EXPECT_TRUE (e.isArtificial());
    EXPECT_FALSE (e.isIgnored());
    EXPECT_EQ (OvraEvent::createVolumeFade (1, 500, -120).getGain(), -100);
}

TEST (OvraEvent, CreatePitchFade)
{
    // The target pitch sits in the two detune fields, -12 semitones and 25 cents; gain and
    // transpose stay 0.
    auto e = OvraEvent::createPitchFade (7, 300, -12, 25);
    EXPECT_TRUE (e.isPitchFade());
    EXPECT_EQ (e.getChannel(), 1);
    EXPECT_EQ (e.getEventId(), 7);
    EXPECT_EQ (e.getFadeTime(), 300);
    EXPECT_EQ (e.getCoarseDetune(), -12);
    EXPECT_EQ (e.getFineDetune(), 25);
    EXPECT_EQ (e.getGain(), 0);
    EXPECT_EQ (e.getTransposeAmount(), 0);
    EXPECT_TRUE (e.isArtificial());
}

TEST (OvraEvent, CreateTimerEvent)
{
    auto e = OvraEvent::createTimerEvent (3, 128);
    EXPECT_TRUE (e.isTimerEvent());
    EXPECT_EQ (e.getChannel(), 3);
    EXPECT_EQ (e.getTimestamp(), 128);
    EXPECT_EQ (e.getEventId(), 0);
    EXPECT_EQ (e.getNoteNumber(), 0);
    EXPECT_TRUE (e.isArtificial());
    // A negative timestamp is limited to 0 here as well.
    EXPECT_EQ (OvraEvent::createTimerEvent (0, -4).getTimestamp(), 0);
}

struct ToMidiCase
{
    OvraEvent event;
    std::vector<int> bytes;
};

// Returns the changed copy so that a transposed event can be written directly inside the table.
static OvraEvent withTranspose (OvraEvent e, int t)
{
    e.setTransposeAmount (t);
    return e;
}

TEST (OvraEvent, ConvertsBackToMidiAsSpecified)
{
    OvraEvent pb (Type::PitchBend, 0, 0, 2);
    pb.setPitchWheelValue (9000);

    // The transpose is added to the note, so 60 with 12 goes out as 72. A note-off is sent with
    // velocity 0 even if it had 40, and AllNotesOff goes out as controller 123 even if it was
    // stored with 120. Data bytes are cut to 7 bits, which makes 200 a 72. Types with no MIDI form
    // here give an empty sysex, 0xF0 0xF7.
    const ToMidiCase cases[] = {
        { withTranspose (OvraEvent (Type::NoteOn, 60, 100, 1), 12), { 0x90, 72, 100 } },
        { withTranspose (OvraEvent (Type::NoteOff, 60, 40, 2), -2), { 0x81, 58, 0 } },
        { OvraEvent (Type::Controller, 7, 99, 3), { 0xB2, 7, 99 } },
        { pb, { 0xE1, 9000 & 127, 9000 >> 7 } },
        { OvraEvent (Type::Aftertouch, 200, 130, 4), { 0xA3, 200 & 127, 130 & 127 } },
        { OvraEvent (Type::AllNotesOff, 120, 0, 5), { 0xB4, 123, 0 } },
        { OvraEvent (Type::ProgramChange, 130, 0, 6), { 0xC5, 130 & 127 } },
        { OvraEvent (Type::NoteOn, 60, 100, 0), { 0x90, 60, 100 } }, // channel 0 -> nibble 0
        { OvraEvent (Type::NoteOn, 60, 100, 17), { 0x9F, 60, 100 } }, // channel 17 -> nibble 15
        { OvraEvent (Type::TimerEvent, 0, 0, 1), { 0xF0, 0xF7 } },
        { OvraEvent::createVolumeFade (3, 100, -10), { 0xF0, 0xF7 } },
        { OvraEvent(), { 0xF0, 0xF7 } },
    };

    for (const auto& c : cases)
    {
        auto e = c.event;
        // A timestamp other than 0 is set so that the last check shows it is left out of the
        // message.
        e.setTimestamp (99);
        const auto m = e.toMidiMessage();
        SCOPED_TRACE (e.getTypeAsString());
        // Stops before the loop if the sizes differ, as the loop would read past the raw data of a
        // shorter message.
        ASSERT_EQ (m.getRawDataSize(), (int) c.bytes.size());
        for (size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ ((int) m.getRawData()[i], c.bytes[i]);
        EXPECT_EQ (m.getTimeStamp(), 0.0);
    }
}

TEST (OvraEvent, RoundTripLosesIdDetuneGainOffsetFlagsAndTimestamp)
{
    OvraEvent e (Type::NoteOn, 60, 100, 1);
    e.setTransposeAmount (2);
    e.setEventId (9);
    e.setCoarseDetune (3);
    e.setGain (-6);
    e.setStartOffset (40);
    e.setArtificial();
    e.setTimestamp (12);

    // The transpose of 2 survives only as part of note 62; the rest of what was set comes back as
    // zero.
    OvraEvent back (e.toMidiMessage());
    EXPECT_EQ (back, OvraEvent (Type::NoteOn, 62, 100, 1));
}
} // namespace ovraEventTest
